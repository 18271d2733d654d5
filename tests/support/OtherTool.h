#pragma once
// Another tool writing the analysis file: Python's sqlite3 in a process of
// its own, with none of our functions, the way a user's script would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace velt::testsupport
