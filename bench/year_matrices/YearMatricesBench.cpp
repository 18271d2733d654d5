// The year-by-inventor matrix (frmChart012Condition, the top 15 inventors
// over the whole range) and the new inventors per year
// (frmChart016Condition, the whole range) on a generated subject shaped like
// an analyst's (RealisticSubject.h: 100,000 patents with copies in the
// root, 1-12 inventors each, the root's pairs), or with "light" on the
// lighter subject of before (three of 20,000 short names per patent, 1,000
// pairs, no root copies). Each figure is set against one SQL statement over
// the stored rows (ApplMain and the root's pairs, the "|" lists split by
// json_each, the pairs applied by a recursive WITH), timed in the same run
// and checked to give the same list or cells: for each dialog the first
// opening and OK after another program changed the subject, and a second
// opening and OK of the unchanged subject (every OK keeps a previous
// chart). Prints each figure as min/median/max over the runs, the ratios
// and the peak memory. Goals: openings and OKs at most 3 times their
// statement, second openings at most half of it.
// Usage: bench_year_matrices [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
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
#include <cstring>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Names;
using velt::bench::Runs;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;

std::string inventorName(int n) {
    return "Inventor " + std::to_string(n);
}

// The light subject: patent i names three of 20,000 inventors, in one of 20
// years (1990-2009); the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents, int pairs) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    s.inventorPairs = pairs;
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {s.subject});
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
            {s.root, s.subject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             names, countries, i % 10 == 9 ? 0 : 1});
    }
    for (int p = 0; p < pairs; ++p)
        conn.execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {s.root, "Representative " + std::to_string(p % 300), inventorName((p * 13) % 20000)});
    tx.commit();
    return s;
}

void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
}

// The working-table rebuilds a first opening of the matrix's dialog does
// (SubjectAppl, ApplInfo, ApplInventor), timed on their own after a change,
// so that what the dialog itself adds shows apart from them.
double rebuildsOfOpening(std::int32_t subject) {
    changeSubject(subject);
    const auto start = Clock::now();
    BuildSubjectAppl(subject, 0);
    BuildApplInfo(subject, 0);
    BuildApplInventor(subject, 0);
    return secondsSince(start);
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
};

// A dialog opened as the dispatcher shows it, then `prepare` and OK.
template <class Dialog, class Prepare>
Timed openAndOk(std::int32_t subject, const char* chartId, Prepare prepare) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(subject, chartId);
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

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool light = argc > 2 && std::strcmp(argv[2], "light") == 0;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        velt::bench::RealisticSubject s;
        const double generated = home.createDatabase([&](velt::db::Connection& conn) {
            s = light ? generateLight(conn, patents, 1000) : velt::bench::generateRealisticSubject(conn, patents);
        });
        std::printf("%s: generated in %.2f s\n", light ? "light subject" : velt::bench::describe(s).c_str(),
                    generated);
        const int firstYear = light ? 1990 : 2000;
        const int lastYear = light ? 2009 : 2021;
        velt::db::Connection& conn = velt::mgr::sharedConn().conn();
        const velt::bench::ChartStatements statements(conn, s.root, s.subject);

        std::vector<std::string> top;
        const auto top15 = [&](frmChart012Condition& d) {
            d.cbo1Item->setText("15");
            top.clear();
            for (int i = 0; i < std::min(15, d.lst1Item->ListCount()); ++i) {
                const std::string line = d.lst1Item->List(i);
                top.push_back(line.substr(line.find(']') + 1));
            }
        };
        const auto wholeRange = [](frmChart016Condition&) {};
        // Untimed OKs first: every timed OK keeps a previous chart.
        openAndOk<frmChart012Condition>(s.subject, "CHT012", top15);
        openAndOk<frmChart016Condition>(s.subject, "CHT016", wholeRange);

        Runs listBase, matrixBase, newBase;
        Runs matrixFirst, matrixFirstOk, matrixSecond, matrixOk;
        Runs newFirst, newFirstOk, newSecond, newOk;
        std::vector<std::string> problems;
        const auto problem = [&](const std::string& text) {
            if (std::find(problems.begin(), problems.end(), text) == problems.end()) problems.push_back(text);
        };
        Statement list, cells, newcomers;
        for (int round = 0; round < kRounds; ++round) {
            list = statements.byYearList(Names::Inventors, firstYear, lastYear);
            listBase.add(list.seconds);
            changeSubject(s.subject);
            Timed t = openAndOk<frmChart012Condition>(s.subject, "CHT012", top15);
            matrixFirst.add(t.opening);
            matrixFirstOk.add(t.ok);
            t = openAndOk<frmChart012Condition>(s.subject, "CHT012", top15);
            matrixSecond.add(t.opening);
            matrixOk.add(t.ok);
            if (t.lines != list.lines)
                problem("THE LIST DIFFERS from the statement's (" + std::to_string(t.lines.size()) +
                        " lines against " + std::to_string(list.lines.size()) + ")");
            cells = statements.byYearCells(Names::Inventors, top, firstYear, lastYear);
            matrixBase.add(cells.seconds);
            if (velt::bench::matrixLines(conn, "CHT012") != sorted(cells.lines))
                problem("THE MATRIX DIFFERS from the statement's cells");

            newcomers = statements.newcomers(Names::Inventors, firstYear, lastYear);
            newBase.add(newcomers.seconds);
            changeSubject(s.subject);
            t = openAndOk<frmChart016Condition>(s.subject, "CHT016", wholeRange);
            newFirst.add(t.opening);
            newFirstOk.add(t.ok);
            t = openAndOk<frmChart016Condition>(s.subject, "CHT016", wholeRange);
            newSecond.add(t.opening);
            newOk.add(t.ok);
            const std::vector<std::string> newCells = velt::bench::queryLines(
                conn, "SELECT y.val || ' | ' || n.val FROM CHT016 y, CHT016 n WHERE y.row = 0 AND n.row = 1 "
                      "AND n.col = y.col AND n.val <> '0' ORDER BY y.val");
            if (newCells != newcomers.lines) problem("THE NEW INVENTORS DIFFER from the statement's counts");
        }
        Runs rebuilds;
        for (int round = 0; round < kRounds; ++round) rebuilds.add(rebuildsOfOpening(s.subject));

        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
        using velt::bench::printRuns;
        using velt::bench::printSeconds;
        std::printf("statement listing the inventors (%zu lines), then ours, min/median/max:\n", list.lines.size());
        printSeconds("  statement", listBase);
        printRuns("year-by-inventor, first opening", matrixFirst, listBase, 3.0);
        printRuns("  of which its three rebuilds", rebuilds, listBase, 3.0);
        printRuns("year-by-inventor, second opening", matrixSecond, listBase, 0.5);
        std::printf("statement counting the top 15 by year (%zu cells):\n", cells.lines.size());
        printSeconds("  statement", matrixBase);
        printRuns("year-by-inventor, first OK, top 15", matrixFirstOk, matrixBase, 3.0);
        printRuns("year-by-inventor, OK, top 15", matrixOk, matrixBase, 3.0);
        std::printf("statement counting the new inventors (%zu years):\n", newcomers.lines.size());
        printSeconds("  statement", newBase);
        printRuns("new inventors, first opening", newFirst, newBase, 3.0);
        printRuns("new inventors, second opening", newSecond, newBase, 0.5);
        printRuns("new inventors, first OK, all years", newFirstOk, newBase, 3.0);
        printRuns("new inventors, OK, all years", newOk, newBase, 3.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
