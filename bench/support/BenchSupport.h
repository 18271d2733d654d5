#pragma once
// What the data manager's benchmarks share. A benchmark's main() typically:
//
//   velt::bench::useOffscreenPlatform();        // before the QApplication
//   QApplication app(argc, argv);
//   int status = 0;
//   try {
//       velt::bench::BenchHome home;             // temporary VELT_HOME
//       const double s = home.createDatabase([&](velt::db::Connection& conn) { generate(conn, ...); });
//       std::printf("... generated in %.2f s\n", s);
//       ... measure, best of a few rounds, against a baseline of the same run ...
//       std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
//   } catch (const std::exception& e) {
//       std::fprintf(stderr, "benchmark failed: %s\n", e.what());
//       status = 1;
//   }
//   return status;
//
// Link the target velt_bench_support (it brings Velt2Mgr and platform_db).

#include "platform/db/Connection.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace velt::db {
class Recordset;
}

namespace velt::bench {

using Clock = std::chrono::steady_clock;

// Seconds from `start` to now.
double secondsSince(Clock::time_point start);

// The most memory the process has held so far, in MiB (since the last
// resetPeakMemory()).
double peakMemoryMiB();

// Starts the peak over at the memory held now, so that the next figure is
// that of one phase (Linux: /proc/self/clear_refs). False when the system
// does not allow it; the peak then stays the process's.
bool resetPeakMemory();

// Lets Qt run without a screen unless QT_QPA_PLATFORM names a platform.
void useOffscreenPlatform();

// Reads a record set to its end; returns the rows read.
long long drain(velt::db::Recordset& rs);

// About `bytes` of generated patent text, Korean and Latin words mixed, the
// same for the same seed.
std::string prose(int seed, std::size_t bytes);

// A fresh folder under the system's temporary folder, set as VELT_HOME for
// the process while the object lives. The destructor resets the data
// manager's module state (closing its database) and removes the folder
// with everything in it, unless VELT_BENCH_KEEP is set (to look into the
// database afterwards).
// The honest baselines: what an analyst could run instead, one SQL statement
// over the stored rows, with nothing of the project's own work in it (no
// working table, no function registered by the project). Every connection
// of the project registers one-argument Trim, LTrim and RTrim and two- and
// three-argument InStr, which take the place of SQLite's own functions of
// those names and arities: a baseline writes trim(x, ' ') (SQLite's own,
// the same spaces cut) and never instr.
//
// A JSON array of the items of a "|" list column, for json_each: the list
// "A|B" becomes ["A","B"] (quotes and backslashes escaped).
std::string jsonListOf(const std::string& column);

// WITH-clause entries (without WITH) that unify names as the name charts do:
// `unified(real, name)` gives, for each spelling that some pair of the root
// subject's `pairTable` (RefAssignee, RefInventor) replaces, the name it
// ends as when the pairs are applied one after the other in stored order
// (each pair with both sides non-blank replaces the names equal to its
// real name, without regard to ASCII case, by its representative). The
// statement binds the root subject as ?1. Begin the statement with WITH
// RECURSIVE. With a `prefix`, every entry's name begins with it
// (`<prefix>unified`), so that one statement can unify two kinds of names.
std::string unifiedNamesCte(const std::string& pairTable, const std::string& prefix = std::string());

// The rows of a query as "a | b | c" lines, for checking that a baseline
// gives the same answer as the dialog.
std::vector<std::string> queryLines(velt::db::Connection& conn, const std::string& sql,
                                    const velt::db::Params& params = {});

// Where two sorted lists of lines part: the first few lines only ours hold
// and only the statement's hold, for a benchmark's report of a difference.
std::string differences(const std::vector<std::string>& ours, const std::vector<std::string>& statement,
                        std::size_t shown = 3);

// One statement's lines (as queryLines gives them) and the seconds it took.
struct Statement {
    double seconds = 0;
    std::vector<std::string> lines;
};
Statement timedQueryLines(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params = {});

// What another program's write to the subject does to the working tables
// (WorkTableState.h). editSubjectPatent rewrites the number of one of the
// subject's patents, which every working table is built from: the next
// opening rebuilds every table it reads, as after a patent edited or added.
// changeSubjectMark rewrites one filter mark, which only SubjectAppl holds:
// the next opening rebuilds SubjectAppl alone, as after a filter applied.
// Both now cost the next opening a refresh of the tables concerned: the
// rows of the one patent written replaced (WorkTables.h).
// rewriteSubject writes the number of every patent of the subject, as an
// intake or a merge writes many: the notes of the changes run past their
// limit, and the next opening rebuilds every table it reads whole.
// editSubjectPatentForWholeRebuild is editSubjectPatent with the tables'
// bases taken away (as a write to the tables themselves would), so that the
// next opening rebuilds whole at the cost of one write: for the benchmarks
// of the whole rebuild itself.
void editSubjectPatent(velt::db::Connection& conn, int subject);
void changeSubjectMark(velt::db::Connection& conn, int subject);
void rewriteSubject(velt::db::Connection& conn, int subject);
void editSubjectPatentForWholeRebuild(velt::db::Connection& conn, int subject);

// How the working tables went while it lives: each table a builder of this
// thread left (WorkTables.h, setWorkTableLeftObserver and
// lastWorkTableUpdate), with the way that cost the most (rebuilt whole,
// refreshed, found held), in the order they were first left. The observer
// of the thread is its own while it lives.
class WorkTablePaths {
public:
    WorkTablePaths();
    ~WorkTablePaths();
    WorkTablePaths(const WorkTablePaths&) = delete;
    WorkTablePaths& operator=(const WorkTablePaths&) = delete;

