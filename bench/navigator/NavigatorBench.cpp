// The patent data navigator on generated subjects (abstract about 1 KB,
// claims about 5 KB, Korean and Latin text) whose records are also held by
// the subject's parent and top-level subject. The records are stored in a
// shuffled order of their numbers: what a save's deletion of the old copies
// costs follows how many of them share a page, so records edited together
// must lie alike at every size for the sizes to compare.
//
// Opening: the Load and the first screen drawn (40 rows of every column),
// against one SELECT of the 27 shown columns of the same rows (the filtered
// view in number order) read to the end. Goal: at most 3 times, peak memory
// at most 400 MiB at 100,000 patents.
// Saving: `edited` records given a new title in the grid (one paste) and
// saved, against one transaction of the same UPDATEs over `edited` other
// records (the new title over every copy of each number): every round's
// baseline and save change records of their own, so that none finds the
// pages of another warm. Both sides work on connections set up alike (the
// baseline's as the data manager sets up its own: the same page cache and
// checkpoint rule, a large commit's checkpoint handed to the connection's
// worker) and start with the log folded into the file; each save is timed
// until it returns and until its log is folded into the file (the wait for
// the worker on the clock). Goal: at most 3 times at every size, the ratios
// of the sizes within 20 % of each other.
// Save and open again: the save followed at once by the next opening (the
// navigator closed and opened again, its first screen drawn), with nothing
// settled between them, against the baseline's UPDATEs followed at once by
// its SELECT: what a checkpoint left to the worker costs the next step shows
// here. These rounds edit the ranges of the save rounds again, each side
// the other's.
//
// Then one more save, its statements traced (SQLite's statement trace):
// where the save's time goes.
// Each figure is given as min/median/max of three rounds, the ratio per
// round to the baseline of the same round; peak memory is that of the phase
// (the navigator's opening, the baseline's read). Prints the figures per
// size, then the save's median ratios of the sizes side by side.
//
// Usage: bench_navigator [edited] [patents ...]      (default: 1000 edited records,
//                                                      at 10000 and 100000 patents)
//        bench_navigator open <patents>              (opening only, the subject
//                                                      alone: for a million)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Testing.h"
#include "shared/PatentFields.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Phase;
using velt::bench::peakMemoryMiB;
using velt::bench::resetPeakMemory;
using velt::bench::secondsSince;
using velt::mgr::navigator::frmNavigator;
constexpr int kRounds = 3;
constexpr int kScreenRows = 40;
constexpr std::int32_t kRoot = 2;
constexpr std::int32_t kMiddle = 3;
constexpr std::int32_t kSubject = 4;

std::string applNum(int i) {
    return "KR10-" + std::to_string(1990 + i % 30) + "-" + std::to_string(1000000 + i);
}

