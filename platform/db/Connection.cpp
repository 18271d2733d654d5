#include "platform/db/Connection.h"

#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/ListItems.h"
#include "platform/db/SqliteUtil.h"
#include "platform/db/StatementCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace velt::db {

using detail::StmtPtr;

struct Connection::WriteCounts {
    struct Counted {
        std::string schema;
        std::string table;
        std::uint64_t writes = 0;
    };
    std::vector<Counted> tables;

    // The hook calls this for every row any statement writes, most of them
    // in tables nobody counts: the first letters (ASCII case folded) turn
    // those away before the names are compared whole.
    static bool sameFirst(std::string_view a, std::string_view b) {
        return a.empty() || ((a[0] | 0x20) == (b[0] | 0x20));
    }

    Counted* find(std::string_view schema, std::string_view table) {
        for (Counted& c : tables)
            if (c.schema.size() == schema.size() && c.table.size() == table.size() && sameFirst(c.schema, schema) &&
                sameFirst(c.table, table) &&
                sqlite3_strnicmp(c.table.data(), table.data(), static_cast<int>(table.size())) == 0 &&
                sqlite3_strnicmp(c.schema.data(), schema.data(), static_cast<int>(schema.size())) == 0)
                return &c;
        return nullptr;
    }

    // SQLite's update hook: once per row written in a rowid table.
    static void written(void* self, int, const char* schema, const char* table, sqlite3_int64) {
        if (Counted* c = static_cast<WriteCounts*>(self)->find(schema, table)) ++c->writes;
    }
};

namespace {

bool fileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

bool nonEmpty(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return !ec && size > 0;
}

// The file as an SQLite URI ("file:" and the absolute path, bytes outside the
// plain characters percent-encoded) with the given query.
std::string fileUri(const std::filesystem::path& file, const std::string& query) {
    static const char hex[] = "0123456789ABCDEF";
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(file, ec);
    if (ec) abs = file;
    std::string uri = "file:";
    for (unsigned char c : abs.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0x0F];
        }
    }
    return uri + "?" + query;
}

// SQLite keeps statistics of its memory use under one process-wide lock,
// taken at every allocation and release of every connection in every
// thread. Nothing here reads those statistics, so they are switched off
// before the library starts (a static object runs before main, ahead of any
// connection; SQLite refuses the setting once started, which then costs
// only the lock, as before).
[[maybe_unused]] const bool gMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

detail::DbPtr openHandle(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    detail::DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(db.get());
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

// Reading a WAL-mode file read-only makes SQLite create the file's -wal and
// -shm, and a read-only connection cannot remove them. A connection that may
// write removes both when it closes as the last one on the file, after
// folding the (empty) WAL into the file, which writes nothing. When another
// connection uses the file they stay, as they must.
void removeSideFilesOfReading(const std::filesystem::path& file) {
    if (!fileExists(databaseSideFile(file, "-wal")) && !fileExists(databaseSideFile(file, "-shm"))) return;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // Reading the schema opens the WAL, which closing then takes away.
        if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr) == SQLITE_OK)
            sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
}

}  // namespace

namespace {

std::uint64_t nextConnectionId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, OpenMode mode)
    : m_path(file), m_id(nextConnectionId()), m_writes(std::make_unique<WriteCounts>()) {
    // A file on read-only media, or in a folder where the log's side files
    // cannot be made, can only be read: SQLite would fail to open it for
    // writing at its first read, wanting a -shm it cannot make.
    const bool nothingBeside = isOnReadOnlyMedia(file) || logCannotBeMadeBeside(file);
    if (mode == OpenMode::ReadOnly || nothingBeside) {
        if (mode == OpenMode::ReadOnly) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec))
                throw DbError("unable to open database file", SQLITE_CANTOPEN);
            if (std::filesystem::file_size(file, ec) == 0 || ec) throw DbError("file is not a database", SQLITE_NOTADB);
        }
        openReadOnly(nothingBeside);
    } else {
        openReadWrite(mode);
    }
}

