// The filter dialog on a generated subject of 100,000 patents (abstract about
// 1 KB, claims about 5 KB, one to three priority claims each): Apply with six
// criteria (two word criteria, a year range, the priority date, a country,
// the class boxes) on a fresh dialog, then OK, each against a baseline
// measured in the same run: one SELECT count(*) of the subject's patents
// with the final condition, which is the least either must do. Prints the
// times, the ratios (goal: at most 10 each) and the peak memory. Each is
// measured three times; the best counts.
// Usage: bench_filter_apply [patents]

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Global.h"
#include "datamgr/navigator/frmFiltering.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Testing.h"
#include "platform/forms/TextBox.h"

#include <QApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// About `bytes` of text made of words that vary from patent to patent.
std::string prose(int seed, std::size_t bytes) {
    // The modulus below must equal the number of words here, 14. The list contains the words that
    // setCriteria searches for; removing one changes what the filter finds.
    static const char* const kWords[] = {"battery", "전극",   "solar",  "cell",     "저소음", "housing", "module",
                                         "substrate", "회로", "signal", "antenna", "휴대전화", "panel", "layer"};
    std::string out;
    // A small linear congruential generator, so the same seed gives the same text in every run.
    // Unsigned arithmetic wraps by definition. The word is chosen from bits 16 and up because the
    // lowest bits of such a generator repeat in short cycles.
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        out += kWords[(state >> 16) % 14];
        out += (state & 0x100) ? ", " : " ";
    }
    return out;
}

void generate(velt::db::Connection& conn, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 2)",
                 {kSubject});
    static const char* const kClasses[] = {"11", "12", "21", "22", "31", "32"};
    static const char* const kCountries[] = {"KR", "US", "JP", "EP", "CN"};
    for (int i = 0; i < patents; ++i) {
        // Years run from 1985 to 2014. Year, country and class all follow from i % 30, so the
        // patents of 1985, for example, are all KR and class 11. Changing a list length changes
        // how many patents pass the filter.
        const int year = 1985 + i % 30;
        std::string nums;
        std::string dates;
        // Gives one to three claims, with numbers and dates kept in step. For i = 4 (year 1989)
        // the result is "CN100012|KR100013" and "1988-05-15|1987-06-15".
        for (int p = 0; p <= i % 3; ++p) {
            if (p > 0) {
                nums += "|";
                dates += "|";
            }
            nums += std::string(kCountries[(i + p) % 5]) + std::to_string(100000 + i * 3 + p);
            // The month stays between 1 and 9, which is why a fixed "0" can precede it.
            dates += std::to_string(year - 1 - p) + "-0" + std::to_string(1 + (i + p) % 9) + "-15";
        }
        // The offsets 7 and 13 give the title, abstract and claims of one patent different seeds.
        // valid_thru is the filing year plus 20, so values from 2010 to 2025 belong to filing
        // years 1990 to 2005.
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, priority_nums, "
            "priority_dates, patent_class, title, abstract, claim_scope, valid_thru, filter_flag) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
            {kSubject, kSubject, "KR10-" + std::to_string(1000000 + i), kCountries[i % 5],
             std::to_string(year) + "-06-01", nums, dates, kClasses[i % 6], prose(i, 60), prose(i + 7, 1000),
             prose(i + 13, 5000), std::to_string(year + 20)});
    }
    tx.commit();
}

// Called after Load(), so these entries replace what loading put in the form. The combo box entry
// selects the priority date as the date that the 1990~1999 range applies to.
void setCriteria(velt::mgr::navigator::frmFiltering& form) {
    form.txtTitle->setText("solar cell or 저소음");
    form.txtClaimscope->setText("antenna and not 휴대전화 module");
    form.txtValid->setText("2010~2025");
    form.cboDate->setListIndex(velt::mgr::navigator::kPriorityDateEntry);
    form.txtDate->setText("1990~1999");
    form.txtAssNation->setText("KR or US");
    form.chkClass2->setValue(velt::forms::vbUnchecked);
}

// Runs on the shared connection, so the database must be open. The parentheses keep an OR inside
// the condition from reaching past the subject test. The condition must not be empty, since "AND
// ()" is not valid SQL.
double baseline(const std::string& condition, std::int64_t& passing) {
    const auto start = Clock::now();
    velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                           "SELECT count(*) FROM ApplMain WHERE subject_id = ? AND (" + condition + ")", {kSubject});
    passing = rs.field(0).toInt64();
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("VELT_HOME", folder.c_str(), 1);
    QApplication app(argc, argv);
    velt::forms::testing::Script script;  // no message box waits for a person
    int status = 0;
    try {
        const std::filesystem::path file = folder / "bench.db";
        velt::mgr::CreateAnalysisDatabase(file);
        velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
        {
            // This scope ends the generator's connection before OpenDatabase() opens the file for
            // the dialog.
            velt::db::Connection conn(file);
            const auto start = Clock::now();
            generate(conn, patents);
            std::printf("%d patents: generated in %.2f s\n", patents, secondsSince(start));
        }
        velt::mgr::OpenDatabase();

        // Negative means not measured yet, so the first round fills all three.
        double base = -1;
        double apply = -1;
        double ok = -1;
        std::int64_t passing = 0;
        std::string result;
        for (int round = 0; round < kRounds; ++round) {
            velt::mgr::navigator::frmFiltering form;
            form.lngSubjectId = kSubject;
            form.Load();
            setCriteria(form);
            auto start = Clock::now();
            form.cmdApply_Click();
            const double a = secondsSince(start);
            result = form.lblResult->Caption();
            // Copied between the two timed steps, outside both, so the baseline uses the condition
            // that Apply built, whatever OK does to the form.
            const std::string condition = form.strWhereSyntax;
            start = Clock::now();
            form.cmdOk_Click();
            const double o = secondsSince(start);
            // Without this check, an OK that gave up early would count as a fast one.
            if (velt::mgr::gintDialogResult != 1) throw std::runtime_error("OK did not store the filter");
            const double b = baseline(condition, passing);
            // Each minimum is kept on its own, so a ratio may combine two rounds: a best Apply of
            // 1.4 s and a best baseline of 0.2 s give 7.0.
            if (base < 0 || b < base) base = b;
            if (apply < 0 || a < apply) apply = a;
            if (ok < 0 || o < ok) ok = o;
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("baseline (one count with the final condition): %.3f s, %lld patents pass\n", base,
                    static_cast<long long>(passing));
        // A ratio above 10 changes the printed word but not the exit status, which turns 1 only on
        // an exception.
        std::printf("Apply (priority claims rebuilt, 6 criteria, classes, state, whole): %.3f s, ratio %.2f %s\n",
                    apply, apply / base, apply / base <= 10.0 ? "OK" : "TOO SLOW");
        std::printf("OK (Apply again, store, flags): %.3f s, ratio %.2f %s\n", ok, ok / base,
                    ok / base <= 10.0 ? "OK" : "TOO SLOW");
        // On Linux ru_maxrss is in kilobytes, hence the division by 1024. The peak includes
        // generating the data.
        std::printf("%s; peak memory %.1f MiB\n", result.c_str(), static_cast<double>(usage.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    // Module state is reset before the folder that holds its database is deleted. Both steps also
    // run after a caught exception, and the error_code overload keeps a failed removal from
    // throwing here, outside the try block.
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
