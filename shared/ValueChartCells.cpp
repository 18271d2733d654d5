/*
 * Names saved evaluations and turns them into chart cells. A lookup gives the smallest rowid of a
 * patent's scores within a subject, and the chart reader takes a list of such rowids, resolves
 * each back to its subject and application number, and gathers the scores stored under that pair.
 * The row heads it builds can be taken apart again to recover the subject's name. The functions
 * share no state beyond the connection passed in.
 */
#include "shared/ValueChartCells.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace velt::value {

std::string valueChartRowHead(const std::string& applNum, const std::string& subjectName) {
    return applNum + " (" + subjectName + ")";
}

// For "10-1 (AB)" the separator is at 4 and the length is 9, so the name is the 9 - 4 - 3 = 2
// characters from position 6, "AB".
std::string subjectOfValueChartRowHead(const std::string& rowHead) {
    // An application number holds no " (": the first one opens the name.
    const std::size_t open = rowHead.find(" (");
    if (open == std::string::npos || rowHead.size() < open + 3 || rowHead.back() != ')') return {};
    return rowHead.substr(open + 2, rowHead.size() - open - 3);
}

std::optional<std::int64_t> savedEvaluationRow(velt::db::Connection& conn, std::int32_t subjectId,
                                               const velt::db::Variant& applNum) {
    const velt::db::Variant row =
        conn.scalar("SELECT min(rowid) FROM ValueResultLarge WHERE subject_id = ? AND appl_num = ?", {subjectId, applNum});
    // min() over no matching rows still returns one row, holding NULL, so a null here means that
    // no score is saved.
    if (row.isNull() || row.isEmpty()) return std::nullopt;
    return row.toInt64();
}

std::vector<ValueChartCell> readSavedValueChart(velt::db::Connection& conn, const std::vector<std::int64_t>& evaluations) {
    // One read of the file as it stood at its first statement: another
    // program saving an evaluation meanwhile cannot mix its scores with the
    // ones named.
    velt::db::Transaction read(conn);
    std::vector<ValueChartCell> cells;
    {
        velt::db::Recordset rs(conn, "SELECT item_id, item_name FROM ValueLargeItem ORDER BY rowid");
        for (; !rs.eof(); rs.moveNext()) cells.push_back({0, rs.field(0).toInt64(), rs.field(1)});
    }
    std::int64_t row = 0;
    for (const std::int64_t evaluation : evaluations) {
        // Counted up before use, so the first evaluation gets row 1 and row 0 stays with the group
        // names.
        ++row;
        // The count tells a subject missing from the tree (0) from one whose name is NULL; the
        // name alone would be NULL in both cases.
        velt::db::Recordset pair(conn,
                                 "SELECT r.subject_id, r.appl_num, (SELECT count(*) FROM ArcSubjectTree t "
                                 "WHERE t.subject_id = r.subject_id), (SELECT t.subject_name FROM ArcSubjectTree t "
                                 "WHERE t.subject_id = r.subject_id) FROM ValueResultLarge r WHERE r.rowid = ?",
                                 {evaluation});
        if (pair.eof())
            throw velt::db::DbError(
                "차트에 넣을 평가를 그사이 다른 곳에서 다시 저장하거나 지웠습니다. 차트를 다시 요청하십시오.");
        const velt::db::Variant subjectId = pair.field(0);
        const velt::db::Variant applNum = pair.field(1);
        if (pair.field(2).toInt64() < 1)
            throw velt::db::DbError("차트에 넣을 특허(" + (applNum.isNull() ? std::string() : applNum.toString()) +
                                    ")의 주제를 다른 곳에서 삭제했습니다. 삭제된 주제의 특허는 차트에 넣지 않습니다.");
        const velt::db::Variant subjectName = pair.field(3);
        pair.close();
        cells.push_back({row, 0,
                         velt::db::Variant(valueChartRowHead(applNum.isNull() ? std::string() : applNum.toString(),
                                                             subjectName.isNull() ? std::string() : subjectName.toString()))});
        velt::db::Recordset rs(conn,
                               "SELECT item_id, value_int FROM ValueResultLarge WHERE subject_id = ? AND "
                               "appl_num = ? ORDER BY rowid",
                               {subjectId, applNum});
        for (; !rs.eof(); rs.moveNext()) cells.push_back({row, rs.field(0).toInt64(), rs.field(1)});
    }
    // Only SELECTs ran, so rolling back discards nothing and just ends the read.
    read.rollback();
    return cells;
}

}  // namespace velt::value
