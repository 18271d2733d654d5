/*
 * Asks only for a year range and writes the patents per year; other charts reuse the form through
 * the second constructor.
 */
#include "datamgr/charts/frmChart010Condition.h"

#include "datamgr/charts/MakeChart010.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

frmChart010Condition::frmChart010Condition() : frmChart010Condition("CHT010", false) {}

frmChart010Condition::frmChart010Condition(const char* chartId, bool readsRootId)
    : ChartDialogFrame({chartId, 4065, 2625, {120, 240, 3855, 1815}, {720, 2160, 1575, 375}, {2400, 2160, 1575, 375},
                        readsRootId, false}) {
    YearRangeSpec spec;
    spec.frame = {360, 720, 3375, 1095};
    spec.tildeLabel = {2040, 720, 255, 135};
    // BuildChartTable goes through years, so the range has to be added here.
    addYearRange(spec);
}

void frmChart010Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 2);
    // Built at once and not on demand, since there is no option here that could make it
    // unnecessary.
    BuildApplInfo(lngSubjectId, 5);
}

void frmChart010Condition::BuildChartTable() {
    MakeChart010(lngSubjectId, years->range());
}

}  // namespace velt::mgr::charts
