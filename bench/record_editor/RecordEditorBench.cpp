// The record editor on generated subjects (abstract about 1 KB, claims about
// 5 KB, Korean and Latin text, lists of inventors, applicants and
// citations).
//
// Opening: the Load, which shows the subject's counts, the scroll range over
// all its records and the first record, against one SELECT of the rows the
// editor shows (the subject's records in the editor's order, read to the
// end: their numbers and filter marks, and the first filtered record whole;
// no other record's long texts). Goal: at most 2 times, peak memory at most
// 300 MiB at 100,000 patents.
// Then `steps` records stepped through with the scroll bar, against one
// SELECT of those records (printed, no goal: the steps fill the form).
//
// Each figure is the best of three rounds; peak memory is that of the phase.
// Usage: bench_record_editor [steps] [patents ...]   (default: 1000 30000 100000)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Phase;
using velt::bench::peakMemoryMiB;
using velt::bench::prose;
using velt::bench::resetPeakMemory;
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
    conn.execute("DELETE FROM Country");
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

// What the opening shows, read with one plain statement: every record's
// number and filter mark in the editor's order (the counts and the scroll
// range), and the first filtered record whole (the form). Only that record's
// long texts are read, as the editor reads only the shown record. Gives the
// records and the filtered ones.
std::pair<long long, long long> baselineOpen(velt::db::Connection& conn) {
    velt::db::RowStream rows(conn,
                             "SELECT a.filter_flag, b.* FROM ApplMain a LEFT JOIN ApplMain b ON b.rowid = a.rowid "
                             "AND b.rowid = ( SELECT rowid FROM ApplMain WHERE subject_id = ?1 AND filter_flag = 1 "
                             "ORDER BY appl_num LIMIT 1 ) "
                             "WHERE a.subject_id = ?1 ORDER BY a.appl_num",
                             {kSubject});
    long long total = 0;
    long long filtered = 0;
    std::size_t shown = 0;
    while (rows.next()) {
        ++total;
        if (!rows.isNull(0) && rows.value(0).toInt64() > 0) ++filtered;
        if (!rows.isNull(1))
            for (int c = 1; c < rows.columnCount(); ++c) shown += rows.text(c).size();
    }
    if (shown == 0 && filtered > 0) throw std::runtime_error("the first record read empty");
    return {total, filtered};
}

// The records the steps show, read with one plain statement.
long long baselineSteps(velt::db::Connection& conn, int steps) {
    velt::db::RowStream rows(conn, "SELECT * FROM ApplMain WHERE subject_id = ? ORDER BY appl_num LIMIT ?",
                             {kSubject, steps + 1});
    long long bytes = 0;
    while (rows.next())
        for (int c = 0; c < rows.columnCount(); ++c) bytes += static_cast<long long>(rows.text(c).size());
    return bytes;
}

int runSize(int patents, int steps) {
    velt::bench::BenchHome home;
    const double generated = home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents); });
    std::printf("\n%d patents: generated in %.1f s\n", patents, generated);
    velt::db::Connection conn(home.databaseFile());

    Phase baseOpen, editOpen, baseStep, editStep;
    for (int round = 0; round < kRounds; ++round) {
        resetPeakMemory();
        auto start = Clock::now();
        const auto [total, filtered] = baselineOpen(conn);
        baseOpen.keep(secondsSince(start), peakMemoryMiB());

        velt::mgr::resetModuleState();
        resetPeakMemory();
        start = Clock::now();
        auto form = std::make_unique<frmEdit>();
        form->lngSubjectId = kSubject;
        form->Load();
        editOpen.keep(secondsSince(start), peakMemoryMiB());
        if (form->intTotalCount != total || form->intFilterCount != filtered) {
            std::fprintf(stderr, "the editor counts %d/%d patents, not %lld/%lld\n", form->intFilterCount,
                         form->intTotalCount, filtered, total);
            return 1;
        }

        start = Clock::now();
        baselineSteps(conn, steps);
        baseStep.keep(secondsSince(start), 0);
        form->optAll->setValue(true);
        resetPeakMemory();
        start = Clock::now();
        for (int position = 2; position <= steps + 1; ++position) form->hsbEdit->setValue(position);
        editStep.keep(secondsSince(start), peakMemoryMiB());
        if (form->intCurPos != steps + 1) {
            std::fprintf(stderr, "the editor stands at %d\n", form->intCurPos);
            return 1;
        }
        form->cmdCancelAll_Click();
    }
    std::printf("open        baseline %8.3f s (peak %6.1f MiB)   editor %8.3f s (peak %6.1f MiB)   ratio %.2f (goal 2) %s\n",
                baseOpen.seconds, baseOpen.peakMiB, editOpen.seconds, editOpen.peakMiB,
                editOpen.seconds / baseOpen.seconds, editOpen.seconds <= 2 * baseOpen.seconds ? "OK" : "TOO SLOW");
    std::printf("%d steps  baseline %8.3f s                    editor %8.3f s (peak %6.1f MiB)   %.2f ms a step\n", steps,
                baseStep.seconds, editStep.seconds, editStep.peakMiB, editStep.seconds * 1000.0 / steps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {30000, 100000};
    try {
        for (int patents : sizes)
            if (const int status = runSize(patents, steps); status != 0) return status;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
