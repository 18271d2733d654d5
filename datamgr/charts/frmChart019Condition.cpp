/*
 * Ranks the applicants of a subject and passes the ticked ones, with the map type, to
 * MakeChart019. rebuildWorkTables prepares the patents and their applicants, and fillItems unifies
 * the names in TempTb and counts them, leaving out rows without a name. The map type is held by
 * m_mapType and does not affect the list, so nothing here refills it when the type changes.
 */
#include "datamgr/charts/frmChart019Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart019.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec applicantList() {
    ItemListSpec spec;
    spec.frame = {240, 1560, 4335, 3585};
    spec.list = {120, 240, 3900, 2790};
    spec.topNLabel = {2340, 3210, 735, 255};
    spec.topN = {2775, 3180, 855, 300};
    // With allBoxInFrame set this is an offset inside the frame, so the box stands 1560 + 3120 =
    // 4680 down the form.
    spec.allBox = {900, 3120, 735, 375};
    spec.allBoxInFrame = true;
    spec.selectionWordId = 1020;  // "출원인"
    return spec;
}

}  // namespace

frmChart019Condition::frmChart019Condition()
    : ChartDialogFrame(
          {"CHT019", 4830, 5880, {120, 120, 4575, 5175}, {1440, 5400, 1575, 375}, {3120, 5400, 1575, 375}, true, false}) {
    m_mapType = std::make_unique<MapTypeChoice>(
        this, MapTypeSpec{{240, 600, 4335, 855}, {360, 360, 1695, 255}, {2160, 360, 1815, 255}});
    Frame1 = m_mapType->Frame1;
    optNewEntry = m_mapType->optNewEntry;
    optNewPeriod = m_mapType->optNewPeriod;
    Frame3 = addItemList(applicantList()).frame;
}

frmChart019Condition::~frmChart019Condition() = default;

void frmChart019Condition::setCaptions() {
    m_mapType->setCaptions();
}

void frmChart019Condition::restoreOptions() {
    const velt::db::Variant sel1 = readValue("SELECT sel1 FROM CHT019Sum WHERE subject_id = ?", {lngSubjectId});
    // Both a missing row and a null sel1 give the new-entry map, and mapTypeOfWord is asked only
    // when there is a word to translate.
    m_mapType->choose(sel1.isEmpty() || sel1.isNull() ? MapType::NewEntry : mapTypeOfWord(sel1.toString()));
}

void frmChart019Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
}

// The order matters: loadUnifiedNames must fill TempTb for this subject before the count, because
// the counting query binds no subject id and would otherwise count whatever names the table held.
void frmChart019Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // The list joins the names on their patents alone and counts them in
    // our own code; OK makes the index of the names it searches by.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb, ScratchIndexes::PatentsOnly);
    // TempTb holds only the subject's filtered patents.
    readJoinedNameCounts("SELECT c.col_str, c.rowid FROM TempTb c, ApplInfo b WHERE b.appl_num = c.col_str1", {},
                         "applicant entries", NamelessRows::Skipped,
                         [&](const velt::db::Variant& row, const std::string& count) {
                             const std::string name = row.toString();
                             list.addItem(name, name, count);
                         });
    // Ticks are set again only after the new entries exist, since clear has emptied the list and a
    // saved name needs its entry.
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart019Condition::BuildChartTable() {
    // The type is read from m_mapType at this moment, so the option selected when OK is pressed
    // decides the map, not the one restored at opening.
    MakeChart019(lngSubjectId, m_mapType->type(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
