#pragma once
// The one explicit list of the chart condition dialogs and dialog-less
// builders. It lives in a target of its own (velt2mgr_chart_registrations)
// that links the chart builders, so that the builders can use the chart
// side of the core without a dependency cycle.

#include "datamgr/core/charts/ChartRegistry.h"

namespace velt::mgr::charts {

// Registers every chart condition dialog and builder that exists.
void registerChartBuilders(ChartRegistry& registry);

// Fills chartRegistry() with registerChartBuilders, once per process (later
// calls do nothing). Called when the library starts.
void installChartRegistrations();

}  // namespace velt::mgr::charts
