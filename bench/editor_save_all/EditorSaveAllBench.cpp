// Save All of the record editor on a generated subject of 30,000 patents
// under two ancestors (every patent also in both), with a sibling holding
// copies of every tenth of them: after 1,000 records were edited, 100 added
// and 100 deleted in the editor, Save All carries the changes into the
// subject, its ancestors and the sibling's copies. Baseline in the same run,
// on a copy of the same file: writing the same rows into ApplMain directly
// in one transaction (the edited columns of every copy of the 1,000, the
// 100 new rows in the subject and both ancestors, the 100 rows deleted from
// the subject), on a connection set up as the data manager sets up its own
// (the same page cache and checkpoint rule: a large commit's checkpoint
// goes to the connection's worker). Both are timed until they return and
// until their log is folded into the file (the wait for the worker on the
// clock). Prints min/median/max of three rounds, each on fresh copies of
// the generated file, the ratios against the goal (at most 3 times the
// baseline) and the peak memory, then the phases of Save All timed apart
// on a third copy: the states carried into the working copy, the steps of
// the hand-over into the subject as SaveRecordEdits runs them, the commit,
// the editor's unload (its private working copy closed), the log folded.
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
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/StoreRows.h"
#include "datamgr/core/merge/WorkingCopies.h"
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

// Seconds until a step returned and until its log was folded into the file.
struct Timed {
    double returned = -1;
    double folded = -1;
};

// The baseline: the same rows written into ApplMain directly.
Timed writeDirectly(const std::filesystem::path& file, int patents, int edited, int added, int deleted) {
    velt::db::Connection conn(file);
    velt::bench::setUpAsSharedConnection(conn);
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
    Timed t;
    t.returned = secondsSince(start);
    t.folded = t.returned + velt::bench::settleLog(conn);
    return t;
}

std::int64_t count(const std::filesystem::path& file, const std::string& sql) {
    velt::db::Connection conn(file);
    velt::db::Recordset rs(conn, sql);
    return rs[0].toInt64();
}

// The phases of Save All, timed apart.
struct Phases {
    double states = 0;  // the edit list's states carried into the working copy
    // SaveRecordEdits' steps, as it runs them:
    double store = 0;   // the edited rows staged and stored whole over every copy in the tree
    double add = 0;     // the new rows staged and added to the subject and its ancestors
    double remove = 0;  // the deleted rows staged and removed from the subject and below
    double settle = 0;  // the working copy emptied
    double commit = 0;  // the unit of work committed
    double unload = 0;  // the editor unloaded, its private working copy closed
    double fold = 0;    // the log folded into the file
};

