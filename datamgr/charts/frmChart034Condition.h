#pragma once
// The condition dialog of the technology-by-applicant matrix with patent
// lists CHT034: the form of the applicant-by-technology counts
// (frmChart023Condition) with the family and level kept in sel4 and sel5,
// the applicants in sel_conditions1 and the unified names in the dialog's
// private TempTb2. OK checks the level, sets intNumOfCell to the number of
// heading columns of the family and level (the level's number, 1 for the
// codes without levels), needs a code and an applicant, and the builder
// writes the matrix (MakeChart034); the dispatcher hands intNumOfCell back.
// GUI thread only.

#include "datamgr/charts/frmChart023Condition.h"

#include <cstdint>

namespace velt::mgr::charts {

class frmChart034Condition : public frmChart023Condition {
public:
    frmChart034Condition();

    // Set by OK and readable after the dialog has gone; 0 until then.
    std::int16_t intNumOfCell() const override { return m_numOfCell; }

private:
    bool checkOptions() override;
    void BuildChartTable() override;

    std::int16_t m_numOfCell = 0;
};

}  // namespace velt::mgr::charts
