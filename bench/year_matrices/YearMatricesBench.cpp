// The year-by-inventor matrix (frmChart012Condition, the top 15 inventors
// over the whole range) and the new inventors per year
// (frmChart016Condition, the whole range) on a generated subject of 100,000
// patents over 20 years with three inventors each and 1,000 name-
// unification pairs of its root subject. Each figure is set against one SQL
// statement over the stored rows (ApplMain and the root's pairs, the "|"
// lists split by json_each, the pairs applied by a recursive WITH), timed in
// the same run and checked to give the same counts: for each dialog the
// first opening and OK after another program changed the subject, and a
// second opening and OK of the unchanged subject. Prints the times (best of
// a few rounds), the ratios and the peak memory. Goals: openings and OKs at
// most 3 times their statement (the new inventors' OK 4 times), second
// openings at most half of it.
// Usage: bench_year_matrices [patents] [pairs]   (default 100000 1000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart012Condition.h"
#include "datamgr/charts/frmChart016Condition.h"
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
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

std::string inventorName(int n) {
    return "Inventor " + std::to_string(n);
}

// Patent i names three of 20,000 inventors, in one of 20 years.
void generate(velt::db::Connection& conn, int patents, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
    for (int i = 0; i < patents; ++i) {
        std::string names;
        std::string countries;
        for (int k = 0; k < 3; ++k) {
            if (k > 0) names += "|", countries += "|";
            // The first 100 inventors are met far more often.
            names += inventorName(k == 0 ? i % 100 : (i * 7 + k * 6661) % 20000);
            countries += "KR";
        }
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, inventors, "
            "inventors_country, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?)",
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             names, countries, i % 10 == 9 ? 0 : 1});
    }
    for (int p = 0; p < pairs; ++p)
        conn.execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Representative " + std::to_string(p % 300), inventorName((p * 13) % 20000)});
    tx.commit();
}

// The filtered patents' inventors, unified, with their application years.
std::string unifiedInventors() {
    return "WITH RECURSIVE " + velt::bench::unifiedNamesCte("RefInventor") +
           ", names(yr, name) AS (SELECT substr(a.appl_date, 1, 4), trim(j.value, ' ') FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.inventors") +
           ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '' "
           "AND substr(a.appl_date, 1, 4) BETWEEN '1990' AND '2009'), "
           "named(yr, name) AS (SELECT n.yr, coalesce(u.name, n.name) FROM names n LEFT JOIN unified u "
           "ON u.real = n.name COLLATE NOCASE) ";
}

Statement run(const std::string& sql, const velt::db::Params& params) {
    return velt::bench::timedQueryLines(velt::mgr::sharedConn().conn(), sql, params);
}

// The list of the matrix's dialog.
Statement inventorList() {
    return run(unifiedInventors() +
                   "SELECT '[' || count(*) || ']' || name FROM named GROUP BY name COLLATE NOCASE "
                   "ORDER BY count(*) DESC, name COLLATE NOCASE",
               {kSubject, kSubject});
}

// The sum of the matrix's cells for the top 15.
std::vector<std::string> g_top;
Statement matrixCounts() {
    velt::db::Params params{kSubject, kSubject};
    const std::string marks = velt::bench::marksFor(g_top, params);
    return run(unifiedInventors() + "SELECT sum(n) FROM (SELECT count(*) AS n FROM named WHERE name IN (" + marks +
                   ") GROUP BY yr, name COLLATE NOCASE)",
               params);
}

// The new inventors per year: each name counted in its first year.
Statement newcomerCounts() {
    return run(unifiedInventors() +
                   "SELECT yr || ' | ' || count(*) FROM (SELECT min(yr) AS yr FROM named GROUP BY name COLLATE NOCASE) "
                   "GROUP BY yr ORDER BY yr",
               {kSubject, kSubject});
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

// The working-table rebuilds a first opening of the matrix's dialog does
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
};

