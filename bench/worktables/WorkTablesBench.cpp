// Rebuilds every working analysis table for a generated subject of 10,000
// and then of 100,000 patents shaped like an analyst's (RealisticSubject.h:
// copies in the root, 1-12 applicants and inventors, 1-10 IPC symbols,
// priorities, families, citations, about 3 KB of texts each), or with
// "light" first on the lighter subject of before (five applicants, five
// inventors, four IPC codes and ten citations each, no texts, no root
// copies), and prints the time of each builder, the
// ratio of the two totals (the cost must grow linearly: the larger run
// within 11 times the smaller, on the clock) and the peak memory of each run. Before
// each rebuild another connection writes to the subject, as another program
// would, so that the builder finds its table out of date. Every table is
// rebuilt seven times, in rounds over all tables, and its best time counts.
// Beside each builder the same rows are written by one plain statement, the
// analyst's own: DELETE and one INSERT ... SELECT from ApplMain into a table
// of the same columns, the lists split by json_each; the total of the nine
// rebuilds must stay within 3 times the total of those statements, and each
// statement's rows are checked to be the builder's; the ratio of the nine
// rebuilds to the nine statements is printed per round as min/median/max.
// A rebuild of a table already holding the unchanged subject is timed too.
// Both sides commit on connections set up alike (the statements' as the
// data manager sets up its own: the same page cache and checkpoint rule, a
// large commit's checkpoint handed to the connection's worker), each step
// starting with the log folded into the file; per round the nine are also
// given until each one's log is folded (the wait on the clock), and the
// nine run back to back after one change, nothing settled between them, as
// a dialog's opening rebuilds its tables one after the other.
// Each size runs in a child process of its own, so that its peak memory is
// its own.
// Then, per size, the refresh of each table after a growing share of the
// subject's patents was written (refreshes, below), against its whole
// rebuild, and the next build of each table after a compaction (the search
// agent's at its end), with and without the index that keeps the tables'
// rowids (afterCompaction, below).
// Usage: bench_worktables [light] [patents ...]   (default: 10000 100000)
//        bench_worktables check [patents ...]      (default: 100000)
// "check" times only the look a refresh takes before it trusts a table's
// base (workTableRefresh, WorkTableState.h): every table built, one patent
// edited by another connection, then the look asked for each table in
// turn, inside a unit of work as a refresh asks it, best of a few rounds.

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/RealisticSubject.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/Compaction.h"
#include "platform/db/Recordset.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
using namespace velt::mgr::charts;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process, which other work on the machine disturbs
// less than the time on the clock.
double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Times {
    double wall = 0;
    double cpu = 0;
    double statements = 0;  // the nine plain statements, on the clock
};

std::string list(const char* prefix, int patent, int count, int spread) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        if (k > 0) out += "|";
        out += prefix + std::to_string((patent * 7 + k * 13) % spread);
    }
    return out;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string countries(int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k > 0 ? "|" : "") + std::string(k % 2 ? "US" : "KR");
    return out;
}
VELT_GCC12_FALSE_ALARMS_END

// The light subject: fills ApplMain with the subject's patents in one
// transaction.
void generateLight(velt::db::Connection& conn, std::int32_t subject, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {subject});
    for (int i = 0; i < patents; ++i) {
        const std::string appl = "KR10-" + std::to_string(2000 + i % 20) + "-" + std::to_string(1000000 + i);
        const std::string year = std::to_string(1990 + i % 20);
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, public_date, "
            "reg_num, reg_date, title, assignees, assignees_country, inventors, inventors_country, ipc, "
            "citations, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
            {subject, subject, appl, year + "-03-15", year + "-09-15", "R" + std::to_string(i), year + "-12-01",
             "Title of patent " + std::to_string(i), list("Applicant Company ", i, 5, 5000), countries(5),
             list("Inventor Name ", i, 5, 20000), countries(5), list("H01L 21/", i, 4, 900),
             list("KR10-2000-", i, 10, 1000000)});
    }
    tx.commit();
}

