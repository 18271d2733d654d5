#include "platform/db/Compaction.h"

#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteUtil.h"

#include <fcntl.h>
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

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& file) {
    throw DbError(what + " " + file.string() + ": " + std::strerror(errno));
}

void fsyncPath(const std::filesystem::path& p, bool folder) {
    int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) throwErrno("cannot open", p);
    int rc = ::fsync(fd);
    int e = errno;
    ::close(fd);
    // Some file systems do not sync folders; that is not a failure of ours.
    if (rc != 0 && !(folder && (e == EINVAL || e == EBADF))) {
        errno = e;
        throwErrno("cannot sync", p);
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
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyWait.count()));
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
std::vector<std::vector<Variant>> fingerprint(sqlite3* db) {
    auto schema = rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name");
    std::vector<std::vector<Variant>> out = schema;
    for (const auto& obj : schema) {
        if (obj[0].toString() != "table") continue;
        std::string name = obj[1].toString();
        auto count = rows(db, "SELECT count(*) FROM " + quoteIdentifier(name));
        out.push_back({Variant(name), count[0][0]});
    }
    return out;
}

// Checks the copy against the source and gives it the source's journal mode.
void verifyCopy(sqlite3* source, const std::filesystem::path& temp, const std::string& mode) {
    {
        DbPtr copy = openRaw(temp, Connection::kBusyTimeout);
        auto check = rows(copy.get(), "PRAGMA integrity_check");
        if (check.size() != 1 || check[0][0].toString() != "ok")
            throw DbError("the compacted copy " + temp.string() + " failed its integrity check: " +
                          (check.empty() ? std::string("no answer") : check[0][0].toString()));
        if (fingerprint(copy.get()) != fingerprint(source))
            throw DbError("the compacted copy " + temp.string() + " differs from the database in its tables or rows");
        if (mode == "wal") detail::exec(copy.get(), "PRAGMA journal_mode=WAL");
    }
    // Closing the only connection removes the copy's WAL; a leftover
    // shared-memory file belongs to nobody now.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path p = databaseSideFile(temp, suffix);
        std::error_code ec;
        if (std::filesystem::exists(p, ec) && std::filesystem::file_size(p, ec) > 0 && std::string(suffix) == "-wal")
            throw DbError("the compacted copy " + temp.string() + " kept a WAL journal");
        ::unlink(p.c_str());
    }
    fsyncPath(temp, false);
}

void vacuumInto(sqlite3* db, const std::filesystem::path& temp) {
    StmtPtr stmt = detail::prepareOne(db, "VACUUM INTO ?");
    detail::bindAll(db, stmt.get(), {Variant(temp.string())});
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) detail::throwSqlite(db);
}

void requireFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw DbError("no database file " + file.string());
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
    {
        DbPtr db = openRaw(target, lockWait);
        try {
            // VACUUM waits for the write lock (outside WAL also for readers to
            // finish) through the busy handler.
            detail::exec(db.get(), "VACUUM");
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
        if (journalMode(db.get()) == "wal") {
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
    if (std::filesystem::exists(dst, ec) || ec) throw DbError("the destination " + dst.string() + " already exists");
    // Journal files without their database are orphans; a new file under that
    // name must not meet them.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink(databaseSideFile(dst, suffix).c_str());

    std::filesystem::path temp = databaseSideFile(dst, "__");
    withTemp(temp, [&] {
        {
            DbPtr src1 = openRaw(src, Connection::kBusyTimeout);
            // A second connection holds the write lock so that the copy and the
            // counts it is checked against are of one state of the source.
            DbPtr writerGuard = openRaw(src, Connection::kBusyTimeout);
            detail::exec(writerGuard.get(), "BEGIN IMMEDIATE");
            std::string mode = journalMode(src1.get());
            vacuumInto(src1.get(), temp);
            step(CompactionStep::Copied, temp);
            verifyCopy(src1.get(), temp, mode);
            step(CompactionStep::Verified, temp);
            detail::exec(writerGuard.get(), "ROLLBACK");
        }
        step(CompactionStep::BeforeRename, temp);
        // link() refuses to replace a destination that appeared meanwhile.
        if (::link(temp.c_str(), dst.c_str()) == 0) {
            ::unlink(temp.c_str());
        } else if (errno == EEXIST) {
            throw DbError("the destination " + dst.string() + " already exists");
        } else if (errno == EPERM || errno == ENOTSUP || errno == EMLINK) {
            // A file system without hard links: check, then rename.
            std::error_code ec2;
            if (std::filesystem::exists(dst, ec2)) throw DbError("the destination " + dst.string() + " already exists");
            if (::rename(temp.c_str(), dst.c_str()) != 0) throwErrno("cannot create", dst);
        } else {
            throwErrno("cannot create", dst);
        }
    });
    fsyncPath(dst.parent_path(), true);
}

}  // namespace velt::db