    // "every table held" (or "no table built"), else the tables not found
    // held, each "refreshed N patents" or "rebuilt whole: why".
    std::string text() const;

private:
    struct Way {
        std::string table;
        int cost = 0;  // 0 held, 1 refreshed, 2 rebuilt whole
        std::string text;
    };
    std::vector<Way> m_ways;
};

// Our connections hand the checkpoint of a large commit to a worker thread
// (BackgroundCheckpoint.h), which may still be copying when the next phase
// starts. settleLog waits for that worker and folds the log into the file,
// off the clock, so that a timed phase does not pay for the checkpoint of
// the phase before it. Returns the seconds it took: a figure "until the log
// is folded" adds them to the phase's own.
double settleLog(velt::db::Connection& conn);

// A baseline's connection set up as the data manager sets up its shared
// connection: a velt::db::Connection (WAL, the same checkpoint rule: a
// large commit's checkpoint goes to the connection's worker) with the same
// page cache. Both sides of a write benchmark then commit alike, and both
// figures are given twice: until the step returns (the worker may still be
// copying) and until the log is folded into the file (settleLog on the
// clock).
void setUpAsSharedConnection(velt::db::Connection& conn);

// While it lives, commits fold their log into the file themselves, as
// SQLite does by itself. A setting of the process, for a benchmark that
// compares the checkpoint rules themselves; the write benchmarks' baselines
// keep the rule of our connections (setUpAsSharedConnection).
class PlainSqliteCommits {
public:
    PlainSqliteCommits();
    ~PlainSqliteCommits();
    PlainSqliteCommits(const PlainSqliteCommits&) = delete;
    PlainSqliteCommits& operator=(const PlainSqliteCommits&) = delete;

private:
    int m_pages;
};

// "?, ?, ?": one mark per item for an IN list, each item appended to params.
std::string marksFor(const std::vector<std::string>& items, velt::db::Params& params);

// The best (smallest) of the seconds measured so far; 0 before any.
struct Best {
    double seconds = 0;
    bool any = false;
    void add(double s) {
        if (!any || s < seconds) seconds = s;
        any = true;
    }
};

// The best time of a phase over several rounds, with the largest peak
// memory seen in any of them.
struct Phase {
    double seconds = 1e30;
    double peakMiB = 0;
    void keep(double s, double peak) {
        seconds = std::min(seconds, s);
        peakMiB = std::max(peakMiB, peak);
    }
};

// "name: 1.234 s, 0.56 x its statement (goal 3.00) OK".
void printRatio(const char* name, double seconds, double statement, double goal, bool atMost = true);

// The seconds of one figure in each run, in the order of the runs.
struct Runs {
    std::vector<double> seconds;
    void add(double s) { seconds.push_back(s); }
    bool empty() const { return seconds.empty(); }
    double min() const;
    double median() const;
    double max() const;
};

// Each run's figure divided by the baseline timed in the same run (the
// runs paired in order).
Runs ratios(const Runs& ours, const Runs& baseline);

// "name   0.120/0.130/0.150 s   1.20/1.31/1.50 x its statement (goal 3.00) OK":
// seconds and ratios as min/median/max over the runs. OK when every run
// meets the goal, "MISSED in k of n" when some do not.
void printRuns(const char* name, const Runs& ours, const Runs& baseline, double goal);
// "name   0.120/0.130/0.150 s": a baseline or a figure without a goal.
void printSeconds(const char* name, const Runs& runs);

// The statements one connection runs, each with its start and end on the
// benchmark's clock (SQLite's statement trace, set on the connection while
// the object lives: no other trace may be set meanwhile), and marks of the
// benchmark's own: where a step that the benchmark cannot split into calls
// spends its time, seen from outside. A statement read step by step holds
// its time until it ends; the statements run meanwhile are its inner ones
// (`own` leaves them out). One thread.
class StatementTimeline {
public:
    struct Event {
        double start = 0;  // seconds since the timeline began
        double end = 0;    // a mark ends where it starts
        double own = 0;    // end - start, less the statements that ran inside it
        std::string text;  // the statement's SQL, or the mark
        bool mark = false;
    };
    // A group of statements alike (numbers and quoted texts taken out).
    struct Group {
        std::string text;
        int count = 0;
        double seconds = 0;  // their own time
    };

