#pragma once
// Another program copying the database's log into the file: a child process
// holds the lock that SQLite's checkpoints take in the file's index (the
// -shm's byte 121, WAL_CKPT_LOCK) until the holder goes. Any checkpoint of
// the file by a connection of the test is then answered "busy" at once, as
// it is while another program's checkpoint copies a large commit, however
// long that takes. The index must exist (a connection has the file open).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace velt::testsupport {

class CheckpointLockHolder {
public:
    // Returns once the lock is held.
    explicit CheckpointLockHolder(const std::filesystem::path& databaseFile) {
        const std::string index = databaseFile.string() + "-shm";
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        if (::pipe(release) != 0) throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            // Only calls that are safe after a fork: the lock, a word, a wait.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 121;
            lock.l_len = 1;
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0) ::_exit(1);
            const char word = 'h';
            if (::write(ready[1], &word, 1) != 1) ::_exit(1);
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char word = 0;
        const bool held = ::read(ready[0], &word, 1) == 1;
        ::close(ready[0]);
        if (!held) {
            this->release();
            throw std::runtime_error("the lock of " + index + " could not be taken");
        }
    }
    ~CheckpointLockHolder() { release(); }
    CheckpointLockHolder(const CheckpointLockHolder&) = delete;
    CheckpointLockHolder& operator=(const CheckpointLockHolder&) = delete;

    // Lets the lock go (the child ends); waits for that.
    void release() {
        if (m_release >= 0) {
            ::close(m_release);
            m_release = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

}  // namespace velt::testsupport
