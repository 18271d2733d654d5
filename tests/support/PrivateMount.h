#pragma once
// Runs a piece of a test in a child process with a mount namespace of its own,
// where a small memory file system is mounted on a folder: to see how the
// database layer behaves on read-only media or on a full disk, which a test
// cannot otherwise make. Nothing of it is visible outside the child.
// PrivateMountHere does the same for the calling thread of the test itself.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace velt::testsupport {

struct ChildOutcome {
    bool skipped = false;
    std::string message;  // empty when the child's checks passed
};

namespace privatemount {

inline bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

// The child's own mount namespace: as root a plain one, else inside a user
// namespace of its own where the user is root. Mounts are made private first
// so that nothing reaches the parent's namespace.
inline std::string enterNamespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS) failed";
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no user namespaces";
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return "cannot map the user";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make mounts private";
    return "";
}

}  // namespace privatemount

// Mounts a memory file system of `sizeBytes` on `folder` in a child process
// and runs `body` there. The body answers "" when its checks pass, else what
// went wrong; it may remount the folder read-only with remountReadOnly().
// Skipped when the system lets the child have no mount namespace.
inline ChildOutcome runOnPrivateMount(const std::filesystem::path& folder, std::size_t sizeBytes,
                                      const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {false, "pipe failed"};
    const pid_t child = ::fork();
    if (child < 0) return {false, "fork failed"};
    if (child == 0) {
        ::close(fds[0]);
        int code = 1;
        std::string message;
        std::string reason = privatemount::enterNamespace();
        const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
        if (reason.empty() && ::mount("velt-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            reason = "cannot mount a memory file system";
        if (!reason.empty()) {
            code = 77;
            message = reason;
        } else {
            try {
                message = body();
                code = message.empty() ? 0 : 1;
            } catch (const std::exception& e) {
                message = std::string("exception: ") + e.what();
            } catch (...) {
                message = "unknown exception";
            }
        }
        if (!message.empty()) {
            const ssize_t written = ::write(fds[1], message.data(), message.size());
            (void)written;
        }
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return {false, "the child ended abnormally " + message};
    if (WEXITSTATUS(status) == 77) return {true, message};
    if (WEXITSTATUS(status) != 0 && message.empty()) message = "the child failed";
    return {false, message};
}

inline bool remountReadOnly(const std::filesystem::path& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// A small memory file system on `folder` for the calling thread, while the
// object lives: for a test whose program must run in its own process (its
// windows, its event loop) on a full or read-only disk. The thread gets a
// mount namespace of its own (mounts made private first), so nothing is
// seen outside it; after the file system goes, the thread sees the same
// folders as before. Needs root: skipped() says why it could not be made.
class PrivateMountHere {
public:
    PrivateMountHere(std::filesystem::path folder, std::size_t sizeBytes) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            m_skipped = "only root mounts a file system for a test";
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            m_skipped = "unshare(CLONE_NEWNS) failed";
            return;
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_skipped = "cannot make mounts private";
            return;
        }
        std::filesystem::create_directories(m_folder);
        const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0700";
        if (::mount("velt-test", m_folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_skipped = "cannot mount a memory file system";
            return;
        }
        m_mounted = true;
    }
    ~PrivateMountHere() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    PrivateMountHere(const PrivateMountHere&) = delete;
    PrivateMountHere& operator=(const PrivateMountHere&) = delete;

    const std::string& skipped() const { return m_skipped; }
    bool readOnly() const { return remountReadOnly(m_folder); }
    // Takes what is left of it with a hidden file: the disk is full.
    bool fill() const { return leave(0); }
    // Takes all of it but room for `bytes` (whole pages of the memory file
    // system) with a hidden file.
    bool leave(std::size_t bytes) const {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string block(kPage, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        bool full = errno == ENOSPC;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const off_t room = static_cast<off_t>((bytes + kPage - 1) / kPage * kPage);
        if (full && room > 0) full = size >= room && ::ftruncate(fd, size / kPage * kPage - room) == 0;
        ::close(fd);
        return full;
    }
    // Gives back what fill() and leave() took.
    void empty() const { ::unlink(filler().c_str()); }

private:
    static constexpr std::size_t kPage = 4096;
    std::string filler() const { return (m_folder / ".filler").string(); }

    std::filesystem::path m_folder;
    std::string m_skipped;
    bool m_mounted = false;
};

}  // namespace velt::testsupport
