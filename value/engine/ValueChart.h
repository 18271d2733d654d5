#pragma once
// The comparison of saved evaluations and the value chart table CHT100.
//
// CHT100 holds the cells of the one value chart at a time: row 0 the group
// names (col = the group's item_id), column 0 of rows 1..n the patents'
// application numbers, every other cell a saved group score as text. The
// main program's value chart view reads it whole when a request names no
// saved evaluations (shared/ValueChartCells.h). Each patent of a chart is
// named by its subject and number, so that a number evaluated under two
// subjects charts each evaluation with its own scores.

#include "platform/db/Connection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::value {

// One saved evaluation listed for comparison.
struct ComparisonRow {
    std::int32_t subjectId = 0;
    std::string subjectName;
    std::string applNum;
    std::string title;
    std::string evaluator;
    std::string comment;
    std::string total;  // as the score boxes show numbers
};

// With a subject chosen: every saved evaluation, of any subject, whose number
// is among the patents of the connection's ApplInfo (the chosen subject's)
// and whose subject exists, titled from ApplInfo. Before any subject is
// chosen in a run, ApplInfo is empty: then every saved evaluation whose
// subject exists and still holds the patent, titled from that patent. In
// the order saved.
std::vector<ComparisonRow> listComparison(velt::db::Connection& conn, bool subjectChosen);

// One patent row of a chart.
struct ChartPatent {
    std::int32_t subjectId = 0;
    std::string applNum;
};

// Rewrites CHT100 for the patents in the order given (chart rows 1..n): the
// group names of ValueLargeItem, each patent's number and its saved group
// scores. One transaction: a failure leaves the previous chart whole. A
// patent whose subject is no longer in the subject tree (another program
// deleted it) fails the write with a Korean sentence that says so.
void writeValueChart(velt::db::Connection& conn, const std::vector<ChartPatent>& patents);

}  // namespace velt::value
