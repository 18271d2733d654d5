#include "platform/db/Compaction.h"

#include "OwnersLog.h"
#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Recordset.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/OtherTool.h"
#include "tests/support/PrivateMount.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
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
        // A save-as makes its page copy in the temporary folder: one of the
        // test's own, which all may write as /tmp.
        fs::permissions(scratch.path(), fs::perms(01777));
        if (const char* before = std::getenv("TMPDIR")) m_tmpdirBefore = before;
        ::setenv("TMPDIR", scratch.path().c_str(), 1);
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
    void TearDown() override {
        setCompactionHook({});
        if (m_tmpdirBefore)
            ::setenv("TMPDIR", m_tmpdirBefore->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    TempFolder dir;
    fs::path db = dir / "velt21.db";
    TempFolder scratch;  // the temporary folder of the save-as runs

private:
    std::optional<std::string> m_tmpdirBefore;
};

// Another program (Python's sqlite3, a process of its own) committing rows
// 1, 2, 3 ... of Probe, one a millisecond, until it is stopped (20000 rows
// at most). Its script and the file that stops it are put in `folder`.
class Committer {
public:
    Committer(const fs::path& file, const fs::path& folder) : m_stop(folder / "stop") {
        const fs::path script = folder / "committer.py";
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
        const std::string scriptPath = script.string(), path = file.string(), stopPath = m_stop.string();
        std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(scriptPath.c_str()),
                                   const_cast<char*>(path.c_str()), const_cast<char*>(stopPath.c_str()), nullptr};
        if (::posix_spawnp(&m_pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
    }
    ~Committer() { stop(); }
    Committer(const Committer&) = delete;
    Committer& operator=(const Committer&) = delete;

    bool started() const { return m_pid > 0; }
    // Stops it and waits for it: true when it ended well.
    bool stop() {
        if (m_pid <= 0) return false;
        writeBytes(m_stop, "");
        int status = 0;
        const bool waited = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    fs::path m_stop;
    pid_t m_pid = 0;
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
    EXPECT_EQ(scratch.files(), std::set<std::string>{}) << "no page copy is left";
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
    Committer committer(db, dir.path());
    ASSERT_TRUE(committer.started()) << "python3 could not be started";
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
    EXPECT_TRUE(committer.stop()) << "the other program failed";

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

// ---- The room a save-as needs, and what an interrupted one left ----

namespace {

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string listed(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return "{" + out + "}";
}

// A source with free pages: all rows but one in `keepOneIn` deleted, as
// after a subject's removal (with one in five kept, most pages emptied are
// free; with one in two, most pages are half empty); Probe is the table
// another program fills.
constexpr int kSourceRows = 20000;

void makeSourceWithFreePages(const fs::path& file, int keepOneIn) {
    Connection conn(file);
    conn.executeScript(
        "CREATE TABLE ApplMain (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER, "
        "  appl_num TEXT COLLATE NOCASE, title TEXT);"
        "CREATE INDEX ApplMain_subject ON ApplMain (subject_id, appl_num);"
        "CREATE TABLE Probe (n INTEGER PRIMARY KEY);");
    Transaction tx(conn);
    for (int i = 0; i < kSourceRows; ++i)
        conn.execute("INSERT INTO ApplMain (subject_id, appl_num, title) VALUES (?, ?, ?)",
                     {i % 7, "KR" + std::to_string(i), std::string(400, static_cast<char>('a' + i % 26)) + " 특허"});
    tx.commit();
    conn.execute("DELETE FROM ApplMain WHERE id % ? <> 0", {keepOneIn});
}

// What is wrong with a copy of that source that must be whole and one state
// of it while another program added Probe's rows one a commit: "" when
// nothing.
std::string copyProblems(const fs::path& copy, int keptOneIn, long long probesAtLeast, long long probesAtMost) {
    Connection made(copy, OpenMode::MustExist);
    std::string problems;
    if (made.scalar("PRAGMA integrity_check") != Variant("ok")) problems += "the copy's integrity check fails; ";
    const long long probes = made.scalar("SELECT count(*) FROM Probe").toInt64();
    if (made.scalar("SELECT coalesce(max(n), 0) FROM Probe").toInt64() != probes)
        problems += "the other program's rows have a gap (not one state); ";
    if (probes < probesAtLeast || probes > probesAtMost)
        problems += "the copy holds " + std::to_string(probes) + " of the other program's rows, not " +
                    std::to_string(probesAtLeast) + ".." + std::to_string(probesAtMost) + "; ";
    if (made.scalar("SELECT count(*) FROM ApplMain").toInt64() != kSourceRows / keptOneIn)
        problems += "patents missing; ";
    return problems;
}

bool mountMemory(const fs::path& folder, double bytes) {
    const std::string options = "size=" + std::to_string(static_cast<unsigned long long>(bytes)) + ",mode=0777";
    return ::mount("velt-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// The size of that source's file and of its compacted copy.
struct SourceSizes {
    double pages = 0;
    double compacted = 0;
};

SourceSizes sizesOf(const fs::path& source, const fs::path& folder) {
    const fs::path measured = folder / "measured.db";
    compactDatabaseTo(source, measured);
    SourceSizes sizes{static_cast<double>(fs::file_size(source)), static_cast<double>(fs::file_size(measured))};
    fs::remove(measured);
    return sizes;
}

}  // namespace

// Where a save-as has room and where not: the copy's folder, the temporary
// folder and the source's folder are small file systems of their own.
struct SaveAsRoom {
    const char* name;
    double copyRoom;         // the room in the copy's folder, in compacted copies
    double copyRoomInPages;  // and page copies (the source's size)
    double temporaryRoom;    // 0: an ordinary folder; else its room in page copies
    double besideSource;     // 0: an ordinary folder; else the room left beside the source, in page copies
    const char* pagesIn;     // where the page copy goes ("temporary", "source", "copy"); null: refused
    const char* refusal;     // what the refusal says
    int keepOneIn = 5;       // the source's rows kept (makeSourceWithFreePages)
};

class SaveAsRoomTest : public CompactionTest, public ::testing::WithParamInterface<SaveAsRoom> {};

// Another program commits every millisecond meanwhile: a copy made is whole
// and one state of the file; a refusal comes before anything is written and
// leaves nothing.
TEST_P(SaveAsRoomTest, TheCopyIsMadeWhereTheRoomIsOrRefusedBeforeWriting) {
    const SaveAsRoom row = GetParam();
    const fs::path made = dir / "made.db";
    makeSourceWithFreePages(made, row.keepOneIn);
    const SourceSizes size = sizesOf(made, dir.path());
    ASSERT_GT(size.pages, 1.6 * size.compacted) << "the source has room to spare";
    const fs::path out = dir / "out", temp = dir / "tmp", beside = dir / "src", tool = dir / "tool";
    for (const fs::path& f : {out, temp, beside, tool}) fs::create_directory(f);

    const auto outcome = velt::testsupport::runOnPrivateMount(
        out, static_cast<std::size_t>(row.copyRoom * size.compacted + row.copyRoomInPages * size.pages),
        [&]() -> std::string {
            if (row.temporaryRoom > 0 && !mountMemory(temp, row.temporaryRoom * size.pages))
                return "cannot mount the temporary folder";
            if (row.besideSource > 0 && !mountMemory(beside, size.pages * (1 + row.besideSource) + 1024 * 1024))
                return "cannot mount the source's folder";
            ::setenv("TMPDIR", temp.c_str(), 1);
            const fs::path src = beside / "velt21.db";
            fs::copy_file(made, src);
            fs::path pagesFolder;
            setCompactionHook([&](CompactionStep s, const fs::path& file) {
                if (s == CompactionStep::PagesCopied) pagesFolder = file.parent_path();
            });
            Connection program(src, OpenMode::MustExist);
            Committer other(src, tool);
            if (!other.started()) return "python3 could not be started";
            for (int i = 0; i < 5000 && program.scalar("SELECT count(*) FROM Probe").toInt64() < 20; ++i)
                ::usleep(1000);
            const long long before = program.scalar("SELECT count(*) FROM Probe").toInt64();
            std::string refusal;
            bool diskFull = false;
            try {
                compactDatabaseTo(src, out / "copy.db");
            } catch (const DbError& e) {
                refusal = e.what();
                diskFull = e.isDiskFull();
            } catch (const std::exception& e) {
                refusal = e.what();
            }
            const long long after = program.scalar("SELECT count(*) FROM Probe").toInt64();
            std::string problems;
            if (!other.stop()) problems += "the other program failed; ";
            const std::set<std::string> copies =
                row.pagesIn ? std::set<std::string>{"copy.db"} : std::set<std::string>{};
            if (namesIn(out) != copies) problems += "the copy's folder holds " + listed(namesIn(out)) + "; ";
            if (!namesIn(temp).empty()) problems += "the temporary folder holds " + listed(namesIn(temp)) + "; ";
            for (const std::string& name : namesIn(beside))
                if (name.rfind("velt21.db", 0) != 0 || name.find("__") != std::string::npos)
                    problems += "left beside the source: " + name + "; ";
            if (row.pagesIn) {
                if (!refusal.empty()) return problems + "refused: " + refusal;
                const std::map<std::string, fs::path> places = {{"temporary", temp}, {"source", beside}, {"copy", out}};
                if (pagesFolder != places.at(row.pagesIn))
                    problems += "the page copy was made in " + pagesFolder.string() + "; ";
                return problems + copyProblems(out / "copy.db", row.keepOneIn, before, after);
            }
            if (refusal.find(row.refusal) == std::string::npos || refusal.find(" MB") == std::string::npos || !diskFull)
                problems += "not refused as a full disk with how much is needed: " + refusal + "; ";
            if (!pagesFolder.empty()) problems += "pages were copied before the refusal; ";
            return problems;
        });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, SaveAsRoomTest,
    ::testing::Values(SaveAsRoom{"RoomForAboutOneAndAThirdCopies", 1.3, 0, 0, 0, "temporary", nullptr},
                      SaveAsRoom{"HalfEmptyPagesRoomForAboutOneAndAThirdCopies", 1.3, 0, 0, 0, "temporary", nullptr, 2},
                      SaveAsRoom{"TheTemporaryFolderFullThePagesGoBesideTheSource", 1.3, 0, 0.5, 0, "source", nullptr},
                      SaveAsRoom{"OnlyTheCopysFolderHasRoomForThePages", 1.3, 1.1, 0.5, 0.5, "copy", nullptr},
                      SaveAsRoom{"RoomForEightTenthsOfACopy", 0.8, 0, 0, 0, nullptr,
                                 "저장할 폴더의 디스크 공간이 부족합니다.\n복사본에 약 "},
                      SaveAsRoom{"NoFolderHasRoomForThePages", 1.3, 0, 0.5, 0.5, nullptr,
                                 "복사하는 동안 쓸 디스크 공간이 부족합니다.\n원본 파일만큼의 공간(약 "}),
    [](const ::testing::TestParamInfo<SaveAsRoom>& info) { return std::string(info.param.name); });

class InterruptedSaveAsTest : public CompactionTest, public ::testing::WithParamInterface<CompactionStep> {};

// A save-as killed (kill -9, a logout) at a step leaves its files; the next
// save-as into that folder under another name removes them all before it
// counts its room (the copy's folder has room for about 1.3 copies, the
// temporary folder for 1.5 page copies) and makes its copy.
TEST_P(InterruptedSaveAsTest, TheNextSaveAsUnderAnotherNameLeavesNothingOfIt) {
    const fs::path made = dir / "made.db";
    makeSourceWithFreePages(made, 5);
    const SourceSizes size = sizesOf(made, dir.path());
    const fs::path out = dir / "out", temp = dir / "tmp", beside = dir / "src";
    for (const fs::path& f : {out, temp, beside}) fs::create_directory(f);
    const CompactionStep killedAt = GetParam();

    const auto outcome =
        velt::testsupport::runOnPrivateMount(out, static_cast<std::size_t>(1.3 * size.compacted), [&]() -> std::string {
            if (!mountMemory(temp, 1.5 * size.pages)) return "cannot mount the temporary folder";
            ::setenv("TMPDIR", temp.c_str(), 1);
            const fs::path src = beside / "velt21.db";
            fs::copy_file(made, src);
            int ready[2];
            if (::pipe(ready) != 0) return "pipe failed";
            const pid_t first = ::fork();
            if (first == 0) {
                ::close(ready[0]);
                setCompactionHook([&](CompactionStep s, const fs::path&) {
                    if (s != killedAt) return;
                    const ssize_t written = ::write(ready[1], "k", 1);
                    (void)written;
                    for (;;) ::pause();
                });
                try {
                    compactDatabaseTo(src, out / "first.db");
                } catch (...) {
                }
                ::_exit(3);
            }
            ::close(ready[1]);
            char c = 0;
            const bool reached = ::read(ready[0], &c, 1) == 1;
            ::close(ready[0]);
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
            if (!reached) return "the first save-as did not reach the step";
            std::string problems;
            if (namesIn(out).count("first.db__") == 0)
                problems += "the killed save-as left no compacted copy: " + listed(namesIn(out)) + "; ";
            if (killedAt == CompactionStep::PagesCopied && namesIn(temp).empty())
                problems += "the killed save-as left no page copy; ";

            try {
                compactDatabaseTo(src, out / "second.db");
            } catch (const std::exception& e) {
                return problems + "the second save-as failed: " + e.what();
            }
            if (namesIn(out) != std::set<std::string>{"second.db"})
                problems += "the copy's folder holds " + listed(namesIn(out)) + "; ";
            if (!namesIn(temp).empty()) problems += "the temporary folder holds " + listed(namesIn(temp)) + "; ";
            if (namesIn(beside) != std::set<std::string>{"velt21.db"})
                problems += "beside the source: " + listed(namesIn(beside)) + "; ";
            return problems + copyProblems(out / "second.db", 5, 0, 0);
        });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

INSTANTIATE_TEST_SUITE_P(KilledWhen, InterruptedSaveAsTest,
                         ::testing::Values(CompactionStep::PagesCopied, CompactionStep::Copied,
                                           CompactionStep::Verified),
                         [](const ::testing::TestParamInfo<CompactionStep>& info) {
                             switch (info.param) {
                                 case CompactionStep::PagesCopied:
                                     return "ThePagesAreCopied";
                                 case CompactionStep::Copied:
                                     return "TheCopyIsCompacted";
                                 case CompactionStep::Verified:
                                     return "TheCopyIsChecked";
                                 case CompactionStep::BeforeRename:
                                     return "TheCopyIsNamed";
                             }
                             return "Unknown";
                         });

// What is taken for an interrupted save-as's file: its names (the copy's
// name with "__", a page copy's with "__pages", their side files) on a
// database or an empty file; a file of the user under a like name, the
// file kept (the one open) and anything not a plain file stay.
TEST_F(CompactionTest, WhatAnInterruptedSaveAsLeftGoesAndNothingElse) {
    enum class Kind { Database, Empty, Text, Folder, LinkToDatabase };
    struct Planted {
        const char* name;
        Kind kind;
        bool goes;
    };
    const Planted planted[] = {
        {"copy.db__", Kind::Database, true},
        {"copy.db__-journal", Kind::Text, true},
        {"copy.db.0a1b2c3d__pages", Kind::Database, true},
        {"copy.db.0a1b2c3d__pages-wal", Kind::Text, true},
        {"copy.db.0a1b2c3d__pages-shm", Kind::Text, true},
        {"old.db__pages", Kind::Database, true},  // an earlier build's page copy
        {"gone.db__-journal", Kind::Text, true},  // its database went before it
        {"claimed.db__", Kind::Empty, true},      // made, nothing written yet
        {"notes__", Kind::Text, false},           // the user's, not a database
        {"notes__-wal", Kind::Text, false},
        {"mine.db", Kind::Database, false},
        {"mine.db-journal", Kind::Text, false},
        {"mine.db__x", Kind::Database, false},
        {"folder__", Kind::Folder, false},
        {"link__", Kind::LinkToDatabase, false},
        {"current.db__", Kind::Database, false},  // the file kept
        {"current.db__-wal", Kind::Text, false},
    };
    const std::string database = readBytes(db);
    for (const Planted& p : planted) {
        const fs::path file = dir / p.name;
        switch (p.kind) {
            case Kind::Database:
                writeBytes(file, database);
                break;
            case Kind::Empty:
                writeBytes(file, "");
                break;
            case Kind::Text:
                writeBytes(file, "the user's words");
                break;
            case Kind::Folder:
                fs::create_directory(file);
                break;
            case Kind::LinkToDatabase:
                fs::create_symlink(db, file);
                break;
        }
    }
    writeBytes(scratch / "saved.db.12345678__pages", database);

    removeInterruptedSaveAs({dir.path()}, dir / "current.db__");
    for (const Planted& p : planted) {
        std::error_code ec;
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / p.name, ec)), !p.goes) << p.name;
    }
    EXPECT_EQ(scratch.files(), std::set<std::string>{}) << "the temporary folder is looked through too";
    EXPECT_EQ(readBytes(db), database);
}

// Another program's save-as under way in the same folder (here stopped
// after its page copy) keeps its files through this program's save-as and
// clean-up, and makes its copy; a save-as to its name meanwhile is refused.
TEST_F(CompactionTest, ASaveAsUnderWayInAnotherProgramKeepsItsFiles) {
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        setCompactionHook([&](CompactionStep s, const fs::path&) {
            if (s != CompactionStep::PagesCopied) return;
            char c = 0;
            if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(4);
        });
        try {
            compactDatabaseTo(db, dir / "first.db");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::set<std::string> itsPages = scratch.files();
    ASSERT_EQ(itsPages.size(), 1u);
    ASSERT_TRUE(fs::exists(dir / "first.db__"));

    try {
        compactDatabaseTo(db, dir / "first.db");
        ADD_FAILURE() << "saved under the name another save-as is making";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("다른 프로그램이 같은 이름으로 저장하고 있거나"), std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(compactDatabaseTo(db, dir / "second.db"));
    removeInterruptedSaveAs({dir.path()}, db);
    EXPECT_TRUE(fs::exists(dir / "first.db__"));
    EXPECT_EQ(scratch.files(), itsPages);

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(ready[0]);
    ::close(go[1]);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "first.db", "second.db"}));
    EXPECT_EQ(scratch.files(), std::set<std::string>{});
    EXPECT_EQ(Connection(dir / "first.db", OpenMode::MustExist).scalar("PRAGMA integrity_check"), Variant("ok"));
}

// The names of a save-as's own files are never given to a copy: a later
// save-as would take it for left over.
TEST_F(CompactionTest, ANameOfTheSaveAsOwnFilesIsRefused) {
    for (const char* name : {"saved.db__", "saved.db.0a1b2c3d__pages", "saved.db__-journal", "saved.db__pages-wal"}) {
        SCOPED_TRACE(name);
        try {
            compactDatabaseTo(db, dir / name);
            ADD_FAILURE() << "saved under the name of a save-as's own file";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("저장하는 동안 쓰는 임시 파일의 이름이라 쓸 수 없습니다"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
    }
}
