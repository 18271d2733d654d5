/*
 * Holds the list of makers through which the windows built apart are created. The list is filled
 * on first use and shared afterwards, so the reference from AgentWindows also sees what
 * SetAgentWindows puts in.
 */
#include "agent/ui/AgentWindows.h"
#include "agent/ui/CSiteSelectDlg.h"
#include "agent/ui/PaidSiteBrowser.h"
#include "agent/ui/SearchPages.h"

namespace velt::agent::ui {

namespace {

// One line per window kind built:
//   makers.searchWnd = [] { return std::make_unique<CSearchWnd>(); };
void RegisterAgentWindows(AgentWindowMakers& makers) {
    makers.siteSelectDlg = [](int nMode) { return std::make_unique<CSiteSelectDlg>(nMode); };
    makers.searchWnd = [] { return std::make_unique<CSearchWnd>(); };
    makers.paidSiteBrowser = [] { return std::make_unique<COmbrenBrowserWnd>(); };
}

AgentWindowMakers& Makers() {
    // The local static is initialised once, even with several threads. SetAgentWindows passes
    // through here too, so the built-in makers cannot later overwrite its replacement.
    static AgentWindowMakers makers = [] {
        AgentWindowMakers built;
        RegisterAgentWindows(built);
        return built;
    }();
    return makers;
}

}  // namespace

const AgentWindowMakers& AgentWindows() {
    return Makers();
}

void SetAgentWindows(AgentWindowMakers makers) {
    Makers() = std::move(makers);
}

}  // namespace velt::agent::ui
