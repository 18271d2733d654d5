#pragma once
// The condition dialog of the country share CHT005: the countries of the
// subject's filtered patents, by application country or by priority
// country (two option buttons), ranked by count, then "UnKnown" for the
// patents without that country (always the last line). A country is listed
// only when Country holds its code: code = the country code, label =
// "name(code)", line "[n]code(name)". OK writes the chosen countries and
// the others column (MakeChart005). ApplInfo and ApplPriority are rebuilt
// when first needed in an opening. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart005Condition : public ChartDialogFrame {
public:
    frmChart005Condition();

    velt::forms::Frame* Frame1 = nullptr;  // "국가종류"
    velt::forms::OptionButton* optApplNation = nullptr;
    velt::forms::OptionButton* optPriorityNation = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // around the list

    void optApplNation_Click();
    void optPriorityNation_Click();

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
