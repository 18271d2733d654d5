// Download jobs end to end: the test server's sites, the test plug-in, the
// real data manager on a fresh database and the job queue's worker; what is
// fetched, what is stored and analysed, what the job-state window and the
// main program are told, and what becomes of failed hits.

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CDownloadJob.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/ReservationFile.h"
#include "datamgr/core/global/MethodFrame.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Recordset.h"
#include "tests/agent/DownloadFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

using namespace velt::agent;
using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

namespace {

Strings Details(const std::string& site, int from, int to) {
    Strings out;
    for (int i = from; i <= to; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%s%03d", site.c_str(), i);
        out.push_back(std::string("/").append(velt::agent::test::Lower(site)).append("/detail?pn=").append(number));
    }
    return out;
}

std::string ListPage(const std::string& site, int page) {
    return "/" + velt::agent::test::Lower(site) + "/quick?page=" + std::to_string(page) + "&q=" +
           (site == "B" ? "optic" : "laser%20printer");
}

class DownloadJobTest : public DownloadFixture {};

TEST_F(DownloadJobTest, ARangeFetchesTheListPagesThatHoldItAndEachHitOnce) {
    const std::int32_t job = RunJob({Request("A", CDownloadRequest::kDownloadRange, 11, 25)});

    EXPECT_EQ(Targets("/a/quick"), (Strings{ListPage("A", 2), ListPage("A", 3)}));
    EXPECT_EQ(Targets("/a/detail"), Details("A", 11, 25));
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 15)
        << "the hits are analysed into the subject";
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), 0);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).toString(),
              "A(laser printer)");

    const Strings texts = m_state.TextsOf(job);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "1/15 다운로드 준비중(특허번호 수집후 특허를 내려받습니다.)");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1/15 다운로드중(A)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "15/15 다운로드중(A)"), texts.end());
    EXPECT_EQ(texts.back(), "분석중..");
    EXPECT_TRUE(m_state.Rows().empty()) << "the row goes when the job is done";
    EXPECT_TRUE(m_dialogs.Errors().empty()) << "nothing failed: no question";

    ASSERT_EQ(m_main.Received().size(), 1u);
    EXPECT_EQ(m_main.Received()[0].msg, velt::WM_VELT_MAIN_JOB_DONE);
    EXPECT_EQ(m_main.Received()[0].wParam, 1u);
    EXPECT_EQ(m_main.Received()[0].lParam, 0);
}

TEST_F(DownloadJobTest, ChosenHitsVisitTheirPagesAndFetchOnlyThemselves) {
    RunJob({Request("A", CDownloadRequest::kDownloadChosen, 3, 12, {3, 12})});
    EXPECT_EQ(Targets("/a/quick"), (Strings{ListPage("A", 1), ListPage("A", 2)}));
    EXPECT_EQ(Targets("/a/detail"), (Strings{"/a/detail?pn=A003", "/a/detail?pn=A012"}));
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
}

TEST_F(DownloadJobTest, ChosenHitsWithoutARangeStillDownloadThem) {
    // As a request read back from an older reservations file: no range.
    RunJob({Request("A", CDownloadRequest::kDownloadChosen, 0, 0, {5, 6})});
    EXPECT_EQ(Targets("/a/detail"), (Strings{"/a/detail?pn=A005", "/a/detail?pn=A006"}));
}

TEST_F(DownloadJobTest, HitsByNumberNeedNoResultList) {
    RunJob({Request("SEQ", CDownloadRequest::kDownloadRange, 5, 7),
            Request("SEQ", CDownloadRequest::kDownloadChosen, 9, 9, {9})});
    EXPECT_TRUE(Targets("/seq/quick").empty());
    EXPECT_EQ(Targets("/seq/detail"),
              (Strings{"/seq/detail?n=5", "/seq/detail?n=6", "/seq/detail?n=7", "/seq/detail?n=9"}));
}

