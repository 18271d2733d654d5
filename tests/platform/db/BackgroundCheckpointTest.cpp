#include "platform/db/BackgroundCheckpoint.h"

#include "TempFolder.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "tests/support/SlowDatabaseWrites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;
using velt::testsupport::SlowDatabaseWrites;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velt::db {
void PrintTo(BackgroundCheckpointEvent e, std::ostream* os) {
    static const char* const names[] = {"Started", "Complete", "Partial", "Interrupted", "Busy", "Failed"};
    *os << names[static_cast<int>(e)];
}
}  // namespace velt::db

namespace {

// The background checkpoints' events, as the worker tells them.
class Events {
public:
    Events() {
        setBackgroundCheckpointObserver([this](const fs::path&, BackgroundCheckpointEvent e) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(e);
            m_changed.notify_all();
        });
    }
    ~Events() { setBackgroundCheckpointObserver({}); }

    // Waits (a minute at most, against a hang) for an event other than
    // Started; the first such one.
    std::optional<BackgroundCheckpointEvent> outcome() {
        std::unique_lock lock(m_mutex);
        std::optional<BackgroundCheckpointEvent> found;
        m_changed.wait_for(lock, 60s, [&] {
            for (BackgroundCheckpointEvent e : m_events)
                if (e != BackgroundCheckpointEvent::Started) found = e;
            return found.has_value();
        });
        return found;
    }
    std::vector<BackgroundCheckpointEvent> all() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<BackgroundCheckpointEvent> m_events;
};

class BackgroundCheckpointTest : public ::testing::Test {
protected:
    void TearDown() override { setBackgroundCheckpointPages(kDefaultBackgroundCheckpointPages); }

    // One commit of `rows` rows of 3,000 bytes: about a page each.
    static void commitRows(Connection& conn, int rows) {
        conn.execute("CREATE TABLE IF NOT EXISTS Bulk (id INTEGER PRIMARY KEY, body BLOB)");
        conn.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Bulk (body) SELECT randomblob(3000) FROM n",
            {Variant(rows)});
    }

    // The rows the database file holds by itself, without its log: read
    // from a copy of the file alone.
    std::int64_t rowsInTheFileAlone() {
        const fs::path copy = dir / "alone.db";
        removeDatabaseFiles(copy);
        fs::copy_file(db, copy);
        Connection c(copy, OpenMode::MustExist);
        const std::int64_t n = c.scalar("SELECT count(*) FROM Bulk").toInt64();
        EXPECT_EQ(c.scalar("PRAGMA integrity_check"), Variant("ok"));
        return n;
    }

    TempFolder dir;
    fs::path db = dir / "velt21.db";
};

// A commit that leaves the log at the threshold or above is checkpointed by
// the worker, one below it inline as SQLite does by itself (a log left to
// grow would be the fault there); either way the rows end in the file.
TEST_F(BackgroundCheckpointTest, ACommitsPagesReachTheFileInlineOrInTheBackground) {
    struct Case {
        int threshold;
        int rows;
        bool background;
    };
    for (const Case c : {Case{200, 400, true}, Case{kDefaultBackgroundCheckpointPages, 1200, false}}) {
        SCOPED_TRACE(c.rows);
        removeDatabaseFiles(db);
        setBackgroundCheckpointPages(c.threshold);
        Events events;
        Connection conn(db);
        commitRows(conn, c.rows);
        if (c.background) {
            EXPECT_EQ(events.outcome(), BackgroundCheckpointEvent::Complete);
        } else {
            EXPECT_TRUE(events.all().empty());
        }
        EXPECT_EQ(rowsInTheFileAlone(), c.rows);
    }
}

// Closing the connection while its worker copies interrupts the copy: the
// close returns at once (another connection keeps the file open, so it does
// not fold the log itself), and the file with its log holds every row.
TEST_F(BackgroundCheckpointTest, ClosingDuringABackgroundCheckpointInterruptsItAndLosesNothing) {
    setBackgroundCheckpointPages(200);
    Events events;
    {
        SlowDatabaseWrites slow(100000, 2ms);  // a whole copy would take a second
        Connection keeper(db);
        auto conn = std::make_unique<Connection>(db);
        commitRows(*conn, 50);
        // Having read, the keeper holds the file open.
        ASSERT_EQ(keeper.scalar("SELECT count(*) FROM Bulk"), Variant(50));
        const int before = slow.slowed();
        commitRows(*conn, 400);
        ASSERT_TRUE(slow.waitForWritesBeyond(before)) << "no checkpoint began";
        conn.reset();
        EXPECT_EQ(events.outcome(), BackgroundCheckpointEvent::Interrupted);
        EXPECT_EQ(keeper.scalar("PRAGMA integrity_check"), Variant("ok"));
        EXPECT_EQ(keeper.scalar("SELECT count(*) FROM Bulk"), Variant(450));
        slow.stop();
    }
    // The last close folded the log into the file.
    EXPECT_FALSE(fs::exists(databaseSideFile(db, "-wal")));
    EXPECT_EQ(rowsInTheFileAlone(), 450);
}

// A compaction folds the whole log into the file even when it comes while
// a background checkpoint of the same process copies: it waits for it
// instead of taking SQLite's at-once refusal for an answer.
TEST_F(BackgroundCheckpointTest, ACompactionWaitsForARunningBackgroundCheckpoint) {
    setBackgroundCheckpointPages(200);
    Events events;
    SlowDatabaseWrites slow(300, 2ms);
    Connection conn(db);
    const int before = slow.slowed();
    commitRows(conn, 400);
    ASSERT_TRUE(slow.waitForWritesBeyond(before)) << "no checkpoint began";
    compactDatabase(db);
    EXPECT_EQ(fs::file_size(databaseSideFile(db, "-wal")), 0u) << "the log was not folded in";
    EXPECT_EQ(rowsInTheFileAlone(), 400);
    EXPECT_EQ(events.outcome(), BackgroundCheckpointEvent::Complete);
}

}  // namespace
