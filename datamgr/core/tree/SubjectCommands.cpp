#include "datamgr/core/tree/SubjectCommands.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/db/WorkScope.h"
#include "platform/forms/MsgBox.h"

#include <cstdio>

namespace velt::mgr {

using velt::db::Variant;

namespace {

// Row 1 of ArcSubjectTree: the root of all subjects, which comes with the
// database and which no command creates again.
constexpr std::int32_t kRootOfAllSubjects = 1;

// The progress bar goes over the main program's window.
constexpr std::int32_t kMainWindow = -1;

constexpr const char* kDeleteFailedText = "주제를 삭제하지 못했습니다. 아무것도 삭제되지 않았습니다.";
constexpr const char* kRenameFailedText = "주제 이름을 바꾸지 못했습니다. 이름은 그대로입니다.";

// Chart ids 1 to 46 without 38 and 41 (which have no tables); the entry maps
// 17 to 20 keep two previous tables.
std::vector<std::string> makeChartTables() {
    std::vector<std::string> tables;
    for (int n = 1; n <= 46; ++n) {
        if (n == 38 || n == 41) continue;
        char id[8];
        std::snprintf(id, sizeof id, "CHT%03d", n);
        if (n >= 17 && n <= 20) {
            tables.push_back(std::string(id) + "AOld");
            tables.push_back(std::string(id) + "BOld");
        } else {
            tables.push_back(std::string(id) + "Old");
        }
        tables.push_back(std::string(id) + "Sum");
    }
    return tables;
}

void execute(const std::string& sql, const velt::db::Params& params) {
    gstrSQL = sql;
    sharedConn().execute(gstrSQL, params);
}

// The per-subject deletion list: patents, then every chart table.
void deleteSubjectData(std::int32_t subjectId) {
    execute("DELETE FROM ApplMain WHERE subject_id = ?", {subjectId});
    for (const std::string& table : subjectChartTables())
        execute("DELETE FROM " + table + " WHERE subject_id = ?", {subjectId});
}

void deleteLogAndTreeRow(std::int32_t subjectId) {
    execute("DELETE FROM ArcJobLog WHERE subject_id = ?", {subjectId});
    execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {subjectId});
}

std::int64_t countOf(const std::string& sql, std::int32_t id) {
    gstrSQL = sql;
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {id});
    const std::int64_t n = rs.field(0).toInt64();
    rs.close();
    return n;
}

// The work inside the transaction; false when there was nothing to delete.
bool deleteSubjectTree(std::int32_t subjectId) {
    if (subjectId == kRootOfAllSubjects) return false;

    gstrSQL = "SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {subjectId});
    if (rs.eof()) {
        rs.close();
        return false;
    }
    const Variant counted = rs.field(0);
    rs.close();

    // Deleting the tree row alone is right only for a leaf that holds
    // nothing: child subjects would be left below a parent that no longer
    // exists, and rows would stay under an id that no subject has.
    const bool countedEmpty = !counted.isNull() && counted.toInt64() == 0;
    if (countedEmpty && countOf("SELECT count(*) FROM ArcSubjectTree WHERE parent = ?", subjectId) == 0 &&
        countOf("SELECT count(*) FROM ApplMain WHERE subject_id = ?", subjectId) == 0) {
        execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {subjectId});
        return true;
    }

    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int count = 0;
    GetDescendants(subjectId, ids, names, count);
    StepProgress();
    for (int i = 1; i <= count; ++i) {
        deleteSubjectData(ids[i]);
        deleteLogAndTreeRow(ids[i]);
    }
    StepProgress();
    deleteSubjectData(subjectId);

    // A top-level subject is the root of its tree: its id is the root_id of
    // the tree's codes and representative names.
    if (GetRootId(subjectId) == subjectId) {
        for (const char* table : {"CodeImportance", "CodeTech", "CodeValue", "RefAssignee", "RefInventor"})
            execute(std::string("DELETE FROM ") + table + " WHERE root_id = ?", {subjectId});
    }
    deleteLogAndTreeRow(subjectId);
    return true;
}

void closeRsIfOpen() {
    if (gRs && gRs->isOpen()) gRs->close();
}

}  // namespace

const std::vector<std::string>& subjectChartTables() {
    static const std::vector<std::string> kTables = makeChartTables();
    return kTables;
}

void DeleteSubject(std::int32_t subjectId) {
    std::string failure;
    try {
        ShowProgress(kMainWindow);
        BeginBusy();
        EnsureDatabase();
        // No pending window messages run while the transaction is open: a
        // command started from them would work inside it.
        WorkScope tx(sharedConn().conn());
        const bool deleted = deleteSubjectTree(subjectId);
        tx.commit();
        if (deleted) gintDialogResult = 1;
        CloseProgress();
        EndBusy();
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The transaction is rolled back by now, so the box holds no lock.
    EndBusy();
    closeRsIfOpen();
    try {
        CloseProgress();
    } catch (const std::exception&) {
        // The bar's own failure must not hide the report below.
    }
    velt::forms::MsgBox(std::string(kDeleteFailedText) + "\n" + failure, velt::forms::vbCritical, kMessageTitle);
}

void RenameSubject(std::int32_t subjectId, const std::string& newName) {
    try {
        EnsureDatabase();
        gstrSQL = "UPDATE ArcSubjectTree SET subject_name = ? WHERE subject_id = ?";
        sharedConn().execute(gstrSQL, {SqlQuote(newName), subjectId});
        gintDialogResult = 1;
    } catch (const std::exception& e) {
        EndBusy();
        closeRsIfOpen();
        velt::forms::MsgBox(std::string(kRenameFailedText) + "\n" + ErrorReason(e), velt::forms::vbCritical,
                            kMessageTitle);
    }
}

void GetDatabaseVersion(const std::string& path, std::string& version) {
    try {
        const std::optional<std::string> error = OpenDatabaseFile(path);
        if (error) ShowSourceFileError(*error);
        // A refused open leaves the version of another file in place.
        version = error ? std::string() : gstrSourceVersion;
        gintDialogResult = version == "V21" ? 1 : -1;
        // Only the version was wanted: the file is let go at once, with the
        // files SQLite made beside it for reading (unless a merge still reads
        // the file open before).
        if (sharedConnectionReplaceable(SharedConnection::Source)) {
            gRsSource.reset();
            if (gConnSource) gConnSource->close();
        }
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

}  // namespace velt::mgr
