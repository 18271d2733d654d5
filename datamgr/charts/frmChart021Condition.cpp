/*
 * Reuses the CHT013 dialog under CHT021's id and hands the year range and chosen applicants to
 * MakeChart021.
 */
#include "datamgr/charts/frmChart021Condition.h"

#include "datamgr/charts/MakeChart021.h"

namespace velt::mgr::charts {

frmChart021Condition::frmChart021Condition() : frmChart013Condition("CHT021", 1, NameKind::Applicants) {}

void frmChart021Condition::BuildChartTable() {
    MakeChart021(lngSubjectId, years->range(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
