#include "platform/db/Connection.h"

#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/ClosingHandle.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/FileWatch.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/IdentitySum.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/ListItems.h"
#include "platform/db/LogBound.h"
#include "platform/db/OrderedPlaces.h"
#include "platform/db/OwnerStates.h"
#include "platform/db/SqliteUtil.h"
#include "platform/db/StatementCache.h"
#include "platform/db/StatementFunctions.h"
#include "platform/db/WriteCounts.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace velt::db {

using detail::StmtPtr;

namespace {

// SQLite keeps statistics of its memory use under one process-wide lock,
// taken at every allocation and release of every connection in every
// thread. Nothing here reads those statistics, so they are switched off
// before the library starts (a static object runs before main, ahead of any
// connection; SQLite refuses the setting once started, which then costs
// only the lock, as before).
[[maybe_unused]] const bool gMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

std::uint64_t nextConnectionId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, OpenMode mode)
    : m_path(file), m_id(nextConnectionId()), m_writes(std::make_unique<detail::WriteCounts>()) {
    // A file on read-only media, or where the log's side files cannot or
    // must not be made by this user, can only be read: SQLite would fail to
    // open it for writing at its first read, wanting a -shm it cannot make,
    // or make side files that shut the file's owner out.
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
    detail::DbPtr db = detail::openHandle(m_path.string(), flags);
    // The busy timeout is the connection's busy handler: it must be in place
    // before the first statement, since switching to WAL already takes a lock.
    detail::setBusyWait(db.get(), m_busyTimeout);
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
        const long long bytes =
            sqlite3_step(pageSize.get()) == SQLITE_ROW ? sqlite3_column_int64(pageSize.get(), 0) : 4096;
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
    registerIdentitySum(db.get());
    // A commit that leaves a large log has it checkpointed by a worker
    // (BackgroundCheckpoint.h); smaller ones as SQLite would.
    m_checkpointer = std::make_unique<detail::BackgroundCheckpointer>(m_path);
    m_checkpointer->attach(db.get());
    m_db = db.release();
}

void Connection::openReadOnly(bool nothingBeside) {
    m_readOnly = true;
    m_reopenable = nothingBeside;
    if (nothingBeside) m_functions = std::make_unique<detail::KeptFunctions>();
    // Side files this connection makes go again on close.
    m_tidyOnClose = detail::readingMakesSideFiles(m_path, nothingBeside);
    try {
        m_db = openReadOnlyHandle(nothingBeside);
    } catch (...) {
        if (m_tidyOnClose) detail::removeSideFilesOfReading(m_path);
        throw;
    }
    if (m_watch && !m_watch->locked) detail::watchHandle(m_db, m_path, m_watch->look);
}

sqlite3* Connection::openReadOnlyHandle(bool nothingBeside) {
    detail::ReadingHandle opened = detail::openForReading(m_path, nothingBeside, m_busyTimeout);
    m_watch.reset();
    if (opened.watch) m_watch = std::make_unique<detail::ReadWatch>(*opened.watch);
    return opened.db.release();
}

sqlite3* detail::handleOf(Connection& conn) {
    return conn.handle();
}

bool Connection::canWrite() const noexcept {
    return m_db && !m_readOnly && sqlite3_db_readonly(m_db, "main") == 0;
}

bool Connection::fileReplaced() const noexcept {
    return m_db && m_checkpointer && m_checkpointer->fileReplaced();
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
    m_watch.reset();
    detail::closeConnectionHandle(m_db, m_path, std::move(m_checkpointer), !m_readOnly);
    m_db = nullptr;
    m_places = nullptr;
    if (m_tidyOnClose) detail::removeSideFilesOfReading(m_path);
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
      m_watch(std::move(other.m_watch)),
      m_functions(std::move(other.m_functions)),
      m_writeKinds(std::move(other.m_writeKinds)),
      m_changes(other.m_changes),
      m_busyTimeout(other.m_busyTimeout),
      m_readOnly(other.m_readOnly),
      m_reopenable(other.m_reopenable),
      m_tidyOnClose(other.m_tidyOnClose),
      m_rowStreams(std::exchange(other.m_rowStreams, 0)) {}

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
        m_watch = std::move(other.m_watch);
        m_functions = std::move(other.m_functions);
        m_writeKinds = std::move(other.m_writeKinds);
        m_changes = other.m_changes;
        m_busyTimeout = other.m_busyTimeout;
        m_readOnly = other.m_readOnly;
        m_reopenable = other.m_reopenable;
        m_tidyOnClose = other.m_tidyOnClose;
        m_rowStreams = std::exchange(other.m_rowStreams, 0);
    }
    return *this;
}

