#include "datamgr/core/charts/WorkTableState.h"

#include "datamgr/core/db/WorkScope.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <array>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

constexpr const char* kStateTable = "WorkTableState";

constexpr std::array<const char*, 9> kWorkTables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                                    "ApplAssignee", "ApplInventor", "ApplIpc",
                                                    "ApplUscode",   "ApplFamily",   "ApplCitation"};

// The columns of ApplMain that some working table is built from; updates of
// the others (the citations by kind, FI codes, where a patent came from,
// its state and sequence) change no working table.
constexpr const char* kSourceColumns =
    "root_id, subject_id, appl_num, appl_country, appl_date, priority_nums, priority_dates, patent_class, title, "
    "inventors, inventors_country, assignees, assignees_country, ipc, public_num, public_country, public_date, "
    "anno_num, anno_country, anno_date, reg_num, reg_country, reg_date, families, abstract, citations, "
    "claim_scope, uscodes, rv1, code_value, code_importance, code_subject, code_tech, review_comment, keyword, "
    "valid_thru, drawing_file, url, filter_flag";

const std::string kApplMainInsert = "WorkTableState_ApplMain_insert";
const std::string kApplMainDelete = "WorkTableState_ApplMain_delete";
const std::string kApplMainUpdate = "WorkTableState_ApplMain_update";

std::string insertTrigger(const std::string& table) {
    return "WorkTableState_" + table + "_insert";
}
std::string updateTrigger(const std::string& table) {
    return "WorkTableState_" + table + "_update";
}

bool isWorkTable(const std::string& table) {
    return std::find(kWorkTables.begin(), kWorkTables.end(), table) != kWorkTables.end();
}

std::vector<std::string> applMainTriggerStatements() {
    const std::string forget = std::string("DELETE FROM ") + kStateTable + " WHERE subject_id ";
    return {
        "CREATE TRIGGER IF NOT EXISTS " + kApplMainInsert + " AFTER INSERT ON ApplMain BEGIN " + forget +
            "= NEW.subject_id; END",
        "CREATE TRIGGER IF NOT EXISTS " + kApplMainDelete + " AFTER DELETE ON ApplMain BEGIN " + forget +
            "= OLD.subject_id; END",
        "CREATE TRIGGER IF NOT EXISTS " + kApplMainUpdate + " AFTER UPDATE OF " + kSourceColumns +
            " ON ApplMain BEGIN " + forget + "IN (OLD.subject_id, NEW.subject_id); END",
    };
}

std::vector<std::string> tableTriggerStatements(const std::string& table) {
    const std::string forget =
        std::string(" BEGIN DELETE FROM ") + kStateTable + " WHERE table_name = '" + table + "'; END";
    return {
        "CREATE TRIGGER IF NOT EXISTS " + insertTrigger(table) + " AFTER INSERT ON " + table + forget,
        "CREATE TRIGGER IF NOT EXISTS " + updateTrigger(table) + " AFTER UPDATE ON " + table + forget,
    };
}

std::int64_t countSchemaObjects(velt::db::Connection& conn, const std::string& type,
                                const std::vector<std::string>& names) {
    if (names.empty()) return 0;
    std::string sql = "SELECT count(*) FROM main.sqlite_master WHERE type = ? AND name COLLATE NOCASE IN (";
    Params params{type};
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += i > 0 ? ", ?" : "?";
        params.emplace_back(names[i]);
    }
    return conn.scalar(sql + ")", params).toInt64();
}

bool tableExists(velt::db::Connection& conn, const std::string& table) {
    return countSchemaObjects(conn, "table", {table}) > 0;
}

// The record of a database made before builds were stamped lacks the stamp.
bool hasStampColumn(velt::db::Connection& conn) {
    return conn.scalar(std::string("SELECT count(*) FROM pragma_table_info('") + kStateTable +
                       "', 'main') WHERE name = 'stamp' COLLATE NOCASE")
               .toInt64() > 0;
}

}  // namespace

