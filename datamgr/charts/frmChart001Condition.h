#pragma once
// The condition dialog of the country ranking CHT001: the countries of the
// subject's filtered patents by one of three kinds (application country,
// priority country, applicant's country), ranked by count. For the first
// two a country is listed only when Country holds its code (code = the
// country code, label "name(code)", line "[n]code(name)") and "UnKnown"
// (the filtered patents without that country) always comes last; for the
// applicant's country every country met counts (a patent with two
// applicants of one country twice) and the applicants without a country
// form one "UnKnown" item placed by its count. OK writes the chosen
// countries with the kind ("Nation", "Priority", "Assignee") as sel1
// (MakeChart001). ApplInfo, ApplPriority and ApplAssignee are rebuilt when
// first needed in an opening (gintTable1Built..gintTable3Built). GUI
// thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart001Condition : public ChartDialogFrame {
public:
    frmChart001Condition();

    velt::forms::Frame* Frame1 = nullptr;  // "국가종류"
    velt::forms::OptionButton* optApplNation = nullptr;
    velt::forms::OptionButton* optPriorityNation = nullptr;
    velt::forms::OptionButton* optAssigneeNation = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // around the list

    void optApplNation_Click() { optionChosen(); }
    void optPriorityNation_Click() { optionChosen(); }
    void optAssigneeNation_Click() { optionChosen(); }

    // The word of the chosen kind, as sel1 keeps it.
    std::string countryKind() const;

protected:
    void Form_Initialize() override;

private:
    void optionChosen();
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
