#pragma once
// Another program on the same files: a copy of the running test program,
// started in a process of its own to run one test of it (named by a gtest
// filter), which a test of the parent then drives line by line. Races of
// two programs on one database show only between processes (two
// connections of one process share SQLite's locks and memory), and where
// permissions matter the copy can run as another user.
//
// The child test reads the parent's lines from kChildCommandFd and answers
// on kChildAnswerFd (ParentLink); its own output (gtest's) goes where the
// parent's goes. A child test that finds no such link is not being run by a
// parent and skips. The environment given is added to the parent's.
//
// As another user: the child gives up root for the unprivileged user
// "nobody" (65534) before it starts; only a parent running as root can do
// that (anotherUserAvailable()).

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace velt::testsupport {

inline constexpr int kChildCommandFd = 3;
inline constexpr int kChildAnswerFd = 4;
inline constexpr const char* kChildLinkVariable = "VELT_TEST_CHILD_LINK";
inline constexpr uid_t kAnotherUser = 65534;

// Whether this process can start a child as another user.
inline bool anotherUserAvailable() {
    return ::geteuid() == 0;
}

namespace childprogram {

inline bool readLine(int fd, std::string& pending, std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (timeoutMs >= 0 && left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

inline bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace childprogram

class ChildTestProgram {
public:
    // Starts the child running `test` ("Suite.Name") with `environment`
    // ("NAME=value" each) added. Throws std::runtime_error when it cannot be
    // started, or when another user is asked for and this process is not
    // root.
    ChildTestProgram(const std::string& test, const std::vector<std::string>& environment, bool asAnotherUser) {
        if (asAnotherUser && !anotherUserAvailable()) throw std::runtime_error("only root can start another user");
        int commands[2];
        int answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(answers, O_CLOEXEC) != 0) {
            ::close(commands[0]);
            ::close(commands[1]);
            throw std::runtime_error("pipe failed");
        }
        // Everything the child needs is made before the fork: between fork
        // and exec only calls that are safe there run.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const std::string& e : environment) env.push_back(e);
        env.push_back(std::string(kChildLinkVariable) + "=1");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=" + test;
        std::string exe = "/proc/self/exe";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            // Out of the way of 3 and 4 first, whatever numbers the pipes got.
            const int command = ::fcntl(commands[0], F_DUPFD, 10);
            const int answer = ::fcntl(answers[1], F_DUPFD, 10);
            if (command < 0 || answer < 0 || ::dup2(command, kChildCommandFd) < 0 ||
                ::dup2(answer, kChildAnswerFd) < 0)
                ::_exit(126);
            if (asAnotherUser &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kAnotherUser) != 0 || ::setuid(kAnotherUser) != 0))
                ::_exit(125);
            ::execve("/proc/self/exe", argv, envp.data());
            ::_exit(127);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        m_commands = commands[1];
        m_answers = answers[0];
    }
    ~ChildTestProgram() {
        if (m_commands >= 0) ::close(m_commands);
        if (m_answers >= 0) ::close(m_answers);
        if (m_pid > 0 && !m_reaped) {
            // A child still running after the test is stopped, not waited for.
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
    }
    ChildTestProgram(const ChildTestProgram&) = delete;
    ChildTestProgram& operator=(const ChildTestProgram&) = delete;

    pid_t pid() const noexcept { return m_pid; }

    bool send(const std::string& line) { return childprogram::writeAll(m_commands, line + "\n"); }

    // The child's next line; "(no answer)" when none came in time or it ended.
    std::string receive(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::string line;
        if (!childprogram::readLine(m_answers, m_pending, line, static_cast<int>(timeout.count())))
            return "(no answer)";
        return line;
    }

    // Sends `line` and gives the answer.
    std::string ask(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        if (!send(line)) return "(no answer)";
        return receive(timeout);
    }

    // Closes the line to the child and waits for it to end: its exit code,
    // or -1 when it did not end normally.
    int wait() {
        if (m_commands >= 0) {
            ::close(m_commands);
            m_commands = -1;
        }
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_commands = -1;
    int m_answers = -1;
    bool m_reaped = false;
    std::string m_pending;
};

// The child's end of the link: the parent's lines in, answers out.
class ParentLink {
public:
    // Whether this process was started by a ChildTestProgram.
    static bool present() { return std::getenv(kChildLinkVariable) != nullptr; }

    // The parent's next line; false when the parent closed the link.
    bool receive(std::string& line) { return childprogram::readLine(kChildCommandFd, m_pending, line, -1); }
    // One line: a line break within it goes as the two characters \n.
    void send(const std::string& line) {
        std::string one;
        for (const char c : line) {
            if (c == '\n')
                one += "\\n";
            else
                one += c;
        }
        childprogram::writeAll(kChildAnswerFd, one + "\n");
    }

private:
    std::string m_pending;
};

}  // namespace velt::testsupport
