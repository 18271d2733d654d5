#include "platform/db/Compaction.h"

#include "platform/base/FileWriting.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/FileWatch.h"
#include "platform/db/HiddenLog.h"
#include "platform/db/Recordset.h"
#include "platform/db/SaveAsScratch.h"
#include "platform/db/SqliteUtil.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace velt::db {

namespace {

using detail::DbPtr;
using detail::ScratchFile;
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

// What one state of the file takes on a disk: its pages as they are, free
// ones included (its page copy), and the pages in use (its compacted copy
// seldom takes more).
struct StateSize {
    std::uintmax_t pages = 0;
    std::uintmax_t inUse = 0;
};

StateSize sizeOf(Connection& source) {
    const auto pageSize = static_cast<std::uintmax_t>(source.scalar("PRAGMA page_size").toInt64());
    const auto count = static_cast<std::uintmax_t>(source.scalar("PRAGMA page_count").toInt64());
    const auto free = static_cast<std::uintmax_t>(source.scalar("PRAGMA freelist_count").toInt64());
    return {count * pageSize, (count - std::min(count, free)) * pageSize};
}

// What the compacted copy's folder must hold, for a copy of `copy` bytes:
// the copy and, beside it for a moment, the journal of its making and the
// log's index of its check.
std::uintmax_t roomForCopy(std::uintmax_t copy) {
    return copy + 256 * 1024;
}

std::uintmax_t roomForPages(const StateSize& size) {
    return size.pages + 64 * 1024;
}

// The bytes the rows, indexes and schema of the state take on their pages,
// read off every page (SQLite's dbstat); nothing when it cannot be read.
std::optional<std::uintmax_t> bytesInUse(Connection& source) {
    try {
        const Variant used = source.scalar("SELECT sum(pgsize - unused) FROM dbstat WHERE aggregate = 1");
        if (used.isNumeric()) return static_cast<std::uintmax_t>(used.toInt64());
    } catch (const DbError&) {
    }
    return std::nullopt;
}

// The room this user has on the file system of a folder; some file systems
// do not tell (they answer no blocks at all).
struct Room {
    bool known = false;
    std::uintmax_t bytes = 0;
    bool deviceKnown = false;
    dev_t device = 0;
};

Room roomIn(const std::filesystem::path& folder) {
    Room room;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        room.deviceKnown = true;
        room.device = st.st_dev;
    }
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && fs.f_blocks > 0) {
        room.known = true;
        room.bytes = static_cast<std::uintmax_t>(fs.f_bavail) * fs.f_frsize;
    }
    return room;
}

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

std::string megabytesNeeded(std::uintmax_t bytes) {
    return std::to_string(std::max<std::uintmax_t>(1, (bytes + kMegabyte - 1) / kMegabyte)) + " MB";
}

std::string megabytesLeft(std::uintmax_t bytes) {
    return std::to_string(bytes / kMegabyte) + " MB";
}

std::filesystem::path temporaryFolder() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path() : folder;
}

// Where the page copy of the state the source's connection reads goes: the
// first of the temporary folder, the source's folder and the copy's folder
// that this user may write and that has room for it (and for the compacted
// copy as well where it shares the copy's file system). The copy's folder
// must have room for the compacted copy: about the pages in use, or, where
// the room is less, about the bytes in use on them and an eighth more (a
// compacted page is about nine tenths full), which takes a read of every
// page and is only counted then. Where there is not the room, DbError (a
// full disk) says in Korean how much is needed, before anything is written.
std::filesystem::path placeForPages(Connection& source, const std::filesystem::path& src,
                                    const std::filesystem::path& dst) {
    const StateSize size = sizeOf(source);
    std::uintmax_t forCopy = roomForCopy(size.inUse);
    bool counted = false;
    const auto copyFits = [&](std::uintmax_t room) {
        if (room >= forCopy) return true;
        if (!counted) {
            counted = true;
            if (const auto used = bytesInUse(source)) forCopy = std::min(forCopy, roomForCopy(*used + *used / 8));
        }
        return room >= forCopy;
    };
    const std::filesystem::path copyFolder = dst.parent_path();
    const Room atCopy = roomIn(copyFolder);
    if (atCopy.known && !copyFits(atCopy.bytes))
        throw DbError("저장할 폴더의 디스크 공간이 부족합니다.\n복사본에 약 " + megabytesNeeded(forCopy) +
                          "가 필요한데 " + megabytesLeft(atCopy.bytes) + "만 남아 있습니다.\n(" + copyFolder.string() +
                          ")",
                      SQLITE_FULL);
    const std::filesystem::path temp = temporaryFolder();
    const std::uintmax_t forPages = roomForPages(size);
    for (const std::filesystem::path& folder : {temp, src.parent_path(), copyFolder}) {
        if (folder.empty() || ::access(folder.c_str(), W_OK | X_OK) != 0) continue;
        const Room room = roomIn(folder);
        if (!room.known) return folder;
        const bool besideCopy = room.deviceKnown && atCopy.deviceKnown && room.device == atCopy.device;
        if (besideCopy ? room.bytes >= forPages && copyFits(room.bytes - forPages) : room.bytes >= forPages)
            return folder;
    }
    throw DbError(
        "복사하는 동안 쓸 디스크 공간이 부족합니다.\n원본 파일만큼의 공간(약 " + megabytesNeeded(forPages) +
            ")이 더 필요한데\n임시 폴더에도 원본 파일의 폴더에도 저장할 폴더에도 그만큼 남아 있지 않습니다.\n(" +
            temp.string() + ")",
        SQLITE_FULL);
}

