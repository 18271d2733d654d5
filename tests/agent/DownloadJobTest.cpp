// Download jobs end to end: the test server's sites, the test plug-in, the
// real data manager on a fresh database and the job queue's worker; what is
// fetched, what is stored and analysed, what the job-state window and the
// main program are told, and what becomes of failed hits.

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CDownloadJob.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/JobFileLock.h"
#include "agent/engine/ReservationFile.h"
#include "datamgr/core/global/MethodFrame.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"
#include "tests/agent/DownloadFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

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
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0) << "a cancelled job keeps nothing";
    EXPECT_TRUE(g_dbAdapter.OpenJobs().empty());
    EXPECT_TRUE(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job}).isNull());
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED}));
}

// A cancel that comes once the analysis has begun changes nothing of what
// the job tells: here the analysis gave up and the user cancels the running
// job while it asks about its failed hit. The main program is told the hits
// are kept, not that the job was cancelled.
TEST_F(DownloadJobTest, ACancelAfterTheAnalysisBeganEndsTheJobAsItsAnalysisWent) {
    struct Forget {
        ~Forget() { g_dbAdapter.ForgetOpenJobs(); }
    } forget;
    m_db->execute(
        "CREATE TRIGGER faulty_job BEFORE UPDATE OF collected_qty ON ArcJobLog "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    FailDetails({"A004"});
    std::int32_t running = 0;
    m_dialogs.WhileAsking([&] {
        running = m_manager.m_queue.GetRunningJobId();
        m_manager.OnCommand(velt::ID_JOB_CANCEL, running);
    });
    const std::int32_t job = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 4)});
    m_dialogs.WhileAsking({});
    EXPECT_EQ(running, job);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CPatentDBAdapter::KeptText("디스크 공간이 부족합니다."));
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
// for nothing) when a job starts: its entry in the file cannot be written,
// so nothing is fetched or staged (each hit would have met the same lock).
// The user is told it is the database, not the download, and every hit is
// offered again, none stored halfway, and nothing is kept.
TEST_F(DownloadJobTest, AJobThatMeetsTheLockThroughoutStagesNothingAndOffersEveryHitAgain) {
    (void)velt::mgr::busyRetryOptions();  // the process's limit is read once, here
    velt::db::setBusyRetryLimit(std::chrono::milliseconds(0));
    struct Restore {
        ~Restore() {
            velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
            g_dbAdapter.ForgetOpenJobs();
        }
    } restore;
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
    EXPECT_TRUE(Targets("/a/").empty()) << "nothing fetched for a file that takes no hit";
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 0);
    EXPECT_TRUE(g_dbAdapter.OpenJobs().empty()) << "nothing was staged to keep";
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CPatentDBAdapter::kBusyAtStartText);
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED}));
}

// What the file refuses is told as the file's refusal, before anything is
// fetched, and offered for no retry: a file system that keeps no record
// locks (without the job's lock another agent would take the job for one
// left running), a database file that is gone.
TEST_F(DownloadJobTest, AFileThatTakesNoJobIsToldBeforeAnythingIsFetched) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* told;
    };
    const Case cases[] = {
        {"no record locks", [] { velt::agent::testing::SetLockError(ENOLCK); }, CPatentDBAdapter::kNoJobLockText},
        {"no file", [&] { velt::testsupport::useAsDataSource(m_dbPath.parent_path() / "gone.db"); },
         CPatentDBAdapter::kNoFileText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_script.clearRecords();
        const std::int32_t job = NewJob();
        c.arrange();
        std::vector<CDownloadRequest> requests;
        requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, 3));
        ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")}, requests));
        WaitDone(job);
        velt::agent::testing::SetLockError(0);
        velt::testsupport::useAsDataSource(m_dbPath);
        ASSERT_EQ(m_script.messages().size(), 1u);
        EXPECT_EQ(m_script.messages()[0].prompt, c.told);
        EXPECT_TRUE(Targets("/a/").empty()) << "nothing fetched";
        EXPECT_TRUE(m_dialogs.Errors().empty()) << "no failed download offered";
        EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
        EXPECT_TRUE(g_dbAdapter.OpenJobs().empty());
    }
    EXPECT_EQ(m_main.Messages(),
              (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED, velt::WM_VELT_MAIN_JOB_CANCELED}));
}