void Connection::openReadWrite(OpenMode mode) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::CreateIfMissing) flags |= SQLITE_OPEN_CREATE;
    detail::DbPtr db = openHandle(m_path.string(), flags);
    // The busy timeout is the connection's busy handler: it must be in place
    // before the first statement, since switching to WAL already takes a lock.
    sqlite3_busy_timeout(db.get(), static_cast<int>(m_busyTimeout.count()));
    // journal_mode=WAL touches the file, so this is also where a file that is
    // not a database is refused ("file is not a database").
    detail::exec(db.get(), "PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL keeps the database consistent after any crash; only the
    // last transactions before a power loss may be lost.
    detail::exec(db.get(), "PRAGMA synchronous=NORMAL");
    // A log that starts over from its beginning leaves its file at the
    // threshold of background checkpoints (BackgroundCheckpoint.h), or at
    // the size of its first commit when larger, instead of at its largest.
    {
        const detail::StmtPtr pageSize = detail::prepareOne(db.get(), "PRAGMA page_size");
        const long long bytes = sqlite3_step(pageSize.get()) == SQLITE_ROW ? sqlite3_column_int64(pageSize.get(), 0) : 4096;
        const long long pages = std::min(backgroundCheckpointPages(), kDefaultBackgroundCheckpointPages);
        detail::exec(db.get(), "PRAGMA journal_size_limit=" + std::to_string(bytes * pages));
    }
    // Deleted rows are overwritten in the pages a delete writes anyway, not
    // in the pages it frees: deleting a record with long texts then costs
    // the delete, not a second write of every freed page.
    detail::exec(db.get(), "PRAGMA secure_delete=FAST");
    // The connection's private (TEMP) database is opened only when first
    // used, so the line above does not reach it, and it would keep the
    // library's built-in setting, which may be full secure delete: every
    // page freed in a private table, such as a staging table emptied after
    // a job, would then be saved to the private journal and zeroed. Its
    // rows are copies of the file's own, in a file no other program sees.
    detail::exec(db.get(), "PRAGMA temp.secure_delete=FAST");
    registerJetFunctions(db.get());
    registerListItems(db.get());
    // A commit that leaves a large log has it checkpointed by a worker
    // (BackgroundCheckpoint.h); smaller ones as SQLite would.
    m_checkpointer = std::make_unique<detail::BackgroundCheckpointer>(m_path);
    m_checkpointer->attach(db.get());
    m_db = db.release();
}

void Connection::openReadOnly(bool nothingBeside) {
    m_readOnly = true;
    std::string query = "mode=ro";
    // Nothing can change a file on read-only media, nor one that its
    // folder keeps as it is, and its -shm cannot be made there: read it as
    // it is. Commits that a WAL left there still hold are read through the
    // WAL, which SQLite then indexes in memory.
    if (nothingBeside && !nonEmpty(databaseSideFile(m_path, "-wal"))) query += "&immutable=1";
    // Side files this connection makes go again on close.
    m_tidyOnClose = !nothingBeside && !fileExists(databaseSideFile(m_path, "-wal"));
    try {
        detail::DbPtr db =
            openHandle(fileUri(m_path, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX);
        sqlite3_busy_timeout(db.get(), static_cast<int>(m_busyTimeout.count()));
        // Reads the first page: a file that is no database is refused here.
        detail::exec(db.get(), "SELECT count(*) FROM sqlite_schema");
        registerJetFunctions(db.get());
        registerListItems(db.get());
        m_db = db.release();
    } catch (...) {
        if (m_tidyOnClose) removeSideFilesOfReading(m_path);
        throw;
    }
}

bool Connection::canWrite() const noexcept {
    return m_db && !m_readOnly && sqlite3_db_readonly(m_db, "main") == 0;
}

namespace {

// A connection in use must stay: the code that uses it holds a reference.
void requireNotInUse(const Connection& conn, const char* what) noexcept {
    if (!conn.inUse()) return;
    std::fprintf(stderr, "fatal: the database connection to %s is %s while still in use\n", conn.path().c_str(), what);
    std::abort();
}

}  // namespace

void Connection::close() noexcept {
    if (!m_db) return;
    // Statements left unfinalized would keep the file open after the close.
    detail::forgetStatements(m_db);
    sqlite3_update_hook(m_db, nullptr, nullptr);
    // The worker's own connection goes first (a running checkpoint is
    // interrupted, which leaves the file sound): closing as the file's last
    // connection then folds the log into the file, as before.
    if (m_checkpointer) {
        sqlite3_wal_hook(m_db, nullptr, nullptr);
        m_checkpointer->stop();
        m_checkpointer.reset();
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_places = nullptr;
    if (m_tidyOnClose) removeSideFilesOfReading(m_path);
}

Connection::~Connection() {
    requireNotInUse(*this, "destroyed");
    close();
}

Connection::Connection(Connection&& other) noexcept
    : m_db((requireNotInUse(other, "moved"), std::exchange(other.m_db, nullptr))),
      m_path(std::move(other.m_path)),
      m_id(other.m_id),
      m_writes(std::move(other.m_writes)),
      m_places(std::exchange(other.m_places, nullptr)),
      m_checkpointer(std::move(other.m_checkpointer)),
      m_changes(other.m_changes),
      m_busyTimeout(other.m_busyTimeout),
      m_readOnly(other.m_readOnly),
      m_tidyOnClose(other.m_tidyOnClose) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        requireNotInUse(*this, "replaced");
        requireNotInUse(other, "moved");
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_id = other.m_id;
        m_writes = std::move(other.m_writes);
        m_places = std::exchange(other.m_places, nullptr);
        m_checkpointer = std::move(other.m_checkpointer);
        m_changes = other.m_changes;
        m_busyTimeout = other.m_busyTimeout;
        m_readOnly = other.m_readOnly;
        m_tidyOnClose = other.m_tidyOnClose;
    }
    return *this;
}

