#pragma once
#include "platform/db/DbError.h"
#include "platform/db/Variant.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velt::db {

class Connection;

namespace detail {
class BackgroundCheckpointer;
struct WriteCounts;
struct OrderedPlaces;
struct ReadWatch;
class KeptFunctions;
class WriteKinds;
// The open handle of a connection, for work of this layer that SQLite
// offers only on a handle (a copy of its pages, a read of its header): as
// a statement about to start would have it (a file read as it is is looked
// at first). Internal to platform_db.
sqlite3* handleOf(Connection& conn);
}  // namespace detail

// Positional parameters of a statement, bound to its ?s in order. Empty binds
// as NULL. Values never go into SQL text: bind them here.
using Params = std::vector<Variant>;

// A function that statements of one connection call, written in C++ (see
// Connection::createFunction).
using ScalarFunction = std::function<Variant(const std::vector<Variant>& args)>;

// A function of one text that statements of one connection call (see
// Connection::createTextFunction): the text of its argument in, the text of
// its result out, or nothing for NULL. The text given may be kept only
// during the call; the text returned must stay valid until the function
// returns (a part of the argument, or memory the function owns).
using TextFunction = std::function<std::optional<std::string_view>(std::string_view text)>;

enum class OpenMode {
    // The analysis database, or a file to create: opened for reading and
    // writing in WAL mode; a missing file becomes a new, empty database.
    CreateIfMissing,
    // The analysis database: as CreateIfMissing, but a missing file is an
    // error ("unable to open database file").
    MustExist,
    // A file that is only examined (its version told, its subjects listed, its
    // rows merged from): opened read-only with SQLite's "mode=ro", with no
    // journal mode change and nothing written to the file; -wal and -shm files
    // that reading a WAL-mode file needs are removed again on close when they
    // were not there before and no other connection uses the file. A missing
    // file, a folder or an empty file is refused ("unable to open database
    // file", "file is not a database"), as is a file whose first page is no
    // database.
    ReadOnly,
};

// One connection to an SQLite database file.
//
// A connection for reading and writing is set up the same way every time,
// because several programs and threads use the analysis database at once:
// - WAL journal (readers never wait for a writer) and synchronous=NORMAL;
// - a busy timeout of kBusyTimeout, installed as the connection's busy
//   handler, so a statement that meets another writer waits instead of
//   failing with "database is locked"; begin() starts write transactions with
//   BEGIN IMMEDIATE so that they take the write lock up front (a deferred
//   transaction that upgrades from read to write cannot wait and would fail);
// - foreign keys off (SQLite's default; the schema relies on none);
// - secure_delete FAST: deleted content is overwritten where the pages are
//   written anyway, never by writing freed pages again;
// - a commit that leaves the log at backgroundCheckpointPages() or more has
//   it checkpointed by a worker of the connection instead of inline
//   (BackgroundCheckpoint.h); closing the connection interrupts the worker
//   and waits for its thread;
// - a write transaction (begin()) never begins on a log that holds 1,000
//   pages or more not yet copied into the file: it waits for the copy
//   first, within the busy timeout (it then fails busy, as while another
//   writer holds the lock), so that the log stays within 1,000 pages and
//   one commit however many programs of ours write (BackgroundCheckpoint.h).
//   The same holds for every write of the connection: a statement that
//   writes the file outside a transaction (execute(), scalar(),
//   executeScript(), executeForEachRow()) runs as a unit of its own, begun
//   as begin() begins one, and a deferred transaction (a savepoint begun
//   outside one) waits for the copy before its first write when it has
//   read nothing yet; statements that write only the connection's private
//   (TEMP) tables, and PRAGMA and VACUUM, run as they are;
// - the Jet scalar functions that the statements use (see JetFunctions.h),
//   and the items of a stored list as rows, list_items (see ListItems.h).
//
//
// Read-only connections (OpenMode::ReadOnly, and any connection to a file on
// read-only media, see isOnReadOnlyMedia(), or where the log's side files
// cannot or must not be made by this user, see logCannotBeMadeBeside())
// change no setting of the file and get the same busy timeout and
// functions. Those of the second kind never make a side file: where the log
// and its index (-wal and -shm) lie beside the file, SQLite reads the file
// through them, as any reader, and sees every commit of the program that
// writes it; where they do not, the file is read "as it is" (immutable: no
// locks, no index), and the connection looks at the file (size, time of its
// last change, its header, a side file appearing; FileWatch.h) before each
// read it starts, that is, before a statement outside a transaction and at
// a transaction's begin, and opens it again (the same way decided anew)
// when it changed, keeping its private (TEMP) tables, its functions and its
// page cache sizes. A change seen in the middle of a request (inside a
// transaction, while a statement runs, or by the end of a statement) ends
// the request with DbError isChangedElsewhere(), in Korean, never as a
// damaged file. A file that another tool writes with a rollback journal
// (its header says so, or a journal lies beside it) is read with the locks
// SQLite takes instead, since its owner writes a unit's pages into the file
// before the commit: a read waits for the owner's commit (busy past the
// busy timeout), and a journal left by a unit whose program ended in the
// middle (a hot journal), which only a writer can roll back, fails every
// read with DbError isLogUnreadable(), in Korean; such a connection is
// opened again between reads once the file no longer needs the locks. A log
// with commits and no index beside the file cannot be read here: opening
// fails with DbError isLogUnreadable(), in Korean, saying that the folder is
// to be copied to one the user may write. A write through a read-only
// connection fails with DbError (isReadOnly()) saying that the file is open
// for reading only or lies on read-only media; begin() starts a plain
// deferred transaction there, so work that only reads runs as elsewhere.
//
// Statements are written in SQLite's dialect. LEFT and RIGHT are join keywords
// in SQLite, so "Left(x, 3)" is a syntax error even though Left is registered:
// write substr(x, 1, 3) (and substr(x, -3) for Right) or quote the name,
// "Left"(x, 3).
//
// Threading: a connection belongs to one thread at a time; do not share it
// between threads (use threadConnection() to give each thread its own).
// Errors: every failure throws DbError whose what() is SQLite's description.
class Connection {
public:
    static constexpr std::chrono::milliseconds kBusyTimeout{30000};