// A hit the database refuses is no failed download: the user is told why
// the database did not take it, besides the question about failed hits.
TEST_F(DownloadJobTest, HitsTheDatabaseRefusesAreToldAsTheDatabasesRefusal) {
    m_db->execute("CREATE TRIGGER refuse_hits BEFORE INSERT ON AgtSearchResult WHEN NEW.appl_num = 'A002' "
                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_EQ(m_dialogs.Errors()[0].failed, 1);
    std::string told = CDownloadJob::kStoreFailedText;
    velt::text::replaceAll(told, "%%count%%", "1");
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, told + "\n디스크 공간이 부족합니다.");
}

// The subject of a job is deleted while the job downloads: its hits cannot
// be stored, and the job says so; the main program is not told it is done.
TEST_F(DownloadJobTest, ASubjectDeletedWhileItsJobDownloadsIsToldAndNotDone) {
    const std::int32_t job = NewJob();
    m_state.SetTextHook([&](std::int32_t, const std::string& text) {
        if (text != "3/3 다운로드중(A)") return;
        // The data manager's delete of the subject, from the main program.
        velt::db::Connection other(m_dbPath);
        other.execute("DELETE FROM ArcJobLog WHERE subject_id = ?", {m_subjectId});
        other.execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {m_subjectId});
    });
    std::vector<CDownloadRequest> requests;
    requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, 3));
    ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")}, requests));
    WaitDone(job);
    m_state.SetTextHook({});
    std::string told = CPatentDBAdapter::kSubjectGoneText;
    velt::text::replaceAll(told, "%%job%%", std::to_string(job));
    velt::text::replaceAll(told, "%%count%%", "3");
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, told);
    EXPECT_TRUE(m_dialogs.Errors().empty());
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED}));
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
        ~Forget() { g_dbAdapter.ForgetOpenJobs(); }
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
        g_dbAdapter.ForgetOpenJobs();
        m_manager.m_queue.StorePendingJobs();
    };
    // A start while the fault lasts names the job that cannot be stored.
    const CPatentDBAdapter::JobNote failing{
        nextJobId(), c.depth == 0 ? "레이저" : "하위 " + std::to_string(c.depth - 1), 3, "디스크 공간이 부족합니다."};
    std::vector<std::string> told{CPatentDBAdapter::KeptText(failing.reason)};

    const std::int32_t kept = nextJobId();
    m_db->execute("INSERT INTO FaultyJobs VALUES (?)", {kept});
    ASSERT_EQ(RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)}), kept);
    ASSERT_EQ(hitsOf(kept), 3);
    ASSERT_EQ(keptStored(), 0);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, told[0]);
    EXPECT_EQ(m_main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_KEPT})
        << "the main program is told the hits are collected, not stored, and not that the job was cancelled";

    if (c.agentEnds) {
        agentEnds();
        told.push_back(CPatentDBAdapter::FailingText({failing}));
        ASSERT_TRUE(PumpUntil([&] { return m_script.messages().size() == told.size(); }));
    }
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
    std::vector<std::string> prompts;
    for (const auto& shown : m_script.messages()) prompts.push_back(shown.prompt);
    EXPECT_EQ(prompts, told) << "the retries before a job say nothing";
}

