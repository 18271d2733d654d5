/*
 * Starts a child with its standard input and output on two pipes, then exchanges lines with it and
 * collects its exit status. The constructor leaves m_pid at -1 when a pipe or the spawn fails, and
 * kill() and wait() then do nothing. Once wait() has reaped the child, m_reaped keeps later calls
 * from using its pid.
 */
#include "TestChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace velt::win::test {

TestChild::TestChild(const std::string& program, const std::vector<std::string>& arguments) {
    // A child that dies must fail the test, not kill it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; a child holding its own input's
    // write end would never see end of input. The dup2 copies on 0 and 1 do not carry the flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns an error number instead of setting errno, and does not search PATH.
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_in = toChild[1];
    m_out = ::fdopen(fromChild[0], "r");
}

TestChild::~TestChild() {
    // A reaped pid may be reused by the system, so signalling it could hit an unrelated process.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    if (m_out) std::fclose(m_out);
    if (m_in >= 0) ::close(m_in);
}

std::string TestChild::readLine() {
    std::string line;
    if (!m_out) return line;
    int c;
    while ((c = std::fgetc(m_out)) != EOF && c != '\n') line += static_cast<char>(c);
    return line;
}

void TestChild::writeLine(const std::string& line) {
    std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A pipe may take only part of the text, hence the loop. With SIGPIPE ignored, writing to
        // a dead child returns -1 and the rest is dropped.
        ssize_t n = ::write(m_in, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void TestChild::kill(int signal) {
    if (m_pid > 0 && !m_reaped) ::kill(m_pid, signal);
}

int TestChild::wait() {
    if (m_pid <= 0) return -1;
    if (!m_reaped) {
        while (::waitpid(m_pid, &m_status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        m_reaped = true;
    }
    if (WIFEXITED(m_status)) return WEXITSTATUS(m_status);
    // Follows the shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(m_status)) return 128 + WTERMSIG(m_status);
    return -1;
}

}  // namespace velt::win::test
