#include "platform/db/Compaction.h"

#include "platform/base/FileWriting.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/FileLocks.h"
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
#include <thread>
#include <vector>

namespace velt::db {

namespace {

using detail::DbPtr;
using detail::ScratchFile;
using detail::StmtPtr;

CopyHook& hook() {
    static CopyHook h;
    return h;
}

void step(CopyStep s, const std::filesystem::path& temp) {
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

// The room this user has on the file system of a folder; some file systems
// do not tell (they answer no blocks at all).
std::optional<std::uintmax_t> roomIn(const std::filesystem::path& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_blocks == 0) return std::nullopt;
    return static_cast<std::uintmax_t>(fs.f_bavail) * fs.f_frsize;
}

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

std::string megabytesNeeded(std::uintmax_t bytes) {
    return std::to_string(std::max<std::uintmax_t>(1, (bytes + kMegabyte - 1) / kMegabyte)) + " MB";
}

std::string megabytesLeft(std::uintmax_t bytes) {
    return std::to_string(bytes / kMegabyte) + " MB";
}

// What the copy's folder must hold for a state of `pages` bytes: the copy
// and, beside it while it is checked, the log's index of a file with a log
// (32 KiB) and an empty log, with the blocks their file system rounds up to.
std::uintmax_t roomForCopy(std::uintmax_t pages) {
    return pages + 256 * 1024;
}

// The bytes of one state of the file as the connection reads it in its
// open read transaction: its pages as they are, free ones included.
std::uintmax_t pagesOf(Connection& source) {
    const auto pageSize = static_cast<std::uintmax_t>(source.scalar("PRAGMA page_size").toInt64());
    const auto count = static_cast<std::uintmax_t>(source.scalar("PRAGMA page_count").toInt64());
    return count * pageSize;
}

constexpr const char* kNoRoomText = "저장할 폴더의 디스크 공간이 부족합니다.\n복사본에 약 ";

// The room the copy takes in its folder.
struct Room {
    std::filesystem::path folder;
    std::uintmax_t need = 0;

    // Refused before anything is written where the copy's file system has
    // not that room. A quota of the user's is not seen here: the file
    // system tells its free blocks, not what this user may still take.
    void require() const {
        const auto room = roomIn(folder);
        if (room && *room < need)
            throw DbError(kNoRoomText + megabytesNeeded(need) + "가 필요한데 " + megabytesLeft(*room) +
                              "만 남아 있습니다.\n(" + folder.string() + ")",
                          SQLITE_FULL);
    }

