// Opens the applicant ranking's condition dialog (frmChart003Condition) on a
// generated subject of 100,000 patents with 2.5 applicants each and 2,000
// name-unification pairs of its root subject, and compares it with a
// baseline measured in the same run: the two working-table rebuilds the
// dialog needs (SubjectAppl, ApplAssignee) and one GROUP BY over
// ApplAssignee. The opening rebuilds both tables, loads the scratch rows,
// applies every pair, ranks the unified names and fills the list. It also
// opens the dialog once without pairs, so that the pairs' share shows.
// Prints the times (best of a few rounds), the ratio and the peak memory.
// The goal: the opening within 3 times the baseline; the unification must
// not grow with pairs times rows.
// Usage: bench_condition_dialogs [patents] [pairs]   (default 100000 2000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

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

double baseline() {
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 4);
    BuildApplAssignee(kSubject, 4);
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           "SELECT assignee, count(*) FROM ApplAssignee GROUP BY assignee ORDER BY count(*) DESC");
    if (velt::bench::drain(rs) == 0) std::fprintf(stderr, "baseline found no applicants\n");
    return secondsSince(start);
}

// The dialog's opening as the dispatcher shows it; returns the seconds and
// the number of lines listed.
double openDialog(int& lines) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart003Condition dialog;
    const auto start = Clock::now();
    dialog.showFor(kSubject, "CHT003");
    const double seconds = secondsSince(start);
    lines = dialog.lst1Item->ListCount();
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    dialog.cmdClose_Click();
    return seconds;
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

        double base = 0;
        double opening = 0;
        int lines = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double b = baseline();
            const double o = openDialog(lines);
            base = round == 0 ? b : std::min(base, b);
            opening = round == 0 ? o : std::min(opening, o);
        }
        // The same opening without the pairs.
        velt::mgr::sharedConn().execute("DELETE FROM RefAssignee");
        double withoutPairs = 0;
        int plainLines = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double o = openDialog(plainLines);
            withoutPairs = round == 0 ? o : std::min(withoutPairs, o);
        }

        const double ratio = opening / base;
        std::printf("baseline (two rebuilds and one GROUP BY):      %.3f s\n", base);
        std::printf("applicant ranking opened (%d lines):        %.3f s\n", lines, opening);
        std::printf("the same without pairs (%d lines):          %.3f s (the %d pairs take %.3f s)\n", plainLines,
                    withoutPairs, pairs, opening - withoutPairs);
        std::printf("ratio %.2f (goal 3.00) %s, peak memory %.1f MiB\n", ratio, ratio <= 3.0 ? "OK" : "TOO SLOW",
                    velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
