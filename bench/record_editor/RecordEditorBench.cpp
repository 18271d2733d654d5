// Opens the record editor on a generated subject of 30,000 patents (abstract
// about 1 KB, claims about 5 KB, Korean and Latin text, lists of inventors,
// applicants and citations) and steps through 1,000 of its records with the
// scroll bar. Baseline in the same run: copying the subject into the working
// copy (CopySubjectToTemp) and reading the same 1,000 records with one
// SELECT each by application number. Each figure is the best of three
// rounds. Prints the times, the ratio against the goal (at most 2 times the
// baseline) and the peak memory.
// Usage: bench_record_editor [patents] [steps]   (default: 30000 1000)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::prose;
using velt::bench::secondsSince;
using velt::mgr::editor::frmEdit;
constexpr int kRounds = 3;
constexpr std::int32_t kRoot = 2;
constexpr std::int32_t kSubject = 3;

std::string applNum(int i) {
    return "KR" + std::to_string(1990 + i % 30) + "-" + std::to_string(1000000 + i);
}

void generate(velt::db::Connection& conn, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES "
                 "(2, '반도체', 1, 0), (3, 'DRAM 셀', 2, 0)");
    conn.execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국'), "
                 "('JP', '일본')");
    for (const char* code : {"A", "B", "C"})
        conn.execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (2, ?, '등급')", {code});
    for (int i = 0; i < patents; ++i) {
        const std::string year = std::to_string(1990 + i % 30);
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, priority_nums, "
            "priority_dates, patent_class, title, inventors, inventors_country, assignees, assignees_country, ipc, "
            "public_num, public_country, public_date, families, abstract, citations, claim_scope, uscodes, "
            "code_importance, filter_flag, state, seq) "
            "VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, '홍길동|Kim Young|이영희', 'KR|US|KR', '삼성전자|Samsung', 'KR|KR', "
            "?, ?, 'KR', ?, ?, ?, ?, ?, ?, 'A', ?, 0, ?)",
            {kRoot, kSubject, applNum(i), year + "-03-15", "JP" + std::to_string(2000000 + i), year + "-01-10",
             i % 3 == 0 ? "21" : "11", "반도체 메모리 셀 구조 " + std::to_string(i), "H01L 21/" + std::to_string(i % 90),
             "KR10-" + std::to_string(i), year + "-09-15", "US" + std::to_string(i), prose(i, 1000),
             "US" + std::to_string(5000000 + i) + "|JP" + std::to_string(i % 997) + "|KR" + std::to_string(i),
             prose(i + 7, 5000), "438/" + std::to_string(i % 50), i % 2, i + 1});
    }
    tx.commit();
}

int run(int patents, int steps) {
    velt::bench::BenchHome home;
    const double generated = home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents); });
    std::printf("%d patents: generated in %.1f s\n", patents, generated);

    double baseline = 1e30, editor = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        {
            // The same work without the dialog: the copy on the connection
            // the dialog would use, then one read per shown record.
            const auto start = Clock::now();
            auto copy = velt::mgr::OpenPrivateWorkingCopy(velt::mgr::PrivateWorkingCopy::kRecords);
            velt::mgr::CopySubjectToTemp(kSubject);
            std::vector<std::string> keys;
            {
                velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                                       "SELECT appl_num FROM ApplMainTemp ORDER BY appl_num LIMIT ?", {steps + 1});
                for (; !rs.eof(); rs.moveNext()) keys.push_back(rs[0].toString());
            }
            std::size_t bytes = 0;
            for (const std::string& key : keys) {
                velt::db::Recordset rs(velt::mgr::sharedConn().conn(), "SELECT * FROM ApplMainTemp WHERE appl_num = ?",
                                       {key});
                for (int c = 0; c < rs.fieldCount(); ++c)
                    if (!rs.field(c).isNull()) bytes += rs.field(c).toString().size();
            }
            baseline = std::min(baseline, secondsSince(start));
            if (bytes == 0) return 1;
        }
        {
            const auto start = Clock::now();
            auto form = std::make_unique<frmEdit>();
            form->lngSubjectId = kSubject;
            form->Load();
            form->optAll->setValue(true);
            for (int position = 2; position <= steps + 1; ++position) form->hsbEdit->setValue(position);
            editor = std::min(editor, secondsSince(start));
            if (form->intTotalCount != patents || form->intCurPos != steps + 1) {
                std::fprintf(stderr, "the editor counts %d patents and stands at %d\n", form->intTotalCount,
                             form->intCurPos);
                return 1;
            }
            form->cmdCancelAll_Click();
        }
    }
    const double ratio = editor / baseline;
    std::printf("open and %d steps   baseline %7.3f s   editor %7.3f s\n", steps, baseline, editor);
    std::printf("ratio %.2f (goal 2) %s\n", ratio, ratio <= 2 ? "OK" : "TOO SLOW");
    std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
    try {
        return run(patents, steps);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
