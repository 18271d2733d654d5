/*
 * Gives benchmarks a throwaway database, generated text, baseline SQL, and timing and memory
 * figures that end up as printed verdicts. BenchHome points the process at a temporary folder,
 * fills or copies the database there and opens it. Timed phases collect their seconds in Runs,
 * which are paired run by run with a baseline and checked against a goal. StatementTimeline
 * records one connection's SQL through SQLite's trace: prepare() comes before that connection
 * opens, and stop() before the grouped figures are printed. The SQLite setting, the observer and
 * the trace changed here are held by objects whose destructors put back or clear them.
 */
#include "bench/support/BenchSupport.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

namespace velt::bench {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The VmHWM line counts in KiB, so "VmHWM: 2048 kB" gives 2.0. Without such a line the figure
// falls back to ru_maxrss, also KiB on Linux, which a reset of the peak does not lower.
double peakMemoryMiB() {
    // VmHWM follows resetPeakMemory(); the resource usage's peak does not.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return static_cast<double>(std::atol(line.c_str() + 6)) / 1024.0;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The flush makes the kernel take or refuse the write now. Without it a refusal would show
    // only when the stream closes, after the result had been returned.
    clear.flush();
    return static_cast<bool>(clear);
}

void useOffscreenPlatform() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

long long drain(velt::db::Recordset& rs) {
    long long rows = 0;
    for (; !rs.eof(); rs.moveNext()) ++rows;
    return rows;
}

std::string prose(int seed, std::size_t bytes) {
    static const char* const kWords[] = {"반도체", "메모리", "셀", "트랜지스터", "기판", "substrate", "layer",
                                         "전극",   "배터리", "양극", "method",     "device", "제조방법", "구조"};
    std::string out;
    // Unsigned arithmetic wraps by definition, so a seed gives the same words on each run. The
    // added 1 keeps seed 0 from starting at state 0.
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        // The higher bits pick the word because the low bits of such a generator repeat after
        // short periods. Whole words are appended, so the text can pass `bytes` by part of a word
        // and its space, and it ends in a space.
        out += kWords[(state >> 16) % std::size(kWords)];
        out += ' ';
    }
    return out;
}

// Backslashes are doubled first, in the innermost replace; done later, that would also double
// those added before quotes. The bars turn into separators last, so their new quotes stay
// unescaped: A"|B becomes A\"|B and then ["A\"","B"]. A NULL column stays NULL, and an empty text
// gives one empty item. `column` is pasted in as SQL, so it may be an expression.
std::string jsonListOf(const std::string& column) {
    return "('[\"' || replace(replace(replace(" + column + ", '\\', '\\\\'), '\"', '\\\"'), '|', '\",\"') || '\"]')";
}

// `pairs` numbers the usable pairs, `chain` follows each spelling through them, and `unified`
// keeps the end of each chain. With pair 1 turning A into B and pair 2 turning B into C, A goes to
// B at k = 1, then to C at k = 2, and the result holds A to C and B to C. Each step needs a larger
// k, so even pairs that lead back to an earlier name end. The last SELECT relies on SQLite taking
// the plain columns from the row that holds max(k).
std::string unifiedNamesCte(const std::string& pairTable, const std::string& prefix) {
    const std::string pairs = prefix + "pairs";
    const std::string chain = prefix + "chain";
    return pairs + "(k, ref, real) AS (SELECT row_number() OVER (ORDER BY rowid), trim(ref_name, ' '), "
                   "trim(real_name, ' ') FROM " +
           pairTable +
           " WHERE root_id = ?1 AND trim(ref_name, ' ') <> '' AND trim(real_name, ' ') <> ''), "
           // A spelling is replaced first by its earliest pair, then by each
           // later pair whose real name is the name it has become.
           + chain + "(start, real, name, k) AS (SELECT p.k, p.real, p.ref, p.k FROM " + pairs +
           " p WHERE NOT EXISTS (SELECT 1 FROM " + pairs +
           " q WHERE q.real = p.real COLLATE NOCASE AND q.k < p.k) UNION ALL SELECT c.start, c.real, q.ref, q.k FROM " +
           chain + " c, " + pairs + " q WHERE q.k = (SELECT min(r.k) FROM " + pairs +
           " r WHERE r.real = c.name COLLATE NOCASE AND r.k > c.k)), " + prefix +
           "unified(real, name) AS (SELECT real, name FROM (SELECT real, name, max(k) FROM " + chain +
           " GROUP BY start))";
}