void Connection::setBusyTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
    detail::setBusyWait(handle(), timeout);
    m_busyTimeout = timeout;
}

sqlite3* Connection::handle() {
    if (!m_db) throw DbError("the connection is closed");
    if (m_watch && m_watch->locked) {
        // Read with locks: SQLite keeps each read whole. Between reads, a
        // file no longer written with a rollback journal (switched to WAL,
        // its log gone with its owner's program) is opened again, the way
        // decided anew.
        if (!inTransaction() && !statementsRunning() && m_rowStreams == 0 &&
            !detail::readWithLocks(m_path, detail::lookAt(m_path, m_db)))
            reopen();
    } else if (m_watch && detail::lookAt(m_path, m_db) != m_watch->look) {
        // Changed since it was opened (or since the last read): before a
        // read starts, the file is opened again; inside a transaction or
        // while a statement runs, the request has read the file as it was
        // and ends.
        if (inTransaction() || statementsRunning() || m_rowStreams > 0) throw detail::changedElsewhereError(m_path);
        reopen();
    }
    return m_db;
}

void Connection::checkReadWhole() {
    if (m_watch && !m_watch->locked && detail::lookAt(m_path, m_db) != m_watch->look)
        throw detail::changedElsewhereError(m_path);
}

void Connection::reopen() {
    sqlite3* const old = m_db;
    // What the connection made on its handle goes over to the new one: its
    // private tables with their rows, its page cache sizes, its functions
    // and its counting of writes. Its statements are prepared again.
    const detail::KeptState kept = detail::keptStateOf(old);
    std::unique_ptr<detail::ReadWatch> watched = std::move(m_watch);
    detail::DbPtr fresh;
    try {
        fresh.reset(openReadOnlyHandle(m_reopenable));
        detail::keepState(kept, old, fresh.get());
        if (m_functions) m_functions->makeOn(fresh.get());
        if (m_writes && !m_writes->tables.empty())
            sqlite3_update_hook(fresh.get(), &detail::WriteCounts::written, m_writes.get());
    } catch (...) {
        // The connection stays on the file as it was; the next read tries
        // again.
        m_watch = std::move(watched);
        throw;
    }
    detail::closeConnectionHandle(old, m_path, nullptr, false);
    m_db = fresh.release();
    // executeInOrder's counts went with the old handle; made again on use.
    m_places = nullptr;
    if (m_watch && !m_watch->locked) detail::watchHandle(m_db, m_path, m_watch->look);
}

namespace {

// Steps a bound statement to its end; the rows it changed. sqlite3_changes()
// keeps the count of the last INSERT/UPDATE/DELETE, so a CREATE or SELECT
// would report a stale number; the total tells whether this statement
// changed anything at all.
std::int64_t runToEnd(sqlite3* db, sqlite3_stmt* stmt) {
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    int rc = detail::stepFirst(db, stmt);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    return sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes64(db);
}

}  // namespace

bool Connection::startsUnlockedWrite(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt) {
    if (m_readOnly || !m_checkpointer) return false;
    if (!m_writeKinds) m_writeKinds = std::make_unique<detail::WriteKinds>();
    return m_writeKinds->startsUnlockedWrite(db, sql, stmt);
}

void Connection::schemaMayHaveChanged(std::string_view sql) noexcept {
    if (m_writeKinds) m_writeKinds->schemaMayHaveChanged(sql);
}

template <typename Run>
auto Connection::writeHoldingTheBound(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt, Run&& run) {
    struct Forget {
        Connection& conn;
        std::string_view sql;
        ~Forget() { conn.schemaMayHaveChanged(sql); }
    } forget{*this, sql};
    if (!startsUnlockedWrite(db, sql, stmt)) return run();
    const bool reading = statementsRunning() || m_rowStreams > 0;
    if (inTransaction() || reading) {
        // A deferred transaction (a savepoint begun outside one) that has
        // read nothing of the file yet: its first write begins its read
        // too, so waiting for the log's copy first lets it start the log
        // over. One that has read already, or a statement run while
        // another of the connection reads, keeps the log it reads however
        // long it waits, and is appended as before.
        if (!reading && sqlite3_txn_state(db, "main") == SQLITE_TXN_NONE)
            m_checkpointer->foldBeforeWriting(db, std::chrono::steady_clock::now() + m_busyTimeout, m_busyTimeout);
        return run();
    }
    // A statement outside a transaction is a unit of its own, begun as
    // begin() begins one, so that it holds the same bound of the log. Its
    // commit looks at the log before anything of it is kept; a look at its
    // begin as well would only say the same twice.
    const std::int64_t changes = m_changes;
    if (m_readOnly || !m_checkpointer)
        begin();
    else
        beginWriting(db, "BEGIN IMMEDIATE", false);
    try {
        if constexpr (std::is_void_v<decltype(run())>) {
            run();
            commit();
            m_changes = changes;
        } else {
            auto result = run();
            commit();
            m_changes = changes;
            return result;
        }
    } catch (...) {
        m_changes = changes;
        if (inTransaction()) {
            try {
                rollback();
            } catch (const DbError&) {
            }
        }
        throw;
    }
}

