/*
 * Lists the countries of a subject's filtered patents by application or priority country and
 * writes their shares. The two option buttons steer everything: restoreOptions sets one from the
 * saved chart, fillItems reads them to pick the table and query, and BuildChartTable turns them
 * into the stored kind. A click runs the form's initialisation again, with intLoading keeping
 * clicks raised during loading from starting it a second time.
 */
#include "datamgr/charts/frmChart005Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/CountryQueries.h"
#include "datamgr/charts/MakeChart005.h"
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
    spec.frame = {360, 1680, 3375, 3495};
    spec.list = {120, 240, 3135, 2580};
    spec.topNLabel = {1560, 3150, 495, 255};
    spec.topN = {2040, 3120, 855, 300};
    // Measured from the dialog, unlike the list and combo: 1680 + 3120 = 4800 puts it level with
    // the combo inside the frame.
    spec.allBox = {840, 4800, 735, 255};
    spec.selectionMessageId = 1109;  // "분석하고자 하는 국가를 선택해 주십시요"
    return spec;
}

}  // namespace

// The root subject is not read (the first flag is false), because countries need no name
// unification.
frmChart005Condition::frmChart005Condition()
    : ChartDialogFrame({"CHT005",
                        4110,
                        5865,
                        {120, 240, 3855, 5055},
                        {720, 5400, 1575, 375},
                        {2400, 5400, 1575, 375},
                        false,
                        true}) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 3375, 735);
    optApplNation = new velt::forms::OptionButton(Frame1);
    optApplNation->Move(240, 240, 1095, 375);
    optPriorityNation = new velt::forms::OptionButton(Frame1);
    optPriorityNation->Move(1800, 240, 1335, 375);
    Frame2 = addItemList(countryList()).frame;

    QObject::connect(optApplNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optApplNation_Click(); }); });
    QObject::connect(optPriorityNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optPriorityNation_Click(); }); });
}

void frmChart005Condition::setCaptions() {
    Frame1->setCaption(LoadResString(1010));
    optApplNation->setCaption(LoadResString(1011));
    optPriorityNation->setCaption(LoadResString(1012));
}

void frmChart005Condition::restoreOptions() {
    const velt::db::Variant kind = readValue("SELECT sel1 FROM CHT005Sum WHERE subject_id = ?", {lngSubjectId});
    // Without a saved row or kind the application country is the default; any other saved word
    // selects the priority country.
    if (kind.isEmpty() || kind.isNull() || kind.toString() == kApplicationCountry)
        optApplNation->setValue(true);
    else
        optPriorityNation->setValue(true);
}

void frmChart005Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
}

void frmChart005Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    CountryKind kind = CountryKind::Application;
    if (optApplNation->Value()) {
        // Only the table of the chosen kind is built, so ApplPriority costs nothing until its
        // button is used.
        rebuildOnDemand(gintTable1Built, [this] { BuildApplInfo(lngSubjectId, 5); });
    } else if (optPriorityNation->Value()) {
        rebuildOnDemand(gintTable2Built, [this] { BuildApplPriority(lngSubjectId, 5); });
        kind = CountryKind::Priority;
    } else {
        // With neither button set the list stays empty, without top-n choices.
        return;
    }
    addCountryLines(list, subjectCountryList(lngSubjectId, kind));
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart005Condition::optApplNation_Click() {
    // Setting a button from code while the form loads could raise Click too; without this test the
    // initialisation would be entered again from within itself.
    if (intLoading == 1) return;
    InitializeFormData();
    // Left at 0 so that the next click gets past the test above.
    intLoading = 0;
}

void frmChart005Condition::optPriorityNation_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

void frmChart005Condition::BuildChartTable() {
    const ChartItemList& list = itemList(0);
    // All items go along with the chosen ones, so that the builder can put those not chosen into
    // the others column.
    MakeChart005(lngSubjectId, optApplNation->Value() ? kApplicationCountry : kPriorityCountry, list.items,
                 list.chosen);
}

}  // namespace velt::mgr::charts