INSTANTIATE_TEST_SUITE_P(
    AfterAFailedAnalysis, KeptHitsTest,
    ::testing::Values(KeptHitsCase{"AgentEnds", 0, true, 0, 0, true},
                      KeptHitsCase{"RetryFailsAgainPastTwentyIds", 0, false, 21, 1, false},
                      KeptHitsCase{"AgentEndsAndIdsPassTwenty", 0, true, 21, 1, false},
                      KeptHitsCase{"TwoLevelsDownAfterEightJobs", 2, true, 0, 8, true}),
    [](const ::testing::TestParamInfo<KeptHitsCase>& info) { return std::string(info.param.name); });

// A new agent's first pass stores every job that can be stored, even behind
// one whose analysis fails (it used to stop at that one, so that the sound
// job behind it waited for the next pass), and names the failing one to the
// user, with its subject, its count and why, at every start; its hits stay
// in the file for the next try.
TEST_F(DownloadJobTest, ANewAgentsFirstPassStoresEverySoundJobAndNamesTheOneThatFailsAtEachStart) {
    struct Forget {
        ~Forget() { g_dbAdapter.ForgetOpenJobs(); }
    } forget;
    m_db->execute("CREATE TABLE FaultyJobs (job_id INTEGER)");
    m_db->execute(
        "CREATE TRIGGER faulty_job BEFORE UPDATE OF collected_qty ON ArcJobLog "
        "WHEN OLD.job_id IN (SELECT job_id FROM FaultyJobs) BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    const auto nextJobId = [&] {
        return static_cast<std::int32_t>(Count("SELECT seq FROM sqlite_sequence WHERE name = 'ArcJobLog'") + 1);
    };
    // Both kept, the failing one first.
    const std::int32_t failing = nextJobId();
    m_db->execute("INSERT INTO FaultyJobs VALUES (?), (?)", {failing, failing + 1});
    ASSERT_EQ(RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)}), failing);
    const std::int32_t sound = RunJob({Request("A", CDownloadRequest::kDownloadRange, 4, 5)});
    ASSERT_EQ(sound, failing + 1);
    ASSERT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 2);
    m_db->execute("DELETE FROM FaultyJobs WHERE job_id = ?", {sound});
    m_script.clearRecords();
    const std::size_t noticesBefore = m_main.Count();

    const std::string named =
        CPatentDBAdapter::FailingText({{failing, "레이저", 3, "디스크 공간이 부족합니다."}});
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        // A new agent process: nothing of the one before.
        g_dbAdapter.ForgetOpenJobs();
        m_manager.m_queue.StorePendingJobs();
        ASSERT_TRUE(PumpUntil([&] { return m_script.messages().size() == static_cast<std::size_t>(start); }));
        EXPECT_EQ(m_script.messages().back().prompt, named);
        EXPECT_EQ(m_script.messages().back().icon(), velt::forms::vbExclamation);
        EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num IN ('A004', 'A005')",
                        {m_subjectId}),
                  2)
            << "the sound job behind the failing one is stored";
        EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {failing}), 3) << "its hits stay";
        EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {failing}), 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == noticesBefore + 1; }));
    EXPECT_EQ(m_main.Messages().back(), velt::WM_VELT_MAIN_JOB_DONE) << "the main program shows the stored job";
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
}

// A database made before the entries knew whether their job runs, and
// before the started jobs were kept: the first job the agent enters adds the
// column and the table, and an entry left there by an agent of before is
// stored as one that waits.
TEST_F(DownloadJobTest, AnOlderDatabaseGetsTheEntrysColumnAndTheStartedJobsFromTheFirstJob) {
    m_db->execute("DROP TABLE AgtPendingAnalysis");
    m_db->execute("DROP TABLE AgtJobStart");
    m_db->execute("CREATE TABLE AgtPendingAnalysis (job_id INTEGER PRIMARY KEY, estimated_qty INTEGER, "
                  "collected_qty INTEGER, job_desc TEXT COLLATE NOCASE, reg_date TEXT)");
    const std::int32_t before = NewJob();
    velt::testsupport::addSearchHit(*m_db, before, "OLD001");
    m_db->execute("INSERT INTO AgtPendingAnalysis (job_id, collected_qty, job_desc) VALUES (?, 1, 'OLD(query)')",
                  {before});

    const std::int32_t job = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 2)});
    EXPECT_EQ(Count("SELECT count(*) FROM pragma_table_info('AgtPendingAnalysis') WHERE name = 'running'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtJobStart WHERE job_id = ?", {job}), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {before}).toString(), "OLD(query)");
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_TRUE(m_script.messages().empty()) << "a job that waited is no job left running";
}

