#pragma once
// Small RAII and conversion helpers over the SQLite C API. Internal to
// platform_db: callers outside this folder use Connection and Recordset.
#include "platform/db/DbError.h"
#include "platform/db/Variant.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db::detail {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct DbDeleter {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbDeleter>;

// Throws DbError with the connection's current message and extended code.
[[noreturn]] void throwSqlite(sqlite3* db);

// Opens a handle (sqlite3_open_v2 with `flags`) with extended result
// codes. Throws DbError.
DbPtr openHandle(const std::string& name, int flags);

// Prepares exactly one statement; throws when the text holds none or more
// than one (a second statement would otherwise be silently ignored).
StmtPtr prepareOne(sqlite3* db, std::string_view sql);

// How a bound text is held. Copied: SQLite keeps its own copy, for a
// statement that may step after the values are gone (a record set opened
// with temporaries). Borrowed: SQLite reads the caller's text where it is,
// for a statement whose lease ends (and unbinds it) before the values go:
// a long text (a patent's claims) is then not copied once more per row.
enum class TextBinding { Copied, Borrowed };

// Binds the parameters in order; throws when their number differs from the
// statement's.
void bindAll(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Variant>& params,
             TextBinding texts = TextBinding::Copied);

// Binds one value to the parameter at `index` (from 1).
void bindAt(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v, TextBinding text = TextBinding::Copied);

Variant columnValue(sqlite3_stmt* stmt, int col);
Variant valueOf(sqlite3_value* v);

// Runs a statement without parameters on a raw handle, dropping its rows.
void exec(sqlite3* db, std::string_view sql);

// The first step of a statement (where its read of the file begins). A
// reader that may only read the log's index (another user's file, read
// through that user's log) cannot mend the index, and SQLite answers its
// read "read-only" when it met the index in the middle of the owner's
// commit or checkpoint: the statement, which has read nothing yet, is
// stepped again for a moment, as a read meeting a busy writer waits.
int stepFirst(sqlite3* db, sqlite3_stmt* stmt);

// The handle's wait for another connection's lock: as sqlite3_busy_timeout
// (the same pauses, `timeout` in all), except that it gives up at once
// once the process's end has stopped such waits (stopWaitingForLocks in
// BusyRetry.h).
void setBusyWait(sqlite3* db, std::chrono::milliseconds timeout);

}  // namespace velt::db::detail
