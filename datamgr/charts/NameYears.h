#pragma once
// What the name-by-year charts share (the applicant matrices CHT013 and
// CHT021, the inventor matrix CHT012, and the list of their dialog): the
// unified applicant or inventor rows of the subject's filtered patents in
// the calling connection's private TempTb (col_str the name after
// unification, col_str1 the patent; loadUnifiedNames, loaded when the
// dialog fills its list) counted per year of a kind within a range. No
// widgets here.
//
// A patent counts once for each of its name rows that carry the name, so a
// patent whose list holds two variants of one name counts twice for it.
// Years that are no year (YearKinds.h) count nowhere.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velt::mgr::charts {

// Calls `row` with each unified name and its count of name rows whose
// patent's year of `yearColumn` (an ApplInfo column, YearKinds.h) lies in
// first..last, most first, equal counts by name.
void readNameCounts(const std::string& yearColumn, const std::string& first, const std::string& last,
                    const std::function<void(const std::string& name, const std::string& count)>& row);

// The builders of CHT013 and CHT012 (`everyYear` false: a column for each
// year in which a chosen name has a count, ascending) and CHT021
// (`everyYear` true: a column for every year of the range): in one
// transaction the conditions (sel_conditions the chosen names, sel1 the
// kind's text, sel2 and sel3 the years), the previous chart, and the matrix
// of the chosen names (row heads, list order) by year (YearMatrix.h). A kind that is none of the four
// saves the conditions and leaves the chart empty. Throws
// std::invalid_argument for an empty choice or a range that is not two
// years in order, velt::db::DbError from the database; nothing has changed
// then.
void storeNameYearMatrix(const char* chartId, std::int32_t subjectId, const YearRange& range,
                         const ChartChoice& choice, bool everyYear);

}  // namespace velt::mgr::charts
