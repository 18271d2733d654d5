#pragma once
// The condition dialog of the applicant-by-year matrix CHT021: the dialog
// of CHT013 (frmChart013Condition.h) with CHT021's tables and builder
// (MakeChart021: a column for every year of the range), and one progress
// step instead of three for each of its first two rebuilds at load. GUI
// thread only.

#include "datamgr/charts/frmChart013Condition.h"

namespace velt::mgr::charts {

class frmChart021Condition : public frmChart013Condition {
public:
    frmChart021Condition();

private:
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
