/*
 * Walks one query's rows forward, handing out values straight from the SQLite statement instead of
 * storing them. The constructor prepares and binds; next() must return true before the column
 * readers may be called, and they throw again once it has returned false.
 */
#include "platform/db/RowStream.h"

#include "platform/db/SqliteUtil.h"

namespace velt::db {

RowStream::RowStream(Connection& conn, std::string_view sql, const Params& params) : m_conn(conn), m_use(conn) {
    sqlite3* db = conn.handle();
    detail::StmtPtr stmt = detail::prepareOne(db, sql);
    detail::bindAll(db, stmt.get(), params);
    m_columns = sqlite3_column_count(stmt.get());
    // Given up by its owner only after binding succeeded: a constructor that throws runs no
    // destructor, so neither the statement nor the count below would be undone.
    m_stmt = stmt.release();
    ++conn.m_rowStreams;
}

RowStream::~RowStream() {
    sqlite3_finalize(m_stmt);
    --m_conn.m_rowStreams;
}

bool RowStream::next() {
    // Stepping a finished statement would start it over.
    if (m_done) return false;
    const int rc = m_started ? sqlite3_step(m_stmt) : detail::stepFirst(sqlite3_db_handle(m_stmt), m_stmt);
    m_started = true;
    if (rc == SQLITE_ROW) return m_onRow = true;
    m_onRow = false;
    // Set before anything below can throw, so a call after a failure returns false instead of
    // running the query again.
    m_done = true;
    if (rc != SQLITE_DONE) detail::throwSqlite(sqlite3_db_handle(m_stmt));
    // The rows came from a file read as it is that stayed as it was, or the
    // walk ends here.
    m_conn.checkReadWhole();
    return false;
}

void RowStream::checkColumn(int col) const {
    // The descriptions the record sets give.
    if (!m_onRow)
        throw DbError(
            "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
            "current record.");
    if (col < 0 || col >= m_columns)
        throw DbError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

bool RowStream::isNull(int col) const {
    checkColumn(col);
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

bool RowStream::isText(int col) const {
    checkColumn(col);
    // Ask before text(): reading a number as text may convert it in place, leaving its type
    // undefined.
    return sqlite3_column_type(m_stmt, col) == SQLITE_TEXT;
}

std::string_view RowStream::text(int col) const {
    checkColumn(col);
    // Must precede sqlite3_column_bytes(), which then counts the converted UTF-8 text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))};
}

Variant RowStream::value(int col) const {
    checkColumn(col);
    return detail::columnValue(m_stmt, col);
}

}  // namespace velt::db
