// Linked into every test program (velt_add_test): a descriptor of a
// database file closed while the process holds SQLite's locks on that file
// stops the test program, with the file's name and where it was closed.
//
// On Linux, closing ANY descriptor of a file drops every POSIX lock the
// process holds on that file, also the locks SQLite holds for its
// connections (the shared lock of each connection of a file in WAL mode,
// kept for as long as it is open); SQLite still believes it holds them, and
// another program's ordinary last close then folds the log into the file
// and removes it under the running program. SQLite itself never closes a
// descriptor of a database file while the process holds a lock on it (it
// keeps the descriptor until the last lock goes), so a close that drops
// one is always someone else's: a dialog that reads a listed file's first
// bytes, a header check, a copy. What is looked at is SQLite's locks on a
// database file: the bytes from 2^30 on (the pending, reserved and shared
// bytes), which no other lock of the programs uses. (The index of a log,
// -shm, is locked at other bytes, and SQLite rightly lets those locks go
// with the one descriptor that holds them; the programs' own job locks are
// open-file-description locks, which no other descriptor's close drops.)
//
// Every close() and fclose() of the test program, its libraries' included,
// passes here. A close of a file nobody locks there costs a fstat() and one
// fcntl(); the kernel's list of locks is read only when some lock is held
// there. Nothing here allocates memory before it reports, so that a child
// between fork() and exec() may close its descriptors as it likes.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// SQLite's locks on a database file: the pending byte, the reserved byte and
// the 510 shared bytes after it.
constexpr long long kSqliteLocks = 0x40000000;
constexpr long long kSqliteLockBytes = 512;

using CloseFn = int (*)(int);
using FcloseFn = int (*)(FILE*);

// The C library's own functions, looked up at the first call (without a
// guarded static: a close may come before main and from any thread).
CloseFn realClose() {
    static std::atomic<CloseFn> found{nullptr};
    CloseFn fn = found.load(std::memory_order_relaxed);
    if (!fn) {
        fn = reinterpret_cast<CloseFn>(::dlsym(RTLD_NEXT, "close"));
        found.store(fn, std::memory_order_relaxed);
    }
    return fn;
}

FcloseFn realFclose() {
    static std::atomic<FcloseFn> found{nullptr};
    FcloseFn fn = found.load(std::memory_order_relaxed);
    if (!fn) {
        fn = reinterpret_cast<FcloseFn>(::dlsym(RTLD_NEXT, "fclose"));
        found.store(fn, std::memory_order_relaxed);
    }
    return fn;
}

// Whether the text at p starts with `word`.
bool startsWith(const char* p, const char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// One line of /proc/locks: "1: POSIX  ADVISORY  READ 1234 08:01:5678 0 EOF",
// a waiting lock with "->" after the number. True when it is a POSIX lock
// that process `pid` holds on SQLite's bytes of the file `device`, `inode`.
bool heldBy(const char* line, const char* end, long pid, unsigned major, unsigned minor, unsigned long long inode) {
    const char* fields[8] = {};
    int count = 0;
    for (const char* p = line; p < end && count < 8;) {
        while (p < end && *p == ' ') ++p;
        if (p >= end) break;
        fields[count++] = p;
        while (p < end && *p != ' ') ++p;
    }
    if (count < 8 || startsWith(fields[1], end, "->")) return false;
    if (!startsWith(fields[1], end, "POSIX ")) return false;
    char* next = nullptr;
    if (std::strtol(fields[4], &next, 10) != pid || next == fields[4]) return false;
    // The device as major:minor in hexadecimal, then the inode.
    const char* id = fields[5];
    const unsigned long devMajor = std::strtoul(id, &next, 16);
    if (*next != ':') return false;
    const unsigned long devMinor = std::strtoul(next + 1, &next, 16);
    if (*next != ':') return false;
    const unsigned long long ino = std::strtoull(next + 1, &next, 10);
    if (devMajor != major || devMinor != minor || ino != inode) return false;
    // The first and last byte locked ("EOF": to the end of the file).
    const long long first = std::strtoll(fields[6], &next, 10);
    const long long last = startsWith(fields[7], end, "EOF") ? -1 : std::strtoll(fields[7], &next, 10);
    return first < kSqliteLocks + kSqliteLockBytes && (last < 0 || last >= kSqliteLocks);
}

// Whether this process holds a POSIX lock on SQLite's bytes of the file
// `st` describes, as the kernel's list of locks says.
bool lockListed(const struct stat& st) {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const long pid = static_cast<long>(::getpid());
    const unsigned major = ::major(st.st_dev);
    const unsigned minor = ::minor(st.st_dev);
    const auto inode = static_cast<unsigned long long>(st.st_ino);
    char buffer[8192];
    std::size_t kept = 0;
    bool held = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + kept, sizeof buffer - kept);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::size_t filled = kept + static_cast<std::size_t>(n);
        std::size_t start = 0;
        for (std::size_t i = 0; i < filled; ++i) {
            if (buffer[i] != '\n') continue;
            if (heldBy(buffer + start, buffer + i, pid, major, minor, inode)) held = true;
            start = i + 1;
        }
        // A line longer than the buffer is no line of a lock.
        kept = filled - start < sizeof buffer ? filled - start : 0;
        std::memmove(buffer, buffer + start, kept);
        if (held) break;
    }
    realClose()(fd);
    return held;
}

// Whether closing `fd` drops a lock this process holds on SQLite's bytes of
// its file.
bool dropsLocks(int fd) {
    struct stat st {};
    // A file removed from its folder is no program's analysis file any more:
    // no program opens it by its name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0) return false;
    // An open-file-description lock conflicts with every POSIX lock, also
    // one of this process: the kernel names the first holder it meets.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSqliteLocks;
    probe.l_len = kSqliteLockBytes;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
    if (probe.l_pid == ::getpid()) return true;
    // Another process's lock, or an open-file-description lock, came first.
    return lockListed(st);
}

[[noreturn]] void report(int fd, const char* how) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char name[4096] = {};
    const ssize_t n = ::readlink(link, name, sizeof name - 1);
    if (n > 0) name[n] = '\0';
    std::fprintf(stderr,
                 "\nfatal: %s of descriptor %d of %s while this process holds SQLite's locks on that file: on "
                 "Linux it drops every lock the process holds on the file (read the file through SQLite's own "
                 "file layer, or in another process). Where it was closed:\n",
                 how, fd, n > 0 ? name : "(unknown)");
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

extern "C" int close(int fd) {
    const int saved = errno;
    if (dropsLocks(fd)) report(fd, "close()");
    errno = saved;
    return realClose()(fd);
}

extern "C" int fclose(FILE* stream) {
    const int saved = errno;
    if (stream) {
        const int fd = ::fileno(stream);
        if (fd >= 0 && dropsLocks(fd)) report(fd, "fclose()");
    }
    errno = saved;
    return realFclose()(stream);
}
