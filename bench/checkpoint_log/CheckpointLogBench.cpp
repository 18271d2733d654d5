// How large the database's log (-wal) grows while our connections commit
// large transactions, and what those commits cost, with the checkpoint of a
// large commit handed to the connection's worker (BackgroundCheckpoint.h)
// and with every checkpoint inside its commit as SQLite runs it by itself
// (PlainSqliteCommits). A thread samples the log's size on disk every
// millisecond; the largest size seen, the size when the sequence ends and
// the size after one more small commit once the log is copied (a restarted
// log) are printed.
//   burst       `commits` commits of about `mb` MB each, one after the
//               other on one connection, `pause` ms apart, no reader
//               anywhere;
//   writers     `processes` programs (processes of their own) commit at
//               once, each `commits` commits of about `mb` MB replacing the
//               rows of its own table, `pause` ms apart, so that they queue
//               for the write lock; the largest log against the largest
//               commit, which one program measures alone first;
//   worktables  the product's own sequence: the nine working tables
//               rebuilt for subject A, then B, then A, on a subject shaped
//               like an analyst's (RealisticSubject.h: A is the analysed
//               subject of `patents` patents, B its root holding a copy of
//               each and a tenth more).
// Each figure runs in a child process of its own.
// Usage: bench_checkpoint_log burst [commits] [mb] [pause-ms]   (default 40 20 0)
//        bench_checkpoint_log writers [processes] [commits] [mb] [pause-ms]
//                                                      (default: 2 and 3 processes,
//                                                       4 and 20 MB, 12 commits, 0 ms)
//        bench_checkpoint_log worktables [patents]              (default 20000)

#include "bench/support/BenchSupport.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"

#include <QApplication>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::secondsSince;

double fileMB(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return static_cast<double>(st.st_size) / (1024.0 * 1024.0);
}

// The largest size of the log while it lives.
class LogWatch {
public:
    explicit LogWatch(std::filesystem::path log) : m_log(std::move(log)) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const double mb = fileMB(m_log);
                if (mb > m_largest) m_largest = mb;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~LogWatch() { stop(); }
    double stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        m_largest = std::max(m_largest.load(), fileMB(m_log));
        return m_largest;
    }

private:
    std::filesystem::path m_log;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_largest{0};
    std::thread m_thread;
};

// After the sequence: the log's size now, and after one small commit once
// everything was copied (the log then restarts from its beginning).
void printAfter(velt::db::Connection& conn, const std::filesystem::path& log) {
    const double now = fileMB(log);
    velt::bench::settleLog(conn);
    conn.execute("CREATE TABLE IF NOT EXISTS BenchTouch (x)");
    conn.execute("INSERT INTO BenchTouch VALUES (1)");
    std::printf("  log when the sequence ended %.1f MB, after one more small commit %.1f MB\n", now, fileMB(log));
}

void burst(bool inlineCheckpoints, int commits, int mb, int pauseMs) {
    velt::bench::BenchHome home;
    const std::filesystem::path file = home.folder() / "burst.db";
    const std::filesystem::path log = velt::db::databaseSideFile(file, "-wal");
    std::unique_ptr<velt::bench::PlainSqliteCommits> plain;
    if (inlineCheckpoints) plain = std::make_unique<velt::bench::PlainSqliteCommits>();
    velt::db::Connection conn(file);
    conn.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
    // Rows of 3,000 bytes: about a page each. Every commit replaces the rows
    // of the one before, as a rebuilt working table does.
    const int rows = mb * 1024 * 1024 / 4096;
    LogWatch watch(log);
    const auto start = Clock::now();
    double longest = 0;
    for (int i = 0; i < commits; ++i) {
        if (i > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const auto one = Clock::now();
        velt::db::Transaction tx(conn);
        conn.execute("DELETE FROM Bulk");
        conn.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Bulk (body) SELECT randomblob(3000) FROM n",
            {velt::db::Variant(rows)});
        tx.commit();
        longest = std::max(longest, secondsSince(one));
    }
    const double total = secondsSince(start);
    const double largest = watch.stop();
    std::printf("burst, %s: %d commits of %d MB, %d ms apart: %.2f s (longest commit %.2f s); largest log %.1f MB\n",
                inlineCheckpoints ? "checkpoint inline" : "worker", commits, mb, pauseMs, total, longest, largest);
    printAfter(conn, log);
}

// One commit of `rows` rows of 3,000 bytes replacing the table's rows.
void replaceRows(velt::db::Connection& conn, const std::string& table, int rows) {
    velt::db::Transaction tx(conn);
    conn.execute("DELETE FROM " + table);
    conn.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO " + table + " (body) SELECT randomblob(3000) FROM n",
        {velt::db::Variant(rows)});
    tx.commit();
}

