/*
 * Fills the inherited inventor dialog with the co-inventors of the subject's patents and passes
 * the chosen names to MakeChart025.
 */
#include "datamgr/charts/frmChart025Condition.h"

#include "datamgr/charts/MakeChart025.h"
#include "datamgr/charts/CoNames.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

frmChart025Condition::frmChart025Condition() : frmChart006Condition("CHT025", 1019) {}  // "발명인"

void frmChart025Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplInventor(lngSubjectId, 4);
}

void frmChart025Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // The items are read from the rows loaded here, so this call comes first. Ticks are restored
    // after the items exist to be ticked.
    loadCoNamedRows(lngSubjectId, lngRootId, NameKind::Inventors);
    readCoNameItems(lngSubjectId,
                    [&](const std::string& name, const std::string& count) { list.addItem(name, name, count); });
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart025Condition::BuildChartTable() {
    MakeChart025(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