std::vector<std::string> queryLines(velt::db::Connection& conn, const std::string& sql,
                                    const velt::db::Params& params) {
    std::vector<std::string> out;
    velt::db::Recordset rs(conn, sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        std::string line;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (i > 0) line += " | ";
            // NULL is written out as a word so that it differs from an empty text when two results
            // are compared.
            line += rs.field(i).isNull() ? std::string("NULL") : rs.field(i).toString();
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Both lists are copied and sorted, as set_difference requires, so the order of the rows does not
// count but repeats do. For ours {a, a, b} against {a, c}, a and b are only ours and c is only the
// statement's. `shown` limits the lines listed, not the totals.
std::string differences(const std::vector<std::string>& ours, const std::vector<std::string>& statement,
                        std::size_t shown) {
    std::vector<std::string> a = ours;
    std::vector<std::string> b = statement;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> onlyOurs;
    std::vector<std::string> onlyTheirs;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyOurs));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
    std::string out = std::to_string(onlyOurs.size()) + " lines only ours";
    for (std::size_t i = 0; i < shown && i < onlyOurs.size(); ++i) out += "\n          ours: " + onlyOurs[i];
    out += "\n        " + std::to_string(onlyTheirs.size()) + " only the statement's";
    for (std::size_t i = 0; i < shown && i < onlyTheirs.size(); ++i) out += "\n          statement: " + onlyTheirs[i];
    return out;
}

Statement timedQueryLines(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params) {
    Statement out;
    const auto start = Clock::now();
    // The time covers reading every row and turning it into text, not just the first step of the
    // query.
    out.lines = queryLines(conn, sql, params);
    out.seconds = secondsSince(start);
    return out;
}

// The column is set to itself: the data stays the same, yet SQLite carries out the write. The
// smallest rowid picks the same patent each time. For a subject without rows min() is NULL, which
// equals no rowid, so nothing is written.
void editSubjectPatent(velt::db::Connection& conn, int subject) {
    conn.execute(
        "UPDATE ApplMain SET appl_num = appl_num WHERE rowid = (SELECT min(rowid) FROM ApplMain WHERE subject_id = ?)",
        {subject});
}

void changeSubjectMark(velt::db::Connection& conn, int subject) {
    conn.execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain WHERE "
        "subject_id = ?)",
        {subject});
}

void rewriteSubject(velt::db::Connection& conn, int subject) {
    conn.execute("UPDATE ApplMain SET appl_num = appl_num WHERE subject_id = ?", {subject});
}

void editSubjectPatentForWholeRebuild(velt::db::Connection& conn, int subject) {
    editSubjectPatent(conn, subject);
    // Without a WHERE clause this empties the table for every subject in the database, not just
    // for the one edited.
    conn.execute("DELETE FROM WorkTableBase");
}

// The observer keeps a pointer to this object, which is why the class cannot be copied. It is
// called as a table is left and asks for that table's latest update; a table without one is not
// recorded.
WorkTablePaths::WorkTablePaths() {
    velt::mgr::charts::setWorkTableLeftObserver([this](const std::string& table, std::int32_t) {
        using Update = velt::mgr::charts::WorkTableUpdate;
        const std::optional<velt::mgr::charts::WorkTableUpdate> update = velt::mgr::charts::lastWorkTableUpdate(table);
        if (!update) return;
        // Cost 0 with an empty text stands for a way that is neither a refresh nor a rebuild;
        // text() skips such entries.
        int cost = 0;
        std::string text;
        if (update->way == Update::Way::Refreshed) {
            cost = 1;
            text = table + " refreshed " + std::to_string(update->patents) + (update->patents == 1 ? " patent" : " patents");
        } else if (update->way == Update::Way::Rebuilt) {
            cost = 2;
            text = table + " rebuilt whole: " + update->reason;
        }
        for (Way& way : m_ways) {
            if (way.table != table) continue;
            // Only a costlier way replaces the stored one. A table refreshed, then rebuilt, then
            // found held goes from 1 to 2 and stays there; at equal cost the first text is kept.
            if (cost > way.cost) {
                way.cost = cost;
                way.text = text;
            }
            return;
        }
        m_ways.push_back({table, cost, text});
    });
}

