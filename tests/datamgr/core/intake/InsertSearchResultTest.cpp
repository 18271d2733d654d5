// One hit of a search job stored as a raw row of its job.

#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/com/VeltAgentMgr.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/com/ComPtr.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Testing.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/OtherTool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace velt::mgr::intake;
using namespace velt::mgr::intake::test;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

class InsertSearchResultTest : public IntakeTest {};

SearchHit numbered(const std::string& applNum) {
    SearchHit hit;
    hit.applNum = applNum;
    return hit;
}

TEST_F(InsertSearchResultTest, StoresEveryColumnTreatedAndTrimmed) {
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.url = "http://x/1";
    hit.applNum = " KR10-2001-0001 ";
    hit.applDate = "2001-01-02";
    hit.priorityNums = "JP1$JP2";
    hit.priorityDates = "2000-01-01$2000-02-02";
    hit.patentClass = "11";
    hit.title = "Kim's cell";
    hit.inventors = "Kim$Lee";
    hit.assignee = "A Corp$B Inc";
    hit.ipc = "C12N 15/00$A61K 9/20";
    hit.publicNum = "KR1";
    hit.publicDate = "2002-01-01";
    hit.annoNum = "KR2";
    hit.annoDate = "2003-01-01";
    hit.regNum = "KR3";
    hit.regDate = "2004-01-01";
    hit.families = "US1$JP2";
    hit.abstract = "An abstract";
    hit.citationsUs = "*US5$*US6";
    hit.citationsOther = "*JP7";
    hit.claimScope = "1. A claim";
    hit.usCodes = "435/6$536/23";
    hit.inventorsCountry = "KR$others";
    hit.assigneesCountry = "KR$JP";
    hit.fi = "F1$F2";
    hit.rv1 = "1";
    hit.rv2 = "two";
    hit.rv3 = "three";
    hit.rv4 = "four";
    hit.rv5 = "five";
    std::string msg;
    ASSERT_EQ(deliver(job, hit, &msg), 1);
    EXPECT_EQ(msg, "Succeed in InsertSearchResult");

    const auto stored = rows(
        "SELECT job_id,url,appl_num,appl_date,priority_nums,priority_dates,patent_class,title,inventors,"
        "inventors_country,assignees,assignees_country,ipc,public_num,public_date,anno_num,anno_date,reg_num,"
        "reg_date,families,abstract,citations_us,citations_other,claim_scope,uscodes,fi,rv1,rv2,rv3,rv4,rv5,"
        "exist_flag,site_from,origin_num FROM AgtSearchResult");
    ASSERT_EQ(stored.size(), 1u);
    const Row expected = {job,
                          "http://x/1",
                          "KR10-2001-0001",
                          "2001-01-02",
                          "JP1|JP2",
                          "2000-01-01|2000-02-02",
                          "11",
                          "Kim's cell",
                          "Kim|Lee",
                          "KR|",
                          "A Corp|B Inc",
                          "KR|JP",
                          "C12N 15/00|A61K 9/20",
                          "KR1",
                          "2002-01-01",
                          "KR2",
                          "2003-01-01",
                          "KR3",
                          "2004-01-01",
                          "US1|JP2",
                          "An abstract",
                          "US5|US6",
                          "JP7",
                          "1. A claim",
                          "435/6|536/23",
                          "F1|F2",
                          "1",
                          "two",
                          "three",
                          "four",
                          "five",
                          0,
                          Variant::null(),
                          Variant::null()};
    EXPECT_EQ(stored[0], expected) << describe(stored);
}

TEST_F(InsertSearchResultTest, StoresBlankValuesAsNull) {
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.applNum = "KR1";
    hit.title = "   ";
    hit.priorityNums = " - ";
    ASSERT_EQ(deliver(job, hit), 1);
    const auto stored = rows("SELECT url,title,priority_nums,abstract FROM AgtSearchResult");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], (Row{Variant::null(), Variant::null(), Variant::null(), Variant::null()}));
}

// The hits' pages do not stay in the connection's cache: after any call it
// holds at most the few MB a hit's store gives back beyond, however many
// hits came, also after a call that failed. The cache's size, which the
// connection works with otherwise (the charts' joins), stays as it is.
TEST_F(InsertSearchResultTest, HitsLeaveLittleOfTheirPagesInTheConnectionsCache) {
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, numbered("KR1")), 1);
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    const Variant usual = conn.scalar("PRAGMA main.cache_size");
    EXPECT_NE(usual, Variant(-2048));
    constexpr std::int64_t kBound = 2048 * 1024;
    std::int64_t most = 0;
    // Some 5 MB of hits, each with an abstract of 40 KB.
    for (int i = 0; i < 120; ++i) {
        SearchHit hit = numbered("KR" + std::to_string(100 + i));
        hit.abstract = std::string(40000, static_cast<char>('a' + i % 26));
        ASSERT_EQ(deliver(job, hit), 1);
        most = std::max(most, conn.pageCacheBytes());
    }
    EXPECT_LE(most, kBound + 256 * 1024);
    EXPECT_EQ(conn.scalar("PRAGMA main.cache_size"), usual);

    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON AgtSearchResult BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(deliver(job, numbered("KR3")), 4);
    EXPECT_LE(conn.pageCacheBytes(), kBound + 256 * 1024);
    EXPECT_EQ(conn.scalar("PRAGMA main.cache_size"), usual);
}

