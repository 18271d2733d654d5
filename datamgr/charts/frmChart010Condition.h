#pragma once
// The condition dialog of the patents per year CHT010, and the form of the
// other dialogs that ask only for a year range (the new applicants and the
// new inventors per year): a year range (YearRangePicker.h), no list.
// SubjectAppl and ApplInfo are rebuilt at every opening; OK checks the range
// and has the builder write the chart (MakeChart010). GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::mgr::charts {

class frmChart010Condition : public ChartDialogFrame {
public:
    frmChart010Condition();

protected:
    // The same form for another chart: its tables, and whether the load
    // reads the root subject (the dialogs that unify names).
    frmChart010Condition(const char* chartId, bool readsRootId);

private:
    void rebuildWorkTables() override;
    void fillItems() override {}
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
