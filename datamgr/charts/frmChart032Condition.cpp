/*
 * Lists unified names beside the codes of a chosen level and passes the ticks of both lists to
 * MakeChart032. m_names carries what differs between charts of this form, so a derived dialog
 * supplies a Names value and overrides the table and builder steps. A change of level runs
 * InitializeFormData through the callback given to CodeLevelLists. fillItems then loads the names
 * into TempTb, counts them from there and has the codes listed at the level.
 */
#include "datamgr/charts/frmChart032Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart032.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Frame.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

ItemListSpec nameList(int selectionWordId) {
    ItemListSpec spec;
    spec.frame = {360, 1920, 2295, 4455};
    spec.list = {120, 240, 2055, 3630};
    spec.topNLabel = {840, 4095, 495, 255};
    spec.topN = {1320, 4050, 735, 300};
    spec.allBox = {480, 6000, 735, 255};
    spec.selectionWordId = selectionWordId;
    return spec;
}

ItemListSpec codeList() {
    ItemListSpec spec;
    spec.frame = {2760, 1920, 2415, 4455};
    spec.list = {120, 240, 2175, 3630};
    spec.topNLabel = {915, 4125, 375, 255};
    spec.topN = {1320, 4080, 855, 300};
    spec.allBox = {120, 4080, 735, 255};
    spec.allBoxInFrame = true;
    spec.savedIn = ItemListSpec::SavedIn::SelConditions1;
    spec.selectionWordId = 1192;  // "기술"
    return spec;
}

CodeLevelSpec codeLevels() {
    return {{360, 600, 4815, 1215}, {480, 360, 1335, 255}, {1680, 270, 2295, 300}, {480, 780, 1335, 255},
            {1680, 720, 2295, 300}};
}

}  // namespace

// Names is filled by position: the frame's word, 1020, comes before the selection message's, 1093.
// Both are int, so swapping them would compile and show only as wrong texts.
frmChart032Condition::frmChart032Condition()
    : frmChart032Condition(Names{"CHT032", NameKind::Applicants, 1020, 1093, true}) {}  // "출원인"

// The copy in m_names holds chartId as a bare pointer, so the text must outlive the dialog; a
// string literal does.
frmChart032Condition::frmChart032Condition(const Names& names)
    : ChartDialogFrame({names.chartId,
                        5475,
                        7065,
                        {240, 240, 5055, 6255},
                        {2040, 6600, 1575, 375},
                        {3720, 6600, 1575, 375},
                        true,
                        true}),
      m_names(names) {
    m_codes = std::make_unique<CodeLevelLists>(*this, codeLevels(), [this] { InitializeFormData(); });
    Frame2 = addItemList(nameList(names.selectionWordId)).frame;
    Frame3 = addItemList(codeList()).frame;
}

frmChart032Condition::~frmChart032Condition() = default;

void frmChart032Condition::setCaptions() {
    m_codes->setCaptions();
    Frame2->setCaption(LoadResString(m_names.frameWordId) + " " + LoadResString(1013));
    Frame3->setCaption(LoadResString(1192) + " " + LoadResString(1013));
}

void frmChart032Condition::restoreOptions() {
    m_codes->restoreSaved(SavedCodeLevel::Sel1Sel2);
    // The top-N choices are added here and not with each filling; fillItems clears both lists with
    // false and does not add them again.
    itemList(0).addTopNChoices();
    itemList(1).addTopNChoices();
}

void frmChart032Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
}

void frmChart032Condition::fillItems() {
    ChartItemList& applicants = itemList(0);
    applicants.clear(false);
    itemList(1).clear(false);
    // No table is named, so this relies on the default being TempTb, the one the query below
    // reads.
    loadUnifiedNames(lngSubjectId, lngRootId, m_names.kind);
    readRowsKept(
        "SELECT col_str, count(*) FROM TempTb WHERE col_str IS NOT NULL GROUP BY col_str "
        "ORDER BY count(*) DESC, col_str",
        {}, [&](const std::vector<velt::db::Variant>& row) {
            const std::string name = row[0].toString();
            applicants.addItem(name, name, row[1].toString());
        });
    CodeListOptions options;
    options.everyIpcSymbol = m_names.everyIpcSymbol;
    m_codes->fillCodeList(itemList(1), options);
    // Without a complete family and level neither list is ticked again.
    if (m_codes->chosen()) applicants.restoreTicks(sumTable(), lngSubjectId);
}

bool frmChart032Condition::checkOptions() {
    if (const std::optional<std::string> problem = m_codes->levelProblem()) {
        ShowMessage(*problem);
        return false;
    }
    return true;
}

std::string frmChart032Condition::fillFailureText(const std::string& reason) const {
    // The conversion to std::string makes this compare text; != on two char pointers would compare
    // addresses. CHT032 gets the fixed prefix, a dialog with another chart id the base wording.
    if (std::string(m_names.chartId) != "CHT032") return ChartDialogFrame::fillFailureText(reason);
    return "frmChart032Condition.InitializeFormData  !!!\n" + reason;
}

void frmChart032Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = m_codes->chosen();
    // An empty optional must not be dereferenced; checkOptions normally stops OK before this can
    // throw.
    if (!chosen) throw std::invalid_argument("CHT032: no family chosen");
    MakeChart032(lngSubjectId, *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
