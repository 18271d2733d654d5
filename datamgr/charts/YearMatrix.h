#pragma once
// The matrix of chosen items by years that the year charts write (the
// applicant-by-year matrices, and the year-by-country and year-by-inventor
// matrices): row 0 the years as column heads (columns from 1), column 0 the
// labels of the chosen items as row heads (rows from 1, in list order), and
// every cell between the count of its item in its year as decimal text, "0"
// where there is none. Cell (0, 0) is not written. No widgets here.
//
// The counts come from one grouped read that yields (year, key, count) rows
// with the key exactly as the chosen item's code (the read returns the
// staged code, not the data's spelling); a row whose year is not a column
// or whose key is no chosen code fills no cell.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/core/charts/ChartStore.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::charts {

struct YearCount {
    std::string year;
    std::string key;
    std::int64_t count = 0;
};

// The cells of the matrix of `choice` (rows) by `years` (columns).
std::vector<ChartCell> yearMatrixCells(const ChartChoice& choice, const std::vector<std::string>& years,
                                       const std::vector<YearCount>& counts);

// The distinct years of the counts, ascending: the columns of a matrix that
// shows only the years in which a chosen item has a count.
std::vector<std::string> yearsWithCounts(const std::vector<YearCount>& counts);

// Runs a grouped read on the shared connection whose columns are year, key
// and count; rows without a year or key are passed over.
std::vector<YearCount> readYearCounts(const std::string& sql, const velt::db::Params& params);

}  // namespace velt::mgr::charts
