#pragma once
// The condition dialog of the applicant ranking CHT003: the applicants of
// the subject's filtered patents, their names unified through the root
// subject's RefAssignee pairs, ranked by their number of (applicant,
// patent) rows, then "UnKnown" for the filtered patents without an
// applicant (always the last line, also with 0). OK writes the chosen
// applicants (MakeChart003). The applicant share CHT007 is the same dialog
// with its own place of the controls and an others column
// (frmChart007Condition.h). GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
}

namespace velt::mgr::charts {

class frmChart003Condition : public ChartDialogFrame {
public:
    frmChart003Condition();

    velt::forms::Frame* Frame2 = nullptr;  // around the list

protected:
    frmChart003Condition(const FormSpec& form, const ItemListSpec& list);

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
