#include "platform/db/Compaction.h"

#include "OwnersLog.h"
#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Recordset.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/OtherTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velt::db;
using velt::db::test::keepReaderOutOfOwnersLog;
using velt::db::test::readBytes;
using velt::db::test::TempFolder;
using velt::db::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// Everything a compaction must keep: every row of every table, in order.
std::string contentOf(const fs::path& file) {
    Connection conn(file, OpenMode::MustExist);
    std::string out;
    for (const char* sql : {"SELECT id, subject_id, appl_num, title FROM ApplMain ORDER BY id",
                            "SELECT name, seq FROM sqlite_sequence ORDER BY name",
                            "SELECT type, name, sql FROM sqlite_schema ORDER BY type, name"}) {
        Recordset rs(conn, sql);
        for (; !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                out += (rs[i].isNull() ? std::string("<null>") : rs[i].toString()) + '|';
            out += '\n';
        }
    }
    return out;
}

class CompactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Connection conn(db);
        conn.executeScript(
            "CREATE TABLE ApplMain (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER, "
            "  appl_num TEXT COLLATE NOCASE, title TEXT);"
            "CREATE INDEX ApplMain_subject ON ApplMain (subject_id, appl_num);"
            "CREATE TABLE TempTb (col_str TEXT, col_int INTEGER);");
        Transaction tx(conn);
        for (int i = 0; i < 1500; ++i)
            conn.execute(
                "INSERT INTO ApplMain (subject_id, appl_num, title) VALUES (?, ?, ?)",
                {i % 7, "KR" + std::to_string(i), std::string(400, static_cast<char>('a' + i % 26)) + " 특허"});
        tx.commit();
        // Free pages for the compaction to drop.
        conn.execute("DELETE FROM ApplMain WHERE id % 10 <> 0");
    }
    void TearDown() override { setCompactionHook({}); }

    TempFolder dir;
    fs::path db = dir / "velt21.db";
};

}  // namespace

TEST_F(CompactionTest, CompactsInPlaceAndKeepsTheContent) {
    std::string before = contentOf(db);
    auto sizeBefore = fs::file_size(db);
    compactDatabase(db);
    EXPECT_LT(fs::file_size(db), sizeBefore);
    EXPECT_EQ(contentOf(db), before);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
    Connection conn(db, OpenMode::MustExist);
    EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
    conn.execute("INSERT INTO ApplMain (subject_id) VALUES (1)");
    EXPECT_EQ(conn.lastInsertId(), 1501) << "AUTOINCREMENT continues after the largest id ever given";
}

TEST_F(CompactionTest, KeepsTheWalJournalMode) {
    compactDatabase(db);
    std::string header = readBytes(db).substr(18, 2);
    EXPECT_EQ(header, std::string("\x02\x02", 2)) << "the file should open in WAL mode without a mode switch";
}

