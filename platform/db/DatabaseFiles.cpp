#include "platform/db/DatabaseFiles.h"

#include "platform/db/DbError.h"

#include <pthread.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

// The user's name, or where the system knows none (a user of a share, a
// number given by a container), the number.
std::string userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return "번호 " + std::to_string(uid);
}

}  // namespace

std::string readOnlySentenceFor(const std::filesystem::path& file) {
    // A file this user may not write (or that lies on read-only media) is
    // read-only here, whoever's log lies beside it.
    if (!file.empty() && mayWriteFile(file)) {
        for (const char* suffix : {"-shm", "-wal"}) {
            const std::filesystem::path side = databaseSideFile(file, suffix);
            struct stat info {};
            if (::stat(side.c_str(), &info) != 0 || info.st_uid == ::geteuid()) continue;
            if (::access(side.c_str(), R_OK | W_OK) != 0) return othersLogText(userName(info.st_uid));
        }
    }
    return std::string(kReadOnlyDatabaseText);
}

namespace {

// Looking through the process's open files (/proc/self/fd) costs a
// read of every descriptor's name; a program that opens a connection per
// operation asks several times an operation. What a look found is kept
// per database file: the descriptors this process holds on the file's logs,
// each with the file it held. Later asks check those descriptors and the
// names with fstat and stat alone. That answer is only whole if no log was
// opened since the look unnoticed, so every log SQLite opens is noted as it
// is opened (its open goes through the replaceable system call below);
// what the notes cannot vouch for (too many opens since, another process
// after a fork, anything that looks hidden) is answered by a fresh look.

struct LogDescriptor {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    bool wal = false;
};

struct OpenedLog {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

struct LogsSeen {
    std::vector<LogDescriptor> held;
    std::uint64_t opensNoted = 0;
    pid_t pid = 0;
};

constexpr std::size_t kOpensKept = 256;
constexpr std::size_t kFilesKept = 64;

std::mutex gLogsMutex;
std::array<OpenedLog, kOpensKept> gOpenedLogs;
std::uint64_t gLogOpens = 0;
std::unordered_map<std::string, LogsSeen> gLogsSeen;
std::once_flag gNotingOpens;

using OpenCall = int (*)(const char*, int, int);
// Set once, before the noting open is put in place.
std::atomic<OpenCall> gSqliteOpen{nullptr};

bool endsWith(const char* text, std::string_view end) {
    const std::string_view whole(text);
    return whole.size() >= end.size() && whole.compare(whole.size() - end.size(), end.size(), end) == 0;
}

int openNotingLogs(const char* path, int flags, int mode) {
    const int fd = gSqliteOpen.load()(path, flags, mode);
    if (fd < 0 || !path || (!endsWith(path, "-wal") && !endsWith(path, "-shm"))) return fd;
    const int saved = errno;
    struct stat opened {};
    std::lock_guard lock(gLogsMutex);
    if (::fstat(fd, &opened) == 0) {
        gOpenedLogs[gLogOpens % kOpensKept] = OpenedLog{fd, opened.st_dev, opened.st_ino};
    } else {
        // Unknown file: make every kept answer look again.
        gOpenedLogs[gLogOpens % kOpensKept] = OpenedLog{};
        gLogsSeen.clear();
    }
    ++gLogOpens;
    errno = saved;
    return fd;
}

// Before the first look: from then on every log SQLite opens is noted (all
// of SQLite's unix file layers share the one system call table). Without
// it every ask looks through the open files.
void noteLogOpens() {
    // A child forked while another thread held the lock would wait on it
    // for ever; it asks anew under its own process id.
    ::pthread_atfork([] { gLogsMutex.lock(); }, [] { gLogsMutex.unlock(); },
                     [] {
                         gLogsMutex.unlock();
                         gLogsSeen.clear();
                     });
    sqlite3_vfs* const vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return;
    const auto real = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (!real) return;
    gSqliteOpen = real;
    if (vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openNotingLogs)) != SQLITE_OK)
        gSqliteOpen = nullptr;
}

// Whether a descriptor's name as the kernel shows it is the log's name, or
// "<name> (deleted)", what it shows of a removed file.
bool namesLog(const std::string& target, const std::string& name) {
    if (target.compare(0, name.size(), name) != 0) return false;
    return target.size() == name.size() || target.compare(name.size(), std::string::npos, " (deleted)") == 0;
}