// --- how a job whose hits are staged can end ----------------------------------

// An agent in a process of its own on the database of the test that starts
// it: this test program again, running AgentChild.DISABLED_Run with its part
// in the environment (its own working folder, site server and windows). It
// reports on its standard output, each line after "agent: ": "paused" when
// its job reaches the state text it is to pause at (it then waits for a line
// on its standard input, or to be killed), and at its end each box it showed
// ("box " and the text, its line feeds as "\n") and each notice its main
// program got ("main " and the number), then "end".
constexpr const char* kAgentPart = "VELT_TEST_AGENT_PART";  // "job", or "pass" (the agent's start)
constexpr const char* kAgentDatabase = "VELT_TEST_AGENT_DATABASE";
constexpr const char* kAgentSubject = "VELT_TEST_AGENT_SUBJECT";
constexpr const char* kAgentJob = "VELT_TEST_AGENT_JOB";            // the job's id
constexpr const char* kAgentHits = "VELT_TEST_AGENT_HITS";          // the job brings hits 1 to this of site A
constexpr const char* kAgentPauseAt = "VELT_TEST_AGENT_PAUSE_AT";   // a state text of the job
constexpr const char* kAgentNoWait = "VELT_TEST_AGENT_NO_WAIT";     // its writers do not wait for a lock

std::string Escaped(std::string text) {
    velt::text::replaceAll(text, "\n", "\\n");
    return text;
}

class AgentChild : public DownloadFixture {};

TEST_F(AgentChild, DISABLED_Run) {
    const char* part = std::getenv(kAgentPart);
    if (!part) GTEST_SKIP() << "run by the tests of job endings";
    const auto say = [](const std::string& line) {
        std::printf("agent: %s\n", line.c_str());
        std::fflush(stdout);
    };
    UseDatabase(std::getenv(kAgentDatabase), std::atoi(std::getenv(kAgentSubject)));
    if (std::getenv(kAgentNoWait)) {
        (void)velt::mgr::busyRetryOptions();
        velt::db::setBusyRetryLimit(std::chrono::milliseconds(0));
    }
    if (std::string(part) == "pass") {
        // The pass of the agent's start, as its worker runs it.
        g_dbAdapter.AnalysePendingJobs(nullptr, true);
        TellPassNotes(true);
    } else {
        const std::string pauseAt = std::getenv(kAgentPauseAt) ? std::getenv(kAgentPauseAt) : "";
        m_state.SetTextHook([&](std::int32_t, const std::string& text) {
            if (text != pauseAt) return;
            say("paused");
            std::string line;
            std::getline(std::cin, line);
        });
        const std::int32_t job = std::atoi(std::getenv(kAgentJob));
        std::vector<CDownloadRequest> requests;
        requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, std::atoi(std::getenv(kAgentHits))));
        ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")}, requests));
        WaitDone(job);
        m_state.SetTextHook({});
    }
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const auto& shown : m_script.messages()) say("box " + Escaped(shown.prompt));
    for (const velt::win::UINT notice : m_main.Messages()) say("main " + std::to_string(notice));
    say("end");
}

