// The applicant-by-year matrix's condition dialog (frmChart013Condition) on
// a generated subject of 100,000 patents with five applicants each, drawn
// from 2,000 names, over 20 application years, with 1,000 name-unification
// pairs of its root subject. Two figures, each against a baseline measured
// in the same run:
//   (a) the opening (three working-table rebuilds, the unified names loaded
//       and the pairs applied, the year range and the list) against the same
//       three rebuilds, the scratch rows' fill and one GROUP BY of the list's
//       counts;
//   (b) OK with the 15 biggest applicants over the full range (conditions,
//       previous chart and matrix in one transaction) against one GROUP BY of
//       the same (year, applicant) counts.
// Prints the times (best of a few rounds) and both ratios; the goal is each
// within 3 times its baseline, and nothing may grow with pairs times rows.
// Usage: bench_applicant_year [patents] [pairs]   (default 100000 1000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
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
using velt::bench::drain;
using velt::bench::secondsSince;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

std::string applicantName(int n) {
    return "Applicant Company " + std::to_string(n);
}

// Patent i names five of 2,000 applicants, in one of 20 years.
void generate(velt::db::Connection& conn, int patents, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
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
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             names, countries, i % 10 == 9 ? 0 : 1});
    }
    // Variants unified under 200 representatives; every tenth pair unifies
    // a representative again under another.
    for (int p = 0; p < pairs; ++p) {
        const std::string real =
            p % 10 == 9 ? "Representative " + std::to_string((p / 10) % 200) : applicantName((p * 7) % 2000);
        conn.execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Representative " + std::to_string(p % 200), real});
    }
    tx.commit();
}

double openingBaseline() {
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    velt::mgr::usePrivateScratchTables(conn);
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 3);
    BuildApplInfo(kSubject, 3);
    BuildApplAssignee(kSubject, 3);
    conn.execute("DELETE FROM TempTb");
    conn.execute(
        "INSERT INTO TempTb (col_str, col_str1) SELECT b.assignee, a.appl_num FROM SubjectAppl a, ApplAssignee b "
        "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num",
        {kSubject});
    velt::db::Recordset rs(conn,
                           "SELECT c.col_str, count(*) FROM TempTb c, ApplInfo b WHERE b.appl_num = c.col_str1 "
                           "AND b.appl_yr BETWEEN '1990' AND '2009' GROUP BY c.col_str ORDER BY count(*) DESC");
    if (drain(rs) == 0) std::fprintf(stderr, "baseline found no applicants\n");
    return secondsSince(start);
}

// The 15 names of the top of the list, for the second baseline.
std::vector<std::string> g_top;

double okBaseline() {
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    std::string marks;
    velt::db::Params params;
    for (const std::string& name : g_top) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(name);
    }
    const auto start = Clock::now();
    velt::db::Recordset rs(conn,
                           "SELECT substr(b.appl_yr, 1, 4), c.col_str, count(*) FROM TempTb c, ApplInfo b "
                           "WHERE b.appl_num = c.col_str1 AND c.col_str IN (" + marks +
                               ") GROUP BY substr(b.appl_yr, 1, 4), c.col_str",
                           params);
    if (drain(rs) == 0) std::fprintf(stderr, "baseline found no counts\n");
    return secondsSince(start);
}

struct Timed {
    double opening = 0;
    double ok = 0;
    int lines = 0;
};

// The dialog as the dispatcher shows it, then the top 15 and OK.
Timed openAndBuild() {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart013Condition dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, "CHT013");
    t.opening = secondsSince(start);
    t.lines = dialog.lst1Item->ListCount();
    dialog.cbo1Item->setText("15");
    g_top.clear();
    for (int i = 0; i < std::min(15, t.lines); ++i) {
        const std::string line = dialog.lst1Item->List(i);
        g_top.push_back(line.substr(line.find(']') + 1));
    }
    start = Clock::now();
    dialog.cmdOk_Click();
    t.ok = secondsSince(start);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "OK did not build the chart\n");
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

        double openBase = 0, okBase = 0, opening = 0, ok = 0;
        int lines = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double b = openingBaseline();
            const Timed t = openAndBuild();
            const double ob = okBaseline();
            lines = t.lines;
            openBase = round == 0 ? b : std::min(openBase, b);
            opening = round == 0 ? t.opening : std::min(opening, t.opening);
            okBase = round == 0 ? ob : std::min(okBase, ob);
            ok = round == 0 ? t.ok : std::min(ok, t.ok);
        }
        const double openRatio = opening / openBase;
        const double okRatio = ok / okBase;
        std::printf("(a) baseline (three rebuilds, scratch fill, one GROUP BY): %.3f s\n", openBase);
        std::printf("    dialog opened (%d lines):                             %.3f s\n", lines, opening);
        std::printf("    ratio %.2f (goal 3.00) %s\n", openRatio, openRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("(b) baseline (one GROUP BY of the 15 applicants by year): %.3f s\n", okBase);
        std::printf("    OK with the top 15 over the full range:               %.3f s\n", ok);
        std::printf("    ratio %.2f (goal 3.00) %s\n", okRatio, okRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
