#pragma once
// The condition dialog of the inventor-by-year matrix CHT012: the dialog of
// the applicant-by-year matrix (frmChart013Condition.h) listing the
// inventors (ApplInventor, names unified through RefInventor) with CHT012's
// tables, message (1190 with 1019 "발명인") and builder (MakeChart012). GUI
// thread only.

#include "datamgr/charts/frmChart013Condition.h"

namespace velt::mgr::charts {

class frmChart012Condition : public frmChart013Condition {
public:
    frmChart012Condition();

private:
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
