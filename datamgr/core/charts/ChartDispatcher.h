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
// GUI thread only (dialogs are shown modally on the caller's thread). Errors
// that escape a dialog or builder are raised to the caller.

#include "datamgr/core/charts/ChartRegistry.h"
#include "platform/com/BStr.h"

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t VeltChartMgrMenu(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                              velt::com::BStr& pnChartId, velt::com::BStr& lpszMsg1, velt::com::BStr& lpszRetMsg1,
                              velt::com::BStr& lpszRetMsg2);

// The same with the dialogs and builders of the given registry.
std::int16_t VeltChartMgrMenu(const ChartRegistry& registry, velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                              std::int16_t& pnMenuIndex, velt::com::BStr& pnChartId, velt::com::BStr& lpszMsg1,
                              velt::com::BStr& lpszRetMsg1, velt::com::BStr& lpszRetMsg2);

}  // namespace velt::mgr::charts
