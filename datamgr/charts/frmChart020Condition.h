#pragma once
// The condition dialog of the technology entry map CHT020: the map type
// (MapTypeChoice.h) and the classification and level (ChartTechDialogFrame.h,
// its frame here Frame3) over the list of the codes of that classification
// and level among the subject's filtered patents, as the technology
// ranking lists them (a US code without "/" at "Class" as "UnKnown"). The
// three are restored from sel1, sel2 and sel3 (defaults IPC, "Class", the
// new-entry map). OK refuses a classification with levels without a level
// (1190 with 1189 "기술수준") and an empty choice (1190 with 1191 "코드"),
// then writes the map of the chosen type (MakeChart020); the dispatcher
// reads strChartType after OK and after Close. SubjectAppl and ApplInfo are
// rebuilt at every opening, ApplIpc and ApplUscode when first needed in an
// opening. GUI thread only.

#include "datamgr/charts/ChartTechDialogFrame.h"
#include "datamgr/charts/MapTypeChoice.h"

#include <memory>
#include <string>

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart020Condition : public ChartTechDialogFrame {
public:
    frmChart020Condition();
    ~frmChart020Condition() override;

    velt::forms::Frame* Frame1 = nullptr;  // "맵선택"
    velt::forms::OptionButton* optNewEntry = nullptr;
    velt::forms::OptionButton* optNewPeriod = nullptr;
    velt::forms::Frame* Frame3 = nullptr;  // the classification frame (techFrame)

    std::string strChartType() const override { return m_mapType->strChartType(); }

private:
    static TechLayout layout();

    std::vector<std::string> levelTexts(TechScheme scheme) const override { return codeLevelTexts(scheme); }
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::unique_ptr<MapTypeChoice> m_mapType;
};

}  // namespace velt::mgr::charts