TEST_F(CompactionTest, RemovesACopyThatTheEarlierWayOfCompactingLeft) {
    writeBytes(dir / "velt21.db__", "left over by an interrupted compaction");
    writeBytes(dir / "velt21.db__-journal", "also left over");
    std::string before = contentOf(db);
    compactDatabase(db);
    EXPECT_EQ(contentOf(db), before);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

class CompactionFailure : public CompactionTest, public ::testing::WithParamInterface<CompactionStep> {};

TEST_P(CompactionFailure, CopyLeavesTheSourceByteIdenticalAndNoTemporaryFile) {
    std::string bytes = readBytes(db);
    setCompactionHook([failAt = GetParam()](CompactionStep s, const fs::path&) {
        if (s == failAt) throw std::runtime_error("forced failure");
    });
    EXPECT_THROW(compactDatabaseTo(db, dir / "saved.db"), std::runtime_error);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

INSTANTIATE_TEST_SUITE_P(AtEveryStep, CompactionFailure,
                         ::testing::Values(CompactionStep::PagesCopied, CompactionStep::Copied,
                                           CompactionStep::Verified, CompactionStep::BeforeRename),
                         [](const ::testing::TestParamInfo<CompactionStep>& info) {
                             switch (info.param) {
                                 case CompactionStep::PagesCopied:
                                     return "PagesCopied";
                                 case CompactionStep::Copied:
                                     return "Copied";
                                 case CompactionStep::Verified:
                                     return "Verified";
                                 case CompactionStep::BeforeRename:
                                     return "BeforeRename";
                             }
                             return "Unknown";
                         });

TEST_F(CompactionTest, ACorruptCopyIsRejected) {
    std::string bytes = readBytes(db);
    setCompactionHook([](CompactionStep s, const fs::path& temp) {
        if (s != CompactionStep::Copied) return;
        std::string copy = readBytes(temp);
        // Overwrite the second page (the first table's root) with garbage.
        for (std::size_t i = 4096; i < 8192 && i < copy.size(); ++i) copy[i] = static_cast<char>(i * 7);
        writeBytes(temp, copy);
    });
    EXPECT_THROW(compactDatabaseTo(db, dir / "saved.db"), DbError);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, ACopyWithMissingRowsIsRejected) {
    std::string bytes = readBytes(db);
    setCompactionHook([](CompactionStep s, const fs::path& temp) {
        if (s == CompactionStep::Copied) Connection(temp).execute("DELETE FROM ApplMain WHERE id = 10");
    });
    try {
        compactDatabaseTo(db, dir / "saved.db");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("복사본의 표나 행이 복사한 때의 데이터베이스와 달라"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, CompactsWhileOtherConnectionsAreOpen) {
    Connection other(db);
    other.execute("INSERT INTO TempTb VALUES ('open', 1)");
    Connection reader(db, OpenMode::ReadOnly);
    std::string before = contentOf(db);
    auto sizeBefore = fs::file_size(db);
    compactDatabase(db);
    EXPECT_LT(fs::file_size(db), sizeBefore);
    EXPECT_EQ(contentOf(db), before);
    // Both go on with the compacted file.
    EXPECT_EQ(other.execute("INSERT INTO TempTb VALUES ('still', 2)"), 1);
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM TempTb"), Variant(2));
}

TEST_F(CompactionTest, WithoutTheLockSaysSoAndChangesNothing) {
    Connection writer(db);
    writer.begin();
    writer.execute("INSERT INTO TempTb VALUES ('not yet committed', 1)");
    std::string bytes = readBytes(db);
    auto files = dir.snapshot();
    try {
        compactDatabase(db, std::chrono::milliseconds(0));
        FAIL() << "compacted without the lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
        EXPECT_NE(std::string(e.what()).find("was not compacted"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.snapshot(), files);
    // The writer's work is whole.
    writer.commit();
    EXPECT_EQ(Connection(db).scalar("SELECT col_str FROM TempTb"), Variant("not yet committed"));
}

// A writer in another program that opens a connection for each row, as the
// search agent stores hits, while the file is compacted again and again:
// every row it was told is stored must be there.
TEST_F(CompactionTest, AWriterProgramLosesNoRowWhileCompactionsRun) {
    int control[2];  // the writer stops when this pipe is closed
    int report[2];   // the writer tells how many rows it stored
    ASSERT_EQ(::pipe(control), 0);
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(control[1]);
        ::close(report[0]);
        ::fcntl(control[0], F_SETFL, O_NONBLOCK);
        int stored = 0;
        for (int i = 0;; ++i) {
            try {
                Connection conn(db, OpenMode::MustExist);
                conn.execute("INSERT INTO TempTb VALUES ('hit', ?)", {i});
                ++stored;
            } catch (...) {
            }
            char c;
            if (::read(control[0], &c, 1) == 0) break;
        }
        const ssize_t written = ::write(report[1], &stored, sizeof stored);
        ::_exit(written == sizeof stored ? 0 : 1);
    }
    ::close(control[0]);
    ::close(report[1]);
    int compactions = 0;
    std::string failure;
    for (; compactions < 15; ++compactions) {
        // More free pages each round, so that every compaction rewrites the file.
        Connection(db).execute("DELETE FROM ApplMain WHERE id IN (SELECT id FROM ApplMain LIMIT 5)");
        try {
            compactDatabase(db);
        } catch (const DbError& e) {
            failure = e.what();
            break;
        }
    }
    ::close(control[1]);
    int stored = -1;
    ASSERT_EQ(::read(report[0], &stored, sizeof stored), static_cast<ssize_t>(sizeof stored));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(failure, "");
    EXPECT_GT(stored, 0);
    EXPECT_EQ(Connection(db).scalar("SELECT count(*) FROM TempTb"), Variant(stored)) << "rows lost";
    EXPECT_EQ(Connection(db).scalar("PRAGMA integrity_check"), Variant("ok"));
}

TEST_F(CompactionTest, TakesInCommitsLeftInTheWalByACrashedProgram) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Connection conn(db);
            conn.execute("PRAGMA wal_autocheckpoint = 0");
            conn.execute("INSERT INTO TempTb VALUES ('from the crashed program', 7)");
            ::_exit(0);  // without closing the connection: the commit stays in the WAL
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(fs::file_size(dir / "velt21.db-wal"), 0u);

    compactDatabase(db);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"}) << "the commits are folded into the file";
    Connection conn(db, OpenMode::MustExist);
    EXPECT_EQ(conn.scalar("SELECT col_str FROM TempTb WHERE col_int = 7"), Variant("from the crashed program"));
    EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
}

TEST_F(CompactionTest, RelativePathWorksInTheCurrentFolder) {
    fs::path before = fs::current_path();
    fs::current_path(dir.path());
    std::string content = contentOf("velt21.db");
    EXPECT_NO_THROW(compactDatabase("velt21.db"));
    fs::current_path(before);
    EXPECT_EQ(contentOf(db), content);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST(CompactionOfMissingFile, FailsAndCreatesNothing) {
    TempFolder dir;
    EXPECT_THROW(compactDatabase(dir / "velt2.db"), DbError);
    EXPECT_TRUE(dir.files().empty());
}

TEST_F(CompactionTest, CopiesToANewFileWhileTheSourceIsInUse) {
    Connection user(db);  // another program keeps the source open
    user.execute("INSERT INTO TempTb VALUES ('live', 1)");
    std::string before = contentOf(db);
    fs::path copy = dir / "copy" / "saved.db";
    fs::create_directory(dir / "copy");
    compactDatabaseTo(db, copy);
    EXPECT_EQ(contentOf(copy), before);
    EXPECT_EQ(Connection(copy).scalar("SELECT col_str FROM TempTb"), Variant("live"));
    EXPECT_EQ(contentOf(db), before);
    EXPECT_EQ(user.execute("INSERT INTO TempTb VALUES ('later', 2)"), 1);
}

// Another program (Python's sqlite3, a process of its own) commits a row
// every millisecond while the file is saved under another name: the copy is
// made, whole, and holds one state of the file (the other program's rows
// 1..n, none missing), never refused as a file that keeps changing.
TEST_F(CompactionTest, CopyIsOneStateWhileAnotherProgramCommitsOften) {
    {
        // Large enough that the copy takes many of the other program's commits.
        Connection conn(db);
        conn.execute("CREATE TABLE Probe (n INTEGER PRIMARY KEY)");
        Transaction tx(conn);
        for (int i = 0; i < 12000; ++i)
            conn.execute("INSERT INTO TempTb VALUES (?, ?)", {std::string(500, static_cast<char>('a' + i % 26)), i});
        tx.commit();
    }
    const fs::path script = dir / "committer.py";
    const fs::path stop = dir / "stop";
    writeBytes(script,
               "import os, sqlite3, sys, time\n"
               "db = sqlite3.connect(sys.argv[1], timeout=60)\n"
               "n = 0\n"
               "while not os.path.exists(sys.argv[2]) and n < 20000:\n"
               "    n += 1\n"
               "    db.execute('INSERT INTO Probe (n) VALUES (?)', (n,))\n"
               "    db.commit()\n"
               "    time.sleep(0.001)\n"
               "db.close()\n");
    const std::string scriptPath = script.string(), file = db.string(), stopPath = stop.string();
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(scriptPath.c_str()),
                               const_cast<char*>(file.c_str()), const_cast<char*>(stopPath.c_str()), nullptr};
    pid_t committer = 0;
    ASSERT_EQ(::posix_spawnp(&committer, "python3", nullptr, nullptr, argv.data(), environ), 0);
    Connection program(db, OpenMode::MustExist);
    for (int i = 0; i < 5000 && program.scalar("SELECT count(*) FROM Probe").toInt64() < 20; ++i) ::usleep(1000);
    const long long before = program.scalar("SELECT count(*) FROM Probe").toInt64();

    std::string failure;
    try {
        compactDatabaseTo(db, dir / "saved.db");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const long long after = program.scalar("SELECT count(*) FROM Probe").toInt64();
    writeBytes(stop, "");
    int status = 0;
    ASSERT_EQ(::waitpid(committer, &status, 0), committer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    ASSERT_EQ(failure, "");
    EXPECT_GT(after, before) << "the other program committed while the copy was made";
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "velt21.db-wal", "velt21.db-shm", "saved.db",
                                                  "committer.py", "stop"}))
        << "nothing of the copy's making is left";
    Connection copy(dir / "saved.db", OpenMode::MustExist);
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check"), Variant("ok"));
    const long long rows = copy.scalar("SELECT count(*) FROM Probe").toInt64();
    EXPECT_GE(rows, before);
    EXPECT_LE(rows, after);
    EXPECT_EQ(copy.scalar("SELECT coalesce(max(n), 0) FROM Probe").toInt64(), rows) << "one state: 1..n";
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM TempTb").toInt64(), 12000);
}

// The compaction writes the file through a handle of its own: a log of the
// file that this process holds and that was removed beside it (a clean-up
// of "stray files") is neither written into nor copied over what another
// program committed since; the compaction is refused and the file keeps
// every row of the other program.
TEST_F(CompactionTest, InPlaceRefusesALogRemovedBesideTheProgram) {
    {
        Connection program(db, OpenMode::MustExist);
        program.execute("INSERT INTO TempTb VALUES ('mine', 1)");
        for (const char* side : {"-wal", "-shm"}) fs::remove(databaseSideFile(db, side));
        ASSERT_EQ(velt::testsupport::runOtherTool(db, dir.path(),
                                                  "db.execute('CREATE TABLE other_tool (x)')\n"
                                                  "for i in range(3): db.execute('INSERT INTO other_tool VALUES (?)', (i,))"),
                  0);
        try {
            compactDatabase(db);
            ADD_FAILURE() << "compacted through a log nobody else sees";
        } catch (const DbError& e) {
            EXPECT_EQ(e.cause(), DbError::Cause::LogHidden) << e.what();
        }
    }
    Connection after(db, OpenMode::ReadOnly);
    EXPECT_EQ(after.scalar("PRAGMA integrity_check"), Variant("ok"));
    EXPECT_EQ(after.scalar("SELECT count(*) FROM other_tool").toInt64(), 3) << "the other program's rows survive";
}

TEST_F(CompactionTest, CopyLeavesTheSourceByteIdentical) {
    std::string bytes = readBytes(db);
    compactDatabaseTo(db, dir / "saved.db");
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "saved.db"}));
}

