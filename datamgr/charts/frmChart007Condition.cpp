/*
 * Reuses the applicant ranking's table rebuild and list filling under its own chart id and layout,
 * and replaces only the last step, the writing of the chart.
 */
#include "datamgr/charts/frmChart007Condition.h"

#include "datamgr/charts/MakeChart007.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec shareList() {
    ItemListSpec spec;
    spec.frame = {360, 720, 3375, 4455};
    spec.list = {120, 240, 3135, 3630};
    spec.topNLabel = {1560, 4095, 495, 255};
    spec.topN = {2055, 4050, 855, 300};
    spec.allBox = {840, 4785, 735, 255};
    spec.selectionWordId = 1093;  // "출원인"
    return spec;
}

}  // namespace

frmChart007Condition::frmChart007Condition()
    : frmChart003Condition(
          {"CHT007", 4110, 5865, {120, 240, 3855, 5055}, {720, 5400, 1575, 375}, {2400, 5400, 1575, 375}, true, false},
          shareList()) {}

void frmChart007Condition::BuildChartTable() {
    const ChartItemList& list = itemList(0);
    // Unlike the ranking, the share needs the whole list too: the items missing from chosen make
    // up the others column.
    MakeChart007(lngSubjectId, list.items, list.chosen);
}

}  // namespace velt::mgr::charts
