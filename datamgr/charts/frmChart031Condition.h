#pragma once
// The condition dialog of the inventor-by-code matrix CHT031: the form of
// the applicants by code (frmChart032Condition.h) over inventors: the
// inventors of the subject's filtered patents (lst1Item, names unified
// through the root subject's RefInventor pairs, "[n]name" with n the
// inventor rows, in the frame "발명인 상위/임의지정") and the codes of the
// family and level (lst2Item, each patent once per code but at US
// SubClass). OK checks the level (1190 with 1189), an inventor (1190 with
// 1094 "발명자") and a code (1190 with 1192 "기술"), then the builder
// writes the matrix (MakeChart031). SubjectAppl and ApplInventor are
// rebuilt at every opening. GUI thread only.

#include "datamgr/charts/frmChart032Condition.h"

namespace velt::mgr::charts {

class frmChart031Condition : public frmChart032Condition {
public:
    frmChart031Condition();

private:
    void rebuildWorkTables() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