TEST_F(DownloadJobTest, IpdlHitsComeThroughTheirLinksAndFrames) {
    CDownloadRequest request = Request("IPDL", CDownloadRequest::kDownloadRange, 2, 3);
    for (int n = 1; n <= 3; ++n) request.m_pSiteQuery->m_pLinks.push_back(Host() + "/ipdl/hit?n=" + std::to_string(n));
    const std::int32_t job = RunJob({std::move(request)});
    EXPECT_EQ(Targets("/ipdl"),
              (Strings{"/ipdl/hit?n=2", "/ipdl/frame?n=2", "/ipdl/hit?n=3", "/ipdl/frame?n=3"}));
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
    // The frame page was EUC-JP; its runs of four blanks are one blank.
    EXPECT_EQ(m_db->scalar("SELECT title FROM ApplMain WHERE subject_id = ? ORDER BY title", {m_subjectId}).toString(),
              "装置 2");
    EXPECT_TRUE(m_dialogs.Errors().empty());
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).toString(), "IPDL(laser printer)");
}

TEST_F(DownloadJobTest, AnIpdlRangeWithoutLinksFailsInsteadOfFetchingEmptyAddresses) {
    // As a request read back from reservation.sav: the links are not kept.
    RunJob({Request("IPDL", CDownloadRequest::kDownloadRange, 1, 2)});
    EXPECT_TRUE(Targets("/ipdl").empty());
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 2);
}

TEST_F(DownloadJobTest, TwoSitesGiveADescriptionOfBothQueries) {
    const std::int32_t job =
        RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 2), Request("B", CDownloadRequest::kDownloadAll, 1, 4)});
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).toString(),
              "A(laser printer)B(optic)");
    EXPECT_EQ(Targets("/b/detail"), Details("B", 1, 4));
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 6);
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE}));
}

TEST_F(DownloadJobTest, ACancelledJobIsNotAnalysedAsksNothingAndEndsAsCancelled) {
    StallDetails({"A002"});
    const std::int32_t job = NewJob();
    ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")},
                                         {Request("A", CDownloadRequest::kDownloadRange, 1, 5)}));
    ASSERT_TRUE(PumpUntil([&] { return Targets("/a/detail").size() == 2; }));
    // The user cancels the running job's row.
    m_state.RemoveRowOf(job);
    EXPECT_TRUE(m_manager.OnCommand(velt::ID_JOB_CANCEL, job));
    WaitDone(job);

    EXPECT_EQ(Targets("/a/detail"), (Strings{"/a/detail?pn=A001", "/a/detail?pn=A002"}));
    EXPECT_EQ(m_state.TextsOf(job).back(), "분석중..");
    EXPECT_TRUE(m_dialogs.Errors().empty());
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 0) << "no analysis";
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), 1);
    EXPECT_TRUE(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).isNull());
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED}));
}

// A cancel that comes once the analysis has begun changes nothing of what
// the job tells: here the analysis gave up and the agent ends (which cancels
// the running job) while its box says so. The main program is told the hits
// are kept, not that the job was cancelled.
TEST_F(DownloadJobTest, ACancelAfterTheAnalysisBeganEndsTheJobAsItsAnalysisWent) {
    struct Forget {
        ~Forget() { g_dbAdapter.ForgetJobsKeptForAnalysis(); }
    } forget;
    m_db->execute(
        "CREATE TRIGGER faulty_job BEFORE UPDATE OF collected_qty ON ArcJobLog "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    std::int32_t running = 0;
    m_script.whileBoxOpen([&](const velt::forms::testing::ShownMessage&) {
        running = m_manager.m_queue.GetRunningJobId();
        m_manager.OnCommand(velt::ID_JOB_CANCEL, running);
    });
    const std::int32_t job = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
    m_script.whileBoxOpen({});
    EXPECT_EQ(running, job);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CPatentDBAdapter::kAnalysisKeptText);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), 3);
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_KEPT}));
}

