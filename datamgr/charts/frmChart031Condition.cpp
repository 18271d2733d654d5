/*
 * Turns the applicant-by-code dialog into one for inventors: the constructor hands the base its
 * inventor settings, the inherited fillItems and checkOptions do the work, and the overrides
 * supply the inventor tables and the builder.
 */
#include "datamgr/charts/frmChart031Condition.h"

#include "datamgr/charts/MakeChart031.h"
#include "datamgr/core/charts/WorkTables.h"

#include <stdexcept>

namespace velt::mgr::charts {

frmChart031Condition::frmChart031Condition()
    : frmChart032Condition(Names{"CHT031", NameKind::Inventors, 1019, 1094, false}) {}  // "발명인", "발명자"

void frmChart031Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInventor(lngSubjectId, 3);
}

void frmChart031Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = codes().chosen();
    if (!chosen) throw std::invalid_argument("CHT031: no family chosen");
    MakeChart031(lngSubjectId, *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
