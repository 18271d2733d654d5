#include "platform/db/Compaction.h"

#include "platform/base/FileWriting.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/FileWatch.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace velt::db {

namespace {

using detail::DbPtr;
using detail::StmtPtr;

CompactionHook& hook() {
    static CompactionHook h;
    return h;
}

void step(CompactionStep s, const std::filesystem::path& temp) {
    if (hook()) hook()(s, temp);
}

// The reason in Korean with the file's path (FileWriting.h): the caller shows
// it as it is.
[[noreturn]] void throwErrno(const std::filesystem::path& file) {
    throw DbError(velt::fileErrorReason(errno, file));
}

[[noreturn]] void throwExists(const std::filesystem::path& file) {
    throw DbError("같은 이름의 파일이 이미 있습니다.\n(" + file.string() + ")");
}

void fsyncPath(const std::filesystem::path& p, bool folder) {
    int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) throwErrno(p);
    int rc = ::fsync(fd);
    int e = errno;
    ::close(fd);
    // Some file systems do not sync folders; that is not a failure of ours.
    if (rc != 0 && !(folder && (e == EINVAL || e == EBADF))) {
        errno = e;
        throwErrno(p);
    }
}

DbPtr openRaw(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(db.get());
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Bounded as every wait of the platform once a program's end has begun.
    detail::setBusyWait(db.get(), busyWait);
    return db;
}

std::vector<std::vector<Variant>> rows(sqlite3* db, const std::string& sql) {
    StmtPtr stmt = detail::prepareOne(db, sql);
    std::vector<std::vector<Variant>> out;
    int cols = sqlite3_column_count(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::vector<Variant> row;
        for (int c = 0; c < cols; ++c) row.push_back(detail::columnValue(stmt.get(), c));
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) detail::throwSqlite(db);
    return out;
}

std::string journalMode(sqlite3* db) {
    return rows(db, "PRAGMA journal_mode")[0][0].toString();
}

