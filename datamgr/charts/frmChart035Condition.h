#pragma once
// The condition dialog of the applicant-by-year matrix with patent lists
// CHT035: the applicants of the subject's filtered patents under their
// representative names (list 1, "[n]name", most first, equal counts by
// name; ticks from sel_conditions) beside the year axis (YearAxis.h: year
// type, range and the year list, ticks from sel_conditions1). OK checks the
// year axis, sets intNumOfCell to 1 and needs an applicant (1190 with 1093
// "출원인") and a year (1190 with 1195 "년도"); the builder writes the
// matrix (MakeChart035) and the dispatcher hands intNumOfCell back.
// SubjectAppl, ApplInfo and ApplAssignee are rebuilt at every opening; the
// unified names stay in the dialog's private TempTb until OK. GUI thread
// only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/YearAxis.h"

#include <cstdint>
#include <memory>

namespace velt::mgr::charts {

class frmChart035Condition : public ChartDialogFrame {
public:
    frmChart035Condition();
    ~frmChart035Condition() override;

    // The number of heading columns of the matrix, set by OK and readable
    // after the dialog has gone; 0 until then.
    std::int16_t intNumOfCell() const override { return m_numOfCell; }

    YearAxis& yearAxis() { return *m_years; }
    velt::forms::Frame* Frame2 = nullptr;  // around the applicants
    velt::forms::Frame* Frame4 = nullptr;  // around the years
    velt::forms::Label* Label7 = nullptr;  // "상위" of the year list

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;

    void FillNameItems();

    std::unique_ptr<YearAxis> m_years;
    std::int16_t m_numOfCell = 0;
};

}  // namespace velt::mgr::charts