// A dialog opened as the dispatcher shows it, then `prepare` and OK.
template <class Dialog, class Prepare>
Timed openAndOk(const char* chartId, Prepare prepare) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, chartId);
    t.opening = secondsSince(start);
    if (dialog.lst1Item)
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) t.lines.push_back(dialog.lst1Item->List(i));
    prepare(dialog);
    start = Clock::now();
    dialog.cmdOk_Click();
    t.ok = secondsSince(start);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build the chart\n", chartId);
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
        Best listBase, matrixBase, newBase;
        Best matrixFirst, matrixFirstOk, matrixSecond, matrixOk;
        Best newFirst, newFirstOk, newSecond, newOk;
        std::vector<std::string> lines, listLines, newLines, matrixLines;
        const auto top15 = [&](frmChart012Condition& d) {
            d.cbo1Item->setText("15");
            g_top.clear();
            for (int i = 0; i < std::min(15, d.lst1Item->ListCount()); ++i) {
                const std::string line = d.lst1Item->List(i);
                g_top.push_back(line.substr(line.find(']') + 1));
            }
        };
        for (int round = 0; round < kRounds; ++round) {
            const Statement list = inventorList();
            listBase.add(list.seconds);
            listLines = list.lines;
            changeSubject();
            Timed t = openAndOk<frmChart012Condition>("CHT012", top15);
            matrixFirst.add(t.opening);
            matrixFirstOk.add(t.ok);
            t = openAndOk<frmChart012Condition>("CHT012", top15);
            matrixSecond.add(t.opening);
            matrixOk.add(t.ok);
            lines = t.lines;
            const Statement counts = matrixCounts();
            matrixBase.add(counts.seconds);
            matrixLines = counts.lines;

            const Statement newcomers = newcomerCounts();
            newBase.add(newcomers.seconds);
            newLines = newcomers.lines;
            changeSubject();
            t = openAndOk<frmChart016Condition>("CHT016", [](frmChart016Condition&) {});
            newFirst.add(t.opening);
            newFirstOk.add(t.ok);
            t = openAndOk<frmChart016Condition>("CHT016", [](frmChart016Condition&) {});
            newSecond.add(t.opening);
            newOk.add(t.ok);
        }
        Best rebuilds;
        for (int round = 0; round < kRounds; ++round) rebuilds.add(rebuildsOfOpening());
        velt::db::Connection& conn = velt::mgr::sharedConn().conn();
        if (lines != listLines)
            std::printf("THE LIST DIFFERS from the statement's (%zu lines against %zu)\n", lines.size(),
                        listLines.size());
        const std::vector<std::string> matrixSum = velt::bench::queryLines(
            conn, "SELECT sum(CAST(val AS INTEGER)) FROM CHT012 WHERE row > 0 AND col > 0");
        if (matrixSum != matrixLines) std::printf("THE MATRIX DIFFERS from the statement's counts\n");
        const std::vector<std::string> newCells = velt::bench::queryLines(
            conn, "SELECT y.val || ' | ' || n.val FROM CHT016 y, CHT016 n WHERE y.row = 0 AND n.row = 1 "
                  "AND n.col = y.col AND n.val <> '0' ORDER BY y.val");
        if (newCells != newLines) std::printf("THE NEW INVENTORS DIFFER from the statement's counts\n");

        using velt::bench::printRatio;
        std::printf("statement listing the inventors (%zu lines): %.3f s\n", listLines.size(), listBase.seconds);
        printRatio("year-by-inventor, first opening", matrixFirst.seconds, listBase.seconds, 3.0);
        printRatio("  of which its three rebuilds", rebuilds.seconds, listBase.seconds, 3.0);
        printRatio("year-by-inventor, second opening", matrixSecond.seconds, listBase.seconds, 0.5);
        std::printf("statement counting the top 15 by year:     %.3f s\n", matrixBase.seconds);
        printRatio("year-by-inventor, first OK, top 15", matrixFirstOk.seconds, matrixBase.seconds, 3.0);
        printRatio("year-by-inventor, OK, top 15", matrixOk.seconds, matrixBase.seconds, 3.0);
        std::printf("statement counting the new inventors:      %.3f s\n", newBase.seconds);
        printRatio("new inventors, first opening", newFirst.seconds, newBase.seconds, 3.0);
        printRatio("new inventors, second opening", newSecond.seconds, newBase.seconds, 0.5);
        printRatio("new inventors, first OK, all years", newFirstOk.seconds, newBase.seconds, 4.0);
        printRatio("new inventors, OK, all years", newOk.seconds, newBase.seconds, 4.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
