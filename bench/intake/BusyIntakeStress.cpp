// A search agent storing hits while another program analyses a large job.
//
// The analysis of a job holds the database's write lock for a long time. The
// agent meanwhile goes on storing the hits of its next job, one call per hit
// at the pace it parses pages; a hit whose insert fails is lost for good. The
// data manager's writers of one row wait out a busy database (busy retry),
// so nothing may be lost.
//
// One process analyses the 10,000-hit job of IntakeData.h over the generated
// 50,000-patent tree; another inserts hits of a second job through the same
// method the agent calls, every few milliseconds, from before the analysis
// starts until a second after it ends. Printed: the analysis time, hits
// inserted (calls made), hits stored (rows of the second job in the
// database), the longest and the mean wait of one insert, and "lost" (calls
// whose hit is not stored), which must be 0.
//
// Usage: bench_intake_busy [milliseconds between hits, default 50] [folder]
// (default folder: a fresh one under /tmp, removed afterwards).

#include "bench/intake/IntakeData.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/SearchHitStaging.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace velt::bench;
using Clock = std::chrono::steady_clock;

namespace {

void writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string readAll(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// A child process running `work`; what it gives back arrives on the
// returned descriptor. The parent holds no database connection when it
// forks, so the child starts with none.
int spawn(const std::function<std::string()>& work, pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        try {
            out = work();
        } catch (const std::exception& e) {
            out = std::string("FAILED ") + e.what();
        }
        writeAll(fds[1], out);
        _exit(0);
    }
    close(fds[1]);
    return fds[0];
}

double field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 1);
}

// The agent: one hit every `paceMs` until the stop pipe closes. Tells when
// its first hit is stored (ready pipe).
std::string agentProcess(std::int32_t job, int paceMs, int readyFd, int stopFd) {
    fcntl(stopFd, F_SETFL, O_NONBLOCK);
    TextMaker text(23);
    int attempted = 0, stored = 0;
    Clock::duration longest{}, total{};
    std::string firstError;
    for (int i = 0;; ++i) {
        SearchHit hit = makeHit(900000 + i, text);
        std::string msg;
        const auto before = Clock::now();
        const std::int16_t status = velt::mgr::intake::InsertSearchResult(msg, job, hit);
        const auto wait = Clock::now() - before;
        ++attempted;
        longest = std::max(longest, wait);
        total += wait;
        if (status == 1)
            ++stored;
        else if (firstError.empty())
            firstError = msg;
        if (i == 0) {
            writeAll(readyFd, "r");
            close(readyFd);
        }
        char c;
        if (read(stopFd, &c, 1) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
    }
    velt::mgr::resetModuleState();
    return "attempted=" + std::to_string(attempted) + " succeeded=" + std::to_string(stored) +
           " longest_ms=" + std::to_string(std::chrono::duration<double, std::milli>(longest).count()) +
           " mean_ms=" + std::to_string(std::chrono::duration<double, std::milli>(total).count() / attempted) +
           (firstError.empty() ? "" : " error=" + firstError);
}

}  // namespace

int main(int argc, char** argv) {
    const int paceMs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 50;
    fs::path folder;
    bool removeFolder = false;
    if (argc > 2) {
        folder = argv[2];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "velt-bench-busy-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        removeFolder = true;
    }
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("VELT_HOME", (folder / "home").c_str(), 1);
    setenv("VELT_RUNTIME_DIR", (folder / "run").c_str(), 1);

    const fs::path file = folder / "velt21.db";
    fs::remove(file);
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);

    std::printf("generating the tree (%d patents) and a job of %d hits ...\n", kTreePatents, kHits);
    std::fflush(stdout);
    Tree tree;
    generateTree(file, tree);
    std::int32_t analysedJob = 0, agentJob = 0;
    {
        velt::db::Connection db(file);
        const auto job = [&](std::int32_t subject) {
            db.execute("INSERT INTO ArcJobLog(subject_id,job_type,reg_date) VALUES(?,'Agent',Now())", {subject});
            return static_cast<std::int32_t>(db.lastInsertId());
        };
        analysedJob = job(tree.leaves[0]);
        agentJob = job(tree.leaves[1]);
    }
    pid_t pid = 0;
    const std::string staged = readAll(spawn(
        [&] {
            for (SearchHit& hit : makeJob(tree, 0)) {
                std::string msg;
                if (velt::mgr::intake::InsertSearchResult(msg, analysedJob, hit) != 1) return "FAILED " + msg;
            }
            velt::mgr::resetModuleState();
            return std::string("staged");
        },
        pid));
    waitpid(pid, nullptr, 0);
    if (staged != "staged") {
        std::printf("%s\n", staged.c_str());
        return 1;
    }

    // The agent starts first; the analysis begins once its first hit is in.
    int ready[2], stop[2];
    if (pipe(ready) != 0 || pipe(stop) != 0) return 2;
    pid_t agentPid = 0;
    const int agentOut = spawn(
        [&] {
            close(ready[0]);
            close(stop[1]);
            return agentProcess(agentJob, paceMs, ready[1], stop[0]);
        },
        agentPid);
    close(ready[1]);
    close(stop[0]);
    char c;
    if (read(ready[0], &c, 1) != 1) return 3;
    close(ready[0]);

    std::printf("analysing the job while the agent stores a hit every %d ms ...\n", paceMs);
    std::fflush(stdout);
    pid_t analystPid = 0;
    const std::string analysis = readAll(spawn(
        [&] {
            const auto start = Clock::now();
            std::string msg;
            const std::int16_t status = velt::mgr::intake::AnalyseRawData(msg, analysedJob);
            const double s = seconds(Clock::now() - start);
            velt::mgr::resetModuleState();
            return "status=" + std::to_string(status) + " analyse_s=" + std::to_string(s) +
                   (status == 1 ? "" : " error=" + msg);
        },
        analystPid));
    waitpid(analystPid, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    close(stop[1]);
    const std::string agent = readAll(agentOut);
    waitpid(agentPid, nullptr, 0);

    const std::int64_t storedRows = velt::db::Connection(file, velt::db::OpenMode::ReadOnly)
                                        .scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {agentJob})
                                        .toInt64();
    const auto inserted = static_cast<std::int64_t>(field(agent, "attempted"));
    std::printf("analysis: %s\n", analysis.c_str());
    std::printf("agent: %s\n", agent.c_str());
    std::printf("hits inserted %lld, hits stored %lld, longest wait %.0f ms (mean %.1f ms)\n",
                static_cast<long long>(inserted), static_cast<long long>(storedRows), field(agent, "longest_ms"),
                field(agent, "mean_ms"));
    std::printf("lost %lld\n", static_cast<long long>(inserted - storedRows));
    if (removeFolder) fs::remove_all(folder);
    return inserted == storedRows ? 0 : 1;
}
