#pragma once
// The citation relation CHT028 around one patent of the subject: the
// patents of the subject citing it (columns 0-2), the patent itself (3-5,
// row 0 only) and the patents it cites (6-8), three cells per patent: the
// number text "appl(reg)", the applicants and the ipc (NULL: nothing
// writes it), with the patent's state ("1" a patent of the subject, "0"
// one outside it). The application number is kept as the subject's
// sel_conditions of CHT028Sum (the previous one in sel_conditions_old).
// Empty texts are stored as NULL; the numbers as delivered, quotes too.
//
// The one writer of CHT028: the chart-menu rebuild (MakeChart028) and the
// chart's condition dialog (storeCitationChart) both go through it.

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// One transaction on the calling thread's shared connection (open, with
// its private scratch tables): the conditions, the subject's previous
// chart, CHT028Temp and the cells. The working tables it reads are rebuilt
// for the subject before, each in a unit of work of its own, and hold the
// subject's rows afterwards whatever becomes of the chart. An empty number
// becomes "UnKnown", also in the caller's variable. Throws
// velt::db::DbError; then nothing but those working tables has changed.
void storeCitationChart(std::int32_t subjectId, std::string& applNum, std::string& regNum);

// The chart-menu rebuild in the frame of ChartWoFrm.h (busy, progress,
// failure box): 1 built, -1 failed. The chart id is not used.
std::int16_t MakeChart028(std::int32_t subjectId, const std::string& chartId, std::string& applNum,
                          std::string& regNum);

}  // namespace velt::mgr::charts
