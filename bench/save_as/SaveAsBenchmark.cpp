// 다른 이름으로 저장 (copyDatabaseTo) of a large analysis file while another
// program commits a row every few milliseconds, as the search agent or a
// user's script does: the copy must be made (not refused as "busy"), pass
// its integrity check and hold one state of the file (the other program's
// rows 1..n without a gap, every patent). Timed against the plainest way
// SQLite itself has to the same copy, its backup API (sqlite3_backup of
// the same file into a new file, all pages in one step, then the file and
// its folder synced, as the save-as syncs them) under the same load, in the
// same run, the two taking turns: the goal is 1.5x. `VACUUM INTO` of the
// same file (a compacted copy, which the save-as no longer makes) is timed
// in turn too, as a second figure. Every table but the other program's
// (whose rows are of the moment each copy read) is checked cell by cell,
// row by row in rowid order, against the backup's, reading both files
// through (nothing is sorted, so the check puts nothing in the temporary
// folder); the temporary folders SQLite would use are watched while the
// save-as runs (the files this process holds open there) and what it held
// there at most is printed.
//
// The file is a subject shaped like an analyst's (RealisticSubject.h) of
// `patents` patents, generated once and kept in `folder` between runs
// (save-as-<patents>.db); each round copies it first. The program holds its
// own connection to the file, as the main program does while it saves. The
// other program is Python's sqlite3 in a process of its own, one commit of
// one row per `pause` milliseconds. Prints each round's times, the medians
// and their ratio, the other program's commits meanwhile, the copy's size
// and checks.
//
// Usage: bench_save_as [patents] [pause-ms] [folder] [rounds]
//        (default 100000 patents, 3 ms, /tmp/velt-bench-save-as, 3 rounds)

#include "bench/support/RealisticSubject.h"
#include "datamgr/core/db/Database.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Recordset.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using velt::db::Connection;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double megabytes(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : double(size) / (1024.0 * 1024.0);
}

// The other program: commits rows 1, 2, 3 ... of Probe, one per commit,
// `pause` ms apart, until it is stopped; then prints how many.
pid_t startOtherProgram(const fs::path& file, const fs::path& folder, int pauseMs) {
    const fs::path script = folder / "other-program.py";
    {
        std::ofstream out(script);
        out << "import signal, sqlite3, sys, time\n"
               "stop = False\n"
               "def end(*_):\n"
               "    global stop\n"
               "    stop = True\n"
               "signal.signal(signal.SIGTERM, end)\n"
               "db = sqlite3.connect(sys.argv[1], timeout=60)\n"
               "n = 0\n"
               "while not stop:\n"
               "    n += 1\n"
               "    db.execute('INSERT INTO Probe (n) VALUES (?)', (n,))\n"
               "    db.commit()\n"
               "    time.sleep(float(sys.argv[2]) / 1000)\n"
               "db.close()\n"
               "open(sys.argv[3], 'w').write(str(n))\n";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string pause = std::to_string(pauseMs);
        const std::string count = (folder / "other-program.count").string();
        ::execlp("python3", "python3", script.c_str(), file.c_str(), pause.c_str(), count.c_str(), nullptr);
        ::_exit(127);
    }
    return child;
}

long long count(Connection& conn, const char* sql) {
    return conn.scalar(sql).toInt64();
}

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// A statement of one handle (of the comparison's own), finalized with it.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db) + (" in " + sql));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

bool sameCell(sqlite3_stmt* a, sqlite3_stmt* b, int column) {
    const int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, column)) return false;
    switch (type) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
        case SQLITE_FLOAT: {
            const double x = sqlite3_column_double(a, column), y = sqlite3_column_double(b, column);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default: {
            const void* x = sqlite3_column_blob(a, column);
            const int n = sqlite3_column_bytes(a, column);
            const void* y = sqlite3_column_blob(b, column);
            return n == sqlite3_column_bytes(b, column) && (n == 0 || std::memcmp(x, y, static_cast<size_t>(n)) == 0);
        }
    }
}

