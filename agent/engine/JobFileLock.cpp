#include "agent/engine/JobFileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <fstream>
#include <sstream>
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

std::atomic<int> g_lockError{0};

std::string IdText(const FileKey& key) {
    return std::to_string(static_cast<unsigned long long>(key.first)) + ":" +
           std::to_string(static_cast<unsigned long long>(key.second));
}

bool setLock(int fd, std::int32_t jobId, short type) {
    if (const int error = g_lockError.load(); error != 0 && type != F_UNLCK) {
        errno = error;
        return false;
    }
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
// none yet; null when it cannot be opened (`why` says why).
LockFile* fileOf(const std::string& database, JobLockFailure& why) {
    struct stat st {};
    if (database.empty() || ::stat(database.c_str(), &st) != 0) {
        why = JobLockFailure::NoFile;
        return nullptr;
    }
    const FileKey key{st.st_dev, st.st_ino};
    if (auto it = g_files.find(key); it != g_files.end()) return &it->second;
    closeFilesGone();
    const int fd = ::open(database.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? JobLockFailure::NoFile : JobLockFailure::CannotWrite;
        return nullptr;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != key.first || opened.st_ino != key.second) {
        // Replaced between the two looks: the next call finds the new file.
        ::close(fd);
        why = JobLockFailure::Held;
        return nullptr;
    }
    LockFile& file = g_files[key];
    file.fd = fd;
    file.path = database;
    return &file;
}

}  // namespace

std::string DatabaseFileId(const std::string& database) {
    struct stat st {};
    if (database.empty() || ::stat(database.c_str(), &st) != 0) return {};
    return IdText({st.st_dev, st.st_ino});
}

bool LockJobInFile(const std::string& database, std::int32_t jobId, JobLockFailure* why, std::string* lockedFileId) {
    std::lock_guard lock(g_mutex);
    JobLockFailure failure = JobLockFailure::None;
    LockFile* file = fileOf(database, failure);
    if (file && !setLock(file->fd, jobId, F_WRLCK)) {
        // A lock that another description holds answers "again" or "access";
        // anything else is a file system that keeps no such locks.
        failure = errno == EAGAIN || errno == EACCES ? JobLockFailure::Held : JobLockFailure::NotSupported;
        file = nullptr;
    }
    if (why) *why = failure;
    if (!file) return false;
    file->locked.insert(jobId);
    if (lockedFileId) {
        for (const auto& [key, open] : g_files)
            if (&open == file) *lockedFileId = IdText(key);
    }
    return true;
}

bool JobLockFileReplaced(const std::string& database, std::int32_t jobId) {
    std::lock_guard lock(g_mutex);
    struct stat st {};
    const bool found = !database.empty() && ::stat(database.c_str(), &st) == 0;
    if (!found) return true;
    const auto it = g_files.find(FileKey{st.st_dev, st.st_ino});
    return it == g_files.end() || it->second.locked.count(jobId) == 0;
}

bool JobLockHeldInFile(const std::string& fileId, std::int32_t jobId) {
    const std::size_t colon = fileId.find(':');
    if (colon == std::string::npos) return false;
    unsigned long long device = 0, inode = 0;
    try {
        device = std::stoull(fileId.substr(0, colon));
        inode = std::stoull(fileId.substr(colon + 1));
    } catch (const std::exception&) {
        return false;
    }
    // "1: OFDLCK ADVISORY WRITE -1 fe:00:10953089 1099511627781 1099511627781":
    // the device as major:minor in hexadecimal, the inode, the first byte.
    // A waiter's line ("1: -> ...") holds nothing.
    char where[64];
    std::snprintf(where, sizeof where, "%02x:%02x:%llu", major(static_cast<dev_t>(device)),
                  minor(static_cast<dev_t>(device)), inode);
    const std::string byte = std::to_string(static_cast<long long>(kFirstJobByte + jobId));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file, first;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if ((fields >> mode >> access >> pid >> file >> first) && file == where && first == byte) return true;
    }
    return false;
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

namespace testing {

void SetLockError(int error) {
    g_lockError = error;
}

}  // namespace testing

}  // namespace velt::agent
