// The two code matrices with patent lists on a generated subject shaped
// like an analyst's (RealisticSubject.h: 100,000 patents with copies in the
// root, 1-10 IPC symbols and 1-12 applicants each), or with "light" on the
// lighter subject of before (3 IPC symbols of 100 main groups, 2.5 of 200
// applicants, no root copies):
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
// rows of the chosen codes and columns, which are the chart's rows,
// compared row by row. For each dialog: the first opening after another
// program changed the subject and its OK, a second opening of the
// unchanged subject and its OK. Every OK keeps the previous chart (an
// untimed OK comes first), as an analyst's OK does after the first.
// Prints each figure as min/median/max over the runs, the rows written,
// the ratios and the peak memory. Goals: openings and OK at most 3 times
// their statement, second openings at most half of it.
// Usage: bench_patent_list_matrices [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/base/CompilerFalseAlarms.h"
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
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Runs;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr int kMainGroup = 8;

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string joined(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? "|" : "") + item(k);
    return out;
}
VELT_GCC12_FALSE_ALARMS_END

// The light subject: patent i: three IPC symbols of 20 subclasses and 5
// main groups each, two or three of 200 applicants, application years 1990
// to 2009; one in ten outside the filter; the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {s.subject});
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
            {s.root, s.subject, "KR10-" + std::to_string(1000000 + i), std::to_string(1990 + i % 20) + "-03-15",
             applicants, countries, ipc, i % 10 == 9 ? 0 : 1});
    }
    tx.commit();
    return s;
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

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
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
Timed openAndBuild(std::int32_t subject, const char* chartId, int topOfSecond, bool withSecondList) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    Dialog dialog;
    Timed t;
    // Each timed step starts with the log folded into the file: a
    // checkpoint handed to our connection's worker never runs in the next
    // step's time (BenchSupport.h).
    velt::bench::settleLog(velt::mgr::sharedConn().conn());
    auto start = Clock::now();
    dialog.showFor(subject, chartId);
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
    velt::bench::settleLog(velt::mgr::sharedConn().conn());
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
    Runs listBase, okBase, first, firstOk, second, secondOk;
    Statement list, rows;
    Timed timed;
};

void print(const char* title, const Figures& f, std::size_t written) {
    using velt::bench::printRuns;
    std::printf("%s\n", title);
    std::printf("  statement listing what the dialog lists (%zu lines), then ours, min/median/max:\n",
                f.list.lines.size());
    velt::bench::printSeconds("    statement", f.listBase);
    printRuns("  first opening, subject changed", f.first, f.listBase, 3.0);
    printRuns("  second opening, subject unchanged", f.second, f.listBase, 0.5);
    std::printf("  statement giving the chart's %zu rows (the chart writes %zu rows):\n", f.rows.lines.size(),
                written);
    velt::bench::printSeconds("    statement", f.okBase);
    printRuns("  first OK, keeping the previous chart", f.firstOk, f.okBase, 3.0);
    printRuns("  OK, subject unchanged", f.secondOk, f.okBase, 3.0);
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
            s = light ? generateLight(conn, patents) : velt::bench::generateRealisticSubject(conn, patents);
            // Both dialogs open at IPC MainGroup over the whole range of years.
            for (const char* sum : {"CHT033Sum", "CHT034Sum"})
                conn.execute(std::string("INSERT INTO ") + sum +
                                 " (subject_id, sel4, sel5) VALUES (?, 'IPC', 'MainGroup')",
                             {s.subject});
        });
        std::printf("%s: generated in %.2f s\n", light ? "light subject" : velt::bench::describe(s).c_str(),
                    generated);
        const velt::bench::ChartStatements statements(velt::mgr::sharedConn().conn(), s.root, s.subject);

        // Untimed OKs first: every timed OK keeps a previous chart.
        openAndBuild<frmChart033Condition>(s.subject, "CHT033", 0, false);
        openAndBuild<frmChart034Condition>(s.subject, "CHT034", 10, true);
        Figures year, appl;
        std::vector<std::string> problems;
        const auto problem = [&](const std::string& text) {
            if (std::find(problems.begin(), problems.end(), text) == problems.end()) problems.push_back(text);
        };
        for (int round = 0; round < kRounds; ++round) {
            velt::bench::settleLog(velt::mgr::sharedConn().conn());
            year.list = statements.ipcList(kMainGroup);
            year.listBase.add(year.list.seconds);
            changeSubject(s.subject);
            Timed t = openAndBuild<frmChart033Condition>(s.subject, "CHT033", 0, false);
            year.first.add(t.opening);
            year.firstOk.add(t.ok);
            year.timed = openAndBuild<frmChart033Condition>(s.subject, "CHT033", 0, false);
            year.second.add(year.timed.opening);
            year.secondOk.add(year.timed.ok);
            velt::bench::settleLog(velt::mgr::sharedConn().conn());
            year.rows = statements.codeYearRows(kMainGroup, year.timed.codes, year.timed.columns);
            year.okBase.add(year.rows.seconds);
            if (chartRows("CHT033", 4) != sorted(year.rows.lines))
                problem("THE YEAR MATRIX'S ROWS DIFFER from the statement's");
            if (year.timed.lines != year.list.lines)
                problem("THE CODE LIST DIFFERS from the statement's (" + std::to_string(year.timed.lines.size()) +
                        " lines against " + std::to_string(year.list.lines.size()) + ")");

            velt::bench::settleLog(velt::mgr::sharedConn().conn());
            appl.list = statements.codeAndApplicantLists(kMainGroup);
            appl.listBase.add(appl.list.seconds);
            changeSubject(s.subject);
            t = openAndBuild<frmChart034Condition>(s.subject, "CHT034", 10, true);
            appl.first.add(t.opening);
            appl.firstOk.add(t.ok);
            appl.timed = openAndBuild<frmChart034Condition>(s.subject, "CHT034", 10, true);
            appl.second.add(appl.timed.opening);
            appl.secondOk.add(appl.timed.ok);
            velt::bench::settleLog(velt::mgr::sharedConn().conn());
            appl.rows = statements.codeApplicantRows(kMainGroup, appl.timed.codes, appl.timed.columns);
            appl.okBase.add(appl.rows.seconds);
            if (chartRows("CHT034", 4) != sorted(appl.rows.lines))
                problem("THE APPLICANT MATRIX'S ROWS DIFFER from the statement's");
            if (appl.timed.lines != appl.list.lines)
                problem("THE CODE AND APPLICANT LISTS DIFFER from the statement's (" +
                        std::to_string(appl.timed.lines.size()) + " lines against " +
                        std::to_string(appl.list.lines.size()) + ")");
        }
        for (const std::string& p : problems) std::printf("%s\n", p.c_str());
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
