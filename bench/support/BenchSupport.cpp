#include "bench/support/BenchSupport.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <iterator>
#include <limits>
#include <system_error>

namespace velt::bench {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        out += kWords[(state >> 16) % std::size(kWords)];
        out += ' ';
    }
    return out;
}

std::string jsonListOf(const std::string& column) {
    return "('[\"' || replace(replace(replace(" + column + ", '\\', '\\\\'), '\"', '\\\"'), '|', '\",\"') || '\"]')";
}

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
            line += rs.field(i).isNull() ? std::string("NULL") : rs.field(i).toString();
        }
        out.push_back(std::move(line));
    }
    return out;
}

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
    out.lines = queryLines(conn, sql, params);
    out.seconds = secondsSince(start);
    return out;
}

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

double settleLog(velt::db::Connection& conn) {
    const auto start = Clock::now();
    const velt::db::CheckpointTurn turn(conn.path());
    // A connection of its own: one that is reading (a dialog left open)
    // cannot checkpoint. What an open read still needs stays in the log.
    velt::db::Connection side(conn.path());
    side.scalar("PRAGMA wal_checkpoint(PASSIVE)");
    return secondsSince(start);
}

PlainSqliteCommits::PlainSqliteCommits() : m_pages(velt::db::backgroundCheckpointPages()) {
    velt::db::setBackgroundCheckpointPages(std::numeric_limits<int>::max());
}

PlainSqliteCommits::~PlainSqliteCommits() {
    velt::db::setBackgroundCheckpointPages(m_pages);
}

void setUpAsSharedConnection(velt::db::Connection& conn) {
    conn.execute("PRAGMA main.cache_size = -" + std::to_string(velt::mgr::kPageCacheKiB));
    conn.execute("PRAGMA temp.cache_size = -" + std::to_string(velt::mgr::kPageCacheKiB));
}

std::string marksFor(const std::vector<std::string>& items, velt::db::Params& params) {
    std::string marks;
    for (const std::string& item : items) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(item);
    }
    return marks;
}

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
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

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
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = pattern;
    ::setenv("VELT_HOME", m_folder.c_str(), 1);
}

BenchHome::~BenchHome() {
    velt::mgr::resetModuleState();
    if (std::getenv("VELT_BENCH_KEEP")) {
        std::fprintf(stderr, "kept the benchmark's folder %s\n", m_folder.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

double BenchHome::createDatabase(const std::function<void(velt::db::Connection&)>& generate) {
    const std::filesystem::path file = databaseFile();
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    double seconds = 0;
    {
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
    std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    velt::mgr::OpenDatabase();
}

}  // namespace velt::bench
