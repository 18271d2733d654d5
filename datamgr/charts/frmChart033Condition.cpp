/*
 * Adapts the technology-by-year dialog to a matrix of patent lists: checkOptions also records the
 * heading column count for intNumOfCell, and BuildChartTable calls MakeChart033.
 */
#include "datamgr/charts/frmChart033Condition.h"

#include "datamgr/charts/MakeChart033.h"
#include "datamgr/charts/PatentListMatrix.h"

#include <stdexcept>

namespace velt::mgr::charts {

frmChart033Condition::frmChart033Condition() : frmChart024Condition("CHT033", ItemListSpec::SavedIn::SelConditions1) {}

bool frmChart033Condition::checkOptions() {
    if (!checkAxes()) return false;
    // The result of chosen() may be dereferenced here only because checkAxes has passed.
    m_numOfCell = codeHeadingColumns(*codes().chosen());
    return true;
}

void frmChart033Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = codes().chosen();
    if (!chosen) throw std::invalid_argument("CHT033: no family chosen");
    MakeChart033(lngSubjectId, yearAxis().range(), *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
