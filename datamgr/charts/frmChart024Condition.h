#pragma once
// The condition dialog of the technology-by-year counts CHT024, and the
// form of the technology-by-year matrix with patent lists
// (frmChart033Condition): the code family and level (CodeLevelLists.h,
// kept in sel4 and sel5, every family choice refilling both top-N boxes)
// over the code list (list 1, ticks from sel_conditions), beside the year
// axis (YearAxis.h) over the year list (list 2; ticks from sel_conditions
// here, from sel_conditions1 in the matrix). A level choice refills the
// code list whatever the years show. OK checks the year axis (the type,
// 1203 with 1197, 1205), the level (1190 with 1189), a code (1190 with 1191
// "코드") and a year (1190 with 1195 "년도"); the builder writes the chart
// (MakeChart024). SubjectAppl and ApplInfo are rebuilt at every opening,
// ApplIpc and ApplUscode when first needed. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/CodeLevelLists.h"
#include "datamgr/charts/YearAxis.h"

#include <memory>

namespace velt::mgr::charts {

class frmChart024Condition : public ChartDialogFrame {
public:
    frmChart024Condition();
    ~frmChart024Condition() override;

    CodeLevelLists& codes() { return *m_codes; }
    YearAxis& yearAxis() { return *m_years; }
    velt::forms::Frame* Frame2 = nullptr;  // around the codes
    velt::forms::Frame* Frame4 = nullptr;  // around the years
    velt::forms::Label* Label7 = nullptr;  // "상위" of the year list

    // The code list for the family and level shown, its saved codes ticked
    // again (the level's Click).
    void FillCodeItems();

protected:
    // The same form for another chart: its tables and the column of its
    // saved years.
    frmChart024Condition(const char* chartId, ItemListSpec::SavedIn yearsSavedIn);

    // The year axis, then the level; false after a message.
    bool checkAxes();

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;

    std::unique_ptr<CodeLevelLists> m_codes;
    std::unique_ptr<YearAxis> m_years;
};

}  // namespace velt::mgr::charts
