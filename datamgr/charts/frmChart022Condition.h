#pragma once
// The condition dialog of the nation-by-applicant counts CHT022: the nation
// kind (optApplNation: application country, optPriorityNation: priority
// country) above two lists side by side, the applicants of the subject's
// filtered patents (lst1Item, names unified through the root subject's
// pairs, "[n]name" with n the applicant rows) and the nations of the kind
// among the countries of Country (lst2Item, "[n]name(code)"; by priority a
// patent counts once per priority row). Both lists most first, equal counts
// by name (nations by name, then code). Choosing a kind refills the nation list only, ticking
// its saved nations again; ApplInfo and ApplPriority are rebuilt when first
// needed. OK checks an applicant (1190 with 1093 "출원인") and a nation
// (1190 with 1193 "국가"), then the builder writes the matrix
// (MakeChart022); sel1 keeps the kind, sel_conditions the applicants and
// sel_conditions1 the country codes. SubjectAppl and ApplAssignee are
// rebuilt at every opening; the unified names stay in the dialog's private
// TempTb until OK. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart022Condition : public ChartDialogFrame {
public:
    frmChart022Condition();

    velt::forms::Frame* Frame1 = nullptr;  // "국가종류"
    velt::forms::OptionButton* optApplNation = nullptr;
    velt::forms::OptionButton* optPriorityNation = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // around the applicants
    velt::forms::Frame* Frame3 = nullptr;  // around the nations

    // The Click of either option button: the nation list of the kind.
    void optNation_Click();

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    void FillNationItems();

    bool m_nationsOnly = false;
};

}  // namespace velt::mgr::charts
