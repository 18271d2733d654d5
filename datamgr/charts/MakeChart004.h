#pragma once
// The builder of the technology ranking CHT004: the chosen classes with
// their counts (row 0 the classes, row 1 the counts, one column per chosen
// class in list order). The subject's conditions: sel1 the classification
// as its box shows it, sel2 the level as its box shows it (NULL when the
// classification has no level), sel_conditions the chosen classes. One
// transaction on the calling thread's shared connection; throws
// (velt::db::DbError, std::invalid_argument for an empty choice) and then
// nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

void MakeChart004(std::int32_t subjectId, const std::string& scheme, const std::string& level,
                  const ChartChoice& choice);

}  // namespace velt::mgr::charts
