#pragma once
// The condition dialog of the co-application matrix CHT026: the form of the
// inventor share (frmChart006Condition.h) listing only the applicants of
// filtered patents with two or more applicant lines (CoNames.h: names
// unified through the root subject's RefAssignee pairs; a patent whose two
// lines are variants of one name stays), then "UnKnown" for the filtered
// patents with fewer. OK asks for an applicant (1190 with 1020 "출원인") and
// writes the matrix of the chosen applicants (MakeChart026) from the rows
// the load left in the dialog's private TempTb. SubjectAppl and
// ApplAssignee are rebuilt at every opening. GUI thread only.

#include "datamgr/charts/frmChart006Condition.h"

namespace velt::mgr::charts {

class frmChart026Condition : public frmChart006Condition {
public:
    frmChart026Condition();

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
