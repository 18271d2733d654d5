#pragma once
// A download job's whole world for the engine's tests: sites whose pages a
// test server on 127.0.0.1 serves, the test plug-in under each site's DB_ID,
// a fresh analysis database with a subject, the real data manager, a job
// manager with recording windows and scripted dialogs, the reservations, and
// a main-program window that records what it is told.
//
// Sites (all with the detail rule AppNum [출원번호]...[/], Title [명칭]...[/]):
// - A and B: result lists of 10 hits per page reached by patent number
//   (LINK_NUM_TYPE PN). A search of A has 25 hits, numbered "A001" to
//   "A025"; of B 4 hits "B001" to "B004".
// - SEQ: detail pages by hit number (LINK_NUM_TYPE SEQ).
// - IPDL: hits by the links of its search, each a page whose frame
//   "tjitemcnt" holds the patent in EUC-JP ([AN]...[/], [TI]...[/]).
// - NOLK (when the plug-in is built): the shipped NOLK site, detail pages by
//   hit number; each page is what the test puts in NolkPages (a status and
//   the page's UTF-8 text, sent in CP949), else a 404. Its rule needs the
//   shipped page-cleaning pairs (UseShippedCleaning).
// A detail page of number N reads "[출원번호]N[/][명칭]title N[/]"; a test
// may make any page fail (the connection dropped) or stall.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CDownloadRequest.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/CSiteQuery.h"
#include "agent/engine/HeldNotes.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/text/Convert.h"
#include "platform/win/Registry.h"
#include "shared/Velt2MgrInterfaces.h"
#include "tests/agent/JobDoubles.h"
#include "tests/agent/SiteFolder.h"
#include "tests/support/AnalysisDatabase.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velt::agent::test {

inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class DownloadFixture : public ::testing::Test {
protected:
    DownloadFixture()
        : m_server([this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) { Serve(request, ex); }) {
        // The data manager keeps a connection per thread: the test's thread
        // starts on this test's database (the worker is new with the queue).
        velt::mgr::resetModuleState();
        Velt2Mgr_Register();
        // A box nobody may wait for (the job worker's) is told later, as the
        // agent's start arranges.
        velt::forms::setRefusedBoxHandler(TellRefusedBoxLater);
        const std::string host = Host();
        m_folder.Write("search_url.cfg",
                       "#\nDB_ID:A\nHOME_PAGE_URL:" + host + "/a/home\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host +
                           "/a/quick\nVAR_LIST:PAGE:page;QUERY:q;\n"
                           "#\nDB_ID:A\nSEARCH_TYPE:ADVANCED\nURL_TEMPLATE:" + host +
                           "/a/advanced\nVAR_LIST:PAGE:page;QUERY:f1;TITLE:v1;\n"
                           "#\nDB_ID:A\nSEARCH_TYPE:NUMBER\nURL_TEMPLATE:" + host +
                           "/a/number\nVAR_LIST:PAGE:page;QUERY:pn;\n"
                           "#\nDB_ID:B\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host +
                           "/b/quick\nVAR_LIST:PAGE:page;QUERY:q;\n"
                           "#\nDB_ID:SEQ\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host +
                           "/seq/quick\nVAR_LIST:PAGE:page;QUERY:q;\n"
                           "#\nDB_ID:IPDL\nSEARCH_TYPE:ADVANCED\nURL_TEMPLATE:" + host +
                           "/ipdl/search\nVAR_LIST:PAGE:p;\n#\n");
        const std::string list = "LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
                                 "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;"
                                 "FIELDS:PN_POS:0&TITLE_POS:1&;NUM_PER_PAGE:10;";
        m_folder.Write("patent_list.cfg", "#\nDB_ID:A;" + list + "LINK_NUM_TYPE:PN;\n#\nDB_ID:B;" + list +
                                              "LINK_NUM_TYPE:PN;\n#\nDB_ID:SEQ;" + list + "LINK_NUM_TYPE:SEQ;\n"
                                              "#\nDB_ID:IPDL;" + list + "LINK_NUM_TYPE:SEQ;\n#\n");
        const std::string rule = "%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]&Title|[명칭]$[/]%\n";
        m_folder.Write("detail_patent.cfg", "#\nDB_ID:A%DESCRIPTION:A" + rule + "#\nDB_ID:B%DESCRIPTION:B" + rule +
                                                "#\nDB_ID:SEQ%DESCRIPTION:SEQ" + rule +
                                                "#\nDB_ID:IPDL%DESCRIPTION:IPDL%REMOVE_TAG:NO%"
                                                "PATENT_RULE:AppNum|[AN]$[/]&Title|[TI]$[/]%\n#\n");
        for (const char* id : {"A", "B", "SEQ", "IPDL"}) m_folder.AddPlugin(id, SEARCH_PLUGIN);
#ifdef NOLK_PLUGIN_DIR
        // The shipped NOLK entry after the test sites' (the file's opening
        // explanation is an entry without DB_ID). Its rule depends on the
        // shipped page-cleaning pairs, which a test of NOLK installs
        // (UseShippedCleaning).
        {
            std::ifstream shipped(SHIPPED_RESOURCES_DIR "/detail_patent.cfg", std::ios::binary);
            const std::string nolk{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
            std::ifstream current(m_folder.ConfigFolder() / "detail_patent.cfg", std::ios::binary);
            const std::string mine{std::istreambuf_iterator<char>(current), std::istreambuf_iterator<char>()};
            m_folder.Write("detail_patent.cfg", mine + nolk);
        }
        m_folder.AddPlugin("NOLK", NOLK_PLUGIN_DIR "/libNOLK.so");
#endif
        velt::win::regSetString(velt::win::kVeltRegistryKey, CSearchEngine::kIpdlHostSetting, host);
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());

        m_dbPath = m_folder.ConfigFolder() / "velt21.db";
        velt::testsupport::newAnalysisDatabase(m_dbPath);
        m_db.emplace(m_dbPath);
        m_subjectId = velt::testsupport::addSubject(*m_db, "레이저", 1);

        m_engine.CreateFetchWindows();
        m_manager.SetEngine(&m_engine);
        m_manager.OnCreate(&m_state);
        m_manager.SetJobDialogs(&m_dialogs);
        m_manager.SetReservationWnd(&m_reservations);
        m_reservations.SetFolder(m_folder.ConfigFolder());
        m_reservations.SetJobManager(&m_manager);
    }

    ~DownloadFixture() override {
        m_manager.m_queue.Stop();
        SetAgentSiteList(nullptr);
        velt::forms::setRefusedBoxHandler({});
        velt::mgr::resetModuleState();
    }

    std::string Host() const {
        std::string url = m_server.url("/");
        url.pop_back();
        return url;
    }

    // A request of site A, B or SEQ for the general search "laser printer"
    // (B: "optic"), its query as the search window leaves it.
    CDownloadRequest Request(const std::string& site, std::int32_t type, std::int32_t from, std::int32_t to,
                             std::vector<std::int32_t> chosen = {}) const {
        CDownloadRequest request;
        request.m_nDownloadType = type;
        request.m_nDetailNumType = site == "SEQ" || site == "IPDL" || site == "NOLK"
                                       ? CDownloadRequest::kDetailByOrdinal
                                       : CDownloadRequest::kDetailByList;
        request.m_nFromIndex = from;
        request.m_nToIndex = to;
        request.m_pIndexes = std::move(chosen);
        request.m_pSiteQuery = std::make_unique<CSiteQuery>(10);
        request.m_pSiteQuery->m_strCurDbName = site;
        request.m_pSiteQuery->m_strCurQuery = site == "B" ? "optic" : "laser%20printer";
        request.m_pSiteQuery->m_nSearchType = 0;
        return request;
    }
    std::string Template(const std::string& site) const {
        if (site == "IPDL") return Host() + "/ipdl/unused?n=%%PatentNum%%";
        if (site == "NOLK") return Host() + "/nolk/detail?n=%%PatentNum%%";
        return Host() + (site == "SEQ" ? "/seq/detail?n=%%PatentNum%%" : "/" + Lower(site) + "/detail?pn=%%PatentNum%%");
    }

    // The world works on another database from now on (an agent in a
    // process of its own on the database of the test that started it), its
    // subject `subjectId`.
    void UseDatabase(const std::filesystem::path& file, std::int32_t subjectId) {
        velt::testsupport::useAsDataSource(file);
        m_dbPath = file;
        m_db.emplace(file);
        m_subjectId = subjectId;
    }

    // A new job id from the data manager.
    std::int32_t NewJob() {
        const std::int32_t id = CJobMangerWnd::GetJobID(m_subjectId);
        EXPECT_GT(id, 0);
        return id;
    }

    // Queues a one-site job and waits until it has ended.
    std::int32_t RunJob(const std::vector<CDownloadRequest>& requests) {
        const std::int32_t jobId = NewJob();
        std::vector<std::string> names, templates;
        for (const CDownloadRequest& r : requests) {
            names.push_back(r.m_pSiteQuery->m_strCurDbName);
            templates.push_back(Template(r.m_pSiteQuery->m_strCurDbName));
        }
        EXPECT_TRUE(m_manager.AddDownloadJob(jobId, m_subjectId, names, templates, requests));
        WaitDone(jobId);
        return jobId;
    }
    void WaitDone(std::int32_t jobId) {
        EXPECT_TRUE(PumpUntil([&] { return m_state.IsDone(jobId) && m_manager.m_queue.GetRunningJobId() != jobId; }));
        // The notice to the main program was posted before the job ended.
        QCoreApplication::processEvents();
    }

    // Detail pages of these numbers (or hit numbers of SEQ) drop the
    // connection: the fetch fails.
    void FailDetails(std::set<std::string> numbers) {
        std::lock_guard lock(m_mutex);
        m_failing = std::move(numbers);
    }
    void StallDetails(std::set<std::string> numbers) {
        std::lock_guard lock(m_mutex);
        m_stalling = std::move(numbers);
    }
    // Result-list pages of site A that drop the connection.
    void FailListPages(std::set<int> pages) {
        std::lock_guard lock(m_mutex);
        m_failingPages = std::move(pages);
    }
    // The shipped trans_tags.cfg, read again by the engine's fetch windows.
    void UseShippedCleaning() {
        InstallShippedSiteFiles(m_folder.ConfigFolder());
        m_engine.CreateFetchWindows();
    }
    // The answers of NOLK's detail pages by hit number: a status and the
    // page (UTF-8, sent in CP949 without a charset, as the site does), or a
    // status of 0 for a dropped connection.
    struct NolkAnswer {
        int status = 200;
        std::string page;
        bool raw = false;  // the page's bytes as they stand
    };
    void NolkPages(std::map<int, NolkAnswer> pages) {
        std::lock_guard lock(m_mutex);
        m_nolkPages = std::move(pages);
    }

    // Paths and queries of the requests, in order; with a prefix only those.
    std::vector<std::string> Targets(const std::string& prefix = {}) const {
        std::vector<std::string> out;
        for (const auto& request : m_server.requests())
            if (request.target.rfind(prefix, 0) == 0) out.push_back(request.target);
        return out;
    }

    std::int64_t Count(const std::string& sql, const velt::db::Params& params = {}) {
        return m_db->scalar(sql, params).toInt64();
    }

    SiteFolder m_folder;  // first: the working folder the rest uses
    velt::forms::testing::Script m_script;
    std::mutex m_mutex;
    std::set<std::string> m_failing;
    std::set<std::string> m_stalling;
    std::set<int> m_failingPages;
    std::map<int, NolkAnswer> m_nolkPages;
    velt::test::TestHttpServer m_server;
    std::unique_ptr<CSearchSiteList> m_list;
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
    std::int32_t m_subjectId = 0;
    MainWindowProbe m_main;
    RecordingStateWnd m_state;
    ScriptedJobDialogs m_dialogs;
    CSearchEngine m_engine;
    CReservationWnd m_reservations;
    CJobMangerWnd m_manager;

private:
    void Serve(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        const std::string& target = request.target;
        const auto query = [&](const std::string& key) {
            const std::size_t at = target.find(key + "=");
            if (at == std::string::npos) return std::string();
            const std::size_t end = target.find('&', at);
            return target.substr(at + key.size() + 1, end == std::string::npos ? end : end - at - key.size() - 1);
        };
        const std::string path = target.substr(0, target.find('?'));
        if (path == "/a/quick" || path == "/b/quick") {
            const int page = std::atoi(query("page").c_str());
            {
                std::lock_guard lock(m_mutex);
                if (path == "/a/quick" && m_failingPages.count(page)) return;  // dropped
            }
            const bool a = path == "/a/quick";
            const int total = a ? 25 : 4;
            std::string body = "<p>총 " + std::to_string(total) + "건</p>[목록]";
            for (int hit = (page - 1) * 10 + 1; hit <= std::min(page * 10, total); ++hit) {
                char number[16];
                std::snprintf(number, sizeof number, "%s%03d", a ? "A" : "B", hit);
                body += std::string(number) + "/title " + number + "|";
            }
            body += "[끝]";
            ex.reply(200, body, {{"Content-Type", "text/html; charset=utf-8"}});
            return;
        }
        if (path == "/ipdl/hit") {
            const std::string n = query("n");
            {
                std::lock_guard lock(m_mutex);
                if (m_failing.count("IPDL" + n)) return;
            }
            ex.reply(200, "<HTML><FRAMESET><FRAME NAME=\"tjitemcnt\" SRC=\"/ipdl/frame?n=" + n + "\"></FRAMESET>");
            return;
        }
        if (path == "/ipdl/frame") {
            const std::string n = query("n");
            // EUC-JP without a charset: full-width digits, a run of blanks.
            ex.reply(200, velt::text::fromUtf8("[AN]特願２００３－" + n + "[/][TI]装置    " + n + "[/]",
                                               velt::text::Encoding::EucJp));
            return;
        }
        if (path == "/a/detail" || path == "/b/detail" || path == "/seq/detail") {
            const std::string number = query(path == "/seq/detail" ? "n" : "pn");
            {
                std::lock_guard lock(m_mutex);
                if (m_failing.count(number)) return;  // dropped: the fetch fails
                if (m_stalling.count(number)) {
                    ex.stall();
                    return;
                }
            }
            ex.reply(200, "[출원번호]" + number + "[/][명칭]title " + number + "[/]",
                     {{"Content-Type", "text/html; charset=utf-8"}});
            return;
        }
        if (path == "/nolk/detail") {
            NolkAnswer answer{404, "no page", true};
            {
                std::lock_guard lock(m_mutex);
                const auto it = m_nolkPages.find(std::atoi(query("n").c_str()));
                if (it != m_nolkPages.end()) answer = it->second;
            }
            if (answer.status == 0) return;  // dropped
            ex.reply(answer.status,
                     answer.raw ? answer.page : velt::text::fromUtf8(answer.page, velt::text::Encoding::Cp949),
                     {{"Content-Type", "text/html"}});
            return;
        }
        ex.reply(404, "no page");
    }
};

}  // namespace velt::agent::test
