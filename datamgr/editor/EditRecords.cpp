/*
 * Fills TempEdit with the places of a subject's patents, then reads and writes single records by
 * way of it. A position is looked up in TempEdit, and the record behind it comes from ApplMainTemp
 * when that holds the number, else from the subject's ApplMain. A write goes the other way: the
 * record is brought into ApplMainTemp, updated there and marked in TempEdit. BuildEditList has to
 * run before reads by position, which find nothing while TempEdit is empty. The My Patent lists
 * stand apart, in four tables keyed by the patent's number.
 */
#include "datamgr/editor/EditRecords.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/db/Recordset.h"

namespace velt::mgr::editor {

namespace {

velt::db::Connection& conn() {
    return sharedConn().conn();
}

// Leaves the statement in the shared gstrSQL before running it, so after a failure that global
// still holds the text that failed.
std::int64_t exec(const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    return conn().execute(gstrSQL, params);
}

// Puts a bar between items only, so no items and one empty item both give an empty text.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '|';
        out += items[i];
    }
    return out;
}

struct SideTable {
    const char* name;
    bool twoItems;
};
// The two-item tables stand first, in the order cost, status, agent: SaveMyPatentLists and
// readMyPatentLists use the index in this table to pick from an array of three list pointers. A
// further two-item table needs its list at the same index in both arrays.
constexpr SideTable kSideTables[] = {
    {"MyPatentCost", true}, {"MyPatentStatus", true}, {"MyPatentAgent", true}, {"MyPatentEtc", false}};

}  // namespace

// Entry i names the column that receives values[i] of a RecordValues, so a change of order here
// must be made in whatever fills those values too. The names go into the SQL text as they stand.
const std::array<const char*, kRecordColumnCount> kRecordColumns = {
    "title",          "appl_date",       "appl_country",      "public_num",     "public_date",    "public_country",
    "anno_num",       "anno_date",       "anno_country",      "reg_num",        "reg_date",       "reg_country",
    "patent_class",   "code_importance", "code_tech",         "code_value",     "inventors",      "inventors_country",
    "assignees",      "assignees_country", "priority_nums",   "priority_dates", "families",       "ipc",
    "fis",            "uscodes",         "citations",         "abstract",       "review_comment", "claim_scope",
    "keyword",        "valid_thru",      "drawing_file"};

// ------------------------------------------------------------- edit list

EditCounts BuildEditList(std::int32_t subjectId, const std::function<void()>& stepProgress) {
    EditCounts counts;
    exec("DELETE FROM TempEdit");
    // Positions in application-number order (the column compares without
    // regard to case); equal numbers keep the order they were stored in.
    // The numbers come from the subject's index of them, in that order, and
    // the filter marks from its index of those, so no record is read. The
    // places are counted as the rows come from the index: numbering them by
    // window functions made the database buffer every row once more, which
    // cost more than the rest of the list.
    gstrSQL =
        "INSERT INTO TempEdit(appl_num,seq_total,seq_filter,state) "
        "SELECT a.appl_num, ordered_place(0, a.appl_num, a.rowid, 1), "
        "ordered_place(1, a.appl_num, a.rowid, a.rowid IN (SELECT rowid FROM ApplMain WHERE subject_id = ?1 "
        "AND filter_flag > 0)), 0 FROM ApplMain a WHERE a.subject_id = ?1 "
        "ORDER BY a.appl_num COLLATE NOCASE, a.rowid";
    bool placed = conn().executeInOrder(gstrSQL, {subjectId}).has_value();
    // count(seq_filter) skips NULLs and so counts the passing records only. Five records with two
    // passing must read 5, 2, 5, 2; a maximum that differs from its count sends the list to the
    // second way below. A subject without patents gives NULL maxima, taken as 0.
    velt::db::Recordset rs(conn(), "SELECT count(*), count(seq_filter), max(seq_total), max(seq_filter) FROM TempEdit");
    // Every place given once, the last the count: otherwise (a database
    // that sorted the rows after they were numbered, the index gone) the
    // window functions number them after the sort.
    placed = placed && rs[0].toInt64() == (rs[2].isNull() ? 0 : rs[2].toInt64()) &&
             rs[1].toInt64() == (rs[3].isNull() ? 0 : rs[3].toInt64());
    if (!placed) {
        // The recordset reads TempEdit, so it is closed before the table is emptied and refilled,
        // and opened again on the new rows for the counts.
        rs.close();
        exec("DELETE FROM TempEdit");
        // The running sum of passes numbers the filtered records: passes of 1, 0, 1 sum to 1, 1,
        // 2, and the CASE keeps 1, NULL, 2. The rowid as second key gives equal numbers a fixed
        // order.
        exec(
            "INSERT INTO TempEdit(appl_num,seq_total,seq_filter,state) "
            "SELECT appl_num, ROW_NUMBER() OVER w, CASE WHEN passes THEN SUM(passes) OVER w END, 0 FROM ("
            "SELECT a.appl_num, a.rowid AS rid, a.rowid IN (SELECT rowid FROM ApplMain WHERE subject_id = ?1 "
            "AND filter_flag > 0) AS passes FROM ApplMain a WHERE a.subject_id = ?1) "
            "WINDOW w AS (ORDER BY appl_num COLLATE NOCASE, rid ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
            "ORDER BY appl_num COLLATE NOCASE, rid",
            {subjectId});
        rs.open(conn(), "SELECT count(*), count(seq_filter) FROM TempEdit");
    }
    counts.total = rs[0].toInt32();
    counts.filtered = rs[1].toInt32();
    // Two patents give 0.4, rounded to 0, and no progress call; three give 0.6, rounded to 1, and
    // the four calls. They come after the list is complete, and stepProgress must hold a function
    // whenever the step is above 0.
    const std::int32_t step = static_cast<std::int32_t>(roundHalfEven(counts.total / 5.0));
    if (step > 0)
        for (int i = 0; i < 4; ++i) stepProgress();
    return counts;
}

