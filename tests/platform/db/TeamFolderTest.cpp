// Two users of one group on one analysis file in a folder of the group that
// both may write (setgid): the owner made the file under her umask, and a
// colleague reads it. Nothing of his is left beside her file where he may
// only read it, whatever he does with it through this layer; and where
// another tool of his left its log there, her writes say whose it is and
// what to do instead of calling the file read-only. Each user's steps run in
// a process of theirs (ids of their own, no passwd entry needed).
#include "TempFolder.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/ErrorSentence.h"
#include "tests/support/AnotherUser.h"
#include "tests/support/KilledSaveAs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velt::db;

constexpr gid_t kTeam = 61400;
constexpr uid_t kOwner = 61401;
constexpr uid_t kColleague = 61402;

std::string readAll(int fd) {
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    return said;
}

// Runs `steps` as `uid` of the team under `mask` in a process of its own:
// what they answered, or why they could not run.
std::string as(uid_t uid, mode_t mask, const std::function<std::string()>& steps) {
    int ends[2];
    if (::pipe(ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const gid_t groups[] = {kTeam};
        std::string said = "cannot become user " + std::to_string(uid);
        if (::setgroups(1, groups) == 0 && ::setgid(kTeam) == 0 && ::setuid(uid) == 0) {
            ::umask(mask);
            try {
                said = steps();
            } catch (const std::exception& e) {
                said = std::string("threw ") + e.what();
            }
        }
        const ssize_t written = ::write(ends[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    const std::string said = readAll(ends[0]);
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

// Python's sqlite3 reading the file as `uid`: it leaves its log beside a
// file it may not write.
std::string pythonReadsAs(uid_t uid, mode_t mask, const fs::path& file) {
    const std::string path = file.string();
    std::string python = "/usr/bin/python3";
    if (::access(python.c_str(), X_OK) != 0) python = "/usr/local/bin/python3";
    std::string script =
        "import sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "db.execute('SELECT count(*) FROM t').fetchone()\n"
        "db.close()\n";
    std::string dashC = "-c";
    std::string name = path;
    char* argv[] = {python.data(), dashC.data(), script.data(), name.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kTeam};
        if (::setgroups(1, groups) != 0 || ::setgid(kTeam) != 0 || ::setuid(uid) != 0) ::_exit(125);
        ::umask(mask);
        char* env[] = {nullptr};
        ::execve(argv[0], argv, env);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "Python's sqlite3 failed";
}

// The side files beside `file` that `uid` owns.
std::string sideFilesOf(uid_t uid, const fs::path& file) {
    std::string found;
    for (const char* suffix : {"-journal", "-shm", "-wal"}) {
        struct stat info {};
        if (::stat(databaseSideFile(file, suffix).c_str(), &info) == 0 && info.st_uid == uid)
            found += std::string(found.empty() ? "" : " ") + suffix;
    }
    return found;
}

class TeamFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            if (velt::testsupport::anotherUserRequired()) FAIL() << "two users of one group need root";
            GTEST_SKIP() << "two users of one group need root";
        }
        ::chmod(m_dir.path().c_str(), 0755);
        const std::string reached = as(kColleague, 022, [&]() -> std::string {
            return ::access(m_dir.path().c_str(), X_OK) == 0 ? "" : "the temporary folder is closed to other users";
        });
        if (!reached.empty()) {
            if (velt::testsupport::anotherUserRequired()) FAIL() << reached;
            GTEST_SKIP() << reached;
        }
    }

    // The team's folder and the owner's file in it, made under `mask`.
    fs::path ownersFile(const std::string& name, mode_t mask) {
        const fs::path team = m_dir / name;
        fs::create_directory(team);
        ::chown(team.c_str(), 0, kTeam);
        ::chmod(team.c_str(), 02775);
        const fs::path file = team / "분석 자료.db";
        const std::string made = as(kOwner, mask, [&]() -> std::string {
            Connection conn(file);
            conn.execute("CREATE TABLE t (x)");
            conn.execute("INSERT INTO t VALUES (1)");
            return "";
        });
        EXPECT_EQ(made, "");
        // As the programs make it: the umask's mode.
        ::chmod(file.c_str(), 0666 & ~mask);
        return file;
    }

    test::TempFolder m_dir;
};

// Under umask 022 the owner's file is 0644: the colleague may only read it.
// What he does through this layer leaves nothing of his beside it, and the
// owner writes after him.
TEST_F(TeamFolderTest, NothingOfAReaderIsLeftBesideTheOwnersFile) {
    const struct {
        const char* what;
        std::function<std::string(const fs::path&)> step;  // as the colleague; what it said
        std::string said;
    } cases[] = {
        {"reads",
         [](const fs::path& file) {
             Connection conn(file);
             return conn.scalar("SELECT count(*) FROM t").toString();
         },
         "1"},
        {"writes",
         [](const fs::path& file) {
             Connection conn(file);
             try {
                 conn.execute("INSERT INTO t VALUES (2)");
                 return std::string("written");
             } catch (const DbError& e) {
                 return std::string(e.isReadOnly() ? "read-only: " : "failed: ") + e.what();
             }
         },
         "read-only: " + std::string(kReadOnlyDatabaseText) + "\n(읽기 전용으로 연 파일: "},
        // The agent's compaction at the main program's end.
        {"compacts",
         [](const fs::path& file) {
             try {
                 compactDatabase(file);
                 return std::string("compacted");
             } catch (const DbError& e) {
                 return std::string(e.isReadOnly() ? "read-only: " : "failed: ") + e.what();
             }
         },
         "read-only: " + std::string(kReadOnlyDatabaseText) + "\n(이 사용자가 바꿀 수 없는 파일: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = ownersFile(c.what, 022);
        const std::string said = as(kColleague, 022, [&] { return c.step(file); });
        EXPECT_EQ(said.substr(0, c.said.size()), c.said);
        EXPECT_EQ(sideFilesOf(kColleague, file), "");
        EXPECT_EQ(as(kOwner, 022,
                     [&]() -> std::string {
                         Connection conn(file);
                         return std::to_string(conn.execute("INSERT INTO t VALUES (3)"));
                     }),
                  "1")
            << "the owner writes after him";
    }
}

// Another tool of the colleague's (Python's sqlite3) leaves its log beside
// the owner's file. Under umask 022 that log is his and 0644: SQLite refuses
// every write of hers as read-only, and she is told whose log it is and what
// to do, not that her file is read-only; the sentence alone is what the
// boxes that say one sentence show. Under 002 the log is the group's to
// write and she writes.
TEST_F(TeamFolderTest, TheOwnerIsToldWhoseLogKeepsHerFromWriting) {
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        SCOPED_TRACE(mask == 022 ? "umask 022" : "umask 002");
        const fs::path file = ownersFile(mask == 022 ? "022" : "002", mask);
        ASSERT_EQ(pythonReadsAs(kColleague, mask, file), "");
        const std::string said = as(kOwner, mask, [&]() -> std::string {
            Connection conn(file);
            try {
                conn.execute("INSERT INTO t VALUES (2)");
                return "written";
            } catch (const DbError& e) {
                if (!e.isReadOnly()) return std::string("failed: ") + e.what();
                if (koreanReason(e) != e.what()) return "told otherwise: " + koreanReason(e);
                if (!saysReadOnlyDatabase(e.what())) return "not taken for a write refused";
                return readOnlySentenceIn(e.what()) + "|" + e.what();
            }
        });
        if (mask == 002) {
            EXPECT_EQ(said, "written");
            continue;
        }
        EXPECT_EQ(sideFilesOf(kColleague, file), "-shm -wal");
        const std::string sentence = othersLogText("번호 " + std::to_string(kColleague));
        EXPECT_EQ(said, sentence + "|" + sentence + "\n(파일: " + file.string() + ")");
        // The same sentence where nothing was tried yet.
        EXPECT_EQ(as(kOwner, mask, [&] { return readOnlySentenceFor(file); }), sentence);
        // He may not write the file at all: read-only it is, whoever's log.
        EXPECT_EQ(as(kColleague, mask, [&] { return readOnlySentenceFor(file); }), kReadOnlyDatabaseText);
    }
}

// In the team's folder, a colleague's own database named as the earlier
// save-as's files were, and what his interrupted save-as left, stay through
// her save-as runs into that folder, killed at each step, and her next
// start's or save-as's clean-up, which removes what hers left: they are
// his. His next clean-up removes what his save-as left, and his database
// stays.
TEST_F(TeamFolderTest, AColleaguesFilesStayThroughHerSaveAsAndCleanUp) {
    const fs::path file = ownersFile("team", 002);
    // More than one part of a copy (4 MiB), so that a save-as can be killed
    // inside the copy.
    ASSERT_EQ(as(kOwner, 002,
                 [&]() -> std::string {
                     Connection conn(file);
                     conn.execute("CREATE TABLE pages (x)");
                     conn.execute(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                         "INSERT INTO pages SELECT randomblob(1000) FROM n");
                     return "";
                 }),
              "");
    const fs::path team = file.parent_path();
    const fs::path herHome = m_dir / "home-owner", hisHome = m_dir / "home-colleague";
    for (const auto& [home, uid] : {std::pair{herHome, kOwner}, std::pair{hisHome, kColleague}}) {
        fs::create_directory(home);
        ::chown(home.c_str(), uid, kTeam);
        ::chmod(home.c_str(), 0700);
    }
    const fs::path his = team / "분석 2025__";
    EXPECT_EQ(as(kColleague, 022,
                 [&]() -> std::string {
                     Connection conn(his);
                     conn.execute("CREATE TABLE mine (x)");
                     conn.execute("INSERT INTO mine VALUES ('his')");
                     ::setenv("VELT_HOME", hisHome.c_str(), 1);
                     return velt::testsupport::killSaveAsAt(CopyStep::Copied, file, team / "사본.db");
                 }),
              "");
    // The source's own log and index, which a save-as killed while it read
    // the source leaves as any reader would, left out.
    const auto namesInTeam = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(team)) names.insert(e.path().filename().string());
        for (const char* side : {"-wal", "-shm"}) names.erase(file.filename().string() + side);
        return names;
    };
    const std::set<std::string> before = namesInTeam();
    std::string leftover;
    for (const std::string& name : before)
        if (name.rfind("사본.db.", 0) == 0) leftover = name;
    ASSERT_NE(leftover, "") << "his save-as left nothing";

    std::set<std::string> expected = before;
    int run = 0;
    for (const CopyStep killedAt : {CopyStep::FileMade, CopyStep::FileRecorded, CopyStep::Copying, CopyStep::Copied,
                                    CopyStep::Checking, CopyStep::Verified, CopyStep::BeforeRename, CopyStep::Named})
        for (const bool thenSaveAs : {false, true}) {
            const std::string killed = "그녀 사본 " + std::to_string(++run) + ".db";
            const std::string next = "그녀 사본 " + std::to_string(run) + " 다음.db";
            SCOPED_TRACE(killed);
            EXPECT_EQ(as(kOwner, 002,
                         [&]() -> std::string {
                             ::setenv("VELT_HOME", herHome.c_str(), 1);
                             const std::string said = velt::testsupport::killSaveAsAt(killedAt, file, team / killed);
                             if (!said.empty()) return said;
                             if (thenSaveAs)
                                 copyDatabaseTo(file, team / next);
                             else
                                 removeInterruptedSaveAs();
                             return "";
                         }),
                      "");
            if (killedAt == CopyStep::Named) expected.insert(killed);
            if (thenSaveAs) expected.insert(next);
            EXPECT_EQ(namesInTeam(), expected);
        }

    EXPECT_EQ(as(kColleague, 022,
                 [&]() -> std::string {
                     ::setenv("VELT_HOME", hisHome.c_str(), 1);
                     removeInterruptedSaveAs();
                     return Connection(his, OpenMode::MustExist).scalar("SELECT x FROM mine").toString();
                 }),
              "his");
    EXPECT_FALSE(fs::exists(team / leftover)) << "his clean-up removes what his save-as left";
    EXPECT_TRUE(fs::exists(his));
}

}  // namespace