TEST_F(DownloadJobTest, AResultListPageThatFailsGivesFailedHitsAndNoEmptyNumberIsFetched) {
    FailListPages({2});
    m_dialogs.Answer(IJobDialogs::kIgnore);
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 11, 25)});
    EXPECT_EQ(Targets("/a/detail"), Details("A", 21, 25));
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].subject, "레이저");
    EXPECT_EQ(m_dialogs.Errors()[0].total, 15);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 10);
    for (const std::string& target : Targets()) EXPECT_EQ(target.find("pn=&"), std::string::npos) << target;
}

TEST_F(DownloadJobTest, AHitTheDataManagerDoesNotStoreCountsAsFailed) {
    m_db->execute("DROP TABLE AgtSearchResult");
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 3);
}

// Another program holds the database's write lock past the wait of the
// agent's writers (the retry limit at nothing here, so that the test waits
// for nothing). While it does, the hits the data manager refuses fail and
// are offered again, none stored halfway; when the lock is taken at the
// job's end, neither the job's entry among those waiting for their analysis
// nor its analysis can be written: the job says that its hits are kept while
// the agent runs, they stay staged, and the next job stores them with its
// own: nothing the agent collected is lost.
TEST_F(DownloadJobTest, AWriterThatGivesUpSaysSoAndLosesNoHit) {
    (void)velt::mgr::busyRetryOptions();  // the process's limit is read once, here
    velt::db::setBusyRetryLimit(std::chrono::milliseconds(0));
    struct Restore {
        ~Restore() {
            velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
            g_dbAdapter.ForgetJobsKeptForAnalysis();
        }
    } restore;
    const auto patents = [&] {
        return Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId});
    };
    const auto staged = [&](std::int32_t job) {
        return Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job});
    };

    // The whole job meets the lock: its three hits are refused and offered
    // again.
    {
        velt::db::Connection holder(m_dbPath);
        const std::int32_t job = NewJob();
        holder.execute("BEGIN IMMEDIATE");
        std::vector<std::string> names{"A"}, templates{Template("A")};
        std::vector<CDownloadRequest> requests;
        requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, 3));
        ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, names, templates, requests));
        WaitDone(job);
        holder.rollback();
        ASSERT_EQ(m_dialogs.Errors().size(), 1u);
        EXPECT_EQ(m_dialogs.Errors()[0].failed, 3);
        EXPECT_EQ(staged(job), 0);
        EXPECT_EQ(patents(), 0);
        EXPECT_TRUE(g_dbAdapter.JobsKeptForAnalysis().empty()) << "nothing was staged to keep";
        EXPECT_TRUE(m_script.messages().empty());
    }

    // Only the analysis meets the lock: the hits stay staged and the user is
    // told.
    std::optional<velt::db::Connection> holder;
    m_state.SetTextHook([&](std::int32_t, const std::string& text) {
        if (text != LoadResString(145) || holder) return;
        holder.emplace(m_dbPath);
        holder->execute("BEGIN IMMEDIATE");
    });
    const std::int32_t kept = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
    m_state.SetTextHook({});
    ASSERT_TRUE(holder);
    holder->rollback();
    holder.reset();
    EXPECT_EQ(staged(kept), 3);
    EXPECT_EQ(patents(), 0);
    EXPECT_EQ(g_dbAdapter.JobsKeptForAnalysis(), (std::vector<std::int32_t>{kept}));
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CPatentDBAdapter::kAnalysisKeptWhileRunningText);
    EXPECT_EQ(m_dialogs.Errors().size(), 1u) << "every hit was downloaded and staged";
    ASSERT_FALSE(m_main.Messages().empty());
    EXPECT_EQ(m_main.Messages().back(), velt::WM_VELT_MAIN_JOB_KEPT);

    // The next job stores them before its own.
    const std::int32_t next = RunJob({Request("A", CDownloadRequest::kDownloadRange, 4, 5)});
    EXPECT_EQ(staged(kept), 0);
    EXPECT_EQ(staged(next), 0);
    EXPECT_EQ(patents(), 5);
    EXPECT_TRUE(g_dbAdapter.JobsKeptForAnalysis().empty());
    EXPECT_EQ(Count("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {kept}), 3);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {kept}).toString(), "A(laser printer)");
    EXPECT_EQ(m_script.messages().size(), 1u);
}

// A job whose analysis fails (any error of the analysis: here the database
// refuses the job's counts) keeps its hits in the database file. Whatever
// comes next, the agent ending, the retries failing again while later jobs
// store their own hits, the job ids passing the clean-up's distance of 20
// (sooner two levels down, where every job adds a job-log row per
// ancestor), the hits are stored in the end with the job's description and
// nothing is left waiting.
struct KeptHitsCase {
    const char* name;
    int depth;        // of the job's subject: 0 a top-level subject
    bool agentEnds;   // right after the job, while its fault lasts
    int idsTaken;     // job ids others take before the later jobs
    int laterJobs;    // jobs that store their own hits while the fault lasts
    bool lastStart;   // after the fault the agent starts again (else one more job runs)
    friend void PrintTo(const KeptHitsCase& c, std::ostream* os) { *os << c.name; }
};

class KeptHitsTest : public DownloadFixture, public ::testing::WithParamInterface<KeptHitsCase> {};

TEST_P(KeptHitsTest, HitsTheUserIsToldAreKeptAreStored) {
    const KeptHitsCase& c = GetParam();
    struct Forget {
        ~Forget() { g_dbAdapter.ForgetJobsKeptForAnalysis(); }
    } forget;
    for (int level = 0; level < c.depth; ++level)
        m_subjectId = velt::testsupport::addSubject(*m_db, "하위 " + std::to_string(level), m_subjectId);
    m_db->execute("CREATE TABLE FaultyJobs (job_id INTEGER)");
    m_db->execute(
        "CREATE TRIGGER faulty_job BEFORE UPDATE OF collected_qty ON ArcJobLog "
        "WHEN OLD.job_id IN (SELECT job_id FROM FaultyJobs) BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    const auto nextJobId = [&] {
        return static_cast<std::int32_t>(Count("SELECT seq FROM sqlite_sequence WHERE name = 'ArcJobLog'") + 1);
    };
    const auto hitsOf = [&](std::int32_t job) {
        return Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job});
    };
    const auto keptStored = [&] {
        return Count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num IN ('A001', 'A002', 'A003')",
                     {m_subjectId});
    };
    const auto agentEnds = [&] {
        // What the process kept goes with it; the next agent's start.
        g_dbAdapter.ForgetJobsKeptForAnalysis();
        m_manager.m_queue.StorePendingJobs();
    };

    const std::int32_t kept = nextJobId();
    m_db->execute("INSERT INTO FaultyJobs VALUES (?)", {kept});
    ASSERT_EQ(RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)}), kept);
    ASSERT_EQ(hitsOf(kept), 3);
    ASSERT_EQ(keptStored(), 0);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CPatentDBAdapter::kAnalysisKeptText);
    EXPECT_EQ(m_main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_KEPT})
        << "the main program is told the hits are collected, not stored, and not that the job was cancelled";

    if (c.agentEnds) agentEnds();
    for (int i = 0; i < c.idsTaken; ++i) NewJob();
    for (int i = 0; i < c.laterJobs; ++i) {
        const std::int32_t later = RunJob({Request("A", CDownloadRequest::kDownloadChosen, 4 + i, 4 + i, {4 + i})});
        ASSERT_EQ(hitsOf(later), 0) << "a later job stores its own hits";
    }
    EXPECT_EQ(hitsOf(kept), 3) << "the kept hits outlive the clean-up of the jobs after it";
    EXPECT_EQ(keptStored(), 0);

    m_db->execute("DELETE FROM FaultyJobs");
    if (c.lastStart) {
        agentEnds();
        EXPECT_TRUE(PumpUntil([&] { return keptStored() == 3; }, std::chrono::seconds(30)));
    } else {
        RunJob({Request("A", CDownloadRequest::kDownloadChosen, 20, 20, {20})});
    }
    EXPECT_EQ(keptStored(), 3);
    EXPECT_EQ(hitsOf(kept), 0);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {kept}).toString(), "A(laser printer)");
    EXPECT_EQ(Count("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {kept}), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0) << "nothing is left waiting";
    EXPECT_EQ(m_script.messages().size(), 1u) << "the retries say nothing";
}

INSTANTIATE_TEST_SUITE_P(
    AfterAFailedAnalysis, KeptHitsTest,
    ::testing::Values(KeptHitsCase{"AgentEnds", 0, true, 0, 0, true},
                      KeptHitsCase{"RetryFailsAgainPastTwentyIds", 0, false, 21, 1, false},
                      KeptHitsCase{"AgentEndsAndIdsPassTwenty", 0, true, 21, 1, false},
                      KeptHitsCase{"TwoLevelsDownAfterEightJobs", 2, true, 0, 8, true}),
    [](const ::testing::TestParamInfo<KeptHitsCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadJobTest, ADetailIsTriedTwiceBeforeItFails) {
    FailDetails({"A002"});
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
    EXPECT_EQ(Targets("/a/detail"),
              (Strings{"/a/detail?pn=A001", "/a/detail?pn=A002", "/a/detail?pn=A002", "/a/detail?pn=A003"}));
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 1);
}

TEST_F(DownloadJobTest, APaidSiteJobLogsInOnItsOwnSessionFirst) {
    const std::int32_t job = NewJob();
    ASSERT_TRUE(m_manager.AddReservedJob(job, m_subjectId, {"A"}, {Template("A")},
                                         {Request("A", CDownloadRequest::kDownloadRange, 1, 2)},
                                         Host() + "/login?id=u&pw=p"));
    WaitDone(job);
    const Strings targets = Targets();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), "/login?id=u&pw=p");
    EXPECT_EQ(Targets("/a/detail"), Details("A", 1, 2));
}

