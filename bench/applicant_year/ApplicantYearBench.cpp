// The applicant-by-year matrix's condition dialog (frmChart013Condition) on
// a generated subject shaped like an analyst's (RealisticSubject.h: 100,000
// patents with copies in the root, 1-12 applicants each, the root's pairs),
// or with "light" on the lighter subject of before (five of 2,000 short
// names per patent, 1,000 pairs, no root copies). Three figures, each
// against one SQL statement over the stored rows (ApplMain and the root's
// pairs, the "|" lists split by json_each, the pairs applied by a recursive
// WITH), timed in the same run and checked to give the same list or cells:
//   (a) the first opening after another program changed the subject (the
//       working tables rebuilt, the unified names loaded, the year range
//       and the list) against the statement that ranks the applicants;
//   (b) a second opening of the unchanged subject against the same;
//   (c) OK with the 15 biggest applicants over the full range (conditions,
//       previous chart and matrix in one transaction; every OK keeps a
//       previous chart) against the statement that counts them by year,
//       the matrix compared with it cell by cell;
//   (d) the first opening after another program wrote every patent of the
//       subject (as an intake or a merge writes many), against the same
//       statement as (a): the working tables rebuilt whole, where (a)
//       replaces the one patent's rows.
// The way each working table went in (a) and (d) is printed beside them.
// Prints each figure as min/median/max over the runs (one run from 500,000
// patents), the ratios and the peak memory, then where a first opening (a)
// spends its time: the three working tables it brings up to date, each
// timed alone one after the other as the opening runs them (the log of the
// texts' table folded into the file between, timed apart), and the opening
// of the dialog on the tables so built (the unified names, the year range,
// the list), against the same statement. Goals: (a) and (c) at most 3
// times their statement, (b) at most half of it.
// Usage: bench_applicant_year [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/frmChart013Condition.h"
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
#include <ctime>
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

std::string applicantName(int n) {
    return "Applicant Company " + std::to_string(n);
}

// The light subject: patent i names five of 2,000 applicants, in one of 20
// years (1990-2009); the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents, int pairs) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    s.applicantPairs = pairs;
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {s.subject});
    for (int i = 0; i < patents; ++i) {
        std::string names;
        std::string countries;
        for (int k = 0; k < 5; ++k) {
            if (k > 0) names += "|", countries += "|";
            // Five different names; the first 50 are met twice as often.
            const int n = k == 0 && i % 2 == 0 ? (i / 2) % 50 : (i * 13 + k * 401) % 2000;
            names += applicantName(n);
            countries += "KR";
        }
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, assignees, "
            "assignees_country, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?)",
            {s.root, s.subject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             names, countries, i % 10 == 9 ? 0 : 1});
    }
    // Variants unified under 200 representatives; every tenth pair unifies
    // a representative again under another.
    for (int p = 0; p < pairs; ++p) {
        const std::string real =
            p % 10 == 9 ? "Representative " + std::to_string((p / 10) % 200) : applicantName((p * 7) % 2000);
        conn.execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {s.root, "Representative " + std::to_string(p % 200), real});
    }
    tx.commit();
    return s;
}

// What another program's write to the subject does: the next opening
// finds its working tables out of date.
void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
    std::vector<std::string> top;
};

