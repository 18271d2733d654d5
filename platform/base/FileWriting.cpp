#include "platform/base/FileWriting.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

FileFailure writeFileWhole(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::string part;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        part = path.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    // The folder's failure is told with the name the user knows.
    if (fd < 0) return {errno, path};
    int error = writeAll(fd, bytes);
    // A disk that fills while the data goes out says so here at the latest.
    if (error == 0 && ::fdatasync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        return {error, path};
    }
    return {};
}

FileFailure copyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, from};
    std::string bytes;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (error != 0) return {error, from};
    return writeFileWhole(to, bytes);
}

}  // namespace velt