#ifdef NOLK_PLUGIN_DIR
using Row = std::vector<velt::db::Variant>;

// A NOLK detail page as the site writes it: one "name: value" a line once
// cleaned.
std::string NolkPage(const std::string& number, const std::string& date, const std::string& ipc,
                     const std::string& title = "장치") {
    return "<html><body><p>국가: KR</p><table><tr><th>출원번호:</th><td>" + number +
           "</td></tr><tr><th>출원일자:</th><td>" + date + "</td></tr></table><div>발명의 명칭: " + title +
           "</div><div>국제특허분류: " + ipc + "</div></body></html>";
}

// A download from a site that answers some hits with error pages, garbage
// and blank pages, through the shipped NOLK site and the data manager: only
// real patents are stored and counted, whatever their numbers look like;
// every other hit fails and is offered again; the IPC codes of the pages
// arrive whole.
TEST_F(DownloadJobTest, PagesThatAreNoPatentFailAndRealPatentsWithOddNumbersArrive) {
    UseShippedCleaning();
    using Answer = NolkAnswer;
    NolkPages({
        {1, Answer{200, NolkPage("10-2003-0045678", "2003년07월15일", "G06F 17/30, H04L 29/01")}},
        {2, Answer{200, NolkPage("10-2003-0000001", "2003-07-15", "A61K 31/00, C07D")}},
        {3, Answer{200, NolkPage("20-1999-0000010", "19990105", "H01L21/316")}},
        {4, Answer{200, NolkPage("10-2003-45", "", "")}},
        {5, Answer{200, NolkPage("10-2001-0012345", "990105", "C12-N-015/00, C07H 21/00")}},
        // Error statuses, with pages a parser would cut.
        {6, Answer{500, NolkPage("10-2003-0099999", "2003-07-15", "G06F 17/30")}},
        {7, Answer{503, "<html><body><h1>서버가 바쁩니다</h1></body></html>"}},
        // Answered, but no patent: garbage, a page without fields, a blank record.
        {8, Answer{200, std::string("\x89PNG\r\n\x1A\n\xFF\xD8\xFF\xE0\x01\x02 garbage"), true}},
        {9, Answer{200, "<html><body>잠시 후 다시 시도하십시오.</body></html>"}},
        {10, Answer{200, NolkPage("", "", "", "")}},
        // Dropped; and 12 is not on the site at all (404).
        {11, Answer{0, ""}},
    });
    m_dialogs.Answer(IJobDialogs::kReserve);
    const std::int32_t job = RunJob({Request("NOLK", CDownloadRequest::kDownloadRange, 1, 12)});

    const std::vector<Row> expected = {
        {"KR-0000045", velt::db::Variant::null()},
        {"KR1999-0000010", "H01L-021/316"},
        {"KR1999-0012345", "C12N-015/00|C07H-021/00"},
        {"KR2003-0000001", "A61K-031/00"},
        {"KR2003-0045678", "G06F-017/30|H04L-029/01"},
    };
    velt::db::Recordset rs(*m_db, "SELECT appl_num, ipc FROM ApplMain WHERE subject_id = ? ORDER BY appl_num",
                           {m_subjectId});
    std::vector<Row> stored;
    for (; !rs.eof(); rs.moveNext()) stored.push_back({rs.field(0), rs.field(1)});
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(m_db->scalar("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {job}).toInt64(), 5)
        << "the count the job reports is the patents stored";

    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].total, 12);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 7);
    ASSERT_EQ(m_dialogs.Reservations().size(), 1u);
    ASSERT_EQ(m_dialogs.Reservations()[0].requests.size(), 1u);
    EXPECT_EQ(m_dialogs.Reservations()[0].requests[0].m_pIndexes, (std::vector<std::int32_t>{6, 7, 8, 9, 10, 11, 12}))
        << "every hit that brought no patent is offered again";

    // An error status is retried like a time-out; a page that came is not.
    std::map<std::string, int> fetches;
    for (const std::string& target : Targets("/nolk/detail")) ++fetches[target.substr(target.find("n=") + 2)];
    const std::map<std::string, int> expectedFetches = {{"1", 1}, {"2", 1},  {"3", 1},  {"4", 1},
                                                        {"5", 1}, {"6", 2},  {"7", 2},  {"8", 1},
                                                        {"9", 1}, {"10", 1}, {"11", 2}, {"12", 2}};
    EXPECT_EQ(fetches, expectedFetches);
}