std::string quoteIdentifier(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// What must match between source and copy: every schema object with its SQL,
// and the row count of every table.
using Fingerprint = std::vector<std::vector<Variant>>;

Fingerprint fingerprint(sqlite3* db) {
    auto schema = rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name");
    Fingerprint out = schema;
    for (const auto& obj : schema) {
        if (obj[0].toString() != "table") continue;
        std::string name = obj[1].toString();
        auto count = rows(db, "SELECT count(*) FROM " + quoteIdentifier(name));
        out.push_back({Variant(name), count[0][0]});
    }
    return out;
}

// The same of a source read through a connection (one that may only read).
Fingerprint fingerprint(Connection& conn) {
    Fingerprint schema;
    for (Recordset rs(conn, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name"); !rs.eof();
         rs.moveNext())
        schema.push_back({rs[0], rs[1], rs[2], rs[3]});
    Fingerprint out = schema;
    for (const auto& obj : schema) {
        if (obj[0].toString() != "table") continue;
        std::string name = obj[1].toString();
        out.push_back({Variant(name), conn.scalar("SELECT count(*) FROM " + quoteIdentifier(name))});
    }
    return out;
}

// "wal" when the file's header says it is written with a log (its read and
// write versions 2), else "": read through the connection's own handle
// (the file may be one this process has open: FileHead.h), since a
// connection that reads a file as it is reports no journal mode of its own.
std::string journalModeInHeader(Connection& conn) {
    const detail::FileLook look = detail::lookAt(conn.path(), detail::handleOf(conn));
    return look.headerRead && look.header[18] == 2 && look.header[19] == 2 ? "wal" : "";
}

// What a copy is checked against, taken in the read transaction that the
// copy is made in.
struct CopiedState {
    Fingerprint expected;
    std::string mode;
};

// Copies every page of one state of the file, as the connection reads it in
// its open read transaction, into `pages` (a new file): a copy of the pages
// as they are, free ones included, made within that one transaction, so
// that what was counted and what was copied are the same state however
// often another program commits meanwhile.
void copyPages(Connection& source, const std::filesystem::path& pages) {
    sqlite3* const from = detail::handleOf(source);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(pages.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbPtr to(raw);
    if (rc != SQLITE_OK) {
        if (!to) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(to.get());
    }
    sqlite3_extended_result_codes(to.get(), 1);
    // A scratch file, removed once compacted: no journal, no syncs.
    detail::exec(to.get(), "PRAGMA journal_mode=OFF");
    detail::exec(to.get(), "PRAGMA synchronous=OFF");
    sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from, "main");
    if (!copy) detail::throwSqlite(to.get());
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = stepped != SQLITE_DONE ? stepped : finished;
        throw DbError(std::string(sqlite3_errmsg(to.get())), code == SQLITE_OK ? sqlite3_extended_errcode(to.get()) : code);
    }
}

// One state of the source, read once: its schema and row counts and its
// pages, both in one read transaction of a connection that may only read
// (OpenMode::ReadOnly decides how a share's file is read, as for every
// reader). A file written with a rollback journal keeps its writers out
// while the transaction lasts; on a file with a log, another program's
// commits meanwhile belong to a later state and touch neither. A file read
// as it is (nothing can be made beside it) that another program changes
// meanwhile ends the read (DbError isChangedElsewhere()): it is read again,
// three times at most.
CopiedState copyOneState(const std::filesystem::path& src, const std::filesystem::path& pages) {
    for (int attempt = 0;; ++attempt) {
        try {
            Connection source(src, OpenMode::ReadOnly);
            Transaction state(source);
            CopiedState copied{fingerprint(source), journalModeInHeader(source)};
            copyPages(source, pages);
            // The file read as it is is looked at once more inside the
            // transaction: a change since it began ends it here.
            source.scalar("SELECT count(*) FROM sqlite_schema");
            state.rollback();
            return copied;
        } catch (const DbError& e) {
            removeDatabaseFiles(pages);
            if (!e.isChangedElsewhere() || attempt >= 2) throw;
        }
    }
}

// The compacted copy of the pages, which nothing else reads or writes.
void compactPages(const std::filesystem::path& pages, const std::filesystem::path& temp) {
    DbPtr db = openRaw(pages, Connection::kBusyTimeout);
    StmtPtr into = detail::prepareOne(db.get(), "VACUUM INTO ?");
    if (sqlite3_bind_text(into.get(), 1, temp.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK) detail::throwSqlite(db.get());
    if (sqlite3_step(into.get()) != SQLITE_DONE) detail::throwSqlite(db.get());
}

// Checks the copy against the source's fingerprint and gives it the
// source's journal mode.
void verifyCopy(const Fingerprint& expected, const std::filesystem::path& temp, const std::string& mode) {
    {
        DbPtr copy = openRaw(temp, Connection::kBusyTimeout);
        auto check = rows(copy.get(), "PRAGMA integrity_check");
        if (check.size() != 1 || check[0][0].toString() != "ok")
            throw DbError("복사본이 온전하지 않아(무결성 검사: " +
                          (check.empty() ? std::string("대답 없음") : check[0][0].toString()) +
                          ") 데이터베이스를 복사하지 못했습니다.\n(" + temp.string() + ")");
        if (fingerprint(copy.get()) != expected)
            throw DbError("복사본의 표나 행이 복사한 때의 데이터베이스와 달라 데이터베이스를 복사하지 못했습니다.\n(" +
                          temp.string() + ")");
        if (mode == "wal") detail::exec(copy.get(), "PRAGMA journal_mode=WAL");
    }
    // Closing the only connection removes the copy's WAL; a leftover
    // shared-memory file belongs to nobody now.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path p = databaseSideFile(temp, suffix);
        std::error_code ec;
        if (std::filesystem::exists(p, ec) && std::filesystem::file_size(p, ec) > 0 && std::string(suffix) == "-wal")
            throw DbError("복사본의 로그가 파일에 옮겨지지 않아 데이터베이스를 복사하지 못했습니다.\n(" + temp.string() +
                          ")");
        ::unlink(p.c_str());
    }
    // A new file of the user has the mode of any other (0666 less the
    // umask); SQLite made it 0644 less the umask. No connection has it open.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throwErrno(temp);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != velt::newFileMode()) ::fchmod(fd, velt::newFileMode());
    ::close(fd);
    fsyncPath(temp, false);
}

void requireFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        errno = ENOENT;
        throwErrno(file);
    }
}

// Runs the steps that may fail while the temporary file exists; on failure
// the temporary file goes and the error passes on.
template <typename Work>
void withTemp(const std::filesystem::path& temp, Work&& work) {
    removeDatabaseFiles(temp);  // left over from a crashed run
    try {
        work();
    } catch (...) {
        try {
            removeDatabaseFiles(temp);
        } catch (...) {
        }
        throw;
    }
}

bool isBusy(const DbError& e) {
    return e.isBusy() || (e.code() & 0xFF) == SQLITE_LOCKED;
}