// The copy is a new file of the user: the mode 0666 less the umask, as any
// other (SQLite alone makes it 0644 less the umask, which a team under
// umask 002 cannot write). A compaction in place keeps the file's mode.
TEST_F(CompactionTest, TheCopyHasTheUmasksModeAndACompactionKeepsTheFilesMode) {
    const auto modeOf = [](const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t{01000};
    };
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const fs::path copy = dir / ("copy-" + std::to_string(mask) + ".db");
        const mode_t before = ::umask(mask);
        std::string failure;
        try {
            compactDatabaseTo(db, copy);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        ::umask(before);
        ASSERT_EQ(failure, "");
        EXPECT_EQ(modeOf(copy), 0666 & ~mask);
    }
    ASSERT_EQ(::chmod(db.c_str(), 0640), 0);
    compactDatabase(db);
    EXPECT_EQ(modeOf(db), 0640u);
}

TEST_F(CompactionTest, CopyRefusesAnExistingDestination) {
    writeBytes(dir / "saved.db", "precious");
    EXPECT_THROW(compactDatabaseTo(db, dir / "saved.db"), DbError);
    EXPECT_EQ(readBytes(dir / "saved.db"), "precious");
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "saved.db"}));
}

TEST_F(CompactionTest, CopyIntoAMissingFolderFailsCleanly) {
    std::string bytes = readBytes(db);
    EXPECT_THROW(compactDatabaseTo(db, dir / "no" / "such" / "saved.db"), DbError);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, CopyFailureRemovesTheTemporaryFile) {
    std::string bytes = readBytes(db);
    setCompactionHook([](CompactionStep s, const fs::path&) {
        if (s == CompactionStep::BeforeRename) throw std::runtime_error("forced failure");
    });
    EXPECT_THROW(compactDatabaseTo(db, dir / "saved.db"), std::runtime_error);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, CopyOntoItselfCompactsInPlace) {
    std::string before = contentOf(db);
    auto sizeBefore = fs::file_size(db);
    compactDatabaseTo(db, dir.path() / "." / "velt21.db");
    EXPECT_LT(fs::file_size(db), sizeBefore);
    EXPECT_EQ(contentOf(db), before);
}

