// Other connections while a job is analysed: a reader sees the job either
// not stored or stored whole and is never refused; a writer of another
// thread (the agent's next hits) waits for the batch instead of failing.

#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/AnalyseRawData.h"

#include <atomic>
#include <mutex>
#include <thread>

using namespace velt::mgr::intake;
using namespace velt::mgr::intake::test;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

class ConcurrencyTest : public IntakeTest {};

// One reading of all the tables that a batch changes. The values are only meaningful together, so
// a reading is compared as a whole, and the fields are filled by position.
struct Snapshot {
    Variant collected;
    std::int64_t grandchild, child, top, rawHits, jobLogRows;
};

// The main thread analyses the job while a reader keeps taking snapshots and a writer tries to
// deliver a hit for another job during the batch. Failures in the two threads are collected as
// text and checked after both have ended.
TEST_F(ConcurrencyTest, ReadersSeeNoHalfStoredJobAndWritersWait) {
    for (int i = 0; i < 300; ++i) {
        const std::string num = "KR-OLD-" + std::to_string(i);
        addPatent(m_tree.top, m_tree.top, num, {{"title", "old"}});
        addPatent(m_tree.sibling, m_tree.top, num, {{"title", "old"}});
    }
    const std::int32_t job = addJob(m_tree.grandchild);
    const std::int32_t nextJob = addJob(m_tree.sibling);
    const std::string abstract(1000, 'a');
    constexpr int kHits = 1500;
    for (int i = 0; i < kHits; ++i) {
        SearchHit hit;
        // The first 300 hits reuse numbers that the top and the sibling hold. The top therefore
        // ends at 1500 rows, not 1800.
        hit.applNum = i < 300 ? "KR-OLD-" + std::to_string(i) : "KR-NEW-" + std::to_string(i);
        hit.title = "new";
        hit.abstract = abstract;
        hit.assigneesCountry = "Tokyo, JP$KR";
        hit.ipc = "C12N 15/00";
        ASSERT_EQ(deliver(job, hit), 1);
    }
    // Before the batch there are no rows below the top, all raw hits are waiting and the log has
    // only the two jobs. Afterwards the three subjects hold 1500 rows each, the raw hits are gone
    // and the log has grown by two entries. Any mixture of the two is a half-stored job.
    const Snapshot before{Variant::null(), 0, 0, 300, kHits, 2};
    const Snapshot after{kHits, kHits, kHits, kHits, 0, 4};

    std::atomic<bool> started{false}, finished{false};
    // Guards the problem list, which both threads may add to. The snapshot counter and the
    // writer's status need no lock, since each is written by one thread and read only after that
    // thread is joined.
    std::mutex mutex;
    std::vector<std::string> problems;
    int snapshots = 0;
    auto problem = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        problems.push_back(text);
    };

    std::thread reader([&] {
        velt::db::Connection conn(dbPath());
        auto read = [&] {
            // The transaction makes all six queries see the same state. Without it a commit
            // between two of them would look like a half-stored job.
            conn.execute("BEGIN");
            Snapshot s{conn.scalar("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {job}),
                       conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild}).toInt64(),
                       conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_tree.child}).toInt64(),
                       conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_tree.top}).toInt64(),
                       conn.scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}).toInt64(),
                       conn.scalar("SELECT count(*) FROM ArcJobLog").toInt64()};
            conn.execute("COMMIT");
            return s;
        };
        auto matches = [](const Snapshot& s, const Snapshot& e) {
            return s.collected == e.collected && s.grandchild == e.grandchild && s.child == e.child && s.top == e.top &&
                   s.rawHits == e.rawHits && s.jobLogRows == e.jobLogRows;
        };
        while (!finished) {
            try {
                const Snapshot s = read();
                ++snapshots;
                if (!matches(s, before) && !matches(s, after))
                    problem("half-stored job seen: grandchild " + std::to_string(s.grandchild) + ", top " +
                            std::to_string(s.top) + ", raw hits " + std::to_string(s.rawHits));
            } catch (const std::exception& e) {
                problem(std::string("reader failed: ") + e.what());
                // A query that fails after BEGIN leaves the transaction open, and the next round's
                // BEGIN would then fail too.
                if (conn.inTransaction()) conn.execute("ROLLBACK");
            }
            // Set after a failed round as well, otherwise the main thread would wait forever for a
            // reader that cannot read.
            started = true;
        }
    });

    std::int16_t writerStatus = 0;
    std::atomic<bool> analysed{false};
    std::thread writer([&] {
        // Deliver the next job's hit while the batch holds the write lock
        // (seen as a refused immediate transaction on a probe that does not
        // wait), or after it when that moment was missed.
        velt::db::Connection probe(dbPath());
        // With a waiting time the probe would sit out the batch instead of noticing that the lock
        // is taken.
        probe.execute("PRAGMA busy_timeout = 0");
        while (!analysed) {
            try {
                probe.begin();
                probe.rollback();
            } catch (const velt::db::DbError&) {
                break;
            }
        }
        SearchHit hit;
        hit.applNum = "KR-NEXT";
        std::string msg;
        writerStatus = InsertSearchResult(msg, nextJob, hit);
        if (writerStatus != 1) problem("writer failed: " + msg);
        velt::mgr::resetModuleState();
    });

    while (!started) std::this_thread::yield();
    std::string msg;
    const std::int16_t status = analyse(job, &msg);
    // Has to be set before the join: a writer that never met the lock leaves its loop only through
    // this flag. The reader goes on until the writer is done, and the extra hit does not disturb
    // its snapshots, which count raw hits of the analysed job only.
    analysed = true;
    writer.join();
    finished = true;
    reader.join();

    EXPECT_EQ(status, 1) << msg;
    EXPECT_EQ(writerStatus, 1);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GT(snapshots, 0);
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {nextJob}), Variant(1));
    // The sibling gets the new titles for the 300 numbers it already held, but none of the 1200
    // new numbers.
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND title = 'new'", {m_tree.sibling}),
              Variant(300));
}

}  // namespace
}  // namespace velt::mgr::intake::test
