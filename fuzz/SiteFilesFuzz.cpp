// The site configuration files: search_url.cfg, patent_list.cfg,
// detail_patent.cfg and trans_tags.cfg, each a part of the input, read as
// the agent reads them at start (UTF-8, else CP949), and the pairs of
// trans_tags.cfg applied to a page.

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::agent;
    velt::fuzz::FuzzedData in(data, size);
    velt::fuzz::writeFile("search_url.cfg", in.ConsumeRandomLengthString(1 << 16));
    velt::fuzz::writeFile("patent_list.cfg", in.ConsumeRandomLengthString(1 << 16));
    velt::fuzz::writeFile("detail_patent.cfg", in.ConsumeRandomLengthString(1 << 16));
    velt::fuzz::writeFile(CHttpFetchWnd::kTransTagsFile, in.ConsumeRandomLengthString(1 << 12));
    const std::string page = in.ConsumeRemainingBytesAsString();

    CSearchSiteList list;
    list.SetConfigFolder(velt::fuzz::home());
    list.SetPluginFolders({});  // no plug-in is opened
    list.SetNoticeHandler([](const std::string&) {});
    list.LoadAll();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CSearchSite* site = list.GetAt(i);
        if (!site) std::abort();
        site->GetRuleList().GetView();
        site->GetRuleDetail().GetView();
    }
    CHttpFetchWnd fetch;
    fetch.Create();
    fetch.CleanPage(page);
    return 0;
}