namespace {

constexpr const char* kCopySource = "VELT_TEST_COPY_SOURCE";
constexpr const char* kRefuseFolder = "VELT_TEST_REFUSE_FOLDER";
constexpr const char* kRefuseFile = "VELT_TEST_REFUSE_FILE";

// What the file beside the copied one holds while it is copied.
enum class SourceState {
    Alone,          // every commit in the file, no log beside it
    CommitsInLog,   // its owner keeps it open with a commit still in the log
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshotOf(const fs::path& folder) {
    std::map<std::string, std::string> content;
    for (const auto& e : fs::directory_iterator(folder)) content[e.path().filename().string()] = readBytes(e.path());
    return content;
}

}  // namespace

// The copying program: run by the test below in a copy of this program, as
// another user where the test runs as root. Each line is a destination;
// the answer is "ok" or "error <what>".
TEST(CompactionReadOnly, CopierProgram) {
    const char* source = std::getenv(kCopySource);
    if (!source || !velt::testsupport::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    if (const char* folder = std::getenv(kRefuseFolder)) {
        const fs::path refused(folder);
        velt::db::testing::setFolderWritable([refused](const fs::path& f) { return f != refused; });
    }
    if (const char* file = std::getenv(kRefuseFile)) {
        const fs::path refused(file);
        velt::db::testing::setFileWritable([refused](const fs::path& f) { return f != refused; });
    }
    velt::testsupport::ParentLink parent;
    std::string line;
    while (parent.receive(line)) {
        try {
            compactDatabaseTo(source, line);
            parent.send("ok");
        } catch (const std::exception& e) {
            parent.send(std::string("error ") + e.what());
        }
    }
}

class CompactionOfAReadOnlyFile : public CompactionTest, public ::testing::WithParamInterface<SourceState> {};

// A file this user may read and not write (0444 in a 0555 folder, owned by
// another user, its log too): saving it under another name in a folder the
// user may write makes a whole copy, and leaves the file and its folder as
// they were.
TEST_P(CompactionOfAReadOnlyFile, IsCopiedWholeAndLeftAsItWas) {
    // No mode keeps root out of the owner's log: as root, only another user
    // copies the file as such a reader does.
    if (GetParam() == SourceState::CommitsInLog) VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    const fs::path share = dir / "share";
    const fs::path out = dir / "out";
    fs::create_directory(share);
    fs::create_directory(out);
    const fs::path source = share / "velt21.db";
    fs::rename(db, source);
    std::optional<Connection> owner;
    if (GetParam() == SourceState::CommitsInLog) {
        owner.emplace(source, OpenMode::MustExist);
        owner->execute("INSERT INTO TempTb VALUES ('in the log', 7)");
        ASSERT_TRUE(fs::exists(databaseSideFile(source, "-wal")));
    }
    const std::string before = contentOf(source);
    const bool another = velt::testsupport::anotherUserAvailable();
    std::vector<std::string> env = {std::string(kCopySource) + "=" + source.string()};
    if (!another) {
        env.push_back(std::string(kRefuseFolder) + "=" + share.string());
        env.push_back(std::string(kRefuseFile) + "=" + source.string());
    }
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(out, fs::perms(0777));
    fs::permissions(source, fs::perms(0444));
    keepReaderOutOfOwnersLog(source);
    fs::permissions(share, fs::perms(0555));
    const std::map<std::string, std::string> shareBefore = snapshotOf(share);

    velt::testsupport::ChildTestProgram copier("CompactionReadOnly.CopierProgram", env, another);
    const std::string answer = copier.ask((out / "saved.db").string());
    const int exitCode = copier.wait();
    fs::permissions(share, fs::perms(0755));
    if (answer == "(no answer)" && exitCode == 127)
        GTEST_SKIP() << "the test program cannot be started as another user from this folder";

    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(snapshotOf(share), shareBefore) << "the file and its folder are left as they were";
    ASSERT_TRUE(fs::exists(out / "saved.db"));
    EXPECT_EQ(contentOf(out / "saved.db"), before) << "every row of every table";
    Connection copy(out / "saved.db", OpenMode::MustExist);
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check"), Variant("ok"));
    if (owner) {
        EXPECT_EQ(copy.scalar("SELECT col_str FROM TempTb WHERE col_int = 7"), Variant("in the log"));
    }
    EXPECT_EQ(copy.execute("INSERT INTO TempTb VALUES ('mine', 1)"), 1) << "the copy is the user's to change";
}

INSTANTIATE_TEST_SUITE_P(Beside, CompactionOfAReadOnlyFile,
                         ::testing::Values(SourceState::Alone, SourceState::CommitsInLog),
                         [](const ::testing::TestParamInfo<SourceState>& info) {
                             return info.param == SourceState::Alone ? "NothingBeside" : "CommitsInTheLog";
                         });
