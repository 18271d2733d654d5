#include "platform/db/SqliteUtil.h"

#include "platform/db/BusyRetry.h"

#include "platform/db/DatabaseFiles.h"
#include "platform/db/FileWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <string>
#include <thread>

namespace velt::db::detail {

void throwSqlite(sqlite3* db) {
    // A file read as it is that another program changed meanwhile reads as
    // damaged or inconsistent pages: what failed is the read of a changed
    // file.
    if (std::filesystem::path changed; fileChangedUnder(db, changed)) throw changedElsewhereError(changed);
    const int code = sqlite3_extended_errcode(db);
    const std::string message = sqlite3_errmsg(db);
    // A full disk often reaches the engine as a failed write of its WAL or
    // shared-memory file and is reported as "disk I/O error"; the system's
    // error number tells what it was. (It is kept fresh for I/O errors only.)
    if ((code & 0xFF) == SQLITE_IOERR) {
        const int sysErr = sqlite3_system_errno(db);
        if (sysErr == ENOSPC || sysErr == EDQUOT) throw DbError("the disk is full (" + message + ")", SQLITE_FULL);
    }
    if ((code & 0xFF) == SQLITE_FULL) throw DbError("the disk is full", code);
    // A read that met a journal left by a unit that never ended (a hot
    // journal), which this connection cannot roll back: the file holds
    // pages nobody committed.
    if (code == SQLITE_READONLY_ROLLBACK) {
        const char* name = sqlite3_db_filename(db, "main");
        throw unfinishedUnitError(name ? name : "");
    }
    if ((code & 0xFF) == SQLITE_READONLY && code != SQLITE_READONLY_DBMOVED) {
        // The user reads the one sentence of a file that cannot be written
        // here (readOnlySentenceFor()); why, and the file, follow in
        // parentheses, in Korean as the sentence is. Another user's log
        // beside a file this user may write refuses every write, whatever
        // SQLite calls it.
        const char* name = sqlite3_db_filename(db, "main");
        const std::string file = name ? name : "";
        const std::string sentence = file.empty() ? std::string(kReadOnlyDatabaseText) : readOnlySentenceFor(file);
        if (sentence != kReadOnlyDatabaseText) throw DbError(sentence + "\n(파일: " + file + ")", code);
        if (code == SQLITE_READONLY && !file.empty() && isOnReadOnlyMedia(file))
            throw DbError(sentence + "\n(읽기 전용 매체에 있는 파일: " + file + ")", code);
        if (code == SQLITE_READONLY && !file.empty() && sqlite3_db_readonly(db, "main") == 1)
            throw DbError(sentence + "\n(읽기 전용으로 연 파일: " + file + ")", code);
    }
    throw DbError(message, code);
}

DbPtr openHandle(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DbError(sqlite3_errstr(rc), rc);
        throwSqlite(db.get());
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

StmtPtr prepareOne(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) throwSqlite(db);
    StmtPtr stmt(raw);
    if (!stmt) throw DbError("the SQL text holds no statement");
    // What follows the statement may only be blanks, semicolons and comments:
    // preparing it must give no statement.
    const char* end = sql.data() + sql.size();
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &nextTail) != SQLITE_OK) throwSqlite(db);
        if (next) {
            sqlite3_finalize(next);
            throw DbError("the SQL text holds more than one statement");
        }
        if (nextTail == tail) break;
        tail = nextTail;
    }
    return stmt;
}

void bindAt(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v, TextBinding text) {
    int rc = SQLITE_OK;
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case Variant::Type::Integer:
            rc = sqlite3_bind_int64(stmt, index, v.asInt64());
            break;
        case Variant::Type::Real:
            rc = sqlite3_bind_double(stmt, index, v.asDouble());
            break;
        case Variant::Type::Text:
            rc = sqlite3_bind_text64(stmt, index, v.asText().data(), v.asText().size(),
                                     text == TextBinding::Borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
    }
    if (rc != SQLITE_OK) throwSqlite(db);
}

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Variant>& params, TextBinding texts) {
    int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
        throw DbError("the statement takes " + std::to_string(expected) + " parameters but " +
                      std::to_string(params.size()) + " were given");
    for (int i = 0; i < expected; ++i) bindAt(db, stmt, i + 1, params[i], texts);
}

Variant columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return Variant(static_cast<long long>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(stmt, col));
        case SQLITE_NULL:
            return Variant::null();
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, col);
            int n = sqlite3_column_bytes(stmt, col);
            return Variant(std::string(static_cast<const char*>(p), p ? n : 0));
        }
        default: {
            const unsigned char* p = sqlite3_column_text(stmt, col);
            int n = sqlite3_column_bytes(stmt, col);
            return Variant(std::string(reinterpret_cast<const char*>(p), p ? n : 0));
        }
    }
}

Variant valueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Variant(static_cast<long long>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return Variant::null();
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            int n = sqlite3_value_bytes(v);
            return Variant(std::string(static_cast<const char*>(p), p ? n : 0));
        }
        default: {
            const unsigned char* p = sqlite3_value_text(v);
            int n = sqlite3_value_bytes(v);
            return Variant(std::string(reinterpret_cast<const char*>(p), p ? n : 0));
        }
    }
}

void exec(sqlite3* db, std::string_view sql) {
    StmtPtr stmt = prepareOne(db, sql);
    int rc = stepFirst(db, stmt.get());
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE) throwSqlite(db);
}

int stepFirst(sqlite3* db, sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    // About a second, in steps of a millisecond; only a handle that can
    // only read meets these.
    for (int tries = 0; (rc == SQLITE_READONLY_RECOVERY || rc == SQLITE_READONLY_CANTINIT) && tries < 1000 &&
                        sqlite3_db_readonly(db, "main") == 1;
         ++tries) {
        sqlite3_reset(stmt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rc = sqlite3_step(stmt);
    }
    return rc;
}

namespace {

// SQLite's own pauses between tries, so that a short wait costs what it did.
constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kPausedBefore[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
constexpr int kPauseCount = static_cast<int>(sizeof(kPauses) / sizeof(kPauses[0]));

int boundedBusyWait(void* timeoutMs, int tries) {
    if (waitsForLocksStopped()) return 0;
    const long long timeout = reinterpret_cast<std::intptr_t>(timeoutMs);
    long long pause = 0;
    long long before = 0;
    if (tries < kPauseCount) {
        pause = kPauses[tries];
        before = kPausedBefore[tries];
    } else {
        pause = kPauses[kPauseCount - 1];
        before = kPausedBefore[kPauseCount - 1] + pause * (tries - (kPauseCount - 1));
    }
    if (before + pause > timeout) {
        pause = timeout - before;
        if (pause <= 0) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    return waitsForLocksStopped() ? 0 : 1;
}

}  // namespace

void setBusyWait(sqlite3* db, std::chrono::milliseconds timeout) {
    const long long ms = std::max<long long>(0, timeout.count());
    if (ms == 0) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        return;
    }
    sqlite3_busy_handler(db, boundedBusyWait, reinterpret_cast<void*>(static_cast<std::intptr_t>(ms)));
}

}  // namespace velt::db::detail
