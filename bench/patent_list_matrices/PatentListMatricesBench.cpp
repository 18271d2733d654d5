// The two code matrices with patent lists on a generated subject of
// 100,000 patents (3 IPC symbols of 100 main groups, 2.5 of 200 applicants
// and one of 20 application years each), each against a baseline measured
// in the same run: one SQL statement straight over ApplMain (the "|" lists
// split by json_each) giving the distinct (main group, year or applicant,
// number) rows the matrices are made of, checked against the same rows
// read from the working tables:
//   - technology by year (frmChart033Condition) at IPC MainGroup: opening
//     the dialog and OK with the top 15 codes and every year;
//   - technology by applicant (frmChart034Condition) at IPC MainGroup:
//     opening and OK with the top 15 codes and the top 10 applicants.
// Each is timed after another program changed the subject (the working
// tables rebuilt) and again with the subject unchanged. Prints the times
// (best of a few rounds), the rows written, the ratios and the peak memory.
// The goal: each within 3 times its statement.
// Usage: bench_patent_list_matrices [patents]   (default 100000)

#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "bench/support/BenchSupport.h"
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

const std::string kMainGroups =
    "SELECT DISTINCT substr(trim(j.value), 1, 8), %s, a.appl_num FROM ApplMain a, json_each(" +
    velt::bench::jsonListOf("a.ipc") + ") j%s WHERE a.subject_id = ? AND a.filter_flag = 1 AND trim(j.value) <> ''%s";

std::string mainGroupsBy(const char* second, const char* from, const char* where) {
    char sql[2048];
    std::snprintf(sql, sizeof sql, kMainGroups.c_str(), second, from, where);
    return sql;
}

long long g_yearRows = 0;
long long g_applicantRows = 0;

double byYearBaseline() {
    const auto start = Clock::now();
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(), mainGroupsBy("substr(a.appl_date, 1, 4)", "", ""),
                           {kSubject});
    g_yearRows = velt::bench::drain(rs);
    return secondsSince(start);
}

double byApplicantBaseline() {
    const auto start = Clock::now();
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           mainGroupsBy("trim(k.value)",
                                        (", json_each(" + velt::bench::jsonListOf("a.assignees") + ") k").c_str(),
                                        " AND trim(k.value) <> ''"),
                           {kSubject});
    g_applicantRows = velt::bench::drain(rs);
    return secondsSince(start);
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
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

        velt::bench::Best yearBase, yearFirst, yearSecond, applBase, applFirst, applSecond;
        long long yearRows = 0, applRows = 0;
        for (int round = 0; round < kRounds; ++round) {
            yearBase.add(byYearBaseline());
            changeSubject();
            yearFirst.add(openAndBuild<frmChart033Condition>("CHT033", 0, yearRows));
            yearSecond.add(openAndBuild<frmChart033Condition>("CHT033", 0, yearRows));
            applBase.add(byApplicantBaseline());
            changeSubject();
            applFirst.add(openAndBuild<frmChart034Condition>("CHT034", 10, applRows));
            applSecond.add(openAndBuild<frmChart034Condition>("CHT034", 10, applRows));
        }
        // The statements' rows are those the working tables give.
        const long long yearTables =
            velt::mgr::sharedConn()
                .scalar("SELECT count(*) FROM (SELECT DISTINCT substr(b.ipc, 1, 8), substr(c.appl_yr, 1, 4), "
                        "a.appl_num FROM SubjectAppl a, ApplIpc b, ApplInfo c WHERE a.filter_flag = 1 "
                        "AND a.appl_num = b.appl_num AND b.appl_num = c.appl_num)")
                .toInt64();
        const long long applTables =
            velt::mgr::sharedConn()
                .scalar("SELECT count(*) FROM (SELECT DISTINCT substr(b.ipc, 1, 8), c.assignee, a.appl_num FROM "
                        "SubjectAppl a, ApplIpc b, ApplAssignee c WHERE a.filter_flag = 1 "
                        "AND a.appl_num = b.appl_num AND b.appl_num = c.appl_num)")
                .toInt64();
        if (yearTables != g_yearRows || applTables != g_applicantRows)
            std::printf("THE STATEMENTS' ROWS DIFFER from the working tables' (%lld/%lld, %lld/%lld)\n", g_yearRows,
                        yearTables, g_applicantRows, applTables);
        using velt::bench::printRatio;
        std::printf("statement of (main group, year, number), %lld rows:      %.3f s\n", g_yearRows,
                    yearBase.seconds);
        std::printf("technology by year: 15 codes, every year (%lld rows written)\n", yearRows);
        printRatio("  opened and OK, subject changed", yearFirst.seconds, yearBase.seconds, 3.0);
        printRatio("  opened and OK, subject unchanged", yearSecond.seconds, yearBase.seconds, 3.0);
        std::printf("statement of (main group, applicant, number), %lld rows: %.3f s\n", g_applicantRows,
                    applBase.seconds);
        std::printf("technology by applicant: 15 codes, 10 applicants (%lld rows written)\n", applRows);
        printRatio("  opened and OK, subject changed", applFirst.seconds, applBase.seconds, 3.0);
        printRatio("  opened and OK, subject unchanged", applSecond.seconds, applBase.seconds, 3.0);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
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
