#include "platform/db/Connection.h"

#include "platform/db/JetFunctions.h"
#include "platform/db/SqliteUtil.h"

#include <sqlite3.h>

#include <utility>

namespace velt::db {

using detail::StmtPtr;

Connection::Connection(const std::filesystem::path& file, OpenMode mode) : m_path(file) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::CreateIfMissing) flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    detail::DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(db.get());
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // The busy timeout is the connection's busy handler: it must be in place
    // before the first statement, since switching to WAL already takes a lock.
    sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
    // journal_mode=WAL touches the file, so this is also where a file that is
    // not a database is refused ("file is not a database").
    detail::exec(db.get(), "PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL keeps the database consistent after any crash; only the
    // last transactions before a power loss may be lost.
    detail::exec(db.get(), "PRAGMA synchronous=NORMAL");
    registerJetFunctions(db.get());
    m_db = db.release();
}

Connection::~Connection() {
    if (m_db) sqlite3_close_v2(m_db);
}

Connection::Connection(Connection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)), m_changes(other.m_changes) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_changes = other.m_changes;
    }
    return *this;
}

sqlite3* Connection::handle() const {
    if (!m_db) throw DbError("the connection is closed");
    return m_db;
}

std::int64_t Connection::execute(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    StmtPtr stmt = detail::prepareOne(db, sql);
    detail::bindAll(db, stmt.get(), params);
    // sqlite3_changes() keeps the count of the last INSERT/UPDATE/DELETE, so a
    // CREATE or SELECT would report a stale number; the total tells whether
    // this statement changed anything at all.
    sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    m_changes = sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes64(db);
    return m_changes;
}

void Connection::executeScript(std::string_view sql) {
    sqlite3* db = handle();
    const char* p = sql.data();
    const char* end = sql.data() + sql.size();
    while (p < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, p, static_cast<int>(end - p), &raw, &tail) != SQLITE_OK) detail::throwSqlite(db);
        StmtPtr stmt(raw);
        if (stmt) {
            int rc;
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) detail::throwSqlite(db);
        }
        if (tail == p) break;
        p = tail;
    }
}

Variant Connection::scalar(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    StmtPtr stmt = detail::prepareOne(db, sql);
    detail::bindAll(db, stmt.get(), params);
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) return sqlite3_column_count(stmt.get()) > 0 ? detail::columnValue(stmt.get(), 0) : Variant();
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    return Variant();
}

std::int64_t Connection::lastInsertId() const noexcept {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Connection::begin() {
    execute("BEGIN IMMEDIATE");
}
void Connection::commit() {
    execute("COMMIT");
}
void Connection::rollback() {
    execute("ROLLBACK");
}

bool Connection::inTransaction() const noexcept {
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

Transaction::Transaction(Connection& conn) : m_conn(conn) {
    m_conn.begin();
}

Transaction::~Transaction() {
    // SQLite may already have rolled back by itself after some errors (disk
    // full, interrupted); rolling back again would only raise another error.
    if (m_open && m_conn.inTransaction()) {
        try {
            m_conn.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    m_conn.commit();
    m_open = false;
}

void Transaction::rollback() {
    m_open = false;
    if (m_conn.inTransaction()) m_conn.rollback();
}

}  // namespace velt::db
