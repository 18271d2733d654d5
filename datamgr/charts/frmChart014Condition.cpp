/*
 * Narrows a list of codes by year range and code level, then passes both with the ticked codes to
 * MakeChart014. A change of level or year comes back through a callback that calls
 * InitializeFormData, and fillItems reads the boxes afresh, so no copy of the range is kept here.
 * On OK, checkOptions tests the level before BuildChartTable uses it.
 */
#include "datamgr/charts/frmChart014Condition.h"

#include "datamgr/charts/MakeChart014.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

ItemListSpec codeList() {
    ItemListSpec spec;
    spec.frame = {3840, 720, 2895, 2415};
    spec.list = {120, 240, 2655, 1530};
    spec.topNLabel = {1320, 1935, 495, 255};
    spec.topN = {1800, 1890, 855, 300};
    // In form coordinates, while list and topN are offsets in the frame: the box lies 4320 - 3840
    // = 480 right of the frame's left edge.
    spec.allBox = {4320, 2640, 735, 255};
    spec.selectionWordId = 1191;  // "코드"
    return spec;
}

YearRangeSpec yearRange() {
    YearRangeSpec spec;
    spec.frame = {480, 720, 3255, 1095};
    return spec;
}

CodeLevelSpec codeLevels() {
    return {{480, 1920, 3255, 1215}, {120, 360, 1335, 255}, {1200, 240, 1935, 300}, {120, 780, 1335, 255},
            {1200, 720, 1935, 300}};
}

}  // namespace

frmChart014Condition::frmChart014Condition()
    : ChartDialogFrame(
          {"CHT014", 7005, 3825, {240, 240, 6615, 3015}, {3600, 3360, 1575, 375}, {5280, 3360, 1575, 375}, false, true}) {
    addYearRange(yearRange());
    m_codes = std::make_unique<CodeLevelLists>(*this, codeLevels(), [this] {
        // A level counts once both years are chosen.
        if (years->Combo2->ListIndex() != -1 && years->Combo3->ListIndex() != -1) InitializeFormData();
    });
    Frame2 = addItemList(codeList()).frame;
    // One handler serves both boxes, because it judges the pair of years and not the box that was
    // clicked.
    for (velt::forms::ComboBox* box : {years->Combo2, years->Combo3})
        QObject::connect(box, &velt::forms::ComboBox::Click, this,
                         [this] { velt::forms::runUserHandler([this] { yearBox_Click(); }); });
}

frmChart014Condition::~frmChart014Condition() = default;

void frmChart014Condition::setCaptions() {
    m_codes->setCaptions();
}

void frmChart014Condition::restoreOptions() {
    m_codes->restoreSaved(SavedCodeLevel::Sel4Sel5);
}

void frmChart014Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 3);
    BuildApplInfo(lngSubjectId, 3);
}

void frmChart014Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // Added before the early return, so the choices are there even when the list stays empty.
    list.addTopNChoices();
    const std::optional<std::string> column = years->yearColumn();
    // Without a kind and both years the range compares with nothing.
    if (!column || years->Combo2->ListIndex() == -1 || years->Combo3->ListIndex() == -1) return;
    CodeListOptions options;
    options.definedCodesOnly = true;
    options.years = CodeYears{*column, years->Combo2->Text(), years->Combo3->Text()};
    m_codes->fillCodeList(list, options);
}

void frmChart014Condition::yearBox_Click() {
    if (intLoading == 1) return;
    if (years->Combo2->ListIndex() == -1 || years->Combo3->ListIndex() == -1) return;
    // The texts are compared as strings, which orders years correctly while they have equally many
    // digits: "2005" after "2003" is refused, and equal years pass as a range of one year. A
    // refusal leaves the list as it was.
    if (years->Combo2->Text() > years->Combo3->Text()) {
        ShowMessage(LoadResString(1205));
        return;
    }
    InitializeFormData();
}

bool frmChart014Condition::checkOptions() {
    if (const std::optional<std::string> problem = m_codes->levelProblem()) {
        ShowMessage(*problem);
        return false;
    }
    return true;
}

void frmChart014Condition::BuildChartTable() {
    // chosen() may hold nothing, and dereferencing an empty optional is undefined, so a missing
    // level ends the build with an exception before MakeChart014 is called.
    const std::optional<CodeLevel> chosen = m_codes->chosen();
    if (!chosen) throw std::invalid_argument("CHT014: no family chosen");
    MakeChart014(lngSubjectId, years->range(), *chosen, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