// A NUL byte inside a page (here in the middle of the abstract of a page in
// CP949) is no end of the page: the abstract and every field after it are
// stored. A page of mostly binary bytes still brings no patent.
TEST_F(DownloadJobTest, ANulByteInsideAPageLosesNoFieldAfterIt) {
    UseShippedCleaning();
    std::ifstream in(std::string(VELT_TEST_DATA_DIR) + "/agent/pages/nolk_nul_in_abstract.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_NE(page.find('\0'), std::string::npos);
    // A patent's page with a NUL after every byte: no text page looks so, and
    // dropping its NULs would make a patent of it.
    std::string binary;
    for (const char c : velt::text::fromUtf8(NolkPage("10-2003-0000002", "2003-07-15", "A61K 31/00"),
                                             velt::text::Encoding::Cp949))
        binary += std::string{c, '\0'};
    using Answer = NolkAnswer;
    NolkPages({{1, Answer{200, page, true}}, {2, Answer{200, binary, true}}});
    m_dialogs.Answer(IJobDialogs::kIgnore);
    const std::int32_t job = RunJob({Request("NOLK", CDownloadRequest::kDownloadRange, 1, 2)});

    velt::db::Recordset rs(*m_db,
                           "SELECT appl_num, abstract, claim_scope, reg_num FROM ApplMain WHERE subject_id = ?",
                           {m_subjectId});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), "KR2003-0045678");
    EXPECT_EQ(rs.field(1).toString(), "접을 수 있는 바퀴를 가진 자전거.");
    EXPECT_EQ(rs.field(2).toString(), "1. 접이식 바퀴.\n2. 제1항에 있어서, 잠금 장치를 더 포함하는 바퀴.");
    EXPECT_EQ(rs.field(3).toString(), "10-0654321");
    rs.moveNext();
    EXPECT_TRUE(rs.eof()) << "the binary page stored nothing";
    EXPECT_EQ(m_db->scalar("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {job}).toInt64(), 1);
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 1) << "the binary page is a failed hit";
}
#endif

