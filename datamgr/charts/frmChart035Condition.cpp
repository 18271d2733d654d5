/*
 * Collects applicants and years and passes them, with the year range, to MakeChart035. The
 * applicants are itemList(0), filled from unified names, and the years itemList(1), filled by
 * YearAxis, which also handles the year type and range. rebuildWorkTables must finish its tables
 * before the axis restores its saved state, and checkOptions must accept the axis before
 * BuildChartTable asks for its range.
 */
#include "datamgr/charts/frmChart035Condition.h"

#include "datamgr/charts/MakeChart035.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Frame.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec applicantList() {
    ItemListSpec spec;
    spec.frame = {480, 720, 3255, 4815};
    spec.list = {120, 240, 3015, 3840};
    spec.topNLabel = {1320, 4380, 495, 255};
    spec.topN = {1800, 4320, 855, 300};
    spec.allBox = {720, 5085, 735, 255};
    spec.selectionWordId = 1093;  // "출원인"
    return spec;
}

ItemListSpec yearList() {
    ItemListSpec spec;
    spec.frame = {3840, 2040, 3255, 3495};
    spec.list = {120, 240, 3015, 2580};
    spec.topNLabel = {1440, 3060, 495, 375};
    spec.topN = {2040, 3000, 975, 300};
    spec.allBox = {240, 3000, 855, 375};
    spec.allBoxInFrame = true;
    spec.savedIn = ItemListSpec::SavedIn::SelConditions1;
    spec.selectionWordId = 1195;  // "년도"
    return spec;
}

}  // namespace

frmChart035Condition::frmChart035Condition()
    : ChartDialogFrame(
          {"CHT035", 7335, 6285, {240, 240, 6975, 5415}, {3960, 5760, 1575, 375}, {5640, 5760, 1575, 375}, true, false}) {
    Frame2 = addItemList(applicantList()).frame;
    ChartItemList& years = addItemList(yearList());
    Frame4 = years.frame;
    Label7 = years.topNLabel;
    // Created last, because the axis works on the year list and needs it to exist already.
    m_years = std::make_unique<YearAxis>(*this, TwipsRect{3840, 720, 3255, 1215}, years);
}

frmChart035Condition::~frmChart035Condition() = default;

void frmChart035Condition::setCaptions() {
    m_years->setCaptions();
    Frame2->setCaption(LoadResString(1039) + " " + LoadResString(1013));
}

void frmChart035Condition::restoreOptions() {
    itemList(0).addTopNChoices();
    // The year list is cleared with true and gets its top-N choices right after; FillNameItems
    // clears the applicants with false and adds no choices, so theirs come from the line above.
    itemList(1).clear(true);
    itemList(1).addTopNChoices();
}

void frmChart035Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 3);
    // The saved type and range read the rebuilt working tables.
    m_years->restore();
}

void frmChart035Condition::fillItems() {
    FillNameItems();
    m_years->FillYearItems();
}

void frmChart035Condition::FillNameItems() {
    ChartItemList& applicants = itemList(0);
    applicants.clear(false);
    // The list counts the rows in our own code, and OK reads them once:
    // neither needs an index of them.
    loadUnifiedNames(lngSubjectId, lngRootId, NameKind::Applicants, NameTable::TempTb, ScratchIndexes::None);
    readUnifiedNameCounts(NameTable::TempTb, [&](const std::string& name, const std::string& count) {
        applicants.addItem(name, name, count);
    });
    // Ticks go on last, since a saved name can be ticked only once it is listed.
    applicants.restoreTicks(sumTable(), lngSubjectId);
}

bool frmChart035Condition::checkOptions() {
    if (const std::optional<std::string> problem = m_years->problem()) {
        ShowMessage(*problem);
        return false;
    }
    // A constant, since the headings here do not depend on a code level as they do in CHT033 and
    // CHT034.
    m_numOfCell = kApplicantYearHeadingColumns;
    return true;
}

void frmChart035Condition::BuildChartTable() {
    MakeChart035(lngSubjectId, m_years->range(), itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
