// Save All of the record editor on a generated subject of 30,000 patents
// under two ancestors (every patent also in both), with a sibling holding
// copies of every tenth of them: after 1,000 records were edited, 100 added
// and 100 deleted in the editor, Save All carries the changes into the
// subject, its ancestors and the sibling's copies. Baseline in the same run,
// on a copy of the same file: writing the same rows into ApplMain directly
// in one transaction (the edited columns of every copy of the 1,000, the
// 100 new rows in the subject and both ancestors, the 100 rows deleted from
// the subject). Prints both times, the ratio against the goal (at most 3
// times the baseline) and the peak memory. Each figure is the best of three rounds,
// each on fresh copies of the generated file.
// Usage: bench_editor_save_all [patents] [edited] [added] [deleted]
//        (default: 30000 1000 100 100)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/EditListChanges.h"
#include "datamgr/editor/EditRecords.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using velt::bench::Clock;
using velt::bench::prose;
using velt::bench::secondsSince;
using namespace velt::mgr::editor;
constexpr int kRounds = 3;
constexpr std::int32_t kRoot = 2;
constexpr std::int32_t kMiddle = 3;
constexpr std::int32_t kSubject = 4;
constexpr std::int32_t kSibling = 5;

// Numbers of 15 characters, as the editor's check wants them.
std::string applNum(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "KR%04d-%08d", 1990 + i % 30, 10000000 + i);
    return text;
}

void generate(velt::db::Connection& conn, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES "
                 "(2, '반도체', 1, 0), (3, '메모리', 2, 0), (4, 'DRAM 셀', 3, 0), (5, '낸드 셀', 3, 0)");
    conn.execute("DELETE FROM Country");
    conn.execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국')");
    for (int i = 0; i < patents; ++i) {
        const std::string year = std::to_string(1990 + i % 30);
        const std::string abstract = prose(i, 1000);
        const std::string claims = prose(i + 7, 5000);
        for (std::int32_t subject : {kRoot, kMiddle, kSubject, kSibling}) {
            if (subject == kSibling && i % 10 != 0) continue;
            conn.execute("INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, title, "
                         "inventors, inventors_country, assignees, assignees_country, ipc, abstract, claim_scope, "
                         "filter_flag, state, seq) "
                         "VALUES (?, ?, ?, 'KR', ?, ?, '홍길동|이영희', 'KR|KR', '삼성전자', 'KR', ?, ?, ?, 1, 0, ?)",
                         {kRoot, subject, applNum(i), year + "-03-15", "반도체 메모리 셀 구조 " + std::to_string(i),
                          "H01L 21/" + std::to_string(i % 90), abstract, claims, i + 1});
        }
    }
    tx.commit();
}

// The record as the editor's write takes it, with a new title.
RecordValues editedRecord(const ShownRow& row, const std::string& title) {
    RecordValues record;
    record.applNum = row.value("appl_num").toString();
    for (int c = 0; c < kRecordColumnCount; ++c) {
        const velt::db::Variant v = row.value(kRecordColumns[size_t(c)]);
        record.values[size_t(c)] = v.isNull() ? std::string() : v.toString();
    }
    record.values[0] = title;
    return record;
}

RecordValues newRecord(int i) {
    RecordValues record;
    record.applNum = applNum(1000000 + i);
    record.values[0] = "새 특허 " + std::to_string(i);         // title
    record.values[1] = "2003-05-0" + std::to_string(1 + i % 9);  // appl_date
    record.values[2] = "KR";                                     // appl_country
    record.values[27] = prose(i + 3, 1000);                      // abstract
    record.values[29] = prose(i + 5, 5000);                      // claim_scope
    return record;
}

// The baseline: the same rows written into ApplMain directly.
double writeDirectly(const std::filesystem::path& file, int patents, int edited, int added, int deleted) {
    velt::db::Connection conn(file);
    const auto start = Clock::now();
    velt::db::Transaction tx(conn);
    const int step = patents / (edited + deleted);
    for (int k = 0; k < edited; ++k) {
        const int i = k * step;
        conn.execute("UPDATE ApplMain SET title = ? WHERE root_id = ? AND appl_num = ?",
                     {"고친 제목 " + std::to_string(i), kRoot, applNum(i)});
    }
    for (int k = 0; k < added; ++k) {
        const RecordValues r = newRecord(k);
        for (std::int32_t subject : {kRoot, kMiddle, kSubject})
            conn.execute("INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, title, "
                         "abstract, claim_scope, filter_flag, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)",
                         {kRoot, subject, r.applNum, r.values[2], r.values[1], r.values[0], r.values[27],
                          r.values[29]});
    }
    for (int k = 0; k < deleted; ++k)
        conn.execute("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num = ?",
                     {kSubject, applNum((edited + k) * step)});
    tx.commit();
    return secondsSince(start);
}