    // Opens (or creates) the database file. Throws DbError when the file cannot
    // be opened or is not a database (its first page is read at once).
    explicit Connection(const std::filesystem::path& file, OpenMode mode = OpenMode::CreateIfMissing);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    // True when the connection can only read: opened ReadOnly, or the file
    // lies on read-only media or where this user cannot or must not make its
    // log's side files (logCannotBeMadeBeside()).
    bool readOnly() const noexcept { return m_readOnly; }
    // True when the file can be written through this connection: not
    // read-only as above, and not a file that SQLite could open only for
    // reading (no write permission). False when closed.
    bool canWrite() const noexcept;

    // True when the name the file was opened by now leads to another file,
    // or to none (a copy put back or another tool's compaction renamed over
    // it, the file removed), device and inode compared as the background
    // checkpoints compare them: what this connection writes goes to a file
    // that no program opening the name finds. Read-only connections answer
    // false: they write nothing, and those that read a file as it is open it
    // again when it changed.
    bool fileReplaced() const noexcept;

    // The longest wait of one statement for another connection's lock
    // (kBusyTimeout unless changed). Busy retries (BusyRetry.h) shorten it for
    // an attempt so as not to wait past their limit.
    std::chrono::milliseconds busyTimeout() const noexcept { return m_busyTimeout; }
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Runs one statement with its parameters and returns the number of rows it
    // inserted, updated or deleted (0 for other statements). Rows a statement
    // returns are read and dropped. Throws DbError on any failure, also when the
    // text holds more than one statement or the parameter count differs from the
    // statement's.
    std::int64_t execute(std::string_view sql, const Params& params = {});

    // Runs `statement` once for every row of `query`, in the query's order:
    // the statement's first parameters take `leading` (the same for every
    // row), the rest the row's columns, handed over as the database gives
    // them (no conversion). Returns the number of rows the runs inserted,
    // updated or deleted. Throws DbError when the statement's parameters are
    // not `leading` plus one per column of the query, or on any failure
    // (the runs before it stay done, like the rows of one statement until
    // its transaction is rolled back). Outside a transaction the runs are
    // one unit of writes, committed also when a run fails (unless the
    // failure undid the unit itself: a full disk, an interrupt). For copies that one INSERT ... SELECT
    // would make expensive: into a table with row triggers the database
    // first collects every row of the SELECT in a temporary table, long
    // texts included, and writes them only after. The query must not read
    // what the statement writes.
    std::int64_t executeForEachRow(std::string_view query, const Params& queryParams, std::string_view statement,
                                   const Params& leading = {});

