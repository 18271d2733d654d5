#include "datamgr/navigator/NavigatorRecords.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/Recordset.h"
#include "platform/db/Savepoint.h"
#include "platform/text/Utf8.h"
#include "shared/PatentFields.h"

#include <array>
#include <limits>

namespace velt::mgr::navigator {

namespace {

using velt::fields::kPatentFields;
using velt::fields::patentField;

constexpr int kKindField = 5;
// Fields from this one on show their value behind one blank.
constexpr int kFirstIndentedField = 10;

velt::db::Connection& conn() {
    return sharedConn().conn();
}

std::int64_t exec(const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    return conn().execute(gstrSQL, params);
}

// The first `count` characters of a UTF-8 text (a bad byte counts as one).
std::string leftChars(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += velt::text::readUtf8(text, pos).length;
    return text.substr(0, pos);
}

const char* countryColumnOf(int field) {
    for (const auto& entry : velt::fields::kNumberCountries)
        if (entry.number == field) return entry.countryColumn;
    return nullptr;
}

}  // namespace

void createOrderList() {
    exec("DROP TABLE IF EXISTS temp.NavigatorOrder");
    exec("CREATE TEMP TABLE NavigatorOrder (pos INTEGER PRIMARY KEY, src INTEGER, appl_num TEXT COLLATE NOCASE)");
}

void dropOrderList() noexcept {
    try {
        conn().execute("DROP TABLE IF EXISTS temp.NavigatorOrder");
    } catch (...) {
        // Gone with the connection at the latest; the next Load drops it first.
    }
}

std::string orderQuery(View view, int sortField, const std::string& direction) {
    const velt::fields::PatentField* sortBy = patentField(sortField);
    if (!sortBy) sortBy = patentField(1);
    // The key is never edited, so the subject's index gives its order; any
    // other field is read from the working copy where the record was edited
    // (a copied record of the same rowid and number: another tool that laid
    // ApplMain out again since the copy was taken moved the records under
    // other rowids, and another record's edits or mark must not reach this
    // one).
    const std::string column = sortBy->column;
    const std::string sortValue =
        sortBy->number == 1 ? "a.appl_num"
                            : "CASE WHEN e.rowid IS NULL THEN a." + column + " ELSE e." + column + " END";
    std::string sql =
        "SELECT a.rowid, a.appl_num FROM ApplMain a LEFT JOIN ApplMainTemp e ON e.rowid = a.rowid "
        "AND e.appl_num = a.appl_num "
        "WHERE a.subject_id = ?1 AND (e.rowid IS NULL OR e.state >= 0)";
    // The filter marks are read through the subject's index of them, not
    // from the records.
    if (view == View::Filtered)
        sql += " AND a.rowid IN (SELECT rowid FROM ApplMain WHERE subject_id = ?1 AND filter_flag = 1)";
    sql += " ORDER BY " + sortValue + " COLLATE NOCASE" + (direction == kDescending ? " DESC" : " ASC") + ", a.rowid";
    return sql;
}

std::int32_t fillOrderList(std::int32_t subjectId, View view, int sortField, const std::string& direction) {
    velt::db::Savepoint unit(conn(), "navigator_order");
    exec("DELETE FROM NavigatorOrder");
    const std::int64_t rows =
        exec("INSERT INTO NavigatorOrder(src, appl_num) " + orderQuery(view, sortField, direction), {subjectId});
    if (rows > std::numeric_limits<std::int32_t>::max() - 1)
        throw VbError(6, "Overflow: too many records for one grid");
    unit.release();
    return static_cast<std::int32_t>(rows);
}

namespace {

// The edited numbers' rows in the subject with their filter marks, in
// number order, as one text.
std::string marksOf(std::int32_t subjectId, const std::string& numbers) {
    const velt::db::Variant marks = conn().scalar(
        "SELECT group_concat(appl_num || char(9) || ifnull(filter_flag, ''), char(10)) FROM (SELECT appl_num, "
        "filter_flag FROM ApplMain WHERE subject_id = ?1 AND appl_num IN (SELECT value FROM json_each(?2)) "
        "ORDER BY appl_num, rowid)",
        {subjectId, numbers});
    return marks.isNull() || marks.isEmpty() ? std::string() : marks.toString();
}

}  // namespace

EditsToSave editsToSave(std::int32_t subjectId) {
    EditsToSave edits;
    edits.numbers = conn()
                        .scalar(
                            "SELECT json_group_array(appl_num) FROM (SELECT DISTINCT appl_num FROM ApplMainTemp "
                            "WHERE state > 0)")
                        .toString();
    edits.records = conn().scalar("SELECT count(DISTINCT appl_num) FROM ApplMainTemp WHERE state <> 0").toInt64();
    edits.deletedOrAdded =
        conn().scalar("SELECT count(*) FROM ApplMainTemp WHERE state < 0 OR state > 1").toInt64() > 0;
    edits.marks = marksOf(subjectId, edits.numbers);
    return edits;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
bool followSavedEdits(std::int32_t subjectId, int sortField, const EditsToSave& edits, const std::set<int>& rows) {
    const velt::fields::PatentField* sortBy = patentField(sortField);
    if (sortBy && sortBy->number != 1) return false;
    if (edits.deletedOrAdded || marksOf(subjectId, edits.numbers) != edits.marks) return false;
    // A number of two rows keeps its rows' order by row number, which the
    // new rows change.
    if (conn()
            .scalar("SELECT count(*) FROM (SELECT appl_num FROM ApplMain WHERE subject_id = ?1 AND appl_num IN "
                    "(SELECT value FROM json_each(?2)) GROUP BY appl_num HAVING count(*) > 1)",
                    {subjectId, edits.numbers})
            .toInt64() > 0)
        return false;
    std::string positions = "[";
    for (int row : rows) positions += (positions.size() > 1 ? "," : "") + std::to_string(row);
    positions += "]";
    velt::db::Savepoint unit(conn(), "navigator_order");
    // The written rows are found by their positions: the list has no index
    // of numbers, and a pass over it would cost what the subject's size
    // does.
    exec(
        "UPDATE NavigatorOrder SET src = (SELECT m.rowid FROM ApplMain m WHERE m.subject_id = ?1 AND m.appl_num = "
        "NavigatorOrder.appl_num) WHERE pos IN (SELECT value FROM json_each(?3)) AND appl_num IN "
        "(SELECT value FROM json_each(?2))",
        {subjectId, edits.numbers, positions});
    // Every edited number took the row the subject holds now (the subject
    // holds one row of each, and the list names each once).
    if (conn()
            .scalar("SELECT count(DISTINCT appl_num) = json_array_length(?1) FROM NavigatorOrder WHERE pos IN "
                    "(SELECT value FROM json_each(?2)) AND appl_num IN (SELECT value FROM json_each(?1)) AND src IS "
                    "NOT NULL",
                    {edits.numbers, positions})
            .toInt64() == 0)
        return false;
    unit.release();
    return true;
}
VELT_GCC12_FALSE_ALARMS_END

std::string_view cellText(int field, std::string_view stored, std::string& buffer) {
    if (stored.empty()) return stored;
    if (field == kKindField) {
        for (const auto& kind : velt::fields::kPatentKinds)
            if (stored == kind.code) return buffer = LoadResString(kind.nameId);
        return stored;
    }
    if (field < kFirstIndentedField) return stored;
    buffer.assign(1, ' ');
    buffer.append(stored);
    return buffer;
}

std::string cellText(int field, const velt::db::Variant& value) {
    if (value.isNull() || value.isEmpty()) return {};
    const std::string stored = value.toString();
    std::string buffer;
    return std::string(cellText(field, stored, buffer));
}

CellWrite cellWrite(int field, const std::string& applNum, const std::string& text) {
    const velt::fields::PatentField* target = patentField(field);
    if (!target || field == 1) return {};
    const velt::db::Variant key = applNum.empty() ? velt::db::Variant::null() : velt::db::Variant(applNum);
    if (field == kKindField) {
        for (const auto& kind : velt::fields::kPatentKinds)
            if (text == LoadResString(kind.nameId))
                return {"UPDATE ApplMainTemp SET state = 1, patent_class = ? WHERE appl_num = ?", {kind.code, key}};
        return {"UPDATE ApplMainTemp SET state = 1, patent_class = ? WHERE appl_num = ?", {SqlQuote(text), key}};
    }
    if (const char* country = countryColumnOf(field)) {
        return {std::string("UPDATE ApplMainTemp SET state = 1, ") + country + " = ?, " + target->column +
                    " = ? WHERE appl_num = ?",
                {SqlQuote(leftChars(vbTrim(text), 2)), SqlQuote(text), key}};
    }
    return {std::string("UPDATE ApplMainTemp SET state = 1, ") + target->column + " = ? WHERE appl_num = ?",
            {SqlQuote(text), key}};
}

void writeCell(std::int32_t subjectId, int field, const std::string& applNum, const std::string& text) {
    const CellWrite write = cellWrite(field, applNum, text);
    if (write.sql.empty()) return;
    if (CopyRecordToTemp(subjectId, applNum) == 0 || exec(write.sql, write.params) == 0)
        throw VbError(5, "출원번호 \"" + applNum + "\"의 데이터를 찾지 못해 저장하지 못했습니다.");
}

void markRecordDeleted(std::int32_t subjectId, const std::string& applNum) {
    MarkRecordDeletedInTemp(subjectId, applNum);
}

void markShownDeleted(std::int32_t subjectId) {
    // The rows the copy lacks join it with their keys only; rows it holds
    // (edited ones) keep their edits and take the mark. The records are
    // found by the numbers the list shows, never by its rowids: another tool
    // that laid ApplMain out again since the list was filled moved the
    // records under other rowids, and a rowid of the list may now hold a
    // record the view hides. A deletion leaves the subject by number anyway.
    // A number the copy lacks joins it under its rowid, or, where the copy
    // holds that rowid for another number's record (copied before the
    // move), under a rowid below every one, as a record of the dialog's own
    // would: the mark is all it carries.
    exec("INSERT INTO ApplMainTemp(rowid,root_id,subject_id,appl_num,state) "
         "SELECT CASE WHEN x.taken THEN x.low - x.n ELSE x.id END, x.root_id, x.subject_id, x.appl_num, -1 FROM "
         "(SELECT a.rowid AS id, a.root_id, a.subject_id, a.appl_num, "
         "a.rowid IN (SELECT rowid FROM ApplMainTemp) AS taken, row_number() OVER (ORDER BY a.rowid) AS n, "
         "(SELECT min(0, ifnull(min(rowid), 0)) FROM ApplMainTemp) AS low FROM ApplMain a "
         "WHERE a.subject_id = ?1 AND a.appl_num IN (SELECT appl_num FROM NavigatorOrder) "
         "AND a.appl_num NOT IN (SELECT appl_num FROM ApplMainTemp WHERE appl_num IS NOT NULL)) x",
         {subjectId});
    exec("UPDATE ApplMainTemp SET state = -1 WHERE state >= 0 AND appl_num IN (SELECT appl_num FROM NavigatorOrder)");
}

std::vector<std::string> codesOf(std::int32_t rootId, int kind) {
    static constexpr std::array<const char*, 3> kTables = {"CodeImportance", "CodeTech", "CodeValue"};
    std::vector<std::string> codes;
    if (kind < 0 || kind >= static_cast<int>(kTables.size())) return codes;
    gstrSQL = std::string("SELECT code FROM ") + kTables[static_cast<std::size_t>(kind)] +
              " WHERE root_id = ? ORDER BY rowid";
    velt::db::Recordset rs(conn(), gstrSQL, {rootId});
    for (; !rs.eof(); rs.moveNext()) codes.push_back(rs.field(0).isNull() ? std::string() : rs.field(0).toString());
    return codes;
}

EditUnit::EditUnit() : velt::db::Savepoint(conn(), "navigator_edit") {}

}  // namespace velt::mgr::navigator
