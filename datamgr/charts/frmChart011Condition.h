#pragma once
// The condition dialog of the year-by-country matrix CHT011: the kind of
// country (countries of application or of priority, two option buttons in
// Frame1; restored from op_nation, countries of priority unless it says
// "Nation"), a year range (YearRangePicker.h) and the list of the countries
// of Country met among the subject's filtered patents whose year lies in the
// range (for priorities: their priorities), most first, equal counts by
// name and code: line "[n]code(name)", head "name(code)", or "UnKnown" for
// both where the name is "UnKnown". Choosing a kind of country or a last
// year refills the list and ticks the saved codes again. OK checks the range
// and that a country is chosen (1109), then the builder writes the matrix
// (MakeChart011). SubjectAppl and ApplInfo are rebuilt at every opening,
// ApplPriority when the priorities are first listed in an opening. GUI
// thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart011Condition : public ChartDialogFrame {
public:
    frmChart011Condition();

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