// The observer is cleared before m_ways is destroyed, so no later call reaches a dead object. An
// observer set earlier is not brought back, so two of these must not overlap on one thread.
WorkTablePaths::~WorkTablePaths() {
    velt::mgr::charts::setWorkTableLeftObserver({});
}

// Nothing recorded and everything recorded at cost 0 are told apart: the first means no builder
// left a table, the second that none needed work.
std::string WorkTablePaths::text() const {
    if (m_ways.empty()) return "no table built";
    std::string out;
    for (const Way& way : m_ways)
        if (way.cost > 0) out += (out.empty() ? "" : ", ") + way.text;
    return out.empty() ? std::string("every table held") : out;
}

double settleLog(velt::db::Connection& conn) {
    // The clock starts before the turn is taken, so the wait for it is part of the returned
    // figure.
    const auto start = Clock::now();
    const velt::db::CheckpointTurn turn(conn.path());
    // A connection of its own: one that is reading (a dialog left open)
    // cannot checkpoint. What an open read still needs stays in the log.
    velt::db::Connection side(conn.path());
    // PASSIVE copies what it can without waiting for readers or writers. The side connection is
    // declared after the turn, so it also closes while the turn is still held.
    side.scalar("PRAGMA wal_checkpoint(PASSIVE)");
    return secondsSince(start);
}

// The earlier threshold is saved before it is replaced by the largest int, a page count that a
// commit does not reach in practice. Nested objects restore correctly when they end in reverse
// order.
PlainSqliteCommits::PlainSqliteCommits() : m_pages(velt::db::backgroundCheckpointPages()) {
    velt::db::setBackgroundCheckpointPages(std::numeric_limits<int>::max());
}

PlainSqliteCommits::~PlainSqliteCommits() {
    velt::db::setBackgroundCheckpointPages(m_pages);
}

void setUpAsSharedConnection(velt::db::Connection& conn) {
    // A negative cache_size is a size in KiB; a positive one would be a number of pages. The temp
    // database has its own page cache and needs its own setting.
    conn.execute("PRAGMA main.cache_size = -" + std::to_string(velt::mgr::kPageCacheKiB));
    conn.execute("PRAGMA temp.cache_size = -" + std::to_string(velt::mgr::kPageCacheKiB));
}

// Items go after what `params` already holds, so these marks must follow the earlier ones in the
// SQL. With params {7} and items {a, b} the result is "?, ?" and params becomes {7, a, b}. No
// items give an empty text; SQLite accepts IN () and matches nothing.
std::string marksFor(const std::vector<std::string>& items, velt::db::Params& params) {
    std::string marks;
    for (const std::string& item : items) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(item);
    }
    return marks;
}

// With `atMost` the goal is an upper limit, otherwise a lower one: 1.5 s against 0.5 s is 3.00 and
// meets a goal of 3.00 either way. A statement time of 0 gives ratio 0 instead of a division by
// zero.
void printRatio(const char* name, double seconds, double statement, double goal, bool atMost) {
    const double ratio = statement > 0 ? seconds / statement : 0;
    std::printf("%-46s %8.3f s  %6.2f x its statement (goal %.2f) %s\n", name, seconds, ratio, goal,
                (atMost ? ratio <= goal : ratio >= goal) ? "OK" : "MISSED");
}

double Runs::min() const {
    return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
}

double Runs::max() const {
    return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end());
}

