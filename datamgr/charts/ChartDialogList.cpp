#include "datamgr/charts/ChartDialogList.h"

#include "datamgr/charts/frmChartTypeCondition.h"

namespace velt::mgr::charts {

void registerChartDialogs(ChartRegistry& registry) {
    // One line per chart, with its header above:
    //   registry.addDialog("CHTnnn", [] { return std::make_unique<frmChartNNNCondition>(); });
    //   registry.addBuilder("CHTnnn", MakeChartNNN);
    //   registry.setCitationBuilder(MakeChart028);
    registry.setMapTypeQuestion(AskMapType);
}

}  // namespace velt::mgr::charts
