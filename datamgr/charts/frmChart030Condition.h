#pragma once
// The condition dialog of the inventor-by-applicant matrix CHT030: two
// lists side by side, each with its own top-N box and all box. List 1, the
// inventors (right, in Frame3 "발명자 상위/임의지정", its all box inside the
// frame), is kept in sel_conditions; list 2, the applicants (left, in
// Frame2 "출원인 상위/임의지정", its all box on the form over the frame's
// bottom), in sel_conditions1. Names are unified through the root subject's
// RefInventor and RefAssignee pairs, each list ranked by its number of
// (name, patent) rows, equal counts by name; no "UnKnown" item. OK asks for
// an inventor (1190 with 1019 "발명인") first, then for an applicant (1190
// with 1020 "출원인"), and writes the matrix (MakeChart030) from the rows
// the load left in the dialog's private TempTb and TempTb2. SubjectAppl,
// ApplAssignee and ApplInventor are rebuilt at every opening. GUI thread
// only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class Label;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart030Condition : public ChartDialogFrame {
public:
    frmChart030Condition();

    velt::forms::Frame* Frame2 = nullptr;  // around the applicants
    velt::forms::Frame* Frame3 = nullptr;  // around the inventors
    velt::forms::Label* lbl1Item = nullptr;
    velt::forms::Label* lbl2Item = nullptr;

private:
    void setCaptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