std::int64_t Connection::execute(std::string_view sql, const Params& params) {
    // A statement that begins a transaction is a read's start (the file is
    // looked at first); one that ends a transaction or a part of one must
    // always run, whatever became of the file, and reads nothing.
    const bool control = detail::controlsTransaction(sql);
    sqlite3* db = control && inTransaction() ? m_db : handle();
    if (!db) throw DbError("the connection is closed");
    if (control && !inTransaction() && !m_readOnly && m_checkpointer &&
        detail::isWord(detail::leadingWord(sql), "BEGIN")) {
        // A write transaction begun by its statement (BEGIN IMMEDIATE or
        // EXCLUSIVE) begins as begin() begins one.
        bool writes = false;
        {
            const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
            detail::bindAll(db, stmt.get(), params, detail::TextBinding::Borrowed);
            writes = !sqlite3_stmt_readonly(stmt.get());
        }
        if (writes) {
            beginWriting(db, sql);
            return m_changes;
        }
    }
    {
        const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
        detail::bindAll(db, stmt.get(), params, detail::TextBinding::Borrowed);
        const std::int64_t changed =
            writeHoldingTheBound(db, sql, stmt.get(), [&] { return runToEnd(db, stmt.get()); });
        m_changes = changed;
    }
    if (!control) checkReadWhole();
    return m_changes;
}

std::int64_t Connection::executeForEachRow(std::string_view query, const Params& queryParams,
                                           std::string_view statement, const Params& leading) {
    sqlite3* db = handle();
    detail::StatementCache& statements = detail::statementsOf(db);
    const detail::StatementCache::Lease rows = statements.acquire(db, query);
    const detail::StatementCache::Lease write = statements.acquire(db, statement);
    detail::bindAll(db, rows.get(), queryParams, detail::TextBinding::Borrowed);
    const int columns = sqlite3_column_count(rows.get());
    const int first = static_cast<int>(leading.size());
    const int expected = sqlite3_bind_parameter_count(write.get());
    if (expected != first + columns)
        throw DbError("the statement takes " + std::to_string(expected) + " parameters but " + std::to_string(first) +
                      " and the query's " + std::to_string(columns) + " columns were given");
    // Values bound stay bound across resets.
    for (int i = 0; i < first; ++i)
        detail::bindAt(db, write.get(), i + 1, leading[static_cast<std::size_t>(i)], detail::TextBinding::Borrowed);
    std::int64_t changed = 0;
    const auto runAll = [&] {
        for (int rc = detail::stepFirst(db, rows.get());; rc = sqlite3_step(rows.get())) {
            if (rc != SQLITE_ROW) {
                if (rc != SQLITE_DONE) detail::throwSqlite(db);
                break;
            }
            for (int i = 0; i < columns; ++i)
                if (sqlite3_bind_value(write.get(), first + i + 1, sqlite3_column_value(rows.get(), i)) != SQLITE_OK)
                    detail::throwSqlite(db);
            changed += runToEnd(db, write.get());
            sqlite3_reset(write.get());
        }
    };
    if (!inTransaction() && startsUnlockedWrite(db, statement, write.get()) && !statementsRunning() &&
        m_rowStreams == 0) {
        // Outside a transaction the runs are one unit, begun as begin()
        // begins one (the log's bound); the runs before a failure stay
        // done, as each run's own commit kept them.
        begin();
        try {
            runAll();
        } catch (...) {
            sqlite3_reset(rows.get());
            try {
                if (inTransaction()) commit();
            } catch (const DbError&) {
                try {
                    if (inTransaction()) rollback();
                } catch (const DbError&) {
                }
            }
            throw;
        }
        sqlite3_reset(rows.get());
        commit();
    } else {
        runAll();
    }
    m_changes = changed;
    checkReadWhole();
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
            const std::string_view text(p, static_cast<std::size_t>((tail ? tail : end) - p));
            writeHoldingTheBound(db, text, stmt.get(), [&] {
                int rc = detail::stepFirst(db, stmt.get());
                while (rc == SQLITE_ROW) rc = sqlite3_step(stmt.get());
                if (rc != SQLITE_DONE) detail::throwSqlite(db);
            });
        }
        if (tail == p) break;
        p = tail;
    }
    checkReadWhole();
}

