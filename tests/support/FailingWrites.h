#pragma once
// Makes SQLite's writes into the files of one folder fail once a number of
// bytes went into them, with the error number a file system gives: ENOSPC
// (a full disk) or EDQUOT (the user's quota used up, which a test cannot
// otherwise make: a kernel without quotas, or a test that is not root).
// Through the replaceable system calls of SQLite's own file layer, so that
// SQLite meets the failure as it meets the system's (a full disk as
// SQLITE_FULL, a full quota as an I/O error with its error number). For the
// whole process while the object lives; writes elsewhere go on.

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace velt::testsupport {

class FailingWrites {
public:
    FailingWrites(const std::filesystem::path& folder, std::uintmax_t bytes, int error) {
        State& s = state();
        s.vfs = sqlite3_vfs_find("unix");
        if (!s.vfs || !s.vfs->xSetSystemCall) throw std::runtime_error("SQLite's file layer has no system calls");
        s.folder = folder.string() + "/";
        s.left = static_cast<long long>(bytes);
        s.error = error;
        s.failed = 0;
        s.pwrite = s.vfs->xGetSystemCall(s.vfs, "pwrite");
        s.pwrite64 = s.vfs->xGetSystemCall(s.vfs, "pwrite64");
        s.write = s.vfs->xGetSystemCall(s.vfs, "write");
        if (s.pwrite) s.vfs->xSetSystemCall(s.vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&pwriteFailing));
        if (s.pwrite64)
            s.vfs->xSetSystemCall(s.vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64Failing));
        if (s.write) s.vfs->xSetSystemCall(s.vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&writeFailing));
    }
    ~FailingWrites() {
        State& s = state();
        // Each call back to the system's own.
        for (const char* call : {"pwrite", "pwrite64", "write"}) s.vfs->xSetSystemCall(s.vfs, call, nullptr);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // The writes that failed.
    int failed() const { return state().failed.load(); }

private:
    struct State {
        sqlite3_vfs* vfs = nullptr;
        std::string folder;
        std::atomic<long long> left{0};
        std::atomic<int> failed{0};
        int error = ENOSPC;
        sqlite3_syscall_ptr pwrite = nullptr, pwrite64 = nullptr, write = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }

    // False where the write goes on as the system's: a file outside the
    // folder, or bytes still left.
    static bool fails(int fd, std::size_t bytes) {
        State& s = state();
        char name[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
        if (n <= 0 || std::string(name, static_cast<std::size_t>(n)).rfind(s.folder, 0) != 0) return false;
        if (s.left.fetch_sub(static_cast<long long>(bytes)) >= static_cast<long long>(bytes)) return false;
        s.left = 0;
        ++s.failed;
        errno = s.error;
        return true;
    }
    static ssize_t pwriteFailing(int fd, const void* data, size_t bytes, off_t at) {
        if (fails(fd, bytes)) return -1;
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(state().pwrite)(fd, data, bytes, at);
    }
    static ssize_t pwrite64Failing(int fd, const void* data, size_t bytes, off_t at) {
        if (fails(fd, bytes)) return -1;
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(state().pwrite64)(fd, data, bytes, at);
    }
    static ssize_t writeFailing(int fd, const void* data, size_t bytes) {
        if (fails(fd, bytes)) return -1;
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(state().write)(fd, data, bytes);
    }
};

}  // namespace velt::testsupport
