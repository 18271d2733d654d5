/*
 * Offers the countries found among a subject's filtered patents and sends the ticked ones, with a
 * map type and a kind of country, to MakeChart017. The kind decides which table and column
 * fillItems counts: restoreOptions sets it from the saved row, and a click on either button fills
 * the list again through InitializeFormData. SubjectAppl and ApplInfo must be built before the
 * first count, while fillItems has ApplPriority built itself when priorities are asked for.
 */
#include "datamgr/charts/frmChart017Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/CountryCounts.h"
#include "datamgr/charts/MakeChart017.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec countryList() {
    ItemListSpec spec;
    spec.frame = {2520, 720, 2415, 2625};
    spec.list = {120, 255, 2100, 1740};
    spec.topNLabel = {960, 2250, 735, 255};
    spec.topN = {1395, 2220, 855, 300};
    spec.allBox = {120, 2160, 735, 375};
    spec.allBoxInFrame = true;
    spec.selectionMessageId = 1109;  // "분석하고자 하는 국가를 선택해 주십시요"
    return spec;
}

// The count of each country code met among the filtered patents (for
// priorities: the priority rows), joined to Country by keptCountryCounts.
std::string countryCountsOf(const char* table, const char* countryColumn) {
    // The table and column are spliced into the text because SQL parameters cannot stand for
    // identifiers, so pass only fixed names; the subject id stays a parameter. As count(*) counts
    // joined rows, a patent with two priorities in one country adds 2 to that country.
    return std::string("SELECT b.") + countryColumn + ", count(*) FROM SubjectAppl a, " + table +
           " b WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num GROUP BY b." + countryColumn;
}

}  // namespace

frmChart017Condition::frmChart017Condition()
    : ChartDialogFrame(
          {"CHT017", 5100, 4080, {120, 120, 4935, 3375}, {1800, 3600, 1575, 375}, {3480, 3600, 1575, 375}, false, true}) {
    m_mapType = std::make_unique<MapTypeChoice>(
        this, MapTypeSpec{{240, 720, 2175, 1215}, {120, 360, 1935, 255}, {120, 720, 1935, 375}});
    // These pointers are aliases of the controls that MapTypeChoice made; m_mapType remains the
    // one to ask for the chosen type.
    Frame1 = m_mapType->Frame1;
    optNewEntry = m_mapType->optNewEntry;
    optNewPeriod = m_mapType->optNewPeriod;
    Frame2 = new velt::forms::Frame(this);
    Frame2->Move(240, 2160, 2175, 1170);
    optApplNation = new velt::forms::OptionButton(Frame2);
    optApplNation->Move(120, 240, 1815, 375);
    optPriorityNation = new velt::forms::OptionButton(Frame2);
    optPriorityNation->Move(120, 600, 1815, 375);
    Frame3 = addItemList(countryList()).frame;

    QObject::connect(optApplNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optApplNation_Click(); }); });
    QObject::connect(optPriorityNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optPriorityNation_Click(); }); });
}

frmChart017Condition::~frmChart017Condition() = default;

void frmChart017Condition::setCaptions() {
    m_mapType->setCaptions();
    Frame2->setCaption(LoadResString(1010));
    optApplNation->setCaption(LoadResString(1011));
    optPriorityNation->setCaption(LoadResString(1012));
}

void frmChart017Condition::restoreOptions() {
    velt::db::Variant sel1;
    velt::db::Variant sel2;
    readRows("SELECT sel1, sel2 FROM CHT017Sum WHERE subject_id = ?", {lngSubjectId},
             [&](const velt::db::Recordset& rs) {
                 sel1 = rs.field(0);
                 sel2 = rs.field(1);
             });
    // A missing row leaves both values empty, and a null column leaves one of them null. Either
    // way the two choices fall back together, to the new-entry map and the countries of
    // application, even if the other value was saved.
    const bool saved = !sel1.isEmpty() && !sel1.isNull() && !sel2.isEmpty() && !sel2.isNull();
    m_mapType->choose(saved ? mapTypeOfWord(sel1.toString()) : MapType::NewEntry);
    if (!saved || sel2.toString() == kApplicationCountry)
        optApplNation->setValue(true);
    else
        optPriorityNation->setValue(true);
}

void frmChart017Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
}

void frmChart017Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    std::string sql;
    if (optApplNation->Value()) {
        sql = countryCountsOf("ApplInfo", "appl_country");
    } else {
        // Must run before the count reads ApplPriority. The flag gintTable1Built spares another
        // rebuild when the user switches between the kinds in the same opening.
        rebuildOnDemand(gintTable1Built, [this] { BuildApplPriority(lngSubjectId, 3); });
        sql = countryCountsOf("ApplPriority", "priority_country");
    }
    // The countries of Country met, by count, equal counts by name and code.
    for (const CountryCount& c : keptCountryCounts(sql, {lngSubjectId}).countries)
        list.addCountry(c.code, c.name.isNull() ? std::string() : c.name.toString(), std::to_string(c.count));
    // Comes after the rows are added, because a saved code can be ticked only if its country is in
    // the new list.
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

// Drops clicks that arrive while intLoading is 1, so setting a button during loading cannot start
// another filling in the middle of it.
void frmChart017Condition::optApplNation_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    // Leaves intLoading at 0 whatever the refill set it to; at 1, the next click on either button
    // would do nothing.
    intLoading = 0;
}

// The kind is not passed on: fillItems looks at optApplNation alone and takes its being off as a
// request for priorities.
void frmChart017Condition::optPriorityNation_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

void frmChart017Condition::BuildChartTable() {
    // The kind comes from the same button that fillItems read, so the ticked codes and the kind
    // handed over belong together.
    MakeChart017(lngSubjectId, m_mapType->type(), optApplNation->Value() ? kApplicationCountry : kPriorityCountry,
                 itemList(0).chosen);
}

}  // namespace velt::mgr::charts
