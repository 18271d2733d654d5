/*
 * Offers a nation kind, applicants and nations, and passes the ticked items to MakeChart022. A
 * full load fills both lists through fillItems. A click on a nation option runs InitializeFormData
 * with m_nationsOnly set, so fillItems leaves the applicant list alone. The selected option
 * decides which work table the nations are counted from, and that table is built when its kind is
 * first needed.
 */
#include "datamgr/charts/frmChart022Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart022.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec applicantList() {
    ItemListSpec spec;
    spec.frame = {360, 1680, 3015, 3495};
    spec.list = {120, 240, 2775, 2790};
    spec.topNLabel = {1455, 3165, 465, 255};
    spec.topN = {1920, 3120, 975, 300};
    spec.allBox = {240, 3120, 855, 255};
    spec.allBoxInFrame = true;
    spec.selectionWordId = 1093;  // "출원인"
    return spec;
}

ItemListSpec nationList() {
    ItemListSpec spec;
    spec.frame = {3480, 1680, 2895, 3495};
    spec.list = {120, 240, 2655, 2790};
    spec.topNLabel = {1440, 3165, 480, 255};
    spec.topN = {1920, 3120, 855, 300};
    spec.allBox = {240, 3120, 735, 255};
    spec.allBoxInFrame = true;
    // The applicant list keeps the spec's default column. Naming a second one here keeps the saved
    // ticks of the two lists apart.
    spec.savedIn = ItemListSpec::SavedIn::SelConditions1;
    spec.selectionWordId = 1193;  // "국가"
    return spec;
}

}  // namespace

frmChart022Condition::frmChart022Condition()
    : ChartDialogFrame(
          {"CHT022", 6540, 5865, {120, 240, 6375, 5055}, {3240, 5400, 1575, 375}, {4920, 5400, 1575, 375}, true, true}) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 6015, 735);
    optApplNation = new velt::forms::OptionButton(Frame1);
    optApplNation->Move(840, 240, 1575, 375);
    optPriorityNation = new velt::forms::OptionButton(Frame1);
    optPriorityNation->Move(3360, 240, 2055, 375);
    // The order of these two calls fixes the indexes used below: itemList(0) is the applicants and
    // itemList(1) the nations.
    Frame2 = addItemList(applicantList()).frame;
    Frame3 = addItemList(nationList()).frame;
    // Both buttons share one handler, which need not know the button clicked because
    // FillNationItems reads their values.
    for (velt::forms::OptionButton* option : {optApplNation, optPriorityNation})
        QObject::connect(option, &velt::forms::OptionButton::Click, this,
                         [this] { velt::forms::runUserHandler([this] { optNation_Click(); }); });
}

void frmChart022Condition::setCaptions() {
    Frame1->setCaption(LoadResString(1010));
    optApplNation->setCaption(LoadResString(1011));
    optPriorityNation->setCaption(LoadResString(1012));
    Frame2->setCaption(LoadResString(1020) + " " + LoadResString(1013));
    Frame3->setCaption(LoadResString(1185) + " " + LoadResString(1013));
}

void frmChart022Condition::restoreOptions() {
    itemList(0).addTopNChoices();
    itemList(1).addTopNChoices();
    const velt::db::Variant kind = readValue("SELECT sel1 FROM CHT022Sum WHERE subject_id = ?", {lngSubjectId});
    // No saved row, a null and the application word all select the application country. A
    // different saved word selects the priority country.
    if (kind.isEmpty() || kind.isNull() || kind.toString() == kNationByApplication)
        optApplNation->setValue(true);
    else
        optPriorityNation->setValue(true);
}

void frmChart022Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
}

void frmChart022Condition::fillItems() {
    if (!m_nationsOnly) {
        ChartItemList& applicants = itemList(0);
        applicants.clear(false);
        // The list counts the rows in our own code; OK makes the indexes
        // it searches by.
        loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb, ScratchIndexes::None);
        // TempTb must hold the unified names before this read. Name variants with 3 and 2 rows
        // that were unified to one name show as one item with the count 5.
        readJoinedNameCounts("SELECT col_str, rowid FROM TempTb", {}, "applicants", NamelessRows::Skipped,
                             [&](const velt::db::Variant& row, const std::string& count) {
                                 const std::string name = row.toString();
                                 applicants.addItem(name, name, count);
                             });
        // Ticks come back after the items are added, since they can be set just on items already
        // in the list.
        applicants.restoreTicks(sumTable(), lngSubjectId);
    }
    FillNationItems();
}

// The two kinds differ in the joined table and its country column. Each source string ends inside
// a WHERE clause, which the shared query continues with AND. The join drops rows whose code is not
// in Country, and with neither option selected the list stays empty.
void frmChart022Condition::FillNationItems() {
    ChartItemList& nations = itemList(1);
    nations.clear(false);
    std::string source;
    if (optApplNation->Value()) {
        rebuildOnDemand(gintTable1Built, [this] { BuildApplInfo(lngSubjectId, 3); });
        source = "ApplInfo b, Country c WHERE b.appl_country = c.country_code";
    } else if (optPriorityNation->Value()) {
        rebuildOnDemand(gintTable2Built, [this] { BuildApplPriority(lngSubjectId, 3); });
        source = "ApplPriority b, Country c WHERE b.priority_country = c.country_code";
    } else {
        return;
    }
    // count(*) counts joined rows, not distinct patents. A patent with priority rows KR, KR and US
    // adds 2 to KR and 1 to US.
    readRows("SELECT c.country_code, c.country_name, count(*) FROM SubjectAppl a, " + source +
                 " AND a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
                 "GROUP BY c.country_code, c.country_name ORDER BY count(*) DESC, c.country_name, c.country_code",
             {lngSubjectId}, [&](const velt::db::Recordset& rs) {
                 const std::string code = rs.field(0).toString();
                 // A country without a name is still listed, as "(KR)" for the code KR. The code
                 // is the item's key, so the name affects just the text and the sort order.
                 const std::string name = rs.field(1).isNull() ? std::string() : rs.field(1).toString();
                 nations.addItem(code, name + "(" + code + ")", rs.field(2).toString());
             });
    nations.restoreTicks(sumTable(), lngSubjectId);
}

void frmChart022Condition::optNation_Click() {
    // Clicks that arrive while intLoading is 1 are dropped, so a load does not start another
    // refill from inside itself.
    if (intLoading == 1) return;
    // The applicants keep their ticks: only the nations follow the kind.
    m_nationsOnly = true;
    InitializeFormData();
    m_nationsOnly = false;
    // With intLoading back at 0, the next click passes the guard above.
    intLoading = 0;
}

void frmChart022Condition::BuildChartTable() {
    // The kind must be one of the two words that restoreOptions compares with, because sel1 keeps
    // it for the next opening.
    MakeChart022(lngSubjectId, optApplNation->Value() ? kNationByApplication : kNationByPriority,
                 itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
