// Intake of one large search job against baselines.
//
// The generated tree and job of IntakeData.h: 50,000 patents in a subject
// tree of three levels, and a job of 10,000 hits for one grandchild.
//
// Timed: InsertSearchResult for every hit (through the method, with its
// 16-bit strings, on the data source pinned as the agent's job thread pins
// it) and AnalyseRawData. Each hit is stored durably by its own
// call (a transaction of its own), so the hits' calls are set against
// SQLite's own per-hit transaction, in the same process and on a copy of
// the same starting database: BEGIN IMMEDIATE, the insert of the same row
// (the values the call binds) into the same table with one prepared
// statement, COMMIT, for every hit, on a plain handle (WAL and NORMAL
// syncing, the durability of ours; SQLite's own checkpoints in its
// commits; nothing of ours). The two take turns hit by hit, so that a
// machine whose speed drifts (a shared host) gives both the same moments;
// SQLite's loop is also run alone afterwards, shown without a goal. The
// peak memory of the intake's process then also holds SQLite's side's
// handle and cache (a few MB). The whole intake is set against one
// transaction, in the same run and on a copy of the same starting database,
// that removes the copies the job replaces and inserts the job's final
// ApplMain rows (as the intake left them) with bound parameters, on a
// connection set up as the data manager's (the same page cache and
// checkpoint rule: a large commit's checkpoint goes to the connection's
// worker on both sides). Both are timed until they return and until the log
// is folded into the file (the wait for the worker and the rest of the
// checkpoint on the clock). Each phase runs in a child process, so its peak
// memory is its own. The runs are made `runs` times, each from copies of
// the same generated database, and the figures are printed as
// min/median/max with the ratio of each run to its own baseline.
//
// Usage: bench_intake [policy] [folder] [runs]   policy NEW (default), CUR
// or MRG; folder for the database files (default: a fresh folder under
// /tmp, removed afterwards); runs 3 by default. With VELT_BENCH_TABLES_BUILT
// set, the job's subject has its working tables built before (as after a
// chart), so that the intake's writes are noted for them. After the runs, one more
// intake with its statements traced shows where each method's time goes.

#include "bench/intake/IntakeData.h"
#include "bench/support/BenchSupport.h"
#include "datamgr/com/VeltAgentMgr.h"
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

#include <sqlite3.h>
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
#include <optional>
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

// The 16-bit strings of a hit as the agent passes them, made by the caller
// before each call (the agent has them from its parser), outside the clock.
struct CallerStrings {
    explicit CallerStrings(const SearchHit& h)
        : url(b(h.url)), applNum(b(h.applNum)), applDate(b(h.applDate)), priorityNums(b(h.priorityNums)),
          priorityDates(b(h.priorityDates)), patentClass(b(h.patentClass)), title(b(h.title)),
          inventors(b(h.inventors)), assignee(b(h.assignee)), ipc(b(h.ipc)), publicNum(b(h.publicNum)),
          publicDate(b(h.publicDate)), annoNum(b(h.annoNum)), annoDate(b(h.annoDate)), regNum(b(h.regNum)),
          regDate(b(h.regDate)), families(b(h.families)), abstract(b(h.abstract)), citationsUs(b(h.citationsUs)),
          citationsOther(b(h.citationsOther)), claimScope(b(h.claimScope)), usCodes(b(h.usCodes)),
          inventorsCountry(b(h.inventorsCountry)), assigneesCountry(b(h.assigneesCountry)), fi(b(h.fi)),
          rv1(b(h.rv1)) {}
    static BStr b(const std::string& text) { return BStr::fromUtf8(text); }
    BStr url, applNum, applDate, priorityNums, priorityDates, patentClass, title, inventors, assignee, ipc, publicNum,
        publicDate, annoNum, annoDate, regNum, regDate, families, abstract, citationsUs, citationsOther, claimScope,
        usCodes, inventorsCountry, assigneesCountry, fi, rv1, rv2, rv3, rv4, rv5;
};

