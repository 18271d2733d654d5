/*
 * Offers the classes of one classification and level and passes the ticked ones to the chart
 * builder; the shared technology dialog supplies the combos and fills the list from SubjectAppl,
 * which is rebuilt beforehand.
 */
#include "datamgr/charts/frmChart004Condition.h"

#include "datamgr/charts/MakeChart004.h"
#include "datamgr/core/charts/WorkTables.h"
#include "platform/forms/ComboBox.h"

namespace velt::mgr::charts {

frmChart004Condition::frmChart004Condition()
    : ChartTechDialogFrame("CHT004", {1800, 4095, 495, 255}, {2280, 4050, 855, 300}, 1) {
    Frame1 = techFrame;
}

std::vector<std::string> frmChart004Condition::levelTexts(TechScheme scheme) const {
    return codeLevelTexts(scheme);
}

void frmChart004Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 2);
}

void frmChart004Condition::fillItems() {
    fillCodeItems(3, false);
}

void frmChart004Condition::BuildChartTable() {
    // The classification and level go to the builder as the texts shown in the combos, not as
    // positions.
    MakeChart004(lngSubjectId, Combo1->Text(), Combo2->Text(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
