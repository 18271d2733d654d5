#pragma once
// The condition dialog of the field-designation list CHT045: the 27 patent
// fields in their fixed order (shared/PatentFields.h), the caption alone on
// each line, no counts and no top-N box. OK writes one CHT045 row per
// ticked field in the order of the field table, whatever the order of
// ticking (A the column of ApplMainTemp, B its caption), and refills
// ApplMainTemp with the subject's filtered patents, the list's data, in
// the same transaction (MakeChart045), with a progress bar over the
// dialog. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
}

namespace velt::mgr::charts {

class frmChart045Condition : public ChartDialogFrame {
public:
    frmChart045Condition();

    velt::forms::Frame* Frame2 = nullptr;  // "항목선택", around the list

private:
    void rebuildWorkTables() override {}
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