void generate(velt::db::Connection& conn, int patents, bool withAncestors) {
    velt::db::Transaction tx(conn);
    conn.execute(
        "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES "
        "(2, '반도체', 1, 0), (3, '메모리', 2, 0), (4, 'DRAM 셀', 3, 0)");
    for (const char* code : {"A", "B", "C"})
        conn.execute("INSERT INTO CodeImportance (root_id, code) VALUES (2, ?)", {code});
    // The records are stored in a shuffled order of their numbers (a fixed
    // seed), so that records next to each other in number order are stored
    // apart, at every size alike.
    std::vector<int> number(static_cast<std::size_t>(patents));
    std::iota(number.begin(), number.end(), 0);
    std::shuffle(number.begin(), number.end(), std::mt19937(67));
    for (int stored = 0; stored < patents; ++stored) {
        const int i = number[static_cast<std::size_t>(stored)];
        const std::string year = std::to_string(1990 + i % 30);
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, priority_nums, "
            "priority_dates, patent_class, title, inventors, inventors_country, assignees, assignees_country, ipc, "
            "public_num, public_country, public_date, reg_num, reg_country, reg_date, families, abstract, "
            "citations, claim_scope, uscodes, code_importance, code_tech, filter_flag, state, seq) "
            "VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, ?, 'KR|KR', ?, 'KR', ?, ?, 'KR', ?, ?, 'KR', ?, ?, ?, ?, ?, ?, "
            "'A', 'H01', 1, 0, ?)",
            {kRoot, kSubject, applNum(i), year + "-03-15", "JP" + std::to_string(2000000 + i), year + "-01-10",
             i % 3 == 0 ? "21" : "11", "반도체 메모리 셀 구조 " + std::to_string(i), "홍길동|Kim Young",
             "삼성전자|Samsung Electronics", "H01L 21/" + std::to_string(i % 90), "KR10-" + std::to_string(i),
             year + "-09-15", "KR" + std::to_string(1000000 + i), year + "-12-01", "US" + std::to_string(i),
             velt::bench::prose(i, 1000), "KR10-2000-" + std::to_string(i % 997), velt::bench::prose(i + 7, 5000),
             "438/" + std::to_string(i % 50), stored + 1});
    }
    // The parent and the top-level subject hold a copy of every record.
    if (withAncestors)
        for (std::int32_t holder : {kMiddle, kRoot})
            conn.execute(
                "INSERT INTO ApplMain SELECT root_id, ?, appl_num, appl_country, appl_date, priority_nums, "
                "priority_dates, patent_class, title, inventors, inventors_country, assignees, assignees_country, "
                "ipc, public_num, public_country, public_date, anno_num, anno_country, anno_date, reg_num, "
                "reg_country, reg_date, families, abstract, citations_us, citations_other, citations, claim_scope, "
                "uscodes, fis, site_from, origin_num, rv1, code_value, code_importance, code_subject, code_tech, "
                "review_comment, keyword, valid_thru, drawing_file, url, filter_flag, state, seq FROM ApplMain "
                "WHERE subject_id = ?",
                {holder, kSubject});
    tx.commit();
}

std::string fieldList() {
    std::string list;
    for (const auto& field : velt::fields::kPatentFields) list += std::string(list.empty() ? "" : ",") + field.column;
    return list;
}

// The baseline of the opening: the shown columns of the same rows, read to
// the end with one plain statement. Gives the rows and bytes read.
std::pair<long long, long long> baselineOpen(velt::db::Connection& conn) {
    velt::db::RowStream rows(conn,
                             "SELECT " + fieldList() +
                                 " FROM ApplMain WHERE subject_id = ? AND filter_flag = 1 ORDER BY appl_num",
                             {kSubject});
    long long count = 0;
    long long bytes = 0;
    while (rows.next()) {
        ++count;
        for (int c = 0; c < rows.columnCount(); ++c) bytes += static_cast<long long>(rows.text(c).size());
    }
    return {count, bytes};
}

// The navigator opened, with its first screen drawn.
std::unique_ptr<frmNavigator> openNavigator(long long& shownBytes) {
    auto form = std::make_unique<frmNavigator>();
    form->lngSubjectId = kSubject;
    form->Load();
    shownBytes = 0;
    const int last = std::min(form->rowCount(), kScreenRows);
    for (int row = 1; row <= last; ++row)
        for (int col = 0; col <= velt::fields::kPatentFieldCount; ++col)
            shownBytes += static_cast<long long>(form->msgGrid->model().shownText(row, col).size());
    return form;
}

// The new titles over every copy of `edited` numbers from the `first`
// (from 0, in number order), in one transaction.
void baselineSave(velt::db::Connection& conn, int first, int edited, const std::string& title) {
    std::vector<std::string> numbers;
    {
        velt::db::RowStream rows(conn,
                                 "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num LIMIT ? OFFSET ?",
                                 {kSubject, edited, first});
        while (rows.next()) numbers.emplace_back(rows.text(0));
    }
    velt::db::Transaction tx(conn);
    for (const std::string& number : numbers)
        conn.execute("UPDATE ApplMain SET title = ? WHERE root_id = ? AND appl_num = ?", {title, kRoot, number});
    tx.commit();
}

// The median ratio of each size's save, for the comparison of the sizes.
std::vector<double> g_saveRatios;

