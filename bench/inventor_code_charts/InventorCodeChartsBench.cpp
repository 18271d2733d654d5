// Two chart dialogs on a generated subject shaped like an analyst's
// (RealisticSubject.h: 100,000 patents with copies in the root, 1-12
// inventors and applicants and 1-10 IPC symbols each, the root's pairs), or
// with "light" on the lighter subject of before (3 inventors, 2.5
// applicants and 3 IPC symbols of short codes per patent, 1,000 inventor
// pairs, no root copies). Each figure is set against one SQL statement over
// the stored rows (ApplMain and the root's pairs, the "|" lists split by
// json_each, the pairs applied by a recursive WITH), timed in the same run
// and checked to give the same list or chart:
//   - the inventor movement list (frmChart046Condition): the first opening
//     after another program changed the subject, a second opening of the
//     unchanged subject, and OK with the top 15 inventors, against the
//     statement listing the unified inventors and the one giving each of
//     the 15 with its unified applicants, years and counts (the chart's
//     rows, compared row by row);
//   - the code co-occurrence (frmChart027Condition) at IPC SubClass: the
//     same three against the statement listing the subclasses and the one
//     counting the 15 chosen subclasses two by two on the same patents
//     (the matrix, which leaves its diagonal out, compared cell by cell).
// Every OK keeps a previous chart. Prints each figure as min/median/max
// over the runs, the ratios and the peak memory. Goals: openings and OK at
// most 3 times their statement, second openings at most half of it; no
// join may grow with rows times rows.
// Usage: bench_inventor_code_charts [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/frmChart027Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/base/CompilerFalseAlarms.h"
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
#include <functional>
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

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string joined(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? "|" : "") + item(k);
    return out;
}
VELT_GCC12_FALSE_ALARMS_END

// The light subject: patent i: three of 30,000 inventors, two or three of
// 20,000 applicants, three IPC symbols of 200 subclasses; application years
// 1990 to 2009; the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents, int pairs) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    s.inventorPairs = pairs;
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {s.subject});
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
            {s.root, s.subject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             inventors, applicants, countries, ipc, i % 10 == 9 ? 0 : 1});
    }
    for (int p = 0; p < pairs; ++p)
        conn.execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {s.root, "Inventor " + std::to_string(p % 300), "Inventor " + std::to_string(10000 + p * 7)});
    tx.commit();
    return s;
}

void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
}

// The working-table rebuilds a first opening of the movement dialog does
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
    std::vector<std::string> top;
};

// Opens the dialog as the dispatcher shows it, chooses the top 15 and
// presses OK.
template <class Dialog>
Timed openAndBuild(std::int32_t subject, const char* chartId) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(subject, chartId);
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
            // The co-occurrence dialog opens at IPC SubClass.
            conn.execute("INSERT INTO CHT027Sum (subject_id, sel1, sel2) VALUES (?, 'IPC', 'SubClass')", {s.subject});
        });
        std::printf("%s: generated in %.2f s\n", light ? "light subject" : velt::bench::describe(s).c_str(),
                    generated);
        velt::db::Connection& conn = velt::mgr::sharedConn().conn();
        const velt::bench::ChartStatements statements(conn, s.root, s.subject);

        // Untimed OKs first: every timed OK keeps a previous chart.
        openAndBuild<frmChart046Condition>(s.subject, "CHT046");
        openAndBuild<frmChart027Condition>(s.subject, "CHT027");
        Runs moveList, moveOkBase, moveFirst, moveSecond, moveOk;
        Runs codeList, codeOkBase, codeFirst, codeSecond, codeOk;
        Statement inventors, pairs, subclasses, co;
        std::vector<std::string> problems;
        const auto problem = [&](const std::string& text) {
            if (std::find(problems.begin(), problems.end(), text) == problems.end()) problems.push_back(text);
        };
        for (int round = 0; round < kRounds; ++round) {
            inventors = statements.ranking(Names::Inventors);
            moveList.add(inventors.seconds);
            changeSubject(s.subject);
            moveFirst.add(openAndBuild<frmChart046Condition>(s.subject, "CHT046").opening);
            const Timed move = openAndBuild<frmChart046Condition>(s.subject, "CHT046");
            moveSecond.add(move.opening);
            moveOk.add(move.ok);
            pairs = statements.movementRows(move.top);
            moveOkBase.add(pairs.seconds);
            if (move.lines != inventors.lines)
                problem("THE INVENTOR LIST DIFFERS from the statement's (" + std::to_string(move.lines.size()) +
                        " lines against " + std::to_string(inventors.lines.size()) + ")");
            const std::vector<std::string> rows = sorted(velt::bench::queryLines(
                conn, "SELECT A || ' | ' || B || ' | ' || C || ' | ' || D FROM CHT046"));
            if (rows != sorted(pairs.lines))
                problem("THE MOVEMENT LIST DIFFERS from the statement's (" + std::to_string(rows.size()) +
                        " rows against " + std::to_string(pairs.lines.size()) + ")");

            subclasses = statements.ipcList(4);
            codeList.add(subclasses.seconds);
            changeSubject(s.subject);
            codeFirst.add(openAndBuild<frmChart027Condition>(s.subject, "CHT027").opening);
            const Timed code = openAndBuild<frmChart027Condition>(s.subject, "CHT027");
            codeSecond.add(code.opening);
            codeOk.add(code.ok);
            co = statements.coOccurrenceCells(4, code.top);
            codeOkBase.add(co.seconds);
            if (code.lines != subclasses.lines)
                problem("THE SUBCLASS LIST DIFFERS from the statement's (" + std::to_string(code.lines.size()) +
                        " lines against " + std::to_string(subclasses.lines.size()) + ")");
            if (velt::bench::matrixLines(conn, "CHT027") != sorted(co.lines))
                problem("THE CO-OCCURRENCES DIFFER from the statement's cells");
        }
        Runs rebuilds;
        for (int round = 0; round < kRounds; ++round) rebuilds.add(rebuildsOfOpening(s.subject));

        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
        using velt::bench::printRuns;
        using velt::bench::printSeconds;
        std::printf("statement listing the inventors (%zu lines), then ours, min/median/max:\n",
                    inventors.lines.size());
        printSeconds("  statement", moveList);
        printRuns("inventor movements, first opening", moveFirst, moveList, 3.0);
        printRuns("  of which its three rebuilds", rebuilds, moveList, 3.0);
        printRuns("inventor movements, second opening", moveSecond, moveList, 0.5);
        std::printf("statement giving the 15 with their applicants (%zu rows):\n", pairs.lines.size());
        printSeconds("  statement", moveOkBase);
        printRuns("inventor movements, OK with the top 15", moveOk, moveOkBase, 3.0);
        std::printf("statement listing the subclasses (%zu lines):\n", subclasses.lines.size());
        printSeconds("  statement", codeList);
        printRuns("code co-occurrence, first opening", codeFirst, codeList, 3.0);
        printRuns("code co-occurrence, second opening", codeSecond, codeList, 0.5);
        std::printf("statement counting the 15 subclasses two by two (%zu cells):\n", co.lines.size());
        printSeconds("  statement", codeOkBase);
        printRuns("code co-occurrence, OK with the top 15", codeOk, codeOkBase, 3.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
