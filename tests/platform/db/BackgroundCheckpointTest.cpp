#include "platform/db/BackgroundCheckpoint.h"

#include "TempFolder.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Savepoint.h"
#include "tests/support/CheckpointLockHolder.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SlowDatabaseWrites.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;
using velt::testsupport::ChildTestProgram;
using velt::testsupport::ParentLink;
using velt::testsupport::SlowDatabaseWrites;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velt::db {
void PrintTo(BackgroundCheckpointEvent e, std::ostream* os) {
    static const char* const names[] = {"Started", "Complete", "Partial", "Interrupted", "Busy", "Failed", "Replaced"};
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
    void clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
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

    // One large commit: the table's rows replaced by `rows` new ones.
    static void replaceRows(Connection& conn, int rows) {
        Transaction tx(conn);
        conn.execute("DELETE FROM Bulk");
        commitRows(conn, rows);
        tx.commit();
    }

    // The rows the database file holds by itself, without its log: read
    // from a copy of the file alone.
    std::int64_t rowsInTheFileAlone() {
        const fs::path copy = dir / "alone.db";
        removeDatabaseFiles(copy);
        velt::testsupport::copyFileBytes(db, copy);
        Connection c(copy, OpenMode::MustExist);
        const std::int64_t n = c.scalar("SELECT count(*) FROM Bulk").toInt64();
        EXPECT_EQ(c.scalar("PRAGMA integrity_check"), Variant("ok"));
        return n;
    }

    // What the worker has to do is done: none of its checkpoints runs or
    // waits (a turn waits for the running one and holds new ones off), and
    // the log is copied into the file.
    void settle() {
        const CheckpointTurn turn(db);
        Connection side(db);
        side.scalar("PRAGMA wal_checkpoint(PASSIVE)");
    }

    static std::string bytesOf(const fs::path& file) {
        return velt::testsupport::fileBytes(file);
    }

    TempFolder dir;
    fs::path db = dir / "velt21.db";
};

// Large commits one after another, with pauses shorter and longer than the
// worker takes to copy one: a commit that begins while the worker still
// copies is appended to the log, which then grew by every commit of a
// burst. The log stays below twice a commit and the threshold whatever the
// pauses, and once everything is copied the next commit starts it over and
// its file shrinks to the threshold.
TEST_F(BackgroundCheckpointTest, TheLogStaysBoundedWhateverThePausesBetweenLargeCommits) {
    constexpr int kThreshold = 100;
    constexpr std::uintmax_t kFrameBytes = 4096 + 24;
    setBackgroundCheckpointPages(kThreshold);
    const fs::path log = databaseSideFile(db, "-wal");
    for (const std::chrono::milliseconds pause : {0ms, 5ms, 60ms}) {
        SCOPED_TRACE(pause.count());
        removeDatabaseFiles(db);
        Connection conn(db);
        conn.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
        // A checkpoint of one commit takes some 20 ms or more.
        SlowDatabaseWrites slow(1000000, 100us);
        std::uintmax_t oneCommit = 0;
        std::uintmax_t largest = 0;
        for (int i = 0; i < 8; ++i) {
            if (i > 0) std::this_thread::sleep_for(pause);
            replaceRows(conn, 200);
            const std::uintmax_t size = fs::file_size(log);
            if (i == 0) oneCommit = size;  // the log held next to nothing before
            largest = std::max(largest, size);
        }
        slow.stop();
        EXPECT_LE(largest, 2 * oneCommit + kThreshold * kFrameBytes)
            << "one commit " << oneCommit << " bytes, the log at most " << largest;
        settle();
        conn.execute("INSERT INTO Bulk (body) VALUES (x'00')");
        EXPECT_LE(fs::file_size(log), 32 + kThreshold * kFrameBytes) << "the log's file kept its largest size";
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM Bulk"), Variant(201));
        EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
    }
}

// Several writers (connections of their own, as the main program and the
// agent are) make large commits in turn, each beginning while the worker of
// the one before still copies. Whether a commit was appended to a large log
// is told by the log, not by what the committing connection saw of it: the
// log grew by a commit for every writer (about four commits with two of
// them, six with three) and now stays below two commits and the threshold
// whatever their number.
TEST_F(BackgroundCheckpointTest, TheLogStaysBoundedWhateverTheNumberOfWriters) {
    constexpr int kThreshold = 100;
    constexpr std::uintmax_t kFrameBytes = 4096 + 24;
    setBackgroundCheckpointPages(kThreshold);
    const fs::path log = databaseSideFile(db, "-wal");
    for (const int writers : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        removeDatabaseFiles(db);
        std::vector<std::unique_ptr<Connection>> conns;
        for (int w = 0; w < writers; ++w) conns.push_back(std::make_unique<Connection>(db));
        conns[0]->execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
        // A checkpoint of one commit takes some 20 ms or more.
        SlowDatabaseWrites slow(1000000, 100us);
        std::uintmax_t oneCommit = 0;
        std::uintmax_t largest = 0;
        for (int i = 0; i < 12; ++i) {
            replaceRows(*conns[std::size_t(i % writers)], 200);
            const std::uintmax_t size = fs::file_size(log);
            if (i == 0) oneCommit = size;  // the log held next to nothing before
            largest = std::max(largest, size);
        }
        slow.stop();
        EXPECT_LE(largest, 2 * oneCommit + kThreshold * kFrameBytes)
            << "one commit " << oneCommit << " bytes, the log at most " << largest;
        settle();
        for (const auto& conn : conns) EXPECT_EQ(conn->scalar("SELECT count(*) FROM Bulk"), Variant(200));
        EXPECT_EQ(conns[0]->scalar("PRAGMA integrity_check"), Variant("ok"));
    }
}

// Set in the copies of this program that write as other programs.
constexpr const char* kWriterFile = "VELT_TEST_WRITER_FILE";

// How a writing program writes each of its commits.
enum class WriteAs {
    Unit,       // a transaction begun with begin(): the table's rows deleted and made again
    Statement,  // one statement outside a transaction (SQLite's own): every row rewritten
    Savepoint,  // a savepoint outside a transaction (deferred): deleted and made again
    Begun,      // a transaction begun by its statement, BEGIN IMMEDIATE: deleted and made again
};
const char* nameOf(WriteAs how) {
    switch (how) {
        case WriteAs::Unit:
            return "unit";
        case WriteAs::Statement:
            return "statement";
        case WriteAs::Savepoint:
            return "savepoint";
        case WriteAs::Begun:
            return "BEGIN IMMEDIATE";
    }
    return "?";
}

// One commit of a writing program, as `how` says, of `rows` rows of 3,000
// bytes in `table` (which holds as many before).
void writeOnce(Connection& conn, const std::string& table, int rows, WriteAs how) {
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO " +
        table + " (body) SELECT randomblob(3000) FROM n";
    switch (how) {
        case WriteAs::Unit: {
            Transaction tx(conn);
            conn.execute("DELETE FROM " + table);
            conn.execute(fill, {Variant(rows)});
            tx.commit();
            break;
        }
        case WriteAs::Statement:
            conn.execute("UPDATE " + table + " SET body = randomblob(3000)");
            break;
        case WriteAs::Savepoint: {
            Savepoint unit(conn, "writer");
            conn.execute("DELETE FROM " + table);
            conn.execute(fill, {Variant(rows)});
            unit.release();
            break;
        }
        case WriteAs::Begun:
            conn.execute("BEGIN IMMEDIATE");
            conn.execute("DELETE FROM " + table);
            conn.execute(fill, {Variant(rows)});
            conn.execute("COMMIT");
            break;
    }
}

// Several writing programs (processes of their own, as the main program,
// the data manager's and the agent are) each rewrite the rows of their own
// table commit after commit, back to back or with a pause between, so that
// they queue for the write lock; the copies of the log are slowed, as a
// busy disk makes them. The largest log the programs saw (and a watch of
// it between), against one commit of the same shape alone on a fresh log.
struct ProgramsCase {
    int writers;
    int rows;
    std::chrono::milliseconds pause;
    WriteAs how;
    std::string name() const {
        return std::to_string(writers) + " writers, " + std::to_string(rows) + " rows, " +
               std::to_string(pause.count()) + " ms apart, as a " + nameOf(how);
    }
};
struct LogFigures {
    std::uintmax_t oneCommit = 0;
    std::uintmax_t largest = 0;
};

class ProgramsWriting : public BackgroundCheckpointTest {
protected:
    static constexpr int kThreshold = 100;
    static constexpr int kCommits = 6;

    LogFigures run(const ProgramsCase& c) {
        setBackgroundCheckpointPages(kThreshold);
        const fs::path log = databaseSideFile(db, "-wal");
        LogFigures figures;
        // One commit of the programs' shape, alone on a fresh log.
        removeDatabaseFiles(db);
        {
            Connection conn(db);
            conn.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
            commitRows(conn, c.rows);
            settle();
            conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
            writeOnce(conn, "Bulk", c.rows, c.how);
            figures.oneCommit = fs::file_size(log);
        }
        removeDatabaseFiles(db);
        {
            Connection conn(db);
            for (int w = 0; w < c.writers; ++w) {
                const std::string table = "Bulk" + std::to_string(w);
                conn.execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, body BLOB)");
                conn.execute(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO " +
                        table + " (body) SELECT randomblob(3000) FROM n",
                    {Variant(c.rows)});
            }
        }
        {
            // The programs start on a log copied whole.
            const CheckpointTurn turn(db);
            Connection side(db);
            side.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        std::vector<std::unique_ptr<ChildTestProgram>> programs;
        for (int w = 0; w < c.writers; ++w) {
            programs.push_back(std::make_unique<ChildTestProgram>(
                "BackgroundCheckpointWriter.Program",
                std::vector<std::string>{std::string(kWriterFile) + "=" + db.string(),
                                         "VELT_TEST_WRITER_TABLE=Bulk" + std::to_string(w),
                                         "VELT_TEST_WRITER_ROWS=" + std::to_string(c.rows),
                                         "VELT_TEST_WRITER_COMMITS=" + std::to_string(kCommits),
                                         "VELT_TEST_WRITER_PAUSE_MS=" + std::to_string(c.pause.count()),
                                         "VELT_TEST_WRITER_HOW=" + std::to_string(static_cast<int>(c.how)),
                                         "VELT_TEST_WRITER_THRESHOLD=" + std::to_string(kThreshold)},
                false));
            EXPECT_EQ(programs.back()->receive(), "ready");
        }
        // The log's size as it goes, besides what each program sees after
        // its commits.
        std::atomic<bool> stop{false};
        std::atomic<std::uintmax_t> watched{0};
        std::thread watch([&] {
            while (!stop) {
                std::error_code ec;
                const std::uintmax_t size = fs::file_size(log, ec);
                if (!ec && size > watched) watched = size;
                std::this_thread::sleep_for(1ms);
            }
        });
        for (auto& p : programs) p->send("go");
        for (auto& p : programs) {
            std::istringstream answer(p->receive());
            std::string word;
            std::uintmax_t size = 0;
            answer >> word >> size;
            EXPECT_EQ(word, "largest");
            figures.largest = std::max(figures.largest, size);
            EXPECT_EQ(p->wait(), 0);
        }
        stop = true;
        watch.join();
        figures.largest = std::max(figures.largest, watched.load());
        Connection check(db);
        for (int w = 0; w < c.writers; ++w)
            EXPECT_EQ(check.scalar("SELECT count(*) FROM Bulk" + std::to_string(w)), Variant(c.rows));
        EXPECT_EQ(check.scalar("PRAGMA integrity_check"), Variant("ok"));
        return figures;
    }

    // Runs the case and checks that the log held at most three commits;
    // its figures are added to `figures` for the test's output.
    void expectBoundedLog(const ProgramsCase& c, std::string& figures) {
        SCOPED_TRACE(c.name());
        const LogFigures f = run(c);
        figures += c.name() + ": one commit " + std::to_string(f.oneCommit) + " bytes, the log at most " +
                   std::to_string(f.largest) + "\n";
        EXPECT_LE(f.largest, 3 * f.oneCommit)
            << "one commit " << f.oneCommit << " bytes, the log at most " << f.largest;
    }
};

// A program waiting for the lock used to begin as soon as the one before
// committed, before that commit's fold, and append to its log, and so on:
// the log grew by a commit for every writer in the queue. No writer of ours
// may append to a log that already holds the threshold: the largest log
// stays within three commits (the bound set for the programs), whatever the
// number of writers, the size of their commits or the pause between them.
TEST_F(ProgramsWriting, TheLogStaysBoundedWhenProgramsQueueForTheWriteLock) {
    std::string figures;
    for (const int writers : {1, 2, 3})
        for (const int rows : {200, 600})
            for (const std::chrono::milliseconds pause : {0ms, 20ms})
                expectBoundedLog(ProgramsCase{writers, rows, pause, WriteAs::Unit}, figures);
    std::cout << figures;
}

// The same bound for writes that no begin() starts: a statement run outside
// a transaction (SQLite commits it by itself), a savepoint outside a
// transaction (a deferred one) and a transaction begun by its own
// statement. Such writes appended to any log, however large: one program's
// back-to-back statements left a log of all its commits, two programs' of
// both programs' commits.
TEST_F(ProgramsWriting, TheLogStaysBoundedForWritesOutsideAUnit) {
    std::string figures;
    for (const WriteAs how : {WriteAs::Statement, WriteAs::Savepoint, WriteAs::Begun})
        for (const int writers : {1, 2}) expectBoundedLog(ProgramsCase{writers, 600, 0ms, how}, figures);
    std::cout << figures;
}

// One writing program of the tests above, in a copy of this program.
TEST(BackgroundCheckpointWriter, Program) {
    const char* file = std::getenv(kWriterFile);
    if (!file || !ParentLink::present()) GTEST_SKIP() << "run by the tests above";
    const auto number = [](const char* name) { return std::atoi(std::getenv(name)); };
    setBackgroundCheckpointPages(number("VELT_TEST_WRITER_THRESHOLD"));
    const std::string table = std::getenv("VELT_TEST_WRITER_TABLE");
    const int rows = number("VELT_TEST_WRITER_ROWS");
    const int commits = number("VELT_TEST_WRITER_COMMITS");
    const std::chrono::milliseconds pause(number("VELT_TEST_WRITER_PAUSE_MS"));
    const auto how = static_cast<WriteAs>(number("VELT_TEST_WRITER_HOW"));
    const fs::path log = databaseSideFile(file, "-wal");
    ParentLink parent;
    SlowDatabaseWrites slow(1000000, 100us);
    Connection conn{fs::path(file)};
    parent.send("ready");
    std::string line;
    ASSERT_TRUE(parent.receive(line));
    std::uintmax_t largest = 0;
    for (int i = 0; i < commits; ++i) {
        if (i > 0) std::this_thread::sleep_for(pause);
        writeOnce(conn, table, rows, how);
        std::error_code ec;
        largest = std::max(largest, fs::file_size(log, ec));
    }
    slow.stop();
    parent.send("largest " + std::to_string(largest));
}

namespace {

// The warnings of the checkpoint category while it lives.
class CheckpointWarnings {
public:
    CheckpointWarnings() {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && context.category && std::string(context.category) == "velt.db.checkpoint")
                lines().push_back(text.toStdString());
        });
    }
    ~CheckpointWarnings() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }

