#include "platform/db/FileHead.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace velt::db {

namespace {

struct FreeFile {
    void operator()(sqlite3_file* file) const {
        if (file->pMethods) file->pMethods->xClose(file);
        sqlite3_free(file);
    }
};

}  // namespace

std::string readFileHead(const std::filesystem::path& file, std::size_t bytes) {
    // SQLite's file layer for the database files of a connection: it knows
    // the process's locks on the file by its device and inode, whatever the
    // name, and closes this descriptor only once none is left.
    sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) throw FileHeadError(ENOSYS, true);
    std::error_code ignored;
    // The layer keeps the name until the file is closed.
    const std::string name = std::filesystem::absolute(file, ignored).string();
    std::unique_ptr<sqlite3_file, FreeFile> open(static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile)));
    if (!open) throw FileHeadError(ENOMEM, true);
    std::memset(open.get(), 0, static_cast<std::size_t>(vfs->szOsFile));
    errno = 0;
    int flags = 0;
    if (vfs->xOpen(vfs, name.c_str(), open.get(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) != SQLITE_OK) {
        const int error = errno != 0 ? errno : ENOENT;
        throw FileHeadError(error, true);
    }
    // The size as the system tells it (SQLite's layer tells a file of one
    // byte as empty).
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) throw FileHeadError(errno, false);
    const off_t most = static_cast<off_t>(std::min<std::size_t>(bytes, static_cast<std::size_t>(INT_MAX)));
    std::string head(static_cast<std::size_t>(std::min<off_t>(st.st_size, most)), '\0');
    if (head.empty()) return head;
    errno = 0;
    const int rc = open->pMethods->xRead(open.get(), head.data(), static_cast<int>(head.size()), 0);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Cut short since its size was taken: keep what is still there.
        if (::stat(name.c_str(), &st) != 0) st.st_size = 0;
        head.resize(static_cast<std::size_t>(std::clamp<off_t>(st.st_size, 0, static_cast<off_t>(head.size()))));
    } else if (rc != SQLITE_OK) {
        throw FileHeadError(errno != 0 ? errno : EIO, false);
    }
    return head;
}

}  // namespace velt::db
