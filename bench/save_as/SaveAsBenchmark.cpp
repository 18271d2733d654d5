// 다른 이름으로 저장 (copyDatabaseTo) of a large analysis file while another
// program commits a row every few milliseconds, as the search agent or a
// user's script does: the copy must be made (not refused as "busy"), pass
// its integrity check and hold one state of the file (the other program's
// rows 1..n without a gap, every patent).
//
// The file is a subject shaped like an analyst's (RealisticSubject.h) of
// `patents` patents, generated once and kept in `folder` between runs
// (save-as-<patents>.db); each run copies it first. The program holds its
// own connection to the file, as the main program does while it saves. The
// other program is Python's sqlite3 in a process of its own, one commit of
// one row per `pause` milliseconds. Prints the copy's outcome and time, the
// other program's commits meanwhile, the copy's size and checks.
//
// Usage: bench_save_as [patents] [pause-ms] [folder]
//        (default 100000 patents, 3 ms, /tmp/velt-bench-save-as)

#include "bench/support/RealisticSubject.h"
#include "datamgr/core/db/Database.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path("/tmp/velt-bench-save-as");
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
        velt::db::removeDatabaseFiles(file);
        velt::db::removeDatabaseFiles(copy);
        fs::copy_file(kept, file);
        std::printf("save-as of %d patents (%.0f MB), another program committing a row every %d ms\n", patents,
                    megabytes(file), pauseMs);

        Connection program(file, velt::db::OpenMode::MustExist);
        const long long patentRows = count(program, "SELECT count(*) FROM ApplMain");
        const pid_t other = startOtherProgram(file, folder, pauseMs);
        // The other program is under way before the copy starts.
        while (count(program, "SELECT count(*) FROM Probe") < 20) ::usleep(1000);

        const auto start = std::chrono::steady_clock::now();
        std::string outcome = "made";
        try {
            velt::db::copyDatabaseTo(file, copy);
        } catch (const std::exception& e) {
            outcome = std::string("refused: ") + e.what();
        }
        const double took = secondsSince(start);
        ::kill(other, SIGTERM);
        int status = 0;
        ::waitpid(other, &status, 0);
        long long commits = 0;
        {
            std::ifstream in(folder / "other-program.count");
            in >> commits;
        }
        std::printf("  copy: %s in %.1f s; the other program committed %lld rows in all\n", outcome.c_str(), took,
                    commits);
        if (fs::exists(copy)) {
            Connection made(copy, velt::db::OpenMode::MustExist);
            const std::string check = made.scalar("PRAGMA integrity_check").toString();
            const long long rows = count(made, "SELECT count(*) FROM Probe");
            const long long top = count(made, "SELECT coalesce(max(n), 0) FROM Probe");
            const long long copiedPatents = count(made, "SELECT count(*) FROM ApplMain");
            std::printf("  the copy: %.0f MB, integrity %s, the other program's rows 1..%lld (%lld rows: %s), "
                        "patents %lld of %lld\n",
                        megabytes(copy), check.c_str(), top, rows, rows == top ? "one state" : "TORN", copiedPatents,
                        patentRows);
        }
        velt::db::removeDatabaseFiles(copy);
        return outcome == "made" ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save_as: %s\n", e.what());
        return 2;
    }
}