TEST_F(InsertSearchResultTest, EmptiesTheCallersLoneDashPriorityList) {
    const std::int32_t job = addJob(m_tree.grandchild);
    // Through the agent's method: the caller's own string is emptied.
    const auto agent = velt::com::ComPtr<velt::mgr::VeltAgentMgr>::attach(new velt::mgr::VeltAgentMgr());
    velt::com::BStr msg = velt::com::BStr::allocLength(1000);
    std::int32_t jobId = job;
    velt::com::BStr e, num = velt::com::BStr::fromUtf8("KR1"), dash = velt::com::BStr::fromUtf8(" - "),
                       title = velt::com::BStr::fromUtf8("T");
    velt::com::BStr a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
        a23, a24, a25, a26;
    std::int16_t status = 0;
    ASSERT_EQ(
        agent->InsertSearchResult(msg, jobId, e, num, a1, dash, a2, a3, title, a4, a5, a6, a7, a8, a9, a10, a11, a12,
                                  a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, &status),
        velt::com::S_OK);
    ASSERT_EQ(status, 1);
    EXPECT_EQ(msg.toUtf8(), "Succeed in InsertSearchResult");
    EXPECT_EQ(dash.toUtf8(), "");
    EXPECT_EQ(title.toUtf8(), "T");
    EXPECT_EQ(num.toUtf8(), "KR1");
}

TEST_F(InsertSearchResultTest, SameHitTwiceGivesTwoRows) {
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR1", "T"), 1);
    ASSERT_EQ(deliver(job, "KR1", "T"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), Variant(2));
}

struct JobIdCase {
    const char* name;
    std::int32_t jobId;
};

class NoJobTest : public IntakeTest, public ::testing::WithParamInterface<JobIdCase> {};

