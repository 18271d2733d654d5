#pragma once
// The value chart of saved evaluations in the cells the main program's value
// chart view reads: row 0 the group names (col = the group's item_id of
// ValueLargeItem), column 0 of rows 1..n each evaluation's name
// (valueChartRowHead),
// every other cell a saved group score. Where the file can be written the
// value program stores them in CHT100 too; its request to the main program
// names the saved evaluations, and the view reads the same cells from the
// saved scores here, writing nothing: the chart shown is the one asked for
// whatever CHT100 holds by then, and on a file that can only be read, where
// nothing can be stored, it is still shown.
//
// An evaluation is named by one row of its saved group scores
// (ValueResultLarge's rowid): a number, which a window message can carry,
// where its subject and application number are texts and ids together.

#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::value {

struct ValueChartCell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    velt::db::Variant val;  // a group's name, a number as stored, a score as stored
};

// The chart's name of one evaluation (column 0 of its row, the series'
// legend): its application number and, in parentheses, its subject's name,
// since one patent may be evaluated in several subjects of one chart.
std::string valueChartRowHead(const std::string& applNum, const std::string& subjectName);

// The subject's name in such a name; "" where it names none.
std::string subjectOfValueChartRowHead(const std::string& rowHead);

// The name of the saved evaluation of a subject's patent (its first row of
// group scores); nullopt when none is saved. `applNum` in its stored form.
// Throws velt::db::DbError.
std::optional<std::int64_t> savedEvaluationRow(velt::db::Connection& conn, std::int32_t subjectId,
                                               const velt::db::Variant& applNum);

// The cells of the chart of the saved evaluations named, in the order given
// (chart rows 1..n), read in one transaction on `conn` (open it ReadOnly:
// nothing is written). An evaluation no longer saved under its name (saved
// again or removed since it was named) or whose subject is no longer in the
// subject tree fails with velt::db::DbError and a Korean sentence that says
// so; so does any other failure of the database, with its own words.
std::vector<ValueChartCell> readSavedValueChart(velt::db::Connection& conn, const std::vector<std::int64_t>& evaluations);

}  // namespace velt::value
