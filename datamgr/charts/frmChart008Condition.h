#pragma once
// The condition dialog of the technology share CHT008: the form of the code
// co-occurrence (frmChart027Condition.h), whose importance and value codes
// are listed only when in the root subject's code table. OK checks the
// level (1190 with 1189) and that a code is ticked (1190 with 1191 "코드"),
// then the builder writes the share with its others column
// (MakeChart008). GUI thread only.

#include "datamgr/charts/frmChart027Condition.h"

namespace velt::mgr::charts {

class frmChart008Condition : public frmChart027Condition {
public:
    frmChart008Condition();

private:
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
