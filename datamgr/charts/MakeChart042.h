#pragma once
// The builder of the conflict prediction CHT042: one row (tech, num) per
// given pair, in the order given: the keyword grading dialog passes either
// its terms with their patent counts (code order) or its five bands with
// theirs. Both values are stored as SqlQuote gives them: trimmed, an empty
// text as NULL (a band without a count has a NULL num). The chart keeps no
// conditions row.
//
// One transaction on the calling thread's shared connection (storeChart):
// the previous chart and the new rows. Throws velt::db::DbError, and then
// nothing has changed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

using Chart042Rows = std::vector<std::pair<std::string, std::string>>;

void MakeChart042(std::int32_t subjectId, const Chart042Rows& rows);

}  // namespace velt::mgr::charts
