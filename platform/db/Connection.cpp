#include "platform/db/Connection.h"

#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/FileWatch.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/IdentitySum.h"
#include "platform/db/ListItems.h"
#include "platform/db/SqliteUtil.h"
#include "platform/db/StatementCache.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <unordered_map>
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

    // A name given as SQLite gives it (NUL-terminated) equal to `name`
    // without regard to ASCII case; `name` is not empty.
    static bool sameName(const std::string& name, const char* given) {
        return sqlite3_strnicmp(name.data(), given, static_cast<int>(name.size())) == 0 && given[name.size()] == '\0';
    }

    // SQLite's update hook: once per row written in a rowid table, millions
    // of times for a large chart (its private copy, the file's table and
    // the previous chart), nearly all in tables nobody counts. The first
    // letters of the schema and the table turn those away before any
    // length is taken or any name compared.
    static void written(void* self, int, const char* schema, const char* table, sqlite3_int64) {
        const char s = static_cast<char>(schema[0] | 0x20);
        const char t = static_cast<char>(table[0] | 0x20);
        for (Counted& c : static_cast<WriteCounts*>(self)->tables) {
            if (c.schema.empty() || c.table.empty() || (c.schema[0] | 0x20) != s || (c.table[0] | 0x20) != t) continue;
            if (sameName(c.schema, schema) && sameName(c.table, table)) {
                ++c.writes;
                return;
            }
        }
    }
};

namespace {

// The functions of createFunction and createTextFunction, as SQLite calls
// them (defined with those below).
void callScalarFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void deleteScalarFunction(void* p);
void callTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv);
void deleteTextFunction(void* p);

}  // namespace

struct Connection::Watch {
    detail::FileLook look;
    // Read with the locks SQLite takes, not as it is: the file is written
    // with a rollback journal (readWithLocks()). Then only a change of how
    // it is to be read opens it again.
    bool locked = false;
};

struct Connection::Functions {
    struct Scalar {
        std::string name;
        int argc;
        ScalarFunction fn;
    };
    struct Text {
        std::string name;
        TextFunction fn;
    };
    std::vector<Scalar> scalars;
    std::vector<Text> texts;
};

