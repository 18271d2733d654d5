#pragma once
// The condition dialog of the technology ranking CHT004: the classes of one
// classification and level (ChartTechDialogFrame.h) among the subject's
// filtered patents, ranked by their number of patents:
//   IPC       Section, Class, SubClass, MainGroup, SubGroup: the first 1, 3,
//             4, 8 characters of the normalised symbol, or all of it; a
//             patent counts once per distinct class
//   technology code  levels 1176-1179: the first 1 to 4 characters; every
//             filtered patent counts once, those without a code as
//             "UnKnown"
//   US Class  Class (up to the first "/", empty without one; once per
//             patent), SubClass (the whole code; every row)
//   importance code, technology characteristic: the codes defined for the
//             patent's root subject
// OK writes the chosen classes (MakeChart004). GUI thread only.

#include "datamgr/charts/ChartTechDialogFrame.h"

namespace velt::mgr::charts {

class frmChart004Condition : public ChartTechDialogFrame {
public:
    frmChart004Condition();

    velt::forms::Frame* Frame1 = nullptr;  // the classification frame (techFrame)

private:
    std::vector<std::string> levelTexts(TechScheme scheme) const override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
