/*
 * Runs a dialog with a code list beside a year list, for its own chart and for a derived form with
 * another chart id and another column for the saved years. CodeLevelLists drives the code list and
 * YearAxis the year list. The code level is restored in restoreOptions, the year axis later, at
 * the end of rebuildWorkTables. On OK the checks run first, then the builder gets the year range,
 * the level and both sets of ticked items.
 */
#include "datamgr/charts/frmChart024Condition.h"

#include "datamgr/charts/MakeChart024.h"
#include "datamgr/core/charts/WorkTables.h"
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

ItemListSpec yearList(ItemListSpec::SavedIn savedIn) {
    ItemListSpec spec;
    spec.frame = {3840, 2040, 3255, 3495};
    spec.list = {120, 240, 3015, 2580};
    spec.topNLabel = {1440, 3060, 495, 375};
    spec.topN = {2040, 3000, 975, 300};
    spec.allBox = {240, 3000, 855, 375};
    spec.allBoxInFrame = true;
    spec.savedIn = savedIn;
    spec.selectionWordId = 1195;  // "년도"
    return spec;
}

CodeLevelSpec codeLevels() {
    CodeLevelSpec spec{{480, 720, 3255, 1215}, {120, 315, 1035, 255}, {1200, 240, 1935, 300},
                       {120, 780, 1035, 255}, {1200, 720, 1935, 300}};
    spec.refillsTopN = true;
    return spec;
}

}  // namespace

frmChart024Condition::frmChart024Condition() : frmChart024Condition("CHT024", ItemListSpec::SavedIn::SelConditions) {}

frmChart024Condition::frmChart024Condition(const char* chartId, ItemListSpec::SavedIn yearsSavedIn)
    : ChartDialogFrame(
          {chartId, 7335, 6285, {240, 240, 6975, 5415}, {3960, 5760, 1575, 375}, {5640, 5760, 1575, 375}, false, true}) {
    // The callback refills the code list alone, so ticks in the year list survive a change of
    // level. It uses itemList(0), which is added below, and must not run before that.
    m_codes = std::make_unique<CodeLevelLists>(*this, codeLevels(), [this] {
        refillWith([this] { FillCodeItems(); });
    });
    Frame2 = addItemList(codeList()).frame;
    // YearAxis is handed this list, so the list has to be added before m_years is made.
    ChartItemList& years = addItemList(yearList(yearsSavedIn));
    Frame4 = years.frame;
    Label7 = years.topNLabel;
    m_years = std::make_unique<YearAxis>(*this, TwipsRect{3840, 720, 3255, 1215}, years);
}

frmChart024Condition::~frmChart024Condition() = default;

void frmChart024Condition::setCaptions() {
    m_codes->setCaptions();
    m_years->setCaptions();
}

void frmChart024Condition::restoreOptions() {
    // The level's columns are fixed here, so a derived form that keeps this method shares them.
    // Just the column of the years is a constructor argument.
    m_codes->restoreSaved(SavedCodeLevel::Sel4Sel5);
}

void frmChart024Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInfo(lngSubjectId, 1);
    // The saved type and range read the rebuilt working tables.
    m_years->restore();
}

void frmChart024Condition::fillItems() {
    FillCodeItems();
    m_years->FillYearItems();
}

void frmChart024Condition::FillCodeItems() {
    m_codes->fillCodeList(itemList(0), {});
}

// One problem is reported at a time, the year axis first. With a bad year range and no level, the
// user sees the range message, and the level message at the next OK after correcting the range.
bool frmChart024Condition::checkAxes() {
    std::optional<std::string> problem = m_years->problem();
    if (!problem) problem = m_codes->levelProblem();
    if (problem) {
        ShowMessage(*problem);
        return false;
    }
    return true;
}

bool frmChart024Condition::checkOptions() {
    return checkAxes();
}

void frmChart024Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = m_codes->chosen();
    // chosen is dereferenced in the next call, so an empty value has to stop here.
    if (!chosen) throw std::invalid_argument("CHT024: no family chosen");
    MakeChart024(lngSubjectId, m_years->range(), *chosen, itemList(0).chosen, itemList(1).chosen);
}

}  // namespace velt::mgr::charts
