/*
 * Composes and runs the SQL for a tab's code table from a small description of that table, so the
 * writers share one key condition and one insert. A tab number is first resolved to its
 * description; table and column names come from there as literals, while codes, names and root ids
 * are bound as parameters. Saving tries the existing row first and inserts when there is none,
 * whereas copying deletes the old row and inserts the new one. No transaction is opened here, so
 * calls that run several statements rely on the caller's.
 */
#include "datamgr/codes/CodeTables.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <stdexcept>

namespace velt::mgr::codes {

namespace {

using velt::db::Params;
using velt::db::Variant;

// Describes one table for composing SQL. The names are concatenated into statements, because
// identifiers cannot be bound, so they must stay literals and never come from user input.
struct TableOfTab {
    const char* table;
    const char* codeColumn;
    // Their order is the order in which callers pass the names. When it is empty, saveCode has
    // nothing to update.
    std::vector<const char*> nameColumns;
    // False when one list serves every root; rootId is then ignored.
    bool perRoot;
    const char* patentColumn;  // the ApplMain column a delete clears, or null
};

const TableOfTab& tableOf(std::int16_t tab) {
    // The descriptions are function-local statics, so the returned reference stays valid after the
    // call.
    static const TableOfTab kCountry{"Country", "country_code", {"country_name", "country_name_en"}, false, nullptr};
    static const TableOfTab kTech{
        "CodeTech", "code", {"class1_name", "class2_name", "class3_name", "class4_name"}, true, "code_tech"};
    // The empty list makes saveCode test only for existence; replaceCode adds the name column to a
    // copy of its own.
    static const TableOfTab kValue{"CodeValue", "code", {}, true, "code_value"};
    static const TableOfTab kImportance{"CodeImportance", "code", {"code_name"}, true, "code_importance"};
    static const TableOfTab kTerm{"CodeT", "code", {"alias"}, true, nullptr};
    switch (tab) {
        case kTabCountry:
            return kCountry;
        case kTabTech:
            return kTech;
        case kTabValue:
            return kValue;
        case kTabImportance:
            return kImportance;
        case kTabTerm:
            return kTerm;
        default:
            throw std::invalid_argument("no code table on tab " + std::to_string(tab));
    }
}

VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN
// "WHERE [root_id = ? AND ]code = ?" with its parameters appended.
std::string keyCondition(const TableOfTab& t, std::int32_t rootId, const Variant& code, Params& params) {
    // Parameters are appended, so values for earlier marks, such as those of SET, must already be
    // in params. CodeTech gives " WHERE root_id = ? AND code = ?" and two parameters; Country
    // gives " WHERE country_code = ?" and one.
    std::string sql = " WHERE ";
    if (t.perRoot) {
        sql += "root_id = ? AND ";
        params.push_back(rootId);
    }
    sql += std::string(t.codeColumn) + " = ?";
    params.push_back(code);
    return sql;
}

// Inserts a row of the tab's table with the code and the names given.
void insertRow(const TableOfTab& t, std::int32_t rootId, const Variant& code, const std::vector<Variant>& names) {
    // Columns, marks and parameters grow in step. For CodeImportance the result is "INSERT INTO
    // CodeImportance(root_id,code,code_name) VALUES(?,?,?)".
    std::string columns;
    std::string marks;
    Params params;
    if (t.perRoot) {
        columns = "root_id,";
        marks = "?,";
        params.push_back(rootId);
    }
    columns += t.codeColumn;
    marks += "?";
    params.push_back(code);
    for (std::size_t i = 0; i < t.nameColumns.size(); ++i) {
        columns += std::string(",") + t.nameColumns[i];
        marks += ",?";
        // The index is not checked here; callers compare the number of names with nameColumns
        // beforehand.
        params.push_back(names[i]);
    }
    sharedConn().execute(std::string("INSERT INTO ") + t.table + "(" + columns + ") VALUES(" + marks + ")", params);
}
VELT_GCC12_FALSE_ALARMS_END

std::vector<Variant> quotedNames(const std::vector<std::string>& names, std::size_t expected) {
    if (names.size() != expected) throw std::invalid_argument("wrong number of code names");
    std::vector<Variant> out;
    for (const std::string& name : names) out.push_back(SqlQuote(Variant(name)));
    return out;
}

}  // namespace

void saveCode(std::int16_t tab, std::int32_t rootId, const std::string& code, const std::vector<std::string>& names) {
    const TableOfTab& t = tableOf(tab);
    // The same normalised key serves the search and the insert, so a code typed with surrounding
    // blanks finds its trimmed row.
    const Variant key = SqlQuote(Variant(code));
    const std::vector<Variant> values = quotedNames(names, t.nameColumns.size());
    if (!t.nameColumns.empty()) {
        std::string sql = std::string("UPDATE ") + t.table + " SET ";
        Params params;
        for (std::size_t i = 0; i < t.nameColumns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += std::string(t.nameColumns[i]) + " = ?";
            params.push_back(values[i]);
        }
        sql += keyCondition(t, rootId, key, params);
        // A positive count means a row with this key took the names; zero falls through to the
        // insert.
        if (sharedConn().execute(sql, params) > 0) return;
    } else {
        Params params;
        const std::string sql = std::string("SELECT count(*) FROM ") + t.table + keyCondition(t, rootId, key, params);
        if (sharedConn().scalar(sql, params).toInt64() > 0) return;
    }
    insertRow(t, rootId, key, values);
}

void deleteCode(std::int16_t tab, std::int32_t rootId, const std::string& code) {
    const TableOfTab& t = tableOf(tab);
    Params params;
    const std::string sql = std::string("DELETE FROM ") + t.table + keyCondition(t, rootId, Variant(code), params);
    sharedConn().execute(sql, params);
    // The table row and the patents change in separate statements; only the caller's transaction
    // keeps them in step.
    if (t.patentColumn) {
        // Patents lose exactly this code; a code that differs in letter case
        // or a longer code beginning with it stays.
        const std::string column(t.patentColumn);
        sharedConn().execute(
            "UPDATE ApplMain SET " + column + " = NULL WHERE root_id = ? AND " + column + " = ? COLLATE BINARY",
            {rootId, code});
    }
}

void replaceCode(std::int16_t tab, std::int32_t rootId, const CopiedRow& row) {
    // Country rows have no root, so the delete below would remove the code for all roots.
    if (tab == kTabCountry) throw std::invalid_argument("the country list is not copied");
    const TableOfTab& t = tableOf(tab);
    const Variant key = row.code.isNull() ? row.code : SqlQuote(row.code);
    Params params;
    // Deleting first lets the copied row bring its own spelling of the code, whereas saveCode
    // keeps the stored one. A Null code matches nothing here, since "= NULL" is never true in SQL.
    sharedConn().execute(std::string("DELETE FROM ") + t.table + keyCondition(t, rootId, key, params), params);
    // CodeValue's copy carries its name too.
    TableOfTab target = t;
    // Changes the local copy only; the shared description must keep its empty list for saveCode.
    if (tab == kTabValue) target.nameColumns = {"code_name"};
    // Raised after the delete has run, so the caller's transaction has to undo it.
    if (row.names.size() != target.nameColumns.size()) throw std::invalid_argument("wrong number of code names");
    std::vector<Variant> names;
    for (const Variant& name : row.names) names.push_back(name.isNull() ? name : SqlQuote(name));
    insertRow(target, rootId, key, names);
}

std::string joinSynonymLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += ',';
            // Skips the second half of a "\r\n" pair so that it gives one comma: "a\r\nb\nc"
            // becomes "a,b,c", while the empty line in "a\n\nb" gives "a,,b".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += ',';
        } else {
            out += c;
        }
    }
    return out;
}

// Compares the start of the code by substr rather than LIKE, so "%" and "_" in the prefix are
// ordinary characters. The prefix is bound twice, once for its length and once for the comparison:
// "ab" finds "AB12". An empty prefix finds the root's first code.
std::optional<std::array<std::string, 4>> lookupTechNames(std::int32_t rootId, const std::string& prefix) {
    velt::db::Recordset& rs = sharedRs();
    const std::string sql =
        "SELECT class1_name, class2_name, class3_name, class4_name FROM CodeTech "
        "WHERE root_id = ? AND substr(code, 1, length(?)) = ? COLLATE NOCASE ORDER BY code LIMIT 1";
    sharedConn().openRecordset(rs, sql, {rootId, prefix, prefix});
    std::optional<std::array<std::string, 4>> names;
    if (!rs.eof()) {
        names.emplace();
        for (int i = 0; i < 4; ++i) (*names)[i] = velt::db::nz(rs.field(i), Variant("")).toString();
    }
    rs.close();
    return names;
}

}  // namespace velt::mgr::codes
