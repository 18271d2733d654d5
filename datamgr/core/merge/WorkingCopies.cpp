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

namespace velt::mgr {

namespace {

using intake::exec;

// "INSERT INTO ApplMainTemp SELECT * FROM ApplMain" with state 0 put in on
// the way, which spares rewriting every copied row afterwards.
const std::string& copyWithStateZero() {
    static const std::string kSql = [] {
        std::string columns;
        std::string values;
        for (const schema::Column& column : schema::applMainColumns()) {
            columns += (columns.empty() ? "" : ",") + column.name;
            values += (values.empty() ? "" : ",") + (column.name == "state" ? std::string("0") : column.name);
        }
        return "INSERT INTO ApplMainTemp(" + columns + ") SELECT " + values + " FROM ApplMain WHERE subject_id = ?";
    }();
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
// is marked.
void settleWorkingCopy() {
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

void SaveGridEdits(std::int32_t subjectId, const std::string& jobType) {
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

    settleWorkingCopy();
    tx.commit();
}

void SaveRecordEdits(std::int32_t subjectId, const std::string& jobType) {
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

    settleWorkingCopy();
    tx.commit();
}

}  // namespace velt::mgr
