#pragma once
// The condition dialog of the nation entry map CHT017: the map type
// (MapTypeChoice.h), the kind of country (countries of application or of
// priority, two option buttons in Frame2) and the list of the countries of
// that kind among the subject's filtered patents, only codes that Country
// holds, most patents (for priorities: priority rows) first, equal counts by
// name and code: line "[n]code(name)", head "name(code)", or "UnKnown" for
// both where the name is "UnKnown". Choosing a kind refills the list and
// ticks the saved codes again. OK (message 1109 when no country is chosen)
// writes the map of the chosen type (MakeChart017); the dispatcher reads
// strChartType after OK and after Close. SubjectAppl and ApplInfo are
// rebuilt at every opening, ApplPriority when the priorities are first
// listed in an opening. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/MapTypeChoice.h"

#include <memory>
#include <string>

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart017Condition : public ChartDialogFrame {
public:
    frmChart017Condition();
    ~frmChart017Condition() override;

    velt::forms::Frame* Frame1 = nullptr;  // "맵선택"
    velt::forms::OptionButton* optNewEntry = nullptr;
    velt::forms::OptionButton* optNewPeriod = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // "국가종류"
    velt::forms::OptionButton* optApplNation = nullptr;
    velt::forms::OptionButton* optPriorityNation = nullptr;
    velt::forms::Frame* Frame3 = nullptr;  // around the list

    void optApplNation_Click();
    void optPriorityNation_Click();

    std::string strChartType() const override { return m_mapType->strChartType(); }

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::unique_ptr<MapTypeChoice> m_mapType;
};

}  // namespace velt::mgr::charts
