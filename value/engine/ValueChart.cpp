#include "value/engine/ValueChart.h"

#include "platform/db/Recordset.h"
#include "shared/ValueChartCells.h"
#include "value/engine/ValueNumbers.h"
#include "value/engine/ValueQueries.h"

#include <stdexcept>

namespace velt::value {

namespace {

std::string textOf(const velt::db::Variant& v) {
    return v.isNull() || v.isEmpty() ? std::string() : v.toString();
}

}  // namespace

std::vector<ComparisonRow> listComparison(velt::db::Connection& conn, bool subjectChosen) {
    // Stored evaluations are listed from the start of a run, not only once a
    // subject has filled the working tables.
    const char* sql =
        subjectChosen
            ? "SELECT a.subject_id, b.subject_name, a.appl_num, c.title, a.evaluator, a.comment, "
              "a.total FROM ValueHistory a, ArcSubjectTree b, temp.ApplInfo c "
              "WHERE a.subject_id = b.subject_id AND a.appl_num = c.appl_num "
              "ORDER BY a.rowid, c.rowid"
            : "SELECT a.subject_id, b.subject_name, a.appl_num, (SELECT m.title FROM main.ApplMain m "
              "WHERE m.subject_id = a.subject_id AND m.appl_num = a.appl_num ORDER BY m.rowid LIMIT 1), "
              "a.evaluator, a.comment, a.total FROM ValueHistory a, ArcSubjectTree b "
              "WHERE a.subject_id = b.subject_id AND EXISTS (SELECT 1 FROM main.ApplMain m "
              "WHERE m.subject_id = a.subject_id AND m.appl_num = a.appl_num) ORDER BY a.rowid";
    velt::db::Recordset rs(conn, sql);
    std::vector<ComparisonRow> out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.field(0).toInt32(), textOf(rs.field(1)), textOf(rs.field(2)), textOf(rs.field(3)),
                       textOf(rs.field(4)), textOf(rs.field(5)), storedNumberText(rs.field(6))});
    return out;
}

void writeValueChart(velt::db::Connection& conn, const std::vector<ChartPatent>& patents) {
    velt::db::Transaction tx(conn);
    // A subject another program deleted meanwhile (its patents and
    // evaluations may still be listed here) gets no chart: the main program
    // would be asked to show a chart of a subject that is gone.
    std::vector<std::string> subjectNames;
    for (const ChartPatent& patent : patents) {
        const velt::db::Variant name =
            conn.scalar("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {patent.subjectId});
        if (name.isEmpty())
            throw std::runtime_error("차트에 넣을 특허(" + patent.applNum +
                                     ")의 주제를 다른 곳에서 삭제했습니다. 삭제된 주제의 특허는 차트에 넣지 않습니다.");
        subjectNames.push_back(textOf(name));
    }
    conn.execute("DELETE FROM CHT100");
    conn.execute("INSERT INTO CHT100 (row, col, val) SELECT 0, item_id, item_name FROM ValueLargeItem ORDER BY rowid");
    std::int64_t row = 0;
    for (const ChartPatent& patent : patents) {
        ++row;
        const velt::db::Variant applNum = SqlQuoteValue(patent.applNum);
        // The legend names the subject too: one patent evaluated in two
        // subjects of the chart is two entries that must read apart.
        conn.execute("INSERT INTO CHT100 (row, col, val) VALUES (?, 0, ?)",
                     {row, velt::db::Variant(valueChartRowHead(textOf(applNum),
                                                               subjectNames[static_cast<std::size_t>(row - 1)]))});
        velt::db::Recordset rs(conn,
                               "SELECT item_id, value_int FROM ValueResultLarge WHERE subject_id = ? AND "
                               "appl_num = ? ORDER BY rowid",
                               {patent.subjectId, applNum});
        // Scores go in as the score boxes show them ("4", "3.5").
        for (; !rs.eof(); rs.moveNext())
            conn.execute("INSERT INTO CHT100 (row, col, val) VALUES (?, ?, ?)",
                         {row, rs.field(0), storedNumberText(rs.field(1))});
    }
    tx.commit();
}

}  // namespace velt::value