// SQLite's own per-hit transaction on `file` (a copy of the starting
// database): for a hit of the job, BEGIN IMMEDIATE, the insert of the row
// InsertSearchResult binds for it into AgtSearchResult, COMMIT, through one
// prepared statement on a plain handle with the durability of ours (WAL,
// NORMAL syncing) and SQLite's own checkpoints. The row's values (the
// treated texts, blanks cut at both ends, an empty text as Null) are made
// from the hit before its clock starts, as the agent has its hits before it
// calls; only the three statements are timed.
class SqlitePerHit {
public:
    explicit SqlitePerHit(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_failed = "open: " + std::string(sqlite3_errmsg(m_db));
            return;
        }
        if (!run("PRAGMA journal_mode=WAL") || !run("PRAGMA synchronous=NORMAL") ||
            !run("INSERT INTO ArcJobLog(subject_id,job_type,reg_date) VALUES(0,'Agent','2026-12-01 00:00:00')")) {
            m_failed = "setup: " + std::string(sqlite3_errmsg(m_db));
            return;
        }
        m_job = sqlite3_last_insert_rowid(m_db);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO AgtSearchResult(job_id,url,appl_num,appl_date,priority_nums,priority_dates,"
                           "patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc,public_num,"
                           "public_date,anno_num,anno_date,reg_num,reg_date,families,abstract,citations_us,"
                           "citations_other,claim_scope,uscodes,fi,rv1,rv2,rv3,rv4,rv5,exist_flag) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
                           -1, &m_insert, nullptr);
        sqlite3_prepare_v2(m_db, "BEGIN IMMEDIATE", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_commit, nullptr);
        if (!m_insert || !m_begin || !m_commit) m_failed = sqlite3_errmsg(m_db);
    }
    ~SqlitePerHit() {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_commit);
        sqlite3_close(m_db);
    }
    SqlitePerHit(const SqlitePerHit&) = delete;
    SqlitePerHit& operator=(const SqlitePerHit&) = delete;

    void store(const SearchHit& hit) {
        if (!m_failed.empty()) return;
        const std::vector<std::optional<std::string>> row = boundValues(hit);
        const double cpuBefore = cpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        if (sqlite3_step(m_begin) != SQLITE_DONE) m_failed = sqlite3_errmsg(m_db);
        sqlite3_reset(m_begin);
        sqlite3_bind_int64(m_insert, 1, m_job);
        for (std::size_t k = 0; k < row.size(); ++k) {
            const int at = static_cast<int>(k) + 2;
            if (row[k])
                sqlite3_bind_text(m_insert, at, row[k]->data(), static_cast<int>(row[k]->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(m_insert, at);
        }
        if (m_failed.empty() && sqlite3_step(m_insert) != SQLITE_DONE) m_failed = sqlite3_errmsg(m_db);
        sqlite3_reset(m_insert);
        if (m_failed.empty() && sqlite3_step(m_commit) != SQLITE_DONE) m_failed = sqlite3_errmsg(m_db);
        sqlite3_reset(m_commit);
        m_wall += std::chrono::steady_clock::now() - before;
        m_cpu += cpuSeconds() - cpuBefore;
        ++m_hits;
    }

    // The figures under `key`, after the log's passive checkpoint (timed
    // apart).
    std::string figures(const std::string& key) {
        if (!m_failed.empty()) return "FAILED per-hit baseline: " + m_failed;
        const auto foldStart = std::chrono::steady_clock::now();
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        const auto folded = std::chrono::steady_clock::now();
        return key + "_s=" + std::to_string(seconds(m_wall)) + " " + key +
               "_fold_s=" + std::to_string(seconds(folded - foldStart)) + " " + key +
               "_cpu_s=" + std::to_string(m_cpu) + " " + key + "_hits=" + std::to_string(m_hits);
    }

private:
    bool run(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    static std::vector<std::optional<std::string>> boundValues(const SearchHit& hit) {
        SearchHit t = velt::mgr::intake::treatSearchHit(hit);
        std::vector<std::optional<std::string>> row;
        row.reserve(30);
        for (std::string* text :
             {&t.url,      &t.applNum,     &t.applDate,       &t.priorityNums, &t.priorityDates,   &t.patentClass,
              &t.title,    &t.inventors,   &t.inventorsCountry, &t.assignee,   &t.assigneesCountry, &t.ipc,
              &t.publicNum, &t.publicDate, &t.annoNum,        &t.annoDate,     &t.regNum,          &t.regDate,
              &t.families, &t.abstract,    &t.citationsUs,    &t.citationsOther, &t.claimScope,    &t.usCodes,
              &t.fi,       &t.rv1,         &t.rv2,            &t.rv3,          &t.rv4,             &t.rv5}) {
            const std::size_t first = text->find_first_not_of(' ');
            if (first == std::string::npos) {
                row.emplace_back();
                continue;
            }
            row.emplace_back(text->substr(first, text->find_last_not_of(' ') + 1 - first));
        }
        return row;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_int64 m_job = 0;
    std::string m_failed;
    std::chrono::steady_clock::duration m_wall{};
    double m_cpu = 0;
    std::size_t m_hits = 0;
};

// SQLite's own per-hit transactions alone, back to back: its statements
// find their code and pages in the processor's caches, with nothing of the
// caller's between them.
std::string backToBackPhase(const Tree& tree, std::size_t targetLeaf, const fs::path& file) {
    const std::vector<SearchHit> hits = makeJob(tree, targetLeaf);
    SqlitePerHit sqlite(file);
    for (const SearchHit& hit : hits) sqlite.store(hit);
    return sqlite.figures("backtoback");
}

// With `sqliteBeside`, SQLite's own per-hit transactions on that copy take
// turns with the calls, hit by hit, each side first every other hit: both
// run on the machine as it is at that moment, with the other's work and
// the caller's between their hits, and their figures come back with the
// intake's. With `traced`, the statements of the shared connection are
// traced (StatementTimeline) and printed after the figures, per method: the
// largest groups and the time outside any statement.
std::string intakePhase(const Tree& tree, std::size_t targetLeaf, const fs::path* sqliteBeside, bool traced = false) {
    const std::vector<SearchHit> hits = makeJob(tree, targetLeaf);
    velt::mgr::resetModuleState();
    // The agent's job thread calls on the file its job began on, the data
    // source pinned (its JobFile), whatever is registered meanwhile.
    const velt::db::DataSourcePin jobFile(velt::mgr::kDataSourceName,
                                          velt::db::dataSourcePath(velt::mgr::kDataSourceName));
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
    std::optional<SqlitePerHit> sqlite;
    if (sqliteBeside) sqlite.emplace(*sqliteBeside);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& h = hits[i];
        if (sqlite && i % 2 == 1) sqlite->store(h);
        CallerStrings s(h);
        std::int32_t jobId = job;
        const double cpuBefore = cpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        agent->InsertSearchResult(msg, jobId, s.url, s.applNum, s.applDate, s.priorityNums, s.priorityDates,
                                  s.patentClass, s.title, s.inventors, s.assignee, s.ipc, s.publicNum, s.publicDate,
                                  s.annoNum, s.annoDate, s.regNum, s.regDate, s.families, s.abstract, s.citationsUs,
                                  s.citationsOther, s.claimScope, s.usCodes, s.inventorsCountry, s.assigneesCountry,
                                  s.fi, s.rv1, s.rv2, s.rv3, s.rv4, s.rv5, &status);
        insertWall += std::chrono::steady_clock::now() - before;
        insertCpu += cpuSeconds() - cpuBefore;
        if (status != 1) return "FAILED insert: " + msg.toUtf8();
        if (sqlite && i % 2 == 0) sqlite->store(h);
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
        std::printf(
            "  InsertSearchResult for every hit, %.3f s in the calls (%.3f s with the benchmark's making of "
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
    const std::string besides = sqlite ? "\n" + sqlite->figures("perhit") : std::string();
    return "insert_s=" + std::to_string(seconds(insertWall)) +
           " analyse_s=" + std::to_string(seconds(analysed - inserted)) + " fold_s=" + std::to_string(folding) +
           " insert_cpu_s=" + std::to_string(insertCpu) +
           " analyse_cpu_s=" + std::to_string(cpuAnalysed - cpuInserted) + " " + counts + memoryFigures(startKb) +
           besides;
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
    const fs::path perHitCopy = folder / "perhit.db";
    const fs::path backToBackCopy = folder / "backtoback.db";
    const fs::path pristine = folder / "generated.db";
    fs::remove(file);
    fs::remove(copy);
    fs::remove(perHitCopy);
    fs::remove(backToBackCopy);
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
        for (const char* table : {"SubjectAppl", "ApplInfo", "ApplPriority", "ApplAssignee", "ApplInventor", "ApplIpc",
                                  "ApplUscode", "ApplFamily", "ApplCitation"})
            velt::mgr::charts::BuildWorkTable(table, tree.leaves[targetLeaf], 0);
        velt::mgr::resetModuleState();
        std::printf("the working tables built for the job's subject\n");
    }
    velt::db::copyDatabaseTo(file, pristine);
    std::printf("generated in %.1f s: database %.0f MB; job of %d hits for subject %d\n",
                seconds(std::chrono::steady_clock::now() - genStart),
                static_cast<double>(fs::file_size(pristine)) / 1e6, kHits, tree.leaves[targetLeaf]);
    std::fflush(stdout);

    Runs intakeRuns, insertRuns, analyseRuns, baselineRuns, intakeCpuRuns, baselineCpuRuns;
    Runs intakeFoldedRuns, baselineFoldedRuns, perHitRuns, backToBackRuns;
    double intakePeak = 0, intakeStart = 0, baselinePeak = 0, baselineStart = 0;
    for (int run = 0; run < runs; ++run) {
        // Both phases start from the same database, its file written afresh.
        for (const fs::path& target : {file, copy, perHitCopy, backToBackCopy}) {
            fs::remove(target);
            fs::remove(target.string() + "-wal");
            fs::remove(target.string() + "-shm");
            fs::copy_file(pristine, target);
        }
        // The copies are written out before anything is timed: else the
        // first checkpoint's sync of a file writes out its whole copy, and
        // the phase run first (the intake) pays for more of that than the
        // one after it.
        ::sync();
        // The intake with SQLite's own per-hit transactions taking turns
        // with its calls, then SQLite's alone, each on its copy, in one
        // process.
        const std::string intake = inChild([&] {
            const std::string ours = intakePhase(tree, targetLeaf, &perHitCopy);
            if (ours.rfind("FAILED", 0) == 0) return ours;
            return ours + "\n" + backToBackPhase(tree, targetLeaf, backToBackCopy);
        });
        std::printf("run %d, intake   (%s): %s\n", run + 1, policy.c_str(), intake.c_str());
        std::fflush(stdout);
        const std::string baseline = inChild([&] { return baselinePhase(file, copy, tree.top); });
        std::printf("run %d, baseline: %s\n", run + 1, baseline.c_str());
        std::fflush(stdout);
        if (field(intake, "insert_s") < 0 || field(intake, "perhit_s") < 0 || field(baseline, "baseline_s") < 0)
            return 1;
        insertRuns.add(field(intake, "insert_s"));
        perHitRuns.add(field(intake, "perhit_s"));
        backToBackRuns.add(field(intake, "backtoback_s"));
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
    ::sync();
    std::printf("\none more intake, its statements traced (own time; one round):\n");
    std::fflush(stdout);
    const std::string traced = inChild([&] { return intakePhase(tree, targetLeaf, nullptr, true); });
    std::printf("  %s\n", traced.c_str());

    std::printf("\n%d runs, min/median/max:\n", runs);
    printSeconds("  SQLite's own per-hit transactions, by turns", perHitRuns);
    printSeconds("  InsertSearchResult", insertRuns);
    {
        const auto micro = [](const Runs& r, double (Runs::*at)() const) { return (r.*at)() / kHits * 1e6; };
        std::printf("  per hit: %.0f/%.0f/%.0f us against SQLite's own %.0f/%.0f/%.0f us\n",
                    micro(insertRuns, &Runs::min), micro(insertRuns, &Runs::median), micro(insertRuns, &Runs::max),
                    micro(perHitRuns, &Runs::min), micro(perHitRuns, &Runs::median), micro(perHitRuns, &Runs::max));
    }
    printRuns("  staging per hit, to SQLite's own", insertRuns, perHitRuns, 1.2);
    {
        // SQLite's loop alone, after the intake: shown, without a goal.
        printSeconds("  SQLite's own, back to back", backToBackRuns);
        const Runs r = ratios(insertRuns, backToBackRuns);
        std::printf("%-46s %7.3f/%7.3f/%7.3f s  %6.2f/%6.2f/%6.2f x\n", "  staging per hit, to it back to back",
                    insertRuns.min(), insertRuns.median(), insertRuns.max(), r.min(), r.median(), r.max());
    }
    printSeconds("  AnalyseRawData", analyseRuns);
    printSeconds("  baseline", baselineRuns);
    {
        // Until it returns, without a goal: each hit is stored by a
        // transaction of its own, which alone outweighs the baseline's one.
        const Runs r = ratios(intakeRuns, baselineRuns);
        std::printf("%-46s %7.3f/%7.3f/%7.3f s  %6.2f/%6.2f/%6.2f x\n", "  intake until it returns", intakeRuns.min(),
                    intakeRuns.median(), intakeRuns.max(), r.min(), r.median(), r.max());
    }
    printSeconds("  baseline until its log is folded", baselineFoldedRuns);
    printRuns("  intake until its log is folded", intakeFoldedRuns, baselineFoldedRuns, 2.5);
    printSeconds("  processor time, baseline", baselineCpuRuns);
    printRuns("  processor time, intake", intakeCpuRuns, baselineCpuRuns, 2.0);
    std::printf(
        "peak memory (resident, whole process): intake %.0f MB (%.0f MB at its start, with the job's hits "
        "in memory), baseline %.0f MB (%.0f MB at its start, with the final rows in memory)\n",
        intakePeak / 1024.0, intakeStart / 1024.0, baselinePeak / 1024.0, baselineStart / 1024.0);
    if (removeFolder) fs::remove_all(folder);
    return 0;
}
