#pragma once
#include <stdexcept>
#include <string>

namespace velt::db {

// A failed database operation. what() is the description to show the user:
// SQLite's own message for engine errors ("no such table: ApplMain",
// "database is locked", or the text a SQL function raised such as "Invalid use
// of Null"), or a sentence of this layer for its own checks (files,
// compaction, data sources, record-set navigation).
class DbError : public std::runtime_error {
public:
    // code: SQLite's extended result code, or 0 for errors of this layer.
    explicit DbError(const std::string& message, int code = 0) : std::runtime_error(message), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

}  // namespace velt::db