TableDef workTableStateDefinition() {
    using velt::mgr::schema::Kind;
    return {kStateTable,
            {{"table_name", Kind::Text},
             {"subject_id", Kind::Integer},
             {"top_rowid", Kind::Integer},
             {"stamp", Kind::Integer}},
            {{"ux_WorkTableState_table", {"table_name"}, true}}};
}

std::vector<std::string> workTableTrackingStatements() {
    std::vector<std::string> out = createStatements(workTableStateDefinition());
    for (std::string& sql : applMainTriggerStatements()) out.push_back(std::move(sql));
    for (const char* table : kWorkTables)
        for (std::string& sql : tableTriggerStatements(table)) out.push_back(std::move(sql));
    return out;
}

void ensureWorkTableTracking(velt::db::Connection& conn) {
    if (conn.readOnly() || !tableExists(conn, "ApplMain")) return;
    std::vector<std::string> triggers = {kApplMainInsert, kApplMainDelete, kApplMainUpdate};
    std::vector<std::string> statements = createStatements(workTableStateDefinition());
    for (std::string& sql : applMainTriggerStatements()) statements.push_back(std::move(sql));
    for (const char* table : kWorkTables) {
        if (!tableExists(conn, table)) continue;
        triggers.push_back(insertTrigger(table));
        triggers.push_back(updateTrigger(table));
        for (std::string& sql : tableTriggerStatements(table)) statements.push_back(std::move(sql));
    }
    const bool present = tableExists(conn, kStateTable);
    if (present && hasStampColumn(conn) &&
        countSchemaObjects(conn, "trigger", triggers) == static_cast<std::int64_t>(triggers.size()))
        return;
    WorkScope scope(conn);
    if (present && !hasStampColumn(conn))
        conn.execute(std::string("ALTER TABLE ") + kStateTable + " ADD COLUMN stamp INTEGER");
    for (const std::string& sql : statements) conn.execute(sql);
    conn.execute(std::string("DELETE FROM ") + kStateTable);
    scope.commit();
}

std::optional<WorkTableBuild> heldWorkTable(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) return std::nullopt;
    if (!tableExists(conn, kStateTable) || !hasStampColumn(conn)) return std::nullopt;
    if (countSchemaObjects(
            conn, "trigger",
            {kApplMainInsert, kApplMainDelete, kApplMainUpdate, insertTrigger(table), updateTrigger(table)}) != 5)
        return std::nullopt;
    std::optional<WorkTableBuild> held;
    velt::db::Recordset rs(conn,
                           std::string("SELECT subject_id, stamp FROM ") + kStateTable +
                               " WHERE table_name = ? AND stamp IS NOT NULL AND top_rowid IS "
                               "(SELECT max(rowid) FROM main." +
                               table + ")",
                           {table});
    if (!rs.eof()) held = WorkTableBuild{rs.field(0).toInt64(), rs.field(1).toInt64()};
    return held;
}

bool workTableHolds(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId) {
    const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
    return held && held->subjectId == subjectId;
}

bool setInsertTriggerAside(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    if (countSchemaObjects(conn, "trigger", {insertTrigger(table)}) == 0) return false;
    conn.execute("DROP TRIGGER main." + insertTrigger(table));
    return true;
}

void restoreInsertTrigger(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    conn.execute(tableTriggerStatements(table).front());
}

void recordWorkTable(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    if (!tableExists(conn, kStateTable)) return;
    conn.execute(std::string("DELETE FROM ") + kStateTable + " WHERE table_name = ?", {table});
    conn.execute(std::string("INSERT INTO ") + kStateTable +
                     " (table_name, subject_id, top_rowid, stamp) SELECT ?, ?, max(rowid), random() FROM main." + table,
                 {table, subjectId});
}

}  // namespace velt::mgr::charts