struct Step {
    const char* table;
    void (*build)(std::int32_t, std::int16_t, ProgressSink&);
    // The plain statement's values and rows: ApplMain a, and for a list the
    // items j (and k beside them) of json_each.
    const char* values;
    const char* first;   // the list column, nullptr for a whole-row table
    const char* second;  // the list beside it, or nullptr
};

constexpr const char* kItem = "NULLIF(trim(a.appl_num, ' '), ''), trim(j.value, ' ')";

const Step kSteps[] = {
    {"SubjectAppl", BuildSubjectAppl,
     "root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, review_comment, rv1, "
     "filter_flag",
     nullptr, nullptr},
    {"ApplInfo", BuildApplInfo,
     "appl_num, appl_country, substr(appl_date, 1, 4), appl_date, patent_class, title, public_num, public_country, "
     "substr(public_date, 1, 4), public_date, anno_num, anno_country, substr(anno_date, 1, 4), anno_date, reg_num, "
     "reg_country, substr(reg_date, 1, 4), reg_date, abstract, claim_scope, url, keyword, valid_thru, drawing_file",
     nullptr, nullptr},
    {"ApplPriority", BuildApplPriority,
     "NULLIF(trim(a.appl_num, ' '), ''), trim(j.value, ' '), NULLIF(trim(substr(trim(j.value, ' '), 1, 2), ' '), ''), "
     "NULLIF(trim(substr(k.value, 1, 4), ' '), ''), NULLIF(trim(k.value, ' '), '')",
     "priority_nums", "priority_dates"},
    {"ApplAssignee", BuildApplAssignee, "NULLIF(trim(a.appl_num, ' '), ''), trim(j.value, ' '), NULLIF(trim(k.value, ' '), '')",
     "assignees", "assignees_country"},
    {"ApplInventor", BuildApplInventor, "NULLIF(trim(a.appl_num, ' '), ''), trim(j.value, ' '), NULLIF(trim(k.value, ' '), '')",
     "inventors", "inventors_country"},
    {"ApplIpc", BuildApplIpc, kItem, "ipc", nullptr},
    {"ApplUscode", BuildApplUscode, kItem, "uscodes", nullptr},
    {"ApplFamily", BuildApplFamily, kItem, "families", nullptr},
    {"ApplCitation", BuildApplCitation, kItem, "citations", nullptr},
};

