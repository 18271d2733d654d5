#pragma once
// The chart-menu dispatcher, the third method of VeltChartMgr: the main
// program's single entry for charts.
//
//   menu index 0  open chart pnChartId for the subject: its condition dialog
//                 or dialog-less builder (found in the registry as the chart
//                 catalogue says); "CHT100" answers 1 at once
//   menu index 1  rebuild CHT028 around the patent in lpszMsg1
//                 ("number(second number)")
//   menu index 2  save lpszMsg1 as the chart's review comment (returns -1)
//   menu index 3  bring back the subject's previous chart
//
// Returns the outcome (1 done, -1 nothing done) and writes the review
// comment into lpszAppMsg, the filter and condition texts into lpszRetMsg1
// and lpszRetMsg2 when done, and for the entry maps the map type ("A"/"B")
// or for CHT033-CHT035 the patents per cell into lpszMsg1. A database of an
// older layout is refused with a message for every menu index, no parameter
// changed. The busy state brackets the work.
//
// On a file that can only be read here nothing is written: opening a chart
// answers 1 with the subject's chart as the file holds it (its current
// table recorded as the subject's), after a box that says it is the stored
// chart, without its dialog; a chart the file does not hold for the
// subject, the field list, another citation centre and the previous chart
// answer -1 after a box that says the chart cannot be shown from a
// read-only file; a review comment is refused with the read-only sentence.
//
// GUI thread only (dialogs are shown modally on the caller's thread). Errors
// that escape a dialog or builder are raised to the caller.

#include "datamgr/core/charts/ChartRegistry.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// The texts of a request as the method passes them (UTF-8), in and out:
//   appMsg   out: the chart's review comment
//   chartId  in: the chart id text ("CHT013")
//   msg1     in: the review comment (index 2), the patent (index 1);
//            out: the map type or the patents per cell, the patent number
//   retMsg1  out: the filter text (index 1 reads the second number here)
//   retMsg2  out: the condition text
struct ChartMenuTexts {
    std::string appMsg;
    std::string chartId;
    std::string msg1;
    std::string retMsg1;
    std::string retMsg2;
};

std::int16_t VeltChartMgrMenu(std::int32_t subjectId, std::int16_t menuIndex, ChartMenuTexts& texts);

// The same with the dialogs and builders of the given registry.
std::int16_t VeltChartMgrMenu(const ChartRegistry& registry, std::int32_t subjectId, std::int16_t menuIndex,
                              ChartMenuTexts& texts);

}  // namespace velt::mgr::charts
