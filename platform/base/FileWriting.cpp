#include "platform/base/FileWriting.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace velt {

namespace {

std::mutex& refusalsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, int>& refusals() {
    static std::map<std::string, int> r;
    return r;
}

// The whole of a small file of the system (/proc), or "".
std::string systemFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// What tells the process ids of this machine from those of another that
// shares a folder: the running kernel (its boot) and the process-id
// namespace, made into 12 hexadecimal digits. A process id says whether a
// writer still runs only where these are the same. Made again in a process
// that a fork made (it may live in another namespace).
std::string machineMark() {
    static std::mutex m;
    static pid_t madeFor = 0;
    static std::string mark;
    std::lock_guard lock(m);
    if (madeFor == ::getpid()) return mark;
    std::string seed = systemFile("/proc/sys/kernel/random/boot_id");
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) == 0) seed += ':' + std::to_string(ns.st_dev) + ':' + std::to_string(ns.st_ino);
    char host[256] = {};
    if (seed.empty() && ::gethostname(host, sizeof host - 1) == 0) seed = host;
    std::uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : seed) hash = (hash ^ c) * 1099511628211ull;
    char text[13];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    mark = text;
    madeFor = ::getpid();
    return mark;
}

constexpr std::size_t kMarkDigits = 12;

// A name beside `target` for a new file of this process,
// "<name>.part-<machine>-<pid>-<n>": never one another program or writer
// uses at the same time.
std::string partNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.string() + ".part-" + machineMark() + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}

std::function<void(testing::NewFileStep, const std::filesystem::path&)>& seam() {
    static std::function<void(testing::NewFileStep, const std::filesystem::path&)> s;
    return s;
}

void atNewFileStep(testing::NewFileStep step, const std::filesystem::path& part) {
    std::function<void(testing::NewFileStep, const std::filesystem::path&)> action;
    {
        std::lock_guard lock(seamMutex());
        action = seam();
    }
    if (action) action(step, part);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The error a test set for new files of `target`, else 0.
int refusedFor(const std::filesystem::path& target) {
    std::lock_guard lock(refusalsMutex());
    if (refusals().empty()) return 0;
    const auto found = refusals().find(target.lexically_normal().string());
    return found == refusals().end() ? 0 : found->second;
}

// Whether the link `link` (as lstat saw it) may be followed: only where
// nobody but this user and the system could have put it there, as the
// kernel follows links in shared folders. The user's own link (or the
// system's) is followed anywhere; another user's only in a folder that
// only this user and the system may write. Another user's link in a folder
// that others may write names a file of that user's choosing (one of the
// analyst's private files), so it is the name itself that gets the file.
bool linkMayBeFollowed(const std::filesystem::path& link, const struct stat& st) {
    const uid_t user = ::geteuid();
    if (st.st_uid == user || st.st_uid == 0) return true;
    std::filesystem::path folder = link.parent_path();
    if (folder.empty()) folder = ".";
    struct stat in {};
    if (::stat(folder.c_str(), &in) != 0) return false;
    return (in.st_uid == user || in.st_uid == 0) && !othersMayWriteFolder(in);
}

// The file `path` names, followed through symbolic links (each read from
// the folder of its link) into `file`; 0, or ELOOP for links in a ring.
// A name that is no link (a file, or nothing yet) is the file itself, and
// so is a link that may not be followed (linkMayBeFollowed): the new file
// then replaces the link, never the file it points to.
int fileNamedBy(const std::filesystem::path& path, std::filesystem::path& file) {
    file = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        if (!linkMayBeFollowed(file, st)) return 0;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(file.c_str(), target, sizeof target);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof target)) return n < 0 ? errno : ENAMETOOLONG;
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return ELOOP;
}

// 0 when this user may write the file at `file` in place (or no file is
// there); else the error such a write meets. Replacing the file would
// otherwise get past its mode (a read-only file, another user's file in a
// folder this user may write) and give it this user as owner.
int refusedInPlace(const std::filesystem::path& file) {
    // A link that is not followed is replaced, not written through.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return 0;
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    return errno == ENOENT ? 0 : errno;
}

// The process id in the name of a new file a writer of this machine left,
// "<name>.part-<machine>-<pid>-<n>"; 0 for any other name, and for the
// files of writers on other machines, whose process ids say nothing here.
pid_t writerOfLeftover(std::string_view name) {
    const std::size_t at = name.rfind(".part-");
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + 6);
    if (rest.size() <= kMarkDigits || rest[kMarkDigits] != '-' || rest.substr(0, kMarkDigits) != machineMark())
        return 0;
    rest.remove_prefix(kMarkDigits + 1);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size()) return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == dash) continue;
        if (rest[i] < '0' || rest[i] > '9') return 0;
        if (i < dash) pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// True unless the system says that no process has that id.
bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// What this process saw of a folder when it last searched it or changed
// it: the folder's modification time then, and when it last searched it.
struct FolderSeen {
    timespec modified{};
    std::chrono::steady_clock::time_point searched;
};

std::mutex& foldersSeenMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, FolderSeen>& foldersSeen() {
    static std::map<std::string, FolderSeen> seen;
    return seen;
}

std::string folderKey(const std::filesystem::path& folder) {
    return folder.empty() ? std::string(".") : folder.lexically_normal().string();
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A folder changed by nobody but this process since it was last searched
// is not searched again, nor more often than this when its time cannot
// tell (two changes in one tick of the clock): writing many files into one
// folder (the gist pages saved as HTML) does not read the folder once for
// every file.
constexpr std::chrono::seconds kSearchAgainAfter{60};

// After a change of this process in `folder`: its time now is this
// process's own.
void noteOwnChange(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folderKey(folder).c_str(), &st) != 0) return;
    std::lock_guard lock(foldersSeenMutex());
    const auto found = foldersSeen().find(folderKey(folder));
    if (found != foldersSeen().end()) found->second.modified = st.st_mtim;
}

// Removes from `folder` the new files that writers which no longer run left
// there: regular files of this user named as a writer names them. A
// running writer's file (this process's included) stays.
void removeLeftoversOfEndedWriters(const std::filesystem::path& folder) {
    const std::string key = folderKey(folder);
    struct stat before {};
    if (::stat(key.c_str(), &before) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(foldersSeenMutex());
        const auto found = foldersSeen().find(key);
        if (found != foldersSeen().end() && sameTime(found->second.modified, before.st_mtim) &&
            now - found->second.searched < kSearchAgainAfter)
            return;
    }
    DIR* dir = ::opendir(key.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = writerOfLeftover(entry->d_name);
        if (writer <= 0 || writer == self || processRuns(writer)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != user)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
    struct stat after {};
    if (::stat(key.c_str(), &after) != 0) return;
    std::lock_guard lock(foldersSeenMutex());
    foldersSeen()[key] = {after.st_mtim, now};
}

}  // namespace

mode_t newFileMode() {
    // Asking for the umask sets it: the system tells it instead.
    const std::string status = systemFile("/proc/self/status");
    const std::size_t at = status.find("Umask:");
    if (at != std::string::npos) {
        unsigned mask = 0;
        if (std::sscanf(status.c_str() + at + 6, "%o", &mask) == 1) return 0666 & ~static_cast<mode_t>(mask);
    }
    return 0644;
}

bool othersMayWriteFolder(const struct stat& folder) {
    if (folder.st_mode & S_IWOTH) return true;
    if (!(folder.st_mode & S_IWGRP)) return false;
    // A group of the user's own: the user's primary group that lists
    // nobody else (the private group most systems give each user).
    const uid_t user = ::geteuid();
    std::vector<char> buffer(16384);
    passwd pw {};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(user, &pw, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser ||
        pw.pw_gid != folder.st_gid)
        return true;
    const std::string name = pw.pw_name ? pw.pw_name : "";
    std::vector<char> groupBuffer(16384);
    group gr {};
    group* foundGroup = nullptr;
    if (::getgrgid_r(folder.st_gid, &gr, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || !foundGroup)
        return true;
    for (char** member = gr.gr_mem; member && *member; ++member)
        if (name != *member) return true;
    return false;
}

void removeLeftoverNewFiles(const std::filesystem::path& folder) {
    removeLeftoversOfEndedWriters(folder);
}

std::string fileErrorSentence(int errnum) {
    switch (errnum) {
        case ENOSPC:
            return "디스크 공간이 부족합니다.";
        case EDQUOT:
            return "이 사용자가 쓸 수 있는 디스크 공간을 모두 썼습니다.";
        case EACCES:
        case EPERM:
            return "파일이나 폴더에 쓸 권한이 없습니다.";
        case EROFS:
            return "읽기 전용 디스크에는 쓸 수 없습니다.";
        case ENOENT:
            return "파일이나 폴더가 없습니다.";
        case ENOTDIR:
            return "폴더가 있어야 할 자리에 파일이 있습니다.";
        case EISDIR:
            return "같은 이름의 폴더가 있습니다.";
        case ENAMETOOLONG:
            return "파일 이름이 너무 깁니다.";
        case EFBIG:
            return "파일이 너무 큽니다.";
        case EMFILE:
        case ENFILE:
            return "열린 파일이 너무 많습니다.";
        case ENOMEM:
            return "메모리가 부족합니다.";
        case EIO:
            return "디스크를 읽거나 쓰는 중에 오류가 생겼습니다.";
        default:
            return "파일을 읽거나 쓰지 못했습니다.";
    }
}

std::string fileErrorReason(int errnum, const std::filesystem::path& path) {
    return fileErrorSentence(errnum) + "\n(" + path.string() + ")";
}

int writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::string FileFailure::reason() const {
    return fileErrorReason(errnum, path);
}

FileWriter::FileWriter(std::filesystem::path path, FileAccess access, FileSync sync)
    : m_path(std::move(path)), m_access(access), m_sync(sync) {}

FileWriter::~FileWriter() {
    if (!m_committed) discard();
}

FileFailure FileWriter::fail(int errnum) {
    if (!m_failure) m_failure = {errnum, m_path};
    discard();
    return m_failure;
}

void FileWriter::discard() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // Only the writer's own file goes: whatever another put under its name
    // stays for its owner.
    struct stat named {};
    if (!m_part.empty() && ::lstat(m_part.c_str(), &named) == 0 && sameFile(named, m_held))
        ::unlink(m_part.c_str());
    m_part.clear();
    m_libraryPath.clear();
}

