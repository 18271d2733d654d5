#pragma once
// The builder of the country ranking CHT001: the chosen countries with
// their counts (row 0 the labels, row 1 the counts, one column per chosen
// country in list order). The subject's conditions: sel1 the kind of
// country ("Nation", "Priority" or "Assignee"), sel_conditions the chosen
// codes. One transaction on the calling thread's shared connection; throws
// (velt::db::DbError, std::invalid_argument for an empty choice or another
// kind) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

inline constexpr const char* kApplicantCountry = "Assignee";

void MakeChart001(std::int32_t subjectId, const std::string& countryKind, const ChartChoice& choice);

}  // namespace velt::mgr::charts
