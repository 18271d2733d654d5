// Intake of one large search job against a baseline.
//
// The generated tree and job of IntakeData.h: 50,000 patents in a subject
// tree of three levels, and a job of 10,000 hits for one grandchild.
//
// Timed: InsertSearchResult for every hit (through the method, with its
// 16-bit strings) and AnalyseRawData. Baseline, in the same run and on a
// copy of the same starting database: one transaction that removes the
// copies the job replaces and inserts the job's final ApplMain rows (as
// the intake left them) with bound parameters, on a connection set up as
// the data manager's (the same page cache and checkpoint rule: a large
// commit's checkpoint goes to the connection's worker on both sides).
// Both are timed until they return and until the log is folded into the
// file (the wait for the worker and the rest of the checkpoint on the
// clock). Each phase runs in a child process, so its peak
// memory is its own. The pair runs `runs` times, each
// from copies of the same generated database, and the figures are printed
// as min/median/max with the ratio of each run to its own baseline.
//
// Usage: bench_intake [policy] [folder] [runs]   policy NEW (default), CUR
// or MRG; folder for the database files (default: a fresh folder under
// /tmp, removed afterwards); runs 3 by default. With VELT_BENCH_TABLES_BUILT
// set, the job's subject has its working tables built before (as after a
// chart), so that the intake's writes are noted for them. After the runs, one more
// intake with its statements traced shows where each method's time goes.

#include "datamgr/com/VeltAgentMgr.h"
#include "bench/intake/IntakeData.h"
#include "bench/support/BenchSupport.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/intake/SearchHitStaging.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velt::com::BStr;
using velt::db::Connection;
using velt::db::Params;
using velt::db::Variant;
using velt::mgr::intake::SearchHit;
using namespace velt::bench;

namespace {

// Processor time of this process so far (user and system), in seconds:
// steadier than the wall clock on a shared machine.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKilobytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// The phase's memory: resident size when its timing starts, and the peak.
std::string memoryFigures(long startKb) {
    return " start_kb=" + std::to_string(startKb) + " peak_kb=" + std::to_string(statusKilobytes("VmHWM"));
}

// Runs `phase` in a child process; its figures come back through a pipe as
// text lines.
std::string inChild(const std::function<std::string()>& phase) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        try {
            out = phase();
        } catch (const std::exception& e) {
            out = std::string("FAILED ") + e.what();
        }
        if (write(fds[1], out.data(), out.size()) < 0) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

double field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 1);
}

