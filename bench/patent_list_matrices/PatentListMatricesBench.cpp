// The two code matrices with patent lists on a generated subject of
// 100,000 patents (3 IPC symbols of 100 main groups, 2.5 of 200 applicants
// and one of 20 application years each):
//   - technology by year (frmChart033Condition) at IPC MainGroup: OK with
//     the top 15 codes and every year;
//   - technology by applicant (frmChart034Condition) at IPC MainGroup: OK
//     with the top 15 codes and the top 10 applicants.
// Each figure is set against one SQL statement straight over ApplMain (the
// "|" lists split by json_each), timed in the same run and checked to give
// the same answer: the openings against the statement listing what the
// dialog lists (the main groups with their counts of patents; for the
// applicant matrix the applicants with theirs too), OK against the
// statement giving the distinct (main group, year or applicant, number)
// rows of the chosen codes and columns, which are the chart's rows. For
// each dialog: the first opening after another program changed the
// subject and its OK, a second opening of the unchanged subject and its
// OK. Prints the times (best of a few rounds), the rows written, the
// ratios and the peak memory. Goals: openings and OK at most 3 times their
// statement, second openings at most half of it.
// Usage: bench_patent_list_matrices [patents]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::marksFor;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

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

Statement run(const std::string& sql, const velt::db::Params& params) {
    return velt::bench::timedQueryLines(velt::mgr::sharedConn().conn(), sql, params);
}

// The filtered patents' main groups (each once per patent) with their
// application years, and their applicants.
std::string patentsWith() {
    return "WITH codes(appl_num, code, yr) AS (SELECT DISTINCT a.appl_num, substr(trim(j.value, ' '), 1, 8) COLLATE "
           "NOCASE, substr(a.appl_date, 1, 4) FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.ipc") +
           ") j WHERE a.subject_id = ?1 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''), "
           "names(appl_num, name) AS (SELECT a.appl_num, trim(k.value, ' ') FROM ApplMain a, json_each(" +
           velt::bench::jsonListOf("a.assignees") +
           ") k WHERE a.subject_id = ?1 AND a.filter_flag = 1 AND trim(k.value, ' ') <> '') ";
}

const char* const kCodeList =
    "SELECT 0 AS part, count(*) AS n, code AS item, '[' || count(*) || ']' || code AS line FROM codes "
    "GROUP BY code";

// The code list as the dialogs show it.
Statement codeList() {
    return run(patentsWith() + "SELECT line FROM (" + kCodeList + ") ORDER BY n DESC, item", {kSubject});
}

// The code list, then the applicant list.
Statement codeAndApplicantLists() {
    return run(patentsWith() + "SELECT line FROM (" + kCodeList +
                   " UNION ALL SELECT 1, count(*), name, '[' || count(*) || ']' || name FROM names "
                   "GROUP BY name COLLATE NOCASE) ORDER BY part, n DESC, item COLLATE NOCASE",
               {kSubject});
}

// The chart's rows "code | column | number" of the chosen codes and years.
Statement rowsByYear(const std::vector<std::string>& codes, const std::vector<std::string>& years) {
    velt::db::Params params{kSubject};
    const std::string codeMarks = marksFor(codes, params);
    const std::string yearMarks = marksFor(years, params);
    return run(patentsWith() + "SELECT code || ' | ' || yr || ' | ' || appl_num FROM codes WHERE code IN (" +
                   codeMarks + ") AND yr IN (" + yearMarks + ") ORDER BY 1",
               params);
}

Statement rowsByApplicant(const std::vector<std::string>& codes, const std::vector<std::string>& names) {
    velt::db::Params params{kSubject};
    const std::string codeMarks = marksFor(codes, params);
    const std::string nameMarks = marksFor(names, params);
    return run(patentsWith() + "SELECT DISTINCT c.code || ' | ' || n.name || ' | ' || c.appl_num FROM codes c, "
                   "names n WHERE n.appl_num = c.appl_num AND c.code IN (" + codeMarks +
                   ") AND n.name IN (" + nameMarks + ") ORDER BY 1",
               params);
}

// The chart's rows as "code | column | number", the code joined from the
// heading columns, sorted as the statements sort them.
std::vector<std::string> chartRows(const char* chartId, int headings) {
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           std::string("SELECT row, col, val FROM ") + chartId + " ORDER BY row, col");
    std::vector<std::string> columns;
    std::vector<std::string> out;
    long long current = -1;
    std::string code, column, number;
    const auto flush = [&] {
        if (current > 0 && !number.empty()) out.push_back(code + " | " + column + " | " + number);
    };
    for (; !rs.eof(); rs.moveNext()) {
        const long long row = rs.field(0).toInt64();
        const auto col = static_cast<std::size_t>(rs.field(1).toInt64());
        const std::string val = rs.field(2).isNull() ? std::string() : rs.field(2).toString();
        if (row != current) {
            flush();
            current = row;
            code.clear();
            number.clear();
        }
        if (row == 0) {
            if (columns.size() <= col) columns.resize(col + 1);
            columns[col] = val;
        } else if (col < static_cast<std::size_t>(headings)) {
            code += val;
        } else if (!val.empty()) {
            column = columns[col];
            number = val;
        }
    }
    flush();
    std::sort(out.begin(), out.end());
    return out;
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