TEST_P(NoJobTest, StoresNothingAndSucceeds) {
    std::string msg;
    EXPECT_EQ(deliver(GetParam().jobId, "KR1", "T"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
    deliver(GetParam().jobId, SearchHit{}, &msg);
    EXPECT_EQ(msg, "Succeed in InsertSearchResult");
}

INSTANTIATE_TEST_SUITE_P(JobIds, NoJobTest, ::testing::Values(JobIdCase{"Zero", 0}, JobIdCase{"Negative", -3}),
                         [](const ::testing::TestParamInfo<JobIdCase>& info) { return std::string(info.param.name); });

TEST_F(InsertSearchResultTest, FailureGivesFourWithCarriageReturnAndStoresNothing) {
    const std::int32_t job = addJob(m_tree.grandchild);
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON AgtSearchResult BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string msg;
    EXPECT_EQ(deliver(job, numbered("KR1"), &msg), 4);
    EXPECT_EQ(msg, "Error in InsertSearchResult\rrefused");
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
}

TEST_F(InsertSearchResultTest, MissingDataSourceGivesFour) {
    const std::int32_t job = addJob(m_tree.grandchild);
    velt::testsupport::useAsDataSource(m_home.file("missing.db"));
    velt::mgr::resetModuleState();
    std::string msg;
    m_script.answer(velt::forms::vbCancel);  // the connection box: Cancel
    EXPECT_EQ(deliver(job, numbered("KR1"), &msg), 4);
    EXPECT_EQ(msg.rfind("Error in InsertSearchResult\r", 0), 0u) << msg;
}

// Another program holds the write lock for longer than one busy wait (a long
// analysis or merge): the hit waits it out and is stored, not lost.
class BusyDatabaseTest : public InsertSearchResultTest {
protected:
    void SetUp() override {
        InsertSearchResultTest::SetUp();
        job = addJob(m_tree.grandchild);
        velt::mgr::EnsureDatabase();
        (void)velt::mgr::busyRetryOptions();  // the process's limit is read once, here
        // Each attempt gives up at once, so the test waits for nothing.
        velt::mgr::sharedConn().conn().setBusyTimeout(std::chrono::milliseconds(0));
        holder.emplace(dbPath());
        holder->begin();
        holder->execute("UPDATE ArcJobLog SET job_desc = 'a long job' WHERE job_id = ?", {job});
    }
    void TearDown() override {
        velt::db::setBusyRetryObserver({});
        velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
        holder.reset();
        InsertSearchResultTest::TearDown();
    }

    std::int32_t job = 0;
    std::optional<velt::db::Connection> holder;  // another program
};

TEST_F(BusyDatabaseTest, AHitWaitsOutAnotherProgramsLongWrite) {
    int busy = 0;
    velt::db::setBusyRetryObserver([&](int failed, const velt::db::DbError&) {
        busy = failed;
        if (failed == 3) holder->commit();  // the long job ends
    });
    std::string msg;
    EXPECT_EQ(deliver(job, numbered("KR1"), &msg), 1) << msg;
    EXPECT_EQ(busy, 3);
    EXPECT_EQ(value("SELECT appl_num FROM AgtSearchResult WHERE job_id = ?", {job}), Variant("KR1"));
}

// A hit the caller is done with (the agent's method hands over its texts)
// is stored whole after retries: the values bound again are the first
// try's, not the texts left in the hit.
TEST_F(BusyDatabaseTest, AHitWhoseTextsAreTakenIsStoredWholeAfterRetries) {
    int busy = 0;
    velt::db::setBusyRetryObserver([&](int failed, const velt::db::DbError&) {
        busy = failed;
        if (failed == 2) holder->commit();
    });
    SearchHit hit = numbered("KR10-2001-0001");
    hit.title = std::string(200, 'c') + " cell";
    hit.abstract = " an abstract long enough to live outside the string itself ";
    hit.priorityNums = " - ";
    std::string msg;
    EXPECT_EQ(InsertSearchResult(msg, job, std::move(hit)), 1) << msg;
    EXPECT_EQ(busy, 2);
    EXPECT_EQ(hit.priorityNums, "");  // the lone dash comes back emptied
    velt::db::Recordset rs(db(), "SELECT appl_num, title, abstract, priority_nums FROM AgtSearchResult WHERE job_id = ?",
                           {job});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[0].toString(), "KR10-2001-0001");
    EXPECT_EQ(rs[1].toString(), std::string(200, 'c') + " cell");
    EXPECT_EQ(rs[2].toString(), "an abstract long enough to live outside the string itself");
    EXPECT_TRUE(rs[3].isNull());
}

// Another tool (Python's sqlite3, a process of its own, its own conflict
// clause) holds the write lock when the agent's method hands over a hit: the
// hit waits its turn on the lock and is stored whole, beside the tool's row.
TEST_F(InsertSearchResultTest, AHandedOverHitQueuesBehindAnotherToolsWrite) {
    const std::int32_t job = addJob(m_tree.grandchild);
    std::thread tool([&] {
        velt::testsupport::runOtherTool(dbPath(), home().root(),
                                        "import time\n"
                                        "db.execute('BEGIN IMMEDIATE')\n"
                                        "db.execute(\"INSERT OR REPLACE INTO AgtSearchResult(job_id, appl_num, title, "
                                        "exist_flag) VALUES(" +
                                            std::to_string(job) +
                                            ", 'PY-1', 'from the tool', 0)\")\n"
                                            "open(sys.argv[1] + '.holding', 'w').close()\n"
                                            "time.sleep(1.5)\n"
                                            "db.execute('COMMIT')\n");
    });
    const std::filesystem::path marker = dbPath().string() + ".holding";
    for (int i = 0; i < 600 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the tool never took the lock";

    const auto agent = velt::com::ComPtr<velt::mgr::VeltAgentMgr>::attach(new velt::mgr::VeltAgentMgr());
    velt::com::BStr msg = velt::com::BStr::allocLength(1000);
    std::int32_t jobId = job;
    velt::com::BStr num = velt::com::BStr::fromUtf8("KR10-2001-0001");
    velt::com::BStr title = velt::com::BStr::fromUtf8(std::string(300, 'c') + " 전지");
    velt::com::BStr dash = velt::com::BStr::fromUtf8(" - ");
    velt::com::BStr e[27];
    std::int16_t status = 0;
    const auto hr = agent->InsertSearchResult(msg, jobId, e[0], num, e[1], dash, e[2], e[3], title, e[4], e[5], e[6],
                                              e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15], e[16], e[17],
                                              e[18], e[19], e[20], e[21], e[22], e[23], e[24], e[25], e[26], &status);
    tool.join();
    EXPECT_EQ(hr, velt::com::S_OK);
    EXPECT_EQ(status, 1) << msg.toUtf8();
    EXPECT_EQ(dash.toUtf8(), "");  // the lone dash comes back emptied
    velt::db::Recordset rs(db(), "SELECT appl_num, title, priority_nums FROM AgtSearchResult WHERE job_id = ? ORDER BY appl_num",
                           {job});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[0].toString(), "KR10-2001-0001");
    EXPECT_EQ(rs[1].toString(), std::string(300, 'c') + " 전지");
    EXPECT_TRUE(rs[2].isNull());
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[0].toString(), "PY-1");
}

