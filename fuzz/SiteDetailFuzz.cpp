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
    // The site list lives as long as the process and stays reachable from
    // here, so the leak check at exit does not count it.
    struct Sites {
        CSearchSiteList list;
        std::vector<const CSearchSite*> all;
    };
    static Sites* loaded = [] {
        InstallShippedSiteFiles(velt::fuzz::home());
        auto* s = new Sites;
        s->list.SetConfigFolder(velt::fuzz::home());
        s->list.SetPluginFolders({});
        s->list.SetNoticeHandler([](const std::string&) {});
        s->list.LoadAll();
        for (int i = 0; i < s->list.GetCount(); ++i) s->all.push_back(s->list.GetAt(i));
        return s;
    }();
    const std::vector<const CSearchSite*>* sites = &loaded->all;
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
