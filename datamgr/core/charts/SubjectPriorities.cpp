#include "datamgr/core/charts/SubjectPriorities.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

#include <atomic>
#include <exception>
#include <string>

namespace velt::mgr::charts {

namespace {

constexpr const char* kTable = "ApplPriority";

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
    if (velt::mgr::hasTemporaryTable(conn, kTable)) {
        aside = asideName();
        conn.execute(std::string("ALTER TABLE temp.") + kTable + " RENAME TO " + aside);
    }
    // The subject's claims leave the name ApplPriority whatever reads:
    // dropped, or set aside while a statement of the connection still
    // reads (SQLite refuses the drop then). A table left under the name
    // would stand in for the file's table in every later statement of the
    // connection. A failure that ended the caller's transaction took the
    // table with it; then nothing is there to free, and the rename aside of
    // an enclosing evaluation's table was taken back too (that table holds
    // the name again and stays).
    const auto putBack = [&] {
        if (!aside.empty() && !velt::mgr::hasTemporaryTable(conn, aside)) return;
        velt::mgr::freePrivateTableName(conn, kTable);
        if (!aside.empty()) conn.execute("ALTER TABLE temp." + aside + " RENAME TO " + kTable);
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
                if (conn.inTransaction()) {
                    try {
                        conn.execute("ROLLBACK");
                    } catch (const std::exception&) {
                        // The fill's own failure is the one reported.
                    }
                }
                throw;
            }
        }
        evaluate();
    } catch (...) {
        // The evaluation's failure is the one reported; the name is freed
        // all the same, or, when even that fails, the caller hears of it.
        const std::exception_ptr failure = std::current_exception();
        try {
            putBack();
        } catch (...) {
            std::throw_with_nested(velt::db::DbError("ApplPriority could not be freed after a failure"));
        }
        std::rethrow_exception(failure);
    }
    putBack();
}

}  // namespace velt::mgr::charts