TEST_F(BusyDatabaseTest, AfterTheRetryLimitTheFailureIsReported) {
    velt::db::setBusyRetryLimit(std::chrono::milliseconds(0));
    std::string msg;
    EXPECT_EQ(deliver(job, numbered("KR1"), &msg), 4);
    EXPECT_EQ(msg, "Error in InsertSearchResult\rdatabase is locked");
    holder->rollback();
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
}

// The analyst opens another database (or saves under another name) while
// the agent stores hits, and another program holds the write lock so that
// the hits are retried meanwhile. The registered file changes between two
// attempts of one call, and back again during a later call: each hit is
// stored in the file that was registered when its call began, and the
// connection a retry works with is never replaced under it. Both roads: the
// procedure itself and the agent's component method (which follows the data
// source before the call).
struct Road {
    const char* name;
    std::int16_t (*store)(std::int32_t job, const std::string& applNum);
};

std::int16_t throughTheProcedure(std::int32_t job, const std::string& applNum) {
    std::string msg;
    SearchHit hit = numbered(applNum);
    return InsertSearchResult(msg, job, hit);
}

std::int16_t throughTheAgentsMethod(std::int32_t job, const std::string& applNum) {
    const auto agent = velt::com::ComPtr<velt::mgr::VeltAgentMgr>::attach(new velt::mgr::VeltAgentMgr());
    velt::com::BStr msg = velt::com::BStr::allocLength(1000);
    std::int32_t jobId = job;
    velt::com::BStr num = velt::com::BStr::fromUtf8(applNum);
    velt::com::BStr e[30];
    std::int16_t status = 0;
    const auto hr = agent->InsertSearchResult(
        msg, jobId, e[0], num, e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14],
        e[15], e[16], e[17], e[18], e[19], e[20], e[21], e[22], e[23], e[24], e[25], e[26], e[27], e[28], &status);
    return hr == velt::com::S_OK ? status : std::int16_t(-99);
}

class MovingDataSourceTest : public BusyDatabaseTest, public ::testing::WithParamInterface<Road> {
protected:
    // Another database file with the same job.
    void SetUp() override {
        BusyDatabaseTest::SetUp();
        other = home().file("other.db");
        velt::testsupport::newAnalysisDatabase(other);
        velt::testsupport::useAsDataSource(dbPath());
        otherHolder.emplace(other);
    }
    void TearDown() override {
        otherHolder.reset();
        BusyDatabaseTest::TearDown();
    }
    static std::vector<std::string> storedIn(const std::filesystem::path& file) {
        velt::db::Connection conn(file);
        velt::db::Recordset rs(conn, "SELECT appl_num FROM AgtSearchResult ORDER BY appl_num");
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs[0].toString());
        return out;
    }
    // While the call waits for the lock: at its first busy failure the data
    // source moves to `moveTo`, at its second the lock is let go.
    void moveDuringTheCall(const std::filesystem::path& moveTo, velt::db::Connection& lockHolder) {
        velt::db::setBusyRetryObserver([this, moveTo, &lockHolder](int failed, const velt::db::DbError&) {
            if (failed == 1) velt::testsupport::useAsDataSource(moveTo);
            if (failed == 2) lockHolder.commit();
        });
    }

    std::filesystem::path other;
    std::optional<velt::db::Connection> otherHolder;  // another program on the other file
};

TEST_P(MovingDataSourceTest, EveryHitLandsInTheFileRegisteredWhenItsCallBegan) {
    const auto store = GetParam().store;
    // A: registered and locked; the source moves to B during the call.
    moveDuringTheCall(other, *holder);
    EXPECT_EQ(store(job, "A-1"), 1);
    // B is registered now.
    velt::db::setBusyRetryObserver({});
    EXPECT_EQ(store(job, "B-1"), 1);
    EXPECT_TRUE(std::filesystem::equivalent(sharedConn().file(), other));
    sharedConn().conn().setBusyTimeout(std::chrono::milliseconds(0));
    // B locked; the source moves back to A during the call.
    otherHolder->begin();
    moveDuringTheCall(dbPath(), *otherHolder);
    EXPECT_EQ(store(job, "B-2"), 1);
    velt::db::setBusyRetryObserver({});
    EXPECT_EQ(store(job, "A-2"), 1);

    EXPECT_EQ(storedIn(dbPath()), (std::vector<std::string>{"A-1", "A-2"}));
    EXPECT_EQ(storedIn(other), (std::vector<std::string>{"B-1", "B-2"}));
}

INSTANTIATE_TEST_SUITE_P(Roads, MovingDataSourceTest,
                         ::testing::Values(Road{"Procedure", throughTheProcedure},
                                           Road{"AgentsMethod", throughTheAgentsMethod}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velt::mgr::intake::test
