#pragma once
// A child process with pipes on its standard input and output, for tests
// that talk to a helper program. The destructor kills it if still running.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velt::win::test {

class TestChild {
public:
    TestChild(const std::string& program, const std::vector<std::string>& arguments);
    ~TestChild();
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Blocks until a whole line arrives; empty at end of output.
    std::string readLine();
    void writeLine(const std::string& line);
    void kill(int signal);
    // Waits for the child to end; its exit code, or 128 + signal.
    int wait();

private:
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
    int m_in = -1;
    bool m_reaped = false;
    int m_status = 0;
};

}  // namespace velt::win::test