FileFailure FileWriter::open() {
    if (m_failure || m_opened) return m_failure;
    m_opened = true;
    if (const int refused = refusedFor(m_path)) return fail(refused);
    if (const int error = fileNamedBy(m_path, m_target)) return fail(error);
    if (const int refused = refusedInPlace(m_target)) return fail(refused);
    removeLeftoversOfEndedWriters(m_target.parent_path());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string part = partNameFor(m_target);
        // A new file and no other: a name taken (a file, or a link another
        // put there) is never opened. Only its owner may read it while it
        // is written; it gets its mode when it is finished.
        m_fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            if (::fstat(m_fd, &m_held) != 0) {
                const int error = errno;
                ::close(m_fd);
                m_fd = -1;
                ::unlink(part.c_str());
                return fail(error);
            }
            m_part = std::move(part);
            // A library that writes by a name reaches this very file through
            // the process's own name of it, whatever lies under its name in
            // the folder by then.
            const std::string own = "/proc/self/fd/" + std::to_string(m_fd);
            struct stat reached {};
            m_libraryPath = ::stat(own.c_str(), &reached) == 0 && sameFile(reached, m_held) ? own : m_part;
            noteOwnChange(m_target.parent_path());
            atNewFileStep(testing::NewFileStep::Made, m_part);
            return m_failure;
        }
        if (errno != EEXIST) break;
    }
    // The folder's failure is told with the name the user knows.
    return fail(errno);
}

FileFailure FileWriter::write(std::string_view bytes) {
    if (!m_opened && open()) return m_failure;
    if (m_failure) return m_failure;
    if (m_finished) return fail(EBADF);
    if (const int error = writeAll(m_fd, bytes)) return fail(error);
    return {};
}

FileFailure FileWriter::finish() {
    if (!m_opened && open()) return m_failure;
    if (m_failure || m_finished) return m_failure;
    atNewFileStep(testing::NewFileStep::Written, m_part);
    if (m_failure) return m_failure;
    // Everything is done on the open file, never through its name: the
    // file a link put under the name would be another's.
    // The file it replaces keeps who may read and write it.
    mode_t mode = 0600;
    if (m_access == FileAccess::AsBefore) {
        struct stat before {};
        // (A link that is not followed gives nothing: its file is not the
        // one replaced.)
        mode = ::lstat(m_target.c_str(), &before) == 0 && S_ISREG(before.st_mode) ? before.st_mode & 07777
                                                                                  : newFileMode();
    }
    // A file system without modes keeps its own.
    if (mode != (m_held.st_mode & 07777)) ::fchmod(m_fd, mode);
    // A disk that fills while the data goes out says so here at the latest.
    if (m_sync == FileSync::ToDisk && ::fdatasync(m_fd) != 0 && errno != EINVAL) return fail(errno);
    m_finished = true;
    return {};
}

int FileWriter::closeFile() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