bool sameFile(const struct stat& a, dev_t dev, ino_t ino) { return a.st_dev == dev && a.st_ino == ino; }

// The look through every open file; fills `held` with the log descriptors
// it found.
bool lookThroughOpenFiles(const std::string& wal, const std::string& shm, std::vector<LogDescriptor>& held) {
    std::error_code error;
    bool hidden = false;
    const std::filesystem::path fds = "/proc/self/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (ignored) continue;
        const bool isWal = namesLog(target, wal);
        if (!isWal && !namesLog(target, shm)) continue;
        const std::string& name = isWal ? wal : shm;
        struct stat open {};
        if (::stat(entry.path().c_str(), &open) != 0) continue;
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        held.push_back(LogDescriptor{fd, open.st_dev, open.st_ino, isWal});
        if (open.st_nlink == 0) {
            hidden = true;
            continue;
        }
        struct stat named {};
        if (::stat(name.c_str(), &named) != 0 || !sameFile(named, open.st_dev, open.st_ino)) hidden = true;
    }
    return hidden;
}

// Answers from what an earlier look found; false when it cannot vouch that
// no log is hidden (the caller then looks again).
bool keptAnswerSaysVisible(LogsSeen& seen, const std::string& wal, const std::string& shm) {
    if (seen.pid != ::getpid()) return false;
    if (gLogOpens - seen.opensNoted > kOpensKept) return false;
    // Logs opened since the look: each is either this file's log, held on
    // from now on, or some other file.
    for (std::uint64_t n = seen.opensNoted; n < gLogOpens; ++n) {
        const OpenedLog& opened = gOpenedLogs[n % kOpensKept];
        if (opened.fd < 0) return false;
        struct stat now {};
        // Closed again since (or its number given to another file): not held.
        if (::fstat(opened.fd, &now) != 0 || !sameFile(now, opened.dev, opened.ino)) continue;
        char target[PATH_MAX + 16];
        const std::string link = "/proc/self/fd/" + std::to_string(opened.fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return false;
        const std::string name(target, static_cast<std::size_t>(length));
        const bool isWal = namesLog(name, wal);
        if (!isWal && !namesLog(name, shm)) continue;
        std::erase_if(seen.held, [&](const LogDescriptor& d) { return d.fd == opened.fd; });
        seen.held.push_back(LogDescriptor{opened.fd, opened.dev, opened.ino, isWal});
    }
    seen.opensNoted = gLogOpens;
    std::optional<struct stat> named[2];
    for (auto it = seen.held.begin(); it != seen.held.end();) {
        struct stat now {};
        // A descriptor closed, or its number reused for a file that is not
        // a log: a log SQLite opened under that number is among the opens
        // above.
        if (::fstat(it->fd, &now) != 0 || !sameFile(now, it->dev, it->ino)) {
            it = seen.held.erase(it);
            continue;
        }
        if (now.st_nlink == 0) return false;
        std::optional<struct stat>& underName = named[it->wal ? 0 : 1];
        if (!underName) {
            struct stat s {};
            if (::stat((it->wal ? wal : shm).c_str(), &s) != 0) return false;
            underName = s;
        }
        if (!sameFile(*underName, it->dev, it->ino)) return false;
        ++it;
    }
    return true;
}

}  // namespace

bool logHiddenFromOthers(const std::filesystem::path& file) {
    std::error_code error;
    // The name as the kernel shows it in the process's open files.
    const std::filesystem::path whole = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
    if (error || whole.empty()) return false;
    const std::string wal = whole.string() + "-wal";
    const std::string shm = whole.string() + "-shm";
    std::call_once(gNotingOpens, noteLogOpens);
    const bool noted = gSqliteOpen.load() != nullptr;
    std::lock_guard lock(gLogsMutex);
    if (noted) {
        const auto kept = gLogsSeen.find(whole.string());
        if (kept != gLogsSeen.end()) {
            if (keptAnswerSaysVisible(kept->second, wal, shm)) return false;
            gLogsSeen.erase(kept);
        }
    }
    LogsSeen seen;
    seen.pid = ::getpid();
    seen.opensNoted = gLogOpens;
    if (lookThroughOpenFiles(wal, shm, seen.held)) return true;
    if (noted) {
        if (gLogsSeen.size() >= kFilesKept) gLogsSeen.clear();
        gLogsSeen.insert_or_assign(whole.string(), std::move(seen));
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