void writers(int processes, int commits, int mb, int pauseMs) {
    velt::bench::BenchHome home;
    const std::filesystem::path file = home.folder() / "writers.db";
    const std::filesystem::path log = velt::db::databaseSideFile(file, "-wal");
    const int rows = mb * 1024 * 1024 / 4096;
    // The largest commit: one program alone, its replacing commit on a log
    // started over.
    double oneCommit = 0;
    {
        velt::db::Connection conn(file);
        conn.execute("CREATE TABLE Bulk (id INTEGER PRIMARY KEY, body BLOB)");
        replaceRows(conn, "Bulk", rows);
        velt::bench::settleLog(conn);
        conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        replaceRows(conn, "Bulk", rows);
        oneCommit = fileMB(log);
    }
    velt::db::removeDatabaseFiles(file);
    {
        velt::db::Connection conn(file);
        for (int p = 0; p < processes; ++p)
            conn.execute("CREATE TABLE Bulk" + std::to_string(p) + " (id INTEGER PRIMARY KEY, body BLOB)");
    }
    // The programs start together when the pipe closes.
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("pipe failed");
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            int status = 0;
            try {
                velt::db::Connection conn(file);
                char c;
                while (::read(go[0], &c, 1) > 0) {
                }
                for (int i = 0; i < commits; ++i) {
                    if (i > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                    replaceRows(conn, "Bulk" + std::to_string(p), rows);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer %d failed: %s\n", p, e.what());
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    LogWatch watch(log);
    const auto start = Clock::now();
    ::close(go[1]);
    int failed = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    const double total = secondsSince(start);
    const double largest = watch.stop();
    std::printf(
        "writers: %d programs, %d commits of %d MB each, %d ms apart: %.2f s; largest commit %.1f MB, largest log "
        "%.1f MB (%.2f commits)%s\n",
        processes, commits, mb, pauseMs, total, oneCommit, largest, largest / oneCommit,
        failed ? " - A WRITER FAILED" : "");
    if (failed) throw std::runtime_error("a writer failed");
}

void worktables(bool inlineCheckpoints, int patents) {
    velt::bench::BenchHome home;
    velt::bench::RealisticSubject shape;
    const double generated =
        home.createDatabase([&](velt::db::Connection& conn) { shape = velt::bench::generateRealisticSubject(conn, patents); });
    const std::filesystem::path file = home.databaseFile();
    const std::filesystem::path log = velt::db::databaseSideFile(file, "-wal");
    velt::db::Connection side(file);
    velt::bench::settleLog(side);
    std::printf("worktables, %s: %s, generated in %.1f s, file %.1f MB\n",
                inlineCheckpoints ? "checkpoint inline" : "worker", velt::bench::describe(shape).c_str(), generated,
                fileMB(file));
    std::unique_ptr<velt::bench::PlainSqliteCommits> plain;
    if (inlineCheckpoints) plain = std::make_unique<velt::bench::PlainSqliteCommits>();
    const std::vector<velt::mgr::charts::TableDef> tables = velt::mgr::charts::workTableDefinitions();
    LogWatch watch(log);
    const auto start = Clock::now();
    const std::int32_t order[] = {shape.subject, shape.root, shape.subject};
    for (const std::int32_t subject : order) {
        const auto one = Clock::now();
        for (const auto& table : tables) velt::mgr::charts::BuildWorkTable(table.name, subject, 3);
        std::printf("  rebuilt for subject %d: %.2f s, log now %.1f MB\n", subject, secondsSince(one), fileMB(log));
    }
    const double total = secondsSince(start);
    const double largest = watch.stop();
    std::printf("  A, B, A: %.2f s; largest log %.1f MB; file %.1f MB\n", total, largest, fileMB(file));
    printAfter(side, log);
}

template <typename F>
int inChild(F&& f) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            f();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "benchmark failed: %s\n", e.what());
            status = 1;
        }
        std::fflush(stdout);
        velt::mgr::resetModuleState();
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "burst";
    int status = 0;
    if (what == "burst") {
        const int commits = argc > 2 ? std::atoi(argv[2]) : 40;
        const int mb = argc > 3 ? std::atoi(argv[3]) : 20;
        const int pause = argc > 4 ? std::atoi(argv[4]) : 0;
        for (const bool inl : {true, false}) status |= inChild([&] { burst(inl, commits, mb, pause); });
    } else if (what == "writers") {
        const int commits = argc > 3 ? std::atoi(argv[3]) : 12;
        const int pause = argc > 5 ? std::atoi(argv[5]) : 0;
        std::vector<int> counts = {2, 3};
        std::vector<int> sizes = {4, 20};
        if (argc > 2) counts = {std::atoi(argv[2])};
        if (argc > 4) sizes = {std::atoi(argv[4])};
        for (const int mb : sizes)
            for (const int n : counts) status |= inChild([&] { writers(n, commits, mb, pause); });
    } else if (what == "worktables") {
        const int patents = argc > 2 ? std::atoi(argv[2]) : 20000;
        for (const bool inl : {true, false}) status |= inChild([&] { worktables(inl, patents); });
    } else {
        std::fprintf(stderr, "usage: bench_checkpoint_log burst [commits] [mb] [pause-ms] | writers [processes] [commits] [mb] "
                     "[pause-ms] | worktables [patents]\n");
        return 2;
    }
    return status;
}
