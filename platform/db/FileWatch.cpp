/*
 * Takes a snapshot of a database file through stat and the connection's own open file, and later
 * compares a fresh one with it to tell whether the file changed. The snapshots sit in one
 * process-wide map keyed by the handle and guarded by one mutex: watchHandle puts one in,
 * unwatchHandle takes it out, and fileChangedUnder compares. A handle that is not in the map
 * counts as unchanged. The remaining functions build the Korean errors for files that changed or
 * cannot be read here.
 */
#include "platform/db/FileWatch.h"

#include "platform/db/DatabaseFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace velt::db::detail {

// Headers are compared when both looks have read one; a look without a header matches any header,
// so the other fields decide.
bool FileLook::operator==(const FileLook& o) const {
    return present == o.present && device == o.device && inode == o.inode && size == o.size &&
           modifiedNs == o.modifiedNs && (!headerRead || !o.headerRead || header == o.header) && log == o.log &&
           logSize == o.logSize && index == o.index;
}

FileLook lookAt(const std::filesystem::path& file, sqlite3* db) {
    FileLook look;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        look.present = true;
        look.device = st.st_dev;
        look.inode = st.st_ino;
        look.size = st.st_size;
        // Seconds are widened to 64 bits before the multiplication: 5 s and 7 ns become
        // 5000000007.
        look.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    if (::stat(databaseSideFile(file, "-wal").c_str(), &st) == 0) {
        look.log = true;
        look.logSize = st.st_size;
    }
    look.index = ::stat(databaseSideFile(file, "-shm").c_str(), &st) == 0;
    sqlite3_file* open = nullptr;
    // SQLite hands out the file object the connection already holds; its pMethods is null when no
    // file is open behind it, and then the look has no header.
    if (db && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &open) == SQLITE_OK && open &&
        open->pMethods) {
        // A file shorter than its header reads as zeros past its end.
        const int rc = open->pMethods->xRead(open, look.header.data(), static_cast<int>(look.header.size()), 0);
        look.headerRead = rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
    }
    return look;
}

namespace {

struct Watched {
    std::filesystem::path file;
    FileLook look;
};

std::mutex gWatchedMutex;
// The map is never deleted, so a handle closed while static objects are destroyed can still be
// taken out. Callers hold gWatchedMutex while they use it.
std::unordered_map<sqlite3*, Watched>& watched() {
    static auto* map = new std::unordered_map<sqlite3*, Watched>;
    return *map;
}

}  // namespace

void watchHandle(sqlite3* db, const std::filesystem::path& file, const FileLook& look) {
    std::lock_guard lock(gWatchedMutex);
    // A second call for the same handle replaces the first look.
    watched()[db] = Watched{file, look};
}

// Must run before the handle's address can be reused, or a new connection at that address would
// inherit the old look. An unknown handle is ignored.
void unwatchHandle(sqlite3* db) noexcept {
    std::lock_guard lock(gWatchedMutex);
    watched().erase(db);
}

bool fileChangedUnder(sqlite3* db, std::filesystem::path& file) {
    // The entry is copied under the lock, and the file is looked at after its release, so slow
    // disk access holds up no other handle. On false, `file` is left as it was.
    Watched w;
    {
        std::lock_guard lock(gWatchedMutex);
        const auto found = watched().find(db);
        if (found == watched().end()) return false;
        w = found->second;
    }
    if (lookAt(w.file, db) == w.look) return false;
    file = w.file;
    return true;
}

// The path stands on a line of its own, so that a message box breaks no
// name inside it.
DbError changedElsewhereError(const std::filesystem::path& file) {
    return DbError("읽는 도중에 다른 프로그램이 데이터베이스 파일을 바꾸었습니다.\n" + file.string() +
                       "\n바뀌기 전과 바뀐 뒤의 내용이 섞여 읽혔을 수 있어 작업을 멈추었습니다. 다시 하면 바뀐 "
                       "파일을 읽습니다.",
                   0, DbError::Cause::ChangedElsewhere);
}

DbError logUnreadableError(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return DbError("데이터베이스 파일을 열 수 없습니다.\n" + file.string() + "\n옆에 있는 로그 파일(" + name +
                       "-wal)에 아직 파일에 옮겨지지 않은 내용이 있는데, 그 로그를 읽는 데 필요한 색인 파일(" + name +
                       "-shm)이 없고, 이 사용자는 그 파일을 여기에 만들 수 없습니다(폴더나 파일에 쓸 권한이 "
                       "없음).\n폴더를 통째로(" + name + "와(과) " + name + "-wal 모두) 쓸 수 있는 폴더에 복사한 "
                       "뒤, 복사한 파일을 여십시오.",
                   SQLITE_CANTOPEN, DbError::Cause::LogUnreadable);
}

DbError unfinishedUnitError(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return DbError("데이터베이스 파일을 읽을 수 없습니다.\n" + file.string() +
                       "\n다른 프로그램이 파일을 바꾸다가 끝내지 못하고 멈추어, 확정되지 않은 내용이 파일에 남아 "
                       "있습니다(옆의 " +
                       name +
                       "-journal).\n여기서는 그 내용을 되돌릴 수 없습니다(읽기 전용으로 "
                       "열었거나, 폴더나 파일에 쓸 권한이 없음).\n파일에 쓸 수 있는 사용자가 파일을 한 번 열면 "
                       "되돌려집니다.\n또는 폴더를 통째로(" +
                       name + "와(과) " + name +
                       "-journal 모두) 쓸 수 있는 "
                       "폴더에 복사한 뒤, 복사한 파일을 여십시오.",
                   SQLITE_READONLY_ROLLBACK, DbError::Cause::LogUnreadable);
}

}  // namespace velt::db::detail