// With `traced`, the statements of the shared connection are traced
// (StatementTimeline) and printed after the figures, per method: the
// largest groups and the time outside any statement.
std::string intakePhase(const Tree& tree, std::size_t targetLeaf, bool traced = false) {
    const std::vector<SearchHit> hits = makeJob(tree, targetLeaf);
    velt::mgr::resetModuleState();
    BStr msg = BStr::allocLength(1000);
    const auto agent = velt::com::ComPtr<velt::mgr::VeltAgentMgr>::attach(new velt::mgr::VeltAgentMgr());
    std::int32_t subject = tree.leaves[targetLeaf];
    std::int16_t status = 0;
    velt::mgr::EnsureDatabase();
    const std::int32_t job = static_cast<std::int32_t>([&] {
        velt::mgr::sharedConn().execute("INSERT INTO ArcJobLog(subject_id,job_type,reg_date) VALUES(?,'Agent',Now())",
                                        {subject});
        return velt::mgr::sharedConn().lastInsertId();
    }());

    // Only the method is timed: making the 16-bit strings is the caller's
    // work (the agent has them from its parser).
    const long startKb = statusKilobytes("VmRSS");
    std::unique_ptr<velt::bench::StatementTimeline> timeline;
    if (traced) timeline = std::make_unique<velt::bench::StatementTimeline>(velt::mgr::sharedConn().conn());
    const double t0 = timeline ? timeline->elapsed() : 0;
    std::chrono::steady_clock::duration insertWall{};
    double insertCpu = 0;
    for (const SearchHit& h : hits) {
        auto b = [](const std::string& s) { return BStr::fromUtf8(s); };
        BStr url = b(h.url), applNum = b(h.applNum), applDate = b(h.applDate), priorityNums = b(h.priorityNums),
             priorityDates = b(h.priorityDates), patentClass = b(h.patentClass), title = b(h.title),
             inventors = b(h.inventors), assignee = b(h.assignee), ipc = b(h.ipc), publicNum = b(h.publicNum),
             publicDate = b(h.publicDate), annoNum = b(h.annoNum), annoDate = b(h.annoDate), regNum = b(h.regNum),
             regDate = b(h.regDate), families = b(h.families), abstract = b(h.abstract), citationsUs = b(h.citationsUs),
             citationsOther = b(h.citationsOther), claimScope = b(h.claimScope), usCodes = b(h.usCodes),
             inventorsCountry = b(h.inventorsCountry), assigneesCountry = b(h.assigneesCountry), fi = b(h.fi),
             rv1 = b(h.rv1), rv2, rv3, rv4, rv5;
        std::int32_t jobId = job;
        const double cpuBefore = cpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        agent->InsertSearchResult(msg, jobId, url, applNum, applDate, priorityNums, priorityDates, patentClass, title,
                                  inventors, assignee, ipc, publicNum, publicDate, annoNum, annoDate, regNum, regDate,
                                  families, abstract, citationsUs, citationsOther, claimScope, usCodes,
                                  inventorsCountry, assigneesCountry, fi, rv1, rv2, rv3, rv4, rv5, &status);
        insertWall += std::chrono::steady_clock::now() - before;
        insertCpu += cpuSeconds() - cpuBefore;
        if (status != 1) return "FAILED insert: " + msg.toUtf8();
    }
    const auto inserted = std::chrono::steady_clock::now();
    const double t1 = timeline ? timeline->elapsed() : 0;
    const double cpuInserted = cpuSeconds();
    std::int32_t jobId = job, estimated = 0, collected = 0;
    BStr reason;
    agent->AnalyseRawData(msg, jobId, estimated, collected, reason, &status);
    const auto analysed = std::chrono::steady_clock::now();
    const double t2 = timeline ? timeline->elapsed() : 0;
    const double cpuAnalysed = cpuSeconds();
    if (status != 1) return "FAILED analyse: " + msg.toUtf8();
    if (timeline) {
        timeline->stop();
        std::printf("  InsertSearchResult for every hit, %.3f s in the calls (%.3f s with the benchmark's making of "
                    "their strings between them, outside any statement below):\n",
                    seconds(insertWall), t1 - t0);
        velt::bench::printStatementGroups(*timeline, "    ", 6, t0, t1);
        std::printf("  AnalyseRawData, %.3f s:\n", t2 - t1);
        velt::bench::printStatementGroups(*timeline, "    ", 10, t1, t2);
        std::fflush(stdout);
    }
    const double folding = velt::bench::settleLog(velt::mgr::sharedConn().conn());
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           "SELECT collected_qty, inserted_qty, dup_qty_self, dup_qty_prev, invalid_qty FROM ArcJobLog"
                           " WHERE job_id = ?",
                           {job});
    std::string counts = "collected=" + rs.field(0).toString() + " inserted=" + rs.field(1).toString() +
                         " dup_self=" + rs.field(2).toString() + " dup_prev=" + rs.field(3).toString();
    velt::mgr::resetModuleState();
    return "insert_s=" + std::to_string(seconds(insertWall)) +
           " analyse_s=" + std::to_string(seconds(analysed - inserted)) +
           " fold_s=" + std::to_string(folding) + " insert_cpu_s=" + std::to_string(insertCpu) +
           " analyse_cpu_s=" + std::to_string(cpuAnalysed - cpuInserted) + " " + counts + memoryFigures(startKb);
}

