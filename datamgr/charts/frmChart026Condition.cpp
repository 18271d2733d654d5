/*
 * Fills the form shared with the inventor dialogs with co-applicants and passes the chosen names
 * to MakeChart026.
 */
#include "datamgr/charts/frmChart026Condition.h"

#include "datamgr/charts/CoNames.h"
#include "datamgr/charts/MakeChart026.h"
#include "datamgr/core/charts/WorkTables.h"

namespace velt::mgr::charts {

frmChart026Condition::frmChart026Condition() : frmChart006Condition("CHT026", 1020) {}  // "출원인"

void frmChart026Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 1);
    BuildApplAssignee(lngSubjectId, 5);
}

void frmChart026Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(true);
    // NameKind must match the table rebuilt above, here the assignees. The load precedes the read
    // because readCoNameItems lists what it left behind.
    loadCoNamedRows(lngSubjectId, lngRootId, NameKind::Applicants);
    readCoNameItems(lngSubjectId,
                    [&](const std::string& name, const std::string& count) { list.addItem(name, name, count); });
    list.restoreTicks(sumTable(), lngSubjectId);
    list.addTopNChoices();
}

void frmChart026Condition::BuildChartTable() {
    MakeChart026(lngSubjectId, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
