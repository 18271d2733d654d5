/*
 * Gathers the dialogs of six families: charts go into their own registry, the other five families
 * into the one treeMenuDialogs returns.
 */
#include "datamgr/com/FamilyLists.h"

#include "datamgr/charts/ChartDialogList.h"
#include "datamgr/codes/CodesDialogList.h"
#include "datamgr/editor/EditorDialogList.h"
#include "datamgr/exchange/ExchangeDialogList.h"
#include "datamgr/navigator/NavigatorDialogList.h"
#include "datamgr/tools/ToolsDialogList.h"

#include <mutex>

namespace velt::mgr {

void installFamilyLists() {
    static std::once_flag once;
    // Threads arriving together wait for the first to finish; if a registration throws, the next
    // call runs the whole list again.
    std::call_once(once, [] {
        charts::registerChartDialogs(charts::chartRegistry());
        navigator::registerNavigatorDialogs(treeMenuDialogs());
        editor::registerEditorDialogs(treeMenuDialogs());
        exchange::registerExchangeDialogs(treeMenuDialogs());
        codes::registerCodesDialogs(treeMenuDialogs());
        tools::registerToolsDialogs(treeMenuDialogs());
    });
}

}  // namespace velt::mgr
