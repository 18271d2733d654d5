#include "datamgr/editor/EditListChanges.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlCondition.h"

#include <algorithm>
#include <cctype>

namespace velt::mgr::editor {

namespace {

velt::db::Connection& conn() {
    return sharedConn().conn();
}

std::int64_t exec(const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    return conn().execute(gstrSQL, params);
}

velt::db::Variant scalar(const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    velt::db::Recordset rs(conn(), gstrSQL, params);
    return rs.eof() ? velt::db::Variant::null() : rs[0];
}

bool mentions(const std::string& text, const std::string& word) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string needle = word;
    std::transform(needle.begin(), needle.end(), needle.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(needle) != std::string::npos;
}

// The first `count` characters of a UTF-8 text.
std::string leftChars(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        pos += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    }
    return text.substr(0, std::min(pos, text.size()));
}

// The filter test of one record of the working copy. A condition on the
// priority dates reaches ApplPriority, which holds the rows of the subject
// as they were last listed: the new record is not among them, so for the
// test a private ApplPriority holds the record's own priorities.
bool passesFilter(const std::string& applNum, const std::string& filterWhere) {
    if (vbTrim(filterWhere).empty()) return true;
    const bool ownPriorities = mentions(filterWhere, "ApplPriority");
    if (ownPriorities) {
        exec("DROP TABLE IF EXISTS temp.ApplPriority");
        exec("CREATE TEMP TABLE ApplPriority (appl_num TEXT COLLATE NOCASE, priority_num TEXT COLLATE NOCASE, "
             "priority_country TEXT COLLATE NOCASE, priority_yr TEXT COLLATE NOCASE, "
             "priority_date TEXT COLLATE NOCASE)");
        velt::db::Recordset rs(conn(), "SELECT priority_nums, priority_dates FROM ApplMainTemp WHERE appl_num = ?",
                               {applNum});
        if (!rs.eof()) {
            const std::vector<std::string> nums = splitList(rs[0].isNull() ? std::string() : rs[0].toString());
            const std::vector<std::string> dates = splitList(rs[1].isNull() ? std::string() : rs[1].toString());
            for (std::size_t i = 0; i < nums.size(); ++i) {
                const std::string num = vbTrim(nums[i]);
                const std::string date = i < dates.size() ? vbTrim(dates[i]) : std::string();
                exec("INSERT INTO temp.ApplPriority VALUES (?, ?, ?, ?, ?)",
                     {applNum, num, leftChars(num, 2), leftChars(date, 4), date});
            }
        }
    }
    // The stored condition is SQL text taken from the database: one
    // expression (so that it cannot reach beyond this record), evaluated by
    // a query that can only read. It is put in parentheses, which the
    // conjunction it is stored as does not need.
    if (!velt::db::isOneExpression(filterWhere))
        throw velt::db::DbError("The stored filter condition is not one expression: " + filterWhere);
    std::int64_t count = 0;
    {
        gstrSQL = "SELECT count(*) FROM ApplMainTemp WHERE appl_num = ? AND (" + filterWhere + ")";
        velt::db::Recordset rs;
        rs.openReadOnlyQuery(conn(), gstrSQL, {applNum});
        count = rs.eof() ? 0 : rs[0].toInt64();
    }
    if (ownPriorities) exec("DROP TABLE IF EXISTS temp.ApplPriority");
    return count > 0;
}

}  // namespace

bool workingCopyHolds(const std::string& applNum) {
    return scalar("SELECT count(*) FROM TempEdit WHERE appl_num = ?", {applNum}).toInt64() > 0;
}

void PlaceNewRecord(const std::string& applNum, const std::string& filterWhere, bool showAll, EditPositions& at) {
    at.total += 1;
    const bool passes = passesFilter(applNum, filterWhere);
    if (passes) at.filtered += 1;
    exec("UPDATE ApplMainTemp SET filter_flag = ? WHERE appl_num = ?", {passes ? 1 : 0, applNum});

    const velt::db::Variant next = scalar(
        "SELECT seq_total FROM TempEdit WHERE appl_num > ? AND seq_total > 0 ORDER BY appl_num LIMIT 1", {applNum});
    const std::int32_t total = next.isNull() ? std::max(at.total, 1) : next.toInt32();
    exec("UPDATE TempEdit SET seq_total = ? WHERE appl_num = ?", {total, applNum});
    exec("UPDATE TempEdit SET seq_total = seq_total + 1 WHERE seq_total > 0 AND appl_num > ?", {applNum});

    std::int32_t filtered = 0;
    if (passes) {
        // Walking the numbers from the new one, the first filtered row is
        // near; "+" keeps SQLite from reading every filtered place instead.
        const velt::db::Variant nextFiltered = scalar(
            "SELECT seq_filter FROM TempEdit WHERE +seq_filter > 0 AND appl_num > ? ORDER BY appl_num LIMIT 1",
            {applNum});
        filtered = nextFiltered.isNull() ? std::max(at.filtered, 1) : nextFiltered.toInt32();
        exec("UPDATE TempEdit SET seq_filter = ? WHERE appl_num = ?", {filtered, applNum});
        exec("UPDATE TempEdit SET seq_filter = seq_filter + 1 WHERE seq_filter > 0 AND appl_num > ?", {applNum});
    }
    if (showAll)
        at.current = total;
    else if (passes)
        at.current = filtered;
}

