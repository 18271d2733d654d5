#include "datamgr/core/intake/StoreRows.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/PumpEvents.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StagingTable.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <vector>

namespace velt::mgr::intake {

namespace {

// The merge and edit dialogs keep their windows and progress bar alive
// between the steps; the agent has none.
void yieldIf(bool wanted) {
    if (wanted) PumpEvents();
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// The values of the columns of ApplMain after root_id and subject_id that
// the staged rows (alias t) store, as "t.col,..."; with `passing`, every
// row's filter mark is 1 instead of the staged one.
std::string stagedColumnsAfterIds(StagingTable table, bool passing = false) {
    std::string list;
    const auto& columns = schema::applMainColumns();
    for (std::size_t i = 2; i < columns.size(); ++i)
        list += (i > 2 ? "," : "") +
                (passing && columns[i].name == "filter_flag" ? std::string("1") : stagedValue(table, "t", columns[i].name));
    return list;
}
VELT_GCC12_FALSE_ALARMS_END

// The holder and the staged record of each new copy a save writes (the
// connection's own, emptied after use).
constexpr const char* kCopyPairs = "StoreRowsCopyPairs";

// One row of ApplMain, every column bound.
const std::string& insertOneRow() {
    static const std::string kInsert = [] {
        std::string marks;
        for (std::size_t i = 0; i < schema::applMainColumns().size(); ++i) marks += i ? ",?" : "?";
        return "INSERT INTO ApplMain(" + applMainColumnList() + ") VALUES(" + marks + ")";
    }();
    return kInsert;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void storeRowsInRoot(StagingTable table, std::int32_t subjectId) {
    auto sql = [table](const std::string& text) { return withTable(text.c_str(), table); };
    const bool dialog = table != StagingTable::Agent;
    if (table == StagingTable::Temp1 && count("SELECT count(*) FROM ApplMainTemp1") == 0) return;
    yieldIf(dialog);

    const std::int32_t rootId = GetRootId(subjectId);
    if (table != StagingTable::Temp1) {
        // Each staged row is marked 1 (S holds its number), 2 (the tree
        // does) or 3 (new to the tree) in one statement that writes only
        // the rows whose mark changes: a staged row of a merge carries its
        // long texts, and each write of it writes them again.
        const std::string state =
            "CASE WHEN EXISTS ( SELECT 1 FROM ApplMain m WHERE m.root_id = ?1 AND m.subject_id = ?2"
            " AND m.appl_num = {T}.appl_num ) THEN 1"
            " WHEN EXISTS ( SELECT 1 FROM ApplMain m WHERE m.root_id = ?1 AND m.appl_num = {T}.appl_num ) THEN 2"
            " ELSE 3 END";
        exec(sql("UPDATE {T} SET state = " + state + " WHERE state IS NOT " + state), {rootId, subjectId});
        yieldIf(dialog);
    }

    // A batch of the agent or of a merge is then inserted whole into S and
    // each of its ancestors (FinishBatch), which replaces their copies
    // again: their copies are left to that step, and only the copies of the
    // rest of the tree are replaced here. An edit's batch replaces every
    // copy.
    std::string others;
    velt::db::Params chain;
    if (table != StagingTable::Temp1) {
        others = " AND c.subject_id NOT IN ( SELECT value FROM json_each(?) )";
        std::vector<std::int32_t> ids;
        std::vector<std::string> names;
        int n = 0;
        GetSubjectAncestors(subjectId, ids, names, n);
        std::string list = "[" + std::to_string(subjectId);
        for (int i = 1; i <= n && i < static_cast<int>(ids.size()); ++i) list += "," + std::to_string(ids[i]);
        chain.emplace_back(list + "]");
    }
    const auto withChain = [&chain](velt::db::Params params) {
        params.insert(params.end(), chain.begin(), chain.end());
        return params;
    };

    // Every other copy of a staged number in the tree is replaced by the
    // staged record, which keeps the copy's holder and takes the root: the
    // new copies are added first, then the old ones (the rows up to the last
    // one that existed before) go. Set-based, so that a batch costs a fixed
    // number of statements however many copies it meets.
    const std::int64_t lastOldRow = scalar("SELECT ifnull(max(rowid), 0) FROM ApplMain").toInt64();
    // Each copy is replaced by one staged record of its number: a holder's
    // k-th copy (by rowid) by the k-th staged record (by rowid), or by the
    // last one where the holder has more copies than there are staged
    // records. A number staged once gives every copy that record, as
    // always; a number the subject holds twice (two records under one
    // number, both staged) leaves each holder as many copies as it had,
    // each record written once per holder, where pairing every copy with
    // every staged record multiplied the copies at each save.
    // The pairs (the copy's holder and its staged record) are found first,
    // in the copies' own order, into a private table: the staged records,
    // ranked once, drive the join; each finds its number's copies through
    // the tree's index, and a copy's place among its holder's copies of
    // the number is counted through the same index (the rowids below it).
    // Joined the other way, the ranked records have no index and were read
    // whole for every copy. The new copies then go in one by one in that
    // order, as the subject's own rows below: into ApplMain, which has row
    // triggers, one INSERT ... SELECT would first copy every row, long texts
    // and all, into a temporary table, and sort them once more for the order.
    exec("CREATE TEMP TABLE IF NOT EXISTS " + std::string(kCopyPairs) + " (subject_id INTEGER, staged_id INTEGER)");
    exec("DELETE FROM temp." + std::string(kCopyPairs));
    exec(sql("INSERT INTO temp." + std::string(kCopyPairs) +
             " (subject_id, staged_id) SELECT c.subject_id, s.staged_id"
             " FROM (SELECT rowid AS staged_id, appl_num,"
             " row_number() OVER (PARTITION BY appl_num ORDER BY rowid) AS place,"
             " count(*) OVER (PARTITION BY appl_num) AS staged FROM {T}) s"
             " CROSS JOIN ApplMain c"
             " WHERE c.root_id = ? AND c.appl_num = s.appl_num" +
             others +
             " AND s.place = min(( SELECT count(*) FROM ApplMain d WHERE d.root_id = c.root_id"
             " AND d.appl_num = c.appl_num AND d.subject_id = c.subject_id AND d.rowid <= c.rowid ), s.staged)"
             " ORDER BY c.rowid"),
         withChain({rootId}));
    execForEachRow(sql("SELECT p.subject_id," + stagedColumnsAfterIds(table) + " FROM temp." +
                       std::string(kCopyPairs) + " p CROSS JOIN {T} t WHERE t.rowid = p.staged_id ORDER BY p.rowid"),
                   {}, insertOneRow(), {rootId});
    exec("DELETE FROM temp." + std::string(kCopyPairs));
    exec(sql("DELETE FROM ApplMain AS c WHERE c.rowid <= ? AND c.root_id = ? AND c.appl_num IN ( SELECT appl_num FROM "
             "{T} )" +
             others),
         withChain({static_cast<long long>(lastOldRow), rootId}));
    // A staged row that met a copy belongs to the target's tree now.
    exec(sql("UPDATE {T} SET root_id = ? WHERE root_id IS NOT ? "
             "AND EXISTS ( SELECT 1 FROM ApplMain m WHERE m.root_id = ? AND m.appl_num = {T}.appl_num )"),
         {rootId, rootId, rootId});
    yieldIf(dialog);

    std::vector<std::int32_t> holders;
    {
        velt::db::Recordset rs;
        openRows(rs,
                 sql("SELECT DISTINCT c.subject_id FROM ApplMain c "
                     "WHERE c.root_id = ? AND c.appl_num IN ( SELECT appl_num FROM {T} )" +
                     others + " ORDER BY c.subject_id"),
                 withChain({rootId}));
        for (; !rs.eof(); rs.moveNext()) holders.push_back(rs.field(0).toInt32());
    }
    for (std::int32_t holder : holders) {
        // A subject whose stored filter the database rejects keeps its flags
        // and counts; the batch goes on (ApplyFilter throws only when the
        // batch's transaction is gone). Only the staged numbers' rows
        // changed: they are the copies just inserted, the rows after
        // lastOldRow (the old copies are gone).
        (void)ApplyFilterToRowsAfter(holder, lastOldRow);
        yieldIf(dialog);
    }

    if (table != StagingTable::Temp1)
        exec(sql("UPDATE {T} SET subject_id = ? WHERE subject_id IS NOT ?"), {subjectId, subjectId});
}
VELT_GCC12_FALSE_ALARMS_END

void insertRows(StagingTable table, std::int32_t subjectId) {
    auto sql = [table](const std::string& text) { return withTable(text.c_str(), table); };
    exec(sql("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num IN ( SELECT appl_num FROM {T} )"), {subjectId});
    const std::int32_t rootId = GetRootId(subjectId);
    // A subject without a stored filter condition marks every row it holds
    // (ApplyFilter): the rows go in with that mark, so that the filter
    // applied after them has none to change. A changed mark rewrites the
    // row whole, its long texts included, once per subject of the chain.
    const bool passing =
        textOf(scalar("SELECT where_syntax FROM FilterItemInfo WHERE subject_id = ? ORDER BY rowid", {subjectId}))
            .empty();
    // The rows take S and its root on their way in; the staged rows are
    // left as they are (rewriting every staged row for each subject of the
    // chain would cost more than the insert itself). They go in one by one:
    // ApplMain has row triggers, for which one INSERT ... SELECT would first
    // copy every staged row, long texts and all, into a temporary table.
    execForEachRow(sql("SELECT " + stagedColumnsAfterIds(table, passing) + " FROM {T} t ORDER BY t.rowid"), {},
                   insertOneRow(), {rootId, subjectId});
}

}  // namespace

void StoreAgentRowsInRoot(std::int32_t subjectId) {
    storeRowsInRoot(StagingTable::Agent, subjectId);
}
void StoreTempRowsInRoot(std::int32_t subjectId) {
    storeRowsInRoot(StagingTable::Temp, subjectId);
}
void StoreTemp1RowsInRoot(std::int32_t subjectId) {
    storeRowsInRoot(StagingTable::Temp1, subjectId);
}

void InsertAgentRows(std::int32_t subjectId) {
    insertRows(StagingTable::Agent, subjectId);
}
void InsertTempRows(std::int32_t subjectId) {
    insertRows(StagingTable::Temp, subjectId);
}
void InsertTemp1Rows(std::int32_t subjectId) {
    insertRows(StagingTable::Temp1, subjectId);
}

void DeleteTemp1Rows(std::int32_t subjectId) {
    exec("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num IN ( SELECT appl_num FROM ApplMainTemp1 )",
         {subjectId});
}

}  // namespace velt::mgr::intake