std::int64_t count(const std::filesystem::path& file, const std::string& sql) {
    velt::db::Connection conn(file);
    velt::db::Recordset rs(conn, sql);
    return rs[0].toInt64();
}

// Save All in the editor after the editor's own commands stored the edits,
// additions and deletions; its time, or -1 when it did not complete.
double saveAllInEditor(const std::filesystem::path& file, int patents, int edited, int added, int deleted) {
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    velt::mgr::OpenDatabase();
    auto form = std::make_unique<frmEdit>();
    form->lngSubjectId = kSubject;
    form->Load();
    form->optAll->setValue(true);
    {
        const int step = patents / (edited + deleted);
        EditPositions at{form->intTotalCount, form->intFilterCount, form->intCurPos};
        for (int k = 0; k < edited; ++k) {
            velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                                   "SELECT seq_total FROM TempEdit WHERE appl_num = ?", {applNum(k * step)});
            const ShownRow row = readRecordAt(kSubject, false, rs[0].toInt32());
            SaveShownRecord(kSubject, editedRecord(row, "고친 제목 " + std::to_string(k * step)), {});
        }
        for (int k = 0; k < added; ++k)
            InsertNewRecord(kRoot, kSubject, newRecord(k), {}, std::string(), true, at);
        for (int k = 0; k < deleted; ++k) DeleteFromEditList(applNum((edited + k) * step), at);
    }
    const auto start = Clock::now();
    form->cmdSaveAll_Click();
    const double time = secondsSince(start);
    const bool completed = velt::mgr::gintDialogResult == 1;
    form.reset();
    velt::mgr::resetModuleState();
    if (!completed) std::fprintf(stderr, "Save All did not complete\n");
    return completed ? time : -1;
}

int run(int patents, int edited, int added, int deleted) {
    if (patents < 1 || edited < 0 || added < 0 || deleted < 0 || edited + deleted < 1 || edited + deleted > patents) {
        std::fprintf(stderr, "edited and deleted records must fit in the subject\n");
        return 1;
    }
    velt::bench::BenchHome home;
    const double seconds =
        home.createDatabase([&](velt::db::Connection& conn) { generate(conn, patents); });
    std::printf("%d patents in a subject under two ancestors: generated in %.1f s\n", patents, seconds);
    // The rounds open their own copies.
    velt::mgr::resetModuleState();
    const std::filesystem::path generated = home.databaseFile();
    const std::filesystem::path folder = home.folder();
    // Each round works on fresh copies of the generated file; the best round
    // of each road counts.
    double baseline = 1e30, editor = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const std::filesystem::path file = folder / "editor.db";
        const std::filesystem::path copy = folder / "baseline.db";
        std::filesystem::copy_file(generated, file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(generated, copy, std::filesystem::copy_options::overwrite_existing);
        baseline = std::min(baseline, writeDirectly(copy, patents, edited, added, deleted));
        const double saveAll = saveAllInEditor(file, patents, edited, added, deleted);
        if (saveAll < 0) return 1;
        editor = std::min(editor, saveAll);

        // Both roads must have written the same thing.
        const std::string subjectRows = "SELECT count(*) FROM ApplMain WHERE subject_id = 4";
        const std::string edits = "SELECT count(*) FROM ApplMain WHERE title LIKE '고친 제목 %'";
        const std::string rootRows = "SELECT count(*) FROM ApplMain WHERE subject_id = 2";
        for (const std::string& sql : {subjectRows, edits, rootRows})
            if (count(file, sql) != count(copy, sql)) {
                std::fprintf(stderr, "Save All and the baseline differ: %s gives %lld and %lld\n", sql.c_str(),
                             static_cast<long long>(count(file, sql)), static_cast<long long>(count(copy, sql)));
                return 1;
            }
    }

    const double ratio = editor / baseline;
    std::printf("%d edited, %d added, %d deleted   baseline %7.3f s   Save All %7.3f s\n", edited, added, deleted,
                baseline, editor);
    std::printf("ratio %.2f (goal 3) %s\n", ratio, ratio <= 3 ? "OK" : "TOO SLOW");
    std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int edited = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int added = argc > 3 ? std::atoi(argv[3]) : 100;
    const int deleted = argc > 4 ? std::atoi(argv[4]) : 100;
    try {
        return run(patents, edited, added, deleted);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
