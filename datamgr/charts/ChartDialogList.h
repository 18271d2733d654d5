#pragma once
// The charts family's one registration list: every chart condition dialog,
// dialog-less builder and question of this folder enters the chart-menu
// dispatcher's registry here and nowhere else (no static self-registration).
// The library runs it once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/charts/ChartRegistry.h"

namespace velt::mgr::charts {

void registerChartDialogs(ChartRegistry& registry);

}  // namespace velt::mgr::charts
