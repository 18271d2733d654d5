/*
 * Writes the technology share from the choices made in the inherited code dialog.
 */
#include "datamgr/charts/frmChart008Condition.h"

#include "datamgr/charts/MakeChart008.h"

#include <stdexcept>

namespace velt::mgr::charts {

frmChart008Condition::frmChart008Condition() : frmChart027Condition("CHT008", true) {}

void frmChart008Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = codes().chosen();
    // chosen is dereferenced below, so an empty choice has to stop here, before the builder is
    // called.
    if (!chosen) throw std::invalid_argument("CHT008: no family chosen");
    const ChartItemList& list = itemList(0);
    MakeChart008(lngSubjectId, *chosen, list.items, list.chosen);
}

}  // namespace velt::mgr::charts
