/*
 * Runs a dialog with a code list beside an applicant list, for its own chart and for a derived
 * form that supplies its own Storage. Storage carries what differs: the chart id, where the level
 * and the applicants are saved, and the scratch table for names. A change of family or level
 * refills the code list alone through the callback given to CodeLevelLists, while fillItems
 * refills both lists. checkOptions tests the level, and BuildChartTable passes the level and both
 * sets of ticked items on.
 */
#include "datamgr/charts/frmChart023Condition.h"

#include "datamgr/charts/MakeChart023.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Frame.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

ItemListSpec codeList() {
    ItemListSpec spec;
    spec.frame = {480, 2040, 3255, 3495};
    spec.list = {120, 240, 3015, 2580};
    spec.topNLabel = {1320, 3060, 495, 255};
    spec.topN = {1800, 3000, 855, 300};
    spec.allBox = {720, 5085, 735, 255};
    spec.selectionWordId = 1191;  // "코드"
    return spec;
}

ItemListSpec applicantList(ItemListSpec::SavedIn savedIn) {
    ItemListSpec spec;
    spec.frame = {3840, 720, 3255, 4815};
    spec.list = {120, 240, 3015, 3840};
    spec.topNLabel = {1320, 4380, 495, 255};
    spec.topN = {1800, 4320, 855, 300};
    spec.allBox = {240, 4365, 855, 255};
    spec.allBoxInFrame = true;
    spec.savedIn = savedIn;
    spec.selectionWordId = 1093;  // "출원인"
    return spec;
}

CodeLevelSpec codeLevels() {
    CodeLevelSpec spec{{480, 720, 3255, 1215}, {120, 315, 1035, 255}, {1200, 240, 1935, 300},
                       {120, 780, 1035, 255}, {1200, 720, 1935, 300}};
    spec.refillsTopN = true;
    return spec;
}

}  // namespace

frmChart023Condition::frmChart023Condition()
    : frmChart023Condition(
          {"CHT023", SavedCodeLevel::Sel1Sel2, ItemListSpec::SavedIn::SelConditions, NameTable::TempTb}) {}

// The public constructor passes a temporary Storage, so m_storage keeps a copy. The copy still
// shares the chartId pointer, which should therefore refer to a string that outlives the dialog,
// as a literal does.
frmChart023Condition::frmChart023Condition(const Storage& storage)
    : ChartDialogFrame({storage.chartId, 7335, 6285, {240, 240, 6975, 5415}, {3960, 5760, 1575, 375},
                        {5640, 5760, 1575, 375}, true, true}),
      m_storage(storage) {
    // The callback reaches itemList(0), which is added further down, so it must not run before the
    // constructor has added the lists.
    m_codes = std::make_unique<CodeLevelLists>(*this, codeLevels(), [this] {
        refillWith([this] { FillCodeItems(); });
    });
    // Codes are added first and applicants second, which gives them the indexes 0 and 1 used in
    // the rest of the class.
    Frame2 = addItemList(codeList()).frame;
    ChartItemList& applicants = addItemList(applicantList(storage.applicants));
    Frame4 = applicants.frame;
    Label7 = applicants.topNLabel;
}

frmChart023Condition::~frmChart023Condition() = default;

void frmChart023Condition::setCaptions() {
    m_codes->setCaptions();
    Frame2->setCaption(LoadResString(1192) + " " + LoadResString(1013));
    Frame4->setCaption(LoadResString(1039) + " " + LoadResString(1013));
}

void frmChart023Condition::restoreOptions() {
    m_codes->restoreSaved(m_storage.codeLevel);
}

void frmChart023Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
}

void frmChart023Condition::fillItems() {
    FillCodeItems();
    FillNameItems();
}

void frmChart023Condition::FillCodeItems() {
    m_codes->fillCodeList(itemList(0), {});
}

void frmChart023Condition::FillNameItems() {
    ChartItemList& applicants = itemList(1);
    applicants.clear(false);
    // The list counts the rows in our own code; OK makes the indexes it
    // searches by.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, m_storage.names, ScratchIndexes::None);
    readUnifiedNameCounts(m_storage.names, [&](const std::string& name, const std::string& count) {
        applicants.addItem(name, name, count);
    });
    applicants.restoreTicks(sumTable(), lngSubjectId);
}

// checkOptions is private here, so a derived form that overrides it cannot call this version. It
// can call this protected check instead.
bool frmChart023Condition::checkLevel() {
    if (const std::optional<std::string> problem = m_codes->levelProblem()) {
        ShowMessage(*problem);
        return false;
    }
    return true;
}

bool frmChart023Condition::checkOptions() {
    return checkLevel();
}

void frmChart023Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = m_codes->chosen();
    // An empty optional must not be dereferenced below, so a build without a chosen family stops
    // with an exception.
    if (!chosen) throw std::invalid_argument("CHT023: no family chosen");
    MakeChart023(lngSubjectId, *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
