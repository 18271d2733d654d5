#pragma once
// The kill test of a save: a child process (dm_save_child) makes its edits
// in the navigator or the record editor and saves; it is killed (SIGKILL) at
// random points of the save, each time on a fresh copy of the same database.
// Every state left behind must be the state before the save or the state a
// whole save leaves, in a database that passes its integrity check.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velt::mgr::test {

// What a save changes, as text: every record of every subject, the job log
// (without its times), the counts of the subjects and the code tables; or
// the integrity check's complaint.
inline std::string savedStateOf(const std::filesystem::path& file) {
    velt::db::Connection conn(file);
    const velt::db::Variant check = conn.scalar("PRAGMA integrity_check");
    if (!(check == velt::db::Variant("ok"))) return "integrity check: " + check.toString();
    std::string out;
    const char* queries[] = {
        "SELECT subject_id, root_id, appl_num, title, abstract, filter_flag FROM ApplMain "
        "ORDER BY subject_id, appl_num, title",
        "SELECT job_id, subject_id, job_type, inserted_qty, job_desc FROM ArcJobLog ORDER BY job_id",
        "SELECT subject_id, cnt_total, cnt_filtered, status FROM ArcSubjectTree ORDER BY subject_id",
        "SELECT 'I', root_id, code FROM CodeImportance UNION ALL SELECT 'T', root_id, code FROM CodeTech "
        "UNION ALL SELECT 'V', root_id, code FROM CodeValue ORDER BY 1, 2, 3",
    };
    for (const char* sql : queries) {
        velt::db::Recordset rs(conn, sql, {}, velt::db::CursorType::ForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += (rs[c].isNull() ? "NULL" : rs[c].toString()) + "|";
            out += "\n";
        }
        out += "--\n";
    }
    return out;
}

// The records a killed save works over: 1,500 in the subject and as many
// in its root, each with an abstract of 1,000 characters so that a save
// lasts long enough to be killed at many points; the log is checkpointed so
// that the file alone holds them and can be copied.
inline void addRecordsForKilledSaves(velt::db::Connection& conn, std::int32_t root, std::int32_t subject) {
    conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                 "INSERT INTO ApplMain (root_id, subject_id, appl_num, title, abstract, filter_flag) "
                 "SELECT ?1, s.id, printf('KRK-%05d', i), 'title', printf('%.*c', 1000, 'a'), 1 FROM n, "
                 "(SELECT ?2 AS id UNION ALL SELECT ?1) s",
                 {root, subject});
    conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

inline void copyDatabase(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(to.string() + side);
    // The test's own connections may have the file open.
    velt::testsupport::copyFileBytes(from, to);
}

struct ChildRun {
    bool ready = false;
    bool killed = false;
    bool saved = false;
    double saveSeconds = 0;
    std::string output;
};

// Runs the child on `database`: once it is ready, tells it to save and
// kills it after `killAfter` (never when negative).
inline ChildRun runSaveChild(const std::string& mode, const std::filesystem::path& database, std::int32_t subject,
                             int edited, int deleted, std::chrono::microseconds killAfter) {
    ChildRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QString::fromUtf8(DM_SAVE_CHILD),
                {QString::fromStdString(mode), QString::fromStdString(database.string()), QString::number(subject),
                 QString::number(edited), QString::number(deleted)});
    if (!child.waitForStarted(10000)) return run;
    QByteArray out;
    while (!out.contains("ready\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    run.ready = out.contains("ready\n");
    if (!run.ready) {
        child.waitForFinished(10000);
        run.output = out.toStdString() + child.readAllStandardError().toStdString();
        return run;
    }
    child.write("go\n");
    child.waitForBytesWritten(1000);
    if (killAfter.count() >= 0) {
        std::this_thread::sleep_for(killAfter);
        if (child.state() == QProcess::Running) {
            child.kill();
            run.killed = true;
        }
    }
    child.waitForFinished(60000);
    out += child.readAllStandardOutput();
    run.output = out.toStdString() + child.readAllStandardError().toStdString();
    const auto at = out.indexOf("saved ");
    if (at >= 0) {
        run.saved = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        run.saveSeconds = std::stod(out.mid(at + 6).toStdString());
    }
    return run;
}

// The whole test: a save run to its end on a copy (the state after), then
// `kills` runs killed at points spread at random over the save's duration,
// each on a fresh copy. Problems, one line each; empty when every state was
// the one before or the one after.
inline std::vector<std::string> killSavesAtRandomPoints(const std::string& mode, const std::filesystem::path& pristine,
                                                        const std::filesystem::path& work, std::int32_t subject,
                                                        int edited, int deleted, int kills, int& before,
                                                        int& after) {
    std::vector<std::string> problems;
    const std::string stateBefore = savedStateOf(pristine);
    copyDatabase(pristine, work);
    const ChildRun whole = runSaveChild(mode, work, subject, edited, deleted, std::chrono::microseconds(-1));
    if (!whole.saved) return {"the save did not complete: " + whole.output};
    const std::string stateAfter = savedStateOf(work);
    if (stateAfter == stateBefore) return {"the save changed nothing"};
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> within(0.0, 1.0);
    before = after = 0;
    for (int k = 0; k < kills; ++k) {
        // Points spread over the save, one in each of `kills` equal parts.
        const double seconds = whole.saveSeconds * (k + within(random)) / kills;
        const auto delay = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
        copyDatabase(pristine, work);
        const ChildRun run = runSaveChild(mode, work, subject, edited, deleted, delay);
        if (!run.ready) {
            problems.push_back("the child did not get ready: " + run.output);
            continue;
        }
        const std::string state = savedStateOf(work);
        if (state == stateBefore)
            ++before;
        else if (state == stateAfter)
            ++after;
        else
            problems.push_back("killed after " + std::to_string(seconds) + " s (" + (run.killed ? "killed" : "ended") +
                               "): neither the state before nor the one after: " + state.substr(0, 300));
    }
    return problems;
}

}  // namespace velt::mgr::test