    // A write of the copy failed for lack of room after the room was
    // counted: the user's own space ran out (a quota, EDQUOT), or the disk
    // filled (ENOSPC), another program having taken the room counted.
    [[noreturn]] void exhausted(int error) const {
        throw DbError(kNoRoomText + megabytesNeeded(need) + "가 필요한데 " +
                          (error == EDQUOT ? velt::fileErrorSentence(EDQUOT)
                                           : std::string("복사하는 동안 다른 프로그램이 공간을 써서 모자랐습니다.")) +
                          "\n(" + folder.string() + ")",
                      SQLITE_FULL);
    }
};

bool isNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// Why a write of the handle met no room: a full disk reaches SQLite as
// SQLITE_FULL, a full quota as an I/O error whose system error says so.
int noRoomError(sqlite3* db) {
    return sqlite3_system_errno(db) == EDQUOT ? EDQUOT : ENOSPC;
}

// The longest name a copy may have in `folder`: the file system's longest
// name, less the suffix of the side file SQLite makes beside it ("-wal"
// and "-shm" of a file with a log, "-journal" of one without, which a
// switch to a log writes too): a copy whose side file could not be named
// could not be written. A file system that does not tell is taken to allow
// 255 bytes, as Linux's file systems do.
std::size_t longestCopyName(const std::filesystem::path& folder, bool withLog) {
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t names = max > 0 ? static_cast<std::size_t>(max) : 255;
    const std::size_t side = withLog ? 4 : 8;
    return names > side ? names - side : 0;
}

// Refused before anything is written where the copy's name is longer than
// its folder allows, saying by how much, with the name the user chose.
void requireNameFits(const std::filesystem::path& copy, bool withLog) {
    const std::size_t length = copy.filename().string().size();
    const std::size_t longest = longestCopyName(copy.parent_path(), withLog);
    if (length <= longest) return;
    throw DbError(
        velt::fileErrorSentence(ENAMETOOLONG) + "\n고른 이름은 " + std::to_string(length) +
        "바이트인데 이 폴더에서는 " + std::to_string(longest) + "바이트까지 쓸 수 있어 " +
        std::to_string(length - longest) +
        "바이트 깁니다.\n(데이터베이스 옆의 로그 파일은 이름이 더 깁니다. 한글은 한 글자가 3바이트입니다.)\n(" +
        copy.string() + ")");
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

// The start of `text` of at most `bytes` bytes, cut before a character.
std::string cutToBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// The copy's file beside the copy, under a name of its own
// ("<copy>.<hex digits>__", the copy's name cut short where the whole would
// leave no room for the check's side files): a file an earlier save-as
// left, or one of a save-as under way in another program, never takes a
// name this one needs. A new file of the user: the mode of any other (0666
// less the umask).
std::unique_ptr<ScratchFile> makeCopyFile(const std::filesystem::path& dst, const Room& room) {
    const std::size_t longest = longestCopyName(dst.parent_path(), true), own = std::string(".01234567__").size();
    const std::string name = cutToBytes(dst.filename().string(), longest > own ? longest - own : 0);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::filesystem::path file = dst.parent_path() / (name + "." + randomDigits() + "__");
        try {
            if (auto made = ScratchFile::make(file, velt::newFileMode(), [&] { step(CopyStep::FileMade, file); }))
                return made;
        } catch (const std::system_error& e) {
            if (isNoRoom(e.code().value())) room.exhausted(e.code().value());
            throw DbError(velt::fileErrorReason(e.code().value(), dst));
        }
    }
    throw DbError(velt::fileErrorReason(EEXIST, dst.parent_path() / (name + "__")));
}

// Copies every page of one state of the file, as the connection reads it in
// its open read transaction, into the copy's file (new and empty): the
// pages as they are, free ones included, within that one transaction, so
// that what was counted and what was copied are the same state however
// often another program commits meanwhile (each part of the copy reads the
// transaction's state). The copy's file is scratch until it is named: no
// journal, no syncs until it is checked. A write that finds no room says so
// with the room the copy needs (Room::exhausted).
void copyPages(Connection& source, const ScratchFile& copy, const Room& room) {
    sqlite3* const from = detail::handleOf(source);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(copy.file().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbPtr to(raw);
    if (rc != SQLITE_OK) {
        if (!to) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(to.get());
    }
    sqlite3_extended_result_codes(to.get(), 1);
    detail::exec(to.get(), "PRAGMA journal_mode=OFF");
    detail::exec(to.get(), "PRAGMA synchronous=OFF");
    struct Finish {
        void operator()(sqlite3_backup* b) const { sqlite3_backup_finish(b); }
    };
    std::unique_ptr<sqlite3_backup, Finish> pages(sqlite3_backup_init(to.get(), "main", from, "main"));
    if (!pages) detail::throwSqlite(to.get());
    // In parts (4 MiB of pages of 4 KiB), between which a test may stop;
    // each part reads the same state, that of the source's transaction.
    int stepped;
    do {
        stepped = sqlite3_backup_step(pages.get(), 1024);
        if (stepped == SQLITE_OK) step(CopyStep::Copying, copy.file());
    } while (stepped == SQLITE_OK);
    const int finished = sqlite3_backup_finish(pages.release());
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = stepped != SQLITE_DONE ? stepped : finished;
        if ((code & 0xFF) == SQLITE_FULL || ((code & 0xFF) == SQLITE_IOERR && isNoRoom(sqlite3_system_errno(to.get()))))
            room.exhausted(noRoomError(to.get()));
        throw DbError(std::string(sqlite3_errmsg(to.get())), code);
    }
}

// One state of the source, copied.
struct OneState {
    CopiedState copied;
    Room room;  // the room the copy takes
    std::unique_ptr<ScratchFile> copy;
};

// One state of the source, read once: its schema and row counts and its
// pages, both in one read transaction of a connection that may only read
// (OpenMode::ReadOnly decides how a share's file is read, as for every
// reader). A file written with a rollback journal keeps its writers out
// while the transaction lasts; on a file with a log, another program's
// commits meanwhile belong to a later state and touch neither. The size of
// that state decides, before anything is written, whether the copy's
// folder has the room, and its journal mode whether the copy's name leaves
// room for its side files; the copy's file is made then. A file read as it is
// (nothing can be made beside it) that another program changes meanwhile
// ends the read (DbError isChangedElsewhere()): it is read again, three
// times at most.
OneState copyOneState(const std::filesystem::path& src, const std::filesystem::path& dst) {
    for (int attempt = 0;; ++attempt) {
        OneState state;
        try {
            Connection source(src, OpenMode::ReadOnly);
            Transaction reading(source);
            state.copied.mode = journalModeInHeader(source);
            requireNameFits(dst, state.copied.mode == "wal");
            state.copied.expected = fingerprint(source);
            state.room = {dst.parent_path(), roomForCopy(pagesOf(source))};
            state.room.require();
            state.copy = makeCopyFile(dst, state.room);
            step(CopyStep::FileRecorded, state.copy->file());
            copyPages(source, *state.copy, state.room);
            // The file read as it is is looked at once more inside the
            // transaction: a change since it began ends it here.
            source.scalar("SELECT count(*) FROM sqlite_schema");
            reading.rollback();
            return state;
        } catch (const DbError& e) {
            state.copy.reset();
            if (!e.isChangedElsewhere() || attempt >= 2) throw;
        }
    }
}

// Checks the copy against the source's fingerprint, gives it the source's
// journal mode and forces it to the disk. The check is quick_check, every
// page of every tree read and its structure checked, with the row counts:
// what a page copy can get wrong (a page not written, written short or
// elsewhere) shows there; that each index agrees with its table's rows,
// which integrity_check adds, is as the source has it in a copy of its
// pages, so a source whose index is damaged is copied as it is.
void verifyCopy(const Fingerprint& expected, const ScratchFile& copied, const std::string& mode, const Room& room) {
    const std::filesystem::path& temp = copied.file();
    {
        DbPtr copy = openRaw(temp, Connection::kBusyTimeout);
        try {
            auto check = rows(copy.get(), "PRAGMA quick_check");
            step(CopyStep::Checking, temp);
            if (check.size() != 1 || check[0][0].toString() != "ok")
                throw DbError("복사본이 온전하지 않아(무결성 검사: " +
                              (check.empty() ? std::string("대답 없음") : check[0][0].toString()) +
                              ") 데이터베이스를 복사하지 못했습니다.\n(" + temp.string() + ")");
            if (fingerprint(copy.get()) != expected)
                throw DbError(
                    "복사본의 표나 행이 복사한 때의 데이터베이스와 달라 데이터베이스를 복사하지 못했습니다.\n(" +
                    temp.string() + ")");
            if (mode == "wal") detail::exec(copy.get(), "PRAGMA journal_mode=WAL");
        } catch (const DbError& e) {
            // The check's log and index beside the copy take room too.
            if (e.isDiskFull()) room.exhausted(noRoomError(copy.get()));
            throw;
        }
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
    if (::fsync(copied.fd()) != 0) {
        if (isNoRoom(errno)) room.exhausted(errno);
        throwErrno(temp);
    }
}

void requireFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        errno = ENOENT;
        throwErrno(file);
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
}

}  // namespace

void setCopyHook(CopyHook h) {
    hook() = std::move(h);
}

void removeInterruptedSaveAs() {
    detail::removeLeftScratch();
}

void compactDatabase(const std::filesystem::path& file, std::chrono::milliseconds lockWait) {
    compactInPlace(std::filesystem::absolute(file).lexically_normal(), lockWait);
}

bool compactDatabaseUnlessOpenElsewhere(const std::filesystem::path& file) {
    const std::filesystem::path target = std::filesystem::absolute(file).lexically_normal();
    if (openInAnotherProcess(target)) return false;
    compactInPlace(target, std::chrono::milliseconds(30000));
    return true;
}

void copyDatabaseTo(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::filesystem::path src = std::filesystem::absolute(source).lexically_normal();
    std::filesystem::path dst = std::filesystem::absolute(destination).lexically_normal();
    std::error_code ec;
    if (src == dst || std::filesystem::equivalent(src, dst, ec)) return compactInPlace(src, Connection::kBusyTimeout);
    requireFile(src);
    // A name too long for any copy is said so before anything else: no file
    // can be looked for under it.
    requireNameFits(dst, true);
    if (std::filesystem::exists(dst, ec) || ec) throwExists(dst);
    // A folder the user may not write is said so before the source is read.
    const std::filesystem::path folder = dst.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) throwErrno(dst);
    // Journal files without their database are orphans; a new file under that
    // name must not meet them.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink(databaseSideFile(dst, suffix).c_str());