void Connection::setBusyTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
    sqlite3_busy_timeout(handle(), static_cast<int>(timeout.count()));
    m_busyTimeout = timeout;
}

sqlite3* Connection::handle() const {
    if (!m_db) throw DbError("the connection is closed");
    return m_db;
}

namespace {

// Steps a bound statement to its end; the rows it changed. sqlite3_changes()
// keeps the count of the last INSERT/UPDATE/DELETE, so a CREATE or SELECT
// would report a stale number; the total tells whether this statement
// changed anything at all.
std::int64_t runToEnd(sqlite3* db, sqlite3_stmt* stmt) {
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    return sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes64(db);
}

}  // namespace

std::int64_t Connection::execute(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
    detail::bindAll(db, stmt.get(), params);
    m_changes = runToEnd(db, stmt.get());
    return m_changes;
}

std::int64_t Connection::executeForEachRow(std::string_view query, const Params& queryParams,
                                           std::string_view statement, const Params& leading) {
    sqlite3* db = handle();
    detail::StatementCache& statements = detail::statementsOf(db);
    const detail::StatementCache::Lease rows = statements.acquire(db, query);
    const detail::StatementCache::Lease write = statements.acquire(db, statement);
    detail::bindAll(db, rows.get(), queryParams);
    const int columns = sqlite3_column_count(rows.get());
    const int first = static_cast<int>(leading.size());
    const int expected = sqlite3_bind_parameter_count(write.get());
    if (expected != first + columns)
        throw DbError("the statement takes " + std::to_string(expected) + " parameters but " + std::to_string(first) +
                      " and the query's " + std::to_string(columns) + " columns were given");
    // Values bound stay bound across resets.
    for (int i = 0; i < first; ++i) detail::bindAt(db, write.get(), i + 1, leading[static_cast<std::size_t>(i)]);
    std::int64_t changed = 0;
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            if (sqlite3_bind_value(write.get(), first + i + 1, sqlite3_column_value(rows.get(), i)) != SQLITE_OK)
                detail::throwSqlite(db);
        changed += runToEnd(db, write.get());
        sqlite3_reset(write.get());
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    m_changes = changed;
    return changed;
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
    const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
    detail::bindAll(db, stmt.get(), params);
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) return sqlite3_column_count(stmt.get()) > 0 ? detail::columnValue(stmt.get(), 0) : Variant();
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    return Variant();
}

namespace {

void callScalarFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* fn = static_cast<const ScalarFunction*>(sqlite3_user_data(ctx));
    try {
        std::vector<Variant> args;
        args.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i) args.push_back(detail::valueOf(argv[i]));
        const Variant result = (*fn)(args);
        switch (result.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                sqlite3_result_null(ctx);
                break;
            case Variant::Type::Integer:
                sqlite3_result_int64(ctx, result.asInt64());
                break;
            case Variant::Type::Real:
                sqlite3_result_double(ctx, result.asDouble());
                break;
            case Variant::Type::Text:
                sqlite3_result_text64(ctx, result.asText().data(), result.asText().size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8);
                break;
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void deleteScalarFunction(void* p) {
    delete static_cast<ScalarFunction*>(p);
}

}  // namespace

void Connection::createFunction(const std::string& name, int argc, ScalarFunction fn) {
    sqlite3* db = handle();
    auto* owned = new ScalarFunction(std::move(fn));
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(db, name.c_str(), argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned,
                                   callScalarFunction, nullptr, nullptr, deleteScalarFunction) != SQLITE_OK)
        detail::throwSqlite(db);
}

namespace {

void callTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* fn = static_cast<const TextFunction*>(sqlite3_user_data(ctx));
    try {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!text) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        const std::optional<std::string_view> result =
            (*fn)(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
        if (result)
            sqlite3_result_text64(ctx, result->data(), result->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void deleteTextFunction(void* p) {
    delete static_cast<TextFunction*>(p);
}

}  // namespace

void Connection::createTextFunction(const std::string& name, TextFunction fn) {
    sqlite3* db = handle();
    auto* owned = new TextFunction(std::move(fn));
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(db, name.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned, callTextFunction,
                                   nullptr, nullptr, deleteTextFunction) != SQLITE_OK)
        detail::throwSqlite(db);
}

struct Connection::Places {
    static constexpr int kCounts = 4;
    struct Count {
        bool started = false;
        bool nullKey = false;
        std::string key;  // the last row's key (text)
        sqlite3_int64 tiebreak = 0;
        sqlite3_int64 last = 0;  // the last place given
    };
    std::array<Count, kCounts> counts;
    bool running = false;
    bool outOfOrder = false;