    // Called first in main(): a timeline can follow only connections opened
    // after it.
    static void prepare();
    // Throws std::runtime_error for a connection opened before prepare().
    explicit StatementTimeline(velt::db::Connection& conn);
    ~StatementTimeline();
    StatementTimeline(const StatementTimeline&) = delete;
    StatementTimeline& operator=(const StatementTimeline&) = delete;

    // A mark at the present moment.
    void mark(const std::string& text);
    // Seconds since the timeline began: the bounds of a step to look into.
    double elapsed() const { return m_stopped ? m_seconds : secondsSince(m_start); }
    // Ends the timeline (the trace is removed); its seconds from start to end.
    double stop();
    double seconds() const { return m_seconds; }

    // Every statement and mark, by start, with `own` worked out.
    std::vector<Event> events() const;
    // The statements that started within [from, to), grouped, largest first.
    std::vector<Group> groups(double from = 0, double to = 1e300) const;
    // Seconds within [from, to) during which no statement ran: the
    // program's own work and its waits outside SQLite.
    double outsideStatements(double from = 0, double to = 1e300) const;

private:
    static int onTrace(unsigned type, void* self, void* statement, void* detail);

    sqlite3* m_db;
    Clock::time_point m_start;
    double m_seconds = 0;
    bool m_stopped = false;
    std::vector<std::pair<void*, double>> m_running;  // statements begun, not yet ended
    std::vector<Event> m_events;
};

// "label: 1.234 s (12.3 %)" lines of the largest groups of a timeline within
// [from, to), then the seconds outside statements, each indented by
// `indent`; at most `shown` groups, the rest added up in one line.
void printStatementGroups(const StatementTimeline& timeline, const char* indent, std::size_t shown,
                          double from = 0, double to = 1e300);

class BenchHome {
public:
    BenchHome();  // throws std::system_error when the folder cannot be made
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::filesystem::path& folder() const noexcept { return m_folder; }
    // The analysis database, "bench.db" in the folder.
    std::filesystem::path databaseFile() const { return m_folder / "bench.db"; }

    // Creates the analysis database, registers it as the data manager's
    // data source, lets `generate` fill it on a connection of its own, and
    // then opens it as the data manager's database. Returns the seconds
    // `generate` took. Throws.
    double createDatabase(const std::function<void(velt::db::Connection&)>& generate);
    // Copies a database file made before (a large generated subject kept
    // between runs) into the folder as the analysis database, registers it
    // and opens it as createDatabase does. Throws.
    void useDatabaseCopy(const std::filesystem::path& from);

private:
    std::filesystem::path m_folder;
};

}  // namespace velt::bench
