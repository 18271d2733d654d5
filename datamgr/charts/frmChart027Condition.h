#pragma once
// The condition dialog of the code co-occurrence matrix CHT027: the code
// family and level (CodeLevelLists.h) over the list of the codes of the
// subject's filtered patents at that level ("[n]code", patents counted
// once per code except at US SubClass, most first, equal counts by code,
// "UnKnown" for patents without a code). OK checks the level (1190 with
// 1189) and that a code is ticked (1190 with 1191 "코드"), then the builder
// writes the matrix (MakeChart027). The family and level are kept in sel1
// and sel2. SubjectAppl is rebuilt at every opening, ApplIpc and
// ApplUscode when first needed. The technology share (frmChart008Condition)
// is the same form. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/CodeLevelLists.h"

#include <memory>

namespace velt::mgr::charts {

class frmChart027Condition : public ChartDialogFrame {
public:
    frmChart027Condition();
    ~frmChart027Condition() override;

    // The family and level boxes (Frame1, Combo1, Combo2).
    CodeLevelLists& codes() { return *m_codes; }
    velt::forms::Frame* Frame2 = nullptr;  // around the list

protected:
    // A dialog of the same form for another chart of codes: its tables, and
    // whether importance and value codes are listed only when in the root
    // subject's code table.
    frmChart027Condition(const char* chartId, bool definedCodesOnly);

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;

    bool m_definedCodesOnly;
    std::unique_ptr<CodeLevelLists> m_codes;
};

}  // namespace velt::mgr::charts