double Runs::median() const {
    if (seconds.empty()) return 0;
    // A copy is sorted because ratios() pairs runs by position, which sorting `seconds` itself
    // would destroy. An even count takes the mean of the middle two: {10, 1, 4, 2} gives 3.
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Stops at the shorter list, so runs without a partner are left out. A baseline of 0 yields 0,
// which keeps the later runs in their places.
Runs ratios(const Runs& ours, const Runs& baseline) {
    Runs out;
    for (std::size_t i = 0; i < ours.seconds.size() && i < baseline.seconds.size(); ++i)
        out.add(baseline.seconds[i] > 0 ? ours.seconds[i] / baseline.seconds[i] : 0);
    return out;
}

void printSeconds(const char* name, const Runs& runs) {
    std::printf("%-46s %7.3f/%7.3f/%7.3f s\n", name, runs.min(), runs.median(), runs.max());
}

void printRuns(const char* name, const Runs& ours, const Runs& baseline, double goal) {
    const Runs r = ratios(ours, baseline);
    // Each run is held against the goal, not the median: ratios 1.2, 3.4 and 2.0 with a goal of 3
    // print "MISSED in 1 of 3".
    int missed = 0;
    for (double x : r.seconds)
        if (x > goal) ++missed;
    char verdict[48];
    if (missed == 0)
        std::snprintf(verdict, sizeof verdict, "OK");
    else
        std::snprintf(verdict, sizeof verdict, "MISSED in %d of %zu", missed, r.seconds.size());
    std::printf("%-46s %7.3f/%7.3f/%7.3f s  %6.2f/%6.2f/%6.2f x (goal %.2f) %s\n", name, ours.min(), ours.median(),
                ours.max(), r.min(), r.median(), r.max(), goal, verdict);
}

BenchHome::BenchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so `pattern` holds the real folder
    // name only after the call succeeds.
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = pattern;
    ::setenv("VELT_HOME", m_folder.c_str(), 1);
}

BenchHome::~BenchHome() {
    // The module state goes first because it closes the database, whose files are about to be
    // removed. This happens even when the folder is kept.
    velt::mgr::resetModuleState();
    if (std::getenv("VELT_BENCH_KEEP")) {
        std::fprintf(stderr, "kept the benchmark's folder %s\n", m_folder.c_str());
        return;
    }
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

double BenchHome::createDatabase(const std::function<void(velt::db::Connection&)>& generate) {
    const std::filesystem::path file = databaseFile();
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    double seconds = 0;
    {
        // The inner block closes the generating connection before the data manager opens the
        // database. Only `generate` is timed, not the creation or the opening.
        velt::db::Connection conn(file);
        const auto start = Clock::now();
        generate(conn);
        seconds = secondsSince(start);
    }
    velt::mgr::OpenDatabase();
    return seconds;
}

void BenchHome::useDatabaseCopy(const std::filesystem::path& from) {
    const std::filesystem::path file = databaseFile();
    // Only the named file is copied. Commits still in a write-ahead log beside the source do not
    // come along, so that log must have been folded in beforehand.
    std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    velt::mgr::OpenDatabase();
}

namespace {

// The database layer keeps a connection's SQLite handle to itself. Every
// connection opened after StatementTimeline::prepare() gets a function that
// tells the handle of the connection running it (SQLite's automatic
// extensions), and nothing else changes: the timeline asks a connection for
// its handle with one statement. Not set up before main: SQLite would be
// initialized before the database layer's own settings, which it takes only
// before.
sqlite3* g_calledOn = nullptr;
// Starts as an error code meaning "not registered yet": prepare() tries again while it is not
// SQLITE_OK, and handleOf() does not run the function until it is.
int g_handleFunction = SQLITE_MISUSE;

void noteCallingHandle(sqlite3_context* context, int, sqlite3_value**) {
    g_calledOn = sqlite3_context_db_handle(context);
    sqlite3_result_null(context);
}

// SQLite calls this for each connection as it opens and passes back the result; a code other than
// SQLITE_OK makes that opening fail.
int addHandleFunction(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_create_function_v2(db, "velt_bench_handle", 0, SQLITE_UTF8, nullptr, &noteCallingHandle, nullptr,
                                      nullptr, nullptr);
}

sqlite3* handleOf(velt::db::Connection& conn) {
    // Cleared first, so that a handle left by an earlier connection cannot pass for this one's.
    g_calledOn = nullptr;
    if (g_handleFunction == SQLITE_OK) conn.scalar("SELECT velt_bench_handle()");
    if (!g_calledOn)
        throw std::runtime_error("a statement timeline needs StatementTimeline::prepare() before the connection opens");
    return g_calledOn;
}

}  // namespace

void StatementTimeline::prepare() {
    // The cast fits the generic pointer type of the registration call; SQLite calls the function
    // with its real arguments. A second prepare() does nothing after a success.
    if (g_handleFunction != SQLITE_OK)
        g_handleFunction = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addHandleFunction));
}

