#pragma once
// The condition dialog of the technology-by-year matrix with patent lists
// CHT033: the form of the technology-by-year counts (frmChart024Condition)
// with the chosen years kept in sel_conditions1. OK checks the year axis
// and the level, sets intNumOfCell to the number of heading columns of the
// family and level (the level's number, 1 for the codes without levels),
// needs a code and a year, and the builder writes the matrix
// (MakeChart033); the dispatcher hands intNumOfCell back. GUI thread only.

#include "datamgr/charts/frmChart024Condition.h"

#include <cstdint>

namespace velt::mgr::charts {

class frmChart033Condition : public frmChart024Condition {
public:
    frmChart033Condition();

    // Set by OK and readable after the dialog has gone; 0 until then.
    std::int16_t intNumOfCell() const override { return m_numOfCell; }

private:
    bool checkOptions() override;
    void BuildChartTable() override;

    std::int16_t m_numOfCell = 0;
};

}  // namespace velt::mgr::charts
