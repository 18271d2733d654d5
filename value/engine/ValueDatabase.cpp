/*
 * Opens the analysis database and gives the connection private temp copies of two shared tables,
 * which are then filled per subject from ApplMain. The copies must exist before either fill runs,
 * and openValueConnection sees to that.
 */
#include "value/engine/ValueDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/Savepoint.h"

#include <string>
#include <string_view>

namespace velt::value {

namespace {

// The trailing space counts: the prefix's length is also where the table name starts in the stored
// statement.
constexpr std::string_view kCreateTable = "CREATE TABLE ";

bool hasTempTable(velt::db::Connection& conn, const char* name) {
    return conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?", {name}).toInt64() >
           0;
}

void makeTempCopyOf(velt::db::Connection& conn, const char* name) {
    // Temp tables belong to one connection, so this finds only its own copy and keeps the rows
    // already in it.
    if (hasTempTable(conn, name)) return;
    const velt::db::Variant sql =
        conn.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {name});
    // A missing table yields no text and ends here. Otherwise "CREATE TABLE ApplInfo (" becomes
    // "CREATE TEMP TABLE ApplInfo (" below.
    if (!sql.isText() || !sql.asText().starts_with(kCreateTable))
        throw velt::db::DbError(std::string("no analysis database: the table ") + name + " is missing");
    // The stored statement names the table right after CREATE TABLE, so
    // the copy keeps every column, type and collation of the shared table.
    conn.execute("CREATE TEMP TABLE " + sql.asText().substr(kCreateTable.size()));
}

void refill(velt::db::Connection& conn, const char* table, const std::string& insert, std::int32_t subjectId) {
    // A savepoint, unlike BEGIN, can also nest inside a transaction that is already open. If the
    // insert throws, release is not reached and the delete does not stand alone.
    velt::db::Savepoint unit(conn, "value_unit");
    // The temp prefix keeps the delete off the shared table of the same name.
    conn.execute(std::string("DELETE FROM temp.") + table);
    conn.execute(insert, {subjectId});
    unit.release();
}

}  // namespace

std::unique_ptr<velt::db::Connection> openValueConnection(const std::filesystem::path& file) {
    auto conn = std::make_unique<velt::db::Connection>(file, velt::db::OpenMode::MustExist);
    prepareWorkingTables(*conn);
    return conn;
}

void prepareWorkingTables(velt::db::Connection& conn) {
    makeTempCopyOf(conn, "SubjectAppl");
    makeTempCopyOf(conn, "ApplInfo");
}

// The years are cut from the dates, "20050312" giving "2005", and a Null date gives a Null year.
// Inserting by rowid keeps ApplMain's order, which later reads by the copy's rowid rely on.
void FillApplInfo(velt::db::Connection& conn, std::int32_t subjectId) {
    refill(conn, "ApplInfo",
           "INSERT INTO temp.ApplInfo (appl_num, appl_country, appl_yr, appl_date, patent_class, title, public_num, "
           "public_country, public_yr, public_date, anno_num, anno_country, anno_yr, anno_date, reg_num, "
           "reg_country, reg_yr, reg_date, abstract, claim_scope, url, keyword, valid_thru, drawing_file) "
           "SELECT appl_num, appl_country, substr(appl_date, 1, 4), appl_date, patent_class, title, public_num, "
           "public_country, substr(public_date, 1, 4), public_date, anno_num, anno_country, "
           "substr(anno_date, 1, 4), anno_date, reg_num, reg_country, substr(reg_date, 1, 4), reg_date, abstract, "
           "claim_scope, url, keyword, valid_thru, drawing_file FROM main.ApplMain WHERE subject_id = ? "
           "ORDER BY rowid",
           subjectId);
}

// Refills only SubjectAppl; ApplInfo keeps its previous subject until FillApplInfo runs for the
// same id.
void FillSubjectAppl(velt::db::Connection& conn, std::int32_t subjectId) {
    refill(conn, "SubjectAppl",
           "INSERT INTO temp.SubjectAppl (root_id, subject_id, appl_num, code_value, code_importance, code_subject, "
           "code_tech, review_comment, rv1, filter_flag) "
           "SELECT root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, "
           "review_comment, rv1, filter_flag FROM main.ApplMain WHERE subject_id = ? ORDER BY rowid",
           subjectId);
}

}  // namespace velt::value
