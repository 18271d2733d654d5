// The applicant ranking's condition dialog (frmChart003Condition) on a
// generated subject shaped like an analyst's (RealisticSubject.h: 100,000
// patents with copies in the root, 1-12 applicants each, the root's pairs),
// or with "light" on the lighter subject of before (2.5 of 20,000 short
// names per patent, 2,000 pairs, no root copies). Each figure is set
// against one SQL statement over the stored rows (ApplMain and the root's
// pairs, the "|" lists split by json_each, the pairs applied by a recursive
// WITH), timed in the same run and checked to give the same list or cells:
//   (a) the first opening after another program changed the subject
//       (working tables rebuilt, names loaded and unified, list filled);
//   (b) a second opening of the unchanged subject;
//   (c) OK with the 15 biggest applicants (every OK keeps a previous
//       chart), against the statement counting those 15, the chart's cells
//       compared with its lines.
// It also opens the dialog without pairs (first openings again), so that
// the pairs' share shows. Prints each figure as min/median/max over the runs, the ratios
// and the peak memory. Goals: (a) and (c) at most 3 times their statement,
// (b) at most half of it; the unification must not grow with pairs times
// rows.
// Usage: bench_condition_dialogs [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/frmChart003Condition.h"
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

namespace {

using velt::bench::Clock;
using velt::bench::Names;
using velt::bench::Runs;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;

std::string applicantName(int n) {
    return "Applicant Company " + std::to_string(n);
}

// The light subject: patent i names two or three of 20,000 applicants (2.5
// on average); the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents, int pairs) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    s.applicantPairs = pairs;
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {s.subject});
    for (int i = 0; i < patents; ++i) {
        const int count = i % 2 == 0 ? 2 : 3;
        std::string names;
        std::string countries;
        for (int k = 0; k < count; ++k) {
            if (k > 0) names += "|", countries += "|";
            names += applicantName((i * 7 + k * 4999) % 20000);
            countries += "KR";
        }
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, assignees, "
            "assignees_country, filter_flag) VALUES (?, ?, ?, 'KR', '2001-03-15', ?, ?, ?)",
            {s.root, s.subject, "KR10-2001-" + std::to_string(1000000 + i), names, countries, i % 10 == 9 ? 0 : 1});
    }
    // Variants unified under 500 representatives; every tenth pair unifies
    // a representative again under another, so later pairs see earlier ones.
    for (int p = 0; p < pairs; ++p) {
        const std::string real = p % 10 == 9 ? "Representative " + std::to_string((p / 10) % 500) : applicantName(p * 9);
        conn.execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {s.root, "Representative " + std::to_string(p % 500), real});
    }
    tx.commit();
    return s;
}

void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
    std::vector<std::string> top;
};

// The dialog's opening as the dispatcher shows it; with `ok`, then the top
// 15 and OK.
Timed openDialog(std::int32_t subject, bool ok) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart003Condition dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(subject, "CHT003");
    t.opening = secondsSince(start);
    for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) t.lines.push_back(dialog.lst1Item->List(i));
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    if (!ok) {
        dialog.cmdClose_Click();
        return t;
    }
    dialog.cbo1Item->setText("15");
    for (std::size_t i = 0; i < std::min<std::size_t>(15, t.lines.size()); ++i)
        t.top.push_back(t.lines[i].substr(t.lines[i].find(']') + 1));
    start = Clock::now();
    dialog.cmdOk_Click();
    t.ok = secondsSince(start);
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "OK did not build the chart\n");
    return t;
}

// The chart's cells as "name | count": row 0 the names, row 1 the counts.
std::vector<std::string> chartCells() {
    std::vector<std::string> out = velt::bench::queryLines(
        velt::mgr::sharedConn().conn(),
        "SELECT h.val || ' | ' || v.val FROM CHT003 h, CHT003 v WHERE h.row = 0 AND v.row = 1 AND v.col = h.col");
    std::sort(out.begin(), out.end());
    return out;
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
            s = light ? generateLight(conn, patents, 2000) : velt::bench::generateRealisticSubject(conn, patents);
        });
        std::printf("%s: generated in %.2f s\n", light ? "light subject" : velt::bench::describe(s).c_str(),
                    generated);
        const velt::bench::ChartStatements statements(velt::mgr::sharedConn().conn(), s.root, s.subject);

        openDialog(s.subject, true);  // untimed: every timed OK keeps a previous chart
        Runs first, second, ok, listBase, okBase;
        Statement list, counts;
        Timed again;
        std::vector<std::string> problems;
        for (int round = 0; round < kRounds; ++round) {
            list = statements.ranking(Names::Applicants);
            listBase.add(list.seconds);
            changeSubject(s.subject);
            first.add(openDialog(s.subject, false).opening);
            again = openDialog(s.subject, true);
            second.add(again.opening);
            ok.add(again.ok);
            counts = statements.rankingCounts(Names::Applicants, again.top);
            okBase.add(counts.seconds);
            if (again.lines != list.lines)
                problems.push_back("THE LIST DIFFERS from the statement's (" + std::to_string(again.lines.size()) +
                                   " lines against " + std::to_string(list.lines.size()) + ")");
            std::vector<std::string> expected = counts.lines;
            std::sort(expected.begin(), expected.end());
            if (chartCells() != expected) problems.push_back("THE CHART DIFFERS from the statement's counts");
        }
        // The same first opening without the pairs.
        velt::mgr::sharedConn().execute("DELETE FROM RefAssignee");
        Runs withoutPairs;
        std::size_t plainLines = 0;
        for (int round = 0; round < kRounds; ++round) {
            changeSubject(s.subject);
            const Timed t = openDialog(s.subject, false);
            withoutPairs.add(t.opening);
            plainLines = t.lines.size();
        }

        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
        std::printf("statement ranking the applicants (%zu lines), then ours, min/median/max:\n", list.lines.size());
        velt::bench::printSeconds("  statement", listBase);
        velt::bench::printRuns("(a) first opening, subject changed", first, listBase, 3.0);
        velt::bench::printRuns("(b) second opening, subject unchanged", second, listBase, 0.5);
        std::printf("statement counting the 15 applicants:\n");
        velt::bench::printSeconds("  statement", okBase);
        velt::bench::printRuns("(c) OK with the top 15", ok, okBase, 3.0);
        std::printf("first opening without the pairs (%zu lines; the %d pairs took %.3f s of a first opening):\n",
                    plainLines, s.applicantPairs, first.median() - withoutPairs.median());
        velt::bench::printSeconds("  opening", withoutPairs);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
