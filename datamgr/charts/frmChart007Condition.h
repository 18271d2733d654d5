#pragma once
// The condition dialog of the applicant share CHT007: the applicant
// ranking's dialog (frmChart003Condition.h) in its own place, writing
// CHT007 with one more column, "기타", for the items not chosen
// (MakeChart007). GUI thread only.

#include "datamgr/charts/frmChart003Condition.h"

namespace velt::mgr::charts {

class frmChart007Condition : public frmChart003Condition {
public:
    frmChart007Condition();

private:
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
