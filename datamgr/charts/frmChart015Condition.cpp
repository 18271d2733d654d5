/*
 * Gives the year-range dialog the work tables and the builder of CHT015.
 */
#include "datamgr/charts/frmChart015Condition.h"

#include "datamgr/charts/MakeChart015.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/WindowHandles.h"

namespace velt::mgr::charts {

frmChart015Condition::frmChart015Condition() : frmChart010Condition("CHT015", true) {}

void frmChart015Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 3);
    BuildApplInfo(lngSubjectId, 3);
}

void frmChart015Condition::BuildChartTable() {
    // The frame closes the bar when the build fails.
    ShowProgress(windowHandleOf(this));
    // The new applicants are counted from this table, so its rebuild comes first; with no list to
    // fill, nothing needs it at opening.
    BuildApplAssignee(lngSubjectId, 6);
    MakeChart015(lngSubjectId, lngRootId, years->range());
    CloseProgress();
}

}  // namespace velt::mgr::charts
