// The applicant ranking's condition dialog (frmChart003Condition) on a
// generated subject of 100,000 patents with 2.5 applicants each and 2,000
// name-unification pairs of its root subject. Each figure is set against
// one SQL statement over the stored rows (ApplMain and the root's pairs,
// the "|" lists split by json_each, the pairs applied by a recursive WITH),
// timed in the same run and checked to give the same list:
//   (a) the first opening after another program changed the subject
//       (working tables rebuilt, names loaded and unified, list filled);
//   (b) a second opening of the unchanged subject;
//   (c) OK with the 15 biggest applicants, against the statement counting
//       those 15.
// It also opens the dialog once without pairs, so that the pairs' share
// shows. Prints the times (best of a few rounds), the ratios and the peak
// memory. Goals: (a) and (c) at most 3 times their statement, (b) at most
// half of it; the unification must not grow with pairs times rows.
// Usage: bench_condition_dialogs [patents] [pairs]   (default 100000 2000)

#include "bench/support/BenchSupport.h"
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
#include <string>

namespace {

using velt::bench::Clock;
using velt::bench::secondsSince;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

std::string applicantName(int n) {
    return "Applicant Company " + std::to_string(n);
}

// Patent i names two or three of 20,000 applicants (2.5 on average).
void generate(velt::db::Connection& conn, int patents, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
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
            {kSubject, kSubject, "KR10-2001-" + std::to_string(1000000 + i), names, countries, i % 10 == 9 ? 0 : 1});
    }
    // Variants unified under 500 representatives; every tenth pair unifies
    // a representative again under another, so later pairs see earlier ones.
    for (int p = 0; p < pairs; ++p) {
        const std::string real = p % 10 == 9 ? "Representative " + std::to_string((p / 10) % 500) : applicantName(p * 9);
        conn.execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Representative " + std::to_string(p % 500), real});
    }
    tx.commit();
}

std::string unifiedApplicants() {
    return "WITH RECURSIVE " + velt::bench::unifiedNamesCte("RefAssignee") +
           ", names(name) AS (SELECT trim(j.value, ' ') FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.assignees") +
           ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''), "
           "named(name) AS (SELECT coalesce(u.name, n.name) FROM names n LEFT JOIN unified u "
           "ON u.real = n.name COLLATE NOCASE) ";
}

// The list as the dialog shows it, "UnKnown" (the filtered patents without
// an applicant) last.
std::vector<std::string> g_statementList;

double listStatement() {
    const auto start = Clock::now();
    g_statementList = velt::bench::queryLines(
        velt::mgr::sharedConn().conn(),
        unifiedApplicants() +
            "SELECT line FROM (SELECT 0 AS part, count(*) AS n, name, '[' || count(*) || ']' || name AS line "
            "FROM named GROUP BY name COLLATE NOCASE UNION ALL SELECT 1, 0, '', '[' || count(*) || ']UnKnown' "
            "FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1 AND trim(replace(coalesce(assignees, ''), "
            "'|', ''), ' ') = '') ORDER BY part, n DESC, name COLLATE NOCASE",
        {kSubject, kSubject});
    return secondsSince(start);
}

std::vector<std::string> g_top;
std::vector<std::string> g_okStatement;

double okStatement() {
    velt::db::Params params{kSubject, kSubject};
    const std::string marks = velt::bench::marksFor(g_top, params);
    const auto start = Clock::now();
    g_okStatement = velt::bench::queryLines(velt::mgr::sharedConn().conn(),
                                            unifiedApplicants() + "SELECT count(*) FROM named WHERE name IN (" +
                                                marks + ") GROUP BY name COLLATE NOCASE ORDER BY count(*) DESC",
                                            params);
    return secondsSince(start);
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;
};

// The dialog's opening as the dispatcher shows it; with `ok`, then the top
// 15 and OK.
Timed openDialog(bool ok) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart003Condition dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, "CHT003");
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
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 2000;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        const double generated =
            home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents, pairs); });
        std::printf("%d patents, %d pairs: generated in %.2f s\n", patents, pairs, generated);

        velt::bench::Best first, second, ok, listBase, okBase;
        std::vector<std::string> lines;
        for (int round = 0; round < kRounds; ++round) {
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
        const std::vector<std::string> chart = velt::bench::queryLines(
            velt::mgr::sharedConn().conn(), "SELECT val FROM CHT003 WHERE row = 1 ORDER BY col");
        if (chart != g_okStatement)
            std::printf("THE CHART DIFFERS from the statement's counts (%zu cells against %zu)\n", chart.size(),
                        g_okStatement.size());
        // The same opening without the pairs.
        velt::mgr::sharedConn().execute("DELETE FROM RefAssignee");
        velt::bench::Best withoutPairs;
        std::size_t plainLines = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Timed t = openDialog(false);
            withoutPairs.add(t.opening);
            plainLines = t.lines.size();
        }

        std::printf("statement ranking the applicants (%zu lines):    %.3f s\n", g_statementList.size(),
                    listBase.seconds);
        velt::bench::printRatio("(a) first opening, subject changed", first.seconds, listBase.seconds, 3.0);
        velt::bench::printRatio("(b) second opening, subject unchanged", second.seconds, listBase.seconds, 0.5);
        std::printf("statement counting the 15 applicants:             %.3f s\n", okBase.seconds);
        velt::bench::printRatio("(c) OK with the top 15", ok.seconds, okBase.seconds, 3.0);
        std::printf("second opening without pairs (%zu lines):       %.3f s (the %d pairs take %.3f s)\n",
                    plainLines, withoutPairs.seconds, pairs, second.seconds - withoutPairs.seconds);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
