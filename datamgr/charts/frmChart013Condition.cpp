/*
 * Lists the names met in a year range with their counts and passes the ticked ones to the chart
 * builder. The chart id, the rebuild steps and the NameKind given to the constructor are what a
 * derived dialog varies, besides overriding BuildChartTable. rebuildWorkTables must have prepared
 * the tables before fillItems counts from them, and BuildChartTable then takes the range and the
 * ticks from the same controls.
 */
#include "datamgr/charts/frmChart013Condition.h"

#include "datamgr/charts/NameYears.h"
#include "datamgr/charts/MakeChart013.h"
#include "datamgr/core/charts/WorkTables.h"
#include "platform/forms/ComboBox.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec nameList(NameKind names) {
    ItemListSpec spec;
    spec.frame = {360, 1920, 3375, 3495};
    spec.list = {120, 240, 3135, 2790};
    spec.topNLabel = {1560, 3165, 495, 255};
    spec.topN = {2040, 3120, 855, 300};
    // Placed in form coordinates, not inside the frame: 5040 - 1920 puts the box 3120 below the
    // frame's top, level with topN.
    spec.allBox = {960, 5040, 735, 255};
    spec.selectionWordId = names == NameKind::Applicants ? 1020 : 1019;  // "출원인", "발명인"
    return spec;
}

YearRangeSpec yearRange() {
    YearRangeSpec spec;
    spec.frame = {360, 720, 3375, 1095};
    spec.lastYearRefillsLists = true;
    return spec;
}

}  // namespace

frmChart013Condition::frmChart013Condition() : frmChart013Condition("CHT013", 3, NameKind::Applicants) {}

frmChart013Condition::frmChart013Condition(const char* chartId, std::int16_t firstRebuildSteps, NameKind names)
    : ChartDialogFrame(
          {chartId, 4065, 6135, {120, 240, 3855, 5295}, {720, 5640, 1575, 375}, {2400, 5640, 1575, 375}, true, false}),
      m_firstRebuildSteps(firstRebuildSteps),
      m_names(names) {
    addYearRange(yearRange());
    Frame2 = addItemList(nameList(names)).frame;
}

void frmChart013Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, m_firstRebuildSteps);
    BuildApplInfo(lngSubjectId, m_firstRebuildSteps);
    // The table rebuilt here must match m_names, the kind fillItems later asks loadUnifiedNames
    // for.
    if (m_names == NameKind::Applicants)
        BuildApplAssignee(lngSubjectId, 3);
    else
        BuildApplInventor(lngSubjectId, 3);
}

void frmChart013Condition::fillItems() {
    ChartItemList& list = itemList(0);
    // Clearing comes first, so an incomplete range shows no names of the previous one.
    list.clear(true);
    // The counts join the names on their patents alone; the index of the
    // names is made at OK, for the chosen ones.
    loadUnifiedNames(lngSubjectId, lngRootId, m_names, NameTable::TempTb, ScratchIndexes::PatentsOnly);
    const std::optional<std::string> column = years->yearColumn();
    // Without both years the range compares with nothing: no entry.
    if (column && years->Combo2->ListIndex() != -1 && years->Combo3->ListIndex() != -1) {
        readNameCounts(*column, years->Combo2->Text(), years->Combo3->Text(),
                            [&](const std::string& name, const std::string& count) { list.addItem(name, name, count); });
        list.restoreTicks(sumTable(), lngSubjectId);
    }
    // Stands outside the condition, so the choices are offered over an empty list as well.
    list.addTopNChoices();
}

void frmChart013Condition::BuildChartTable() {
    MakeChart013(lngSubjectId, years->range(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
