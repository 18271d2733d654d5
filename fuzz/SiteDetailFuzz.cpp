// ParseDetailPatent with the rules of the sites the agent ships: the first
// byte chooses the site, the rest is its detail page, cut as the agent cuts
// it (cleaned when the site's rule says so) into the agent's field buffers.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CPatentFields.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/DetailPatentParser.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::agent;
    static const std::vector<const CSearchSite*>* sites = [] {
        InstallShippedSiteFiles(velt::fuzz::home());
        auto* list = new CSearchSiteList;
        list->SetConfigFolder(velt::fuzz::home());
        list->SetPluginFolders({});
        list->SetNoticeHandler([](const std::string&) {});
        list->LoadAll();
        auto* found = new std::vector<const CSearchSite*>;
        for (int i = 0; i < list->GetCount(); ++i) found->push_back(list->GetAt(i));
        return found;
    }();
    static CHttpFetchWnd* clean = [] {
        auto* window = new CHttpFetchWnd;
        window->Create();
        return window;
    }();
    if (size < 1 || sites->empty()) return 0;
    const CSearchSite& site = *(*sites)[data[0] % sites->size()];
    std::string page(velt::fuzz::bytesOf(data + 1, size - 1));
    if (site.GetRuleDetail().GetRemoveTag()) page = clean->CleanPage(page);
    CPatentFields fields;
    velt::nolk::ParseDetailPatentRule(site.GetRuleDetail().GetView(), page, fields.Pointers(), fields.Sizes());
    return 0;
}
