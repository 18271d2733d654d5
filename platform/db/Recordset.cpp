#include "platform/db/Recordset.h"

#include "platform/db/NoCase.h"
#include "platform/db/SqliteUtil.h"
#include "platform/db/StatementCache.h"

#include <optional>

namespace velt::db {

namespace {
// ADO's descriptions, which the data manager shows after its own head text.
const char kNoCurrentRecord[] =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
    "record.";
const char kItemNotFound[] = "Item cannot be found in the collection corresponding to the requested name or ordinal.";
const char kClosed[] = "Operation is not allowed when the object is closed.";
}  // namespace

Recordset::Recordset(Connection& conn, std::string_view sql, const Params& params) {
    open(conn, sql, params);
}

namespace {

// Reading tables and columns, SELECT itself and calling functions.
int allowReadsAndFunctions(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

// Keeps the authorizer on the connection while a statement is prepared and
// stepped (a step may prepare the statement again after a schema change).
class ReadOnlyAuthorizer {
public:
    explicit ReadOnlyAuthorizer(sqlite3* db) : m_db(db) {
        sqlite3_set_authorizer(m_db, allowReadsAndFunctions, nullptr);
    }
    ~ReadOnlyAuthorizer() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    ReadOnlyAuthorizer(const ReadOnlyAuthorizer&) = delete;
    ReadOnlyAuthorizer& operator=(const ReadOnlyAuthorizer&) = delete;

private:
    sqlite3* m_db;
};

}  // namespace

void Recordset::open(Connection& conn, std::string_view sql, const Params& params) {
    run(conn, sql, params, false);
}

void Recordset::openReadOnlyQuery(Connection& conn, std::string_view sql, const Params& params) {
    run(conn, sql, params, true);
}

void Recordset::run(Connection& conn, std::string_view sql, const Params& params, bool readOnlyQuery) {
    close();
    sqlite3* db = conn.handle();
    std::optional<ReadOnlyAuthorizer> authorizer;
    if (readOnlyQuery) authorizer.emplace(db);
    // A text taken from data is compiled under the authorizer every time and
    // never kept: a kept statement was compiled without it.
    std::optional<detail::StatementCache::Lease> kept;
    detail::StmtPtr fresh;
    if (readOnlyQuery)
        fresh = detail::prepareOne(db, sql);
    else
        kept.emplace(detail::statementsOf(db).acquire(db, sql));
    sqlite3_stmt* const stmt = readOnlyQuery ? fresh.get() : kept->get();
    if (readOnlyQuery && !sqlite3_stmt_readonly(stmt)) throw DbError("the query may only read");
    detail::bindAll(db, stmt, params);
    // The columns are read after the first step: a kept statement is
    // compiled again there when the schema changed since, and may then
    // have other columns (a "*" over an altered table).
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) detail::throwSqlite(db);
    const int cols = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    std::vector<std::string> tables;
    names.reserve(cols);
    tables.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        const char* n = sqlite3_column_name(stmt, c);
        names.emplace_back(n ? n : "");
        const char* t = sqlite3_column_table_name(stmt, c);
        tables.emplace_back(t ? t : "");
    }
    std::vector<Variant> cells;
    std::int64_t rows = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int c = 0; c < cols; ++c) cells.push_back(detail::columnValue(stmt, c));
        ++rows;
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    m_names = std::move(names);
    m_tables = std::move(tables);
    m_cells = std::move(cells);
    m_rowCount = rows;
    m_pos = 0;
    m_open = true;
}

void Recordset::close() noexcept {
    m_open = false;
    m_names.clear();
    m_tables.clear();
    m_cells.clear();
    m_rowCount = 0;
    m_pos = 0;
}

void Recordset::requireOpen() const {
    if (!m_open) throw DbError(kClosed);
}

void Recordset::moveFirst() {
    requireOpen();
    m_pos = 0;
}

void Recordset::moveLast() {
    requireOpen();
    m_pos = m_rowCount == 0 ? 0 : m_rowCount - 1;
}

void Recordset::moveNext() {
    requireOpen();
    if (eof()) throw DbError(kNoCurrentRecord);
    ++m_pos;
}

void Recordset::movePrevious() {
    requireOpen();
    if (bof()) throw DbError(kNoCurrentRecord);
    --m_pos;
}

const std::string& Recordset::fieldName(int index) const {
    requireOpen();
    if (index < 0 || index >= fieldCount()) throw DbError(kItemNotFound);
    return m_names[index];
}

const std::string& Recordset::fieldTableName(int index) const {
    requireOpen();
    if (index < 0 || index >= fieldCount()) throw DbError(kItemNotFound);
    return m_tables[index];
}

std::optional<int> Recordset::fieldIndex(std::string_view name) const noexcept {
    for (int i = 0; i < fieldCount(); ++i)
        if (asciiEqualNoCase(m_names[i], name)) return i;
    return std::nullopt;
}

const Variant& Recordset::cell(int index) const {
    if (bof() || eof()) throw DbError(kNoCurrentRecord);
    return m_cells[static_cast<std::size_t>(m_pos) * m_names.size() + index];
}

const Variant& Recordset::field(int index) const {
    requireOpen();
    if (index < 0 || index >= fieldCount()) throw DbError(kItemNotFound);
    return cell(index);
}

const Variant& Recordset::field(std::string_view name) const {
    requireOpen();
    std::optional<int> i = fieldIndex(name);
    if (!i) throw DbError(kItemNotFound);
    return cell(*i);
}

}  // namespace velt::db