// The final ApplMain rows of the job's numbers, as the intake left them.
std::vector<Params> finalRows(const fs::path& file, std::int32_t top) {
    Connection db(file);
    velt::db::Recordset rs(db,
                           "SELECT * FROM ApplMain WHERE root_id = ? AND appl_num IN (SELECT appl_num FROM ApplMainAgt)"
                           " ORDER BY rowid",
                           {top});
    std::vector<Params> rows;
    for (; !rs.eof(); rs.moveNext()) {
        Params row;
        for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string baselinePhase(const fs::path& file, const fs::path& copy, std::int32_t top) {
    const std::vector<Params> rows = finalRows(file, top);
    std::vector<std::string> numbers;
    {
        Connection intake(file);
        velt::db::Recordset rs(intake, "SELECT appl_num FROM ApplMainAgt");
        for (; !rs.eof(); rs.moveNext()) numbers.push_back(rs.field(0).toString());
    }
    Connection db(copy);
    velt::bench::setUpAsSharedConnection(db);
    std::string marks;
    for (int i = 0; i < 46; ++i) marks += i ? ",?" : "?";
    const std::string insert = "INSERT INTO ApplMain VALUES(" + marks + ")";
    const long startKb = statusKilobytes("VmRSS");
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    velt::db::Transaction tx(db);
    for (const std::string& n : numbers)
        db.execute("DELETE FROM ApplMain WHERE root_id = ? AND appl_num = ?", {top, n});
    for (const Params& row : rows) db.execute(insert, row);
    tx.commit();
    const auto done = std::chrono::steady_clock::now();
    const double folding = velt::bench::settleLog(db);
    return "baseline_s=" + std::to_string(seconds(done - start)) + " baseline_fold_s=" + std::to_string(folding) +
           " baseline_cpu_s=" + std::to_string(cpuSeconds() - cpuStart) + " rows=" + std::to_string(rows.size()) +
           memoryFigures(startKb);
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::StatementTimeline::prepare();
    const std::string policy = argc > 1 ? argv[1] : "NEW";
    fs::path folder;
    bool removeFolder = false;
    if (argc > 2) {
        folder = argv[2];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "velt-bench-intake-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        removeFolder = true;
    }
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("VELT_HOME", (folder / "home").c_str(), 1);
    setenv("VELT_RUNTIME_DIR", (folder / "run").c_str(), 1);

    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const fs::path file = folder / "velt21.db";
    const fs::path copy = folder / "baseline.db";
    const fs::path pristine = folder / "generated.db";
    fs::remove(file);
    fs::remove(copy);
    fs::remove(pristine);
    velt::mgr::CreateAnalysisDatabase(file);
    {
        Connection db(file);
        velt::mgr::intake::createIntakeTables(db);
        db.execute("UPDATE Options SET opt_value = ? WHERE name = 'merge_type'", {policy});
    }
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);

    std::printf("generating the tree (%d patents, %d rows) ...\n", kTreePatents, kTreePatents * 3);
    std::fflush(stdout);
    Tree tree;
    const auto genStart = std::chrono::steady_clock::now();
    generateTree(file, tree);
    const std::size_t targetLeaf = 0;
    if (std::getenv("VELT_BENCH_TABLES_BUILT")) {
        // The job's subject charted before the intake: every working table
        // holds it, so the intake's writes are noted for each of them
        // (WorkTableState.h) until the notes reach their limit.
        velt::mgr::OpenDatabase();
        for (const char* table : {"SubjectAppl", "ApplInfo", "ApplPriority", "ApplAssignee", "ApplInventor",
                                  "ApplIpc", "ApplUscode", "ApplFamily", "ApplCitation"})
            velt::mgr::charts::BuildWorkTable(table, tree.leaves[targetLeaf], 0);
        velt::mgr::resetModuleState();
        std::printf("the working tables built for the job's subject\n");
    }
    velt::db::compactDatabaseTo(file, pristine);
    std::printf("generated in %.1f s: database %.0f MB; job of %d hits for subject %d\n",
                seconds(std::chrono::steady_clock::now() - genStart), static_cast<double>(fs::file_size(pristine)) / 1e6,
                kHits, tree.leaves[targetLeaf]);
    std::fflush(stdout);

    Runs intakeRuns, insertRuns, analyseRuns, baselineRuns, intakeCpuRuns, baselineCpuRuns;
    Runs intakeFoldedRuns, baselineFoldedRuns;
    double intakePeak = 0, intakeStart = 0, baselinePeak = 0, baselineStart = 0;
    for (int run = 0; run < runs; ++run) {
        // Both phases start from the same database, its file written afresh.
        for (const fs::path& target : {file, copy}) {
            fs::remove(target);
            fs::remove(target.string() + "-wal");
            fs::remove(target.string() + "-shm");
            fs::copy_file(pristine, target);
        }
        const std::string intake = inChild([&] { return intakePhase(tree, targetLeaf); });
        std::printf("run %d, intake   (%s): %s\n", run + 1, policy.c_str(), intake.c_str());
        std::fflush(stdout);
        const std::string baseline = inChild([&] { return baselinePhase(file, copy, tree.top); });
        std::printf("run %d, baseline: %s\n", run + 1, baseline.c_str());
        std::fflush(stdout);
        if (field(intake, "insert_s") < 0 || field(baseline, "baseline_s") < 0) return 1;
        insertRuns.add(field(intake, "insert_s"));
        analyseRuns.add(field(intake, "analyse_s"));
        intakeRuns.add(field(intake, "insert_s") + field(intake, "analyse_s"));
        baselineRuns.add(field(baseline, "baseline_s"));
        intakeFoldedRuns.add(field(intake, "insert_s") + field(intake, "analyse_s") + field(intake, "fold_s"));
        baselineFoldedRuns.add(field(baseline, "baseline_s") + field(baseline, "baseline_fold_s"));
        intakeCpuRuns.add(field(intake, "insert_cpu_s") + field(intake, "analyse_cpu_s"));
        baselineCpuRuns.add(field(baseline, "baseline_cpu_s"));
        intakePeak = std::max(intakePeak, field(intake, "peak_kb"));
        intakeStart = std::max(intakeStart, field(intake, "start_kb"));
        baselinePeak = std::max(baselinePeak, field(baseline, "peak_kb"));
        baselineStart = std::max(baselineStart, field(baseline, "start_kb"));
    }
    // One more intake, its statements traced: where each method's time goes.
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
    fs::copy_file(pristine, file);
    std::printf("\none more intake, its statements traced (own time; one round):\n");
    std::fflush(stdout);
    const std::string traced = inChild([&] { return intakePhase(tree, targetLeaf, true); });
    std::printf("  %s\n", traced.c_str());

    std::printf("\n%d runs, min/median/max:\n", runs);
    printSeconds("  baseline", baselineRuns);
    printSeconds("  InsertSearchResult", insertRuns);
    printSeconds("  AnalyseRawData", analyseRuns);
    printRuns("  intake (goal: at most 2)", intakeRuns, baselineRuns, 2.0);
    printSeconds("  baseline until its log is folded", baselineFoldedRuns);
    printRuns("  intake until its log is folded", intakeFoldedRuns, baselineFoldedRuns, 2.0);
    printSeconds("  processor time, baseline", baselineCpuRuns);
    printRuns("  processor time, intake", intakeCpuRuns, baselineCpuRuns, 2.0);
    std::printf(
        "peak memory (resident, whole process): intake %.0f MB (%.0f MB at its start, with the job's hits "
        "in memory), baseline %.0f MB (%.0f MB at its start, with the final rows in memory)\n",
        intakePeak / 1024.0, intakeStart / 1024.0, baselinePeak / 1024.0, baselineStart / 1024.0);
    if (removeFolder) fs::remove_all(folder);
    return 0;
}
