#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db {

// How a record set reads its rows, as ADO names its cursors.
enum class CursorType {
    // open() runs the query and copies every row into memory, so the record
    // set keeps no hold on the connection or the database afterwards (no
    // lock, no open statement) and may outlive the connection. For callers
    // that move back, jump, or need recordCount() before reading.
    Static,
    // Rows are read as the caller moves forward and only the current row is
    // held, so walking a result of any size takes the memory of one row. For
    // callers that walk a result once. While rows are left the query stays
    // active on the connection (a read snapshot of the database, as a
    // running statement holds): walk it to the end or close it before the
    // connection writes the tables it reads. Reaching the end gives the
    // statement back at once. recordCount() is -1, as ADO gives for such a
    // cursor; moveFirst() is allowed only on the first row, moveLast() and
    // movePrevious() throw DbError ("Rowset does not support fetching
    // backward."). A connection closed while rows are left finishes closing
    // when the record set is closed.
    ForwardOnly,
};

// A read-only record set over one query.
//
// Navigation follows ADO: after open() the current row is the first one; an
// empty result has bof() and eof() both true. Reading a field while bof() or
// eof() is true, moveNext() at eof() and movePrevious() at bof() throw DbError
// with ADO's descriptions. Field names match ASCII case-insensitively, like
// Jet; when a result has two columns of the same name, the first one wins.
// Moving or reading fields of a closed record set throws DbError (a closed
// one reports no rows).
//
// A static record set is a plain object without thread affinity; use it from
// one thread at a time. A forward-only one belongs to the thread of its
// connection while rows are left.
class Recordset {
public:
    Recordset();  // closed
    // Same as open().
    Recordset(Connection& conn, std::string_view sql, const Params& params = {},
              CursorType cursor = CursorType::Static);
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs the query and holds its rows (Static) or its first row
    // (ForwardOnly); a previous result is dropped first. Throws DbError when
    // the query fails, also on a later row of a forward-only walk (the record
    // set is then closed).
    void open(Connection& conn, std::string_view sql, const Params& params = {},
              CursorType cursor = CursorType::Static);
    // As open(), for a query whose text holds SQL taken from data (a stored
    // filter condition). The text must prepare as a statement that only reads,
    // and while it is prepared and run the connection allows nothing but
    // reading tables and columns and calling functions: a write, a PRAGMA, an
    // ATTACH, a temporary object or a recursive query throws DbError
    // ("not authorized" or "the query may only read") and changes nothing.
    void openReadOnlyQuery(Connection& conn, std::string_view sql, const Params& params = {},
                           CursorType cursor = CursorType::Static);

    void close() noexcept;
    bool isOpen() const noexcept { return m_open; }
    CursorType cursorType() const noexcept { return m_cursor; }

    // The number of rows; -1 for a forward-only record set.
    std::int64_t recordCount() const noexcept { return m_cursor == CursorType::ForwardOnly ? -1 : m_rowCount; }
    bool bof() const noexcept;
    bool eof() const noexcept;
    std::int64_t absolutePosition() const noexcept { return m_pos; }  // 0-based

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    int fieldCount() const noexcept { return static_cast<int>(m_names.size()); }
    const std::string& fieldName(int index) const;
    const std::vector<std::string>& fieldNames() const noexcept { return m_names; }
    // The table a field's value comes from, as the query names it (an alias
    // resolved to the table); empty for an expression or a constant.
    const std::string& fieldTableName(int index) const;
    std::optional<int> fieldIndex(std::string_view name) const noexcept;

    // The current row's value of a field, by position (0-based) or by name.
    const Variant& field(int index) const;
    const Variant& field(std::string_view name) const;
    const Variant& operator[](int index) const { return field(index); }
    const Variant& operator[](std::string_view name) const { return field(name); }
    const Variant& operator[](const char* name) const { return field(std::string_view(name)); }

private:
    struct Stream;  // the statement of a forward-only walk
    void run(Connection& conn, std::string_view sql, const Params& params, bool readOnlyQuery, CursorType cursor);
    void requireOpen() const;
    const Variant& cell(int index) const;
    // Forward-only: reads the row the statement stands on, or ends the walk.
    void readStep(int rc);

    bool m_open = false;
    CursorType m_cursor = CursorType::Static;
    std::vector<std::string> m_names;
    std::vector<std::string> m_tables;  // per field: its source table, or empty
    std::vector<Variant> m_cells;       // Static: row-major; ForwardOnly: the current row
    std::int64_t m_rowCount = 0;        // Static: the rows; ForwardOnly: 1 while on a row
    std::int64_t m_pos = 0;
    std::unique_ptr<Stream> m_stream;  // ForwardOnly while rows are left
    bool m_atEnd = false;              // ForwardOnly: the walk has passed its last row
};

}  // namespace velt::db
