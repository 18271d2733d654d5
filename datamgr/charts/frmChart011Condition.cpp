/*
 * Lists the countries of a subject's filtered patents within a year range, by application or
 * priority country, and writes the chart for the ticked ones. The list depends on two inputs, the
 * option buttons and the year range, so a change of either can call for a refill. fillItems
 * combines them into one statement with the parameters subject, first year and last year. The
 * click handlers rerun the form's initialisation and use intLoading to stay out of it while it is
 * loading.
 */
#include "datamgr/charts/frmChart011Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/CountryCounts.h"
#include "datamgr/charts/MakeChart005.h"
#include "datamgr/charts/MakeChart011.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec countryList() {
    ItemListSpec spec;
    spec.frame = {360, 2760, 3375, 3495};
    spec.list = {120, 240, 3135, 2580};
    spec.topNLabel = {1560, 3165, 495, 255};
    spec.topN = {2040, 3120, 855, 300};
    // Measured from the dialog: 2760 + 3120 = 5880, the row of the combo inside the frame.
    spec.allBox = {840, 5880, 735, 255};
    spec.selectionMessageId = 1109;  // "분석하고자 하는 국가를 선택해 주십시요"
    return spec;
}

YearRangeSpec yearRange() {
    YearRangeSpec spec;
    spec.frame = {360, 1560, 3375, 1095};
    // The counts hold only for the chosen years, so the list has to follow a change of the range.
    spec.lastYearRefillsLists = true;
    return spec;
}

}  // namespace

frmChart011Condition::frmChart011Condition()
    : ChartDialogFrame(
          {"CHT011", 4065, 6945, {120, 240, 3855, 6135}, {720, 6480, 1575, 375}, {2400, 6480, 1575, 375}, false, true}) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 3375, 735);
    optApplNation = new velt::forms::OptionButton(Frame1);
    optApplNation->Move(240, 240, 1095, 375);
    optPriorityNation = new velt::forms::OptionButton(Frame1);
    optPriorityNation->Move(1800, 240, 1335, 375);
    addYearRange(yearRange());
    Frame2 = addItemList(countryList()).frame;

    QObject::connect(optApplNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optApplNation_Click(); }); });
    QObject::connect(optPriorityNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optPriorityNation_Click(); }); });
}

void frmChart011Condition::setCaptions() {
    Frame1->setCaption(LoadResString(1010));
    optApplNation->setCaption(LoadResString(1011));
    optPriorityNation->setCaption(LoadResString(1012));
}

void frmChart011Condition::restoreOptions() {
    // Read apart from the years: the kind of country is restored even when
    // the saved range is incomplete.
    const velt::db::Variant kind = readValue("SELECT op_nation FROM CHT011Sum WHERE subject_id = ?", {lngSubjectId});
    // The default is the reverse of the country share's: without a saved kind the priority country
    // is selected.
    if (!kind.isEmpty() && !kind.isNull() && kind.toString() == kApplicationCountry)
        optApplNation->setValue(true);
    else
        optPriorityNation->setValue(true);
}

void frmChart011Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 3);
    // Built for both kinds of country, because the year is taken from ApplInfo even when priority
    // countries are counted.
    BuildApplInfo(lngSubjectId, 3);
}

void frmChart011Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    const std::optional<std::string> column = years->yearColumn();
    // Without a year column no condition can be written; the list stays empty and gets no top-n
    // choices.
    if (!column) return;
    const std::string year = yearOf("b." + *column);
    std::string sql;
    if (optApplNation->Value()) {
        // Both statements keep the same three placeholders in the same order, as one call below
        // binds them.
        sql = "SELECT b.appl_country, count(*) FROM SubjectAppl a, ApplInfo b "
              "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND " +
              year + " BETWEEN ? AND ? GROUP BY b.appl_country";
    } else if (optPriorityNation->Value()) {
        rebuildOnDemand(gintTable2Built, [this] { BuildApplPriority(lngSubjectId, 5); });
        // Each priority row counts, so a patent with a KR and a US priority adds 1 to both
        // countries.
        sql = "SELECT p.priority_country, count(*) FROM SubjectAppl a, ApplInfo b, ApplPriority p "
              "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND " +
              year + " BETWEEN ? AND ? AND b.appl_num = p.appl_num GROUP BY p.priority_country";
    } else {
        return;
    }
    // Without both years the range compares with nothing: no entry. The
    // countries of Country met, by count, equal counts by name and code
    // (CountryCounts.h).
    if (years->Combo2->ListIndex() != -1 && years->Combo3->ListIndex() != -1) {
        // BETWEEN includes both ends: 2001 to 2003 covers three years, while a first year after
        // the last one matches nothing.
        const CountryCounts counts =
            keptCountryCounts(sql, {lngSubjectId, years->Combo2->Text(), years->Combo3->Text()});
        for (const CountryCount& c : counts.countries)
            list.addCountry(c.code, c.name.isNull() ? std::string() : c.name.toString(), std::to_string(c.count));
        list.restoreTicks(sumTable(), lngSubjectId);
    }
    // Outside the block above, so the choices are offered even while a year is missing and the
    // list is empty.
    list.addTopNChoices();
}

void frmChart011Condition::optApplNation_Click() {
    // While the form loads, a button set by restoreOptions could arrive here as a click; it must
    // not start the initialisation again.
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

void frmChart011Condition::optPriorityNation_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

void frmChart011Condition::BuildChartTable() {
    // Anything but the application button counts as priority country, matching the default in
    // restoreOptions. The years are read afresh from the picker and not taken from the last
    // filling of the list.
    MakeChart011(lngSubjectId, optApplNation->Value() ? kApplicationCountry : kPriorityCountry, years->range(),
                 itemList(0).chosen);
}

}  // namespace velt::mgr::charts