// --- failed hits: the four answers of the download-error dialog ---------------

class FailedHitsTest : public DownloadFixture {
protected:
    void SetUp() override {
        SetAgentClock([] { return std::time_t(1700000000); });
        FailDetails({"A003", "A007"});
    }
    void TearDown() override { SetAgentClock({}); }

    std::int64_t Jobs() { return Count("SELECT count(*) FROM ArcJobLog"); }
};

TEST_F(FailedHitsTest, IgnoringMakesNothing) {
    m_dialogs.Answer(IJobDialogs::kIgnore);
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 10)});
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(m_reservations.GetCount(), 0);
    EXPECT_TRUE(m_dialogs.Reservations().empty());
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].total, 10);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 2);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 8);
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE}));
}

TEST_F(FailedHitsTest, RetryingQueuesExactlyTheFailedHitsToRunNext) {
    m_dialogs.Answer(IJobDialogs::kRetry);
    const std::int32_t first = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 10)});
    ASSERT_EQ(Jobs(), 2);
    const std::int32_t retry = static_cast<std::int32_t>(m_db->scalar("SELECT max(job_id) FROM ArcJobLog").toInt64());
    EXPECT_NE(retry, first);
    EXPECT_EQ(m_state.TopInserts(), (std::vector<std::int32_t>{retry})) << "its row at the top";
    WaitDone(retry);
    // The retry walks page 1 again and fetches hits 3 and 7 only (twice each,
    // since they fail again).
    Strings details = Targets("/a/detail");
    details.erase(details.begin(), details.begin() + 12);  // the first job's 8 + 2 x 2 fetches
    EXPECT_EQ(details,
              (Strings{"/a/detail?pn=A003", "/a/detail?pn=A003", "/a/detail?pn=A007", "/a/detail?pn=A007"}));
    EXPECT_EQ(m_dialogs.Errors().size(), 2u) << "the retry asks again";
    EXPECT_EQ(m_main.Messages(),
              (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE, velt::WM_VELT_MAIN_JOB_DONE}));
}

