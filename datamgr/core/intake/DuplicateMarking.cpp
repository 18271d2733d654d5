/*
 * Reduces a filled staging table to one row per application number and marks how each number
 * relates to the stored patents. The state column carries the result from statement to statement,
 * so their order matters: -1 is a repeated number not yet settled, and the rows left end as 1
 * (held by the subject), 2 (held only elsewhere in its tree) or 3 (new to the tree). No
 * transaction is opened here; AnalyseJob calls this inside its own.
 */
#include "datamgr/core/intake/DuplicateMarking.h"

#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/PumpEvents.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/intake/IntakeSql.h"

namespace velt::mgr::intake {

std::string duplicateReport(const std::string& subjectName, const std::string& list) {
    std::string text = LoadResString(1305);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, subjectName);
    return text + ":" + list;
}

// Ten rows, one without a number and one number present three times, give collected 10, invalid 1
// and selfDuplicates 2; alreadyHeld and newToSubject share the other 7.
BatchCounts MarkStagedBatch(StagingTable table, std::int32_t subjectId, std::int32_t rootId,
                            const std::string& subjectName) {
    // The five steps of 20 add up to 100; an empty batch returns before the first.
    const bool general = table != StagingTable::Agent;
    auto sql = [table](const char* text) { return withTable(text, table); };
    BatchCounts c;

    c.collected = count(sql("SELECT count(*) FROM {T}"));
    if (c.collected == 0) return c;
    if (general) StepProgressBy(20);

    c.invalid = count(sql("SELECT count(*) FROM {T} WHERE appl_num IS NULL OR Len(Trim(appl_num)) < 1"));
    if (c.invalid > 0) exec(sql("DELETE FROM {T} WHERE appl_num IS NULL OR Len(Trim(appl_num)) < 1"));

    // Every copy is marked, the one to be kept included, so that the report below shows the full
    // count.
    exec(
        sql("UPDATE {T} SET state = -1 "
            "WHERE appl_num IN (SELECT appl_num FROM {T} GROUP BY appl_num HAVING count(*) > 1)"));
    if (general) StepProgressBy(20);

    // Numbers with equal counts come in number order, so the report reads
    // the same every time.
    std::string list;
    {
        velt::db::Recordset rs;
        openRows(rs,
                 sql("SELECT appl_num, count(*) FROM {T} WHERE state = -1 "
                     "GROUP BY appl_num ORDER BY count(*) DESC, appl_num"),
                 {}, velt::db::CursorType::ForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            list += textOf(rs.field(0)) + "(" + rs.field(1).toString() + ")/";
            if (general) PumpEvents();
        }
    }
    if (!list.empty()) {
        exec("DELETE FROM MessageTable");
        exec("INSERT INTO MessageTable(id,type,message) VALUES(0,0,?)", {SqlQuote(duplicateReport(subjectName, list))});
        c.duplicatesReported = true;
    }

    // The copy with the lowest seq survives: of seq 4, 9 and 12, row 4 gets state 3 and the other
    // two are counted and deleted.
    exec(
        sql("UPDATE {T} SET state = 3 "
            "WHERE seq IN ( SELECT MIN(seq) FROM {T} WHERE state = -1 GROUP BY appl_num )"));
    if (general) StepProgressBy(20);
    c.selfDuplicates = count(sql("SELECT count(*) FROM {T} WHERE state = -1"));
    exec(sql("DELETE FROM {T} WHERE state = -1"));

    // Only rows whose state changes are written (a row is rewritten whole,
    // its long texts included).
    exec(sql("UPDATE {T} SET state = 3 WHERE state IS NOT 3"));
    // EXISTS probes the tree's index per staged row instead of collecting
    // every number of the tree first.
    exec(sql("UPDATE {T} SET state = 2 "
             "WHERE EXISTS ( SELECT 1 FROM ApplMain m WHERE m.root_id = ? AND m.appl_num = {T}.appl_num )"),
         {rootId});
    if (general) StepProgressBy(20);
    // The subject's rows belong to the tree, so only rows already at 2 can drop to 1.
    exec(sql("UPDATE {T} SET state = 1 WHERE state = 2 "
             "AND EXISTS ( SELECT 1 FROM ApplMain m WHERE m.root_id = ? AND m.subject_id = ? "
             "AND m.appl_num = {T}.appl_num )"),
         {rootId, subjectId});
    if (general) StepProgressBy(20);

    c.alreadyHeld = count(sql("SELECT count(*) FROM {T} WHERE state = 1"));
    c.newToSubject = count(sql("SELECT count(*) FROM {T} WHERE state = 2 OR state = 3"));
    return c;
}

}  // namespace velt::mgr::intake