    void start() {
        counts = {};
        running = true;
        outOfOrder = false;
    }

    // ordered_place(n, key, tiebreak, counted)
    static void call(sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<Places*>(sqlite3_user_data(ctx));
        if (!self->running) {
            sqlite3_result_error(ctx, "ordered_place serves only Connection::executeInOrder", -1);
            return;
        }
        const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
        if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || n < 0 || n >= kCounts) {
            sqlite3_result_error(ctx, "ordered_place: no such count", -1);
            return;
        }
        Count& count = self->counts[static_cast<std::size_t>(n)];
        const int keyType = sqlite3_value_type(argv[1]);
        const char* key = nullptr;
        int keyBytes = 0;
        if (keyType == SQLITE_TEXT) {
            key = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            if (!key) {
                sqlite3_result_error_nomem(ctx);
                return;
            }
            keyBytes = sqlite3_value_bytes(argv[1]);
        }
        const sqlite3_int64 tiebreak = sqlite3_value_int64(argv[2]);
        bool inOrder =
            (keyType == SQLITE_TEXT || keyType == SQLITE_NULL) && sqlite3_value_type(argv[2]) == SQLITE_INTEGER;
        if (inOrder && count.started) {
            // NULL first, then the texts as COLLATE NOCASE compares them.
            int cmp;
            if (!key)
                cmp = count.nullKey ? 0 : -1;
            else if (count.nullKey)
                cmp = 1;
            else {
                const int lastBytes = static_cast<int>(count.key.size());
                cmp = sqlite3_strnicmp(key, count.key.c_str(), keyBytes < lastBytes ? keyBytes : lastBytes);
                if (cmp == 0) cmp = keyBytes - lastBytes;
            }
            inOrder = cmp > 0 || (cmp == 0 && tiebreak > count.tiebreak);
        }
        if (!inOrder) {
            self->outOfOrder = true;
            sqlite3_result_error(ctx, "ordered_place: a row came out of order", -1);
            return;
        }
        count.started = true;
        count.nullKey = key == nullptr;
        if (key) count.key.assign(key, static_cast<std::size_t>(keyBytes));
        count.tiebreak = tiebreak;
        if (sqlite3_value_int64(argv[3]) != 0)
            sqlite3_result_int64(ctx, ++count.last);
        else
            sqlite3_result_null(ctx);
    }

    static void destroy(void* self) { delete static_cast<Places*>(self); }
};

std::optional<std::int64_t> Connection::executeInOrder(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    if (!m_places) {
        // Not deterministic: the same arguments give another place. Direct
        // only: no trigger or view of the file can call it.
        auto* places = new Places();
        // On failure SQLite deletes the counts itself.
        if (sqlite3_create_function_v2(db, "ordered_place", 4, SQLITE_UTF8 | SQLITE_DIRECTONLY, places, Places::call,
                                       nullptr, nullptr, Places::destroy) != SQLITE_OK)
            detail::throwSqlite(db);
        m_places = places;
    }
    if (m_places->running) throw DbError("executeInOrder cannot run inside another run of it");
    Places& places = *m_places;
    places.start();
    struct Stop {
        Places& places;
        ~Stop() { places.running = false; }
    } stop{places};
    try {
        return execute(sql, params);
    } catch (const DbError&) {
        if (places.outOfOrder) return std::nullopt;
        throw;
    }
}

std::int64_t Connection::lastInsertId() const noexcept {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Connection::begin() {
    execute(m_readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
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

bool Connection::statementsRunning() const noexcept {
    if (!m_db) return false;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt))
        if (sqlite3_stmt_busy(stmt)) return true;
    return false;
}

void Connection::countWritesTo(std::string_view schema, std::string_view table) {
    sqlite3* db = handle();
    if (m_writes->find(schema, table)) return;
    m_writes->tables.push_back({std::string(schema), std::string(table), 0});
    // The hook costs a call per row written only once something is counted.
    sqlite3_update_hook(db, &WriteCounts::written, m_writes.get());
}

std::uint64_t Connection::writesTo(std::string_view schema, std::string_view table) const noexcept {
    if (!m_writes) return 0;
    const WriteCounts::Counted* c = m_writes->find(schema, table);
    return c ? c->writes : 0;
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
