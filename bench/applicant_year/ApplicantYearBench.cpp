// The applicant-by-year matrix's condition dialog (frmChart013Condition) on
// a generated subject of 100,000 patents with five applicants each, drawn
// from 2,000 names, over 20 application years, with 1,000 name-unification
// pairs of its root subject. Three figures, each against one SQL statement
// over the stored rows (ApplMain and the root's pairs, the "|" lists split
// by json_each, the pairs applied by a recursive WITH), timed in the same
// run and checked to give the same list or counts:
//   (a) the first opening after another program changed the subject (the
//       working tables rebuilt, the unified names loaded, the year range
//       and the list) against the statement that ranks the applicants;
//   (b) a second opening of the unchanged subject against the same;
//   (c) OK with the 15 biggest applicants over the full range (conditions,
//       previous chart and matrix in one transaction) against the statement
//       that counts them by year.
// Prints the times (best of a few rounds; one round from 500,000 patents),
// the ratios and the peak memory. Goals: (a) and (c) at most 3 times their
// statement, (b) at most half of it.
// Usage: bench_applicant_year [patents] [pairs]   (default 100000 1000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart013Condition.h"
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

// The subject's filtered patents' applicant names, unified, within the
// application years; the statement an analyst would write for the list.
std::string unifiedApplicants() {
    return "WITH RECURSIVE " + velt::bench::unifiedNamesCte("RefAssignee") +
           ", names(appl_num, yr, name) AS (SELECT a.appl_num, substr(a.appl_date, 1, 4), trim(j.value, ' ') "
           "FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.assignees") +
           ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '' "
           "AND substr(a.appl_date, 1, 4) BETWEEN '1990' AND '2009'), "
           "named(yr, name) AS (SELECT n.yr, coalesce(u.name, n.name) FROM names n LEFT JOIN unified u "
           "ON u.real = n.name COLLATE NOCASE) ";
}

std::vector<std::string> g_statementList;

double listStatement() {
    const auto start = Clock::now();
    g_statementList = velt::bench::queryLines(
        velt::mgr::sharedConn().conn(),
        unifiedApplicants() +
            "SELECT '[' || count(*) || ']' || name FROM named GROUP BY name COLLATE NOCASE "
            "ORDER BY count(*) DESC, name COLLATE NOCASE",
        {kSubject, kSubject});
    return secondsSince(start);
}

// The 15 names of the top of the list, for the second statement.
std::vector<std::string> g_top;
long long g_okStatementTotal = 0;
long long g_okStatementCells = 0;

double okStatement() {
    velt::db::Params params{kSubject, kSubject};
    const std::string marks = velt::bench::marksFor(g_top, params);
    const auto start = Clock::now();
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           unifiedApplicants() + "SELECT yr, name, count(*) FROM named WHERE name IN (" + marks +
                               ") GROUP BY yr, name COLLATE NOCASE",
                           params);
    g_okStatementTotal = 0;
    g_okStatementCells = 0;
    for (; !rs.eof(); rs.moveNext()) {
        g_okStatementTotal += rs.field(2).toInt64();
        ++g_okStatementCells;
    }
    return secondsSince(start);
}

// What another program's write to the subject does: the next opening
// finds its working tables out of date.
void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
};

// The dialog as the dispatcher shows it; with `ok`, then the top 15 and OK.
Timed openDialog(bool ok) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart013Condition dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, "CHT013");
    t.opening = secondsSince(start);
    for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) t.lines.push_back(dialog.lst1Item->List(i));
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    if (!ok) {
        dialog.cmdClose_Click();
        return t;
    }
    dialog.cbo1Item->setText("15");
    g_top.clear();
    for (std::size_t i = 0; i < std::min<std::size_t>(15, t.lines.size()); ++i)
        g_top.push_back(t.lines[i].substr(t.lines[i].find(']') + 1));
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
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 1000;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        const double generated =
            home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents, pairs); });
        std::printf("%d patents, %d pairs: generated in %.2f s\n", patents, pairs, generated);

        const int rounds = patents >= 500000 ? 1 : kRounds;
        velt::bench::Best first, second, ok, listBase, okBase;
        std::vector<std::string> lines;
        for (int round = 0; round < rounds; ++round) {
            listBase.add(listStatement());
            changeSubject();
            first.add(openDialog(false).opening);
            const Timed again = openDialog(true);
            second.add(again.opening);
            ok.add(again.ok);
            lines = again.lines;
            okBase.add(okStatement());
        }
        if (lines != g_statementList)
            std::printf("THE LIST DIFFERS from the statement's (%zu lines against %zu)\n", lines.size(),
                        g_statementList.size());
        const velt::db::Variant cellTotal = velt::mgr::sharedConn().scalar(
            "SELECT sum(CAST(val AS INTEGER)), count(*) FROM CHT013 WHERE row > 0 AND col > 0 AND "
            "CAST(val AS INTEGER) > 0");
        if (cellTotal.toInt64() != g_okStatementTotal)
            std::printf("THE MATRIX DIFFERS from the statement's counts (%lld against %lld)\n",
                        static_cast<long long>(cellTotal.toInt64()), g_okStatementTotal);
        std::printf("statement ranking the applicants (%zu lines):  %.3f s\n", g_statementList.size(),
                    listBase.seconds);
        velt::bench::printRatio("(a) first opening, subject changed", first.seconds, listBase.seconds, 3.0);
        velt::bench::printRatio("(b) second opening, subject unchanged", second.seconds, listBase.seconds, 0.5);
        std::printf("statement counting the 15 by year (%lld cells): %.3f s\n", g_okStatementCells, okBase.seconds);
        velt::bench::printRatio("(c) OK with the top 15", ok.seconds, okBase.seconds, 3.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
