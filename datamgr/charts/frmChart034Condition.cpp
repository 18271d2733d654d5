/*
 * Adapts the applicant-by-technology dialog to patent lists by giving the base other storage
 * places and a second scratch table, recording the heading column count on OK and calling
 * MakeChart034.
 */
#include "datamgr/charts/frmChart034Condition.h"

#include "datamgr/charts/MakeChart034.h"
#include "datamgr/charts/PatentListMatrix.h"

#include <stdexcept>

namespace velt::mgr::charts {

frmChart034Condition::frmChart034Condition()
    : frmChart023Condition(
          {"CHT034", SavedCodeLevel::Sel4Sel5, ItemListSpec::SavedIn::SelConditions1, NameTable::TempTb2}) {}

bool frmChart034Condition::checkOptions() {
    if (!checkLevel()) return false;
    // checkLevel must come first: chosen() is empty without a complete level.
    m_numOfCell = codeHeadingColumns(*codes().chosen());
    return true;
}

void frmChart034Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = codes().chosen();
    if (!chosen) throw std::invalid_argument("CHT034: no family chosen");
    MakeChart034(lngSubjectId, *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