// The columns of a table, joined by ", ".
std::string columnsOf(velt::db::Connection& conn, const std::string& table) {
    std::string out;
    velt::db::Recordset rs(conn, "SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
    for (; !rs.eof(); rs.moveNext()) out += (out.empty() ? "" : ", ") + rs.field(0).toString();
    return out;
}

// The analyst's statement for a step's rows, into Plain<table>.
std::string plainStatement(velt::db::Connection& conn, const Step& step) {
    std::string columns = columnsOf(conn, step.table);
    if (std::string(step.table) == "ApplCitation") columns = "appl_num, citation_num";
    std::string sql = std::string("INSERT INTO Plain") + step.table + " (" + columns + ") SELECT " + step.values;
    if (!step.first) return sql + " FROM ApplMain a WHERE a.subject_id = ?";
    sql += " FROM ApplMain a, json_each(" + velt::bench::jsonListOf(std::string("a.") + step.first) + ") j";
    if (step.second)
        sql += " LEFT JOIN json_each(" + velt::bench::jsonListOf(std::string("a.") + step.second) +
               ") k ON k.key = j.key";
    return sql + " WHERE a.subject_id = ? AND trim(j.value, ' ') <> ''";
}

// Another program's write to the subject, leaving no notes to refresh from:
// each table is rebuilt whole.
void changeSubject(velt::db::Connection& other, std::int32_t subject) {
    velt::bench::editSubjectPatentForWholeRebuild(other, subject);
}

// What a refresh of each table costs against its whole rebuild, for a
// growing number of patents written (spread over the subject, every table's
// columns written), with the limit of notes lifted for the measurement: so
// that the share of the subject beyond which a whole rebuild is cheaper
// shows (WorkTableState.h). The write itself is timed with the notes taken
// and without (no base for the subject), and the notes' pages and the log
// left behind by a refresh are measured.
void refreshes(velt::db::Connection& other, const std::filesystem::path& file, std::int32_t subject, int patents,
               const Times* best) {
    const std::filesystem::path log = file.string() + "-wal";
    std::printf("%7d patents: refreshes, seconds and times the table's whole rebuild:\n", patents);
    std::printf("%7s %8s", "written", "write s");
    for (const Step& step : kSteps) std::printf(" %18s", step.table);
    std::printf(" %11s %9s %9s\n", "all tables", "notes KiB", "log MiB");
    for (const double share : {0.0, 0.001, 0.01, 0.05, 0.10, 0.20, 0.40}) {
        const int written = std::max(1, static_cast<int>(patents * share));
        const int every = std::max(1, patents / written);
        const std::string write =
            "UPDATE ApplMain SET appl_num = appl_num WHERE rowid IN (SELECT id FROM (SELECT rowid AS id, row_number() "
            "OVER (ORDER BY rowid) AS n FROM ApplMain WHERE subject_id = ?) WHERE n % " + std::to_string(every) +
            " = 0 LIMIT " + std::to_string(written) + ")";
        // The same write without notes: no base of the subject.
        for (const Step& step : kSteps) step.build(subject, 0, sharedProgress());
        other.execute("DELETE FROM WorkTableBase");
        velt::bench::settleLog(other);
        auto start = Clock::now();
        other.execute(write, {subject});
        const double bare = secondsSince(start);
        // Every table built whole, and the write noted for each.
        for (const Step& step : kSteps) step.build(subject, 0, sharedProgress());
        other.execute("UPDATE WorkTableBase SET change_limit = 1000000000");
        velt::bench::settleLog(other);
        start = Clock::now();
        other.execute(write, {subject});
        const double noted = secondsSince(start);
        const double notesKiB =
            other.scalar("SELECT total(pgsize) FROM dbstat WHERE name IN ('WorkTableChanges', "
                         "'ux_WorkTableChanges_table_patent')")
                .toDouble() /
            1024.0;
        std::printf("%7d %8.3f", written, noted);
        double all = 0;
        double logMiB = 0;
        for (std::size_t k = 0; k < std::size(kSteps); ++k) {
            velt::bench::settleLog(other);
            start = Clock::now();
            kSteps[k].build(subject, 3, sharedProgress());
            const double seconds = secondsSince(start);
            std::error_code ec;
            logMiB = std::max(logMiB, static_cast<double>(std::filesystem::file_size(log, ec)) / (1024.0 * 1024.0));
            all += seconds;
            const auto update = lastWorkTableUpdate(kSteps[k].table);
            const bool refreshed = update && update->way == WorkTableUpdate::Way::Refreshed;
            std::printf(" %7.3f %5.2f x%s", seconds, seconds / best[k].wall, refreshed ? "   " : " !R");
        }
        double whole = 0;
        for (std::size_t k = 0; k < std::size(kSteps); ++k) whole += best[k].wall;
        std::printf(" %6.3f %4.2fx %9.1f %9.1f   (the write without notes %.3f s)\n", all, all / whole, notesKiB,
                    logMiB, bare);
    }
    std::printf("  (!R: rebuilt whole, not refreshed; the log's size the largest after any one refresh)\n");
}

// The next build of each table after a compaction (the search agent's at
// its end), against the table's whole rebuild and its plain statement:
// with nothing written since the tables were built, and after another
// program's edit of one patent. Each also without the index that keeps a
// table's rowids through a compaction, as tables were made before it: the
// compaction then numbers the rows of a table without an index of its own
// anew, and the table is rebuilt whole.
void afterCompaction(velt::db::Connection& other, const std::filesystem::path& file, std::int32_t subject,
                     int patents, const Times* best, const double* plain) {
    std::printf("%7d patents: the next build of each table after a compaction, seconds and times its whole "
                "rebuild (its statement's in brackets):\n",
                patents);
    std::printf("%-36s", "");
    for (const Step& step : kSteps) std::printf(" %24s", step.table);
    std::printf(" %10s\n", "all tables");
    for (const bool edited : {false, true}) {
        for (const bool keptIndex : {true, false}) {
            for (const Step& step : kSteps) step.build(subject, 0, sharedProgress());
            if (!keptIndex)
                for (const Step& step : kSteps)
                    other.execute(std::string("DROP INDEX IF EXISTS ix_") + step.table + "_rowids_kept");
            if (edited) velt::bench::editSubjectPatent(other, subject);
            velt::bench::settleLog(other);
            const auto compactStart = Clock::now();
            velt::db::compactDatabase(file);
            const double compaction = secondsSince(compactStart);
            std::printf("%-36s", (std::string(edited ? "one patent edited, " : "nothing written, ") +
                                  (keptIndex ? "rowids kept" : "without the index"))
                                     .c_str());
            double all = 0;
            for (std::size_t k = 0; k < std::size(kSteps); ++k) {
                velt::bench::settleLog(other);
                const auto start = Clock::now();
                kSteps[k].build(subject, 3, sharedProgress());
                const double seconds = secondsSince(start);
                all += seconds;
                const auto update = lastWorkTableUpdate(kSteps[k].table);
                const char* way = !update                                        ? "?"
                                  : update->way == WorkTableUpdate::Way::Held      ? "H"
                                  : update->way == WorkTableUpdate::Way::Refreshed ? "R"
                                                                                   : "W";
                std::printf(" %s %7.3f %5.2fx [%5.2fx]", way, seconds, seconds / best[k].wall, seconds / plain[k]);
            }
            std::printf(" %10.3f   (compaction %.1f s)\n", all, compaction);
        }
    }
    std::printf("  (H held, R refreshed, W rebuilt whole)\n");
}

// The refresh's look at a table's base alone, per table, after one patent
// was edited: best of kRounds, in milliseconds.
void refreshCheck(int patents, const std::filesystem::path& folder) {
    ::setenv("VELT_HOME", folder.c_str(), 1);
    const std::filesystem::path file = folder / "bench.db";
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    std::int32_t subject = 2;
    {
        velt::db::Connection conn(file);
        createChartTables(conn);
        subject = velt::bench::generateRealisticSubject(conn, patents).subject;
    }
    velt::mgr::OpenDatabase();
    velt::db::Connection other(file);
    velt::bench::setUpAsSharedConnection(other);
    for (const Step& step : kSteps) step.build(subject, 0, sharedProgress());
    velt::bench::editSubjectPatent(other, subject);
    velt::bench::settleLog(other);
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    std::printf("%7d patents: the refresh's look at its base, best of %d, ms:", patents, kRounds);
    double all = 0;
    for (const Step& step : kSteps) {
        double best = 1e9;
        bool possible = false;
        for (int round = 0; round < kRounds; ++round) {
            conn.execute("BEGIN");
            const auto start = Clock::now();
            const WorkTableRefresh refresh = workTableRefresh(conn, step.table, subject);
            best = std::min(best, secondsSince(start));
            conn.execute("ROLLBACK");
            possible = refresh.possible;
        }
        all += best;
        std::printf(" %s %.1f%s", step.table, best * 1000.0, possible ? "" : " (!)");
    }
    std::printf("; all nine %.1f\n", all * 1000.0);
    // Its pass over the subject's patents, the one part that grows with
    // the subject, against the pass of before that bound no number to its
    // rowid (count and rowid sums alone, whichever index of the subject
    // SQLite picks for them).
    const auto bestOf = [&](const std::string& sql) {
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            velt::db::Recordset rs(conn, sql, {subject});
            best = std::min(best, secondsSince(start));
        }
        return best * 1000.0;
    };
    const double before = bestOf(
        "SELECT count(*), coalesce(sum(rowid >> 32), 0), coalesce(sum(rowid & 4294967295), 0) FROM ApplMain "
        "WHERE subject_id = ?");
    const double now = bestOf("SELECT count(*), identity_sum(rowid, appl_num) FROM ApplMain WHERE subject_id = ?");
    std::printf("         the pass over the subject's patents, ms: count and rowid sums (before) %.1f, count and "
                "identities (now) %.1f\n",
                before, now);
    std::fflush(stdout);
    velt::mgr::resetModuleState();
}