std::string randomDigits() {
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint32_t>(::getpid()) * 2654435761u + counter++;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// The page copy's file in `folder`, under a name of its own: several
// programs (and users, in the temporary folder) may save under one name at
// once. The user's data, for the user alone in a folder all may read.
std::unique_ptr<ScratchFile> makePagesFile(const std::filesystem::path& folder, const std::filesystem::path& dst) {
    const std::string name = dst.filename().string();
    for (int attempt = 0; attempt < 8; ++attempt)
        if (auto made = ScratchFile::make(folder / (name + "." + randomDigits() + "__pages"), 0600)) return made;
    throw DbError(velt::fileErrorReason(EEXIST, folder / (name + "__pages")));
}

// The compacted copy's file beside the copy, under the copy's name with
// "__" appended. One left there by an interrupted save-as is gone by now
// (removeLeftScratch); one that is still there belongs to a save-as under
// way or is not a database.
std::unique_ptr<ScratchFile> makeCopyFile(const std::filesystem::path& dst) {
    const std::filesystem::path temp = databaseSideFile(dst, "__");
    auto made = ScratchFile::make(temp, velt::newFileMode());
    if (!made)
        throw DbError(
            "다른 프로그램이 같은 이름으로 저장하고 있거나, 저장하는 동안 쓸 파일의 이름에 다른 파일이 "
            "있습니다.\n(" +
            temp.string() + ")");
    return made;
}

// Copies every page of one state of the file, as the connection reads it in
// its open read transaction, into `pages` (a new, empty file): a copy of the
// pages as they are, free ones included, made within that one transaction,
// so that what was counted and what was copied are the same state however
// often another program commits meanwhile.
void copyPages(Connection& source, const std::filesystem::path& pages) {
    sqlite3* const from = detail::handleOf(source);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(pages.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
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

// One state of the source and its page copy.
struct OneState {
    CopiedState copied;
    std::unique_ptr<ScratchFile> pages;
};

// One state of the source, read once: its schema and row counts and its
// pages, both in one read transaction of a connection that may only read
// (OpenMode::ReadOnly decides how a share's file is read, as for every
// reader). A file written with a rollback journal keeps its writers out
// while the transaction lasts; on a file with a log, another program's
// commits meanwhile belong to a later state and touch neither. The size of
// that state decides, before anything is written, where its page copy goes
// and whether the copy's folder has the room (placeForPages); the
// compacted copy's file (`copy`) is made then, once. A file read as it is
// (nothing can be made beside it) that another program changes meanwhile
// ends the read (DbError isChangedElsewhere()): it is read again, three
// times at most.
OneState copyOneState(const std::filesystem::path& src, const std::filesystem::path& dst,
                      std::unique_ptr<ScratchFile>& copy) {
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<ScratchFile> pages;
        try {
            Connection source(src, OpenMode::ReadOnly);
            Transaction state(source);
            CopiedState copied{fingerprint(source), journalModeInHeader(source)};
            const std::filesystem::path folder = placeForPages(source, src, dst);
            if (!copy) copy = makeCopyFile(dst);
            pages = makePagesFile(folder, dst);
            copyPages(source, pages->file());
            // The file read as it is is looked at once more inside the
            // transaction: a change since it began ends it here.
            source.scalar("SELECT count(*) FROM sqlite_schema");
            state.rollback();
            return {std::move(copied), std::move(pages)};
        } catch (const DbError& e) {
            pages.reset();
            if (!e.isChangedElsewhere() || attempt >= 2) throw;
        }
    }
}

// Compacts the page copy, which nothing else reads or writes, into the
// copy's file. Pages copied from a file with a log say so in their header:
// it is made that of a file without one, so that no log is made beside the
// page copy. Once open, the page copy loses its name: a program ended from
// then on leaves nothing of it.
void compactPages(ScratchFile& pages, const ScratchFile& copy) {
    unsigned char versions[2] = {};
    if (::pread(pages.fd(), versions, sizeof versions, 18) == static_cast<ssize_t>(sizeof versions) &&
        (versions[0] == 2 || versions[1] == 2)) {
        static constexpr unsigned char kWithoutLog[2] = {1, 1};
        if (::pwrite(pages.fd(), kWithoutLog, sizeof kWithoutLog, 18) != static_cast<ssize_t>(sizeof kWithoutLog))
            throwErrno(pages.file());
    }
    DbPtr db = openRaw(pages.file(), Connection::kBusyTimeout);
    pages.unname();
    StmtPtr into = detail::prepareOne(db.get(), "VACUUM INTO ?");
    if (sqlite3_bind_text(into.get(), 1, copy.file().c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
        detail::throwSqlite(db.get());
    if (sqlite3_step(into.get()) != SQLITE_DONE) detail::throwSqlite(db.get());
}

// Checks the copy against the source's fingerprint and gives it the
// source's journal mode.
void verifyCopy(const Fingerprint& expected, const ScratchFile& copied, const std::string& mode) {
    const std::filesystem::path& temp = copied.file();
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
    // umask), whatever SQLite gave it. No connection has it open.
    struct stat st {};
    if (::fstat(copied.fd(), &st) == 0 && (st.st_mode & 07777) != velt::newFileMode())
        ::fchmod(copied.fd(), velt::newFileMode());
    if (::fsync(copied.fd()) != 0) throwErrno(temp);
}

void requireFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        errno = ENOENT;
        throwErrno(file);
    }
}

// The folders a save-as writes into: the copy's, and those its page copy
// may go to.
std::vector<std::filesystem::path> scratchFolders(const std::filesystem::path& src, const std::filesystem::path& dst) {
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& folder : {dst.parent_path(), temporaryFolder(), src.parent_path()}) {
        if (folder.empty()) continue;
        bool seen = false;
        for (const auto& f : folders) {
            std::error_code ec;
            seen = seen || f == folder || std::filesystem::equivalent(f, folder, ec);
        }
        if (!seen) folders.push_back(folder);
    }
    return folders;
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

void removeInterruptedSaveAs(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& keep) {
    std::vector<std::filesystem::path> all = folders;
    all.push_back(temporaryFolder());
    for (const std::filesystem::path& folder : all)
        if (!folder.empty()) detail::removeLeftScratch(folder, keep);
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
    // The names of a save-as's own files go as left over (SaveAsScratch.h).
    if (detail::isScratchName(dst.filename().string()))
        throw DbError(
            "__나 __pages로 끝나는 이름은 저장하는 동안 쓰는 임시 파일의 이름이라 쓸 수 없습니다. 다른 "
            "이름을 고르십시오.\n(" +
            dst.string() + ")");
    // A folder the user may not write is said so before the source is read.
    if (::access(dst.parent_path().c_str(), W_OK | X_OK) != 0) throwErrno(dst);
    // Journal files without their database are orphans; a new file under that
    // name must not meet them.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink(databaseSideFile(dst, suffix).c_str());

    // What interrupted save-as runs left where this one writes goes first:
    // it takes room. The source stays whatever its name.
    for (const std::filesystem::path& folder : scratchFolders(src, dst)) detail::removeLeftScratch(folder, src);

    // The source is only read: a file the user may read and not write (a
    // share, read-only media) is copied as well as the user's own, and
    // writers of other programs go on while the copy is made. One state of
    // it is copied page by page and counted in one read; the copy of the
    // pages, which nobody else sees, is then compacted into the copy's
    // folder, and the compacted copy is checked against the counts of that
    // state. The page copy goes where the room is: the destination's folder
    // needs the room of the compacted copy only.
    std::unique_ptr<ScratchFile> copy;
    OneState state = copyOneState(src, dst, copy);
    step(CompactionStep::PagesCopied, state.pages->file());
    compactPages(*state.pages, *copy);
    state.pages.reset();
    const std::filesystem::path& temp = copy->file();
    step(CompactionStep::Copied, temp);
    verifyCopy(state.copied.expected, *copy, state.copied.mode);
    step(CompactionStep::Verified, temp);
    step(CompactionStep::BeforeRename, temp);
    if (!copy->named())
        throw DbError("복사본이 만들어지는 동안 그 이름에 다른 파일이 놓여 데이터베이스를 복사하지 못했습니다.\n(" +
                      temp.string() + ")");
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
    copy.reset();
    fsyncPath(dst.parent_path(), true);
}

}  // namespace velt::db