void compactInPlace(const std::filesystem::path& target, std::chrono::milliseconds lockWait) {
    requireFile(target);
    // A file this user may only read holds nothing this user could compact,
    // and opening it to try would make its log's side files as this user's:
    // read-only like the file, they would refuse its owner every write.
    if (const bool media = isOnReadOnlyMedia(target); media || logCannotBeMadeBeside(target))
        throw DbError(readOnlySentenceFor(target) +
                          (media ? "\n(읽기 전용 매체에 있는 파일: " : "\n(이 사용자가 바꿀 수 없는 파일: ") +
                          target.string() + ")",
                      SQLITE_READONLY);
    {
        // A handle that writes the file outside a Connection: refused on a
        // log hidden from the other programs (HiddenLog.h).
        detail::GuardedHandle db(openRaw(target, lockWait), target);
        try {
            // VACUUM waits for the write lock (outside WAL also for readers to
            // finish) through the busy handler.
            db.exec("VACUUM");
        } catch (const DbError& e) {
            if (isBusy(e))
                throw DbError("the database " + target.string() +
                                  " was not compacted: another program kept it locked; it is left as it was (" +
                                  e.what() + ")",
                              e.code());
            throw;
        }
        // In WAL mode the rewritten database is in the WAL: fold it into the
        // file so that the file shrinks now. A reader of an older state keeps
        // part of it there; a later checkpoint finishes the work. A
        // background checkpoint of this process would make SQLite refuse
        // this one at once: it is waited for.
        if (journalMode(db.get()) == "wal" && !logHiddenFromOthers(target)) {
            CheckpointTurn turn(target);
            try {
                rows(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
            } catch (const DbError&) {
                // The compaction is committed; only the shrinking waits.
            }
        }
    }
    // A compacted copy that the earlier way of compacting (a copy renamed
    // over the file) left beside it when it was interrupted.
    std::filesystem::path stale = databaseSideFile(target, "__");
    std::error_code ec;
    if (std::filesystem::exists(stale, ec)) removeDatabaseFiles(stale);
}

}  // namespace

void setCompactionHook(CompactionHook h) {
    hook() = std::move(h);
}

void compactDatabase(const std::filesystem::path& file, std::chrono::milliseconds lockWait) {
    compactInPlace(std::filesystem::absolute(file).lexically_normal(), lockWait);
}

void compactDatabaseTo(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::filesystem::path src = std::filesystem::absolute(source).lexically_normal();
    std::filesystem::path dst = std::filesystem::absolute(destination).lexically_normal();
    std::error_code ec;
    if (src == dst || std::filesystem::equivalent(src, dst, ec)) return compactInPlace(src, Connection::kBusyTimeout);
    requireFile(src);
    if (std::filesystem::exists(dst, ec) || ec) throwExists(dst);
    // A folder the user may not write is said so before the source is read.
    if (::access(dst.parent_path().c_str(), W_OK | X_OK) != 0) throwErrno(dst);
    // Journal files without their database are orphans; a new file under that
    // name must not meet them.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink(databaseSideFile(dst, suffix).c_str());

    std::filesystem::path temp = databaseSideFile(dst, "__");
    withTemp(temp, [&] {
        // The source is only read: a file the user may read and not write (a
        // share, read-only media) is copied as well as the user's own, and
        // writers of other programs go on while the copy is made. One state
        // of it is copied page by page and counted in one read; the copy of
        // the pages, which nobody else sees, is then compacted, and the
        // compacted copy is checked against the counts of that state.
        const std::filesystem::path pages = databaseSideFile(dst, "__pages");
        CopiedState copied;
        withTemp(pages, [&] {
            copied = copyOneState(src, pages);
            compactPages(pages, temp);
        });
        removeDatabaseFiles(pages);
        step(CompactionStep::Copied, temp);
        verifyCopy(copied.expected, temp, copied.mode);
        step(CompactionStep::Verified, temp);
        step(CompactionStep::BeforeRename, temp);
        // link() refuses to replace a destination that appeared meanwhile.
        if (::link(temp.c_str(), dst.c_str()) == 0) {
            ::unlink(temp.c_str());
        } else if (errno == EEXIST) {
            throwExists(dst);
        } else if (errno == EPERM || errno == ENOTSUP || errno == EMLINK) {
            // A file system without hard links: check, then rename.
            std::error_code ec2;
            if (std::filesystem::exists(dst, ec2)) throwExists(dst);
            if (::rename(temp.c_str(), dst.c_str()) != 0) throwErrno(dst);
        } else {
            throwErrno(dst);
        }
    });
    fsyncPath(dst.parent_path(), true);
}

}  // namespace velt::db
