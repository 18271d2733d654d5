#pragma once
// Sites for the search engine's tests: a private working folder with site
// files that point at a test HTTP server on 127.0.0.1, the test plug-in
// copied in under each site's DB_ID, the agent's site list loaded from there,
// and pages the server answers by address.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "platform/win/Registry.h"
#include "tests/agent/SiteFolder.h"

#include "TestHttpServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velt::agent::test {

// Sites:
// - TESTSITE: quick, advanced and number searches, a result-list rule with
//   three hits per page (REMOVE_TAG YES), a detail rule for AppNum and
//   Title, and GetBooleanField.
// - BLANKSITE: a plug-in whose GenerateSearchURL writes nothing.
// - DEADSITE: searches an address where nobody listens.
// - IPDL and DELPHION: the two sites the engine treats apart.
// - DETAILONLY: a site named in detail_patent.cfg only (no GetBooleanField).
class SearchSites {
public:
    explicit SearchSites(std::uint32_t watchdogMs = 60000)
        : m_server(
              [this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) { Serve(request, ex); }) {
        const std::string host = Host();
        const std::string dead = "http://127.0.0.1:" + std::to_string(velt::test::unusedPort());
        m_folder.Write("search_url.cfg", "#\nDB_ID:TESTSITE\nHOME_PAGE_URL:" + host +
                                             "/home\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host +
                                             "/quick\nVAR_LIST:PAGE:page;QUERY:q;\n"
                                             "#\nDB_ID:TESTSITE\nSEARCH_TYPE:ADVANCED\nURL_TEMPLATE:" +
                                             host +
                                             "/advanced\nVAR_LIST:PAGE:page;QUERY:f1;TITLE:v1;ABS:op2;ASN:f2;IVN:v2;\n"
                                             "#\nDB_ID:TESTSITE\nSEARCH_TYPE:NUMBER\nURL_TEMPLATE:" +
                                             host +
                                             "/number\nVAR_LIST:PAGE:page;QUERY:pn;\n"
                                             "#\nDB_ID:BLANKSITE\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:\nVAR_LIST:QUERY:q;\n"
                                             "#\nDB_ID:DEADSITE\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" +
                                             dead +
                                             "/quick\nVAR_LIST:QUERY:q;\n"
                                             "#\nDB_ID:IPDL\nSEARCH_TYPE:ADVANCED\nURL_TEMPLATE:" +
                                             host +
                                             "/ipdl/search\nVAR_LIST:PAGE:p;IVN:a;USRP:b;IPC:c;\n"
                                             "#\nDB_ID:DELPHION\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" +
                                             host + "/dsearch\nVAR_LIST:QUERY:q;TITLE:mode;\n#\n");
        m_folder.Write("patent_list.cfg",
                       "#\nDB_ID:TESTSITE;LIST_TYPE:TABLE;REMOVE_TAG:YES;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
                       "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;"
                       "NUM_PER_PAGE:3;LINK_PRE:href=\";LINK_POST:\";LINK_NUM_TYPE:PN;\n"
                       "#\nDB_ID:DEADSITE;LIST_TYPE:TABLE;REMOVE_TAG:NO;NUM_PER_PAGE:3;\n"
                       "#\nDB_ID:IPDL;LIST_TYPE:TABLE;REMOVE_TAG:NO;LIST_POS_PRE:[一覧];LIST_POS_POST:[終];"
                       "LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;NUM_PER_PAGE:5;LINK_NUM_TYPE:SEQ;\n"
                       "#\nDB_ID:DELPHION;LIST_TYPE:TABLE;REMOVE_TAG:NO;NUM_PER_PAGE:10;LINK_NUM_TYPE:PN;\n#\n");
        m_folder.Write("detail_patent.cfg",
                       "#\nDB_ID:TESTSITE%DESCRIPTION:시험 사이트%REMOVE_TAG:YES%"
                       "PATENT_RULE:AppNum|[출원번호]$[/]&Title|[명칭]$[/]%\n"
                       "#\nDB_ID:DELPHION%DESCRIPTION:DELPHION%REMOVE_TAG:YES%\n"
                       "#\nDB_ID:IPDL%DESCRIPTION:IPDL%REMOVE_TAG:NO%\n"
                       "#\nDB_ID:DETAILONLY%DESCRIPTION:상세만%REMOVE_TAG:NO%\n#\n");
        for (const char* id : {"TESTSITE", "BLANKSITE", "DEADSITE", "IPDL", "DELPHION", "DETAILONLY"})
            m_folder.AddPlugin(id, SEARCH_PLUGIN);
        velt::win::regSetString(velt::win::kVeltRegistryKey, CSearchEngine::kIpdlHostSetting, host);
        velt::win::regSetDword(velt::win::kVeltRegistryKey, CHttpFetchWnd::kWatchdogSetting, watchdogMs);
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());
    }
    ~SearchSites() { SetAgentSiteList(nullptr); }
    SearchSites(const SearchSites&) = delete;
    SearchSites& operator=(const SearchSites&) = delete;

    // "http://127.0.0.1:<port>".
    std::string Host() const {
        std::string url = m_server.url("/");
        url.pop_back();
        return url;
    }

    // The server answers `target` (path and query as sent) with these bytes;
    // "STALL" never answers; anything unknown gets 404 "no page".
    void SetPage(const std::string& target, std::string bytes) {
        std::lock_guard lock(m_mutex);
        m_pages[target] = std::move(bytes);
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> out;
        for (const auto& request : m_server.requests()) out.push_back(request.target);
        return out;
    }

    velt::test::TestHttpServer& Server() { return m_server; }
    SiteFolder& Folder() { return m_folder; }
    const CSearchSiteList& List() const { return *m_list; }

private:
    void Serve(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        std::string page;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_pages.find(request.target);
            if (it == m_pages.end()) {
                ex.reply(404, "no page");
                return;
            }
            page = it->second;
        }
        if (page == "STALL")
            ex.stall();
        else
            ex.reply(200, page, {{"Content-Type", "text/html"}});
    }

    SiteFolder m_folder;  // first: the working folder the rest uses
    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    velt::test::TestHttpServer m_server;
    std::unique_ptr<CSearchSiteList> m_list;
};

}  // namespace velt::agent::test