Variant Connection::scalar(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    Variant value;
    {
        const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
        detail::bindAll(db, stmt.get(), params, detail::TextBinding::Borrowed);
        value = writeHoldingTheBound(db, sql, stmt.get(), [&] {
            Variant first;
            const int rc = detail::stepFirst(db, stmt.get());
            if (rc == SQLITE_ROW && sqlite3_column_count(stmt.get()) > 0)
                first = detail::columnValue(stmt.get(), 0);
            else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                detail::throwSqlite(db);
            // Done with before its unit commits (a write's rows, RETURNING,
            // are all written at the first step).
            sqlite3_reset(stmt.get());
            return first;
        });
    }
    checkReadWhole();
    return value;
}

void Connection::createFunction(const std::string& name, int argc, ScalarFunction fn) {
    sqlite3* db = handle();
    // Kept for a handle of the file opened again.
    if (m_functions) m_functions->keepScalar(name, argc, fn);
    detail::makeScalarFunction(db, name, argc, std::move(fn));
}

void Connection::createTextFunction(const std::string& name, TextFunction fn) {
    sqlite3* db = handle();
    // Kept for a handle of the file opened again.
    if (m_functions) m_functions->keepText(name, fn);
    detail::makeTextFunction(db, name, std::move(fn));
}

std::optional<std::int64_t> Connection::executeInOrder(std::string_view sql, const Params& params) {
    sqlite3* db = handle();
    if (!m_places) m_places = detail::makeOrderedPlaces(db);
    if (m_places->running) throw DbError("executeInOrder cannot run inside another run of it");
    detail::OrderedPlaces& places = *m_places;
    places.start();
    struct Stop {
        detail::OrderedPlaces& places;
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

namespace {

// A statement that begins or ends a transaction: it reads nothing of the
// file, so it is never refused for a change of a file read as it is (a
// transaction must always be able to end).
std::int64_t controlTransaction(sqlite3* db, std::string_view sql) {
    const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
    return runToEnd(db, stmt.get());
}

}  // namespace

void Connection::begin() {
    // On a file read as it is, the look before the transaction begins opens
    // a changed file again.
    sqlite3* const db = handle();
    if (m_readOnly || !m_checkpointer) {
        m_changes = controlTransaction(db, m_readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
        return;
    }
    beginWriting(db, "BEGIN IMMEDIATE");
}

void Connection::beginWriting(sqlite3* db, std::string_view beginSql, bool lookAtLog) {
    // A write never begins on a log that holds a large commit not yet
    // copied into the file (BackgroundCheckpoint.h): it waits for the copy,
    // within the busy timeout, and checks once it holds the write lock that
    // no other writer committed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + m_busyTimeout;
    for (;;) {
        const detail::LogMark folded =
            inTransaction() ? detail::LogMark{} : m_checkpointer->foldBeforeWriting(db, deadline, m_busyTimeout);
        m_changes = controlTransaction(db, beginSql);
        if (m_checkpointer->mayWrite(db, folded)) {
            if (lookAtLog) refuseHiddenLog(db);
            return;
        }
        controlTransaction(db, "ROLLBACK");
    }
}

void Connection::refuseHiddenLog(sqlite3* db) {
    if (!m_checkpointer || !m_checkpointer->logHidden()) return;
    controlTransaction(db, "ROLLBACK");
    throw detail::logHiddenError();
}

void Connection::commit() {
    if (!m_db) throw DbError("the connection is closed");
    // A log removed while the transaction ran: committing into it would
    // reach nobody.
    if (inTransaction()) refuseHiddenLog(m_db);
    m_changes = controlTransaction(m_db, "COMMIT");
}
void Connection::rollback() {
    if (!m_db) throw DbError("the connection is closed");
    m_changes = controlTransaction(m_db, "ROLLBACK");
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
    sqlite3_update_hook(db, &detail::WriteCounts::written, m_writes.get());
}

std::uint64_t Connection::writesTo(std::string_view schema, std::string_view table) const noexcept {
    if (!m_writes) return 0;
    const detail::WriteCounts::Counted* c = m_writes->find(schema, table);
    return c ? c->writes : 0;
}

std::int64_t Connection::pageCacheBytes() const noexcept {
    if (!m_db) return 0;
    int current = 0;
    int highest = 0;
    if (sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0) != SQLITE_OK) return 0;
    return current;
}

void Connection::releasePageCache() noexcept {
    if (m_db) sqlite3_db_release_memory(m_db);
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
