// The core-patents chart (CHT029, built without a dialog) on a generated
// subject shaped like an analyst's (RealisticSubject.h, 100,000 patents by
// default; 70 % of the patents cite 1-15 numbers, 30 % of them the
// subject's own): built as the chart menu builds it
//   first     after another program edited one of the subject's patents
//             (the four working tables it reads are rebuilt);
//   again     of the unchanged subject;
// each set against one SQL statement over the same citations, straight over
// the stored rows (ApplMain, the "|" lists split by json_each; nothing of
// the project's own work), timed in the same run and checked row by row and
// cell by cell against the chart written. While each chart is built,
// another program writes a row every few milliseconds, each write a unit of
// its own on a connection of its own: its longest wait for the write lock
// is how long the chart kept the file from every other writer. Every timed
// step starts with the log folded into the file (settleLog), and one
// untimed chart comes first, so that every timed one keeps a previous chart.
// Prints the seconds (min/median/max over the runs), the ratios, the other
// writer's longest wait and the peak memory. Goals: the chart of the
// unchanged subject at most 3 times its statement; no wait of the other
// writer longer than a second beyond the rebuilds' own writes (which the
// first chart's wait includes).
// Usage: bench_core_patents [patents] [runs]   (default 100000 3)

#include "bench/support/BenchSupport.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/MakeChart029.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Runs;
using velt::bench::secondsSince;
using velt::bench::Statement;

// The chart as one statement over ApplMain: every citation entry of every
// patent of the subject (filtered or not) that names a filtered patent of
// the subject by its application or its registration number (an entry
// naming both of one patent counts once; a citer listing both numbers
// counts twice), counted per cited patent, most cited first, ties by
// number; with each citer as "number(applicants)", the entries by the
// citers' numbers, then in the order of their lists. The registration numbers
// are matched in a branch of their own, so that each branch is a plain
// equality the database looks up (the application numbers in the
// subject's index of ApplMain, the registration numbers in an index the
// database makes for the statement).
std::string coreStatement() {
    const std::string citations = velt::bench::jsonListOf("s.citations");
    const std::string applicants = velt::bench::jsonListOf("s.assignees");
    return "WITH subj AS MATERIALIZED (SELECT rowid AS r, appl_num, reg_num, filter_flag, citations, assignees "
           "FROM ApplMain WHERE subject_id = ?1), "
           "entries AS MATERIALIZED (SELECT s.r, CAST(j.key AS INTEGER) AS pos, s.appl_num AS citer, "
           "trim(j.value, ' ') COLLATE NOCASE AS num FROM subj s, json_each(" +
           citations +
           ") j WHERE s.citations IS NOT NULL AND trim(j.value, ' ') <> ''), "
           "hits AS MATERIALIZED ("
           "SELECT p.appl_num AS patent, e.r, e.pos, e.citer FROM entries e CROSS JOIN ApplMain p "
           "ON p.subject_id = ?1 AND p.appl_num = e.num WHERE +p.filter_flag = 1 "
           "UNION ALL SELECT p.appl_num, e.r, e.pos, e.citer FROM entries e CROSS JOIN subj p ON p.reg_num = e.num "
           "WHERE p.filter_flag = 1 AND NOT coalesce(p.appl_num = e.num, 0)), "
           "names AS MATERIALIZED (SELECT citer, group_concat(name, ',') AS list FROM ("
           "SELECT s.appl_num AS citer, trim(j.value, ' ') AS name FROM subj s, json_each(" +
           applicants +
           ") j WHERE s.assignees IS NOT NULL AND trim(j.value, ' ') <> '' AND s.appl_num IN "
           "(SELECT citer FROM hits) ORDER BY s.appl_num, s.r, CAST(j.key AS INTEGER)) GROUP BY citer) "
           "SELECT patent, count(*) AS n, group_concat(citer || '(' || ifnull(list, '') || ')', ',') FROM ("
           "SELECT h.patent, h.citer, n.list FROM hits h LEFT JOIN names n ON n.citer = h.citer "
           "ORDER BY h.patent, h.citer, h.r, h.pos) GROUP BY patent ORDER BY n DESC, patent";
}

