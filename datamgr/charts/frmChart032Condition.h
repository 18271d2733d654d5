#pragma once
// The condition dialog of the applicant-by-code matrix CHT032: the code
// family and level (CodeLevelLists.h) above two lists side by side, the
// applicants of the subject's filtered patents (lst1Item, names unified
// through the root subject's pairs, "[n]name" with n the applicant rows,
// most first, equal counts by name) and the codes at the level (lst2Item,
// as the co-occurrence dialog lists them, except that IPC SubGroup counts
// every symbol). Every change of family or level fills both lists afresh
// and ticks the saved choice again (applicants ticked since the opening
// are unticked). OK checks the level (1190 with 1189), an applicant (1190
// with 1093 "출원인") and a code (1190 with 1192 "기술"), then the builder
// writes the matrix (MakeChart032); sel_conditions keeps the applicants and
// sel_conditions1 the codes. SubjectAppl and ApplAssignee are rebuilt at
// every opening, ApplIpc and ApplUscode when first needed; the unified
// names stay in the dialog's private TempTb until OK. A failed filling of
// the lists names this dialog's list filler in its message. The inventors
// by code (frmChart031Condition) is the same form over inventors. GUI
// thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/CodeLevelLists.h"
#include "datamgr/charts/NameUnification.h"

#include <memory>

namespace velt::mgr::charts {

class frmChart032Condition : public ChartDialogFrame {
public:
    frmChart032Condition();
    ~frmChart032Condition() override;

    // The family and level boxes (Frame1, Combo1, Combo2).
    CodeLevelLists& codes() { return *m_codes; }
    velt::forms::Frame* Frame2 = nullptr;  // around the applicants
    velt::forms::Frame* Frame3 = nullptr;  // around the codes

protected:
    // A dialog of the same form for another chart of names by code: its
    // tables, the names it lists, the word of its name frame and of its
    // selection message, and whether IPC SubGroup counts every symbol in
    // the code list.
    struct Names {
        const char* chartId;
        NameKind kind;
        int frameWordId;
        int selectionWordId;
        bool everyIpcSymbol;
    };
    explicit frmChart032Condition(const Names& names);

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    std::string fillFailureText(const std::string& reason) const override;
    void BuildChartTable() override;

    Names m_names;
    std::unique_ptr<CodeLevelLists> m_codes;
};

}  // namespace velt::mgr::charts
