#pragma once
// The condition dialog of the detailed technology share CHT009: one
// classification and level (ChartTechDialogFrame.h) whose items are
// listed with their counts; OK breaks every chosen item down into the
// items of the next finer level (MakeChart009). The levels:
//   IPC       "All" (the distinct symbol-patent pairs), "Section", "Class",
//             "SubClass" (patents with a symbol of the class)
//   technology code  "ALL", levels 1176-1178: patents whose code is defined
//             for the root subject
//   US Class  "ALL" (every code row), "Class" (patents per class part)
//   importance code, technology characteristic: one item "All", the
//             patents whose code is defined for the root subject
// GUI thread only.

#include "datamgr/charts/ChartTechDialogFrame.h"

namespace velt::mgr::charts {

class frmChart009Condition : public ChartTechDialogFrame {
public:
    frmChart009Condition();

    velt::forms::Frame* Frame1 = nullptr;  // the classification frame (techFrame)

private:
    std::vector<std::string> levelTexts(TechScheme scheme) const override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
