// The mode of a database the data manager makes: that of any new file of
// the user (0666 less the umask), for the file and for the log and index
// SQLite makes beside it, so that the file shared the ordinary ways (cp,
// mv into a team folder) opens for the colleagues the umask lets read it.
// It was 0600 whatever the umask: a colleague's DB 열기 of such a copy
// failed with "unable to open database file".
#include "datamgr/core/db/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/ComCalls.h"
#include "tests/support/DataManagerTest.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

constexpr const char* kTeamFiles = "VELT_TEST_TEAM_FILES";

// The process's umask while it lives (files made meanwhile get it).
class Umask {
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_before;
};

std::string modeOf(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// Runs a command of the system (cp, mv) as the user does, under the
// process's umask; its exit status.
int run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NewDatabaseModeTest : public ts::DataManagerTest {
protected:
    static void SetUpTestSuite() { Velt2Mgr_Register(); }
};

// The file, and its log and index after an open and a write, under each
// umask.
TEST_F(NewDatabaseModeTest, TheFileItsLogAndItsIndexHaveTheModeTheUmaskGives) {
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE("umask " + octal(mask));
        const std::string expected = octal(0666 & ~mask);
        const fs::path file = home().file("made-" + octal(mask) + ".db");
        const Umask umask(mask);
        ASSERT_NO_THROW(CreateAnalysisDatabase(file));
        EXPECT_EQ(modeOf(file), expected);
        velt::db::Connection conn(file, velt::db::OpenMode::MustExist);
        conn.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status) VALUES ('주제', 1, 2)");
        EXPECT_EQ(modeOf(velt::db::databaseSideFile(file, "-wal")), expected);
        EXPECT_EQ(modeOf(velt::db::databaseSideFile(file, "-shm")), expected);
    }
}

// The colleague's side, run by the test below as the user nobody: the
// main program's DB 열기 asks the data manager for each file's version
// (it opens the file read-only), then its subjects are read.
TEST_F(NewDatabaseModeTest, ProgramOfATeamMember) {
    const char* files = std::getenv(kTeamFiles);
    if (!files || !ts::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    velt::com::ScopedCoInitialize com;
    ts::ParentLink parent;
    std::string path;
    while (parent.receive(path)) {
        m_script.clearRecords();
        const ts::TreeMenuResult version = ts::callTreeMenu(601, 1, path);
        std::string answer = "version " + std::to_string(version.status) + " " + version.retMsg1;
        try {
            velt::db::Connection conn(path, velt::db::OpenMode::ReadOnly);
            answer += " subjects " + conn.scalar("SELECT count(*) FROM ArcSubjectTree").toString();
        } catch (const std::exception& e) {
            answer += std::string(" error ") + e.what();
        }
        for (const std::string& text : messageTexts()) answer += " | box: " + text;
        parent.send(answer);
    }
}

// Under umask 002 the analyst shares a new database with the team: a copy
// (cp) and the file itself moved (mv) into the team's folder, which the
// team's group may write and whose files take its group (the user nobody's
// group here). A member of that group opens both, read-only, as the
// programs open a file chosen with DB 열기.
TEST_F(NewDatabaseModeTest, UnderUmask002ATeamMemberOpensACopyAndAMovedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "a member of the file's group needs root, who acts as the user nobody";
    VELT_SKIP_WITHOUT_ANOTHER_USER();
    const fs::path top = fs::temp_directory_path() / ("velt_team_" + std::to_string(::getpid()));
    fs::remove_all(top);
    struct RemovedAtTheEnd {
        fs::path folder;
        ~RemovedAtTheEnd() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{top};
    const fs::path own = top / "own";
    const fs::path team = top / "team";
    fs::create_directories(own);
    fs::create_directories(team);
    fs::permissions(top, fs::perms(0755));
    ASSERT_EQ(::chown(team.c_str(), 0, ts::kAnotherUser), 0);
    ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
    const fs::path made = own / "velt21.db";
    const fs::path copied = team / "copied.db";
    const fs::path moved = team / "moved.db";
    {
        const Umask umask(002);
        ASSERT_NO_THROW(CreateAnalysisDatabase(made));
        EXPECT_EQ(modeOf(made), "0664");
        ASSERT_EQ(run({"cp", made.string(), copied.string()}), 0);
        // The file's group becomes the team's, as the analyst sets it.
        ASSERT_EQ(::chown(made.c_str(), 0, ts::kAnotherUser), 0);
        ASSERT_EQ(run({"mv", made.string(), moved.string()}), 0);
    }
    ts::ChildTestProgram colleague("NewDatabaseModeTest.ProgramOfATeamMember", {std::string(kTeamFiles) + "=1"},
                                   true);
    for (const fs::path& file : {copied, moved}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(modeOf(file), "0664");
        EXPECT_EQ(colleague.ask(file.string()), "version 1 V21 subjects 1");
    }
    EXPECT_EQ(colleague.wait(), 0);
}

}  // namespace
}  // namespace velt::mgr::test
