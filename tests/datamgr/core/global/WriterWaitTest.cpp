// The writers of many rows wait out another program's write lock: held for a
// while longer than their connection's busy timeout (shortened here so that
// the test waits a second, not the 40 seconds of a real download), the unit
// is begun again until it gets the lock, the progress bar says that it
// waits, and the work is done whole. Past the retry limit the failure
// reaches the caller and nothing is written.

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/global/WriterWait.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/SearchHitStaging.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/BusyRetry.h"
#include "tests/support/CheckpointLockHolder.h"
#include "tests/support/DataManagerTest.h"
#include "tests/support/WriteLockHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velt::mgr::test {
namespace {

using namespace std::chrono_literals;
using velt::testsupport::WriteLockHolder;

// Held for this long; the writer's busy timeout is much shorter (and a
// slice of the wait shorter still).
constexpr auto kHold = 1200ms;
constexpr auto kBusyTimeout = 150ms;
static_assert(kBusyTimeout < kHold);

class WriterWaitTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        EnsureDatabase();
        sharedConn().conn().setBusyTimeout(kBusyTimeout);
        ShowProgress(-1);
    }
    void TearDown() override {
        CloseProgress();
        velt::db::setBusyRetryLimit(velt::db::kDefaultBusyRetryLimit);
        velt::db::setBusyRetryObserver({});
        velt::db::setBackgroundCheckpointPages(velt::db::kDefaultBackgroundCheckpointPages);
        DataManagerTest::TearDown();
    }
    static std::string progressText() {
        const ProgressBarControl* bar = currentProgressBar();
        return bar ? bar->get_Text() : std::string("(no bar)");
    }
};

// A unit of writes begun while another program holds the lock: its BEGIN
// waits in slices, the bar says so, and the unit then runs whole.
TEST_F(WriterWaitTest, AUnitWaitsShowsItAndRunsWhole) {
    const std::int32_t subject = addSubject("S");
    {
        WriteLockHolder other(dbPath(), kHold);
        WorkScope unit(sharedConn().conn());
        sharedConn().execute("UPDATE ArcSubjectTree SET subject_name = 'renamed' WHERE subject_id = ?", {subject});
        unit.commit();
        EXPECT_GE(other.retries(), 2);
        for (const std::string& text : other.progressTexts()) EXPECT_EQ(text, kWaitingForWriterText);
    }
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {subject}), "renamed");
    // The wait is over: the bar says nothing more, and the connection has
    // its own busy timeout back.
    EXPECT_EQ(progressText(), "");
    EXPECT_EQ(sharedConn().conn().busyTimeout(), kBusyTimeout);
}

// Another program has committed a large transaction and its checkpoint is
// still copying it into the file: a unit may not append to that log, so
// its BEGIN waits for the copy in the same slices as for another program's
// writer, the bar says so between them (the windows repainted), and the
// unit then runs whole on a log started over.
TEST_F(WriterWaitTest, AUnitWaitsForAnotherProgramsCopyShowsItAndRunsWhole) {
    velt::db::setBackgroundCheckpointPages(100);
    const std::int32_t subject = addSubject("S");
    std::vector<std::string> texts;
    velt::db::setBusyRetryObserver([&](int, const velt::db::DbError&) { texts.push_back(progressText()); });
    {
        velt::testsupport::CheckpointLockHolder copying(dbPath());
        // The other program's large commit, which its copy holds.
        velt::db::Connection other(dbPath());
        other.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
        other.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO Bulk (body) SELECT randomblob(3000) FROM n");
        std::thread copied([&] {
            std::this_thread::sleep_for(900ms);
            copying.release();
        });
        WorkScope unit(sharedConn().conn());
        sharedConn().execute("UPDATE ArcSubjectTree SET subject_name = 'renamed' WHERE subject_id = ?", {subject});
        unit.commit();
        copied.join();
    }
    EXPECT_GE(texts.size(), 2u) << "the unit did not wait for the copy";
    for (const std::string& text : texts) EXPECT_EQ(text, kWaitingForWriterText);
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {subject}), "renamed");
    EXPECT_EQ(progressText(), "");
    EXPECT_EQ(sharedConn().conn().busyTimeout(), kBusyTimeout);
}

TEST_F(WriterWaitTest, PastTheLimitTheFailureReachesTheCallerAndNothingIsBegun) {
    velt::db::setBusyRetryLimit(300ms);
    WriteLockHolder other(dbPath(), kHold);
    try {
        WorkScope unit(sharedConn().conn());
        ADD_FAILURE() << "the unit began";
    } catch (const velt::db::DbError& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    EXPECT_FALSE(sharedConn().inTransaction());
    EXPECT_EQ(progressText(), "");
    EXPECT_EQ(sharedConn().conn().busyTimeout(), kBusyTimeout);
}

// Each writer of many rows of the core, with another program's lock held
// while it runs: it waits, and its work is there afterwards.
TEST_F(WriterWaitTest, EveryCoreWriterWaitsOutAnotherProgramsLock) {
    const std::int32_t top = addSubject("Top");
    const std::int32_t doomed = addSubject("Doomed", top);
    addPatent(doomed, top, "KR-9");
    const std::int32_t target = addSubject("Target", top);
    const std::int32_t job = addJob(target);
    {
        std::string msg;
        intake::SearchHit hit;
        hit.applNum = "KR-1";
        hit.title = "hit";
        ASSERT_EQ(intake::InsertSearchResult(msg, job, hit), 1) << msg;
    }
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> check;
    } cases[] = {
        {"a chart's OK",
         [&] {
             charts::storeChart(sharedConn().conn(), "CHT003", top, nullptr, [](velt::db::Connection& conn) {
                 charts::insertCells(conn, "CHT003", {{1, 1, velt::db::Variant("KR")}});
             });
         },
         [&] { EXPECT_EQ(count("SELECT count(*) FROM CHT003"), 1); }},
        {"a subject's deletion",
         [&] { DeleteSubject(doomed); },
         [&] {
             EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {doomed}), 0);
             EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {doomed}), 0);
         }},
        {"the analysis of a finished job",
         [&] {
             std::string msg;
             std::int32_t jobId = job;
             EXPECT_EQ(intake::AnalyseRawData(msg, jobId), 1) << msg;
         },
         [&] { EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = 'KR-1'", {target}), 1); }},
    };
    for (const Case& c : cases) {
        {
            WriteLockHolder other(dbPath(), kHold);
            c.write();
            EXPECT_GE(other.retries(), 1) << c.name;
        }
        EXPECT_TRUE(messageTexts().empty()) << c.name << ": " << messageTexts().front();
        c.check();
        EXPECT_EQ(sharedConn().conn().busyTimeout(), kBusyTimeout) << c.name;
    }
}

}  // namespace
}  // namespace velt::mgr::test
