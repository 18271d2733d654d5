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
const char kNoFetchBackward[] = "Rowset does not support fetching backward.";
}  // namespace

// The statement a forward-only walk steps: a kept one (given back to the
// connection's statements at the end of the walk) or, for a text taken from
// data, one of its own.
struct Recordset::Stream {
    Connection* conn = nullptr;
    sqlite3* db = nullptr;
    std::optional<detail::StatementCache::Lease> kept;
    detail::StmtPtr own;
    bool readOnlyQuery = false;
    sqlite3_stmt* stmt() const { return kept ? kept->get() : own.get(); }
    int step();
};

Recordset::Recordset(Connection& conn, std::string_view sql, const Params& params, CursorType cursor) {
    open(conn, sql, params, cursor);
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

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

int Recordset::Stream::step() {
    // A text taken from data runs under the read-only authorizer at every
    // step (a step may compile it again), and only then: between the steps
    // the connection is the caller's.
    std::optional<ReadOnlyAuthorizer> authorizer;
    if (readOnlyQuery) authorizer.emplace(db);
    return sqlite3_step(stmt());
}

void Recordset::open(Connection& conn, std::string_view sql, const Params& params, CursorType cursor) {
    run(conn, sql, params, false, cursor);
}

void Recordset::openReadOnlyQuery(Connection& conn, std::string_view sql, const Params& params, CursorType cursor) {
    run(conn, sql, params, true, cursor);
}

void Recordset::run(Connection& conn, std::string_view sql, const Params& params, bool readOnlyQuery,
                    CursorType cursor) {
    close();
    sqlite3* db = conn.handle();
    auto stream = std::make_unique<Stream>();
    stream->conn = &conn;
    stream->db = db;
    std::optional<ReadOnlyAuthorizer> authorizer;
    if (readOnlyQuery) authorizer.emplace(db);
    // A text taken from data is compiled under the authorizer every time and
    // never kept: a kept statement was compiled without it.
    if (readOnlyQuery)
        stream->own = detail::prepareOne(db, sql);
    else
        stream->kept.emplace(detail::statementsOf(db).acquire(db, sql));
    sqlite3_stmt* const stmt = stream->stmt();
    if (readOnlyQuery && !sqlite3_stmt_readonly(stmt)) throw DbError("the query may only read");
    detail::bindAll(db, stmt, params);
    // The columns are read after the first step: a kept statement is
    // compiled again there when the schema changed since, and may then
    // have other columns (a "*" over an altered table).
    int rc = detail::stepFirst(db, stmt);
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
    if (cursor == CursorType::ForwardOnly) {
        m_names = std::move(names);
        m_tables = std::move(tables);
        m_cursor = cursor;
        m_pos = 0;
        m_open = true;
        stream->readOnlyQuery = readOnlyQuery;
        m_stream = std::move(stream);
        readStep(rc);
        return;
    }
    std::vector<Variant> cells;
    std::int64_t rows = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int c = 0; c < cols; ++c) cells.push_back(detail::columnValue(stmt, c));
        ++rows;
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    stream.reset();
    conn.checkReadWhole();
    m_names = std::move(names);
    m_tables = std::move(tables);
    m_cells = std::move(cells);
    m_rowCount = rows;
    m_cursor = CursorType::Static;
    m_pos = 0;
    m_open = true;
}

void Recordset::readStep(int rc) {
    if (rc == SQLITE_ROW) {
        sqlite3_stmt* const stmt = m_stream->stmt();
        m_cells.resize(m_names.size());
        for (std::size_t c = 0; c < m_names.size(); ++c) m_cells[c] = detail::columnValue(stmt, static_cast<int>(c));
        m_rowCount = 1;
        return;
    }
    m_cells.clear();
    m_rowCount = 0;
    m_atEnd = true;
    // The statement goes back to the connection at once: a finished walk
    // holds no snapshot and no statement.
    sqlite3* const db = m_stream->db;
    Connection* const conn = m_stream->conn;
    if (rc != SQLITE_DONE) {
        // The error is taken before the statement is reset, which would
        // clear it.
        std::optional<DbError> error;
        try {
            detail::throwSqlite(db);
        } catch (const DbError& e) {
            error = e;
        }
        close();
        throw *error;
    }
    m_stream.reset();
    // The walk read a file read as it is whole, or ends here.
    try {
        conn->checkReadWhole();
    } catch (...) {
        close();
        throw;
    }
}

bool Recordset::bof() const noexcept {
    if (m_cursor == CursorType::ForwardOnly) return m_pos == 0 && m_atEnd;
    return m_rowCount == 0 || m_pos < 0;
}

bool Recordset::eof() const noexcept {
    if (m_cursor == CursorType::ForwardOnly) return m_atEnd;
    return m_rowCount == 0 || m_pos >= m_rowCount;
}

void Recordset::close() noexcept {
    m_stream.reset();
    m_open = false;
    m_cursor = CursorType::Static;
    m_atEnd = false;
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
    if (m_cursor == CursorType::ForwardOnly) {
        if (m_pos != 0) throw DbError(kNoFetchBackward);
        return;
    }
    m_pos = 0;
}

void Recordset::moveLast() {
    requireOpen();
    if (m_cursor == CursorType::ForwardOnly) throw DbError(kNoFetchBackward);
    m_pos = m_rowCount == 0 ? 0 : m_rowCount - 1;
}

void Recordset::moveNext() {
    requireOpen();
    if (eof()) throw DbError(kNoCurrentRecord);
    ++m_pos;
    if (m_cursor == CursorType::ForwardOnly) readStep(m_stream->step());
}

void Recordset::movePrevious() {
    requireOpen();
    if (m_cursor == CursorType::ForwardOnly) throw DbError(kNoFetchBackward);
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
    if (m_cursor == CursorType::ForwardOnly) return m_cells[static_cast<std::size_t>(index)];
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