// Another program writing one row at a time while the chart is built.
class OtherWriter {
public:
    explicit OtherWriter(const std::filesystem::path& file) : m_file(file) {
        velt::db::Connection conn(m_file);
        conn.execute("CREATE TABLE IF NOT EXISTS BenchOtherWriter (at INTEGER)");
        m_thread = std::thread([this] { run(); });
    }
    ~OtherWriter() { stop(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // The longest wait of one write, seconds.
    double stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_longest;
    }

private:
    void run() {
        velt::db::Connection conn(m_file);
        conn.setBusyTimeout(std::chrono::minutes(30));
        while (!m_stop) {
            const auto start = Clock::now();
            conn.execute("INSERT INTO BenchOtherWriter (at) VALUES (1)");
            m_longest = std::max(m_longest, secondsSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::filesystem::path m_file;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_longest = 0;
};

struct Built {
    double seconds = 0;
    double otherWait = 0;
};

Built buildChart(const std::filesystem::path& file, std::int32_t subject) {
    velt::forms::testing::Script script;
    velt::bench::settleLog(velt::mgr::sharedConn().conn());
    OtherWriter other(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Built b;
    const auto start = Clock::now();
    const std::int16_t result = velt::mgr::charts::MakeChart029(subject);
    b.seconds = secondsSince(start);
    b.otherWait = other.stop();
    if (result != 1) std::fprintf(stderr, "CHT029 was not built\n");
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        velt::bench::RealisticSubject s;
        const double generated = home.createDatabase(
            [&](velt::db::Connection& conn) { s = velt::bench::generateRealisticSubject(conn, patents); });
        std::printf("%s: generated in %.2f s\n", velt::bench::describe(s).c_str(), generated);
        velt::db::Connection& conn = velt::mgr::sharedConn().conn();
        std::printf("citation entries: %lld\n",
                    static_cast<long long>(
                        conn.scalar("SELECT count(*) FROM ApplMain m, json_each(" +
                                        velt::bench::jsonListOf("m.citations") +
                                        ") j WHERE m.subject_id = ? AND m.citations IS NOT NULL",
                                    {s.subject})
                            .toInt64()));

        buildChart(home.databaseFile(), s.subject);
        Runs statementRuns, firstRuns, againRuns, firstWaits, againWaits;
        std::vector<std::string> problems;
        std::size_t rows = 0;
        for (int run = 0; run < runs; ++run) {
            velt::bench::settleLog(conn);
            Statement statement;
            {
                velt::bench::PlainSqliteCommits plain;
                statement = velt::bench::timedQueryLines(conn, coreStatement(), {s.subject});
            }
            statementRuns.add(statement.seconds);

            velt::bench::editSubjectPatent(conn, s.subject);
            velt::bench::resetPeakMemory();
            const Built first = buildChart(home.databaseFile(), s.subject);
            firstRuns.add(first.seconds);
            firstWaits.add(first.otherWait);
            const Built again = buildChart(home.databaseFile(), s.subject);
            againRuns.add(again.seconds);
            againWaits.add(again.otherWait);

            const std::vector<std::string> ours =
                velt::bench::queryLines(conn, "SELECT patent_num, ref_num, ref_app FROM CHT029 ORDER BY rowid");
            rows = ours.size();
            if (ours != statement.lines) {
                std::string where;
                for (std::size_t i = 0; i < std::max(ours.size(), statement.lines.size()); ++i) {
                    const std::string a = i < ours.size() ? ours[i] : "(none)";
                    const std::string b = i < statement.lines.size() ? statement.lines[i] : "(none)";
                    if (a != b) {
                        where = "row " + std::to_string(i + 1) + ": ours \"" + a.substr(0, 200) +
                                "\", the statement's \"" + b.substr(0, 200) + "\"";
                        break;
                    }
                }
                problems.push_back("THE CHART DIFFERS from the statement's (" + std::to_string(ours.size()) +
                                   " rows against " + std::to_string(statement.lines.size()) + "), first at " +
                                   where);
            }
        }
        std::printf("chart rows: %zu\n", rows);
        velt::bench::printSeconds("statement over the citations", statementRuns);
        velt::bench::printSeconds("CHT029 first (4 rebuilds)", firstRuns);
        velt::bench::printRuns("CHT029 again", againRuns, statementRuns, 3.0);
        velt::bench::printSeconds("other writer's longest wait, first", firstWaits);
        velt::bench::printSeconds("other writer's longest wait, again", againWaits);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
        if (!problems.empty()) status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
