#pragma once
// The one explicit list of the chart condition dialogs and dialog-less
// builders. It is a source of its own in the library, apart from the rest of
// the chart side, so that the chart builders join the registry here and
// nowhere else while they use the chart side of the core themselves.

#include "datamgr/core/charts/ChartRegistry.h"

namespace velt::mgr::charts {

// Registers every chart condition dialog and builder that exists.
void registerChartBuilders(ChartRegistry& registry);

// Fills chartRegistry() with registerChartBuilders, once per process (later
// calls do nothing). Called when the library starts.
void installChartRegistrations();

}  // namespace velt::mgr::charts