std::vector<std::string> listLines(velt::forms::ListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
    return out;
}

struct Timed {
    double opening = 0;
    double ok = 0;
    std::vector<std::string> lines;  // the lists as shown
    std::vector<std::string> codes;  // the chosen ones
    std::vector<std::string> columns;
};

// Opens the dialog as the dispatcher shows it, chooses the top 15 codes
// and the second list's top N (every item for N = 0) and presses OK.
template <class Dialog>
Timed openAndBuild(const char* chartId, int topOfSecond, bool withSecondList) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    auto start = Clock::now();
    dialog.showFor(kSubject, chartId);
    t.opening = secondsSince(start);
    t.lines = listLines(dialog.lst1Item);
    if (withSecondList) {
        const std::vector<std::string> second = listLines(dialog.lst2Item);
        t.lines.insert(t.lines.end(), second.begin(), second.end());
    }
    dialog.cbo1Item->setText("15");
    if (topOfSecond > 0) {
        dialog.cbo2Item->setText(std::to_string(topOfSecond));
    } else {
        dialog.chk2Item->setValue(velt::forms::vbChecked);
    }
    start = Clock::now();
    dialog.cmdOk_Click();
    t.ok = secondsSince(start);
    if (velt::mgr::gintChartResult != 1) std::fprintf(stderr, "%s: OK did not build\n", chartId);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    t.codes = dialog.itemList(0).chosen.strSelCode;
    t.columns = dialog.itemList(1).chosen.strSelCode;
    return t;
}

struct Figures {
    velt::bench::Best listBase, okBase, first, firstOk, second, secondOk;
    Statement list, rows;
    Timed timed;
};

void print(const char* title, const Figures& f, std::size_t written) {
    using velt::bench::printRatio;
    std::printf("%s\n", title);
    std::printf("  statement listing what the dialog lists (%zu lines): %.3f s\n", f.list.lines.size(),
                f.listBase.seconds);
    printRatio("  first opening, subject changed", f.first.seconds, f.listBase.seconds, 3.0);
    printRatio("  second opening, subject unchanged", f.second.seconds, f.listBase.seconds, 0.5);
    std::printf("  statement giving the chart's %zu rows:         %.3f s (the chart writes %zu rows)\n",
                f.rows.lines.size(), f.okBase.seconds, written);
    printRatio("  first OK", f.firstOk.seconds, f.okBase.seconds, 3.0);
    printRatio("  OK, subject unchanged", f.secondOk.seconds, f.okBase.seconds, 3.0);
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;

    int status = 0;
    try {
        velt::bench::BenchHome home;
        const double generated = home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents); });
        std::printf("%d patents: generated in %.2f s\n", patents, generated);

        Figures year, appl;
        for (int round = 0; round < kRounds; ++round) {
            year.list = codeList();
            year.listBase.add(year.list.seconds);
            changeSubject();
            Timed t = openAndBuild<frmChart033Condition>("CHT033", 0, false);
            year.first.add(t.opening);
            year.firstOk.add(t.ok);
            year.timed = openAndBuild<frmChart033Condition>("CHT033", 0, false);
            year.second.add(year.timed.opening);
            year.secondOk.add(year.timed.ok);
            year.rows = rowsByYear(year.timed.codes, year.timed.columns);
            year.okBase.add(year.rows.seconds);
            const std::vector<std::string> yearChart = chartRows("CHT033", 4);
            if (yearChart != year.rows.lines)
                std::printf("THE YEAR MATRIX'S ROWS DIFFER from the statement's (%zu against %zu)\n",
                            yearChart.size(), year.rows.lines.size());

            appl.list = codeAndApplicantLists();
            appl.listBase.add(appl.list.seconds);
            changeSubject();
            t = openAndBuild<frmChart034Condition>("CHT034", 10, true);
            appl.first.add(t.opening);
            appl.firstOk.add(t.ok);
            appl.timed = openAndBuild<frmChart034Condition>("CHT034", 10, true);
            appl.second.add(appl.timed.opening);
            appl.secondOk.add(appl.timed.ok);
            appl.rows = rowsByApplicant(appl.timed.codes, appl.timed.columns);
            appl.okBase.add(appl.rows.seconds);
            const std::vector<std::string> applChart = chartRows("CHT034", 4);
            if (applChart != appl.rows.lines)
                std::printf("THE APPLICANT MATRIX'S ROWS DIFFER from the statement's (%zu against %zu)\n",
                            applChart.size(), appl.rows.lines.size());
        }
        if (year.timed.lines != year.list.lines)
            std::printf("THE CODE LIST DIFFERS from the statement's (%zu lines against %zu)\n",
                        year.timed.lines.size(), year.list.lines.size());
        if (appl.timed.lines != appl.list.lines)
            std::printf("THE CODE AND APPLICANT LISTS DIFFER from the statement's (%zu lines against %zu)\n",
                        appl.timed.lines.size(), appl.list.lines.size());
        const auto written = [](const char* table) {
            return static_cast<std::size_t>(
                velt::mgr::sharedConn().scalar(std::string("SELECT count(DISTINCT row) FROM ") + table).toInt64());
        };
        print("technology by year: 15 codes, every year", year, written("CHT033"));
        print("technology by applicant: 15 codes, 10 applicants", appl, written("CHT034"));
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