// The row stored first decides when a subject has several; no row and a NULL condition both read
// as empty.
std::string readFilterWhere(std::int32_t subjectId) {
    velt::db::Recordset rs(conn(), "SELECT where_syntax FROM FilterItemInfo WHERE subject_id = ? ORDER BY rowid",
                           {subjectId});
    if (rs.eof() || rs[0].isNull()) return {};
    return rs[0].toString();
}

// ----------------------------------------------------------------- lists

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    if (vbTrim(text).empty()) return items;
    std::size_t start = 0;
    // Each bar ends an entry, so n bars give n + 1 entries and empty ones keep their place:
    // "a||b|" gives "a", "", "b", "".
    for (;;) {
        const std::size_t bar = text.find('|', start);
        items.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return items;
}

// Both lists grow together, so entry i of one belongs to entry i of the other. Rows (US, 1),
// (blank, 2), (KR, blank) give "US|KR" and "1|".
JoinedList joinList(const GridRows& rows) {
    std::vector<std::string> list;
    std::vector<std::string> parallel;
    for (const auto& [first, second] : rows) {
        std::string entry = vbTrim(first);
        if (entry.empty()) continue;
        list.push_back(std::move(entry));
        parallel.push_back(vbTrim(second));
    }
    return {joined(list), joined(parallel)};
}

// Applies the same trimmed test as joinList, so a reported row is one that joinList leaves out;
// rows blank in both columns are passed over.
int rowWithoutEntry(const GridRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (vbTrim(rows[i].first).empty() && !vbTrim(rows[i].second).empty()) return static_cast<int>(i) + 1;
    return 0;
}

// ------------------------------------------------------------ the record

void SaveShownRecord(std::int32_t subjectId, const RecordValues& record, const MyPatentLists& lists,
                     const RecordWrite& how) {
    std::string sql = "UPDATE ApplMainTemp SET ";
    velt::db::Params params;
    for (int i = 0; i < kRecordColumnCount; ++i) {
        sql += std::string(i > 0 ? ", " : "") + kRecordColumns[i] + " = ?";
        const velt::db::Variant value(record.values[i]);
        params.push_back(how.quote ? how.quote(value) : SqlQuote(value));
    }
    sql += " WHERE appl_num = ?";
    // The placeholders bind by position: the 33 values first, the number for the WHERE last.
    params.push_back(velt::db::Variant(record.applNum));

    WorkScope unit(conn());
    // Must come before the UPDATE, which would match no row while ApplMainTemp lacks the record.
    CopyRecordToTemp(subjectId, record.applNum);
    exec(sql, params);
    exec("UPDATE TempEdit SET state = 1 WHERE appl_num = ?", {record.applNum});
    if (how.myPatentLists) SaveMyPatentLists(record.applNum, lists);
    unit.commit();
}