// Save All in the editor after the editor's own commands stored the edits,
// additions and deletions; its times (returned -1 when it did not
// complete). With `phases`, Save All's parts are called one by one as the
// button calls them and timed apart into *phases.
Timed saveAllInEditor(const std::filesystem::path& file, int patents, int edited, int added, int deleted,
                      Phases* phases = nullptr) {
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
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    velt::bench::settleLog(conn);
    Timed t;
    bool completed = true;
    if (phases) {
        // SaveAllIntoSubject's body and SaveRecordEdits' steps as they run
        // them (the copy emptied after), in one unit of work.
        const auto lap = [](Clock::time_point& start) {
            const double s = secondsSince(start);
            start = Clock::now();
            return s;
        };
        const auto exec = [&conn](const std::string& sql) { conn.execute(sql); };
        auto start = Clock::now();
        {
            velt::mgr::WorkScope unit(conn);
            SaveAllStatesIntoCopy(kSubject);
            phases->states = lap(start);
            exec("DELETE FROM ApplMainTemp1");
            exec("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMainTemp WHERE state = 1 OR state = 2");
            velt::mgr::intake::StoreTemp1RowsInRoot(kSubject);
            phases->store = lap(start);
            exec("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMainTemp WHERE state = 3");
            velt::mgr::intake::AddEditedRows(kSubject, "Edit");
            phases->add = lap(start);
            exec("DELETE FROM ApplMainTemp1");
            exec("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMainTemp WHERE state < 0");
            velt::mgr::intake::RemoveEditedRows(kSubject, "Edit");
            phases->remove = lap(start);
            exec("DELETE FROM ApplMainTemp");
            exec("DELETE FROM ApplMainTemp1");
            phases->settle = lap(start);
            unit.commit();
            phases->commit = lap(start);
        }
        form->Unload();
        phases->unload = secondsSince(start);
        phases->fold = velt::bench::settleLog(conn);
    } else {
        const auto start = Clock::now();
        form->cmdSaveAll_Click();
        t.returned = secondsSince(start);
        t.folded = t.returned + velt::bench::settleLog(conn);
        completed = velt::mgr::gintDialogResult == 1;
    }
    form.reset();
    velt::mgr::resetModuleState();
    if (!completed) {
        std::fprintf(stderr, "Save All did not complete\n");
        t.returned = -1;
    }
    return t;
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
    // Each round works on fresh copies of the generated file.
    velt::bench::Runs baseReturned, baseFolded, editorReturned, editorFolded;
    velt::bench::Runs states, store, add, remove, settle, commit, unload, fold;
    for (int round = 0; round < kRounds; ++round) {
        const std::filesystem::path file = folder / "editor.db";
        const std::filesystem::path copy = folder / "baseline.db";
        for (const std::filesystem::path& target : {file, copy}) {
            std::filesystem::remove(target.string() + "-wal");
            std::filesystem::remove(target.string() + "-shm");
            std::filesystem::copy_file(generated, target, std::filesystem::copy_options::overwrite_existing);
        }
        const Timed base = writeDirectly(copy, patents, edited, added, deleted);
        baseReturned.add(base.returned);
        baseFolded.add(base.folded);
        const Timed saveAll = saveAllInEditor(file, patents, edited, added, deleted);
        if (saveAll.returned < 0) return 1;
        editorReturned.add(saveAll.returned);
        editorFolded.add(saveAll.folded);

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

        // The phases, on a fresh copy of their own.
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        std::filesystem::copy_file(generated, file, std::filesystem::copy_options::overwrite_existing);
        Phases p;
        saveAllInEditor(file, patents, edited, added, deleted, &p);
        if (count(file, edits) != count(copy, edits)) {
            std::fprintf(stderr, "Save All's phases did not write what the baseline wrote\n");
            return 1;
        }
        states.add(p.states);
        store.add(p.store);
        add.add(p.add);
        remove.add(p.remove);
        settle.add(p.settle);
        commit.add(p.commit);
        unload.add(p.unload);
        fold.add(p.fold);
    }

    std::printf("%d edited, %d added, %d deleted; %d rounds, min/median/max:\n", edited, added, deleted, kRounds);
    velt::bench::printSeconds("  baseline", baseReturned);
    velt::bench::printRuns("  Save All", editorReturned, baseReturned, 3.0);
    velt::bench::printSeconds("  baseline until its log is folded", baseFolded);
    velt::bench::printRuns("  Save All until its log is folded", editorFolded, baseFolded, 3.0);
    std::printf("phases of Save All, each against the baseline:\n");
    velt::bench::printRuns("  states into the working copy", states, baseReturned, 3.0);
    velt::bench::printRuns("  edited rows stored over every copy", store, baseReturned, 3.0);
    velt::bench::printRuns("  new rows added to the tree", add, baseReturned, 3.0);
    velt::bench::printRuns("  deleted rows removed", remove, baseReturned, 3.0);
    velt::bench::printRuns("  the working copy emptied", settle, baseReturned, 3.0);
    velt::bench::printRuns("  the commit", commit, baseReturned, 3.0);
    velt::bench::printRuns("  the editor unloaded", unload, baseReturned, 3.0);
    velt::bench::printRuns("  the log folded after", fold, baseReturned, 3.0);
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
