// The OK of the year-by-inventor matrix (frmChart012Condition, the top 15
// inventors over the whole range) and of the new inventors per year
// (frmChart016Condition, the whole range) on a generated subject of 100,000
// patents over 20 years with three inventors each and 1,000 name-
// unification pairs of its root subject, each against a baseline measured in
// the same run: the working-table rebuilds that OK performs (ApplInventor
// for the new inventors, none for the matrix) plus one GROUP BY of
// ApplInventor joined with ApplInfo by year. Prints the times (best of a few
// rounds), both ratios and the peak memory; the goal is each within 4 times
// its baseline.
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

namespace {

using velt::bench::Clock;
using velt::bench::secondsSince;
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

double groupByYear() {
    const auto start = Clock::now();
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           "SELECT substr(b.appl_yr, 1, 4), c.inventor, count(*) FROM ApplInventor c, ApplInfo b "
                           "WHERE b.appl_num = c.appl_num GROUP BY substr(b.appl_yr, 1, 4), c.inventor");
    if (velt::bench::drain(rs) == 0) std::fprintf(stderr, "baseline found no inventors\n");
    return secondsSince(start);
}

double rebuildAndGroup() {
    const auto start = Clock::now();
    BuildApplInventor(kSubject, 5);
    groupByYear();
    return secondsSince(start);
}

// OK of a dialog opened as the dispatcher shows it, after `prepare`.
template <class Dialog, class Prepare>
double timeOk(const char* chartId, Prepare prepare) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    dialog.showFor(kSubject, chartId);
    prepare(dialog);
    const auto start = Clock::now();
    dialog.cmdOk_Click();
    const double seconds = secondsSince(start);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build the chart\n", chartId);
    return seconds;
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

        double matrixBase = 0, matrix = 0, newBase = 0, newcomers = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double m = timeOk<frmChart012Condition>("CHT012", [](frmChart012Condition& d) {
                d.cbo1Item->setText("15");
            });
            const double mb = groupByYear();
            const double nb = rebuildAndGroup();
            const double n = timeOk<frmChart016Condition>("CHT016", [](frmChart016Condition&) {});
            matrix = round == 0 ? m : std::min(matrix, m);
            matrixBase = round == 0 ? mb : std::min(matrixBase, mb);
            newcomers = round == 0 ? n : std::min(newcomers, n);
            newBase = round == 0 ? nb : std::min(newBase, nb);
        }
        const double matrixRatio = matrix / matrixBase;
        const double newRatio = newcomers / newBase;
        std::printf("year-by-inventor OK, top 15:  %.3f s, baseline (one GROUP BY) %.3f s, ratio %.2f (goal 4.00) %s\n",
                    matrix, matrixBase, matrixRatio, matrixRatio <= 4.0 ? "OK" : "TOO SLOW");
        std::printf("new inventors OK, all years: %.3f s, baseline (rebuild and GROUP BY) %.3f s, ratio %.2f (goal "
                    "4.00) %s\n",
                    newcomers, newBase, newRatio, newRatio <= 4.0 ? "OK" : "TOO SLOW");
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