// One run in this process; returns the total rebuild times in seconds.
Times run(int patents, bool light, const std::filesystem::path& folder) {
    ::setenv("VELT_HOME", folder.c_str(), 1);
    const std::filesystem::path file = folder / "bench.db";
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    std::int32_t subject = 2;
    {
        velt::db::Connection conn(file);
        createChartTables(conn);
        const auto start = Clock::now();
        if (light) {
            generateLight(conn, subject, patents);
        } else {
            subject = velt::bench::generateRealisticSubject(conn, patents).subject;
        }
        std::printf("%7d patents (%s): generated in %.2f s\n", patents, light ? "light" : "realistic",
                    secondsSince(start));
    }
    velt::mgr::OpenDatabase();
    velt::db::Connection other(file);
    velt::bench::setUpAsSharedConnection(other);
    for (const Step& step : kSteps)
        other.execute(std::string("CREATE TABLE Plain") + step.table + " AS SELECT * FROM " + step.table +
                      " WHERE 0");
    // Every table is rebuilt in kRounds rounds over all nine tables; the best
    // time of each table counts, so that a busy moment of the machine does
    // not decide the figure.
    constexpr std::size_t kTables = std::size(kSteps);
    Times best[kTables];
    double plain[kTables] = {};
    double held[kTables] = {};
    velt::bench::Runs roundRebuilds, roundStatements, foldedRebuilds, foldedStatements, rowRebuilds, rowStatements;
    for (int round = 0; round < kRounds; ++round) {
        double rebuilds = 0;
        double statements = 0;
        double rebuildsFolded = 0;
        double statementsFolded = 0;
        for (std::size_t k = 0; k < kTables; ++k) {
            changeSubject(other, subject);
            velt::bench::settleLog(other);
            auto start = Clock::now();
            const double cpuStart = cpuSeconds();
            kSteps[k].build(subject, 3, sharedProgress());
            const double cpu = cpuSeconds() - cpuStart;
            const double wall = secondsSince(start);
            if (round == 0 || wall < best[k].wall) best[k].wall = wall;
            if (round == 0 || cpu < best[k].cpu) best[k].cpu = cpu;
            rebuilds += wall;
            rebuildsFolded += wall + velt::bench::settleLog(other);

            velt::bench::settleLog(other);
            start = Clock::now();
            kSteps[k].build(subject, 3, sharedProgress());
            const double again = secondsSince(start);
            if (round == 0 || again < held[k]) held[k] = again;

            const std::string statement = plainStatement(other, kSteps[k]);
            velt::bench::settleLog(other);
            start = Clock::now();
            {
                velt::db::Transaction tx(other);
                other.execute(std::string("DELETE FROM Plain") + kSteps[k].table);
                other.execute(statement, {subject});
                tx.commit();
            }
            const double p = secondsSince(start);
            if (round == 0 || p < plain[k]) plain[k] = p;
            statements += p;
            statementsFolded += p + velt::bench::settleLog(other);
        }
        roundRebuilds.add(rebuilds);
        roundStatements.add(statements);
        foldedRebuilds.add(rebuildsFolded);
        foldedStatements.add(statementsFolded);

        // The nine back to back after one change, nothing settled between.
        changeSubject(other, subject);
        velt::bench::settleLog(other);
        auto start = Clock::now();
        for (const Step& step : kSteps) step.build(subject, 3, sharedProgress());
        rowRebuilds.add(secondsSince(start));
        std::vector<std::string> statementsInRow;
        for (const Step& step : kSteps) statementsInRow.push_back(plainStatement(other, step));
        velt::bench::settleLog(other);
        start = Clock::now();
        for (std::size_t k = 0; k < kTables; ++k) {
            velt::db::Transaction tx(other);
            other.execute(std::string("DELETE FROM Plain") + kSteps[k].table);
            other.execute(statementsInRow[k], {subject});
            tx.commit();
        }
        rowStatements.add(secondsSince(start));
    }
    Times total;
    double plainTotal = 0;
    double heldTotal = 0;
    for (std::size_t k = 0; k < kTables; ++k) {
        total.wall += best[k].wall;
        total.cpu += best[k].cpu;
        plainTotal += plain[k];
        heldTotal += held[k];
        const std::string t = kSteps[k].table;
        const long long differing =
            other.scalar("SELECT count(*) FROM (SELECT * FROM " + t + " EXCEPT SELECT * FROM Plain" + t +
                         " UNION ALL SELECT * FROM Plain" + t + " EXCEPT SELECT * FROM " + t + ")")
                .toInt64();
        const long long rows = CountTableRows(kSteps[k].table);
        const long long plainRows = other.scalar("SELECT count(*) FROM Plain" + t).toInt64();
        std::printf("%7d patents: %-13s %9lld rows %8.3f s (processor %.3f s), statement %.3f s, held %.4f s%s\n",
                    patents, kSteps[k].table, rows, best[k].wall, best[k].cpu, plain[k], held[k],
                    differing == 0 && rows == plainRows ? "" : "  ROWS DIFFER FROM THE STATEMENT'S");
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%7d patents: all tables %.3f s (processor %.3f s), peak memory %.1f MiB\n", patents, total.wall,
                total.cpu, static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("%7d patents: the nine statements %.3f s; rebuilds %.2f x them (goal 3.00) %s; "
                "a table already held %.4f s in all\n",
                patents, plainTotal, total.wall / plainTotal, total.wall <= 3.0 * plainTotal ? "OK" : "MISSED",
                heldTotal);
    velt::bench::printRuns("  per round, the nine rebuilds", roundRebuilds, roundStatements, 3.0);
    velt::bench::printRuns("  per round, each until its log is folded", foldedRebuilds, foldedStatements, 3.0);
    velt::bench::printRuns("  per round, back to back, nothing settled", rowRebuilds, rowStatements, 3.0);
    refreshes(other, file, subject, patents, best);
    afterCompaction(other, file, subject, patents, best, plain);
    std::fflush(stdout);
    velt::mgr::resetModuleState();
    total.statements = plainTotal;
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    const bool light = argc > 1 && std::string(argv[1]) == "light";
    const bool check = argc > 1 && std::string(argv[1]) == "check";
    for (int i = light || check ? 2 : 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (check) {
        if (sizes.empty()) sizes = {100000};
        for (int patents : sizes) {
            std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                std::perror("mkdtemp");
                return 1;
            }
            try {
                refreshCheck(patents, pattern);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "check of %d patents failed: %s\n", patents, e.what());
                std::filesystem::remove_all(pattern);
                return 1;
            }
            std::filesystem::remove_all(pattern);
        }
        return 0;
    }
    if (sizes.empty()) sizes = {10000, 100000};

    std::vector<Times> totals;
    for (int patents : sizes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        const std::filesystem::path folder = pattern;
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            return 1;
        }
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            Times total{-1, -1, -1};
            try {
                total = run(patents, light, folder);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "run of %d patents failed: %s\n", patents, e.what());
            }
            (void)!::write(fds[1], &total, sizeof total);
            std::fflush(stdout);
            ::_exit(total.wall < 0 ? 1 : 0);
        }
        ::close(fds[1]);
        Times total{-1, -1, -1};
        (void)!::read(fds[0], &total, sizeof total);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (total.wall < 0) return 1;
        totals.push_back(total);
    }
    if (totals.size() == 2 && totals[0].wall > 0 && totals[0].cpu > 0 && totals[0].statements > 0) {
        // Judged on the clock, as the analyst waits. The processor time and
        // the plain statements' own growth are printed beside it: SQLite's
        // B-trees and the operating system's page cache make even the plain
        // statements grow a little faster than the rows.
        const double sizeRatio = static_cast<double>(sizes[1]) / sizes[0];
        const double limit = sizeRatio * 1.1;
        const double wallRatio = totals[1].wall / totals[0].wall;
        const double cpuRatio = totals[1].cpu / totals[0].cpu;
        const double plainRatio = totals[1].statements / totals[0].statements;
        std::printf("ratio %d/%d patents: %.2f on the clock (linear %.0f, limit %.0f) %s; %.2f in processor time; "
                    "the nine statements %.2f\n",
                    sizes[1], sizes[0], wallRatio, sizeRatio, limit, wallRatio <= limit ? "OK" : "TOO SLOW", cpuRatio,
                    plainRatio);
    }
    return 0;
}