FileFailure FileWriter::commit() {
    if (finish()) return m_failure;
    if (m_committed) return {};
    if (const int error = closeFile()) return fail(error);
    // The name must still hold the file written, or another's file (or a
    // link to one) would take the target's place.
    struct stat named {};
    if (::lstat(m_part.c_str(), &named) != 0) return fail(errno);
    if (!sameFile(named, m_held)) return fail(EEXIST);
    if (::rename(m_part.c_str(), m_target.c_str()) != 0) return fail(errno);
    m_part.clear();
    // A link swapped in during the moment between the check and the rename
    // took the place instead: it never stays there.
    if (::lstat(m_target.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        ::unlink(m_target.c_str());
        return fail(EEXIST);
    }
    m_committed = true;
    noteOwnChange(m_target.parent_path());
    if (m_sync == FileSync::ToDisk) syncFolderOf(m_target);
    return {};
}

FileFailure FileWriter::commitAsNewFile() {
    if (finish()) return m_failure;
    if (m_committed) return {};
    // A second name of the open file itself where the system has such
    // names: nothing that lies under the new file's name is ever linked.
    int error = EINVAL;
    if (m_libraryPath != m_part)
        error = ::linkat(AT_FDCWD, m_libraryPath.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                          : errno;
    if (error != 0 && error != EEXIST) {
        // Else by the new file's name, which must still hold the file.
        struct stat named {};
        if (::lstat(m_part.c_str(), &named) != 0) return fail(errno);
        if (!sameFile(named, m_held)) return fail(EEXIST);
        error = ::link(m_part.c_str(), m_target.c_str()) == 0 ? 0 : errno;
        if (error == 0 && ::lstat(m_target.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
            ::unlink(m_target.c_str());
            error = EEXIST;
        }
    }
    if (error != 0) return fail(error);
    if (const int closed = closeFile()) {
        ::unlink(m_target.c_str());
        return fail(closed);
    }
    struct stat named {};
    if (::lstat(m_part.c_str(), &named) == 0 && sameFile(named, m_held)) ::unlink(m_part.c_str());
    m_part.clear();
    m_committed = true;
    noteOwnChange(m_target.parent_path());
    if (m_sync == FileSync::ToDisk) syncFolderOf(m_target);
    return {};
}

FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes, FileAccess access,
                           FileSync sync) {
    FileWriter writer(path, access, sync);
    if (writer.write(bytes)) return writer.failure();
    return writer.commit();
}

FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to, FileAccess access,
                          FileSync sync) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, from};
    FileWriter writer(to, access, sync);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return {error, from};
        }
        if (n == 0) break;
        if (writer.write(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    ::close(fd);
    if (writer.failure()) return writer.failure();
    return writer.commit();
}

FileFailure placeFileAs(const std::filesystem::path& from, const std::filesystem::path& to, FileSync sync) {
    if (const int refused = refusedFor(to)) return {refused, to};
    // A free name is given in one step, with nothing to look at first:
    // whatever is there (a file, a link to a file or to none) fails it,
    // and is then looked at below. Pages placed by the thousand into a
    // folder emptied before mostly go this way.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (sync == FileSync::ToDisk) syncFolderOf(to);
        return {};
    }
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) return {errno, from};
    std::filesystem::path target;
    if (const int error = fileNamedBy(to, target)) return {error, to};
    if (const int refused = refusedInPlace(target)) return {refused, to};
    removeLeftoversOfEndedWriters(target.parent_path());
    const auto copy = [&] { return copyFileWhole(from, to, FileAccess::AsBefore, sync); };
    const auto placed = [&]() -> FileFailure {
        noteOwnChange(target.parent_path());
        if (sync == FileSync::ToDisk) syncFolderOf(target);
        return {};
    };
    struct stat before {};
    if (::lstat(target.c_str(), &before) != 0) {
        // A free name is given in one step.
        if (::link(from.c_str(), target.c_str()) == 0) return placed();
        // A file system without links, or another folder's: a copy.
        if (errno != EEXIST) return copy();
        if (::lstat(target.c_str(), &before) != 0) return copy();
    }
    // A file it replaces whose mode differs keeps its mode on a copy: the
    // one file under two names cannot have two modes.
    if (!(S_ISREG(before.st_mode) && (before.st_mode & 07777) == (source.st_mode & 07777))) return copy();
    const std::string part = partNameFor(target);
    if (::link(from.c_str(), part.c_str()) != 0) return copy();
    // As FileWriter::commit: the second name must still be the file's when
    // it takes the target's place, and a link never stays there.
    struct stat named {};
    const auto ours = [&] { return ::lstat(part.c_str(), &named) == 0 && sameFile(named, source); };
    if (!ours()) return {EEXIST, to};
    if (::rename(part.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (ours()) ::unlink(part.c_str());
        return {error, to};
    }
    if (::lstat(target.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        ::unlink(target.c_str());
        return {EEXIST, to};
    }
    // Two names of one file already: the rename did nothing.
    if (ours()) ::unlink(part.c_str());
    return placed();
}

void syncFolderOf(const std::filesystem::path& path) noexcept {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace testing {

void refuseNewFilesFor(const std::filesystem::path& target, int errnum) {
    std::lock_guard lock(refusalsMutex());
    if (errnum == 0)
        refusals().erase(target.lexically_normal().string());
    else
        refusals()[target.lexically_normal().string()] = errnum;
}

void onNewFileStep(std::function<void(NewFileStep, const std::filesystem::path& part)> action) {
    std::lock_guard lock(seamMutex());
    seam() = std::move(action);
}

}  // namespace testing

}  // namespace velt
