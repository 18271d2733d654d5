#include "datamgr/core/intake/FinishBatch.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/PumpEvents.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StagingTable.h"
#include "datamgr/core/intake/StoreRows.h"

#include <vector>

namespace velt::mgr::intake {

namespace {

// S's ancestors below the root of all subjects, from the parent upward.
std::vector<std::int32_t> ancestorsOf(std::int32_t subjectId) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int n = 0;
    GetSubjectAncestors(subjectId, ids, names, n);
    // The last entry is the root of all subjects, which holds no records.
    return n > 1 ? std::vector<std::int32_t>(ids.begin() + 1, ids.begin() + n) : std::vector<std::int32_t>{};
}

std::vector<std::int32_t> descendantsOf(std::int32_t subjectId) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int n = 0;
    GetDescendants(subjectId, ids, names, n);
    return n > 0 ? std::vector<std::int32_t>(ids.begin() + 1, ids.begin() + 1 + n) : std::vector<std::int32_t>{};
}

void finishMerge(StagingTable table, std::int32_t subjectId, const std::string& jobType, std::int32_t collected,
                 std::int32_t selfDuplicates, std::int32_t invalid) {
    const bool general = table != StagingTable::Agent;
    auto sql = [table](const char* text) { return withTable(text, table); };
    auto insertRowsInto = [table](std::int32_t id) {
        if (table == StagingTable::Agent)
            InsertAgentRows(id);
        else
            InsertTempRows(id);
    };

    const std::string name = subjectNameForLog(subjectId);
    insertRowsInto(subjectId);
    (void)ApplyFilterToStaged(subjectId, table);

    const std::vector<std::int32_t> ancestors = ancestorsOf(subjectId);
    if (general) StepProgress();
    for (std::int32_t ancestor : ancestors) {
        // The staged rows are marked against the ancestor before they go in:
        // 2 it already holds the number, 3 it does not. The rows take that
        // state into the ancestor's copies, and the batch ends marked against
        // the last ancestor. Only rows whose state changes are written, so
        // the long texts of a large batch are not rewritten per ancestor.
        const std::string stateAgainstAncestor =
            "CASE WHEN EXISTS ( SELECT 1 FROM ApplMain m WHERE m.subject_id = ?1"
            " AND m.appl_num = {T}.appl_num ) THEN 2 ELSE 3 END";
        exec(sql(("UPDATE {T} SET state = " + stateAgainstAncestor + " WHERE state IS NOT " + stateAgainstAncestor)
                     .c_str()),
             {ancestor});
        // Both counts from one read of the staged rows.
        std::int32_t held = 0;
        std::int32_t added = 0;
        {
            velt::db::Recordset rs;
            openRows(rs, sql("SELECT count(*) FILTER (WHERE state = 2), count(*) FILTER (WHERE state = 3) FROM {T}"));
            held = rs.field(0).toInt32();
            added = rs.field(1).toInt32();
        }
        if (general) PumpEvents();
        exec(
            "INSERT INTO ArcJobLog(subject_id,job_type,inserted_qty,collected_qty,dup_qty_self,dup_qty_prev,"
            "invalid_qty,job_desc,reg_date) VALUES (?,?,?,?,?,?,?,?,?)",
            {ancestor, SqlQuote(jobType), added, collected, selfDuplicates, held, invalid, SqlQuote("CHILD:" + name),
             nowText()});
        insertRowsInto(ancestor);
        (void)ApplyFilterToStaged(ancestor, table);
    }
}

// An edit entry: the subject, the job type as given, the change of its row
// count and the description.
void writeEditEntry(std::int32_t subjectId, const std::string& jobType, std::int32_t change,
                    const std::string& description) {
    exec("INSERT INTO ArcJobLog(subject_id,job_type,inserted_qty,job_desc,reg_date) VALUES(?,?,?,?,?)",
         {subjectId, jobType, change, SqlQuote(description), nowText()});
}

struct CountChange {
    std::int32_t subjectId;
    std::int32_t before;
    std::int32_t after;
};

}  // namespace

std::string subjectNameForLog(std::int32_t subjectId) {
    return textOf(scalar("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {subjectId}));
}

void FinishAgentMerge(std::int32_t subjectId, const std::string& jobType, std::int32_t collected,
                      std::int32_t selfDuplicates, std::int32_t invalid) {
    finishMerge(StagingTable::Agent, subjectId, jobType, collected, selfDuplicates, invalid);
}

void FinishTempMerge(std::int32_t subjectId, const std::string& jobType, std::int32_t collected,
                     std::int32_t selfDuplicates, std::int32_t invalid) {
    finishMerge(StagingTable::Temp, subjectId, jobType, collected, selfDuplicates, invalid);
}

void AddEditedRows(std::int32_t subjectId, const std::string& jobType) {
    const std::string name = subjectNameForLog(subjectId);
    const std::int32_t before = CountSubjectPatents(subjectId);
    InsertTemp1Rows(subjectId);
    (void)ApplyFilterToStaged(subjectId, StagingTable::Temp1);
    const std::int32_t after = CountSubjectPatents(subjectId);
    if (after != before) writeEditEntry(subjectId, jobType, after - before, name);

    std::vector<CountChange> changes;
    for (std::int32_t ancestor : ancestorsOf(subjectId)) {
        CountChange change{ancestor, CountSubjectPatents(ancestor), 0};
        InsertTemp1Rows(ancestor);
        change.after = CountSubjectPatents(ancestor);
        (void)ApplyFilterToStaged(ancestor, StagingTable::Temp1);
        changes.push_back(change);
        PumpEvents();
    }
    for (const CountChange& c : changes)
        if (c.after != c.before) writeEditEntry(c.subjectId, jobType, c.after - c.before, "CHILD:" + name);
}

void RemoveEditedRows(std::int32_t subjectId, const std::string& jobType) {
    // Nothing staged for deletion: no row goes, no count changes and no
    // filter has a row to judge, in the subject or below it.
    if (count("SELECT count(*) FROM ApplMainTemp1") == 0) return;
    const std::string name = subjectNameForLog(subjectId);
    const std::int32_t before = CountSubjectPatents(subjectId);
    DeleteTemp1Rows(subjectId);
    (void)ApplyFilterToStaged(subjectId, StagingTable::Temp1);
    const std::int32_t after = CountSubjectPatents(subjectId);
    if (after != before) writeEditEntry(subjectId, jobType, after - before, name);

    std::vector<CountChange> changes;
    for (std::int32_t descendant : descendantsOf(subjectId)) {
        CountChange change{descendant, CountSubjectPatents(descendant), 0};
        DeleteTemp1Rows(descendant);
        (void)ApplyFilterToStaged(descendant, StagingTable::Temp1);
        change.after = CountSubjectPatents(descendant);
        changes.push_back(change);
        PumpEvents();
    }
    for (const CountChange& c : changes)
        if (c.after != c.before) writeEditEntry(c.subjectId, jobType, c.after - c.before, "PARENT:" + name);
}

}  // namespace velt::mgr::intake
