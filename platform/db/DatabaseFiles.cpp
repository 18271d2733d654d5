#include "platform/db/DatabaseFiles.h"

#include "platform/db/DbError.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

bool isOnReadOnlyMedia(const std::filesystem::path& file) {
    struct statvfs info {};
    if (::statvfs(file.c_str(), &info) == 0) return (info.f_flag & ST_RDONLY) != 0;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

}  // namespace velt::db
