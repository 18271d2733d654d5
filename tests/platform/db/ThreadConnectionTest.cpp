/*
 * Tests the per-thread connection cache and concurrent writing to one database file. The first
 * tests cover identity and lifetime: one connection per thread and file, refusal to close while a
 * stream is reading, and no caching of a failed open. The last two run the same writeRows load
 * from two threads and from two processes, then expectAllRows checks that no insert was lost or
 * doubled. Tests that use the cache close this thread's connections before their temporary folder
 * goes.
 */
#include "platform/db/ThreadConnection.h"

#include "TempFolder.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowStream.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

constexpr int kRowsPerWriter = 2000;

// One writer's share of the work: plain inserts, and transactions that read
// the highest sequence number and insert the next one. A deferred
// transaction would fail here with "database is locked" as soon as the other
// writer commits between its read and its write; the UNIQUE key catches two
// writers that read the same number.
void writeRows(Connection& conn, const std::string& who) {
    for (int i = 0; i < kRowsPerWriter; ++i) {
        // Runs outside the transaction below, so each round takes the write lock twice and gives
        // the other writer more chances to come in between.
        conn.execute("INSERT INTO hits (who, n) VALUES (?, ?)", {who, i});
        Transaction tx(conn);
        Variant last = conn.scalar("SELECT max(seq) FROM counter");
        // On an empty table max(seq) is NULL, which nz turns into 0, so the first number is 1.
        conn.execute("INSERT INTO counter (seq, who) VALUES (?, ?)", {nz(last, 0).toInt64() + 1, who});
        tx.commit();
    }
}

void createSchema(const std::filesystem::path& file) {
    Connection conn(file);
    conn.executeScript(
        "CREATE TABLE hits (who TEXT, n INTEGER);"
        "CREATE TABLE counter (seq INTEGER UNIQUE, who TEXT);");
}

void expectAllRows(const std::filesystem::path& file, int writers) {
    Connection conn(file);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM hits"), Variant(writers * kRowsPerWriter));
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM counter"), Variant(writers * kRowsPerWriter));
    // With unique numbers starting at 1, a highest number equal to the row count means no gaps:
    // two writers give 4000 rows numbered 1 to 4000.
    EXPECT_EQ(conn.scalar("SELECT max(seq) FROM counter"), Variant(writers * kRowsPerWriter));
}

}  // namespace

TEST(ThreadConnection, EachThreadHasItsOwnConnectionPerFile) {
    TempFolder dir;
    Connection& first = threadConnection(dir / "a.db");
    EXPECT_EQ(&threadConnection(dir / "a.db"), &first);
    // The folder "sub" is never created, so matching this spelling must not depend on it existing.
    EXPECT_EQ(&threadConnection(dir.path() / "." / "sub" / ".." / "a.db"), &first) << "same file, other spelling";
    EXPECT_NE(&threadConnection(dir / "b.db"), &first);

    Connection* other = nullptr;
    std::thread([&] { other = &threadConnection(dir / "a.db"); }).join();
    // Only the address is compared, since the other thread has ended and its connection may be
    // gone. The first one is still open, so its address cannot have been reused.
    EXPECT_NE(other, &first);

    EXPECT_TRUE(closeThreadConnection(dir / "a.db"));
    // The first call removed the entry, so a second finds nothing to close and says so with false
    // instead of throwing.
    EXPECT_FALSE(closeThreadConnection(dir / "a.db"));
    closeThreadConnections();
}

// A stream still reads through the connection: closing it would leave the
// stream with a freed connection, so it stays open until the stream is done.
TEST(ThreadConnection, AConnectionInUseStaysOpen) {
    TempFolder dir;
    Connection& conn = threadConnection(dir / "a.db");
    {
        // The inner block ends the stream's life before the close that must succeed. Until then
        // both close functions throw, and the refused calls must leave the same connection cached
        // and the stream readable.
        RowStream rows(conn, "SELECT 1");
        EXPECT_THROW(closeThreadConnection(dir / "a.db"), DbError);
        EXPECT_THROW(closeThreadConnections(), DbError);
        EXPECT_EQ(&threadConnection(dir / "a.db"), &conn);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0), Variant(1));
    }
    EXPECT_TRUE(closeThreadConnection(dir / "a.db"));
    closeThreadConnections();
}

TEST(ThreadConnection, AFailedOpenIsNotCached) {
    TempFolder dir;
    EXPECT_THROW(threadConnection(dir / "later.db", OpenMode::MustExist), DbError);
    // MustExist failed because the file was missing. Once this temporary connection has created
    // it, the same request must open it, which a remembered failure would prevent.
    Connection(dir / "later.db").execute("CREATE TABLE t (x)");
    EXPECT_EQ(threadConnection(dir / "later.db", OpenMode::MustExist).scalar("SELECT count(*) FROM t"), Variant(0));
    closeThreadConnections();
}

TEST(ThreadConnection, TwoThreadsWriteAtOnceWithoutLockErrors) {
    TempFolder dir;
    std::filesystem::path file = dir / "shared.db";
    createSchema(file);
    std::latch start(2);
    std::mutex m;
    std::vector<std::string> errors;
    auto worker = [&](std::string who) {
        try {
            Connection& conn = threadConnection(file);
            // Each thread opens its connection first and then waits here, so both begin writing
            // together. An open that throws skips this arrival and leaves the other thread
            // waiting.
            start.arrive_and_wait();
            writeRows(conn, who);
        } catch (const std::exception& e) {
            // Both workers may fail at once, so the shared vector is guarded. The main thread
            // reads it without the lock only after joining both.
            std::lock_guard lock(m);
            errors.push_back(who + ": " + e.what());
        }
    };
    std::thread a(worker, "a"), b(worker, "b");
    a.join();
    b.join();
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    expectAllRows(file, 2);
}

TEST(ThreadConnection, TwoProcessesWriteAtOnceWithoutLockErrors) {
    TempFolder dir;
    std::filesystem::path file = dir / "shared.db";
    createSchema(file);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked while no connection to the file is open here, because SQLite connections must not be
    // carried across a fork. Each process opens its own afterwards.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            char go;
            ::close(ready[1]);
            // Blocks until the parent has opened its connection and sends a byte. The child closed
            // its own copy of the write end, so if the parent closes without writing, read returns
            // 0 and the child exits with 3 instead of hanging.
            if (::read(ready[0], &go, 1) != 1) ::_exit(3);
            Connection conn(file);
            writeRows(conn, "child");
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    ::close(ready[0]);
    std::string parentError;
    try {
        Connection conn(file);
        if (::write(ready[1], "g", 1) != 1) parentError = "cannot start the child";
        writeRows(conn, "parent");
    } catch (const std::exception& e) {
        // Kept for later instead of failing at once, so that the pipe is closed and the child is
        // waited for on this path too.
        parentError = e.what();
    }
    ::close(ready[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child writer failed";
    EXPECT_EQ(parentError, "");
    expectAllRows(file, 2);
}
