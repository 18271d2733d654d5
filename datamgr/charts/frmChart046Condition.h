#pragma once
// The condition dialog of the inventor movement list CHT046: the inventor
// dialog (frmChart006Condition.h) listing every inventor of the subject's
// filtered patents, then "UnKnown" for the filtered patents without an
// inventor row. OK, with the progress bar over the dialog, rebuilds
// ApplAssignee, unifies the applicants' names into the private TempTb2 and
// writes, per chosen inventor, the applicants of the inventor's patents
// with their years and counts (MakeChart046). GUI thread only.

#include "datamgr/charts/frmChart006Condition.h"

namespace velt::mgr::charts {

class frmChart046Condition : public frmChart006Condition {
public:
    frmChart046Condition();

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
