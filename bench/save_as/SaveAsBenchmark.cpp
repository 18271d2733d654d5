// 다른 이름으로 저장 (copyDatabaseTo) of a large analysis file while another
// program commits a row every few milliseconds, as the search agent or a
// user's script does: the copy must be made (not refused as "busy"), pass
// its integrity check and hold one state of the file (the other program's
// rows 1..n without a gap, every patent). Timed against the plainest way
// SQLite itself has to the same copy, `VACUUM INTO` of the same file under
// the same load, in the same run, the two taking turns: the goal is 1.5x.
// Every table but the other program's (whose rows are of the moment each
// copy read) is checked cell by cell against the baseline's.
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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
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

// The rows of every table of `copy` that differ from `baseline`'s, both
// ways (Probe left out: each copy holds the other program's rows of its
// own moment); -1 when the two have not the same tables.
long long differingCells(const fs::path& copy, const fs::path& baseline) {
    Connection made(copy, velt::db::OpenMode::MustExist);
    made.execute("ATTACH DATABASE ? AS baseline", {baseline.string()});
    const char* tables = "SELECT name FROM %s.sqlite_schema WHERE type = 'table' AND name <> 'Probe' ORDER BY name";
    std::vector<std::string> mine, theirs;
    char sql[160];
    std::snprintf(sql, sizeof sql, tables, "main");
    for (velt::db::Recordset rs(made, sql); !rs.eof(); rs.moveNext()) mine.push_back(rs[0].toString());
    std::snprintf(sql, sizeof sql, tables, "baseline");
    for (velt::db::Recordset rs(made, sql); !rs.eof(); rs.moveNext()) theirs.push_back(rs[0].toString());
    if (mine != theirs) return -1;
    long long differing = 0;
    for (const std::string& table : mine) {
        const std::string t = quoted(table);
        differing += made.scalar("SELECT count(*) FROM (SELECT * FROM main." + t + " EXCEPT SELECT * FROM baseline." +
                                 t + ")")
                         .toInt64();
        differing += made.scalar("SELECT count(*) FROM (SELECT * FROM baseline." + t + " EXCEPT SELECT * FROM main." +
                                 t + ")")
                         .toInt64();
        if (count(made, ("SELECT count(*) FROM main." + t).c_str()) !=
            count(made, ("SELECT count(*) FROM baseline." + t).c_str()))
            ++differing;
    }
    return differing;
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
        std::printf("save-as of %d patents (%.0f MB), another program committing a row every %d ms; "
                    "baseline: VACUUM INTO of the same file\n",
                    patents, megabytes(kept), pauseMs);
        std::vector<double> copyTimes, baselineTimes;
        bool allGood = true;
        for (int round = 0; round < rounds; ++round) {
            velt::db::removeDatabaseFiles(file);
            velt::db::removeDatabaseFiles(copy);
            velt::db::removeDatabaseFiles(baseline);
            fs::copy_file(kept, file);
            Connection program(file, velt::db::OpenMode::MustExist);
            const long long patentRows = count(program, "SELECT count(*) FROM ApplMain");
            const pid_t other = startOtherProgram(file, folder, pauseMs);
            // The other program is under way before the copies start.
            while (count(program, "SELECT count(*) FROM Probe") < 20) ::usleep(1000);

            // The two take turns as to which goes first.
            std::string outcome = "made";
            double took = 0, plain = 0;
            const auto saveAs = [&] {
                const auto start = std::chrono::steady_clock::now();
                try {
                    velt::db::copyDatabaseTo(file, copy);
                } catch (const std::exception& e) {
                    outcome = std::string("refused: ") + e.what();
                }
                took = secondsSince(start);
            };
            const auto vacuumInto = [&] {
                Connection reader(file, velt::db::OpenMode::MustExist);
                const auto start = std::chrono::steady_clock::now();
                reader.execute("VACUUM INTO ?", {baseline.string()});
                plain = secondsSince(start);
            };
            if (round % 2 == 0) {
                saveAs();
                vacuumInto();
            } else {
                vacuumInto();
                saveAs();
            }
            ::kill(other, SIGTERM);
            int status = 0;
            ::waitpid(other, &status, 0);
            long long commits = 0;
            {
                std::ifstream in(folder / "other-program.count");
                in >> commits;
            }
            std::printf("  round %d: copy %s in %.2f s, VACUUM INTO %.2f s (%.2fx); the other program committed "
                        "%lld rows\n",
                        round + 1, outcome.c_str(), took, plain, plain > 0 ? took / plain : 0.0, commits);
            if (outcome != "made") {
                allGood = false;
                continue;
            }
            copyTimes.push_back(took);
            baselineTimes.push_back(plain);
            if (round == 0) {
                Connection made(copy, velt::db::OpenMode::MustExist);
                const std::string check = made.scalar("PRAGMA integrity_check").toString();
                const long long rows = count(made, "SELECT count(*) FROM Probe");
                const long long top = count(made, "SELECT coalesce(max(n), 0) FROM Probe");
                const long long copiedPatents = count(made, "SELECT count(*) FROM ApplMain");
                const long long differing = differingCells(copy, baseline);
                std::printf("  the copy: %.0f MB (the baseline %.0f MB), integrity %s, the other program's rows "
                            "1..%lld (%lld rows: %s), patents %lld of %lld, rows differing from the baseline's: "
                            "%lld\n",
                            megabytes(copy), megabytes(baseline), check.c_str(), top, rows,
                            rows == top ? "one state" : "TORN", copiedPatents, patentRows, differing);
                allGood = allGood && check == "ok" && rows == top && copiedPatents == patentRows && differing == 0;
            }
        }
        const double copyMedian = median(copyTimes), baselineMedian = median(baselineTimes);
        std::printf("medians: copy %.2f s, VACUUM INTO %.2f s: %.2fx (goal 1.5x)\n", copyMedian, baselineMedian,
                    baselineMedian > 0 ? copyMedian / baselineMedian : 0.0);
        velt::db::removeDatabaseFiles(copy);
        velt::db::removeDatabaseFiles(baseline);
        return allGood ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save_as: %s\n", e.what());
        return 2;
    }
}
