#include "agent/engine/JobFileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace velt::agent {

namespace {

// The first byte of the jobs' locks: 1 TiB, far beyond the bytes SQLite
// locks (from 1 GiB up, some 500 bytes) and beyond any file it lets grow
// without its own locks moving. A lock beyond a file's end is a lock all
// the same.
constexpr off_t kFirstJobByte = off_t(1) << 40;

struct LockFile {
    int fd = -1;
    std::string path;
    std::set<std::int32_t> locked;
};

using FileKey = std::pair<dev_t, ino_t>;

std::mutex g_mutex;
std::map<FileKey, LockFile> g_files;

bool setLock(int fd, std::int32_t jobId, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kFirstJobByte + jobId;
    lock.l_len = 1;
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The descriptions of files no longer in any folder go: nothing can open
// them again, and their locks mean nothing any more.
void closeFilesGone() {
    for (auto it = g_files.begin(); it != g_files.end();) {
        struct stat st {};
        if (::fstat(it->second.fd, &st) != 0 || st.st_nlink == 0) {
            ::close(it->second.fd);
            it = g_files.erase(it);
        } else {
            ++it;
        }
    }
}

// The open description of the database file, opened when the process has
// none yet; null when it cannot be opened.
LockFile* fileOf(const std::string& database) {
    struct stat st {};
    if (database.empty() || ::stat(database.c_str(), &st) != 0) return nullptr;
    const FileKey key{st.st_dev, st.st_ino};
    if (auto it = g_files.find(key); it != g_files.end()) return &it->second;
    closeFilesGone();
    const int fd = ::open(database.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != key.first || opened.st_ino != key.second) {
        // Replaced between the two looks: the next call finds the new file.
        ::close(fd);
        return nullptr;
    }
    LockFile& file = g_files[key];
    file.fd = fd;
    file.path = database;
    return &file;
}

}  // namespace

bool LockJobInFile(const std::string& database, std::int32_t jobId) {
    std::lock_guard lock(g_mutex);
    LockFile* file = fileOf(database);
    if (!file || !setLock(file->fd, jobId, F_WRLCK)) return false;
    file->locked.insert(jobId);
    return true;
}

void UnlockJobInFile(const std::string& database, std::int32_t jobId) {
    std::lock_guard lock(g_mutex);
    // The file the name leads to now, and any file opened under the name
    // before (replaced since).
    struct stat st {};
    const bool found = !database.empty() && ::stat(database.c_str(), &st) == 0;
    for (auto& [key, file] : g_files) {
        const bool same = (found && key == FileKey{st.st_dev, st.st_ino}) || file.path == database;
        if (!same || file.locked.erase(jobId) == 0) continue;
        setLock(file.fd, jobId, F_UNLCK);
    }
}

int OpenJobLockFiles() {
    std::lock_guard lock(g_mutex);
    closeFilesGone();
    return static_cast<int>(g_files.size());
}

}  // namespace velt::agent
