/*
 * Writes, reads and lists saved evaluations on a connection the caller owns. Rows are keyed by
 * subject id and application number, and the number takes the same conversion before a save as
 * before a lookup, so the two meet on the same stored form. A save replaces the pair's rows in
 * three tables as one unit, and a load gathers them again from those tables. The restore list also
 * needs the connection's temp SubjectAppl to be filled beforehand.
 */
#include "value/engine/EvaluationStore.h"

#include "platform/db/Recordset.h"
#include "shared/ValueChartCells.h"
#include "value/engine/ValueNumbers.h"

namespace velt::value {

namespace {

using velt::db::Variant;

// The stored form of an application number: trimmed, Null when empty.
Variant applNumValue(const std::string& applNum) {
    // Save and lookup must both come through here: " A-1 " and "A-1" then name the same
    // evaluation. In SQL an equals test against Null matches no row, so a lookup with an empty
    // number finds nothing.
    return SqlQuoteValue(applNum);
}

// Fields are taken by position, so the statement must select item id, value and weight in that
// order and take the subject and number as its two parameters.
std::vector<StoredItem> readItems(velt::db::Connection& conn, const char* sql, std::int32_t subjectId,
                                  const Variant& applNum) {
    velt::db::Recordset rs(conn, sql, {subjectId, applNum});
    std::vector<StoredItem> out;
    for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0), rs.field(1), rs.field(2)});
    return out;
}

}  // namespace

void saveEvaluation(velt::db::Connection& conn, const EvaluationRecord& record) {
    const Variant applNum = applNumValue(record.applNum);
    // Opened before the first delete, so a statement that throws midway never reaches the commit
    // and the old rows survive.
    velt::db::Transaction tx(conn);
    conn.execute("DELETE FROM ValueResultSmall WHERE subject_id = ? AND appl_num = ?", {record.subjectId, applNum});
    // Item ids count from 1 and the arrays from 0: criterion 18 is scores[17]. The ascending order
    // matters too, because loadEvaluation returns rows by rowid.
    for (int n = 1; n <= kCriterionCount; ++n)
        conn.execute(
            "INSERT INTO ValueResultSmall (subject_id, appl_num, item_id, value_int, value_int_weight) "
            "VALUES (?, ?, ?, ?, ?)",
            {record.subjectId, applNum, n, record.scores[n - 1], record.weights[n - 1]});
    conn.execute("DELETE FROM ValueResultLarge WHERE subject_id = ? AND appl_num = ?", {record.subjectId, applNum});
    for (int k = 1; k <= kGroupCount; ++k)
        conn.execute(
            "INSERT INTO ValueResultLarge (subject_id, appl_num, item_id, value_int, value_int_weight) "
            "VALUES (?, ?, ?, ?, ?)",
            {record.subjectId, applNum, k, record.groupScores[k - 1], record.groupWeights[k - 1]});
    // Deleting and inserting, not updating, gives the row a new rowid. Saving the oldest of rows
    // 1, 2 and 3 again makes it row 4, so it moves to the end of the restore list.
    conn.execute("DELETE FROM ValueHistory WHERE subject_id = ? AND appl_num = ?", {record.subjectId, applNum});
    conn.execute(
        "INSERT INTO ValueHistory (subject_id, appl_num, evaluator, comment, opinion, total) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {record.subjectId, applNum, SqlQuoteValue(record.evaluator), SqlQuoteValue(record.comment),
         SqlQuoteValue(record.opinion), record.total});
    tx.commit();
}

StoredEvaluation loadEvaluation(velt::db::Connection& conn, std::int32_t subjectId, const std::string& applNum) {
    const Variant number = applNumValue(applNum);
    StoredEvaluation out;
    {
        velt::db::Recordset rs(conn,
                               "SELECT evaluator, comment, opinion, total FROM ValueHistory "
                               "WHERE subject_id = ? AND appl_num = ? ORDER BY rowid",
                               {subjectId, number});
        // No row leaves history empty, but the criteria and groups are still read.
        if (!rs.eof()) out.history = StoredHistory{rs.field(0), rs.field(1), rs.field(2), rs.field(3)};
    }
    out.criteria = readItems(conn,
                             "SELECT item_id, value_int, value_int_weight FROM ValueResultSmall "
                             "WHERE subject_id = ? AND appl_num = ? ORDER BY rowid",
                             subjectId, number);
    out.groups = readItems(conn,
                           "SELECT item_id, value_int, value_int_weight FROM ValueResultLarge "
                           "WHERE subject_id = ? AND appl_num = ? ORDER BY rowid",
                           subjectId, number);
    return out;
}

// An evaluation whose subject is not in ArcSubjectTree drops out through the join, and an empty
// SubjectAppl gives an empty list.
std::vector<RestoreEntry> listRestorable(velt::db::Connection& conn) {
    // A pair is listed once even when SubjectAppl holds its number twice.
    velt::db::Recordset rs(conn,
                           "SELECT a.subject_id, c.subject_name, a.appl_num FROM ValueHistory a, ArcSubjectTree c "
                           "WHERE a.subject_id = c.subject_id AND EXISTS (SELECT 1 FROM temp.SubjectAppl b "
                           "WHERE b.subject_id = a.subject_id AND b.appl_num = a.appl_num) ORDER BY a.rowid");
    std::vector<RestoreEntry> out;
    for (; !rs.eof(); rs.moveNext()) {
        const Variant& name = rs.field(1);
        const Variant& number = rs.field(2);
        out.push_back({rs.field(0).toInt32(), name.isNull() ? std::string() : name.toString(),
                       number.isNull() ? std::string() : number.toString()});
    }
    return out;
}

bool hasSavedGroupScores(velt::db::Connection& conn, std::int32_t subjectId, const std::string& applNum) {
    return conn.scalar("SELECT count(*) FROM ValueResultLarge WHERE subject_id = ? AND appl_num = ?",
                       {subjectId, applNumValue(applNum)})
               .toInt64() > 0;
}

std::optional<std::int64_t> savedEvaluationName(velt::db::Connection& conn, std::int32_t subjectId,
                                                const std::string& applNum) {
    return savedEvaluationRow(conn, subjectId, applNumValue(applNum));
}

}  // namespace velt::value