TEST_F(FailedHitsTest, ReservingOpensTheReservationDialogForTheFailedHits) {
    m_dialogs.Answer(IJobDialogs::kReserve);
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 10)});
    ASSERT_EQ(m_dialogs.Reservations().size(), 1u);
    const auto asked = m_dialogs.Reservations()[0];
    EXPECT_EQ(asked.jobId, m_db->scalar("SELECT max(job_id) FROM ArcJobLog").toInt32());
    EXPECT_EQ(asked.subjectId, m_subjectId);
    EXPECT_EQ(asked.siteNames, Strings{"A"});
    ASSERT_EQ(asked.requests.size(), 1u);
    const CDownloadRequest& r = asked.requests[0];
    EXPECT_EQ(r.m_nDownloadType, CDownloadRequest::kDownloadChosen);
    EXPECT_EQ(r.m_pIndexes, (std::vector<std::int32_t>{3, 7}));
    EXPECT_EQ(r.m_nFromIndex, 3);
    EXPECT_EQ(r.m_nToIndex, 7);
    EXPECT_EQ(r.m_nDetailNumType, CDownloadRequest::kDetailByList);
    EXPECT_EQ(r.m_pSiteQuery->m_strCurQuery, "laser%20printer");
    EXPECT_EQ(m_reservations.GetCount(), 0) << "the dialog makes the reservation, if the user wants one";
}

TEST_F(FailedHitsTest, NoAnswerReservesTheFailedHitsAnHourLater) {
    m_dialogs.Answer(IJobDialogs::kTimedOut);
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 10)});
    ASSERT_EQ(m_reservations.GetCount(), 1);
    std::int32_t number = -1;
    std::time_t start = 0;
    std::string summary, detail;
    ASSERT_TRUE(m_reservations.GetReservationText(0, number, start, summary, detail));
    EXPECT_EQ(start, 1700000000 + 3600);
    EXPECT_EQ(summary, "주제어 \"레이저\"에서 2건");
    // In the file already: no dialog closes and the agent goes on running.
    std::ifstream in(m_reservations.GetFilePath(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("JOB_ID : " + std::to_string(m_db->scalar("SELECT max(job_id) FROM ArcJobLog").toInt32())),
              std::string::npos);
    EXPECT_NE(file.find("_INDEX : 3,7\r\n"), std::string::npos) << file;
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE}));
}

