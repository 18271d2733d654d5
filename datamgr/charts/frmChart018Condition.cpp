/*
 * Ranks the inventors of a subject and passes the ticked ones, with the map type, to MakeChart018.
 * rebuildWorkTables prepares the patents and their inventors; fillItems then loads the unified
 * names into TempTb, joins them to the filtered patents and adds an entry per counted name. The
 * map type travels apart from the list, in m_chartType, which the option clicks write and
 * BuildChartTable reads.
 */
#include "datamgr/charts/frmChart018Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart018.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec inventorList() {
    ItemListSpec spec;
    spec.frame = {360, 1560, 4095, 3615};
    spec.list = {120, 240, 3855, 2790};
    spec.topNLabel = {2280, 3195, 495, 255};
    spec.topN = {2775, 3150, 855, 300};
    // Measured from the form and not from the frame: 4740 - 1560 puts it 3180 below the frame's
    // top, beside the topN controls.
    spec.allBox = {840, 4740, 735, 255};
    spec.selectionWordId = 1019;  // "발명인"
    return spec;
}

}  // namespace

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
frmChart018Condition::frmChart018Condition()
    : ChartDialogFrame(
          {"CHT018", 4830, 5880, {120, 240, 4575, 5055}, {1560, 5400, 1575, 375}, {3240, 5400, 1575, 375}, true, false}) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 4095, 735);
    optNewEntry = new velt::forms::OptionButton(Frame1);
    optNewEntry->Move(240, 240, 1695, 375);
    optNewPeriod = new velt::forms::OptionButton(Frame1);
    optNewPeriod->Move(2160, 240, 1695, 375);
    Frame3 = addItemList(inventorList()).frame;

    // Neither click refills the list, since the map type decides which map is built and not which
    // inventors are offered.
    QObject::connect(optNewEntry, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optNewEntry_Click(); }); });
    QObject::connect(optNewPeriod, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optNewPeriod_Click(); }); });
}
VELT_GCC12_FALSE_ALARMS_END

void frmChart018Condition::setCaptions() {
    Frame1->setCaption(LoadResString(1016));
    optNewEntry->setCaption(LoadResString(1017));
    optNewPeriod->setCaption(LoadResString(1018));
}

void frmChart018Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
    // Must be fresh before fillItems runs, because the names unified there are those of the
    // inventors in this table.
    BuildApplInventor(lngSubjectId, 3);
}

void frmChart018Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // The saved map type is applied as part of the filling, so any refill sets the option back to
    // what CHT018Sum holds.
    const velt::db::Variant type = readValue("SELECT sel1 FROM CHT018Sum WHERE subject_id = ?", {lngSubjectId});
    // No row, a null and the exact word "Entry" all select the new-entry map; any other word
    // selects the entry period.
    if (type.isEmpty() || type.isNull() || type.toString() == "Entry")
        optNewEntry->setValue(true);
    else
        optNewPeriod->setValue(true);
    // The list joins the names on their patents alone and counts them in
    // our own code; OK makes the index of the names it searches by.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Inventors, NameTable::TempTb, ScratchIndexes::PatentsOnly);
    // Equal counts are ordered by name.
    readJoinedNameCounts(
        "SELECT c.col_str, c.rowid FROM SubjectAppl a, ApplInfo b, TempTb c "
        "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND b.appl_num = c.col_str1",
        {lngSubjectId}, "inventor entries", NamelessRows::Counted,
        [&](const velt::db::Variant& row, const std::string& count) {
            const std::string name = row.toString();
            // The unified name is passed twice because an inventor has no separate code, unlike a
            // country with its code and name.
            list.addItem(name, name, count);
        });
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart018Condition::BuildChartTable() {
    // m_chartType starts empty and only the two Click handlers write it, so "A", the new-entry
    // map, is built when neither has run.
    MakeChart018(lngSubjectId, m_chartType.empty() ? "A" : m_chartType, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