// The rows of every table of `copy` that differ from `baseline`'s, cell by
// cell, the rows taken in rowid order (key order where a table has none)
// from both at once (Probe left out: each copy holds the other program's
// rows of its own moment); a row of one that the other has not counts
// too. -1 when the two have not the same schema. Both copies are of the
// file's pages, so their rows have the same rowids.
long long differingCells(const fs::path& copy, const fs::path& baseline) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + copy.string());
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close);
    // The schema's few rows are sorted in memory.
    if (sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    {
        Statement attach(db, "ATTACH DATABASE ? AS baseline");
        sqlite3_bind_text(attach.stmt, 1, baseline.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
    const auto schemaOf = [&](const char* schema) {
        std::vector<std::string> out;
        Statement rows(db, std::string("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM ") + schema +
                               ".sqlite_schema ORDER BY type, name");
        while (sqlite3_step(rows.stmt) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0)));
        return out;
    };
    if (schemaOf("main") != schemaOf("baseline")) return -1;
    std::vector<std::string> tables;
    {
        Statement names(db,
                        "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name <> 'Probe' ORDER BY name");
        while (sqlite3_step(names.stmt) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.stmt, 0)));
    }
    long long differing = 0;
    for (const std::string& table : tables) {
        const std::string t = quoted(table);
        const auto scan = [&](const char* schema) {
            const std::string from = std::string(" FROM ") + schema + "." + t;
            sqlite3_stmt* probe = nullptr;
            const bool rowids =
                sqlite3_prepare_v2(db, ("SELECT rowid" + from).c_str(), -1, &probe, nullptr) == SQLITE_OK;
            sqlite3_finalize(probe);
            return std::make_unique<Statement>(
                db, rowids ? "SELECT rowid, *" + from + " ORDER BY rowid" : "SELECT *" + from);
        };
        const auto mine = scan("main"), theirs = scan("baseline");
        const int columns = sqlite3_column_count(mine->stmt);
        for (;;) {
            const bool a = sqlite3_step(mine->stmt) == SQLITE_ROW, b = sqlite3_step(theirs->stmt) == SQLITE_ROW;
            if (!a && !b) break;
            bool same = a && b;
            for (int c = 0; same && c < columns; ++c) same = sameCell(mine->stmt, theirs->stmt, c);
            if (!same) ++differing;
        }
    }
    return differing;
}

