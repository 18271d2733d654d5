/*
 * Lets the user pick which country the patents are counted by (application, priority or applicant)
 * and which countries go into the chart. The saved kind selects an option button, and that option
 * decides which working table fillItems builds and reads for the list. Choosing another option
 * later runs InitializeFormData again. BuildChartTable then hands the kind's text and the chosen
 * countries to MakeChart001. The built flags and intLoading are shared state that steers these
 * steps.
 */
#include "datamgr/charts/frmChart001Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/CountryQueries.h"
#include "datamgr/charts/MakeChart001.h"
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
    spec.frame = {360, 1680, 5010, 3495};
    spec.list = {120, 240, 4770, 2580};
    spec.topNLabel = {3240, 3150, 495, 255};
    spec.topN = {3720, 3120, 855, 300};
    // The top of this box counts from the form, while those of the list and the top-N box count
    // from the frame: 4800 - 1680 = 3120, level with topN.
    spec.allBox = {840, 4800, 735, 255};
    spec.selectionMessageId = 1109;  // "분석하고자 하는 국가를 선택해 주십시요"
    return spec;
}

// Every applicant's country met, applicants without one as one NULL row;
// equal counts ordered by the country.
constexpr const char* kApplicantCountries =
    "SELECT b.assignee_country, count(*) AS cnt_sub FROM SubjectAppl a, ApplAssignee b "
    "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
    "GROUP BY b.assignee_country ORDER BY count(*) DESC, coalesce(b.assignee_country, 'UnKnown')";

}  // namespace

frmChart001Condition::frmChart001Condition()
    : ChartDialogFrame({"CHT001",
                        5730,
                        5865,
                        {120, 240, 5490, 5055},
                        {2280, 5400, 1575, 375},
                        {3960, 5400, 1575, 375},
                        false,
                        true}) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 5010, 735);
    optApplNation = new velt::forms::OptionButton(Frame1);
    optApplNation->Move(240, 240, 1335, 375);
    optPriorityNation = new velt::forms::OptionButton(Frame1);
    optPriorityNation->Move(1800, 240, 1455, 375);
    optAssigneeNation = new velt::forms::OptionButton(Frame1);
    optAssigneeNation->Move(3480, 240, 1335, 375);
    // The one list of this dialog, reached as itemList(0) from here on.
    Frame2 = addItemList(countryList()).frame;

    QObject::connect(optApplNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optApplNation_Click(); }); });
    QObject::connect(optPriorityNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optPriorityNation_Click(); }); });
    QObject::connect(optAssigneeNation, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optAssigneeNation_Click(); }); });
}

void frmChart001Condition::Form_Initialize() {
    ChartDialogFrame::Form_Initialize();
    // Marks ApplAssignee as not yet built, so that fillItems builds it for this subject when the
    // applicant's country is first needed.
    gintTable3Built = 0;
}

void frmChart001Condition::setCaptions() {
    Frame1->setCaption(LoadResString(1010));
    optApplNation->setCaption(LoadResString(1011));
    optPriorityNation->setCaption(LoadResString(1012));
    optAssigneeNation->setCaption(LoadResString(1098));
}

void frmChart001Condition::restoreOptions() {
    const velt::db::Variant kind = readValue("SELECT sel1 FROM CHT001Sum WHERE subject_id = ?", {lngSubjectId});
    // A missing row or a NULL falls back to the application country. A text that is neither the
    // application nor the priority kind ends in the last branch, the applicant's country.
    if (kind.isEmpty() || kind.isNull() || kind.toString() == kApplicationCountry)
        optApplNation->setValue(true);
    else if (kind.toString() == kPriorityCountry)
        optPriorityNation->setValue(true);
    else
        optAssigneeNation->setValue(true);
}

void frmChart001Condition::rebuildWorkTables() {
    // Only SubjectAppl, which the applicant count filters by, is rebuilt here. The larger choice
    // of tables waits for fillItems, which builds just the one its option needs.
    BuildSubjectAppl(lngSubjectId, 2);
}

void frmChart001Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    if (optAssigneeNation->Value()) {
        // The build has to come before the read, since kApplicantCountries joins ApplAssignee.
        rebuildOnDemand(gintTable3Built, [this] { BuildApplAssignee(lngSubjectId, 5); });
        readRowsKept(kApplicantCountries, {lngSubjectId}, [&](const std::vector<velt::db::Variant>& row) {
            // The same word as in the ORDER BY of the query, so the applicants without a country
            // stand where their shown text sorts among equal counts. The word serves as both the
            // item's code and its label.
            const std::string country = row[0].isNull() ? std::string("UnKnown") : row[0].toString();
            list.addItem(country, country, row[1].toString());
        });
    } else {
        // Stays Application unless the priority branch changes it; the kind passed on must match
        // the table just built.
        CountryKind kind = CountryKind::Application;
        if (optApplNation->Value()) {
            rebuildOnDemand(gintTable1Built, [this] { BuildApplInfo(lngSubjectId, 5); });
        } else if (optPriorityNation->Value()) {
            rebuildOnDemand(gintTable2Built, [this] { BuildApplPriority(lngSubjectId, 5); });
            kind = CountryKind::Priority;
        } else {
            // With no option set the list stays empty, without ticks or top-N choices.
            return;
        }
        addCountryLines(list, subjectCountryList(lngSubjectId, kind));
    }
    // Both calls work on the finished list, so they come after the last item is added.
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart001Condition::optionChosen() {
    // Setting an option button from code while the dialog loads must not start another load from
    // inside the first.
    if (intLoading == 1) return;
    InitializeFormData();
    // If intLoading were left at 1, the check above would ignore the next choice of an option.
    intLoading = 0;
}

std::string frmChart001Condition::countryKind() const {
    if (optApplNation->Value()) return kApplicationCountry;
    if (optPriorityNation->Value()) return kPriorityCountry;
    // Also the answer when no option is set, although fillItems leaves the list empty in that
    // case. The three texts are those restoreOptions tells apart in sel1.
    return kApplicantCountry;
}

void frmChart001Condition::BuildChartTable() {
    MakeChart001(lngSubjectId, countryKind(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
