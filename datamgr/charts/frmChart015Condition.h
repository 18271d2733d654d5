#pragma once
// The condition dialog of the new applicants per year CHT015: the form of
// the patents per year (frmChart010Condition.h), a year range and no list.
// SubjectAppl and ApplInfo are rebuilt at every opening; OK checks the
// range, rebuilds ApplAssignee with the progress bar over the dialog and
// has the builder count the new applicants of every year of the range
// (MakeChart015). GUI thread only.

#include "datamgr/charts/frmChart010Condition.h"

namespace velt::mgr::charts {

class frmChart015Condition : public frmChart010Condition {
public:
    frmChart015Condition();

private:
    void rebuildWorkTables() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