private:
    QtMessageHandler m_previous;
};

}  // namespace

// Another program's checkpoint holds the copy of a large commit that this
// writer may not append to. The writer waits for it at most its busy
// timeout at a time and is then answered busy, as while another writer
// holds the lock, so that a caller waiting on the window's thread (the data
// manager's waits for writers) repaints and shows the wait between the
// tries; the write does not begin meanwhile. Once the same log has been
// waited for the wait's limit in all, the writer gives up on it, says so on
// the log of warnings, and writes.
TEST_F(BackgroundCheckpointTest, AWriterWaitsForAnotherProgramsCopyInSlicesAndSaysWhenItGivesUp) {
    setBackgroundCheckpointPages(100);
    velt::db::testing::setLogFoldWaitLimit(600ms);
    CheckpointWarnings warnings;
    Connection writer(db);
    writer.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
    {
        velt::testsupport::CheckpointLockHolder otherProgram(db);
        // A large commit that nobody can copy while the other program holds
        // the copy.
        replaceRows(writer, 200);
        const std::uintmax_t logAfterCommit = fs::file_size(databaseSideFile(db, "-wal"));
        writer.setBusyTimeout(100ms);
        const auto start = std::chrono::steady_clock::now();
        int busy = 0;
        for (;;) {
            const auto attempt = std::chrono::steady_clock::now();
            try {
                writer.begin();
                break;
            } catch (const DbError& e) {
                ASSERT_TRUE(e.isBusy()) << e.what();
                ++busy;
                EXPECT_LT(std::chrono::steady_clock::now() - attempt, 2s) << "a try waited far past its busy timeout";
                ASSERT_LT(std::chrono::steady_clock::now() - start, 30s) << "the writer never gave up";
            }
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(busy, 2) << "the writer did not wait for the copy in slices";
        EXPECT_GE(waited, 500ms);
        EXPECT_EQ(fs::file_size(databaseSideFile(db, "-wal")), logAfterCommit) << "written before the wait ended";
        writer.execute("INSERT INTO Bulk (body) VALUES (x'00')");
        writer.commit();
        ASSERT_EQ(warnings.lines().size(), 1u);
        EXPECT_NE(warnings.lines()[0].find("gave up"), std::string::npos) << warnings.lines()[0];
        EXPECT_NE(warnings.lines()[0].find(db.string()), std::string::npos) << warnings.lines()[0];
    }
    velt::db::testing::setLogFoldWaitLimit(0ms);
    writer.setBusyTimeout(Connection::kBusyTimeout);
    settle();
    EXPECT_EQ(writer.scalar("SELECT count(*) FROM Bulk"), Variant(201));
    EXPECT_EQ(writer.scalar("PRAGMA integrity_check"), Variant("ok"));
}

// This process's own checkpoint of a large log takes longer than the
// wait's limit (at a million patents a copy of hundreds of megabytes): the
// copy moves and ends, so the next writer waits for it, within its busy
// timeout, and then starts the log over. It neither gives up at the limit
// nor tells the user that another program holds the log, which it did.
TEST_F(BackgroundCheckpointTest, AWriterWaitsForItsOwnProcesssLongCopyWithoutBlamingAnotherProgram) {
    constexpr auto kLimit = 300ms;
    constexpr auto kCopy = 1500ms;
    setBackgroundCheckpointPages(100);
    velt::db::testing::setLogFoldWaitLimit(kLimit);
    CheckpointWarnings warnings;
    std::vector<std::string> told;
    setHeldLogNotice([&](const fs::path& file) { told.push_back(heldLogText(file)); });
    // The worker's first checkpoint is slow, as a large copy is.
    std::atomic<int> started{0};
    setBackgroundCheckpointObserver([&](const fs::path&, BackgroundCheckpointEvent event) {
        if (event == BackgroundCheckpointEvent::Started && started++ == 0) std::this_thread::sleep_for(kCopy);
    });
    Connection writer(db);
    writer.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
    const auto start = std::chrono::steady_clock::now();
    replaceRows(writer, 200);
    writer.begin();
    const auto waited = std::chrono::steady_clock::now() - start;
    writer.execute("INSERT INTO Bulk (body) VALUES (x'00')");
    writer.commit();
    setBackgroundCheckpointObserver({});
    setHeldLogNotice({});
    velt::db::testing::setLogFoldWaitLimit(0ms);

    EXPECT_GE(started.load(), 1) << "no background checkpoint ran";
    EXPECT_GE(waited, kCopy - 100ms) << "the writer did not wait for its own process's copy";
    EXPECT_TRUE(told.empty()) << "the user was told: " << (told.empty() ? "" : told[0]);
    for (const std::string& line : warnings.lines()) ADD_FAILURE() << "warned: " << line;
    // Waited for, the copy let the write start the log over.
    EXPECT_LE(fs::file_size(databaseSideFile(db, "-wal")), 32 + 100 * (4096 + 24));
    EXPECT_EQ(writer.scalar("SELECT count(*) FROM Bulk"), Variant(201));
    EXPECT_EQ(writer.scalar("PRAGMA integrity_check"), Variant("ok"));
}

// Set in the copy of this program that checkpoints as another program.
constexpr const char* kStoppedFile = "VELT_TEST_STOPPED_FILE";

// Another program (a copy of this one, writing through SQLite alone, as
// any tool does) makes a large commit without copying it, then copies its
// log with a passive checkpoint and stops in the middle of it (SIGSTOP: a
// debugger, a suspended session), holding the copy. Commits of ours wait
// for that copy at most the wait's limit, and only once: every commit used
// to wait the whole limit again, since each commit changes what the log
// looks like, and the log grew all the same. After the first wait the
// writes go on at once until that log has been copied whole; the user is
// told once that another program holds the database's log.
TEST_F(BackgroundCheckpointTest, ACheckpointHeldByAStoppedProgramCostsOnlyTheFirstCommitItsWait) {
    constexpr auto kLimit = 2000ms;
    setBackgroundCheckpointPages(100);
    velt::db::testing::setLogFoldWaitLimit(kLimit);
    {
        Connection conn(db);
        conn.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
    }
    ChildTestProgram other("BackgroundCheckpointStopped.Program", {std::string(kStoppedFile) + "=" + db.string()},
                           false);
    ASSERT_EQ(other.ask("commit"), "committed");
    ASSERT_TRUE(other.send("checkpoint"));
    int status = 0;
    ASSERT_EQ(::waitpid(other.pid(), &status, WUNTRACED), other.pid());
    ASSERT_TRUE(WIFSTOPPED(status)) << "the other program did not stop in its checkpoint";

    std::vector<std::string> told;
    setHeldLogNotice([&](const fs::path& file) { told.push_back(heldLogText(file)); });
    Connection writer(db);
    std::vector<std::chrono::milliseconds> took;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Transaction tx(writer);
        writer.execute("INSERT INTO Bulk (body) VALUES (randomblob(100))");
        tx.commit();
        took.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
    }
    std::string figures;
    for (const auto t : took) figures += std::to_string(t.count()) + " ms ";
    std::cout << "five commits while another program's checkpoint is stopped: " << figures << "\n";
    EXPECT_GE(took[0], kLimit) << figures;
    for (std::size_t i = 1; i < took.size(); ++i) EXPECT_LT(took[i], kLimit) << "commit " << i + 1 << ": " << figures;
    ASSERT_EQ(told.size(), 1u) << "the user was not told once";
    EXPECT_NE(told[0].find(db.string()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("다른 프로그램"), std::string::npos) << told[0];
    setHeldLogNotice({});

    ASSERT_EQ(::kill(other.pid(), SIGCONT), 0);
    EXPECT_EQ(other.receive(), "copied");
    EXPECT_EQ(other.wait(), 0);
    velt::db::testing::setLogFoldWaitLimit(0ms);
    settle();
    // The log copied whole, the next write starts it over.
    writer.execute("INSERT INTO Bulk (body) VALUES (randomblob(100))");
    EXPECT_LE(fs::file_size(databaseSideFile(db, "-wal")), 32 + 100 * (4096 + 24));
    EXPECT_EQ(writer.scalar("SELECT count(*) FROM Bulk"), Variant(400 + 6));
    EXPECT_EQ(writer.scalar("PRAGMA integrity_check"), Variant("ok"));
}

// The other program of the test above.
TEST(BackgroundCheckpointStopped, Program) {
    const char* file = std::getenv(kStoppedFile);
    if (!file || !ParentLink::present()) GTEST_SKIP() << "run by the test above";
    ParentLink parent;
    // Its file layer, so that it can stop in its checkpoint.
    SlowDatabaseWrites layer(0, 0us);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file, &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    sqlite3_busy_timeout(raw, 10000);
    std::string line;
    ASSERT_TRUE(parent.receive(line));
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA wal_autocheckpoint=0;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO Bulk (body) SELECT randomblob(3000) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    parent.send("committed");
    ASSERT_TRUE(parent.receive(line));
    layer.stopProcessAtNextWrite();
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    parent.send("copied");
}

// Another program puts another database file under the name between two
// large commits (a rename over it): a copy of ours with a table of its own.
// The worker, which opens the file by its name, must not copy the first
// file's log into the second (it mixed the two files' pages): it checks that
// the name still leads to the file the connection opened and skips the
// checkpoint. The connection's own checkpoints, inline, write into the file
// it has open, and the second file stays as it was either way.
TEST_F(BackgroundCheckpointTest, AFileRenamedOverTheDatabaseIsNeverWrittenByItsCheckpoints) {
    struct Case {
        const char* name;
        int threshold;
        int rows;  // per commit: above the threshold, and above SQLite's 1,000 pages for the inline case
        bool background;
    };
    for (const Case c : {Case{"in the background", 200, 400, true},
                         Case{"inline", kDefaultBackgroundCheckpointPages, 1200, false}}) {
        SCOPED_TRACE(c.name);
        removeDatabaseFiles(db);
        setBackgroundCheckpointPages(c.threshold);
        Events events;
        Connection conn(db);
        commitRows(conn, c.rows);
        if (c.background) {
            ASSERT_EQ(events.outcome(), BackgroundCheckpointEvent::Complete);
        }
        events.clear();

        // The other program's file: a copy of ours (a backup put back, say)
        // in which it wrote a table of its own.
        settle();
        const fs::path other = dir / "other.db";
        removeDatabaseFiles(other);
        velt::testsupport::copyFileBytes(db, other);
        {
            Connection o(other, OpenMode::MustExist);
            o.execute("CREATE TABLE Other (id INTEGER PRIMARY KEY, word TEXT)");
            o.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO Other (word) SELECT 'word ' || i FROM n");
        }
        ASSERT_FALSE(fs::exists(databaseSideFile(other, "-wal")));
        const std::string replacing = bytesOf(other);
        fs::rename(other, db);

        commitRows(conn, c.rows);
        if (c.background) {
            EXPECT_EQ(events.outcome(), BackgroundCheckpointEvent::Replaced);
        } else {
            EXPECT_TRUE(events.all().empty());
        }
        EXPECT_TRUE(bytesOf(db) == replacing) << "the file put in place was written";
        // The connection still has its own file, with every row.
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM Bulk"), Variant(2 * c.rows));
        // Once the connection closes (and takes its log with it), the file
        // under the name is the other program's, whole.
        conn = Connection(dir / "elsewhere.db");
        const fs::path copy = dir / "copy.db";
        removeDatabaseFiles(copy);
        velt::testsupport::copyFileBytes(db, copy);
        Connection check(copy, OpenMode::MustExist);
        EXPECT_EQ(check.scalar("PRAGMA integrity_check"), Variant("ok"));
        EXPECT_EQ(check.scalar("SELECT count(*) FROM Other"), Variant(300));
    }
}

// What the owner of a connection asks before it writes: whether the name
// still leads to the file the connection opened (the data manager drops a
// connection whose file was replaced, so that its next call opens the file
// under the name). A connection that only reads answers no: it writes
// nothing.
TEST_F(BackgroundCheckpointTest, AConnectionTellsWhenItsFileIsNoLongerUnderItsName) {
    removeDatabaseFiles(db);
    Connection conn(db);
    conn.execute("CREATE TABLE Mine (id INTEGER PRIMARY KEY)");
    Connection reader(db, OpenMode::ReadOnly);
    EXPECT_FALSE(conn.fileReplaced());
    const fs::path other = dir / "other.db";
    removeDatabaseFiles(other);
    {
        Connection o(other);
        o.execute("CREATE TABLE Other (id INTEGER PRIMARY KEY)");
    }
    fs::rename(other, db);
    EXPECT_TRUE(conn.fileReplaced()) << "another file under the name";
    EXPECT_FALSE(reader.fileReplaced());
    fs::remove(db);
    EXPECT_TRUE(conn.fileReplaced()) << "no file under the name";
}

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

// A connection that takes its own file out of WAL mode after writing in it
// writes on with a rollback journal: the writes' look at the log then makes
// no index beside the file, whatever the connection knew of its log before.
TEST_F(BackgroundCheckpointTest, AConnectionThatLeavesWalModeMakesNoIndexBesideItsFile) {
    Connection conn(db);
    conn.execute("CREATE TABLE Notes (body TEXT)");
    for (int i = 0; i < 3; ++i) conn.execute("INSERT INTO Notes VALUES ('in the log')");
    ASSERT_TRUE(fs::exists(db.string() + "-shm"));
    EXPECT_EQ(conn.scalar("PRAGMA journal_mode=DELETE"), Variant("delete"));
    for (int i = 0; i < 3; ++i) {
        conn.execute("INSERT INTO Notes VALUES ('with a journal')");
        Transaction tx(conn);
        conn.execute("INSERT INTO Notes VALUES ('in a unit')");
        tx.commit();
        EXPECT_FALSE(fs::exists(db.string() + "-shm")) << i;
        EXPECT_FALSE(fs::exists(db.string() + "-wal")) << i;
    }
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM Notes"), Variant(9));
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
