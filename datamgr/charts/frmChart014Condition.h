#pragma once
// The condition dialog of the code-by-year matrix CHT014: a year range
// (YearRangePicker.h: kind, first and last year), the code family and
// level (CodeLevelLists.h) and the list of the codes of the subject's
// filtered patents whose year of the kind lies in the range ("[n]code",
// patents counted once per code, most first, equal counts by code;
// importance and value codes only when in the root subject's code table).
//
// Choosing a first or last year while the other is chosen fills the list
// for the new range, or refuses a first year after the last (1205);
// choosing a kind empties the list until both years are chosen again.
// OK checks the years (1203 with 1197, 1205), the level (1190 with 1189)
// and that a code is ticked (1190 with 1191 "코드"), then the builder
// writes the matrix (MakeChart014). The year range is kept in sel1 .. sel3,
// the family and level in sel4 and sel5. SubjectAppl and ApplInfo are
// rebuilt at every opening, ApplIpc and ApplUscode when first needed.
// GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/CodeLevelLists.h"

#include <memory>

namespace velt::mgr::charts {

class frmChart014Condition : public ChartDialogFrame {
public:
    frmChart014Condition();
    ~frmChart014Condition() override;

    // The family and level boxes (Frame1, Combo1, Combo2).
    CodeLevelLists& codes() { return *m_codes; }
    velt::forms::Frame* Frame2 = nullptr;  // around the list

    // The Click of the first- and last-year boxes.
    void yearBox_Click();

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;

    std::unique_ptr<CodeLevelLists> m_codes;
};

}  // namespace velt::mgr::charts