// The handle is fetched before the clock starts and the trace is set, so the helper's own SELECT
// does not appear in the timeline. SQLite keeps `this` for the callbacks, so the object must stay
// in place and end before its connection closes.
StatementTimeline::StatementTimeline(velt::db::Connection& conn) : m_db(handleOf(conn)), m_start(Clock::now()) {
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &StatementTimeline::onTrace, this);
}

StatementTimeline::~StatementTimeline() {
    stop();
}

// A statement's start is put on m_running, and its end moves it to m_events with both times from
// the timeline's own clock. Events are therefore stored in the order they ended, which events()
// later sorts by start.
int StatementTimeline::onTrace(unsigned type, void* self, void* statement, void* detail) {
    auto* t = static_cast<StatementTimeline*>(self);
    const double now = secondsSince(t->m_start);
    if (type == SQLITE_TRACE_STMT) {
        // A trigger's statements come as a comment of the statement firing it.
        const char* text = static_cast<const char*>(detail);
        if (text && text[0] == '-' && text[1] == '-') return 0;
        t->m_running.emplace_back(statement, now);
    } else if (type == SQLITE_TRACE_PROFILE) {
        // Searching from the back matches the end with the latest start of that statement handle.
        for (auto it = t->m_running.rbegin(); it != t->m_running.rend(); ++it) {
            if (it->first != statement) continue;
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            t->m_events.push_back({it->second, now, 0, sql ? sql : "", false});
            // A reverse iterator's base() points one element further on, so the next one's base()
            // is the entry just found.
            t->m_running.erase(std::next(it).base());
            break;
        }
    }
    return 0;
}

void StatementTimeline::mark(const std::string& text) {
    const double now = secondsSince(m_start);
    m_events.push_back({now, now, 0, text, true});
}

double StatementTimeline::stop() {
    // A second call, such as the destructor's after an explicit stop(), returns the first figure
    // and adds no events.
    if (m_stopped) return m_seconds;
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    m_seconds = secondsSince(m_start);
    // A statement still read (a record set left open) ends with the timeline.
    for (const auto& [statement, start] : m_running) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        m_events.push_back({start, m_seconds, 0, sql ? sql : "", false});
    }
    m_running.clear();
    m_stopped = true;
    return m_seconds;
}

// `open` is a stack of the statements still running at the current start. For spans 0-10, 2-5 and
// 3-4 the own times come out as 7, 2 and 1, which add up to the 10 seconds covered.
std::vector<StatementTimeline::Event> StatementTimeline::events() const {
    std::vector<Event> out = m_events;
    std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    // Each statement's own time: its span less that of the statements begun
    // and run inside it (the innermost one running takes the time).
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < out.size(); ++i) {
        Event& e = out[i];
        if (e.mark) continue;
        e.own = e.end - e.start;
        while (!open.empty() && out[open.back()].end <= e.start) open.pop_back();
        if (!open.empty()) {
            Event& parent = out[open.back()];
            // Only the overlap is taken off: when the parent ends at 4 and this one runs from 3 to
            // 6, the parent loses 1 second, not 3.
            parent.own -= std::min(e.end, parent.end) - e.start;
        }
        open.push_back(i);
    }
    for (Event& e : out) e.own = std::max(0.0, e.own);
    return out;
}