    // Runs one statement, as execute(), in which the function
    // ordered_place(n, key, tiebreak, counted) numbers the rows the statement
    // gives in the order it gives them: for each count n (0 .. 3), the calls
    // whose `counted` is true get 1, 2, 3, ... and the others NULL. That is
    // ROW_NUMBER() over ORDER BY key COLLATE NOCASE, tiebreak (over the
    // counted rows), for a statement whose rows come in that order from an
    // index, without the window that buffers every row of the statement.
    // The function holds each count to that order: a key must be NULL (first)
    // or text, the keys must not fall (compared as COLLATE NOCASE), and rows
    // of equal keys must come by rising tiebreak (an integer). A row that
    // breaks it (the database sorted the rows after numbering them, or
    // numbered a row twice) stops the statement, and executeInOrder gives
    // nothing: the caller numbers its rows another way. The rows the
    // statement wrote before stop are undone with the statement outside a
    // transaction; inside one they may stay, so the caller clears them.
    // Otherwise gives the rows changed. Throws DbError as execute(); the
    // function fails any statement that calls it outside this run.
    std::optional<std::int64_t> executeInOrder(std::string_view sql, const Params& params = {});

    // Runs several statements separated by semicolons, without parameters (for
    // schema scripts). Statements before a failing one stay done.
    void executeScript(std::string_view sql);

    // First column of the first row of a query; Empty when it returns no row.
    Variant scalar(std::string_view sql, const Params& params = {});

    // Rows changed by the last execute(); AutoNumber (rowid) of the last
    // successful INSERT on this connection (SQL: last_insert_rowid()).
    std::int64_t changes() const noexcept { return m_changes; }
    std::int64_t lastInsertId() const noexcept;

    // Write transaction: BEGIN IMMEDIATE, COMMIT, ROLLBACK. Keep them short and
    // never hold one across a dialog or a wait for another program. Prefer the
    // Transaction guard below. begin() first waits, within the busy timeout,
    // for a large log to be copied into the file (above). On a read-only
    // connection begin() is a deferred BEGIN. On the analysis file, begin()
    // and commit() refuse to write into a log that was removed or replaced
    // beside the program (DbError::Cause::LogHidden, kLogHiddenText): the
    // transaction is rolled back, so that nothing is told saved that no
    // other program would see and that would be lost at the close.
    // Statements outside a transaction are not looked at.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const noexcept;

    // Makes `fn` a function of this connection's statements under `name`,
    // with `argc` arguments: work over many rows then runs inside one
    // statement instead of row by row through record sets. The function
    // must give the same result for the same arguments (the database may
    // call it once for equal ones); what it throws (std::exception) fails
    // the statement with its text. A function of the same name and number
    // of arguments is replaced. Throws DbError when it cannot be made.
    void createFunction(const std::string& name, int argc, ScalarFunction fn);

    // As createFunction, for a function of one argument from text to text
    // that a statement calls for each of many rows: no value is converted
    // on the way in or out. A NULL argument gives NULL without calling
    // `fn`; any other argument is given in its text form.
    void createTextFunction(const std::string& name, TextFunction fn);

    // A number no other connection of the process has had or will have, so
    // that something kept for this connection (rows derived from its TEMP
    // tables) is never taken for another's, even one opened at the same
    // address after this one closed.
    std::uint64_t id() const noexcept { return m_id; }

    // Counting the writes of this connection to chosen tables, so that
    // whoever keeps something derived from a table (a private TEMP table
    // that only this connection can write) knows whether it was written to
    // since: countWritesTo starts counting `table` of the schema `schema`
    // ("main", "temp"; names without regard to ASCII case); writesTo is the
    // number of rows inserted, updated or deleted in it since then, also by
    // statements that were rolled back (0 when it is not counted). A DELETE
    // without WHERE on a table without triggers empties the table without
    // visiting its rows and is not counted: a caller notices it by the rows
    // missing. Tables without rowid are never counted.
    void countWritesTo(std::string_view schema, std::string_view table);
    std::uint64_t writesTo(std::string_view schema, std::string_view table) const noexcept;

    // True while a ConnectionUse of this connection lives: code that keeps a
    // reference to it beyond one call (a busy retry, a row stream) is still
    // working with it. Whoever owns the connection must not close, reopen,
    // move or destroy it meanwhile; doing so stops the program (see
    // ConnectionUse) rather than leave the user a dangling reference.
    bool inUse() const noexcept { return m_uses > 0; }

    // True while a statement of this connection is stepping (an open record
    // set, a row stream). SQLite refuses to drop a table or an index then
    // ("database table is locked").
    bool statementsRunning() const noexcept;

