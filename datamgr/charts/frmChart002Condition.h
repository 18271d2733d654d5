#pragma once
// The condition dialog of the inventor ranking CHT002: the inventors of the
// subject's filtered patents, their names unified through the root
// subject's RefInventor pairs, ranked by their number of (inventor, patent)
// rows, then "UnKnown" for the filtered patents without an inventor
// (always the last line, also with 0). OK writes the chosen inventors
// (MakeChart002). GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
}

namespace velt::mgr::charts {

class frmChart002Condition : public ChartDialogFrame {
public:
    frmChart002Condition();

    velt::forms::Frame* Frame2 = nullptr;  // around the list

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
