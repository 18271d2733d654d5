/*
 * Rewrites staged rows whose numbers are already stored, so that later steps can take the staging
 * table as it stands. Each call of ApplyDuplicatePolicy reads the option afresh through
 * GetMergeType, then replaces the staged rows with the root subject's copies, merges the two, or
 * does nothing. ApplMain is only read here; the changes go to the staging table. The steps build
 * on each other's writes, so they rely on the caller's transaction to undo a half-done swap or
 * merge.
 */
#include "datamgr/core/intake/DuplicatePolicy.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StagingTable.h"

#include <array>
#include <vector>

namespace velt::mgr::intake {

using velt::db::Variant;

thread_local std::string gstrMergeType;

namespace {

// The columns decided by MRG, in the order of its statement. The key
// (appl_num) and the row's own bookkeeping (root_id, subject_id, url,
// filter_flag, state, seq) are neither read nor written.
constexpr std::array<const char*, 39> kMergedColumns = {
    "appl_country",
    "appl_date",
    "priority_nums",
    "priority_dates",
    "patent_class",
    "title",
    "inventors",
    "inventors_country",
    "assignees",
    "assignees_country",
    "ipc",
    "public_num",
    "public_country",
    "public_date",
    "anno_num",
    "anno_country",
    "anno_date",
    "reg_num",
    "reg_country",
    "reg_date",
    "families",
    "abstract",
    "citations_us",
    "citations_other",
    "citations",
    "claim_scope",
    "uscodes",
    "fis",
    "rv1",
    "site_from",
    "origin_num",
    "code_value",
    "code_importance",
    "code_subject",
    "code_tech",
    "review_comment",
    "keyword",
    "valid_thru",
    "drawing_file",
};

// The state -9 is a temporary marker that tells the incoming rows from the stored copies while
// both are in the table. The delete has to come last, because the insert finds the numbers to copy
// through the marked rows.
void keepStoredRows(StagingTable table, std::int32_t rootId) {
    auto sql = [table](const char* text) { return withTable(text, table); };
    exec(sql("UPDATE {T} SET state = -9 WHERE state = 1 OR state = 2"));
    const std::string& columns = applMainColumnList();
    exec(withTable(("INSERT INTO {T}(" + columns + ") SELECT " + columns +
                    " FROM ApplMain WHERE subject_id = ? AND appl_num IN (SELECT appl_num FROM {T} WHERE state = -9)")
                       .c_str(),
                   table),
         {rootId});
    exec(sql("DELETE FROM {T} WHERE state = -9"));
}

// Joins on the number alone, without looking at state: a staged row changes only if the root
// subject holds its number, and its state stays as marked.
void mergeWithStoredRows(StagingTable table, std::int32_t rootId) {
    const bool general = table != StagingTable::Agent;

    std::string select = "SELECT a.appl_num";
    for (const char* column : kMergedColumns) select += std::string(",a.") + column + ",b." + column;
    select += withTable(" FROM {T} a, ApplMain b WHERE b.subject_id = ? AND b.root_id = ? AND a.appl_num = b.appl_num",
                        table);

    // Every pair is read before the first write, since the staging table is
    // one side of the join.
    std::vector<velt::db::Params> updates;
    {
        velt::db::Recordset rs;
        openRows(rs, select, {rootId, rootId});
        updates.reserve(static_cast<std::size_t>(rs.recordCount()));
        for (std::int64_t i = 1; !rs.eof(); rs.moveNext(), ++i) {
            velt::db::Params values;
            values.reserve(kMergedColumns.size() + 1);
            for (std::size_t k = 0; k < kMergedColumns.size(); ++k) {
                // Field 0 is the number and each column then takes two fields, incoming before
                // stored: k = 0 reads fields 1 and 2, k = 38 reads 77 and 78. The select list must
                // keep this order.
                const Variant& incoming = rs.field(static_cast<int>(1 + 2 * k));
                const Variant& stored = rs.field(static_cast<int>(2 + 2 * k));
                // Only Null counts as a gap, so a stored text that is empty but not Null still
                // wins.
                values.push_back(SqlQuote(!stored.isNull() ? stored : incoming));
            }
            // The number goes last because its placeholder, in the WHERE clause, follows those of
            // all the columns.
            values.push_back(SqlQuote(rs.field(0)));
            updates.push_back(std::move(values));
            if (general && i % 10 == 0) StepProgressBy(20);
        }
    }
    if (general) StepProgress();

    std::string update = withTable("UPDATE {T} SET", table);
    for (std::size_t k = 0; k < kMergedColumns.size(); ++k)
        update += std::string(k == 0 ? " " : ",") + kMergedColumns[k] + "=?";
    update += " WHERE appl_num = ?";
    for (std::size_t i = 0; i < updates.size(); ++i) {
        exec(update, updates[i]);
        // This index starts at 0 and the reading loop's at 1, hence the + 1: with 25 pairs both
        // loops step after the 10th and the 20th.
        if (general && (i + 1) % 10 == 0) StepProgressBy(20);
    }
}

}  // namespace

std::string GetMergeType() {
    // Cleared first, so that a failed read leaves the empty text and not the policy of an earlier
    // call.
    gstrMergeType.clear();
    try {
        EnsureDatabase();
        gstrMergeType = textOf(scalar("SELECT opt_value FROM Options WHERE name = 'merge_type'"));
    } catch (const std::exception&) {
    }
    return gstrMergeType;
}

// An empty policy, as after a failed read, matches neither branch, so the incoming rows stay as
// staged.
void ApplyDuplicatePolicy(StagingTable table, std::int32_t rootId) {
    const std::string policy = GetMergeType();
    if (policy == "CUR")
        keepStoredRows(table, rootId);
    else if (policy == "MRG")
        mergeWithStoredRows(table, rootId);
}

}  // namespace velt::mgr::intake
