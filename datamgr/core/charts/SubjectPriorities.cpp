#include "datamgr/core/charts/SubjectPriorities.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

#include <atomic>
#include <string>

namespace velt::mgr::charts {

namespace {

constexpr const char* kTable = "ApplPriority";

bool hasPrivateTable(velt::db::Connection& conn, const std::string& name) {
    return conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?", {name})
               .toInt64() > 0;
}

std::string asideName() {
    static std::atomic<unsigned long> counter{0};
    return "ApplPriority_aside_" + std::to_string(++counter);
}

// CREATE TEMP TABLE ApplPriority with the working table's columns.
std::string createStatement() {
    for (const TableDef& def : workTableDefinitions()) {
        if (def.name != kTable) continue;
        std::string sql = std::string("CREATE TEMP TABLE ") + kTable + " (";
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += def.columns[i].name + " " + schema::columnDeclaration({def.columns[i].name, def.columns[i].kind});
        }
        return sql + ")";
    }
    throw velt::db::DbError("no definition of the working table ApplPriority");
}

void dropQuietly(velt::db::Connection& conn, const std::string& statement) {
    try {
        conn.execute(statement);
    } catch (const std::exception&) {
        // A failure that ended the caller's transaction took the table
        // with it; nothing is left to drop or rename.
    }
}

}  // namespace

bool readsApplPriority(std::string_view condition) {
    return velt::text::asciiLower(condition).find("applpriority") != std::string::npos;
}

void withSubjectApplPriority(std::int32_t subjectId, std::string_view condition,
                             const std::function<void()>& evaluate, PriorityRows rows) {
    if (!readsApplPriority(condition)) {
        evaluate();
        return;
    }
    velt::db::Connection& conn = sharedConn().conn();
    std::string aside;
    if (hasPrivateTable(conn, kTable)) {
        aside = asideName();
        conn.execute(std::string("ALTER TABLE temp.") + kTable + " RENAME TO " + aside);
    }
    const auto putBack = [&] {
        dropQuietly(conn, std::string("DROP TABLE IF EXISTS temp.") + kTable);
        if (!aside.empty()) dropQuietly(conn, "ALTER TABLE temp." + aside + " RENAME TO " + kTable);
    };
    try {
        conn.execute(createStatement());
        // Outside a caller's transaction the rows go in as one deferred
        // transaction: it writes only the connection's TEMP schema, so it
        // takes no write lock of the shared file.
        if (conn.inTransaction()) {
            fillPriorityClaims(conn, std::string("temp.") + kTable, rows, subjectId);
        } else {
            conn.execute("BEGIN");
            try {
                fillPriorityClaims(conn, std::string("temp.") + kTable, rows, subjectId);
                conn.execute("COMMIT");
            } catch (...) {
                if (conn.inTransaction()) dropQuietly(conn, "ROLLBACK");
                throw;
            }
        }
        evaluate();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

}  // namespace velt::mgr::charts