void InsertNewRecord(std::int32_t rootId, std::int32_t subjectId, const RecordValues& record,
                     const MyPatentLists& lists, const std::string& filterWhere, bool showAll, EditPositions& at) {
    // A record of its own gets a rowid below every record copied from the
    // subject (whose rowids are positive), so the two never meet.
    std::string columns = "rowid,root_id,subject_id,appl_num";
    std::string marks = "(SELECT min(0, ifnull(min(rowid), 0)) - 1 FROM ApplMainTemp),?,?,?";
    velt::db::Params params{rootId, subjectId, SqlQuote(velt::db::Variant(record.applNum))};
    for (int i = 0; i < kRecordColumnCount; ++i) {
        columns += std::string(",") + kRecordColumns[i];
        marks += ",?";
        params.push_back(SqlQuote(velt::db::Variant(record.values[i])));
    }
    EditPositions next = at;
    WorkScope unit(conn());
    exec("INSERT INTO ApplMainTemp(" + columns + ") VALUES(" + marks + ")", params);
    exec("INSERT INTO TempEdit(appl_num,state) VALUES(?,2)", {record.applNum});
    PlaceNewRecord(record.applNum, filterWhere, showAll, next);
    SaveMyPatentLists(record.applNum, lists);
    unit.commit();
    at = next;
}

void DeleteFromEditList(const std::string& applNum, EditPositions& at) {
    EditPositions next = at;
    WorkScope unit(conn());
    {
        gstrSQL = "SELECT seq_total, seq_filter FROM TempEdit WHERE appl_num = ?";
        velt::db::Recordset rs(conn(), gstrSQL, {applNum});
        if (!rs.eof()) {
            const velt::db::Variant total = rs[0];
            const velt::db::Variant filtered = rs[1];
            if (!total.isNull()) {
                exec("UPDATE TempEdit SET seq_total = seq_total - 1 WHERE seq_total >= ?", {total});
                next.total -= 1;
            }
            if (!filtered.isNull()) {
                exec("UPDATE TempEdit SET seq_filter = seq_filter - 1 WHERE seq_filter >= ?", {filtered});
                next.filtered -= 1;
            }
        }
    }
    exec("UPDATE TempEdit SET seq_total = -1, seq_filter = -1, state = -1 WHERE appl_num = ?", {applNum});
    unit.commit();
    at = next;
}

void StoreDrawingFile(std::int32_t subjectId, const std::string& applNum, const std::string& path) {
    WorkScope unit(conn());
    CopyRecordToTemp(subjectId, applNum);
    exec("UPDATE ApplMainTemp SET drawing_file = ? WHERE appl_num = ?", {SqlQuote(velt::db::Variant(path)), applNum});
    unit.commit();
}

PendingEdits readPendingEdits(std::int32_t subjectId) {
    // The edit list's index of states holds the rows not at 0 only.
    gstrSQL = "SELECT coalesce(sum(t.state = 1), 0), coalesce(sum(t.state = 2), 0), "
              "coalesce(sum(t.state = -1 AND EXISTS (SELECT 1 FROM ApplMain a WHERE a.subject_id = ? "
              "AND a.appl_num = t.appl_num)), 0) FROM TempEdit t WHERE t.state IS NOT 0";
    velt::db::Recordset rs(conn(), gstrSQL, {subjectId});
    PendingEdits out;
    if (rs.eof()) return out;
    out.stored = rs[0].toInt32();
    out.added = rs[1].toInt32();
    out.deleted = rs[2].toInt32();
    return out;
}

void SaveAllIntoSubject(std::int32_t subjectId) {
    WorkScope unit(conn());
    SaveAllStatesIntoCopy(subjectId);
    StepProgress();
    SaveRecordEdits(subjectId, "Edit", CopyAfterSave::Emptied);
    unit.commit();
}

void SaveAllStatesIntoCopy(std::int32_t subjectId) {
    const std::int32_t rootId = GetRootId(subjectId);
    // Only rows not at 0 yet are rewritten: a row is rewritten whole, long
    // texts and all, and the copy starts with every state at 0.
    exec("UPDATE ApplMainTemp SET state = 0 WHERE state IS NOT 0");
    // The edit list's index of states holds the rows not at 0 only; saying
    // so lets SQLite use it.
    exec("UPDATE ApplMainTemp SET state = 1 WHERE appl_num IN ( SELECT appl_num FROM TempEdit "
         "WHERE state IS NOT 0 AND state = 1)");
    exec("UPDATE ApplMainTemp SET state = 3 WHERE appl_num IN ( SELECT appl_num FROM TempEdit "
         "WHERE state IS NOT 0 AND state = 2)");
    exec("UPDATE ApplMainTemp SET state = 2 WHERE state = 3 AND EXISTS ( SELECT 1 FROM ApplMain m WHERE "
         "m.root_id = ? AND m.appl_num = ApplMainTemp.appl_num )",
         {rootId});
    exec("INSERT INTO ApplMainTemp(rowid,root_id,subject_id,appl_num,state) "
         "SELECT a.rowid, a.root_id, a.subject_id, a.appl_num, -1 FROM TempEdit t, ApplMain a "
         "WHERE t.state IS NOT 0 AND t.state = -1 AND a.subject_id = ? AND a.appl_num = t.appl_num "
         "AND a.rowid NOT IN (SELECT rowid FROM ApplMainTemp)",
         {subjectId});
    exec("UPDATE ApplMainTemp SET state = -1 WHERE appl_num IN ( SELECT appl_num FROM TempEdit "
         "WHERE state IS NOT 0 AND state = -1)");
}

}  // namespace velt::mgr::editor