    // The memory of the connection's page caches (its file's and its
    // private tables'), as SQLite counts it; 0 when it is closed.
    std::int64_t pageCacheBytes() const noexcept;
    // Gives back the memory of every cached page that no statement holds:
    // such pages are read from the file again when needed.
    void releasePageCache() noexcept;

private:
    friend class Recordset;
    friend class RowStream;
    friend class ConnectionUse;
    friend sqlite3* detail::handleOf(Connection& conn);
    // The open handle, for a statement about to start: on a connection that
    // reads its file as it is, the file is looked at first (and opened
    // again, or the request ended, when it changed).
    sqlite3* handle();
    // After a statement of such a connection: DbError isChangedElsewhere()
    // when the file changed while it ran.
    void checkReadWhole();
    void openReadWrite(OpenMode mode);
    void openReadOnly(bool nothingBeside);
    // A handle of this connection's file, read-only, as openReadOnly()
    // decides (the caller owns it); sets m_watch for a file read as it is.
    sqlite3* openReadOnlyHandle(bool nothingBeside);
    void reopen();
    void close() noexcept;
    // Whether `stmt` (of the text `sql`), about to run, writes the file's
    // own database on a read-write connection that does not hold the
    // file's write lock yet (outside a transaction, or in a deferred one).
    bool startsUnlockedWrite(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt);
    // After a statement: what startsUnlockedWrite learnt of texts is
    // forgotten when the statement may have changed a schema.
    void schemaMayHaveChanged(std::string_view sql) noexcept;
    // BEGIN IMMEDIATE (or the write transaction's `beginSql`) once the log
    // is copied, as begin() describes; a read-write connection only.
    // Without `lookAtLog` the transaction may begin on a log removed beside
    // it: only for one whose commit follows at once (commit() looks then).
    void beginWriting(sqlite3* db, std::string_view beginSql, bool lookAtLog = true);
    // Within a write transaction: when the log the connection holds was
    // removed or replaced beside it, rolls back and throws DbError
    // (Cause::LogHidden).
    void refuseHiddenLog(sqlite3* db);
    // Runs a statement (`run`) so that a write holds the log's bound as a
    // transaction of begin() does (see execute()).
    template <typename Run>
    auto writeHoldingTheBound(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt, Run&& run);

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    std::uint64_t m_id = 0;
    // Held apart from the object, so that the hook SQLite calls keeps its
    // address when the connection is moved.
    std::unique_ptr<detail::WriteCounts> m_writes;
    // The counts of executeInOrder's function, made on first use and owned
    // by the function (SQLite deletes them with the handle, also when a
    // statement outlives close()).
    detail::OrderedPlaces* m_places = nullptr;
    // The checkpoints of large commits (read-write connections only); held
    // apart for the same reason.
    std::unique_ptr<detail::BackgroundCheckpointer> m_checkpointer;
    // The file as it was when opened as it is; null otherwise.
    std::unique_ptr<detail::ReadWatch> m_watch;
    // The functions made with createFunction and createTextFunction, made
    // again on the handle of a file opened again.
    std::unique_ptr<detail::KeptFunctions> m_functions;
    // Which statement texts write the file (startsUnlockedWrite).
    std::unique_ptr<detail::WriteKinds> m_writeKinds;
    std::int64_t m_changes = 0;
    std::chrono::milliseconds m_busyTimeout = kBusyTimeout;
    bool m_readOnly = false;
    // Read-only for want of the side files (not only ReadOnly): the file is
    // opened again when it changed.
    bool m_reopenable = false;
    // The -wal and -shm files that reading made are to go again on close.
    bool m_tidyOnClose = false;
    int m_uses = 0;        // living ConnectionUse marks; one thread, like the connection
    int m_rowStreams = 0;  // living RowStreams: their statements are prepared on the handle
};

// Marks a connection as in use for the mark's lifetime (inUse()). Taken by
// code that holds on to a connection it does not own while it works with it,
// so that the owner can tell and leave the connection in place until the
// work is done. Lives on the stack (or in an object) of that code and must
// not outlive the connection; same thread as the connection. An owner that
// closes, moves or destroys a connection in use has a bug that would
// otherwise end in freed memory being used: the connection then stops the
// program at once with a message on standard error.
class ConnectionUse {
public:
    explicit ConnectionUse(Connection& conn) noexcept : m_conn(conn) { ++conn.m_uses; }
    ~ConnectionUse() { --m_conn.m_uses; }
    ConnectionUse(const ConnectionUse&) = delete;
    ConnectionUse& operator=(const ConnectionUse&) = delete;

    Connection& connection() const noexcept { return m_conn; }

private:
    Connection& m_conn;
};

// Begins a write transaction on construction and rolls it back on destruction
// unless commit() was called, so an exception thrown in between undoes the
// work. Not movable; lives on the stack of the code that owns the work.
class Transaction {
public:
    explicit Transaction(Connection& conn);  // throws DbError like begin()
    ~Transaction();                          // never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();    // throws DbError; after a failed commit the destructor rolls back
    void rollback();  // explicit early rollback; throws DbError

private:
    Connection& m_conn;
    bool m_open = true;
};

}  // namespace velt::db
