#include "datamgr/core/merge/WorkingCopies.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StoreRows.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/merge/CodeTableMerge.h"
#include "platform/db/Savepoint.h"

#include <utility>

namespace velt::mgr {

namespace {

using intake::exec;

// The columns of ApplMain, and the same list with state 0 in place of the
// state column (copies start unmarked, which spares rewriting every copied
// row afterwards).
const std::pair<std::string, std::string>& columnsWithStateZero() {
    static const std::pair<std::string, std::string> kLists = [] {
        std::string columns;
        std::string values;
        for (const schema::Column& column : schema::applMainColumns()) {
            columns += (columns.empty() ? "" : ",") + column.name;
            values += (values.empty() ? "" : ",") + (column.name == "state" ? std::string("0") : column.name);
        }
        return std::make_pair(columns, values);
    }();
    return kLists;
}

// "INSERT INTO ApplMainTemp SELECT * FROM ApplMain" with state 0.
const std::string& copyWithStateZero() {
    static const std::string kSql = "INSERT INTO ApplMainTemp(" + columnsWithStateZero().first + ") SELECT " +
                                    columnsWithStateZero().second + " FROM ApplMain WHERE subject_id = ?";
    return kSql;
}

void copySubject(std::int32_t subjectId, bool filteredOnly) {
    EnsureDatabase();
    WorkScope tx(intake::connection());
    exec("DELETE FROM ApplMainTemp");
    const velt::db::Params subject{velt::db::Variant(subjectId)};
    exec(filteredOnly ? copyWithStateZero() + " AND filter_flag = 1" : copyWithStateZero(), subject);
    tx.commit();
}

// ApplMainTemp1 := the rows of the working copy that the condition selects.
// The condition is one of the fixed texts below, never data.
void stageEdited(const char* condition) {
    exec("DELETE FROM ApplMainTemp1");
    exec(std::string("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMainTemp WHERE ") + condition);
}

constexpr const char* kEdited = "state > 0";
constexpr const char* kEditedOrHeld = "state = 1 OR state = 2";
constexpr const char* kInsertedNew = "state = 3";
constexpr const char* kDeleted = "state < 0";

// The copy matches the subject again: the deleted rows are gone and nothing
// is marked; or it holds nothing at all.
void settleWorkingCopy(CopyAfterSave after) {
    if (after == CopyAfterSave::Emptied) {
        exec("DELETE FROM ApplMainTemp");
        exec("DELETE FROM ApplMainTemp1");
        return;
    }
    exec("DELETE FROM ApplMainTemp WHERE state < 0");
    // Only the marked rows are rewritten (a row is rewritten whole, long
    // texts and all).
    exec("UPDATE ApplMainTemp SET state = 0 WHERE state > 0 OR state IS NULL");
}

}  // namespace

void CopySubjectToTemp(std::int32_t subjectId) {
    copySubject(subjectId, false);
}

void CopyFilteredSubjectToTemp(std::int32_t subjectId) {
    copySubject(subjectId, true);
}

void EmptyWorkingCopy() {
    EnsureDatabase();
    // A savepoint, not a write transaction: a private copy's tables are TEMP
    // tables, and emptying them waits for no other program's writer.
    velt::db::Savepoint unit(intake::connection(), "empty_copy");
    exec("DELETE FROM ApplMainTemp");
    exec("DELETE FROM ApplMainTemp1");
    unit.release();
}

std::int64_t CopyRecordToTemp(std::int32_t subjectId, const std::string& applNum) {
    const velt::db::Variant key = applNum.empty() ? velt::db::Variant::null() : velt::db::Variant(applNum);
    const auto& [columns, values] = columnsWithStateZero();
    exec("INSERT INTO ApplMainTemp(rowid," + columns + ") SELECT rowid," + values +
             " FROM ApplMain WHERE subject_id = ? AND appl_num = ? AND rowid NOT IN (SELECT rowid FROM ApplMainTemp)",
         {subjectId, key});
    return intake::scalar("SELECT count(*) FROM ApplMainTemp WHERE appl_num = ?", {key}).toInt64();
}

void MarkRecordDeletedInTemp(std::int32_t subjectId, const std::string& applNum) {
    const velt::db::Variant key = applNum.empty() ? velt::db::Variant::null() : velt::db::Variant(applNum);
    exec("INSERT INTO ApplMainTemp(rowid,root_id,subject_id,appl_num,state) SELECT rowid,root_id,subject_id,appl_num,-1"
         " FROM ApplMain WHERE subject_id = ? AND appl_num = ? AND rowid NOT IN (SELECT rowid FROM ApplMainTemp)",
         {subjectId, key});
    exec("UPDATE ApplMainTemp SET state = -1 WHERE appl_num = ?", {key});
}

void SaveGridEdits(std::int32_t subjectId, const std::string& jobType, CopyAfterSave after) {
    EnsureDatabase();
    WorkScope tx(intake::connection());

    stageEdited(kEdited);
    StepProgress();
    AddMissingCodes(CodeStaging::Temp1, GetRootId(subjectId));
    intake::StoreTemp1RowsInRoot(subjectId);
    StepProgress();

    stageEdited(kDeleted);
    StepProgress();
    intake::RemoveEditedRows(subjectId, jobType);
    StepProgress();

    settleWorkingCopy(after);
    tx.commit();
}

void SaveRecordEdits(std::int32_t subjectId, const std::string& jobType, CopyAfterSave after) {
    EnsureDatabase();
    WorkScope tx(intake::connection());

    stageEdited(kEditedOrHeld);
    StepProgress();
    intake::StoreTemp1RowsInRoot(subjectId);
    // Not emptied first: the new numbers join the edited ones.
    exec(std::string("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMainTemp WHERE ") + kInsertedNew);
    intake::AddEditedRows(subjectId, jobType);
    StepProgress();

    stageEdited(kDeleted);
    StepProgress();
    intake::RemoveEditedRows(subjectId, jobType);
    StepProgress();

    settleWorkingCopy(after);
    tx.commit();
}

}  // namespace velt::mgr
