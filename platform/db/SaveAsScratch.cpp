#include "platform/db/SaveAsScratch.h"

#include "platform/base/FileWriting.h"
#include "platform/db/DbError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace velt::db::detail {

namespace {

// The byte a save-as locks to hold its files: SQLite locks bytes from 1 GiB
// on, never this far.
constexpr off_t kHoldByte = off_t{1} << 62;

constexpr std::string_view kCopySuffix = "__";
constexpr std::string_view kPagesSuffix = "__pages";
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool isMainName(std::string_view name) {
    return endsWith(name, kCopySuffix) || endsWith(name, kPagesSuffix);
}

// The save-as file a name belongs to: itself, or the file whose side file it is.
std::optional<std::string> mainNameOf(const std::string& name) {
    if (isMainName(name)) return name;
    for (const char* side : kSideSuffixes) {
        if (!endsWith(name, side)) continue;
        const std::string main = name.substr(0, name.size() - std::strlen(side));
        if (isMainName(main)) return main;
    }
    return std::nullopt;
}

// A lock of the open file description (not of the process): a close of
// another descriptor of the file does not drop it, and it does not meet
// SQLite's locks of the process.
int hold(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHoldByte;
    lock.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool names(const std::filesystem::path& file, dev_t dev, ino_t ino) {
    struct stat now {};
    return ::lstat(file.c_str(), &now) == 0 && now.st_dev == dev && now.st_ino == ino;
}

// The files this process's save-as runs hold: never opened by a clean-up of
// this process, whose close would drop SQLite's locks of them.
std::mutex gHeldMutex;
std::set<std::pair<dev_t, ino_t>> gHeld;

bool heldHere(const struct stat& st) {
    std::lock_guard lock(gHeldMutex);
    return gHeld.count({st.st_dev, st.st_ino}) != 0;
}

void removeSideFiles(const std::filesystem::path& file) {
    for (const char* side : kSideSuffixes) {
        const std::string p = file.string() + side;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
    }
}

// A database (SQLite's header) or nothing yet: what a save-as's file is.
bool databaseOrEmpty(int fd, const struct stat& st) {
    if (st.st_size == 0) return true;
    static constexpr char kHeader[16] = "SQLite format 3";  // with its closing zero
    char head[sizeof kHeader];
    return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head, kHeader, sizeof head) == 0;
}

// Removes one left file with its side files, or side files left without
// their file.
void removeLeft(const std::filesystem::path& file, const std::optional<struct stat>& keep) {
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0) {
        if (errno != ENOENT) return;
        // Side files without their file: taken as a save-as takes the
        // name, so that none of a save-as that makes it now is removed.
        try {
            auto taken = ScratchFile::make(file, 0600);  // its end removes them
        } catch (const std::exception&) {
        }
        return;
    }
    if (!S_ISREG(named.st_mode) || (keep && sameFile(named, *keep)) || heldHere(named)) return;
    short type = F_WRLCK;
    int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // Another user's: a shared lock meets a save-as's all the same.
        type = F_RDLCK;
        fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) return;
    struct stat opened {};
    // Held by a save-as under way, or a lock cannot be had here (then it
    // cannot be told): it stays.
    if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && databaseOrEmpty(fd, opened) &&
        hold(fd, type, false) == 0 && names(file, opened.st_dev, opened.st_ino)) {
        // The side files first: a file of that name made anew meanwhile
        // would find none of them.
        removeSideFiles(file);
        ::unlink(file.c_str());
    }
    ::close(fd);
}

}  // namespace

bool isScratchName(const std::string& fileName) {
    return mainNameOf(fileName).has_value();
}

std::unique_ptr<ScratchFile> ScratchFile::make(const std::filesystem::path& file, mode_t mode) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) return nullptr;
            throw DbError(velt::fileErrorReason(errno, file));
        }
        struct stat made {};
        if (::fstat(fd, &made) != 0) {
            const int error = errno;
            ::unlink(file.c_str());
            ::close(fd);
            throw DbError(velt::fileErrorReason(error, file));
        }
        {
            std::lock_guard lock(gHeldMutex);
            gHeld.insert({made.st_dev, made.st_ino});
        }
        std::unique_ptr<ScratchFile> held(new ScratchFile(file, fd, made.st_dev, made.st_ino));
        // A clean-up that opened the new file before the lock holds it for a
        // moment; one that took its name away meanwhile makes it anew. A file
        // system without such locks has the file unheld.
        hold(fd, F_WRLCK, true);
        if (!names(file, made.st_dev, made.st_ino)) continue;
        // Side files of an earlier file of the name belong to nobody now
        // (the name was free): none of them may meet this file.
        removeSideFiles(file);
        return held;
    }
    throw DbError(velt::fileErrorReason(EBUSY, file));
}

ScratchFile::ScratchFile(std::filesystem::path file, int fd, dev_t dev, ino_t ino)
    : m_file(std::move(file)), m_fd(fd), m_dev(dev), m_ino(ino) {}

ScratchFile::~ScratchFile() {
    // Removed while still held, so that no one takes it meanwhile.
    if (named()) {
        removeSideFiles(m_file);
        ::unlink(m_file.c_str());
    }
    {
        std::lock_guard lock(gHeldMutex);
        gHeld.erase({m_dev, m_ino});
    }
    ::close(m_fd);
}

bool ScratchFile::named() const {
    return names(m_file, m_dev, m_ino);
}

void ScratchFile::unname() {
    if (named()) ::unlink(m_file.c_str());
}

void removeLeftScratch(const std::filesystem::path& folder, const std::filesystem::path& keep) {
    std::optional<struct stat> kept;
    if (struct stat st{}; !keep.empty() && ::stat(keep.c_str(), &st) == 0) kept = st;
    std::set<std::string> left;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (auto main = mainNameOf(it->path().filename().string())) left.insert(*main);
    }
    for (const std::string& name : left) removeLeft(folder / name, kept);
}

}  // namespace velt::db::detail
