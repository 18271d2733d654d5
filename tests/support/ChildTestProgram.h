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
// What the child writes (gtest's report, its errors, the loader's) is kept
// and shown on the parent's standard error when the child is done with; a
// line that does not come says why: the child's exit status and the end of
// what it wrote, never only that it did not answer. A write to a child that
// has gone is such an answer too, not a SIGPIPE that ends the test program
// (every test program ignores SIGPIPE: tests/support/TestProcess.cpp).
//
// As another user: the child gives up root for the unprivileged user
// "nobody" (65534) before it starts, and runs from where that user reaches
// it (AnotherUser.h: a copy of this program and its libraries when the
// checkout lies in a private folder). A test that asks for it starts with
// VELT_SKIP_WITHOUT_ANOTHER_USER() or VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER()
// (AnotherUser.h); anotherUserAvailable() says whether it can be had.

#include "tests/support/AnotherUser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace velt::testsupport {

inline constexpr int kChildCommandFd = 3;
inline constexpr int kChildAnswerFd = 4;
inline constexpr const char* kChildLinkVariable = "VELT_TEST_CHILD_LINK";

namespace childprogram {

// False when no line came: `timedOut` says whether time ran out (else the
// writer closed its end).
inline bool readLine(int fd, std::string& pending, std::string& line, int timeoutMs, bool* timedOut = nullptr) {
    if (timedOut) *timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (timeoutMs >= 0 && left.count() <= 0) {
            if (timedOut) *timedOut = true;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (timedOut) *timedOut = true;
            return false;
        }
        if (ready < 0) return false;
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
    // started, or when another user is asked for and cannot be had (with
    // the reason anotherUserUnavailable() gives: a test skips before).
    ChildTestProgram(const std::string& test, const std::vector<std::string>& environment, bool asAnotherUser)
        : ChildTestProgram(thisProgram(), test, environment, asAnotherUser) {}
    // The same with another test program of the build.
    ChildTestProgram(const std::filesystem::path& program, const std::string& test,
                     const std::vector<std::string>& environment, bool asAnotherUser)
        : m_test(test) {
        std::string exe = program.string();
        std::vector<std::string> added = environment;
        if (asAnotherUser) {
            const ProgramsForAnotherUser& programs = programsForAnotherUser({program});
            if (!programs.unavailable().empty()) throw std::runtime_error(programs.unavailable());
            exe = programs.at(program).string();
            for (const std::string& e : programs.environment()) added.push_back(e);
        }
        m_output = ::memfd_create("child test output", MFD_CLOEXEC);
        if (m_output < 0) throw std::runtime_error("memfd_create failed");
        int commands[2];
        int answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0) {
            ::close(m_output);
            throw std::runtime_error("pipe failed");
        }
        if (::pipe2(answers, O_CLOEXEC) != 0) {
            for (const int fd : {commands[0], commands[1], m_output}) ::close(fd);
            throw std::runtime_error("pipe failed");
        }
        // Everything the child needs is made before the fork: between fork
        // and exec only calls that are safe there run.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& a : added) replaced = replaced || a.substr(0, a.find('=')) == name;
            if (!replaced) env.push_back(entry);
        }
        for (const std::string& e : added) env.push_back(e);
        env.push_back(std::string(kChildLinkVariable) + "=1");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=" + test;
        char* argv[] = {exe.data(), filter.data(), nullptr};
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        m_pid = ::fork();
        if (m_pid < 0) {
            for (const int fd : {commands[0], commands[1], answers[0], answers[1], m_output}) ::close(fd);
            throw std::runtime_error("fork failed");
        }
        if (m_pid == 0) {
            // Out of the way of 3 and 4 first, whatever numbers the pipes got.
            const int command = ::fcntl(commands[0], F_DUPFD, 10);
            const int answer = ::fcntl(answers[1], F_DUPFD, 10);
            const int output = ::fcntl(m_output, F_DUPFD, 10);
            if (command < 0 || answer < 0 || output < 0 || ::dup2(command, kChildCommandFd) < 0 ||
                ::dup2(answer, kChildAnswerFd) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0)
                ::_exit(126);
            if (asAnotherUser && !becomeAnotherUser()) ::_exit(125);
            // The program starts as any other would, whatever this one ignores.
            ::sigaction(SIGPIPE, &byDefault, nullptr);
            ::execve(exe.c_str(), argv, envp.data());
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
            if (!ended(std::chrono::milliseconds(0))) {
                ::kill(m_pid, SIGKILL);
                ended(std::chrono::seconds(60));
            }
        }
        // What the child wrote, after the parent's report of the test.
        const std::string said = output();
        if (!said.empty()) {
            const std::string shown = "--- what the other program (" + m_test + ") wrote ---\n" + said +
                                      (said.back() == '\n' ? "" : "\n") + "--- end of what it wrote ---\n";
            childprogram::writeAll(2, shown);
        }
        if (m_output >= 0) ::close(m_output);
    }
    ChildTestProgram(const ChildTestProgram&) = delete;
    ChildTestProgram& operator=(const ChildTestProgram&) = delete;

    pid_t pid() const noexcept { return m_pid; }

    // False when the child has gone (the pipe broke): its end says why.
    bool send(const std::string& line) { return childprogram::writeAll(m_commands, line + "\n"); }

    // The child's next line; when none came in time or the child ended,
    // "(no answer: ...)" with why: the child's exit status and the end of
    // what it wrote.
    std::string receive(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::string line;
        bool timedOut = false;
        if (!childprogram::readLine(m_answers, m_pending, line, static_cast<int>(timeout.count()), &timedOut)) {
            // Without time run out, the answers ended: the child is ending.
            if (timedOut && !ended(std::chrono::milliseconds(0)))
                return "(no answer: none within " + std::to_string(timeout.count()) + " ms; " + endOfChild() + ")";
            ended(std::chrono::seconds(10));
            return "(no answer: " + endOfChild() + ")";
        }
        return line;
    }

    // Sends `line` and gives the answer.
    std::string ask(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        if (!send(line)) {
            ended(std::chrono::seconds(10));
            return "(no answer: the line could not be sent: " + endOfChild() + ")";
        }
        return receive(timeout);
    }

    // Closes the line to the child and waits for it to end: its exit code,
    // or -1 when it did not end normally (said() tells more).
    int wait() {
        if (m_commands >= 0) {
            ::close(m_commands);
            m_commands = -1;
        }
        ended(std::chrono::milliseconds(-1));
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

    // How the child ended (or that it runs) and the end of what it wrote.
    std::string said() {
        ended(std::chrono::milliseconds(0));
        return endOfChild();
    }

    // Everything the child wrote so far.
    std::string output() const {
        struct stat st {};
        if (m_output < 0 || ::fstat(m_output, &st) != 0 || st.st_size <= 0) return "";
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t got = ::pread(m_output, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    }

private:
    // Whether the child ended within `limit` (negative: waits for it).
    bool ended(std::chrono::milliseconds limit) {
        if (m_reaped) return true;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t got = ::waitpid(m_pid, &m_status, limit.count() < 0 ? 0 : WNOHANG);
            if (got == m_pid) {
                m_reaped = true;
                return true;
            }
            if (got < 0 && errno != EINTR) return false;
            if (got == 0 && std::chrono::steady_clock::now() >= deadline) return false;
            if (got == 0) ::usleep(20000);
        }
    }

    std::string endOfChild() {
        std::string text;
        if (!m_reaped) {
            text = "the other program still runs";
        } else if (WIFEXITED(m_status)) {
            const int code = WEXITSTATUS(m_status);
            text = "the other program ended with exit code " + std::to_string(code);
            if (code == 125) text += " (it could not become the user nobody)";
            if (code == 126) text += " (its link could not be set up)";
            if (code == 127) text += " (it could not be started: the program or a library it loads was not found or not reachable)";
        } else if (WIFSIGNALED(m_status)) {
            text = "the other program was ended by signal " + std::to_string(WTERMSIG(m_status)) + " (" +
                   ::strsignal(WTERMSIG(m_status)) + ")";
        }
        std::string said = output();
        if (said.empty()) return text + "; it wrote nothing";
        constexpr std::size_t kShown = 3000;
        if (said.size() > kShown) said = "..." + said.substr(said.size() - kShown);
        return text + "; it wrote: " + said;
    }

    std::string m_test;
    pid_t m_pid = -1;
    int m_commands = -1;
    int m_answers = -1;
    int m_output = -1;
    int m_status = 0;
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