// The dialog as the dispatcher shows it; with `ok`, then the top 15 and OK.
Timed openDialog(std::int32_t subject, bool ok) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart013Condition dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(subject, "CHT013");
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
        std::printf("%s: generated in %.2f s\n",
                    light ? "light subject" : velt::bench::describe(s).c_str(), generated);
        const int first = light ? 1990 : 2000;
        const int last = light ? 2009 : 2021;
        const velt::bench::ChartStatements statements(velt::mgr::sharedConn().conn(), s.root, s.subject);

        // An untimed OK first: every timed OK keeps a previous chart.
        openDialog(s.subject, true);
        const int rounds = patents >= 500000 ? 1 : kRounds;
        Runs firstOpening, wholesale, second, ok, listBase, okBase;
        Statement list, cells;
        Timed again;
        std::string firstPath, wholesalePath;
        std::vector<std::string> problems;
        for (int round = 0; round < rounds; ++round) {
            list = statements.byYearList(Names::Applicants, first, last);
            listBase.add(list.seconds);
            changeSubject(s.subject);
            {
                velt::bench::WorkTablePaths paths;
                firstOpening.add(openDialog(s.subject, false).opening);
                firstPath = paths.text();
            }
            // After a write to every patent (an intake or a merge): the
            // tables rebuilt whole.
            velt::bench::rewriteSubject(velt::mgr::sharedConn().conn(), s.subject);
            velt::bench::settleLog(velt::mgr::sharedConn().conn());
            {
                velt::bench::WorkTablePaths paths;
                wholesale.add(openDialog(s.subject, false).opening);
                wholesalePath = paths.text();
            }
            again = openDialog(s.subject, true);
            second.add(again.opening);
            ok.add(again.ok);
            cells = statements.byYearCells(Names::Applicants, again.top, first, last);
            okBase.add(cells.seconds);
            if (again.lines != list.lines)
                problems.push_back("THE LIST DIFFERS from the statement's (" + std::to_string(again.lines.size()) +
                                   " lines against " + std::to_string(list.lines.size()) + ")");
            std::vector<std::string> expected = cells.lines;
            std::sort(expected.begin(), expected.end());
            if (velt::bench::matrixLines(velt::mgr::sharedConn().conn(), "CHT013") != expected)
                problems.push_back("THE MATRIX DIFFERS from the statement's cells");
        }
        // Where a first opening spends its time.
        // Processor time beside the clock: what the clock has more is
        // waiting, for the disk above all.
        const auto processor = [] {
            timespec ts{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
            return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
        };
        Runs subjectAppl, applInfo, applInfoFold, applAssignee, builtOpening, applInfoCpu, applAssigneeCpu;
        for (int round = 0; round < rounds; ++round) {
            changeSubject(s.subject);
            auto start = Clock::now();
            BuildSubjectAppl(s.subject, 0);
            subjectAppl.add(secondsSince(start));
            start = Clock::now();
            double cpu = processor();
            BuildApplInfo(s.subject, 0);
            applInfo.add(secondsSince(start));
            applInfoCpu.add(processor() - cpu);
            // The checkpoint its commit handed to the worker, waited for
            // here, so that the next rebuild's time is its own.
            applInfoFold.add(velt::bench::settleLog(velt::mgr::sharedConn().conn()));
            start = Clock::now();
            cpu = processor();
            BuildApplAssignee(s.subject, 0);
            applAssignee.add(secondsSince(start));
            applAssigneeCpu.add(processor() - cpu);
            builtOpening.add(openDialog(s.subject, false).opening);
        }

        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
        std::printf("statement ranking the applicants (%zu lines), then ours, min/median/max:\n", list.lines.size());
        velt::bench::printSeconds("  statement", listBase);
        velt::bench::printRuns("(a) first opening, subject changed", firstOpening, listBase, 3.0);
        std::printf("    working tables: %s\n", firstPath.c_str());
        velt::bench::printRuns("(b) second opening, subject unchanged", second, listBase, 0.5);
        std::printf("statement counting the 15 by year (%zu cells):\n", cells.lines.size());
        velt::bench::printSeconds("  statement", okBase);
        velt::bench::printRuns("(c) OK with the top 15", ok, okBase, 3.0);
        velt::bench::printRuns("(d) first opening after a write to every patent", wholesale, listBase, 3.0);
        std::printf("    working tables: %s\n", wholesalePath.c_str());
        std::printf("phases of a first opening (a), each against the statement ranking the applicants:\n");
        velt::bench::printRuns("  SubjectAppl brought up to date", subjectAppl, listBase, 3.0);
        velt::bench::printRuns("  ApplInfo brought up to date", applInfo, listBase, 3.0);
        velt::bench::printRuns("  ApplInfo's log folded after", applInfoFold, listBase, 3.0);
        velt::bench::printRuns("  ApplAssignee brought up to date", applAssignee, listBase, 3.0);
        velt::bench::printRuns("  the opening on those tables", builtOpening, listBase, 3.0);
        velt::bench::printSeconds("  processor time of ApplInfo's", applInfoCpu);
        velt::bench::printSeconds("  processor time of ApplAssignee's", applAssigneeCpu);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
