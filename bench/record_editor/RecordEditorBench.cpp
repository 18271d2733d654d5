// The record editor on generated subjects (abstract about 1 KB, claims about
// 5 KB, Korean and Latin text, lists of inventors, applicants and
// citations).
//
// Opening: the Load, which shows the subject's counts, the scroll range over
// all its records and the first record, against one plain SELECT of what
// the editor shows: the subject's numbers in the editor's order and their
// filter marks, both taken from the subject's indexes (no record is read
// for them), and the first filtered record whole. Goal: at most 2 times,
// peak memory at most 300 MiB at 100,000 patents. The fields the editor
// shows of that record alone, read by one statement, are printed beside.
// Then `steps` records stepped through with the scroll bar, against one
// SELECT of those records (printed, no goal: the steps fill the form).
//
// Each figure is given as min/median/max of three rounds, the ratio per
// round to the baseline of the same round; peak memory is that of the
// phase.
// Usage: bench_record_editor [steps] [patents ...]   (default: 1000 30000 100000)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/EditRecords.h"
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
// number in the editor's order from the subject's index of numbers, its
// filter mark from the subject's index of marks (the rows of the subject
// that pass, as a set of row numbers), and the first filtered record whole
// (the form). Only that record is read from the table. Gives the records
// and the filtered ones.
std::pair<long long, long long> baselineOpen(velt::db::Connection& conn) {
    // "+filter_flag": the first filtered number is found walking the index
    // of numbers, not by sorting every filtered record's number.
    velt::db::RowStream rows(conn,
                             "WITH first AS MATERIALIZED (SELECT m.rowid AS rid, m.* FROM ApplMain m WHERE m.rowid = "
                             "(SELECT rowid FROM ApplMain WHERE subject_id = ?1 AND +filter_flag > 0 ORDER BY "
                             "appl_num LIMIT 1)) "
                             "SELECT a.rowid IN (SELECT rowid FROM ApplMain WHERE subject_id = ?1 AND filter_flag > 0), "
                             "f.* FROM ApplMain a LEFT JOIN first f ON f.rid = a.rowid WHERE a.subject_id = ?1 "
                             "ORDER BY a.appl_num",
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

// The fields the editor shows of the first filtered record, alone.
void baselineShownFields(velt::db::Connection& conn) {
    std::string columns;
    for (const char* column : velt::mgr::editor::kRecordColumns) columns += std::string(columns.empty() ? "" : ", ") + column;
    velt::db::RowStream rows(conn,
                             "SELECT appl_num, " + columns +
                                 " FROM ApplMain WHERE subject_id = ?1 AND +filter_flag > 0 ORDER BY appl_num LIMIT 1",
                             {kSubject});
    while (rows.next()) {
    }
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
    velt::bench::Runs baseRuns, editRuns, fieldRuns;
    for (int round = 0; round < kRounds; ++round) {
        resetPeakMemory();
        auto start = Clock::now();
        const auto [total, filtered] = baselineOpen(conn);
        baseOpen.keep(secondsSince(start), peakMemoryMiB());
        baseRuns.add(secondsSince(start));
        start = Clock::now();
        baselineShownFields(conn);
        fieldRuns.add(secondsSince(start));

        velt::mgr::resetModuleState();
        resetPeakMemory();
        start = Clock::now();
        auto form = std::make_unique<frmEdit>();
        form->lngSubjectId = kSubject;
        form->Load();
        editOpen.keep(secondsSince(start), peakMemoryMiB());
        editRuns.add(secondsSince(start));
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
    std::printf("open: baseline peak %6.1f MiB, editor peak %6.1f MiB; min/median/max:\n", baseOpen.peakMiB,
                editOpen.peakMiB);
    velt::bench::printSeconds("  baseline (numbers, marks, first record)", baseRuns);
    velt::bench::printSeconds("  the shown fields of the first record", fieldRuns);
    velt::bench::printRuns("  editor's opening", editRuns, baseRuns, 2.0);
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
