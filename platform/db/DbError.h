#pragma once
#include <stdexcept>
#include <string>

namespace velt::db {

// A failed database operation. what() is the description to show the user:
// SQLite's own message for engine errors ("no such table: ApplMain",
// "database is locked", or the text a SQL function raised such as "Invalid use
// of Null"), or a sentence of this layer for its own checks (files,
// compaction, data sources, record-set navigation), for a disk that is full
// and for a write to a database that is open for reading only.
class DbError : public std::runtime_error {
public:
    // code: SQLite's extended result code, or 0 for errors of this layer.
    explicit DbError(const std::string& message, int code = 0) : std::runtime_error(message), m_code(code) {}
    int code() const noexcept { return m_code; }

    // Another connection held the lock longer than this one waited
    // (SQLITE_BUSY and its variants): trying again later may succeed.
    bool isBusy() const noexcept { return (m_code & 0xFF) == kBusy; }
    // The disk (or the file system's quota) is full (SQLITE_FULL, also when
    // the engine met the full disk as an I/O error).
    bool isDiskFull() const noexcept { return (m_code & 0xFF) == kFull; }
    // A write to a database open for reading only (SQLITE_READONLY).
    bool isReadOnly() const noexcept { return (m_code & 0xFF) == kReadOnly; }

private:
    // SQLite's primary result codes, spelt out to keep this header free of
    // sqlite3.h.
    static constexpr int kBusy = 5;
    static constexpr int kReadOnly = 8;
    static constexpr int kFull = 13;

    int m_code;
};

}  // namespace velt::db
