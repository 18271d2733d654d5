// Two chart dialogs on a generated subject of 100,000 patents (3 inventors,
// 2.5 applicants and 3 IPC symbols each; 1,000 inventor name pairs of its
// root subject). Each figure is set against one SQL statement over the
// stored rows (ApplMain and the root's pairs, the "|" lists split by
// json_each, the pairs applied by a recursive WITH), timed in the same run;
// the lists are checked to be the statements':
//   - the inventor movement list (frmChart046Condition): the first opening
//     after another program changed the subject, a second opening of the
//     unchanged subject, and OK with the top 15 inventors, against the
//     statement listing the unified inventors and the one pairing the 15
//     with their unified applicants;
//   - the code co-occurrence (frmChart027Condition) at IPC SubClass: the
//     same three against the statement listing the subclasses and the one
//     counting the 15 chosen subclasses two by two on the same patents.
// (the matrix leaves its diagonal out). Prints the times (best of a few
// rounds), the ratios and the peak memory. Goals: openings and OK at most 3 times their statement, second openings
// at most half of it; no join may grow with rows times rows.
// Usage: bench_inventor_code_charts [patents] [pairs]   (default 100000 1000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart027Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::marksFor;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

std::string joined(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? "|" : "") + item(k);
    return out;
}

// Patent i: three of 30,000 inventors, two or three of 20,000 applicants,
// three IPC symbols of 200 subclasses; application years 1990 to 2009.
void generate(velt::db::Connection& conn, int patents, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
    for (int i = 0; i < patents; ++i) {
        const std::string inventors =
            joined(3, [i](int k) { return "Inventor " + std::to_string((i * 13 + k * 9973) % 30000); });
        const int applicantCount = i % 2 == 0 ? 2 : 3;
        const std::string applicants =
            joined(applicantCount, [i](int k) { return "Applicant " + std::to_string((i * 7 + k * 4999) % 20000); });
        const std::string countries = joined(applicantCount, [](int) { return std::string("KR"); });
        const std::string ipc = joined(3, [i](int k) {
            // Eight apart, so that the subclasses listed first (equal
            // counts go by code) stand together on patents.
            const int sub = (i * 3 + k * 8) % 200;
            char symbol[32];
            std::snprintf(symbol, sizeof symbol, "%c%02d%c-%03d/%02d", 'A' + sub % 8, sub % 99, 'A' + sub % 26,
                          (i + k) % 40, k * 2);
            return std::string(symbol);
        });
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, inventors, assignees, "
            "assignees_country, ipc, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, ?)",
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             inventors, applicants, countries, ipc, i % 10 == 9 ? 0 : 1});
    }
    for (int p = 0; p < pairs; ++p)
        conn.execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Inventor " + std::to_string(p % 300), "Inventor " + std::to_string(10000 + p * 7)});
    // The co-occurrence dialog opens at IPC SubClass.
    conn.execute("INSERT INTO CHT027Sum (subject_id, sel1, sel2) VALUES (?, 'IPC', 'SubClass')", {kSubject});
    tx.commit();
}

Statement run(const std::string& sql, const velt::db::Params& params) {
    return velt::bench::timedQueryLines(velt::mgr::sharedConn().conn(), sql, params);
}

// The filtered patents' names of a list column, unified by the pairs.
std::string unified(const char* pairs, const char* column, const char* cte) {
    return std::string(cte) + "_raw(appl_num, name) AS (SELECT a.appl_num, trim(j.value, ' ') FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf(std::string("a.") + column) +
           ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''), " + cte +
           "(appl_num, name) AS (SELECT n.appl_num, coalesce(u.name, n.name) FROM " + cte + "_raw n LEFT JOIN " +
           pairs + " u ON u.real = n.name COLLATE NOCASE) ";
}

std::string inventorsWith() {
    std::string cte = velt::bench::unifiedNamesCte("RefInventor");
    return "WITH RECURSIVE " + cte + ", " + unified("unified", "inventors", "inventor");
}

Statement inventorList() {
    return run(inventorsWith() +
                   "SELECT line FROM (SELECT 0 AS part, count(*) AS n, name, '[' || count(*) || ']' || name AS line "
                   "FROM inventor GROUP BY name COLLATE NOCASE UNION ALL SELECT 1, 0, '', '[' || count(*) || "
                   "']UnKnown' FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1 AND "
                   "trim(replace(coalesce(inventors, ''), '|', ''), ' ') = '') ORDER BY part, n DESC, name COLLATE NOCASE",
               {kSubject, kSubject});
}

// The 15 inventors with each applicant of their patents (the root subject
// has no applicant pairs, so the applicants stand as written).
Statement movementPairs(const std::vector<std::string>& top) {
    velt::db::Params params{kSubject, kSubject};
    const std::string marks = marksFor(top, params);
    return run(inventorsWith() + ", chosen(appl_num, name) AS (SELECT DISTINCT appl_num, name FROM inventor "
                   "WHERE name IN (" + marks + ")) "
                   "SELECT count(*) FROM (SELECT DISTINCT c.name, trim(k.value, ' ') FROM chosen c, ApplMain a, json_each(" +
                   velt::bench::jsonListOf("a.assignees") +
                   ") k WHERE a.subject_id = ?2 AND a.appl_num = c.appl_num AND trim(k.value, ' ') <> '')",
               params);
}

std::string subclassesWith() {
    return "WITH codes(appl_num, code) AS (SELECT DISTINCT a.appl_num, substr(trim(j.value, ' '), 1, 4) COLLATE NOCASE "
           "FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.ipc") +
           ") j WHERE a.subject_id = ?1 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '') ";
}

