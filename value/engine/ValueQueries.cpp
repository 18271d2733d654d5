/*
 * Each list function runs one SELECT on the caller's connection and copies the rows into plain
 * values, so no result depends on an open recordset. Null texts become "" on the way, and stored
 * item_ids pass through itemNumber, which decides whether a row names a criterion or group at all.
 * Lookups on the temp tables see only what was filled on that same connection beforehand.
 */
#include "value/engine/ValueQueries.h"

#include "platform/db/Recordset.h"
#include "shared/ValueCriteria.h"
#include "value/engine/ValueNumbers.h"

namespace velt::value {

namespace {

std::string textOf(const velt::db::Variant& v) {
    return v.isNull() || v.isEmpty() ? std::string() : v.toString();
}

// The statement needs exactly one placeholder, which takes the subject id, and the wanted text as
// its first column.
std::vector<std::string> firstColumn(velt::db::Connection& conn, const char* sql, std::int32_t subjectId) {
    velt::db::Recordset rs(conn, sql, {subjectId});
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) out.push_back(textOf(rs.field(0)));
    return out;
}

// Brings an integer, a real or a text to one double before testing it, so 3, 3.0 and " 3 " all
// give 3, while 3.5 and 0 give nothing.
std::optional<int> itemNumber(const velt::db::Variant& value, int last) {
    double number = 0;
    if (value.type() == velt::db::Variant::Type::Integer)
        number = static_cast<double>(value.asInt64());
    else if (value.type() == velt::db::Variant::Type::Real)
        number = value.asDouble();
    else if (value.isText()) {
        const std::optional<double> read = readNumber(value.asText());
        if (!read) return std::nullopt;
        number = *read;
    } else
        return std::nullopt;
    // The range is tested before the casts, because converting a double too large for int is
    // undefined.
    if (number < 1 || number > last || number != static_cast<int>(number)) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

std::optional<int> criterionNumber(const velt::db::Variant& itemId) {
    return itemNumber(itemId, kCriterionCount);
}

std::optional<int> groupNumber(const velt::db::Variant& itemId) {
    return itemNumber(itemId, kGroupCount);
}

std::vector<SubjectEntry> listSubjects(velt::db::Connection& conn) {
    // Subjects of the same name are ordered by id, which keeps the list stable between calls.
    velt::db::Recordset rs(conn,
                           "SELECT subject_id, subject_name FROM ArcSubjectTree WHERE subject_id > 1 "
                           "ORDER BY subject_name, subject_id");
    std::vector<SubjectEntry> out;
    out.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0).toInt32(), textOf(rs.field(1))});
    return out;
}

std::vector<std::string> listApplNums(velt::db::Connection& conn, std::int32_t subjectId) {
    // The main prefix is needed: SQLite looks up an unqualified name among the temp tables first.
    return firstColumn(conn, "SELECT appl_num FROM main.ApplMain WHERE subject_id = ? ORDER BY appl_num, rowid",
                       subjectId);
}

std::vector<std::string> listWorkingApplNums(velt::db::Connection& conn, std::int32_t subjectId) {
    return firstColumn(conn, "SELECT appl_num FROM temp.SubjectAppl WHERE subject_id = ? ORDER BY appl_num, rowid",
                       subjectId);
}

std::optional<std::string> lookupTitle(velt::db::Connection& conn, const std::string& applNum) {
    // An empty number is bound as Null, and a comparison with Null matches no row, so the title
    // comes back as nothing. Of several rows for one number, the lowest rowid wins.
    velt::db::Recordset rs(conn, "SELECT title FROM temp.ApplInfo WHERE appl_num = ? ORDER BY rowid LIMIT 1",
                           {SqlQuoteValue(applNum)});
    if (rs.eof() || rs.field(0).isNull()) return std::nullopt;
    return rs.field(0).toString();
}

std::vector<GradeEntry> listGrades(velt::db::Connection& conn) {
    velt::db::Recordset rs(conn,
                           "SELECT item_id, item_name, value_text, value_int FROM ValueItem "
                           "ORDER BY item_id, value_int, rowid");
    std::vector<GradeEntry> out;
    out.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        const std::optional<int> criterion = criterionNumber(rs.field(0));
        // One row with a foreign item_id is passed over without ending the list.
        if (!criterion) continue;
        out.push_back({*criterion, textOf(rs.field(2)), storedNumberText(rs.field(3))});
    }
    return out;
}

}  // namespace velt::value
