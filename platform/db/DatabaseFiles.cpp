#include "platform/db/DatabaseFiles.h"

#include "platform/db/DbError.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace velt::db {

std::filesystem::path databaseSideFile(const std::filesystem::path& file, const char* suffix) {
    return std::filesystem::path(file.string() + suffix);
}

void removeDatabaseFiles(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::filesystem::path p = databaseSideFile(file, suffix);
        if (::unlink(p.c_str()) != 0 && errno != ENOENT)
            throw DbError("cannot remove " + p.string() + ": " + std::strerror(errno));
    }
}

namespace {

std::mutex gFolderWritableMutex;
std::function<bool(const std::filesystem::path&)> gFolderWritable;
std::function<bool(const std::filesystem::path&)> gFileWritable;

bool mayWriteFile(const std::filesystem::path& file) {
    {
        std::lock_guard lock(gFolderWritableMutex);
        if (gFileWritable) return gFileWritable(file);
    }
    return ::access(file.c_str(), W_OK) == 0;
}

bool mayWriteFolder(const std::filesystem::path& folder) {
    {
        std::lock_guard lock(gFolderWritableMutex);
        if (gFolderWritable) return gFolderWritable(folder);
    }
    // Making a file in a folder takes writing it and passing through it.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool isOnReadOnlyMedia(const std::filesystem::path& file) {
    struct statvfs info {};
    if (::statvfs(file.c_str(), &info) == 0) return (info.f_flag & ST_RDONLY) != 0;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

bool logCannotBeMadeBeside(const std::filesystem::path& file) {
    // A file this user may not write is only read, and the side files its
    // reader made would be the reader's, read-only like the file: they
    // would shut its owner out once the file is writable again.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !mayWriteFile(file)) return true;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (mayWriteFolder(folder)) return false;
    return ::access(databaseSideFile(file, "-wal").c_str(), R_OK | W_OK) != 0 ||
           ::access(databaseSideFile(file, "-shm").c_str(), R_OK | W_OK) != 0;
}

bool logHiddenFromOthers(const std::filesystem::path& file) {
    std::error_code error;
    // The name as the kernel shows it in the process's open files.
    const std::filesystem::path whole = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
    if (error || whole.empty()) return false;
    const std::string wal = whole.string() + "-wal";
    const std::string shm = whole.string() + "-shm";
    const std::filesystem::path fds = "/proc/self/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (ignored) continue;
        const bool isWal = target.compare(0, wal.size(), wal) == 0;
        const bool isShm = target.compare(0, shm.size(), shm) == 0;
        if (!isWal && !isShm) continue;
        const std::string& name = isWal ? wal : shm;
        // "<name> (deleted)" is what the kernel shows of a removed file.
        if (target.size() != name.size() && target != name + " (deleted)") continue;
        struct stat open {};
        if (::stat(entry.path().c_str(), &open) != 0) continue;
        if (open.st_nlink == 0) return true;
        struct stat named {};
        if (::stat(name.c_str(), &named) != 0 || named.st_ino != open.st_ino || named.st_dev != open.st_dev)
            return true;
    }
    return false;
}

namespace testing {

void setFolderWritable(std::function<bool(const std::filesystem::path& folder)> decide) {
    std::lock_guard lock(gFolderWritableMutex);
    gFolderWritable = std::move(decide);
}

void setFileWritable(std::function<bool(const std::filesystem::path& file)> decide) {
    std::lock_guard lock(gFolderWritableMutex);
    gFileWritable = std::move(decide);
}

}  // namespace testing

}  // namespace velt::db
