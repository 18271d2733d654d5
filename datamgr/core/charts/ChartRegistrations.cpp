#include "datamgr/core/charts/ChartRegistrations.h"

#include <mutex>

namespace velt::mgr::charts {

void registerChartBuilders(ChartRegistry& registry) {
    // One line per chart as its dialog or builder lands: addDialog with the
    // chart id and a factory of its frmChartNNNCondition, addBuilder with
    // the chart id and its MakeChartNNN, setCitationBuilder with
    // MakeChart028. No chart has landed yet.
    (void)registry;
}

void installChartRegistrations() {
    static std::once_flag once;
    std::call_once(once, [] { registerChartBuilders(chartRegistry()); });
}

}  // namespace velt::mgr::charts
