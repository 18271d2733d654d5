/*
 * Shows the technology entry map's choices, restores the saved ones and passes the current ones to
 * the builder. The base dialog supplies the classification and level combos and the code list,
 * while a MapTypeChoice member adds the map type options. restoreOptions sets the three choices
 * from one saved row or falls back to the defaults, and BuildChartTable reads the controls as they
 * stand when it runs.
 */
#include "datamgr/charts/frmChart020Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart020.h"
#include "datamgr/core/charts/WorkTables.h"
#include "platform/forms/ComboBox.h"

namespace velt::mgr::charts {

ChartTechDialogFrame::TechLayout frmChart020Condition::layout() {
    ItemListSpec list;
    list.frame = {3360, 720, 3255, 3375};
    list.list = {120, 240, 3015, 2580};
    list.topNLabel = {1560, 3015, 495, 255};
    list.topN = {2040, 2970, 855, 300};
    list.allBox = {3840, 3720, 735, 255};
    list.selectionWordId = 1191;  // "코드"
    return {{"CHT020", 6870, 4815, {240, 240, 6495, 3975}, {3480, 4320, 1575, 375}, {5160, 4320, 1575, 375}, false,
             true},
            {360, 2280, 2895, 1815},
            {120, 480, 1335, 255},
            {1320, 390, 1455, 300},
            {120, 1140, 1335, 255},
            {1320, 1080, 1455, 300},
            list,
            1};
}

// The public pointers own nothing new: they are aliases of controls made by m_mapType and, for
// Frame3, by the base class.
frmChart020Condition::frmChart020Condition() : ChartTechDialogFrame(layout()) {
    m_mapType = std::make_unique<MapTypeChoice>(
        this, MapTypeSpec{{360, 720, 2895, 1455}, {240, 360, 2415, 255}, {240, 840, 2415, 255}});
    Frame1 = m_mapType->Frame1;
    optNewEntry = m_mapType->optNewEntry;
    optNewPeriod = m_mapType->optNewPeriod;
    Frame3 = techFrame;
}

frmChart020Condition::~frmChart020Condition() = default;

void frmChart020Condition::setCaptions() {
    ChartTechDialogFrame::setCaptions();
    m_mapType->setCaptions();
}

void frmChart020Condition::restoreOptions() {
    velt::db::Variant sel1;
    velt::db::Variant sel2;
    velt::db::Variant sel3;
    // A subject without a saved row leaves the three variants as constructed, so the test below
    // treats it like a row of nulls.
    readRows("SELECT sel1, sel2, sel3 FROM CHT020Sum WHERE subject_id = ?", {lngSubjectId},
             [&](const velt::db::Recordset& rs) {
                 sel1 = rs.field(0);
                 sel2 = rs.field(1);
                 sel3 = rs.field(2);
             });
    const auto present = [](const velt::db::Variant& v) { return !v.isEmpty() && !v.isNull(); };
    // sel2 is not tested, so a saved classification with a null level is still restored. If sel1
    // or sel3 is missing, the other is dropped too and both defaults apply.
    if (present(sel1) && present(sel3)) {
        restoreScheme(sel1, sel2);
        m_mapType->choose(mapTypeOfWord(sel3.toString()));
    } else {
        restoreScheme(velt::db::Variant(), velt::db::Variant());
        m_mapType->choose(MapType::NewEntry);
    }
    itemList(0).addTopNChoices();
}

void frmChart020Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
}

void frmChart020Condition::fillItems() {
    fillCodeItems(2, true);
}

void frmChart020Condition::BuildChartTable() {
    MakeChart020(lngSubjectId, m_mapType->type(), Combo1->Text(), Combo2->Text(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
