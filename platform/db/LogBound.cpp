#include "platform/db/LogBound.h"

#include "platform/db/SqliteUtil.h"

#include <cstring>
#include <utility>

namespace velt::db::detail {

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

bool controlsTransaction(std::string_view sql) {
    const std::string_view word = leadingWord(sql);
    for (const char* control : {"BEGIN", "SAVEPOINT", "RELEASE", "COMMIT", "END", "ROLLBACK"})
        if (isWord(word, control)) return true;
    return false;
}

namespace {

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

bool WriteKinds::startsUnlockedWrite(sqlite3* db, std::string_view sql, sqlite3_stmt* stmt) {
    if (sqlite3_stmt_readonly(stmt)) return false;
    // Holding the write lock, the connection writes where its transaction
    // began; a statement that needs none of its own cannot run in one.
    if (sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE) return false;
    const std::string_view word = leadingWord(sql);
    if (isWord(word, "PRAGMA") || isWord(word, "VACUUM") || controlsTransaction(sql)) return false;
    std::string key(sql);
    const auto found = m_known.find(key);
    if (found != m_known.end()) return found->second;
    const bool writes = programWritesTheFile(db, sql);
    if (m_known.size() >= kMost) m_known.clear();
    m_known.emplace(std::move(key), writes);
    return writes;
}

void WriteKinds::schemaMayHaveChanged(std::string_view sql) noexcept {
    const std::string_view word = leadingWord(sql);
    if (isWord(word, "CREATE") || isWord(word, "DROP") || isWord(word, "ALTER")) m_known.clear();
}

}  // namespace velt::db::detail