struct Connection::WriteKinds {
    // Whether a statement's text writes the file, as its program says. The
    // program of a text changes only when the names in it lead elsewhere:
    // a private table made or dropped by this connection (no other
    // connection sees them), so the kinds are forgotten at every statement
    // that changes a schema.
    std::unordered_map<std::string, bool> known;
    static constexpr std::size_t kMost = 256;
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

bool readable(const std::filesystem::path& p) {
    return ::access(p.c_str(), R_OK) == 0;
}

// Whether a file beside which nothing can be made is to be read with the
// locks SQLite takes rather than as it is (immutable, without locks): its
// owner writes it with a rollback journal (the header's format versions
// say so, 1 where WAL is 2), or a journal lies beside it. Such an owner
// writes the pages of a unit into the file itself before its commit, when
// they do not fit its cache, and a reader without locks would read a state
// nobody committed. With the locks, SQLite waits for the owner's commit
// (answering busy past the busy timeout), and a journal that a unit left
// when its program ended in the middle (a hot journal), which only a
// writer can roll back, fails every read ("unfinished", DbError
// isLogUnreadable()). Where the log and its index lie beside the file, it
// is read through them as ever. `look` has the header read.
bool readWithLocks(const std::filesystem::path& file, const detail::FileLook& look) {
    if (fileExists(databaseSideFile(file, "-journal"))) return true;
    if (readable(databaseSideFile(file, "-wal")) && readable(databaseSideFile(file, "-shm"))) return true;
    return look.headerRead && (look.header[18] == 1 || look.header[19] == 1);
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
// connection uses the file they stay, as they must; a log of the file that
// this process holds and that is hidden from the others is neither read
// nor folded (HiddenLog.h).
void removeSideFilesOfReading(const std::filesystem::path& file) {
    if (!fileExists(databaseSideFile(file, "-wal")) && !fileExists(databaseSideFile(file, "-shm"))) return;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    detail::DbPtr db(raw);
    if (rc != SQLITE_OK) return;
    try {
        const detail::GuardedHandle guarded(std::move(db), file);
        // Reading the schema opens the WAL, which closing then takes away.
        sqlite3_exec(guarded.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    } catch (const DbError&) {
        // A log hidden from the others: nothing is tidied.
    }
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
    detail::DbPtr db = openHandle(m_path.string(), flags);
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
    if (nothingBeside) m_functions = std::make_unique<Functions>();
    // Side files this connection makes go again on close.
    m_tidyOnClose = !nothingBeside && !fileExists(databaseSideFile(m_path, "-wal"));
    try {
        m_db = openReadOnlyHandle(nothingBeside);
    } catch (...) {
        if (m_tidyOnClose) removeSideFilesOfReading(m_path);
        throw;
    }
    if (m_watch && !m_watch->locked) detail::watchHandle(m_db, m_path, m_watch->look);
}

sqlite3* Connection::openReadOnlyHandle(bool nothingBeside) {
    const std::filesystem::path log = databaseSideFile(m_path, "-wal");
    const std::filesystem::path index = databaseSideFile(m_path, "-shm");
    // The owner's program may open or close the file, making or removing
    // its side files, between the look at them and the open: a failure
    // while they changed is tried again.
    for (int attempt = 0;; ++attempt) {
        const detail::FileLook before = detail::lookAt(m_path, nullptr);
        std::string query = "mode=ro";
        bool asItIs = false;
        if (nothingBeside && !(readable(log) && readable(index))) {
            // Without an index nothing reads a log here: one holding commits
            // not yet in the file would be passed over.
            if (nonEmpty(log)) throw detail::logUnreadableError(m_path);
            // Nothing can be made beside the file and no log is read: read
            // it as it is, and watch it; or, written with a rollback
            // journal, with locks (below).
            query += "&immutable=1";
            asItIs = true;
        }
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
        try {
            detail::DbPtr db = openHandle(fileUri(m_path, query), flags);
            bool locked = false;
            // The header is read through the handle before anything else.
            if (asItIs && readWithLocks(m_path, detail::lookAt(m_path, db.get()))) {
                db = openHandle(fileUri(m_path, "mode=ro"), flags);
                asItIs = false;
                locked = true;
            }
            detail::setBusyWait(db.get(), m_busyTimeout);
            // Reads the first page: a file that is no database is refused here.
            detail::exec(db.get(), "SELECT count(*) FROM sqlite_schema");
            registerJetFunctions(db.get());
            registerListItems(db.get());
            registerIdentitySum(db.get());
            m_watch.reset();
            if (asItIs) {
                const detail::FileLook after = detail::lookAt(m_path, db.get());
                // Changed while it was opened: its first read may mix both.
                if (after != before) {
                    if (attempt < 3) continue;
                    throw detail::changedElsewhereError(m_path);
                }
                m_watch = std::make_unique<Watch>(Watch{after, false});
            } else if (locked) {
                m_watch = std::make_unique<Watch>(Watch{before, true});
            }
            return db.release();
        } catch (const DbError& e) {
            // A lock held past the busy timeout is answered as it came.
            if (!nothingBeside || e.isLogUnreadable() || e.isBusy() || attempt >= 3 ||
                detail::lookAt(m_path, nullptr) == before)
                throw;
        }
    }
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
    detail::unwatchHandle(m_db);
    m_watch.reset();
    // A log removed (or replaced) beside the running program is seen by
    // no other: folding it into the file as the last connection closes
    // would write over what others committed since in the log under the
    // name. Its commits are lost either way; the others' are kept.
    if (m_readOnly)
        sqlite3_close_v2(m_db);
    else
        detail::closeKeepingOthersCommits(m_db, m_path);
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
            !readWithLocks(m_path, detail::lookAt(m_path, m_db)))
            reopen();
    } else if (m_watch && detail::lookAt(m_path, m_db) != m_watch->look) {
        // Changed since it was opened (or since the last read): before a
        // read starts, the file is opened again; inside a transaction or
        // while a statement runs, the request has read the file as it was
        // and ends.
        if (inTransaction() || statementsRunning() || m_rowStreams > 0)
            throw detail::changedElsewhereError(m_path);
        reopen();
    }
    return m_db;
}

void Connection::checkReadWhole() {
    if (m_watch && !m_watch->locked && detail::lookAt(m_path, m_db) != m_watch->look)
        throw detail::changedElsewhereError(m_path);
}

namespace {

std::optional<long long> pragmaNumber(sqlite3* db, const char* sql) {
    try {
        const StmtPtr stmt = detail::prepareOne(db, sql);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW) return sqlite3_column_int64(stmt.get(), 0);
    } catch (const DbError&) {
    }
    return std::nullopt;
}

}  // namespace

