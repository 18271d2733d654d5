/*
 * Gives the year-range dialog the work tables and the builder of CHT016.
 */
#include "datamgr/charts/frmChart016Condition.h"

#include "datamgr/charts/MakeChart016.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/WindowHandles.h"

namespace velt::mgr::charts {

frmChart016Condition::frmChart016Condition() : frmChart010Condition("CHT016", true) {}

void frmChart016Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
    BuildApplInfo(lngSubjectId, 4);
}

void frmChart016Condition::BuildChartTable() {
    // The frame closes the bar when the build fails.
    ShowProgress(windowHandleOf(this));
    // Has to finish before MakeChart016 counts the inventors, and runs after ShowProgress so that
    // the bar stays up through both steps.
    BuildApplInventor(lngSubjectId, 5);
    MakeChart016(lngSubjectId, lngRootId, years->range());
    CloseProgress();
}

}  // namespace velt::mgr::charts