class AgentProcess {
public:
    explicit AgentProcess(const std::map<std::string, std::string>& part) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : part) env.insert(QString::fromStdString(name), QString::fromStdString(value));
        // The child's own test folder inside this test's, so that a child
        // killed on purpose leaves nothing once this test's folder goes.
        if (const char* home = std::getenv("VELT_HOME"))
            env.insert(QStringLiteral("TMPDIR"),
                       QString::fromStdString(std::filesystem::path(home).parent_path().string()));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/proc/self/exe"),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=AgentChild.DISABLED_Run")});
    }
    ~AgentProcess() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished();
    }
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    // Reads the agent's report up to `line`; false when it ended first or a
    // minute passed.
    bool WaitFor(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            while (m_process.canReadLine()) {
                const std::string read = m_process.readLine().trimmed().toStdString();
                static const std::string kPrefix = "agent: ";
                if (read.rfind(kPrefix, 0) != 0) continue;
                const std::string said = read.substr(kPrefix.size());
                if (said.rfind("box ", 0) == 0) m_boxes.push_back(said.substr(4));
                if (said.rfind("main ", 0) == 0) m_notices.push_back(static_cast<unsigned>(std::stoul(said.substr(5))));
                if (said == line) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning &&
                !m_process.canReadLine())
                return false;
        }
    }
    void Go() {
        m_process.write("go\n");
        m_process.waitForBytesWritten();
    }
    // kill -9.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Its report and its end; true when it ended well.
    bool Finish() {
        const bool reported = WaitFor("end");
        m_process.waitForFinished(60000);
        return reported && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    std::vector<std::string> m_boxes;  // line feeds as "\n"
    std::vector<unsigned> m_notices;

private:
    QProcess m_process;
};

enum class Ending {
    NextJob,                // its end meets another program's lock; the agent's next job stores them
    AgentEnds,              // the same, then the agent ends; the next agent's start stores them
    KillAfterDownload,      // kill -9 after the download, at "분석중.."
    CleanUpOfAnotherAgent,  // another agent's clean-up, 21 ids later, while it downloads
    PassLosesTheRace,       // another agent's pass while its end waits for a lock
};
struct EndingCase {
    const char* name;
    Ending ending;
    friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
};

class JobEndingsTest : public DownloadFixture, public ::testing::WithParamInterface<EndingCase> {
protected:
    ~JobEndingsTest() override {
        velt::db::setBusyRetryObserver({});
        velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
        g_dbAdapter.ForgetOpenJobs();
    }

    std::map<std::string, std::string> Part(const std::string& part, std::int32_t job = 0, int hits = 0,
                                            const std::string& pauseAt = {}) {
        std::map<std::string, std::string> env = {{kAgentPart, part},
                                                  {kAgentDatabase, m_dbPath.string()},
                                                  {kAgentSubject, std::to_string(m_subjectId)},
                                                  {kAgentJob, std::to_string(job)},
                                                  {kAgentHits, std::to_string(hits)}};
        if (!pauseAt.empty()) env[kAgentPauseAt] = pauseAt;
        return env;
    }
    std::int64_t Staged(std::int32_t job) { return Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}); }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (const auto& shown : m_script.messages()) out.push_back(shown.prompt);
        return out;
    }
    // Every hit of site A from 1 to `hits` stored once in the subject, with
    // the job's count, and nothing of the job left waiting.
    void ExpectStoredOnce(std::int32_t job, int hits) {
        for (int i = 1; i <= hits; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "A%03d", i);
            EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = ?", {m_subjectId, number}),
                      1)
                << number;
        }
        EXPECT_EQ(Count("SELECT coalesce(collected_qty, -1) FROM ArcJobLog WHERE job_id = ?", {job}), hits);
        EXPECT_EQ(Staged(job), 0);
        EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}), 0);
    }
    // This agent's start: its worker's first pass.
    void AgentStarts() {
        const std::size_t notices = m_main.Count();
        m_manager.m_queue.StorePendingJobs();
        EXPECT_TRUE(PumpUntil([&] { return m_main.Count() > notices; }));
    }
};