TEST_F(FailedHitsTest, WithoutANewJobIdNothingIsMadeAndTheUserIsTold) {
    m_dialogs.Answer(IJobDialogs::kTimedOut);
    // The job log cannot take a new row once the first job has its id.
    const std::int32_t job = NewJob();
    m_db->execute("CREATE TRIGGER no_more_jobs BEFORE INSERT ON ArcJobLog BEGIN SELECT RAISE(ABORT, 'full'); END");
    ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")},
                                         {Request("A", CDownloadRequest::kDownloadRange, 1, 10)}));
    WaitDone(job);
    EXPECT_EQ(m_reservations.GetCount(), 0);
    bool told = false;
    for (const auto& shown : m_script.messages()) told = told || shown.prompt == CJobMangerWnd::kNoJobIdText;
    EXPECT_TRUE(told);
}

// --- a job's own arithmetic ----------------------------------------------------

TEST(DownloadJobCounts, TheEstimateAddsChosenHitsAndRangesWithAnEnd) {
    auto request = [](std::int32_t type, std::int32_t from, std::int32_t to, std::vector<std::int32_t> chosen) {
        CDownloadRequest r;
        r.m_nDownloadType = type;
        r.m_nFromIndex = from;
        r.m_nToIndex = to;
        r.m_pIndexes = std::move(chosen);
        return r;
    };
    CDownloadJob job(nullptr, 1, 1, {"A", "B", "C", "D", "E"}, {"", "", "", "", ""},
                     {request(3, 11, 25, {}), request(1, 3, 12, {3, 12}), request(2, 1, 4, {}),
                      request(3, 5, 0, {}), request(9, 1, 9, {})});
    EXPECT_EQ(job.EstimateCount(), 15 + 2 + 4);
}

TEST(DownloadJobCounts, RetryRequestsChooseExactlyEachSitesFailedHits) {
    CDownloadRequest range;
    range.m_nDownloadType = CDownloadRequest::kDownloadRange;
    range.m_nDetailNumType = CDownloadRequest::kDetailByList;
    range.m_nFromIndex = 1;
    range.m_nToIndex = 10;
    range.m_pSiteQuery = std::make_unique<CSiteQuery>(10);
    range.m_pSiteQuery->m_strCurDbName = "A";
    CDownloadJob job(nullptr, 1, 1, {"A", "B"}, {"", ""}, {range, range}, "http://paid/login");
    job.m_pFailCounts = {2, 0};
    job.m_pFailLists = {"3,7,", ""};
    const std::vector<CDownloadRequest> retry = job.BuildRetryRequests();
    ASSERT_EQ(retry.size(), 2u);
    EXPECT_EQ(retry[0].m_nDownloadType, CDownloadRequest::kDownloadChosen);
    EXPECT_EQ(retry[0].m_pIndexes, (std::vector<std::int32_t>{3, 7}));
    EXPECT_EQ(retry[0].m_nFromIndex, 3);
    EXPECT_EQ(retry[0].m_nToIndex, 7);
    EXPECT_EQ(retry[0].m_strLoginQuery, "http://paid/login");
    EXPECT_EQ(retry[0].m_nDetailNumType, CDownloadRequest::kDetailByList);
    EXPECT_EQ(retry[0].m_pSiteQuery->m_strCurDbName, "A");
    // A site without failures: chosen hits with none chosen, which download nothing.
    EXPECT_EQ(retry[1].m_nDownloadType, CDownloadRequest::kDownloadChosen);
    EXPECT_TRUE(retry[1].m_pIndexes.empty());
}

}  // namespace