Statement subclassList() {
    return run(subclassesWith() +
                   "SELECT '[' || count(*) || ']' || code FROM codes GROUP BY code ORDER BY count(*) DESC, code",
               {kSubject});
}

Statement coOccurrences(const std::vector<std::string>& top) {
    velt::db::Params params{kSubject};
    const std::string marks = marksFor(top, params);
    return run(subclassesWith() +
                   ", chosen AS (SELECT * FROM codes WHERE code IN (" + marks +
                   ")) SELECT sum(n) FROM (SELECT count(*) AS n FROM chosen x, chosen y WHERE x.appl_num = y.appl_num "
                   "AND x.code <> y.code GROUP BY x.code, y.code)",
               params);
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

// The working-table rebuilds a first opening of the movement dialog does
// (SubjectAppl, ApplInfo, ApplInventor), timed on their own after a change,
// so that what the dialog itself adds shows apart from them.
double rebuildsOfOpening() {
    changeSubject();
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 0);
    BuildApplInfo(kSubject, 0);
    BuildApplInventor(kSubject, 0);
    return secondsSince(start);
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
    std::vector<std::string> top;
};

// Opens the dialog as the dispatcher shows it, chooses the top 15 and
// presses OK.
template <class Dialog>
Timed openAndBuild(const char* chartId) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, chartId);
    t.opening = secondsSince(start);
    for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) t.lines.push_back(dialog.lst1Item->List(i));
    for (std::size_t i = 0; i < std::min<std::size_t>(15, t.lines.size()); ++i)
        t.top.push_back(t.lines[i].substr(t.lines[i].find(']') + 1));
    dialog.cbo1Item->setText("15");
    start = Clock::now();
    dialog.cmdOk_Click();
    t.ok = secondsSince(start);
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build\n", chartId);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 1000;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        const double generated =
            home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents, pairs); });
        std::printf("%d patents, %d pairs: generated in %.2f s\n", patents, pairs, generated);

        using velt::bench::Best;
        using velt::bench::printRatio;
        Best moveList, moveOkBase, moveFirst, moveSecond, moveOk;
        Best codeList, codeOkBase, codeFirst, codeSecond, codeOk;
        Statement movementStatement, pairStatement, codeStatement, coStatement;
        Timed moveTimed, codeTimed;
        for (int round = 0; round < kRounds; ++round) {
            movementStatement = inventorList();
            moveList.add(movementStatement.seconds);
            changeSubject();
            moveFirst.add(openAndBuild<frmChart046Condition>("CHT046").opening);
            moveTimed = openAndBuild<frmChart046Condition>("CHT046");
            moveSecond.add(moveTimed.opening);
            moveOk.add(moveTimed.ok);
            pairStatement = movementPairs(moveTimed.top);
            moveOkBase.add(pairStatement.seconds);

            codeStatement = subclassList();
            codeList.add(codeStatement.seconds);
            changeSubject();
            codeFirst.add(openAndBuild<frmChart027Condition>("CHT027").opening);
            codeTimed = openAndBuild<frmChart027Condition>("CHT027");
            codeSecond.add(codeTimed.opening);
            codeOk.add(codeTimed.ok);
            coStatement = coOccurrences(codeTimed.top);
            codeOkBase.add(coStatement.seconds);
        }
        Best rebuilds;
        for (int round = 0; round < kRounds; ++round) rebuilds.add(rebuildsOfOpening());
        if (moveTimed.lines != movementStatement.lines)
            std::printf("THE INVENTOR LIST DIFFERS from the statement's (%zu lines against %zu)\n",
                        moveTimed.lines.size(), movementStatement.lines.size());
        if (codeTimed.lines != codeStatement.lines)
            std::printf("THE SUBCLASS LIST DIFFERS from the statement's (%zu lines against %zu)\n",
                        codeTimed.lines.size(), codeStatement.lines.size());
        std::printf("statement listing the inventors (%zu lines):     %.3f s\n", movementStatement.lines.size(),
                    moveList.seconds);
        printRatio("inventor movements, first opening", moveFirst.seconds, moveList.seconds, 3.0);
        printRatio("  of which its three rebuilds", rebuilds.seconds, moveList.seconds, 3.0);
        printRatio("inventor movements, second opening", moveSecond.seconds, moveList.seconds, 0.5);
        std::printf("statement pairing the 15 with their applicants (%s pairs): %.3f s\n",
                    pairStatement.lines.empty() ? "?" : pairStatement.lines[0].c_str(), moveOkBase.seconds);
        printRatio("inventor movements, OK with the top 15", moveOk.seconds, moveOkBase.seconds, 3.0);
        std::printf("statement listing the subclasses (%zu lines):    %.3f s\n", codeStatement.lines.size(),
                    codeList.seconds);
        printRatio("code co-occurrence, first opening", codeFirst.seconds, codeList.seconds, 3.0);
        printRatio("code co-occurrence, second opening", codeSecond.seconds, codeList.seconds, 0.5);
        const std::vector<std::string> cells = velt::bench::queryLines(
            velt::mgr::sharedConn().conn(), "SELECT sum(CAST(val AS INTEGER)) FROM CHT027 WHERE row > 0 AND col > 0");
        std::printf("statement counting the 15 subclasses two by two: %.3f s (sum %s, the chart's cells %s)\n",
                    codeOkBase.seconds, coStatement.lines.empty() ? "?" : coStatement.lines[0].c_str(),
                    cells.empty() ? "?" : cells[0].c_str());
        if (cells != coStatement.lines) std::printf("THE CO-OCCURRENCES DIFFER from the statement's\n");
        printRatio("code co-occurrence, OK with the top 15", codeOk.seconds, codeOkBase.seconds, 3.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
