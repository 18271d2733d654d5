#include "datamgr/charts/ChartDialogList.h"

#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart004Condition.h"
#include "datamgr/charts/frmChart005Condition.h"
#include "datamgr/charts/frmChart007Condition.h"
#include "datamgr/charts/frmChart009Condition.h"
#include "datamgr/charts/frmChartTypeCondition.h"

namespace velt::mgr::charts {

void registerChartDialogs(ChartRegistry& registry) {
    // One line per chart, with its header above:
    //   registry.addDialog("CHTnnn", [] { return std::make_unique<frmChartNNNCondition>(); });
    //   registry.addBuilder("CHTnnn", MakeChartNNN);
    //   registry.setCitationBuilder(MakeChart028);
    registry.addDialog("CHT003", [] { return std::make_unique<frmChart003Condition>(); });
    registry.addDialog("CHT004", [] { return std::make_unique<frmChart004Condition>(); });
    registry.addDialog("CHT005", [] { return std::make_unique<frmChart005Condition>(); });
    registry.addDialog("CHT007", [] { return std::make_unique<frmChart007Condition>(); });
    registry.addDialog("CHT009", [] { return std::make_unique<frmChart009Condition>(); });
    registry.setMapTypeQuestion(AskMapType);
}

}  // namespace velt::mgr::charts