// The files this process holds open in SQLite's temporary folders (those
// of the benchmark's own folder left out), sampled every 10 ms while
// `work` runs: the most bytes they held at once. SQLite opens its
// temporary files there and removes their names at once, so the folders'
// listings never show them.
std::uintmax_t mostInTemporaryFolders(const fs::path& own, const std::function<void()>& work) {
    std::vector<std::string> folders;
    for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const char* folder = std::getenv(variable); folder && *folder) folders.push_back(folder);
    for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp"}) folders.emplace_back(folder);
    const auto named = [](const fs::path& folder) {
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        return (ec ? folder.string() : real.string()) + "/";
    };
    for (std::string& folder : folders) folder = named(folder);
    const std::string ownFolder = named(own);
    std::atomic<bool> done{false};
    std::uintmax_t most = 0;
    std::thread sampling([&] {
        while (!done) {
            std::uintmax_t bytes = 0;
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
                std::error_code linkError;
                const std::string target = fs::read_symlink(entry.path(), linkError).string();
                if (linkError || target.rfind(ownFolder, 0) == 0) continue;
                for (const std::string& folder : folders) {
                    struct stat st {};
                    if (target.rfind(folder, 0) == 0 && ::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
                        bytes += static_cast<std::uintmax_t>(st.st_size);
                }
            }
            most = std::max(most, bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    try {
        work();
    } catch (...) {
        done = true;
        sampling.join();
        throw;
    }
    done = true;
    sampling.join();
    return most;
}

void syncFile(const fs::path& name, int flags = O_RDONLY) {
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot sync " + name.string());
    ::close(fd);
}

// SQLite's own copy of the file's pages: its backup API, every page in one
// step from a connection that only reads, into a new file, which is then
// synced with its folder.
void backupOf(const fs::path& file, const fs::path& copy) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    const std::unique_ptr<sqlite3*, void (*)(sqlite3**)> closing(&from, [](sqlite3** f) { sqlite3_close(*f); });
    const std::unique_ptr<sqlite3*, void (*)(sqlite3**)> closingTo(&to, [](sqlite3** t) { sqlite3_close(*t); });
    if (sqlite3_open_v2(file.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(copy.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("the backup cannot open its files");
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) throw std::runtime_error(sqlite3_errmsg(to));
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE)
        throw std::runtime_error(std::string("the backup failed: ") + sqlite3_errmsg(to));
    syncFile(copy);
    syncFile(copy.parent_path(), O_RDONLY | O_DIRECTORY);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path("/tmp/velt-bench-save-as");
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    try {
        fs::create_directories(folder);
        const fs::path kept = folder / ("save-as-" + std::to_string(patents) + ".db");
        if (!fs::exists(kept)) {
            const auto start = std::chrono::steady_clock::now();
            const fs::path making = kept.string() + ".making";
            velt::db::removeDatabaseFiles(making);
            velt::mgr::CreateAnalysisDatabase(making);
            {
                Connection conn(making);
                velt::bench::generateRealisticSubject(conn, patents);
                conn.execute("CREATE TABLE Probe (n INTEGER PRIMARY KEY)");
            }
            fs::rename(making, kept);
            std::printf("generated %d patents in %.1f s (%.0f MB), kept as %s\n", patents, secondsSince(start),
                        megabytes(kept), kept.c_str());
        }
        const fs::path file = folder / "velt21.db";
        const fs::path copy = folder / "copy.db";
        const fs::path baseline = folder / "baseline.db";
        const fs::path vacuumed = folder / "vacuumed.db";
        std::printf(
            "save-as of %d patents (%.0f MB), another program committing a row every %d ms; "
            "baseline: SQLite's backup of the same file, synced; also VACUUM INTO of it\n",
            patents, megabytes(kept), pauseMs);
        std::vector<double> copyTimes, baselineTimes, vacuumTimes;
        bool allGood = true;
        for (int round = 0; round < rounds; ++round) {
            velt::db::removeDatabaseFiles(file);
            velt::db::removeDatabaseFiles(copy);
            velt::db::removeDatabaseFiles(baseline);
            velt::db::removeDatabaseFiles(vacuumed);
            fs::copy_file(kept, file);
            // On the disk before anything is timed: its write-back would
            // fall on whichever copy goes first.
            syncFile(file);
            Connection program(file, velt::db::OpenMode::MustExist);
            const long long patentRows = count(program, "SELECT count(*) FROM ApplMain");
            const pid_t other = startOtherProgram(file, folder, pauseMs);
            // The other program is under way before the copies start.
            while (count(program, "SELECT count(*) FROM Probe") < 20) ::usleep(1000);

            // The three take turns as to which goes first.
            std::string outcome = "made";
            double took = 0, plain = 0, vacuum = 0;
            std::uintmax_t temporary = 0;
            // Where the save-as's time goes: the seconds from its start to
            // each step (the file made, every page in it, checked, counted
            // and synced) and to its end.
            std::vector<std::pair<velt::db::CopyStep, double>> steps;
            const auto saveAs = [&] {
                const auto start = std::chrono::steady_clock::now();
                velt::db::setCopyHook([&](velt::db::CopyStep s, const fs::path&) {
                    if (s != velt::db::CopyStep::Copying) steps.emplace_back(s, secondsSince(start));
                });
                temporary = mostInTemporaryFolders(folder, [&] {
                    try {
                        velt::db::copyDatabaseTo(file, copy);
                    } catch (const std::exception& e) {
                        outcome = std::string("refused: ") + e.what();
                    }
                });
                took = secondsSince(start);
                velt::db::setCopyHook({});
            };
            const auto backup = [&] {
                const auto start = std::chrono::steady_clock::now();
                backupOf(file, baseline);
                plain = secondsSince(start);
            };
            const auto vacuumInto = [&] {
                Connection reader(file, velt::db::OpenMode::MustExist);
                const auto start = std::chrono::steady_clock::now();
                reader.execute("VACUUM INTO ?", {vacuumed.string()});
                vacuum = secondsSince(start);
            };
            const std::function<void()> turns[] = {saveAs, backup, vacuumInto};
            for (int i = 0; i < 3; ++i) turns[(round + i) % 3]();
            ::kill(other, SIGTERM);
            int status = 0;
            ::waitpid(other, &status, 0);
            long long commits = 0;
            {
                std::ifstream in(folder / "other-program.count");
                in >> commits;
            }
            std::printf(
                "  round %d: copy %s in %.2f s, backup %.2f s (%.2fx), VACUUM INTO %.2f s (%.2fx); "
                "in the temporary folders during the save-as at most %ju bytes; the other program "
                "committed %lld rows\n",
                round + 1, outcome.c_str(), took, plain, plain > 0 ? took / plain : 0.0, vacuum,
                vacuum > 0 ? took / vacuum : 0.0, temporary, commits);
            if (outcome != "made") {
                allGood = false;
                continue;
            }
            allGood = allGood && temporary == 0;
            std::string where;
            double before = 0;
            for (const auto& [s, at] : steps) {
                const char* name = s == velt::db::CopyStep::FileRecorded ? "counted, file made"
                                   : s == velt::db::CopyStep::Copied     ? "pages copied"
                                   : s == velt::db::CopyStep::Checking   ? "checked"
                                   : s == velt::db::CopyStep::Verified   ? "counts, synced"
                                                                         : nullptr;
                if (!name) continue;
                char part[64];
                std::snprintf(part, sizeof part, "%s%s %.2f s", where.empty() ? "" : ", ", name, at - before);
                where += part;
                before = at;
            }
            std::printf("    the save-as: %s, named %.2f s\n", where.c_str(), took - before);
            copyTimes.push_back(took);
            baselineTimes.push_back(plain);
            vacuumTimes.push_back(vacuum);
            if (round == 0) {
                Connection made(copy, velt::db::OpenMode::MustExist);
                const std::string check = made.scalar("PRAGMA integrity_check").toString();
                const long long rows = count(made, "SELECT count(*) FROM Probe");
                const long long top = count(made, "SELECT coalesce(max(n), 0) FROM Probe");
                const long long copiedPatents = count(made, "SELECT count(*) FROM ApplMain");
                const long long differing = differingCells(copy, baseline);
                std::printf(
                    "  the copy: %.0f MB (the backup %.0f MB, VACUUM INTO %.0f MB), integrity %s, the other "
                    "program's rows 1..%lld (%lld rows: %s), patents %lld of %lld, rows differing from the "
                    "backup's: %lld\n",
                    megabytes(copy), megabytes(baseline), megabytes(vacuumed), check.c_str(), top, rows,
                    rows == top ? "one state" : "TORN", copiedPatents, patentRows, differing);
                allGood = allGood && check == "ok" && rows == top && copiedPatents == patentRows && differing == 0;
            }
        }
        const double copyMedian = median(copyTimes), baselineMedian = median(baselineTimes),
                     vacuumMedian = median(vacuumTimes);
        std::printf("medians: copy %.2f s, backup %.2f s: %.2fx (goal 1.5x); VACUUM INTO %.2f s: %.2fx\n", copyMedian,
                    baselineMedian, baselineMedian > 0 ? copyMedian / baselineMedian : 0.0, vacuumMedian,
                    vacuumMedian > 0 ? copyMedian / vacuumMedian : 0.0);
        velt::db::removeDatabaseFiles(copy);
        velt::db::removeDatabaseFiles(baseline);
        velt::db::removeDatabaseFiles(vacuumed);
        return allGood ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save_as: %s\n", e.what());
        return 2;
    }
}
