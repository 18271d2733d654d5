#include "platform/base/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace velt {

namespace {

// The system's words in English, whatever the program's locale.
std::string systemWords(int errnum) {
    const char* words = ::strerrordesc_np(errnum);
    return words ? words : "error " + std::to_string(errnum);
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

std::mutex& refusalsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, int>& refusals() {
    static std::map<std::string, int> r;
    return r;
}

// A name beside `target` for a new file of this process: never one another
// program or writer uses at the same time.
std::string partNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The error a test set for new files of `target`, else 0.
int refusedFor(const std::filesystem::path& target) {
    std::lock_guard lock(refusalsMutex());
    if (refusals().empty()) return 0;
    const auto found = refusals().find(target.lexically_normal().string());
    return found == refusals().end() ? 0 : found->second;
}

}  // namespace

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
    return fileErrorSentence(errnum) + "\n(" + path.string() + ": " + systemWords(errnum) + ")";
}

std::string FileFailure::reason() const {
    return fileErrorReason(errnum, path);
}

FileWriter::FileWriter(std::filesystem::path path, FileAccess access) : m_path(std::move(path)), m_access(access) {}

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
    if (!m_part.empty()) ::unlink(m_part.c_str());
    m_part.clear();
}

FileFailure FileWriter::open() {
    if (m_failure || !m_part.empty() || m_committed) return m_failure;
    if (const int refused = refusedFor(m_path)) return fail(refused);
    const mode_t mode = m_access == FileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string part = partNameFor(m_path);
        m_fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_part = std::move(part);
            return {};
        }
        if (errno != EEXIST) break;
    }
    // The folder's failure is told with the name the user knows.
    return fail(errno);
}

FileFailure FileWriter::write(std::string_view bytes) {
    if (m_part.empty() && open()) return m_failure;
    if (m_failure) return m_failure;
    if (m_finished) return fail(EBADF);
    if (const int error = writeAll(m_fd, bytes)) return fail(error);
    return {};
}

FileFailure FileWriter::finish() {
    if (m_part.empty() && open()) return m_failure;
    if (m_failure || m_finished) return m_failure;
    // A disk that fills while the data goes out says so here at the latest.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL) return fail(errno);
    // The file it replaces keeps who may read and write it.
    struct stat before {};
    if (m_access == FileAccess::OwnerOnly)
        ::fchmod(m_fd, 0600);
    else if (::stat(m_path.c_str(), &before) == 0 && S_ISREG(before.st_mode))
        ::fchmod(m_fd, before.st_mode & 07777);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return fail(errno);
    m_finished = true;
    return {};
}

FileFailure FileWriter::commit() {
    if (finish()) return m_failure;
    if (m_committed) return {};
    if (::rename(m_part.c_str(), m_path.c_str()) != 0) return fail(errno);
    m_part.clear();
    m_committed = true;
    syncFolderOf(m_path);
    return {};
}

FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    FileWriter writer(path, access);
    if (writer.write(bytes)) return writer.failure();
    return writer.commit();
}

FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to, FileAccess access) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, from};
    FileWriter writer(to, access);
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

FileFailure placeFileAs(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) return {errno, from};
    if (const int refused = refusedFor(to)) return {refused, to};
    // A file it replaces whose mode differs keeps its mode on a copy: the
    // one file under two names cannot have two modes.
    struct stat before {};
    const bool replaces = ::lstat(to.c_str(), &before) == 0;
    if (replaces && !(S_ISREG(before.st_mode) && (before.st_mode & 07777) == (source.st_mode & 07777)))
        return copyFileWhole(from, to);
    const std::string part = partNameFor(to);
    if (::link(from.c_str(), part.c_str()) != 0) {
        // A file system without links, or another folder's: a copy.
        return copyFileWhole(from, to);
    }
    if (::rename(part.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(part.c_str());
        return {error, to};
    }
    // Two names of one file already: the rename did nothing.
    ::unlink(part.c_str());
    syncFolderOf(to);
    return {};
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

}  // namespace testing

}  // namespace velt
