/*
 * Runs the inherited name-list dialog with inventors as the names and hands the chosen ones to
 * MakeChart012.
 */
#include "datamgr/charts/frmChart012Condition.h"

#include "datamgr/charts/MakeChart012.h"

namespace velt::mgr::charts {

frmChart012Condition::frmChart012Condition() : frmChart013Condition("CHT012", 3, NameKind::Inventors) {}

void frmChart012Condition::BuildChartTable() {
    MakeChart012(lngSubjectId, years->range(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
