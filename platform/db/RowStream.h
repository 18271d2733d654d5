#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

#include <memory>
#include <string_view>

struct sqlite3_stmt;

namespace velt::db {

// Reads the rows of one query one at a time, without keeping them: for fills
// of thousands of long rows that only pass through (a grid of a subject's
// records), where a Recordset would hold every value a second time. Only
// forward, once.
//
// While the stream is open its statement stays active on the connection:
// read it to the end (or destroy it) before the connection writes the tables
// it reads. The connection is marked in use (ConnectionUse) while the stream
// lives. Same thread as the connection. Errors throw DbError.
class RowStream {
public:
    // Prepares the query and binds its parameters; no row is read yet.
    RowStream(Connection& conn, std::string_view sql, const Params& params = {});
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Steps to the next row: true while there is one; false for good once
    // the rows are done (or a step failed, which throws).
    bool next();

    int columnCount() const noexcept { return m_columns; }
    // Values of the current row.
    bool isNull(int col) const;
    // A text value's UTF-8 bytes (a number as SQLite writes it); empty for
    // Null. Valid until the next call of next().
    std::string_view text(int col) const;
    bool isText(int col) const;
    Variant value(int col) const;

private:
    void checkColumn(int col) const;

    Connection& m_conn;
    ConnectionUse m_use;
    sqlite3_stmt* m_stmt = nullptr;
    int m_columns = 0;
    bool m_onRow = false;
    bool m_done = false;
    bool m_started = false;
};

}  // namespace velt::db
