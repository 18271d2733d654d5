#include "platform/db/FileLocks.h"

#include "platform/db/DatabaseFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace velt::db {

namespace {

// One line of the kernel's list: "1: POSIX  ADVISORY  WRITE 1234 fe:00:5678 0 EOF",
// a waiter "1: -> POSIX  ADVISORY  WRITE 1234 fe:00:5678 0 EOF", a lock of an
// open description "2: OFDLCK ADVISORY  READ  -1 fe:00:5678 0 EOF" (no
// process given), "3: FLOCK  ADVISORY  WRITE 99 00:2a:77 0 EOF".
struct LockLine {
    std::string kind;
    std::string access;
    long long pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
    std::string first;
    std::string last;
};

bool parse(const std::string& line, LockLine& out) {
    std::istringstream fields(line);
    std::string number, mode, pid, file;
    if (!(fields >> number >> out.kind)) return false;
    if (out.kind == "->" && !(fields >> out.kind)) return false;
    if (!(fields >> mode >> out.access >> pid >> file)) return false;
    fields >> out.first >> out.last;
    try {
        out.pid = std::stoll(pid);
    } catch (const std::exception&) {
        return false;
    }
    return std::sscanf(file.c_str(), "%x:%x:%llu", &out.major, &out.minor, &out.inode) == 3;
}

// The devices a lock of the file is listed under: the file system's own,
// which the list gives, is not always the one stat gives (a subvolume of
// btrfs has a device of its own); it is the device of the file's mount.
struct FileKey {
    std::set<std::pair<unsigned, unsigned>> devices;
    unsigned long long inode = 0;

    bool matches(const LockLine& l) const { return l.inode == inode && devices.count({l.major, l.minor}) != 0; }
};

FileKey keyOf(const std::filesystem::path& name, dev_t device, ino_t inode) {
    FileKey key;
    key.inode = inode;
    key.devices.insert({::major(device), ::minor(device)});
    struct statx sx {};
    if (::statx(AT_FDCWD, name.c_str(), 0, STATX_MNT_ID | STATX_INO, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID) ||
        sx.stx_ino != inode)
        return key;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        // "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw": id, parent, device.
        unsigned long long id = 0, parent = 0;
        unsigned major = 0, minor = 0;
        if (std::sscanf(line.c_str(), "%llu %llu %u:%u", &id, &parent, &major, &minor) == 4 && id == sx.stx_mnt_id) {
            key.devices.insert({major, minor});
            break;
        }
    }
    return key;
}

// Every lock line on the file; nothing when the list cannot be read.
std::optional<std::vector<LockLine>> locksOn(const std::vector<FileKey>& files) {
    std::ifstream list("/proc/locks");
    if (!list) return std::nullopt;
    std::vector<LockLine> found;
    for (std::string line; std::getline(list, line);) {
        LockLine l;
        if (!parse(line, l)) continue;
        for (const FileKey& f : files)
            if (f.matches(l)) found.push_back(l);
    }
    if (list.bad()) return std::nullopt;
    return found;
}

using OwnLock = std::tuple<unsigned, unsigned, unsigned long long, std::string, std::string, std::string>;

OwnLock ownKey(const LockLine& l) {
    return {l.major, l.minor, l.inode, l.access, l.first, l.last};
}

// The locks of open descriptions this process holds: listed with no process,
// they are told from another's by the descriptors of this process that hold
// them ("lock:" lines of /proc/self/fdinfo).
std::set<OwnLock> ownDescriptionLocks() {
    std::set<OwnLock> own;
    DIR* folder = ::opendir("/proc/self/fdinfo");
    if (!folder) return own;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
        for (std::string line; std::getline(info, line);) {
            if (line.rfind("lock:", 0) != 0) continue;
            LockLine l;
            if (parse(line.substr(5), l) && l.kind == "OFDLCK") own.insert(ownKey(l));
        }
    }
    ::closedir(folder);
    return own;
}

}  // namespace

bool openInAnotherProcess(const std::filesystem::path& database) {
    std::vector<FileKey> files;
    for (const std::filesystem::path& name : {database, databaseSideFile(database, "-shm")}) {
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0) files.push_back(keyOf(name, st.st_dev, st.st_ino));
    }
    if (files.empty()) return false;
    const auto locks = locksOn(files);
    if (!locks) return true;
    const long long self = ::getpid();
    std::optional<std::set<OwnLock>> own;
    for (const LockLine& l : *locks) {
        if (l.pid == self) continue;
        if (l.kind == "OFDLCK") {
            if (!own) own = ownDescriptionLocks();
            if (own->count(ownKey(l)) != 0) continue;
        }
        return true;
    }
    return false;
}

namespace detail {

std::optional<bool> lockedByAnyProcess(const std::filesystem::path& name, dev_t device, ino_t inode) {
    const auto locks = locksOn({keyOf(name, device, inode)});
    if (!locks) return std::nullopt;
    return !locks->empty();
}

}  // namespace detail

}  // namespace velt::db
