#include "platform/db/SaveAsScratch.h"

#include "platform/base/LineEscapes.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/FileLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velt::db::detail {

namespace {

// The byte a save-as locks to hold its file: SQLite locks bytes from 1 GiB
// on, never this far.
constexpr off_t kHoldByte = off_t{1} << 62;

constexpr const char* kRecordName = "SaveAsFiles.dat";
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// A lock of the open file description (not of the process): a close of
// another descriptor of the file does not drop it, and it does not meet
// SQLite's locks of the process.
int hold(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHoldByte;
    lock.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool names(const std::filesystem::path& file, dev_t dev, ino_t ino) {
    struct stat now {};
    return ::lstat(file.c_str(), &now) == 0 && now.st_dev == dev && now.st_ino == ino;
}

// The files this process's save-as runs are making: never touched by a
// clean-up of this process.
std::mutex gHeldMutex;
std::set<std::pair<dev_t, ino_t>> gHeld;

bool heldHere(dev_t dev, ino_t ino) {
    std::lock_guard lock(gHeldMutex);
    return gHeld.count({dev, ino}) != 0;
}

// The side files of a save-as's file that are this user's plain files.
void removeSideFiles(const std::filesystem::path& file) {
    for (const char* side : kSideSuffixes) {
        const std::string p = file.string() + side;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ::unlink(p.c_str());
    }
}

// ---- The record ----

// One line: "<uid>\t<device>\t<inode>\t<birth>\t<name>\n", the device,
// inode and birth "-" while the file is not made yet, its birth (in
// nanoseconds) "-" also where its file system does not keep it; the name
// escaped as every record file's fields are (LineEscapes.h). The birth
// tells the file from a file made later under the name that got its inode
// number again.
struct Line {
    uid_t uid = 0;
    bool made = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::optional<unsigned long long> birth;
    std::string name;
};

// The time the file was made, in nanoseconds, where its file system keeps it.
std::optional<unsigned long long> birthOf(int dirfd, const char* name, int flags) {
    struct statx sx {};
    if (::statx(dirfd, name, flags, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return std::nullopt;
    return static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1000000000ull + sx.stx_btime.tv_nsec;
}

std::string formatted(const Line& l) {
    const std::string made = l.made ? std::to_string(static_cast<unsigned long long>(l.dev)) + "\t" +
                                          std::to_string(static_cast<unsigned long long>(l.ino)) + "\t" +
                                          (l.birth ? std::to_string(*l.birth) : std::string("-"))
                                    : std::string("-\t-\t-");
    return std::to_string(static_cast<unsigned long long>(l.uid)) + "\t" + made + "\t" + velt::EscapeLineField(l.name) +
           "\n";
}

std::optional<unsigned long long> number(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 20)
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A line as written; nothing for anything else (a line cut short by a
// program killed while it wrote the record means nothing).
std::optional<Line> parsed(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos) return std::nullopt;
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    Line l;
    const auto uid = number(fields[0]);
    const std::string name = velt::UnescapeLineField(text.substr(start));
    if (!uid || name.empty() || name.front() != '/') return std::nullopt;
    l.uid = static_cast<uid_t>(*uid);
    l.name = name;
    if (fields[1] == "-" && fields[2] == "-" && fields[3] == "-") return l;
    const auto dev = number(fields[1]), ino = number(fields[2]);
    if (!dev || !ino) return std::nullopt;
    l.made = true;
    l.dev = static_cast<dev_t>(*dev);
    l.ino = static_cast<ino_t>(*ino);
    if (fields[3] != "-") {
        l.birth = number(fields[3]);
        if (!l.birth) return std::nullopt;
    }
    return l;
}

// Runs `change` on the record's lines, under flock() of the record against
// every other program's change, and writes them back when it says they
// changed. Then, still under the flock, `then` (when given): where it
// answers false the record is written back as it was read. False when
// there is no record (and `create` is false) or it cannot be read or
// written.
template <typename Change>
bool withRecord(bool create, Change change, const std::function<bool()>& then = {}) {
    std::filesystem::path record;
    try {
        record = scratchRecord();
    } catch (const std::exception&) {
        return false;
    }
    const int fd = ::open(record.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    bool ok = rc == 0;
    std::string text;
    for (char buffer[4096]; ok;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (ok) {
        std::vector<Line> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (auto l = parsed(text.substr(start, end - start))) lines.push_back(std::move(*l));
        const auto write = [&](const std::string& out) {
            std::size_t written = 0;
            while (ok && written < out.size()) {
                const ssize_t n =
                    ::pwrite(fd, out.data() + written, out.size() - written, static_cast<off_t>(written));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                    ok = false;
                else
                    written += static_cast<std::size_t>(n);
            }
            if (ok && ::ftruncate(fd, static_cast<off_t>(out.size())) != 0) ok = false;
        };
        if (change(lines)) {
            std::string out;
            for (const Line& l : lines) out += formatted(l);
            write(out);
        }
        if (then && !then()) write(text);
    } else if (then) {
        then();
    }
    ::close(fd);  // ends the flock()
    return ok;
}

bool isLineOf(const Line& l, const std::string& name) {
    return l.uid == ::getuid() && l.name == name;
}

void recordMaking(const std::string& name) {
    withRecord(true, [&](std::vector<Line>& lines) {
        Line l;
        l.uid = ::getuid();
        l.name = name;
        lines.push_back(l);
        return true;
    });
}

// The line of the file, with its device and inode: a clean-up may have
// dropped the line meanwhile (no inode yet), so it is written anew then.
void recordMade(const std::string& name, dev_t dev, ino_t ino, std::optional<unsigned long long> birth) {
    withRecord(true, [&](std::vector<Line>& lines) {
        Line made;
        made.uid = ::getuid();
        made.made = true;
        made.dev = dev;
        made.ino = ino;
        made.birth = birth;
        made.name = name;
        bool found = false;
        for (Line& l : lines) {
            if (!isLineOf(l, name) || (l.made && (l.dev != dev || l.ino != ino))) continue;
            if (!found) l = made;
            found = true;
        }
        if (!found) lines.push_back(made);
        return true;
    });
}

// Drops the line of the file: the one with its inode, or, when it was not
// made, the one without.
void recordGone(const std::string& name, std::optional<std::pair<dev_t, ino_t>> file) {
    withRecord(false, [&](std::vector<Line>& lines) {
        const auto before = lines.size();
        std::erase_if(lines, [&](const Line& l) {
            if (!isLineOf(l, name)) return false;
            return file ? l.made && l.dev == file->first && l.ino == file->second : !l.made;
        });
        return lines.size() != before;
    });
}

// What the clean-up does with one line: drop it, keep it, or remove its file
// and then drop it.
bool cleanUp(const Line& l) {
    if (l.uid != ::getuid()) return false;  // another user's: his to remove
    if (!l.made) return true;               // no inode: never acted on
    struct stat st {};
    if (::lstat(l.name.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_dev != l.dev || st.st_ino != l.ino ||
        birthOf(AT_FDCWD, l.name.c_str(), AT_SYMLINK_NOFOLLOW) != l.birth)
        return true;
    if (heldHere(st.st_dev, st.st_ino)) return false;
    // In use: a save-as under way in another program holds it; anyone may
    // have opened it since. Nothing can be told without the list of locks.
    const auto locked = lockedByAnyProcess(l.name, st.st_dev, st.st_ino);
    if (!locked || *locked) return false;
    const std::string shm = l.name + "-shm";
    struct stat side {};
    if (::lstat(shm.c_str(), &side) == 0 && S_ISREG(side.st_mode)) {
        const auto shmLocked = lockedByAnyProcess(shm, side.st_dev, side.st_ino);
        if (!shmLocked || *shmLocked) return false;
    }
    if (!names(l.name, l.dev, l.ino)) return true;
    removeSideFiles(l.name);
    ::unlink(l.name.c_str());
    return true;
}

}  // namespace

std::filesystem::path scratchRecord() {
    return velt::workingFolder() / kRecordName;
}

namespace {

std::atomic<bool> gUnnamedRefused{false};

[[noreturn]] void throwError(int error) {
    throw std::system_error(error, std::generic_category());
}

// Gives the unnamed file of `fd` the name `file`: 0, or why not.
int link(int fd, const std::filesystem::path& file) {
    if (::linkat(fd, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // Older kernels let only a privileged process name a file by its
    // descriptor alone; any process may through its /proc entry.
    if (errno != ENOENT && errno != EPERM) return errno;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void holdHere(dev_t dev, ino_t ino) {
    std::lock_guard lock(gHeldMutex);
    gHeld.insert({dev, ino});
}

void unholdHere(dev_t dev, ino_t ino) {
    std::lock_guard lock(gHeldMutex);
    gHeld.erase({dev, ino});
}

}  // namespace

std::unique_ptr<ScratchFile> ScratchFile::make(const std::filesystem::path& file, mode_t mode,
                                               const std::function<void()>& made) {
    // Where the file system makes a file without a name (O_TMPFILE), it is
    // made so in the copy's folder, held, recorded and only then named, the
    // record and the name under one flock() of the record: until it has its
    // name it ends with the process that made it, and a clean-up never
    // meets its line without its name but after that process ended.
    // Elsewhere (the file system refuses it) it is made by its name.
    const std::filesystem::path folder = file.parent_path();
    const int fd = gUnnamedRefused ? -1 : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0) return makeNamed(file, mode, made);
    struct stat st {};
    try {
        if (made) made();
        if (::fstat(fd, &st) != 0) throwError(errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    holdHere(st.st_dev, st.st_ino);
    hold(fd);
    Line line;
    line.uid = ::getuid();
    line.made = true;
    line.dev = st.st_dev;
    line.ino = st.st_ino;
    line.birth = birthOf(fd, "", AT_EMPTY_PATH);
    line.name = file.string();
    bool tried = false;
    int linked = 0;
    const auto name = [&] {
        tried = true;
        linked = link(fd, file);
        return linked == 0;
    };
    withRecord(
        true,
        [&](std::vector<Line>& lines) {
            lines.push_back(line);
            return true;
        },
        name);
    // Without a record (no working folder), as a file made by its name
    // whose inode could not be recorded.
    if (!tried) name();
    if (linked == 0) return std::unique_ptr<ScratchFile>(new ScratchFile(file, fd, st.st_dev, st.st_ino));
    unholdHere(st.st_dev, st.st_ino);
    ::close(fd);
    if (linked == EEXIST) return nullptr;
    if (linked == ENOSPC || linked == EDQUOT) throwError(linked);
    // A file system that makes such a file but cannot name it.
    return makeNamed(file, mode, made);
}

std::unique_ptr<ScratchFile> ScratchFile::makeNamed(const std::filesystem::path& file, mode_t mode,
                                                    const std::function<void()>& made) {
    const std::string name = file.string();
    recordMaking(name);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        recordGone(name, std::nullopt);
        if (error == EEXIST) return nullptr;
        throwError(error);
    }
    const auto unmake = [&] {
        ::unlink(file.c_str());
        ::close(fd);
        recordGone(name, std::nullopt);
    };
    try {
        if (made) made();
    } catch (...) {
        unmake();
        throw;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        unmake();
        throwError(error);
    }
    holdHere(st.st_dev, st.st_ino);
    std::unique_ptr<ScratchFile> held(new ScratchFile(file, fd, st.st_dev, st.st_ino));
    // Held before its inode is recorded: a clean-up that finds the inode
    // finds the lock as well. A file system without such locks has the file
    // unheld.
    hold(fd);
    recordMade(name, st.st_dev, st.st_ino, birthOf(fd, "", AT_EMPTY_PATH));
    return held;
}

ScratchFile::ScratchFile(std::filesystem::path file, int fd, dev_t dev, ino_t ino)
    : m_file(std::move(file)), m_fd(fd), m_dev(dev), m_ino(ino) {}

ScratchFile::~ScratchFile() {
    // Removed while still held, so that no clean-up meets it half removed.
    if (named()) {
        removeSideFiles(m_file);
        ::unlink(m_file.c_str());
    }
    recordGone(m_file.string(), std::make_pair(m_dev, m_ino));
    unholdHere(m_dev, m_ino);
    ::close(m_fd);
}

bool ScratchFile::named() const {
    return names(m_file, m_dev, m_ino);
}

void setUnnamedFilesRefused(bool refused) {
    gUnnamedRefused = refused;
}

void removeLeftScratch() {
    withRecord(false, [](std::vector<Line>& lines) {
        const auto before = lines.size();
        std::erase_if(lines, [](const Line& l) { return cleanUp(l); });
        return lines.size() != before;
    });
}

}  // namespace velt::db::detail
