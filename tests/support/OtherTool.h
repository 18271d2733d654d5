#pragma once
// Another tool writing the analysis file: Python's sqlite3 in a process of
// its own, with none of our functions, the way a user's script would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velt::testsupport {

// Runs `body` with Python's sqlite3 on the database `file`, as another tool
// would: a process of its own, a plain connection (`db`, autocommitting,
// the file's journal mode), none of our functions. Its exit status; the
// output is shown when it failed.
inline int runOtherTool(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        const std::string& body) {
    const std::string script = (scratch / "other-tool.py").string();
    const std::string output = (scratch / "other-tool.txt").string();
    {
        std::ofstream out(script, std::ios::trunc);
        out << "import sqlite3, sys\n"
               "db = sqlite3.connect(sys.argv[1], timeout=60, isolation_level=None)\n"
            << body << "\ndb.close()\n";
    }
    const std::string path = file.string();
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                               const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "python3", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "python3 could not be started (the other tool of these tests)";
        return -1;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        ADD_FAILURE() << "the other tool failed, status " << status << ":\n" << text.str() << "\nits script:\n" << body;
    }
    return status;
}

// What another tool does to hold a live database of its own: it makes the
// file a WAL database with a table and adds 200 rows in a write
// transaction left open (OtherToolHolding's `begin`), which it commits once
// let go (its `end`).
inline constexpr const char* kLiveWalDatabaseBegin =
    "db.execute('PRAGMA journal_mode=WAL')\n"
    "db.execute('CREATE TABLE t (n)')\n"
    "db.execute('BEGIN IMMEDIATE')\n"
    "for i in range(200): db.execute('INSERT INTO t VALUES (?)', (i,))";
inline constexpr const char* kLiveWalDatabaseEnd = "db.execute('COMMIT')";

// Another tool that keeps the file open meanwhile: Python's sqlite3 in a
// process of its own (a plain connection, as in runOtherTool) runs `begin`
// (a write transaction left open, say), tells it is there, and waits until
// it is let go; then it runs `end` and closes the file.
class OtherToolHolding {
public:
    OtherToolHolding(const std::filesystem::path& file, const std::filesystem::path& scratch, const std::string& begin,
                     const std::string& end) {
        static int made = 0;
        const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++made);
        const std::filesystem::path script = scratch / ("holding-" + tag + ".py");
        m_ready = scratch / ("holding-" + tag + ".ready");
        m_go = scratch / ("holding-" + tag + ".go");
        {
            std::ofstream out(script, std::ios::trunc);
            out << "import os, sqlite3, sys, time\n"
                   "db = sqlite3.connect(sys.argv[1], timeout=60, isolation_level=None)\n"
                << begin
                << "\nopen(sys.argv[2], 'w').close()\n"
                   "while not os.path.exists(sys.argv[3]):\n"
                   "    time.sleep(0.005)\n"
                << end << "\ndb.close()\n";
        }
        const std::string scriptPath = script.string(), path = file.string(), ready = m_ready.string(),
                          go = m_go.string();
        std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(scriptPath.c_str()),
                                   const_cast<char*>(path.c_str()), const_cast<char*>(ready.c_str()),
                                   const_cast<char*>(go.c_str()), nullptr};
        if (::posix_spawnp(&m_pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
    }
    ~OtherToolHolding() { finish(); }
    OtherToolHolding(const OtherToolHolding&) = delete;
    OtherToolHolding& operator=(const OtherToolHolding&) = delete;

    // Waits until `begin` has run: false when the tool ended or did not get
    // there within the limit.
    bool ready(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && !std::filesystem::exists(m_ready)) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_pid > 0;
    }

    // Lets it go on and waits for its end: true when it ended well.
    bool finish() {
        if (m_pid <= 0) return false;
        std::ofstream(m_go).close();
        int status = 0;
        const bool waited = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::filesystem::path m_ready;
    std::filesystem::path m_go;
    pid_t m_pid = 0;
};

}  // namespace velt::testsupport
