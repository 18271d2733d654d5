#pragma once
// The condition dialog of the new inventors per year CHT016: the form of the
// patents per year (frmChart010Condition.h), a year range and no list.
// SubjectAppl and ApplInfo are rebuilt at every opening; OK checks the
// range, rebuilds ApplInventor with the progress bar over the dialog and
// has the builder count the new inventors of every year of the range
// (MakeChart016). GUI thread only.

#include "datamgr/charts/frmChart010Condition.h"

namespace velt::mgr::charts {

class frmChart016Condition : public frmChart010Condition {
public:
    frmChart016Condition();

private:
    void rebuildWorkTables() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
