#pragma once
// The log's bound: which statements of a read-write connection begin a unit
// of writes of their own, as begin() begins one, so that the log stays
// within its bound (BackgroundCheckpoint.h, Connection.h). A write
// transaction of begin() never begins on a log that holds 1,000 pages or
// more not yet copied into the file; a statement that writes the file
// outside a transaction (execute(), scalar(), executeScript(),
// executeForEachRow()) runs as a unit of its own begun the same way, while
// statements that write only the connection's private (TEMP) tables, PRAGMA
// and VACUUM, and those that begin or end a transaction, run as they are.
// Internal to platform_db.

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velt::db::detail {

// The first word of a statement's text, past blanks and comments.
std::string_view leadingWord(std::string_view sql);
// Whether `word` is `name`, without regard to ASCII case.
bool isWord(std::string_view word, const char* name);
// Whether the text begins, or ends part of, a transaction (BEGIN,
// SAVEPOINT, RELEASE, COMMIT, END, ROLLBACK): such a statement reads
// nothing of the file.
bool controlsTransaction(std::string_view sql);

// Which statement texts of one read-write connection write the file, as
// their programs say, kept so that a text is looked at once.
class WriteKinds {
public:
    // Whether `stmt` (of the text `sql`), about to run on `db`, writes the
    // file's own database while the connection does not hold the file's
    // write lock yet (outside a transaction, or in a deferred one).
    bool startsUnlockedWrite(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt);
    // After a statement: what was learnt of texts is forgotten when the
    // statement may have changed a schema.
    void schemaMayHaveChanged(std::string_view sql) noexcept;

private:
    // The program of a text changes only when the names in it lead
    // elsewhere: a private table made or dropped by this connection (no
    // other connection sees them), so the kinds are forgotten at every
    // statement that changes a schema.
    std::unordered_map<std::string, bool> m_known;
    static constexpr std::size_t kMost = 256;
};

}  // namespace velt::db::detail