int runSize(int patents, int edited, bool openOnly) {
    velt::bench::BenchHome home;
    const double generated = home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents, !openOnly); });
    std::printf("\n%d patents%s: generated in %.1f s\n", patents, openOnly ? " (the subject alone)" : " in a three-level tree",
                generated);
    velt::db::Connection conn(home.databaseFile());
    velt::bench::setUpAsSharedConnection(conn);

    Phase baseOpen, navOpen;
    velt::bench::Runs baseOpenRuns, navOpenRuns;
    for (int round = 0; round < kRounds; ++round) {
        resetPeakMemory();
        auto start = Clock::now();
        const auto [rows, bytes] = baselineOpen(conn);
        baseOpen.keep(secondsSince(start), peakMemoryMiB());
        baseOpenRuns.add(secondsSince(start));
        if (round == 0)
            std::printf("one SELECT of the shown columns: %lld rows, %.1f MiB of values\n", rows,
                        static_cast<double>(bytes) / 1048576.0);

        velt::mgr::resetModuleState();
        resetPeakMemory();
        start = Clock::now();
        long long shown = 0;
        std::unique_ptr<frmNavigator> form = openNavigator(shown);
        navOpen.keep(secondsSince(start), peakMemoryMiB());
        navOpenRuns.add(secondsSince(start));
        if (form->rowCount() != patents || shown == 0) {
            std::fprintf(stderr, "the navigator shows %d rows, not %d\n", form->rowCount(), patents);
            return 1;
        }
        form->cmdClose_Click();
    }
    std::printf("open: baseline peak %6.1f MiB, navigator peak %6.1f MiB; min/median/max:\n", baseOpen.peakMiB,
                navOpen.peakMiB);
    velt::bench::printSeconds("  baseline", baseOpenRuns);
    velt::bench::printRuns("  navigator's opening", navOpenRuns, baseOpenRuns, 3.0);
    if (openOnly) return 0;

    Phase baseSave, navSave;
    velt::bench::Runs baseSaveRuns, navSaveRuns, baseFoldedRuns, navFoldedRuns, baseAgainRuns, navAgainRuns;
    // The navigator opened with `edited` rows from `firstRow` (from 1)
    // given the title in one paste; null when the paste went wrong.
    const auto pasted = [&](int firstRow, const std::string& title) {
        long long shown = 0;
        std::unique_ptr<frmNavigator> form = openNavigator(shown);
        // The same column of `edited` rows, pasted in one go.
        form->msgGrid->setRow(firstRow);
        form->msgGrid->setCol(17);
        form->msgGrid->setRowSel(firstRow + edited - 1);
        form->msgGrid->setColSel(17);
        velt::forms::Clipboard.SetText(title);
        form->PasteIntoSelection();
        if (form->editCount() != edited) {
            std::fprintf(stderr, "%d cells edited, not %d\n", form->editCount(), edited);
            form.reset();
        }
        return form;
    };
    const auto savedAll = [&](const std::string& title) {
        const auto saved = conn.scalar("SELECT count(*) FROM ApplMain WHERE root_id = ? AND title = ?", {kRoot, title});
        if (saved.toInt32() == edited * 3) return true;
        std::fprintf(stderr, "%d copies saved, not %d\n", saved.toInt32(), edited * 3);
        return false;
    };
    for (int round = 0; round < kRounds; ++round) {
        const std::string title = "수정된 제목 " + std::to_string(round);
        velt::bench::settleLog(conn);
        const auto start = Clock::now();
        // Each round's baseline and save change records of their own, so
        // that neither finds the other's or an earlier round's pages warm.
        baselineSave(conn, 2 * round * edited, edited, "기준 " + title);
        const double base = secondsSince(start);
        baseSave.keep(base, 0);
        baseSaveRuns.add(base);
        baseFoldedRuns.add(base + velt::bench::settleLog(conn));

        std::unique_ptr<frmNavigator> form = pasted((2 * round + 1) * edited + 1, title);
        if (!form) return 1;
        resetPeakMemory();
        velt::bench::settleLog(conn);
        const auto saveStart = Clock::now();
        form->cmdApply_Click();
        const double save = secondsSince(saveStart);
        navSave.keep(save, peakMemoryMiB());
        navSaveRuns.add(save);
        navFoldedRuns.add(save + velt::bench::settleLog(conn));
        if (!savedAll(title)) return 1;
        form->cmdClose_Click();
    }
    // Save and open again, nothing settled between the two steps.
    for (int round = 0; round < kRounds; ++round) {
        const std::string title = "다시 수정된 제목 " + std::to_string(round);
        velt::bench::settleLog(conn);
        auto start = Clock::now();
        baselineSave(conn, (2 * round + 1) * edited, edited, "기준 " + title);
        baselineOpen(conn);
        baseAgainRuns.add(secondsSince(start));

        std::unique_ptr<frmNavigator> form = pasted(2 * round * edited + 1, title);
        if (!form) return 1;
        velt::bench::settleLog(conn);
        start = Clock::now();
        form->cmdApply_Click();
        form->cmdClose_Click();
        form.reset();
        long long shown = 0;
        form = openNavigator(shown);
        navAgainRuns.add(secondsSince(start));
        form->cmdClose_Click();
        if (!savedAll(title)) return 1;
    }
    // One more save, of records no round edited, its statements traced:
    // where the save's time goes.
    if (7 * edited <= patents) {
        const std::string title = "추적된 제목";
        std::unique_ptr<frmNavigator> form = pasted(6 * edited + 1, title);
        if (!form) return 1;
        velt::bench::settleLog(conn);
        velt::bench::StatementTimeline timeline(velt::mgr::sharedConn().conn());
        const auto start = Clock::now();
        form->cmdApply_Click();
        const double save = secondsSince(start);
        timeline.stop();
        const double fold = velt::bench::settleLog(conn);
        if (!savedAll(title)) return 1;
        form->cmdClose_Click();
        std::printf("one more save of %d rows, its statements traced (own time; one round): %.3f s until it returns, "
                    "its log folded after in %.3f s\n",
                    edited, save, fold);
        velt::bench::printStatementGroups(timeline, "    ", 8, 0, save);
    }
    std::printf("save %d: navigator peak %6.1f MiB; min/median/max:\n", edited, navSave.peakMiB);
    velt::bench::printSeconds("  baseline", baseSaveRuns);
    velt::bench::printRuns("  navigator's save", navSaveRuns, baseSaveRuns, 3.0);
    velt::bench::printSeconds("  baseline until its log is folded", baseFoldedRuns);
    velt::bench::printRuns("  save until its log is folded", navFoldedRuns, baseFoldedRuns, 3.0);
    velt::bench::printSeconds("  baseline's save and SELECT", baseAgainRuns);
    velt::bench::printRuns("  save and the next opening", navAgainRuns, baseAgainRuns, 3.0);
    g_saveRatios.push_back(velt::bench::ratios(navSaveRuns, baseSaveRuns).median());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::StatementTimeline::prepare();
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    // The save says how many records it saved in a box: nobody is at the
    // screen to close it.
    velt::forms::testing::Script script;
    try {
        if (argc > 1 && std::string(argv[1]) == "open") {
            const int patents = argc > 2 ? std::atoi(argv[2]) : 1000000;
            return runSize(patents, 0, true);
        }
        const int edited = argc > 1 ? std::atoi(argv[1]) : 1000;
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty()) sizes = {10000, 100000};
        for (int patents : sizes)
            if (const int status = runSize(patents, edited, false); status != 0) return status;
        if (g_saveRatios.size() >= 2) {
            const double low = *std::min_element(g_saveRatios.begin(), g_saveRatios.end());
            const double high = *std::max_element(g_saveRatios.begin(), g_saveRatios.end());
            std::printf("\nsave's median ratios from %.2f to %.2f: %.0f %% apart (goal at most 20 %%) %s\n", low, high,
                        (high / low - 1.0) * 100.0, high <= 1.2 * low ? "OK" : "MISSED");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
