#pragma once
// The condition dialog of the co-inventor matrix CHT025: the inventor
// dialog (frmChart006Condition.h) listing only the inventors of filtered
// patents with two or more inventor lines (counted before names are
// unified, so a patent whose two lines are variants of one person stays),
// then "UnKnown" for the filtered patents with fewer. OK writes the matrix
// of the chosen inventors (MakeChart025) from the rows the load left in the
// dialog's private TempTb. GUI thread only.

#include "datamgr/charts/frmChart006Condition.h"

namespace velt::mgr::charts {

class frmChart025Condition : public frmChart006Condition {
public:
    frmChart025Condition();

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
