#pragma once
// The builder of the year-by-country matrix CHT011: the chosen countries
// (row heads their labels "name(code)" or "UnKnown", in list order) by year
// of the chosen kind within the range, a column for each year of the range
// in which a chosen country has a counted patent, ascending. By country of
// application each filtered patent counts once for its country; by country
// of priority each priority of such a patent counts once for its country
// (two of one country count twice), the year being the patent's own. Reads
// the working tables SubjectAppl, ApplInfo and ApplPriority of the subject,
// which the caller rebuilt. See YearMatrix.h for the cells.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel_conditions the chosen codes, sel1 the kind's text, sel2 and sel3 the
// first and last year, op_nation "Nation" or "Priority"), the previous chart
// and the new chart. A kind that is none of the four saves the conditions
// and leaves the chart empty. Throws (std::invalid_argument for an empty
// choice, another kind of country or a range that is not two years in
// order, velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// `countryKind`: kApplicationCountry or kPriorityCountry (MakeChart005.h).
void MakeChart011(std::int32_t subjectId, const std::string& countryKind, const YearRange& range,
                  const ChartChoice& choice);

}  // namespace velt::mgr::charts