    // What interrupted save-as runs left goes first: it takes room.
    detail::removeLeftScratch();

    // The source is only read: a file the user may read and not write (a
    // share, read-only media) is copied as well as the user's own, and
    // writers of other programs go on while the copy is made. One state of
    // it is counted and copied page by page in one read, and the copy is
    // checked against the counts of that state.
    OneState state = copyOneState(src, dst);
    const std::filesystem::path& temp = state.copy->file();
    step(CopyStep::Copied, temp);
    {
        // Its pages go to the disk while the check reads them (nothing
        // writes it meanwhile): the sync after the check then waits for
        // little. Its failure is the copy's.
        std::atomic<int> syncError{0};
        std::thread syncing([&syncError, fd = state.copy->fd()] {
            if (::fsync(fd) != 0) syncError = errno;
        });
        struct Join {
            std::thread& t;
            ~Join() {
                if (t.joinable()) t.join();
            }
        } join{syncing};
        verifyCopy(state.copied.expected, *state.copy, state.copied.mode, state.room);
        syncing.join();
        if (const int error = syncError.load(); error != 0) {
            if (isNoRoom(error)) state.room.exhausted(error);
            errno = error;
            throwErrno(temp);
        }
    }
    step(CopyStep::Verified, temp);
    step(CopyStep::BeforeRename, temp);
    if (!state.copy->named())
        throw DbError("복사본이 만들어지는 동안 그 이름에 다른 파일이 놓여 데이터베이스를 복사하지 못했습니다.\n(" +
                      temp.string() + ")");
    // link() refuses to replace a destination that appeared meanwhile.
    if (::link(temp.c_str(), dst.c_str()) == 0) {
        step(CopyStep::Named, temp);
        ::unlink(temp.c_str());
    } else if (errno == EEXIST) {
        throwExists(dst);
    } else if (errno == EPERM || errno == ENOTSUP || errno == EMLINK) {
        // A file system without hard links: check, then rename.
        std::error_code ec2;
        if (std::filesystem::exists(dst, ec2)) throwExists(dst);
        if (::rename(temp.c_str(), dst.c_str()) != 0) throwErrno(dst);
    } else if (isNoRoom(errno)) {
        state.room.exhausted(errno);
    } else {
        throwErrno(dst);
    }
    state.copy.reset();
    fsyncPath(folder, true);
}

}  // namespace velt::db
