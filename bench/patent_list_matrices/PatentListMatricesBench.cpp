// The two code matrices with patent lists on a generated subject of
// 100,000 patents (3 IPC symbols of 100 main groups, 2.5 of 200 applicants
// and one of 20 application years each), each against a baseline measured
// in the same run:
//   - technology by year (frmChart033Condition) at IPC MainGroup: opening
//     the dialog and OK with the top 15 codes and every year, against the
//     dialog's working-table rebuilds (SubjectAppl, ApplInfo, ApplIpc) plus
//     one SELECT DISTINCT of (main group, year, number);
//   - technology by applicant (frmChart034Condition) at IPC MainGroup:
//     opening and OK with the top 15 codes and the top 10 applicants,
//     against the rebuilds of SubjectAppl, ApplAssignee and ApplIpc plus one
//     SELECT DISTINCT of (main group, applicant, number).
// Prints the times (best of a few rounds), the rows written, the ratios and
// the peak memory. The goal: each within 3 times its baseline.
// Usage: bench_patent_list_matrices [patents]   (default 100000)

#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string joined(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? "|" : "") + item(k);
    return out;
}

// Patent i: three IPC symbols of 20 subclasses and 5 main groups each, two
// or three of 200 applicants, application years 1990 to 2009; one in ten
// outside the filter.
void generate(velt::db::Connection& conn, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
    for (int i = 0; i < patents; ++i) {
        const int applicantCount = i % 2 == 0 ? 2 : 3;
        const std::string applicants =
            joined(applicantCount, [i](int k) { return "Applicant " + std::to_string((i * 7 + k * 61) % 200); });
        const std::string countries = joined(applicantCount, [](int) { return std::string("KR"); });
        const std::string ipc = joined(3, [i](int k) {
            const int sub = (i * 3 + k * 7) % 20;
            char symbol[32];
            std::snprintf(symbol, sizeof symbol, "%c%02d%c-%03d/%02d", 'A' + sub % 8, 1 + sub, 'A' + sub % 26,
                          (i / 7 + k) % 5, (i + k) % 30);
            return std::string(symbol);
        });
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, assignees, "
            "assignees_country, ipc, filter_flag) VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?)",
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             applicants, countries, ipc, i % 10 == 9 ? 0 : 1});
    }
    // Both dialogs open at IPC MainGroup over the whole range of years.
    for (const char* sum : {"CHT033Sum", "CHT034Sum"})
        conn.execute(std::string("INSERT INTO ") + sum + " (subject_id, sel4, sel5) VALUES (?, 'IPC', 'MainGroup')",
                     {kSubject});
    tx.commit();
}

long long drain(const std::string& sql) {
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(), sql);
    long long rows = 0;
    for (; !rs.eof(); rs.moveNext()) ++rows;
    return rows;
}

double byYearBaseline() {
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 1);
    BuildApplInfo(kSubject, 1);
    BuildApplIpc(kSubject, 3);
    if (drain("SELECT DISTINCT substr(b.ipc, 1, 8), substr(c.appl_yr, 1, 4), a.appl_num FROM SubjectAppl a, "
              "ApplIpc b, ApplInfo c WHERE a.filter_flag = 1 AND a.appl_num = b.appl_num "
              "AND b.appl_num = c.appl_num") == 0)
        std::fprintf(stderr, "baseline found no rows\n");
    return secondsSince(start);
}

double byApplicantBaseline() {
    const auto start = Clock::now();
    BuildSubjectAppl(kSubject, 1);
    BuildApplAssignee(kSubject, 3);
    BuildApplIpc(kSubject, 3);
    if (drain("SELECT DISTINCT substr(b.ipc, 1, 8), c.assignee, a.appl_num FROM SubjectAppl a, ApplIpc b, "
              "ApplAssignee c WHERE a.filter_flag = 1 AND a.appl_num = b.appl_num "
              "AND b.appl_num = c.appl_num") == 0)
        std::fprintf(stderr, "baseline found no rows\n");
    return secondsSince(start);
}

// Opens the dialog as the dispatcher shows it, chooses the top 15 codes and
// the second list's top N (every item for N = 0) and presses OK; returns
// the seconds and the rows of the chart table.
template <class Dialog>
double openAndBuild(const char* chartId, int topOfSecond, long long& rows) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    const auto start = Clock::now();
    dialog.showFor(kSubject, chartId);
    dialog.cbo1Item->setText("15");
    if (topOfSecond > 0) {
        dialog.cbo2Item->setText(std::to_string(topOfSecond));
    } else {
        dialog.chk2Item->setValue(velt::forms::vbChecked);
    }
    dialog.cmdOk_Click();
    const double seconds = secondsSince(start);
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build\n", chartId);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    rows = drain(std::string("SELECT DISTINCT row FROM ") + chartId);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("VELT_HOME", folder.c_str(), 1);
    int status = 0;
    try {
        const std::filesystem::path file = folder / "bench.db";
        velt::mgr::CreateAnalysisDatabase(file);
        velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
        {
            velt::db::Connection conn(file);
            const auto start = Clock::now();
            generate(conn, patents);
            std::printf("%d patents: generated in %.2f s\n", patents, secondsSince(start));
        }
        velt::mgr::OpenDatabase();

        double yearBase = 0, yearDialog = 0, applBase = 0, applDialog = 0;
        long long yearRows = 0, applRows = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double yb = byYearBaseline();
            const double yd = openAndBuild<frmChart033Condition>("CHT033", 0, yearRows);
            const double ab = byApplicantBaseline();
            const double ad = openAndBuild<frmChart034Condition>("CHT034", 10, applRows);
            yearBase = round == 0 ? yb : std::min(yearBase, yb);
            yearDialog = round == 0 ? yd : std::min(yearDialog, yd);
            applBase = round == 0 ? ab : std::min(applBase, ab);
            applDialog = round == 0 ? ad : std::min(applDialog, ad);
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double yearRatio = yearDialog / yearBase;
        const double applRatio = applDialog / applBase;
        std::printf("technology by year: baseline (three rebuilds, one SELECT DISTINCT)     %.3f s\n", yearBase);
        std::printf("technology by year: dialog opened and OK, 15 codes, every year (%lld rows) %.3f s\n", yearRows,
                    yearDialog);
        std::printf("  ratio %.2f (goal 3.00) %s\n", yearRatio, yearRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("technology by applicant: baseline (three rebuilds, one SELECT DISTINCT) %.3f s\n", applBase);
        std::printf("technology by applicant: dialog opened and OK, 15 codes, 10 applicants (%lld rows) %.3f s\n",
                    applRows, applDialog);
        std::printf("  ratio %.2f (goal 3.00) %s\n", applRatio, applRatio <= 3.0 ? "OK" : "TOO SLOW");
        std::printf("peak memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