namespace {

// A statement's text with its numbers and quoted texts taken out and its
// spaces collapsed, cut to a line.
std::string statementShape(const std::string& sql) {
    // As an example, "WHERE  t1.id = 42 AND n = 'x'" becomes "WHERE t1.id = N AND n ='…'": the
    // space waiting before a quoted text is dropped. A doubled quote inside a text reads as two
    // texts side by side.
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            const std::size_t close = sql.find('\'', i + 1);
            out += "'…'";
            // An unclosed quote takes the rest of the statement with it and ends the loop.
            i = close == std::string::npos ? sql.size() : close;
            space = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        // Digits that continue a word belong to a name, so t1 and t2 stay different shapes while 1
        // and 2 do not.
        const bool wordBefore = !out.empty() && (std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_');
        if (std::isdigit(static_cast<unsigned char>(c)) && !wordBefore) {
            while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) ++i;
            out += 'N';
            continue;
        }
        out += c;
    }
    // The limit counts bytes, not characters. As groups() uses the result as its key, long
    // statements that agree up to the cut are counted together.
    constexpr std::size_t kLine = 110;
    if (out.size() > kLine) {
        std::size_t cut = kLine;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
        out = out.substr(0, cut) + "…";
    }
    return out;
}

}  // namespace

std::vector<StatementTimeline::Group> StatementTimeline::groups(double from, double to) const {
    std::map<std::string, Group> byShape;
    for (const Event& e : events()) {
        // A statement belongs to the window it starts in and brings its whole own time, even the
        // part after `to`.
        if (e.mark || e.start < from || e.start >= to) continue;
        Group& g = byShape[statementShape(e.text)];
        ++g.count;
        g.seconds += e.own;
    }
    std::vector<Group> out;
    for (auto& [shape, g] : byShape) {
        g.text = shape;
        out.push_back(g);
    }
    std::sort(out.begin(), out.end(), [](const Group& a, const Group& b) { return a.seconds > b.seconds; });
    return out;
}

double StatementTimeline::outsideStatements(double from, double to) const {
    // m_seconds is 0 until stop() has run, so before that the result is 0.
    to = std::min(to, m_seconds);
    if (to <= from) return 0;
    double covered = 0;
    // `reached` is the end of the time already counted, so nested statements are not counted
    // twice. In a window of 0 to 10, spans 1-4, 2-3 and 6-8 cover 3 + 0 + 2 seconds and leave 5
    // outside. This needs the events in order of start.
    double reached = from;
    for (const Event& e : events()) {  // by start
        if (e.mark) continue;
        const double start = std::max(e.start, reached);
        const double end = std::min(e.end, to);
        if (end > start) {
            covered += end - start;
            reached = end;
        }
    }
    return (to - from) - covered;
}

void printStatementGroups(const StatementTimeline& timeline, const char* indent, std::size_t shown, double from,
                          double to) {
    // The base of the percentages is the window cut to the stopped timeline. An empty window
    // prints 0 % instead of dividing by zero.
    const double window = std::min(to, timeline.seconds()) - from;
    const std::vector<StatementTimeline::Group> groups = timeline.groups(from, to);
    double rest = 0;
    // A positive count means there were more groups than `shown`, so the unsigned subtraction in
    // the summary line cannot wrap.
    int restCount = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const StatementTimeline::Group& g = groups[i];
        if (i < shown) {
            std::printf("%s%8.3f s %5.1f %% %7d x  %s\n", indent, g.seconds, window > 0 ? 100.0 * g.seconds / window : 0.0,
                        g.count, g.text.c_str());
        } else {
            rest += g.seconds;
            restCount += g.count;
        }
    }
    if (restCount > 0)
        std::printf("%s%8.3f s %5.1f %% %7d x  (%zu other statements)\n", indent, rest,
                    window > 0 ? 100.0 * rest / window : 0.0, restCount, groups.size() - shown);
    const double outside = timeline.outsideStatements(from, to);
    std::printf("%s%8.3f s %5.1f %%            outside any statement (the program's own work and waits)\n", indent,
                outside, window > 0 ? 100.0 * outside / window : 0.0);
}

}  // namespace velt::bench