void Connection::reopen() {
    sqlite3* const old = m_db;
    // What the connection made on its handle goes over to the new one: its
    // private tables with their rows, its page cache sizes, its functions
    // and its counting of writes. Its statements are prepared again.
    const bool privateTables = pragmaNumber(old, "SELECT count(*) FROM temp.sqlite_schema").value_or(0) > 0;
    const std::optional<long long> mainCache = pragmaNumber(old, "PRAGMA main.cache_size");
    const std::optional<long long> tempCache = pragmaNumber(old, "PRAGMA temp.cache_size");
    std::unique_ptr<Watch> watched = std::move(m_watch);
    detail::DbPtr fresh;
    try {
        fresh.reset(openReadOnlyHandle(m_reopenable));
        if (mainCache) detail::exec(fresh.get(), "PRAGMA main.cache_size = " + std::to_string(*mainCache));
        if (tempCache) detail::exec(fresh.get(), "PRAGMA temp.cache_size = " + std::to_string(*tempCache));
        if (privateTables) {
            sqlite3_backup* copy = sqlite3_backup_init(fresh.get(), "temp", old, "temp");
            if (!copy) detail::throwSqlite(fresh.get());
            const int rc = sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
            if (rc != SQLITE_DONE)
                throw DbError(std::string("the private tables could not be kept: ") + sqlite3_errstr(rc), rc);
        }
        if (m_functions) {
            for (const Functions::Scalar& f : m_functions->scalars) {
                auto* owned = new ScalarFunction(f.fn);
                if (sqlite3_create_function_v2(fresh.get(), f.name.c_str(), f.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                               owned, callScalarFunction, nullptr, nullptr,
                                               deleteScalarFunction) != SQLITE_OK)
                    detail::throwSqlite(fresh.get());
            }
            for (const Functions::Text& f : m_functions->texts) {
                auto* owned = new TextFunction(f.fn);
                if (sqlite3_create_function_v2(fresh.get(), f.name.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned,
                                               callTextFunction, nullptr, nullptr, deleteTextFunction) != SQLITE_OK)
                    detail::throwSqlite(fresh.get());
            }
        }
        if (m_writes && !m_writes->tables.empty())
            sqlite3_update_hook(fresh.get(), &WriteCounts::written, m_writes.get());
    } catch (...) {
        // The connection stays on the file as it was; the next read tries
        // again.
        m_watch = std::move(watched);
        throw;
    }
    detail::unwatchHandle(old);
    detail::forgetStatements(old);
    sqlite3_update_hook(old, nullptr, nullptr);
    sqlite3_close_v2(old);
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

namespace {

// The first word of a statement's text, past blanks and comments.
std::string_view leadingWord(std::string_view sql) {
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r')) ++i;
        if (sql.substr(i, 2) == "--") {
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (sql.substr(i, 2) == "/*") {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::size_t j = i;
    while (j < sql.size() && ((sql[j] | 0x20) >= 'a' && (sql[j] | 0x20) <= 'z')) ++j;
    return sql.substr(i, j - i);
}

bool isWord(std::string_view word, const char* name) {
    return word.size() == std::strlen(name) && sqlite3_strnicmp(word.data(), name, static_cast<int>(word.size())) == 0;
}

// Whether the text begins, or ends part of, a transaction (BEGIN,
// SAVEPOINT, RELEASE, COMMIT, END, ROLLBACK): such a statement reads
// nothing of the file.
bool controlsTransaction(std::string_view sql) {
    const std::string_view word = leadingWord(sql);
    for (const char* control : {"BEGIN", "SAVEPOINT", "RELEASE", "COMMIT", "END", "ROLLBACK"})
        if (isWord(word, control)) return true;
    return false;
}

// Whether the program SQLite made of the statement writes the file's own
// database (a Transaction instruction on database 0 that writes), not only
// the connection's private (TEMP) tables or an attached file.
bool programWritesTheFile(sqlite3* db, std::string_view sql) {
    const std::string text = "EXPLAIN " + std::string(sql);
    sqlite3_stmt* raw = nullptr;
    // A statement that cannot be looked at is taken for a write.
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return true;
    }
    const StmtPtr program(raw);
    // The rows of EXPLAIN: addr, opcode, p1, p2, ...
    while (sqlite3_step(program.get()) == SQLITE_ROW) {
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(program.get(), 1));
        if (opcode && std::strcmp(opcode, "Transaction") == 0 && sqlite3_column_int(program.get(), 2) == 0 &&
            sqlite3_column_int(program.get(), 3) != 0)
            return true;
    }
    return false;
}

}  // namespace

bool Connection::startsUnlockedWrite(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt) {
    if (m_readOnly || !m_checkpointer || sqlite3_stmt_readonly(stmt)) return false;
    // Holding the write lock, the connection writes where its transaction
    // began; a statement that needs none of its own cannot run in one.
    if (sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE) return false;
    const std::string_view word = leadingWord(sql);
    if (isWord(word, "PRAGMA") || isWord(word, "VACUUM") || controlsTransaction(sql)) return false;
    if (!m_writeKinds) m_writeKinds = std::make_unique<WriteKinds>();
    std::string key(sql);
    const auto found = m_writeKinds->known.find(key);
    if (found != m_writeKinds->known.end()) return found->second;
    const bool writes = programWritesTheFile(db, sql);
    if (m_writeKinds->known.size() >= WriteKinds::kMost) m_writeKinds->known.clear();
    m_writeKinds->known.emplace(std::move(key), writes);
    return writes;
}

void Connection::schemaMayHaveChanged(std::string_view sql) noexcept {
    const std::string_view word = leadingWord(sql);
    if (m_writeKinds && (isWord(word, "CREATE") || isWord(word, "DROP") || isWord(word, "ALTER")))
        m_writeKinds->known.clear();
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
    // begin() begins one, so that it holds the same bound of the log.
    const std::int64_t changes = m_changes;
    begin();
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
    const bool control = controlsTransaction(sql);
    sqlite3* db = control && inTransaction() ? m_db : handle();
    if (!db) throw DbError("the connection is closed");
    if (control && !inTransaction() && !m_readOnly && m_checkpointer && isWord(leadingWord(sql), "BEGIN")) {
        // A write transaction begun by its statement (BEGIN IMMEDIATE or
        // EXCLUSIVE) begins as begin() begins one.
        bool writes = false;
        {
            const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
            detail::bindAll(db, stmt.get(), params);
            writes = !sqlite3_stmt_readonly(stmt.get());
        }
        if (writes) {
            beginWriting(db, sql);
            return m_changes;
        }
    }
    {
        const detail::StatementCache::Lease stmt = detail::statementsOf(db).acquire(db, sql);
        detail::bindAll(db, stmt.get(), params);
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
        detail::bindAll(db, stmt.get(), params);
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
    if (m_functions) {
        // Kept for a handle of the file opened again.
        auto& kept = m_functions->scalars;
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const Functions::Scalar& f) {
                                      return f.argc == argc && sqlite3_stricmp(f.name.c_str(), name.c_str()) == 0;
                                  }),
                   kept.end());
        kept.push_back({name, argc, fn});
    }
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
    if (m_functions) {
        // Kept for a handle of the file opened again.
        auto& kept = m_functions->texts;
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const Functions::Text& f) { return sqlite3_stricmp(f.name.c_str(), name.c_str()) == 0; }),
                   kept.end());
        kept.push_back({name, fn});
    }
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

void Connection::beginWriting(sqlite3* db, std::string_view beginSql) {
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
            refuseHiddenLog(db);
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
