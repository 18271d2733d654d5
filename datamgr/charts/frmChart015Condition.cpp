#include "datamgr/charts/frmChart015Condition.h"

#include "datamgr/charts/MakeChart015.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/WindowHandles.h"

namespace velt::mgr::charts {

frmChart015Condition::frmChart015Condition()
    : ChartDialogFrame(
          {"CHT015", 4065, 2625, {120, 240, 3855, 1815}, {720, 2160, 1575, 375}, {2400, 2160, 1575, 375}, true, false}) {
    YearRangeSpec spec;
    spec.frame = {360, 720, 3375, 1095};
    spec.tildeLabel = {2040, 720, 255, 135};
    addYearRange(spec);
}

void frmChart015Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 3);
    BuildApplInfo(lngSubjectId, 3);
}

void frmChart015Condition::BuildChartTable() {
    // The frame closes the bar when the build fails.
    ShowProgress(windowHandleOf(this));
    BuildApplAssignee(lngSubjectId, 6);
    MakeChart015(lngSubjectId, lngRootId, years->range());
    CloseProgress();
}

}  // namespace velt::mgr::charts