TEST_P(JobEndingsTest, EveryHitIsStoredOnceAndTheUserToldTheTruth) {
    const std::string analysing = LoadResString(145);
    // Kept for the one reason that was true: another program held the file.
    const std::string lockHeld = CPatentDBAdapter::ReasonText(2, "database is locked");
    const auto kept = Escaped(CPatentDBAdapter::KeptText(lockHeld));
    const auto recovered = [&](std::int32_t job, int hits) {
        return CPatentDBAdapter::RecoveredText({{job, "레이저", hits, ""}});
    };
    using Notices = std::vector<velt::win::UINT>;
    std::optional<velt::db::Connection> holder;
    const auto hold = [&] {
        holder.emplace(m_dbPath);
        holder->execute("BEGIN IMMEDIATE");
    };
    const auto release = [&] {
        if (!holder) return;
        holder->rollback();
        holder.reset();
    };

    switch (GetParam().ending) {
        case Ending::NextJob: {
            (void)velt::mgr::busyRetryOptions();
            velt::db::setBusyRetryLimit(std::chrono::milliseconds(0));
            m_state.SetTextHook([&](std::int32_t, const std::string& text) {
                if (text == analysing && !holder) hold();
            });
            const std::int32_t job = RunJob({Request("A", CDownloadRequest::kDownloadRange, 1, 3)});
            m_state.SetTextHook({});
            release();
            velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
            EXPECT_EQ(Staged(job), 3);
            EXPECT_EQ(Prompts(), Strings{CPatentDBAdapter::KeptText(lockHeld)});
            EXPECT_EQ(m_main.Messages(), Notices{velt::WM_VELT_MAIN_JOB_KEPT});
            RunJob({Request("A", CDownloadRequest::kDownloadRange, 4, 5)});
            ExpectStoredOnce(job, 3);
            EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 5);
            EXPECT_EQ(Prompts(), Strings{CPatentDBAdapter::KeptText(lockHeld)}) << "kept hits stored say nothing";
            EXPECT_EQ(m_main.Messages(),
                      (Notices{velt::WM_VELT_MAIN_JOB_KEPT, velt::WM_VELT_MAIN_JOB_DONE, velt::WM_VELT_MAIN_JOB_DONE}));
            break;
        }
        case Ending::AgentEnds: {
            const std::int32_t job = NewJob();
            std::map<std::string, std::string> part = Part("job", job, 3, analysing);
            part[kAgentNoWait] = "1";
            AgentProcess agent(part);
            ASSERT_TRUE(agent.WaitFor("paused"));
            hold();
            agent.Go();
            ASSERT_TRUE(agent.Finish());
            release();
            EXPECT_EQ(agent.m_boxes, Strings{kept});
            EXPECT_EQ(agent.m_notices, std::vector<unsigned>{velt::WM_VELT_MAIN_JOB_KEPT});
            EXPECT_EQ(Staged(job), 3);
            AgentStarts();
            ExpectStoredOnce(job, 3);
            EXPECT_EQ(Prompts(), Strings{recovered(job, 3)});
            EXPECT_EQ(m_main.Messages(), Notices{velt::WM_VELT_MAIN_JOB_DONE});
            break;
        }
        case Ending::KillAfterDownload: {
            const std::int32_t job = NewJob();
            AgentProcess agent(Part("job", job, 3, analysing));
            ASSERT_TRUE(agent.WaitFor("paused"));
            agent.Kill();
            EXPECT_EQ(Staged(job), 3);
            AgentStarts();
            ExpectStoredOnce(job, 3);
            EXPECT_EQ(Prompts(), Strings{recovered(job, 3)});
            EXPECT_EQ(m_main.Messages(), Notices{velt::WM_VELT_MAIN_JOB_DONE});
            break;
        }
        case Ending::CleanUpOfAnotherAgent: {
            const std::int32_t job = NewJob();
            AgentProcess agent(Part("job", job, 25, "13/25 다운로드중(A)"));
            ASSERT_TRUE(agent.WaitFor("paused"));
            ASSERT_EQ(Staged(job), 12);
            // This agent stores a job 21 ids later: its analysis clears the
            // abandoned hits of the jobs 20 ids and more before it.
            for (int i = 0; i < 21; ++i) NewJob();
            const std::int32_t other = RunJob({Request("B", CDownloadRequest::kDownloadRange, 1, 4)});
            EXPECT_GT(other, job + 20);
            EXPECT_EQ(Staged(job), 12) << "the clean-up spares a running job";
            agent.Go();
            ASSERT_TRUE(agent.Finish());
            EXPECT_TRUE(agent.m_boxes.empty());
            EXPECT_EQ(agent.m_notices, std::vector<unsigned>{velt::WM_VELT_MAIN_JOB_DONE});
            ExpectStoredOnce(job, 25);
            EXPECT_TRUE(Prompts().empty());
            EXPECT_EQ(m_main.Messages(), Notices{velt::WM_VELT_MAIN_JOB_DONE});
            break;
        }
        case Ending::PassLosesTheRace: {
            // This agent's job ends while another program holds the write
            // lock; inside its wait another agent starts and runs its pass,
            // then the lock goes.
            const std::int32_t job = NewJob();
            const auto entered = [&] {
                velt::db::Connection look(m_dbPath);
                return look.scalar("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}).toInt64() > 0;
            };
            std::optional<AgentProcess> other;
            bool otherEnded = false;
            // A job entered only at its end is entered once the lock first
            // goes: the lock is taken again then, so that the other agent's
            // pass falls inside the wait of the job's own analysis.
            std::thread retake;
            std::optional<velt::db::Connection> retaken;
            velt::db::setBusyRetryObserver([&](int, const velt::db::DbError&) {
                if (other) return;
                const bool isEntered = entered();
                release();
                if (retaken) {
                    retaken->rollback();
                    retaken.reset();
                }
                if (!isEntered) {
                    if (!retake.joinable())
                        retake = std::thread([&] {
                            velt::db::Connection conn(m_dbPath);
                            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                            while (conn.scalar("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job})
                                           .toInt64() == 0 &&
                                   std::chrono::steady_clock::now() < deadline)
                                std::this_thread::yield();
                            conn.execute("BEGIN IMMEDIATE");
                            retaken.emplace(std::move(conn));
                        });
                    return;
                }
                other.emplace(Part("pass"));
                otherEnded = other->Finish();
            });
            m_state.SetTextHook([&](std::int32_t id, const std::string& text) {
                if (id == job && text == analysing) hold();
            });
            std::vector<CDownloadRequest> requests;
            requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, 3));
            ASSERT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")}, requests));
            WaitDone(job);
            m_state.SetTextHook({});
            velt::db::setBusyRetryObserver({});
            if (retake.joinable()) retake.join();
            ASSERT_TRUE(other) << "the other agent ran inside the wait";
            EXPECT_TRUE(otherEnded);
            EXPECT_TRUE(other->m_boxes.empty());
            EXPECT_TRUE(other->m_notices.empty());
            ExpectStoredOnce(job, 3);
            EXPECT_TRUE(Prompts().empty()) << "no \"kept\" over stored hits";
            EXPECT_EQ(m_main.Messages(), Notices{velt::WM_VELT_MAIN_JOB_DONE});
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    OfAJobWithStagedHits, JobEndingsTest,
    ::testing::Values(EndingCase{"NextJob", Ending::NextJob}, EndingCase{"AgentEnds", Ending::AgentEnds},
                      EndingCase{"KillAfterDownload", Ending::KillAfterDownload},
                      EndingCase{"CleanUpOfAnotherAgent", Ending::CleanUpOfAnotherAgent},
                      EndingCase{"PassLosesTheRace", Ending::PassLosesTheRace}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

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
