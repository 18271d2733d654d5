#pragma once
// The chart handler: the texts that the main program shows beside a chart
// (the subject's filter, the chart's conditions and review comment, the
// patents per cell) and the exchange of the current chart with the
// subject's previous one. Subjects are ids; chart ids are "CHTnnn" texts
// whose tables are looked up in the chart family (as the database compares
// names, without regard to case).
//
// Each procedure opens the calling thread's shared connection when it does
// not exist and reads through the shared record set gRs, which it leaves
// closed. A database error (a missing table among them) takes the path the
// table below gives; nothing is raised to the caller.
//
//   GetFilterText      ends the busy state, returns "Error"
//   SaveChartComment   ends the busy state, stores nothing
//   GetChartComment    returns the empty text (busy state untouched)
//   GetChartCellNum    ends the busy state, returns "Error"
//   GetConditionText   ends the busy state, returns "Error"
//   SwapPreviousChart  ends the busy state, returns -1, changes nothing; a
//                      subject deleted meanwhile is told in a box
//
// Message boxes are titled "VELT 2.1". GUI thread for the procedures that
// may show one (SaveChartComment, SwapPreviousChart).

#include <cstdint>
#include <functional>
#include <string>

namespace velt::mgr::charts {

// The subject's readable filter (FilterItemInfo.where_readable); the empty
// text when it has none.
std::string GetFilterText(std::int32_t subjectId);

// Stores the review comment of the chart for the subject: trimmed, NULL
// when blank. The subject's conditions row is made when it has none. An
// empty chart id shows string 1188 and stores nothing.
void SaveChartComment(std::int32_t subjectId, const std::string& chartId, const std::string& comment);

// The stored review comment with every "|" shown as ","; the empty text
// when there is none; string 1188 for an empty chart id.
std::string GetChartComment(std::int32_t subjectId, const std::string& chartId);

// The stored number of patents per cell as decimal text, a single blank
// when there is none; string 1188 for an empty chart id.
std::string GetChartCellNum(std::int32_t subjectId, const std::string& chartId);

// The chart's conditions in words, from its conditions row.
std::string GetConditionText(std::int32_t subjectId, const std::string& chartId);

// Asks which map of an entry map (CHT017-CHT020) the previous-chart command
// exchanges: sets mapType ("A" or "B") and answers whether the user chose
// OK. The charts family provides it (frmChartTypeCondition).
using MapTypeQuestion = std::function<bool(std::int32_t subjectId, const std::string& chartId, std::string& mapType)>;

// Exchanges the current chart with the subject's previous chart and the
// stored conditions with their previous values, all in one unit of work, so
// that doing it twice restores the first state. The current rows become the
// subject's previous chart only when the table holds the subject's chart
// (ChartStore.h); another subject's chart, or one whose owner is unknown, is
// dropped, never filed under this subject. Afterwards the table holds the
// subject's chart. For CHT017-CHT020 it first
// asks the map type and gives it back in mapType; closing that question
// without OK (or having no question to ask) changes nothing. Without
// previous rows it shows string 1228. 1 swapped, -1 not.
std::int16_t SwapPreviousChart(std::int32_t subjectId, const std::string& chartId, std::string& mapType,
                               const MapTypeQuestion& askMapType);

}  // namespace velt::mgr::charts