void SaveMyPatentLists(const std::string& applNum, const MyPatentLists& lists) {
    WorkScope unit(conn());
    const GridRows* twoItemLists[] = {&lists.cost, &lists.status, &lists.agent};
    int i = 0;
    for (const SideTable& table : kSideTables) {
        // The old rows go first, so an emptied list ends with no rows. The inserts below give no
        // seq, by which readMyPatentLists sorts, so they must run in list order.
        exec(std::string("DELETE FROM ") + table.name + " WHERE appl_num = ?", {applNum});
        if (table.twoItems) {
            for (const auto& [item1, item2] : *twoItemLists[i]) {
                // One filled item is enough to keep a row; the blank one is stored as NULL and
                // read back as empty text.
                if (vbTrim(item1).empty() && vbTrim(item2).empty()) continue;
                exec(std::string("INSERT INTO ") + table.name + "(appl_num,item1,item2) VALUES(?,?,?)",
                     {applNum, SqlQuote(velt::db::Variant(item1)), SqlQuote(velt::db::Variant(item2))});
            }
        } else {
            for (const std::string& item : lists.etc) {
                if (vbTrim(item).empty()) continue;
                exec(std::string("INSERT INTO ") + table.name + "(appl_num,item1) VALUES(?,?)",
                     {applNum, SqlQuote(velt::db::Variant(item))});
            }
        }
        ++i;
    }
    unit.commit();
}

// A column that is absent and one that holds NULL give the same answer. Names are compared
// exactly, case included.
velt::db::Variant ShownRow::value(const std::string& column) const {
    for (const auto& [name, value] : columns)
        if (name == column) return value;
    return velt::db::Variant::null();
}

ShownRow readRecordAt(std::int32_t subjectId, bool filtered, std::int32_t position) {
    ShownRow row;
    const std::string at = filtered ? "a.seq_filter = ?" : "a.seq_total = ?";
    gstrSQL = "SELECT b.* FROM TempEdit a, ApplMainTemp b WHERE " + at + " AND a.appl_num = b.appl_num";
    velt::db::Recordset rs(conn(), gstrSQL, {position});
    // The subject is asked only when the working copy has no row, otherwise stored edits would be
    // hidden behind the old values. If the subject holds the number more than once, the lowest
    // rowid is taken.
    if (rs.eof()) {
        gstrSQL = "SELECT b.* FROM TempEdit a, ApplMain b WHERE " + at +
                  " AND b.subject_id = ? AND b.appl_num = a.appl_num ORDER BY b.rowid LIMIT 1";
        rs.open(conn(), gstrSQL, {position, subjectId});
    }
    if (rs.eof()) return row;
    row.found = true;
    for (int i = 0; i < rs.fieldCount(); ++i) row.columns.emplace_back(rs.fieldName(i), rs.field(i));
    return row;
}

MyPatentLists readMyPatentLists(const std::string& applNum) {
    MyPatentLists lists;
    GridRows* twoItemLists[] = {&lists.cost, &lists.status, &lists.agent};
    int i = 0;
    for (const SideTable& table : kSideTables) {
        // The one-item table is read without item2, so the loop may touch the second field for the
        // others only.
        const std::string sql = std::string("SELECT item1") + (table.twoItems ? ", item2" : "") + " FROM " +
                                table.name + " WHERE appl_num = ? ORDER BY seq";
        velt::db::Recordset rs(conn(), sql, {applNum});
        for (; !rs.eof(); rs.moveNext()) {
            const std::string item1 = rs[0].isNull() ? std::string() : rs[0].toString();
            if (table.twoItems)
                twoItemLists[i]->emplace_back(item1, rs[1].isNull() ? std::string() : rs[1].toString());
            else
                lists.etc.push_back(item1);
        }
        ++i;
    }
    return lists;
}

}  // namespace velt::mgr::editor
