#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db {

// A static, read-only record set: open() runs the query and copies every row
// into memory, so the record set keeps no hold on the connection or the
// database afterwards (no lock, no open statement) and may outlive the
// connection.
//
// Navigation follows ADO: after open() the current row is the first one; an
// empty result has bof() and eof() both true. Reading a field while bof() or
// eof() is true, moveNext() at eof() and movePrevious() at bof() throw DbError
// with ADO's descriptions. Field names match ASCII case-insensitively, like
// Jet; when a result has two columns of the same name, the first one wins.
// Moving or reading fields of a closed record set throws DbError (a closed
// one reports no rows).
//
// A plain object without thread affinity; use it from one thread at a time.
class Recordset {
public:
    Recordset() = default;  // closed
    // Same as open().
    Recordset(Connection& conn, std::string_view sql, const Params& params = {});

    // Runs the query and holds its rows; a previous result is dropped first.
    // Throws DbError when the query fails (the record set is then closed).
    void open(Connection& conn, std::string_view sql, const Params& params = {});
    // As open(), for a query whose text holds SQL taken from data (a stored
    // filter condition). The text must prepare as a statement that only reads,
    // and while it is prepared and run the connection allows nothing but
    // reading tables and columns and calling functions: a write, a PRAGMA, an
    // ATTACH, a temporary object or a recursive query throws DbError
    // ("not authorized" or "the query may only read") and changes nothing.
    void openReadOnlyQuery(Connection& conn, std::string_view sql, const Params& params = {});

    void close() noexcept;
    bool isOpen() const noexcept { return m_open; }

    std::int64_t recordCount() const noexcept { return m_rowCount; }
    bool bof() const noexcept { return m_rowCount == 0 || m_pos < 0; }
    bool eof() const noexcept { return m_rowCount == 0 || m_pos >= m_rowCount; }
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
    void run(Connection& conn, std::string_view sql, const Params& params, bool readOnlyQuery);
    void requireOpen() const;
    const Variant& cell(int index) const;

    bool m_open = false;
    std::vector<std::string> m_names;
    std::vector<std::string> m_tables;  // per field: its source table, or empty
    std::vector<Variant> m_cells;  // row-major
    std::int64_t m_rowCount = 0;
    std::int64_t m_pos = 0;
};

}  // namespace velt::db
