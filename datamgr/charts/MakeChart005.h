#pragma once
// The builder of the country share CHT005: the chosen countries with their
// counts (row 0 "name(code)" or "UnKnown", row 1 the counts, one column per
// chosen country in list order) and the others column "기타" with the sum
// of the counts of every listed item not chosen, when above 0. The
// subject's conditions: sel1 the kind of country ("Nation" for the
// application country, "Priority" for the priority country), sel_conditions
// the chosen country codes. One transaction on the calling thread's shared
// connection; throws (velt::db::DbError, std::invalid_argument for an empty
// choice or another kind) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

inline constexpr const char* kApplicationCountry = "Nation";
inline constexpr const char* kPriorityCountry = "Priority";

void MakeChart005(std::int32_t subjectId, const std::string& countryKind, const ChartItems& items,
                  const ChartChoice& choice);

}  // namespace velt::mgr::charts
