// The guard of every test program (KeptLocks.cpp): a descriptor of a file
// closed beside a connection that holds SQLite's locks on it stops the
// program and names the file; SQLite's own opening and closing of the file,
// and closes of files nobody locks, pass.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Ending {
    bool aborted = false;
    int exitCode = -1;
    std::string errors;  // what it wrote to stderr
};

// Runs `body` in a child process that holds a connection to `file` in WAL
// mode, with a row written (the connection keeps its shared lock on the
// file from then on): how the child ended and what it said.
Ending besideAConnection(const fs::path& file, const std::function<void()>& body) {
    const fs::path errors = file.string() + ".stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(out, STDERR_FILENO);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (1)",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(2);
        body();
        sqlite3_close(db);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Ending ending;
    ending.aborted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
    if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    ending.errors = text.str();
    return ending;
}

class KeptLocks : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("velt_kept_locks_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
    fs::path file() const { return m_folder / "velt21.db"; }
};

TEST_F(KeptLocks, ADescriptorOfTheLockedFileClosedBesideSqliteStopsTheProgram) {
    const fs::path db = file();
    const struct {
        const char* how;
        std::function<void()> body;
    } cases[] = {
        {"close()",
         [&] {
             const int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC);
             char header[16];
             if (::read(fd, header, sizeof header) != sizeof header) ::_exit(3);
             ::close(fd);
         }},
        {"fclose()",
         [&] {
             std::ifstream in(db, std::ios::binary);
             char header[16];
             in.read(header, sizeof header);
         }},
    };
    for (const auto& c : cases) {
        const Ending ending = besideAConnection(db, c.body);
        EXPECT_TRUE(ending.aborted) << c.how << ": exit " << ending.exitCode << "\n" << ending.errors;
        EXPECT_NE(ending.errors.find(std::string("fatal: ") + c.how), std::string::npos) << ending.errors;
        EXPECT_NE(ending.errors.find(db.string()), std::string::npos) << "names the file:\n" << ending.errors;
    }
}

TEST_F(KeptLocks, SqlitesOwnOpeningAndClosesOfOtherFilesPass) {
    const fs::path db = file();
    const fs::path other = m_folder / "notes.txt";
    std::ofstream(other) << "a file nobody locks";
    const struct {
        const char* what;
        std::function<void()> body;
    } cases[] = {
        {"a second connection opened, read and closed",
         [&] {
             sqlite3* second = nullptr;
             if (sqlite3_open_v2(db.c_str(), &second, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
                 sqlite3_exec(second, "SELECT count(*) FROM t", nullptr, nullptr, nullptr) != SQLITE_OK)
                 ::_exit(3);
             sqlite3_close(second);
         }},
        {"another file read and closed",
         [&] {
             std::ifstream in(other);
             std::string text;
             std::getline(in, text);
             const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        const Ending ending = besideAConnection(db, c.body);
        EXPECT_FALSE(ending.aborted) << c.what << "\n" << ending.errors;
        EXPECT_EQ(ending.exitCode, 0) << c.what << "\n" << ending.errors;
    }
}

}  // namespace
