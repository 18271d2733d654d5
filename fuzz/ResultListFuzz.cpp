// A result-list page: the address of the form an "IPDL" result page holds,
// and a site's list read through its plug-in after the cleaning its rule
// asks for. Nothing is fetched.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "fuzz/FuzzSupport.h"

// Runs each input through two readers of one engine, BuildIpdlFormUrl and then FetchResultList for
// site "A". The engine is built on the first input and reused, so state it keeps can carry over to
// later inputs. Results are not compared with anything: a fault shows only as a crash, a sanitizer
// report or a hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::agent;
    static CSearchEngine* engine = [] {
        namespace fs = std::filesystem;
        const fs::path plugins = velt::fuzz::home() / "plugins";
        fs::create_directories(plugins);
        // The name after "lib" is the site's DB_ID, which both rules below and the FetchResultList
        // call repeat; change one and the others must follow.
        fs::copy_file(NOLK_PLUGIN, plugins / "libA.so", fs::copy_options::overwrite_existing);
        velt::fuzz::writeFile("search_url.cfg", "");
        velt::fuzz::writeFile("detail_patent.cfg", "#\nDB_ID:A%DESCRIPTION:A%REMOVE_TAG:YES%PATENT_RULE:AppNum|[$]%\n#\n");
        velt::fuzz::writeFile("patent_list.cfg",
                              "#\nDB_ID:A;LIST_TYPE:TABLE;REMOVE_TAG:YES;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
                              "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;"
                              "NUM_PER_PAGE:10;LINK_NUM_TYPE:PN;\n#\n");
        auto* list = new CSearchSiteList;
        list->SetConfigFolder(velt::fuzz::home());
        list->SetPluginFolders({plugins});
        list->SetNoticeHandler([](const std::string&) {});
        // Loading comes after the files are written and the folders set, since it works from both.
        list->LoadAll();
        SetAgentSiteList(list);
        auto* e = new CSearchEngine;
        e->CreateFetchWindows();
        return e;
    }();
    const std::string page(velt::fuzz::bytesOf(data, size));
    engine->BuildIpdlFormUrl(page);
    int total = 0;
    CSearchEngine::Texts numbers, titles, links;
    engine->FetchResultList("A", page, total, numbers, titles, &links);
    return 0;
}
