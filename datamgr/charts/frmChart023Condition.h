#pragma once
// The condition dialog of the applicant-by-technology counts CHT023, and
// the form of the technology-by-applicant matrix with patent lists
// (frmChart034Condition): the code family and level (CodeLevelLists.h,
// every family choice refilling both top-N boxes) over the code list (list
// 1, ticks from sel_conditions), beside the applicants of the subject's
// filtered patents under their representative names (list 2, "[n]name",
// most first, equal counts by name). Here the family and level are kept in
// sel1 and sel2 and both lists tick again from sel_conditions (the codes,
// "|", the applicants); the unified names stay in the dialog's private
// TempTb until OK. OK checks the level (1190 with 1189), then needs a code
// (1190 with 1191 "코드") and an applicant (1190 with 1093 "출원인"); the
// builder writes the chart (MakeChart023). SubjectAppl and ApplAssignee are
// rebuilt at every opening, ApplIpc and ApplUscode when first needed. GUI
// thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/CodeLevelLists.h"
#include "datamgr/charts/NameUnification.h"

#include <memory>

namespace velt::mgr::charts {

class frmChart023Condition : public ChartDialogFrame {
public:
    frmChart023Condition();
    ~frmChart023Condition() override;

    CodeLevelLists& codes() { return *m_codes; }
    velt::forms::Frame* Frame2 = nullptr;  // around the codes
    velt::forms::Frame* Frame4 = nullptr;  // around the applicants
    velt::forms::Label* Label7 = nullptr;  // "상위" of the applicant list

protected:
    // The same form for another chart: its tables, where it keeps the
    // family and level and the applicants, and the scratch table of the
    // unified names.
    struct Storage {
        const char* chartId;
        SavedCodeLevel codeLevel;
        ItemListSpec::SavedIn applicants;
        NameTable names;
    };
    explicit frmChart023Condition(const Storage& storage);

    bool checkLevel();

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;

    void FillCodeItems();
    void FillNameItems();

    Storage m_storage;
    std::unique_ptr<CodeLevelLists> m_codes;
};

}  // namespace velt::mgr::charts
