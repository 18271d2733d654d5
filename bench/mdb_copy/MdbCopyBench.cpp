// The copy of every table of an Access file into the private SQLite file,
// against mdb-export of the same tables (one mdb-export per table, as the
// tool works, writing its CSV to a file).
//
// Timed for the copy: opening the file (header check and the listing of its
// tables) and copyAllTables(). Each measure is the median of several runs.
// Prints both times, their ratio (goal: at most 2) and the peak memory of
// this process and of its children (the readers and mdb-export).
//
// Usage: bench_mdb_copy [file.mdb] [runs]   default: nwind.mdb of the shared
// sample files, 7 runs. Jet 3 files are read as CP1252, the sample's code page.

#include "platform/db/AccessFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// mdb-export FILE TABLE > out; false when it cannot run or fails.
bool mdbExport(const fs::path& file, const std::string& table, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {"mdb-export", file.string(), table};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "mdb-export", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long peakKb(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path file = argc > 1 ? fs::path(argv[1]) : fs::path(VELT_MDB_FIXTURES_DIR) / "nwind.mdb";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!fs::exists(file)) {
        std::fprintf(stderr, "bench_mdb_copy: %s does not exist\n", file.c_str());
        return 2;
    }
    velt::db::AccessOptions options;
    options.jet3CodePage = "CP1252";

    std::vector<std::string> tables;
    std::int64_t rows = 0;
    {
        velt::db::AccessFile access(file, options);
        for (const auto& table : access.tables()) {
            tables.push_back(table.name);
            rows += table.rowCount;
        }
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_mdb_copy_" + std::to_string(::getpid()));
    fs::create_directories(scratch);

    std::vector<double> copyTimes, exportTimes;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        {
            velt::db::AccessFile access(file, options);
            access.copyAllTables();
        }
        copyTimes.push_back(secondsSince(start));

        start = Clock::now();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (!mdbExport(file, tables[i], scratch / ("table" + std::to_string(i) + ".csv"))) {
                std::fprintf(stderr, "bench_mdb_copy: mdb-export (package mdbtools) failed on %s\n", tables[i].c_str());
                fs::remove_all(scratch);
                return 2;
            }
        }
        exportTimes.push_back(secondsSince(start));
    }
    fs::remove_all(scratch);

    const double copy = median(copyTimes);
    const double exported = median(exportTimes);
    std::printf("file: %s (%zu tables, %lld rows), median of %d runs\n", file.c_str(), tables.size(),
                static_cast<long long>(rows), runs);
    std::printf("copy into the private SQLite file: %.3f s\n", copy);
    std::printf("mdb-export of the same tables:     %.3f s\n", exported);
    std::printf("ratio copy / mdb-export:           %.2f (goal: at most 2)\n", copy / exported);
    std::printf("peak memory: this process %ld KB, largest child %ld KB\n", peakKb(RUSAGE_SELF),
                peakKb(RUSAGE_CHILDREN));
    return 0;
}
