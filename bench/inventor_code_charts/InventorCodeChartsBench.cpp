// Two chart dialogs on a generated subject of 100,000 patents (3 inventors,
// 2.5 applicants and 3 IPC symbols each; 1,000 inventor name pairs of its
// root subject), each against a baseline measured in the same run:
//   - the inventor movement list (frmChart046Condition): opening the dialog
//     and OK with the top 15 inventors, against the dialog's working-table
//     rebuilds (SubjectAppl, ApplInfo, ApplInventor, ApplAssignee) plus one
//     GROUP BY of ApplInventor joined with ApplAssignee;
//   - the code co-occurrence (frmChart027Condition) at IPC SubClass:
//     opening and OK with the top 15 codes, against the rebuilds of
//     SubjectAppl and ApplIpc plus one GROUP BY of ApplIpc.
// Prints the times (best of a few rounds), the ratios and the peak memory.
// The goal: each within 3 times its baseline; no join may grow with rows
// times rows.
// Usage: bench_inventor_code_charts [patents] [pairs]   (default 100000 1000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart027Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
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
#include <functional>
#include <string>

namespace {

using velt::bench::Clock;
using velt::bench::secondsSince;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

std::string joined(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? "|" : "") + item(k);
    return out;
}

// Patent i: three of 30,000 inventors, two or three of 20,000 applicants,
// three IPC symbols of 200 subclasses; application years 1990 to 2009.
void generate(velt::db::Connection& conn, int patents, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
    for (int i = 0; i < patents; ++i) {
        const std::string inventors =
            joined(3, [i](int k) { return "Inventor " + std::to_string((i * 13 + k * 9973) % 30000); });
        const int applicantCount = i % 2 == 0 ? 2 : 3;
        const std::string applicants =
            joined(applicantCount, [i](int k) { return "Applicant " + std::to_string((i * 7 + k * 4999) % 20000); });
        const std::string countries = joined(applicantCount, [](int) { return std::string("KR"); });
        const std::string ipc = joined(3, [i](int k) {
            const int sub = (i * 3 + k * 17) % 200;
            char symbol[32];
            std::snprintf(symbol, sizeof symbol, "%c%02d%c-%03d/%02d", 'A' + sub % 8, sub % 99, 'A' + sub % 26,
                          (i + k) % 40, k * 2);
            return std::string(symbol);
        });
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, inventors, assignees, "
            "assignees_country, ipc, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, ?)",
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             inventors, applicants, countries, ipc, i % 10 == 9 ? 0 : 1});
    }
    for (int p = 0; p < pairs; ++p)
        conn.execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Inventor " + std::to_string(p % 300), "Inventor " + std::to_string(10000 + p * 7)});
    // The co-occurrence dialog opens at IPC SubClass.
    conn.execute("INSERT INTO CHT027Sum (subject_id, sel1, sel2) VALUES (?, 'IPC', 'SubClass')", {kSubject});
    tx.commit();
}

long long drain(const std::string& sql) {
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(), sql);
    return velt::bench::drain(rs);
}

double movementBaseline() {
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 1);
    BuildApplInfo(kSubject, 1);
    BuildApplInventor(kSubject, 4);
    BuildApplAssignee(kSubject, 3);
    if (drain("SELECT i.inventor, a.assignee, count(*) FROM ApplInventor i, ApplAssignee a "
              "WHERE i.appl_num = a.appl_num GROUP BY i.inventor, a.assignee") == 0)
        std::fprintf(stderr, "baseline found no pairs\n");
    return secondsSince(start);
}

double coOccurrenceBaseline() {
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 2);
    BuildApplIpc(kSubject, 3);
    if (drain("SELECT substr(ipc, 1, 4), count(*) FROM ApplIpc GROUP BY substr(ipc, 1, 4)") == 0)
        std::fprintf(stderr, "baseline found no classes\n");
    return secondsSince(start);
}

// Opens the dialog as the dispatcher shows it, chooses the top 15 and
// presses OK; returns the seconds and the lines listed.
template <class Dialog>
double openAndBuild(const char* chartId, int& lines) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    const auto start = Clock::now();
    dialog.showFor(kSubject, chartId);
    lines = dialog.lst1Item->ListCount();
    dialog.cbo1Item->setText("15");
    dialog.cmdOk_Click();
    const double seconds = secondsSince(start);
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build\n", chartId);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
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

        double moveBase = 0, moveDialog = 0, codeBase = 0, codeDialog = 0;
        int moveLines = 0, codeLines = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double mb = movementBaseline();
            const double md = openAndBuild<frmChart046Condition>("CHT046", moveLines);
            const double cb = coOccurrenceBaseline();
            const double cd = openAndBuild<frmChart027Condition>("CHT027", codeLines);
            moveBase = round == 0 ? mb : std::min(moveBase, mb);
            moveDialog = round == 0 ? md : std::min(moveDialog, md);
            codeBase = round == 0 ? cb : std::min(codeBase, cb);
            codeDialog = round == 0 ? cd : std::min(codeDialog, cd);
        }
        const double moveRatio = moveDialog / moveBase;
        const double codeRatio = codeDialog / codeBase;
        std::printf("inventor movements: baseline (four rebuilds, one joined GROUP BY) %.3f s\n", moveBase);
        std::printf("inventor movements: dialog opened (%d lines) and OK, top 15      %.3f s\n", moveLines,
                    moveDialog);
        std::printf("  ratio %.2f (goal 3.00) %s\n", moveRatio, moveRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("code co-occurrence: baseline (two rebuilds, one GROUP BY)        %.3f s\n", codeBase);
        std::printf("code co-occurrence: dialog opened (%d lines) and OK, top 15      %.3f s\n", codeLines,
                    codeDialog);
        std::printf("  ratio %.2f (goal 3.00) %s\n", codeRatio, codeRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
