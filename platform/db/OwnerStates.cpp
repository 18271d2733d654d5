#include "platform/db/OwnerStates.h"

#include "platform/db/DatabaseFiles.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/IdentitySum.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/ListItems.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace velt::db::detail {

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

std::optional<long long> pragmaNumber(sqlite3* db, const char* sql) {
    try {
        const StmtPtr stmt = detail::prepareOne(db, sql);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW) return sqlite3_column_int64(stmt.get(), 0);
    } catch (const DbError&) {
    }
    return std::nullopt;
}

}  // namespace

// With the locks, SQLite waits for the owner's commit (answering busy past
// the busy timeout), and a journal that a unit left when its program ended
// in the middle (a hot journal), which only a writer can roll back, fails
// every read ("unfinished", DbError isLogUnreadable()). Such an owner
// writes the pages of a unit into the file itself before its commit, when
// they do not fit its cache, and a reader without locks would read a state
// nobody committed. Where the log and its index lie beside the file, it is
// read through them as ever.
bool readWithLocks(const std::filesystem::path& file, const FileLook& look) {
    if (fileExists(databaseSideFile(file, "-journal"))) return true;
    if (readable(databaseSideFile(file, "-wal")) && readable(databaseSideFile(file, "-shm"))) return true;
    return look.headerRead && (look.header[18] == 1 || look.header[19] == 1);
}

ReadingHandle openForReading(const std::filesystem::path& file, bool nothingBeside,
                             std::chrono::milliseconds busyTimeout) {
    const std::filesystem::path log = databaseSideFile(file, "-wal");
    const std::filesystem::path index = databaseSideFile(file, "-shm");
    // The owner's program may open or close the file, making or removing
    // its side files, between the look at them and the open: a failure
    // while they changed is tried again.
    for (int attempt = 0;; ++attempt) {
        const FileLook before = lookAt(file, nullptr);
        std::string query = "mode=ro";
        bool asItIs = false;
        if (nothingBeside && !(readable(log) && readable(index))) {
            // Without an index nothing reads a log here: one holding commits
            // not yet in the file would be passed over.
            if (nonEmpty(log)) throw logUnreadableError(file);
            // Nothing can be made beside the file and no log is read: read
            // it as it is, and watch it; or, written with a rollback
            // journal, with locks (below).
            query += "&immutable=1";
            asItIs = true;
        }
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
        try {
            DbPtr db = openHandle(fileUri(file, query), flags);
            bool locked = false;
            // The header is read through the handle before anything else.
            if (asItIs && readWithLocks(file, lookAt(file, db.get()))) {
                db = openHandle(fileUri(file, "mode=ro"), flags);
                asItIs = false;
                locked = true;
            }
            setBusyWait(db.get(), busyTimeout);
            // Reads the first page: a file that is no database is refused here.
            exec(db.get(), "SELECT count(*) FROM sqlite_schema");
            registerJetFunctions(db.get());
            registerListItems(db.get());
            registerIdentitySum(db.get());
            if (asItIs) {
                const FileLook after = lookAt(file, db.get());
                // Changed while it was opened: its first read may mix both.
                if (after != before) {
                    if (attempt < 3) continue;
                    throw changedElsewhereError(file);
                }
                return {std::move(db), ReadWatch{after, false}};
            }
            if (locked) return {std::move(db), ReadWatch{before, true}};
            return {std::move(db), std::nullopt};
        } catch (const DbError& e) {
            // A lock held past the busy timeout is answered as it came.
            if (!nothingBeside || e.isLogUnreadable() || e.isBusy() || attempt >= 3 ||
                lookAt(file, nullptr) == before)
                throw;
        }
    }
}

bool readingMakesSideFiles(const std::filesystem::path& file, bool nothingBeside) {
    return !nothingBeside && !fileExists(databaseSideFile(file, "-wal"));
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
    DbPtr db(raw);
    if (rc != SQLITE_OK) return;
    try {
        const GuardedHandle guarded(std::move(db), file);
        // Reading the schema opens the WAL, which closing then takes away.
        sqlite3_exec(guarded.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    } catch (const DbError&) {
        // A log hidden from the others: nothing is tidied.
    }
}

KeptState keptStateOf(sqlite3* old) {
    KeptState kept;
    kept.privateTables = pragmaNumber(old, "SELECT count(*) FROM temp.sqlite_schema").value_or(0) > 0;
    kept.mainCache = pragmaNumber(old, "PRAGMA main.cache_size");
    kept.tempCache = pragmaNumber(old, "PRAGMA temp.cache_size");
    return kept;
}

void keepState(const KeptState& kept, sqlite3* old, sqlite3* fresh) {
    if (kept.mainCache) exec(fresh, "PRAGMA main.cache_size = " + std::to_string(*kept.mainCache));
    if (kept.tempCache) exec(fresh, "PRAGMA temp.cache_size = " + std::to_string(*kept.tempCache));
    if (kept.privateTables) {
        sqlite3_backup* copy = sqlite3_backup_init(fresh, "temp", old, "temp");
        if (!copy) throwSqlite(fresh);
        const int rc = sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw DbError(std::string("the private tables could not be kept: ") + sqlite3_errstr(rc), rc);
    }
}

}  // namespace velt::db::detail
