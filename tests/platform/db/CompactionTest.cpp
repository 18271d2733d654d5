#include "platform/db/Compaction.h"

#include "OwnersLog.h"
#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Recordset.h"
#include "platform/db/SaveAsScratch.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/KilledSaveAs.h"
#include "tests/support/OtherTool.h"
#include "tests/support/PrivateMount.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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
        // The user's working folder, where the record of save-as files is
        // kept: one of the test's own.
        if (const char* before = std::getenv("VELT_HOME")) m_homeBefore = before;
        ::setenv("VELT_HOME", home.path().c_str(), 1);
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
        setCopyHook({});
        if (m_homeBefore)
            ::setenv("VELT_HOME", m_homeBefore->c_str(), 1);
        else
            ::unsetenv("VELT_HOME");
    }

    // What the record of save-as files lists ("" when nothing, or no record).
    std::string recorded() const {
        std::error_code ec;
        return fs::exists(home / "SaveAsFiles.dat", ec) ? readBytes(home / "SaveAsFiles.dat") : std::string();
    }

    TempFolder dir;
    fs::path db = dir / "velt21.db";
    TempFolder home;  // the user's working folder

private:
    std::optional<std::string> m_homeBefore;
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

// A file of the user's named as the copy an earlier way of compacting made
// beside the file (its name with "__") is the user's: it stays.
TEST_F(CompactionTest, AFileNamedAsTheEarlierWaysCopyStays) {
    const std::string database = readBytes(db);
    writeBytes(dir / "velt21.db__", database);
    writeBytes(dir / "velt21.db__-journal", "the user's words");
    std::string before = contentOf(db);
    compactDatabase(db);
    EXPECT_EQ(contentOf(db), before);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "velt21.db__", "velt21.db__-journal"}));
    EXPECT_EQ(readBytes(dir / "velt21.db__"), database);
}

namespace {

const char* stepName(CopyStep step) {
    switch (step) {
        case CopyStep::FileMade:
            return "FileMade";
        case CopyStep::FileRecorded:
            return "FileRecorded";
        case CopyStep::Copying:
            return "Copying";
        case CopyStep::Copied:
            return "Copied";
        case CopyStep::Checking:
            return "Checking";
        case CopyStep::Verified:
            return "Verified";
        case CopyStep::BeforeRename:
            return "BeforeRename";
        case CopyStep::Named:
            return "Named";
    }
    return "Unknown";
}

}  // namespace

class CompactionFailure : public CompactionTest, public ::testing::WithParamInterface<CopyStep> {};

TEST_P(CompactionFailure, CopyLeavesTheSourceByteIdenticalAndNoTemporaryFile) {
    {
        // More than one part of the copy.
        Connection conn(db);
        Transaction tx(conn);
        for (int i = 0; i < 12000; ++i) conn.execute("INSERT INTO TempTb VALUES (?, ?)", {std::string(500, 'f'), i});
        tx.commit();
    }
    std::string bytes = readBytes(db);
    bool reached = false;
    setCopyHook([&, failAt = GetParam()](CopyStep s, const fs::path&) {
        if (s != failAt) return;
        reached = true;
        throw std::runtime_error("forced failure");
    });
    EXPECT_THROW(copyDatabaseTo(db, dir / "saved.db"), std::runtime_error);
    EXPECT_TRUE(reached);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
    EXPECT_EQ(recorded(), "") << "nothing of the copy is left in the record";
}

INSTANTIATE_TEST_SUITE_P(AtEveryStep, CompactionFailure,
                         ::testing::Values(CopyStep::FileMade, CopyStep::FileRecorded, CopyStep::Copying,
                                           CopyStep::Copied, CopyStep::Checking, CopyStep::Verified,
                                           CopyStep::BeforeRename),
                         [](const ::testing::TestParamInfo<CopyStep>& info) { return stepName(info.param); });

TEST_F(CompactionTest, ACorruptCopyIsRejected) {
    std::string bytes = readBytes(db);
    setCopyHook([](CopyStep s, const fs::path& temp) {
        if (s != CopyStep::Copied) return;
        std::string copy = readBytes(temp);
        // Overwrite the second page (the first table's root) with garbage.
        for (std::size_t i = 4096; i < 8192 && i < copy.size(); ++i) copy[i] = static_cast<char>(i * 7);
        writeBytes(temp, copy);
    });
    EXPECT_THROW(copyDatabaseTo(db, dir / "saved.db"), DbError);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, ACopyWithMissingRowsIsRejected) {
    std::string bytes = readBytes(db);
    setCopyHook([](CopyStep s, const fs::path& temp) {
        if (s == CopyStep::Copied) Connection(temp).execute("DELETE FROM ApplMain WHERE id = 10");
    });
    try {
        copyDatabaseTo(db, dir / "saved.db");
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
    copyDatabaseTo(db, copy);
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
        copyDatabaseTo(db, dir / "saved.db");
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
    copyDatabaseTo(db, dir / "saved.db");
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
            copyDatabaseTo(db, copy);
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
    EXPECT_THROW(copyDatabaseTo(db, dir / "saved.db"), DbError);
    EXPECT_EQ(readBytes(dir / "saved.db"), "precious");
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "saved.db"}));
}

TEST_F(CompactionTest, CopyIntoAMissingFolderFailsCleanly) {
    std::string bytes = readBytes(db);
    EXPECT_THROW(copyDatabaseTo(db, dir / "no" / "such" / "saved.db"), DbError);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, CopyFailureRemovesTheTemporaryFile) {
    std::string bytes = readBytes(db);
    setCopyHook([](CopyStep s, const fs::path&) {
        if (s == CopyStep::BeforeRename) throw std::runtime_error("forced failure");
    });
    EXPECT_THROW(copyDatabaseTo(db, dir / "saved.db"), std::runtime_error);
    EXPECT_EQ(readBytes(db), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"velt21.db"});
}

TEST_F(CompactionTest, CopyOntoItselfCompactsInPlace) {
    std::string before = contentOf(db);
    auto sizeBefore = fs::file_size(db);
    copyDatabaseTo(db, dir.path() / "." / "velt21.db");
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
            copyDatabaseTo(source, line);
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

// A source of `rows` patents with titles of `titleBytes`, all but one in
// `keepOneIn` deleted, as after a subject's removal (with one in five kept,
// most pages emptied are free); Probe is the table another program fills.
struct SourceShape {
    int rows = 20000;
    int titleBytes = 400;
    int keepOneIn = 5;
};

void makeSource(const fs::path& file, const SourceShape& shape) {
    Connection conn(file);
    conn.executeScript(
        "CREATE TABLE ApplMain (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER, "
        "  appl_num TEXT COLLATE NOCASE, title TEXT);"
        "CREATE INDEX ApplMain_subject ON ApplMain (subject_id, appl_num);"
        "CREATE TABLE Probe (n INTEGER PRIMARY KEY);");
    Transaction tx(conn);
    for (int i = 0; i < shape.rows; ++i)
        conn.execute("INSERT INTO ApplMain (subject_id, appl_num, title) VALUES (?, ?, ?)",
                     {i % 7, "KR" + std::to_string(i),
                      std::string(static_cast<std::size_t>(shape.titleBytes), static_cast<char>('a' + i % 26))});
    tx.commit();
    if (shape.keepOneIn > 1) conn.execute("DELETE FROM ApplMain WHERE id % ? <> 0", {shape.keepOneIn});
}

// What is wrong with a copy of that source that must be whole and one state
// of it while another program added Probe's rows one a commit: "" when
// nothing.
std::string copyProblems(const fs::path& copy, const SourceShape& shape, long long probesAtLeast,
                         long long probesAtMost) {
    Connection made(copy, OpenMode::MustExist);
    std::string problems;
    if (made.scalar("PRAGMA integrity_check") != Variant("ok")) problems += "the copy's integrity check fails; ";
    const long long probes = made.scalar("SELECT count(*) FROM Probe").toInt64();
    if (made.scalar("SELECT coalesce(max(n), 0) FROM Probe").toInt64() != probes)
        problems += "the other program's rows have a gap (not one state); ";
    if (probes < probesAtLeast || probes > probesAtMost)
        problems += "the copy holds " + std::to_string(probes) + " of the other program's rows, not " +
                    std::to_string(probesAtLeast) + ".." + std::to_string(probesAtMost) + "; ";
    if (made.scalar("SELECT count(*) FROM ApplMain").toInt64() != shape.rows / shape.keepOneIn)
        problems += "patents missing; ";
    return problems;
}

// The room the earlier save-as reckoned a compacted copy of the file needs
// where its pages in use did not fit: the bytes in use on them and an
// eighth (0 where SQLite cannot tell them).
double earlierReckoning(const fs::path& file) {
    try {
        Connection conn(file, OpenMode::MustExist);
        const Variant used = conn.scalar("SELECT sum(pgsize - unused) FROM dbstat WHERE aggregate = 1");
        return used.isNumeric() ? used.toDouble() * 9 / 8 + 256 * 1024 : 0;
    } catch (const DbError&) {
        return 0;
    }
}

}  // namespace

// Where a save-as has room and where not: the copy's folder is a small file
// system of its own; the temporary folder is an ordinary folder or one on
// that file system.
struct SaveAsRoom {
    const char* name;
    SourceShape shape;
    double copyRoom;         // the room of the copy's file system, in copies (the source's size)
    bool temporaryBeside;    // the temporary folder lies on the copy's file system
    bool roomTakenMeanwhile; // another program fills the disk once the room is counted
    const char* refusal;     // what the refusal says; null: the copy is made
    int writesFail = 0;      // the copy's writes fail halfway with this error (ENOSPC, EDQUOT); 0: they do not
};

class SaveAsRoomTest : public CompactionTest, public ::testing::WithParamInterface<SaveAsRoom> {};

// Another program commits every millisecond meanwhile: a copy made is whole
// and one state of the file; a refusal comes before anything is written and
// leaves nothing.
TEST_P(SaveAsRoomTest, TheCopyIsMadeOrRefusedBeforeWriting) {
    const SaveAsRoom row = GetParam();
    const fs::path made = dir / "made.db";
    makeSource(made, row.shape);
    const double size = static_cast<double>(fs::file_size(made));
    const fs::path out = dir / "out", temp = dir / "tmp", beside = dir / "src", tool = dir / "tool";
    for (const fs::path& f : {out, temp, beside, tool}) fs::create_directory(f);
    const double room = row.copyRoom * size;
    if (row.shape.titleBytes > 2048) {
        const double earlier = earlierReckoning(made);
        if (earlier > 0 && !row.refusal) {
            ASSERT_LT(earlier, size) << "rows of half a page take a page each";
        }
        if (earlier > 0 && row.refusal) {
            ASSERT_GT(room, earlier) << "room for what the earlier save-as reckoned";
        }
    }

    const auto outcome =
        velt::testsupport::runOnPrivateMount(out, static_cast<std::size_t>(room), [&]() -> std::string {
            const fs::path tmp = row.temporaryBeside ? out / "tmp" : temp;
            fs::create_directory(tmp);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const fs::path src = beside / "velt21.db";
            fs::copy_file(made, src);
            bool written = false;
            setCopyHook([&](CopyStep s, const fs::path&) {
                if (s == CopyStep::FileMade) written = true;
                if (s == CopyStep::FileRecorded && row.roomTakenMeanwhile) {
                    // Another program takes all but a tenth of the copy.
                    struct statvfs fs {};
                    ::statvfs(out.c_str(), &fs);
                    const double left = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
                    writeBytes(out / "other.bin", std::string(static_cast<std::size_t>(left - size / 10), 'o'));
                }
            });
            Connection program(src, OpenMode::MustExist);
            Committer other(src, tool);
            if (!other.started()) return "python3 could not be started";
            for (int i = 0; i < 5000 && program.scalar("SELECT count(*) FROM Probe").toInt64() < 20; ++i)
                ::usleep(1000);
            const long long before = program.scalar("SELECT count(*) FROM Probe").toInt64();
            std::string refusal;
            bool diskFull = false;
            std::optional<velt::testsupport::FailingWrites> failing;
            if (row.writesFail) failing.emplace(out, static_cast<std::uintmax_t>(size / 2), row.writesFail);
            try {
                copyDatabaseTo(src, out / "copy.db");
            } catch (const DbError& e) {
                refusal = e.what();
                diskFull = e.isDiskFull();
            } catch (const std::exception& e) {
                refusal = e.what();
            }
            const int failedWrites = failing ? failing->failed() : 0;
            failing.reset();
            const long long after = program.scalar("SELECT count(*) FROM Probe").toInt64();
            std::string problems;
            if (!other.stop()) problems += "the other program failed; ";
            if (row.writesFail && failedWrites == 0) problems += "no write of the copy failed; ";
            std::set<std::string> expected = row.refusal ? std::set<std::string>{} : std::set<std::string>{"copy.db"};
            if (row.temporaryBeside) expected.insert("tmp");
            if (row.roomTakenMeanwhile) expected.insert("other.bin");
            if (namesIn(out) != expected) problems += "the copy's folder holds " + listed(namesIn(out)) + "; ";
            if (!namesIn(tmp).empty()) problems += "the temporary folder holds " + listed(namesIn(tmp)) + "; ";
            for (const std::string& name : namesIn(beside))
                if (name.rfind("velt21.db", 0) != 0 || name.find("__") != std::string::npos)
                    problems += "left beside the source: " + name + "; ";
            if (recorded() != "") problems += "the record lists " + recorded() + "; ";
            if (!row.refusal) {
                if (!refusal.empty()) return problems + "refused: " + refusal;
                return problems + copyProblems(out / "copy.db", row.shape, before, after);
            }
            if (refusal.find(row.refusal) == std::string::npos || refusal.find(" MB") == std::string::npos || !diskFull)
                problems += "not refused as a full disk with how much is needed: " + refusal + "; ";
            if (refusal.find("다른 프로그램") != std::string::npos && row.writesFail == EDQUOT)
                problems += "a quota said as room another program took: " + refusal + "; ";
            if (written && !row.roomTakenMeanwhile && !row.writesFail)
                problems += "the copy's file was made before the refusal; ";
            return problems;
        });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

namespace {

constexpr SourceShape kFreePages{20000, 400, 5};
// Rows of about half a page (an abstract's size): one row a page.
constexpr SourceShape kHalfPageRows{3000, 2100, 1};
constexpr const char* kNoRoom = "저장할 폴더의 디스크 공간이 부족합니다.\n복사본에 약 ";
constexpr const char* kRoomTaken = "가 필요한데 복사하는 동안 다른 프로그램이 공간을 써서 모자랐습니다.";
// The user's own space (a quota) ran out: the platform's sentence for it.
constexpr const char* kQuotaUsed = "가 필요한데 이 사용자가 쓸 수 있는 디스크 공간을 모두 썼습니다.";

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Rooms, SaveAsRoomTest,
    ::testing::Values(
        SaveAsRoom{"RoomForAboutOneAndAThirdCopies", kFreePages, 1.3, false, false, nullptr},
        SaveAsRoom{"TheTemporaryFolderOnTheCopysFileSystemRoomForOneAndAThirdCopies", kFreePages, 1.3, true, false,
                   nullptr},
        SaveAsRoom{"RoomForEightTenthsOfACopy", kFreePages, 0.8, false, false, kNoRoom},
        SaveAsRoom{"HalfPageRowsLessRoomThanTheCopyMoreThanTheEarlierReckoning", kHalfPageRows, 0.8, false, false,
                   kNoRoom},
        SaveAsRoom{"HalfPageRowsRoomForOneAndAFiftiethCopies", kHalfPageRows, 1.05, false, false, nullptr},
        SaveAsRoom{"TheRoomTakenByAnotherProgramWhileTheCopyIsWritten", kFreePages, 1.3, false, true, kRoomTaken},
        // Room on the disk as counted, and then no room for the copy's writes halfway.
        SaveAsRoom{"TheDiskFullInsideTheCopy", kFreePages, 1.3, false, false, kRoomTaken, ENOSPC},
        SaveAsRoom{"TheUsersQuotaFullInsideTheCopy", kFreePages, 1.3, false, false, kQuotaUsed, EDQUOT}),
    [](const ::testing::TestParamInfo<SaveAsRoom>& info) { return std::string(info.param.name); });

// ---- The clean-up: what a save-as made goes, and nothing else ----

namespace {

using velt::testsupport::killSaveAsAt;

enum class Then { TheNextStart, TheNextSaveAs };

// How the save-as's file is made: without a name until it is recorded, or
// by its name, as where the file system refuses a file without a name.
enum class Made { Unnamed, ByName };

struct Killed {
    CopyStep step;
    Then then;
    Made made;
};

// Whether the file system of `folder` makes a file without a name.
bool makesUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

class SaveAsKilledTest : public CompactionTest, public ::testing::WithParamInterface<Killed> {
protected:
    void TearDown() override {
        velt::db::detail::setUnnamedFilesRefused(false);
        CompactionTest::TearDown();
    }
};

// A save-as killed at a step, or inside the copy once its file holds
// bytes, leaves its files; the next start's clean-up, or the next save-as
// into that folder (under the same name), removes every one of them and
// nothing else: a user's empty file and a user's database named as a
// save-as's files are, and another program's live database in WAL mode
// under such a name, held in a write transaction. A save-as killed before
// its file is recorded, where the file is made without a name, leaves
// nothing at all. A save-as killed once its copy had its name leaves the
// copy whole.
TEST_P(SaveAsKilledTest, WhatItLeftGoesAtTheNextStartOrSaveAs) {
    const Killed row = GetParam();
    const SourceShape shape{20000, 400, 5};  // some 10 MB: the copy is written in parts
    const fs::path src = dir / "src" / "velt21.db", out = dir / "out";
    fs::create_directory(src.parent_path());
    fs::create_directory(out);
    if (row.made == Made::Unnamed && !makesUnnamedFiles(out))
        GTEST_SKIP() << "the file system of " << out << " makes no file without a name (O_TMPFILE)";
    velt::db::detail::setUnnamedFilesRefused(row.made == Made::ByName);
    makeSource(src, shape);
    const std::string database = readBytes(db);
    writeBytes(out / "notes__", "");
    writeBytes(out / "x.db.1a2b3c4d__", database);
    velt::testsupport::OtherToolHolding other(out / "live.db.0a1b2c3d__", home.path(),
                                              velt::testsupport::kLiveWalDatabaseBegin,
                                              velt::testsupport::kLiveWalDatabaseEnd);
    ASSERT_TRUE(other.ready()) << "python3 could not hold the file";
    const std::set<std::string> planted = namesIn(out);

    ASSERT_EQ(killSaveAsAt(row.step, src, out / "x.db"), "");
    const std::set<std::string> left = namesIn(out);
    std::set<std::string> scratch;
    for (const std::string& name : left)
        if (!planted.count(name)) scratch.insert(name);
    if (row.step == CopyStep::FileMade) {
        EXPECT_EQ(scratch, std::set<std::string>{}) << "a file without a name goes with its process";
        EXPECT_EQ(recorded(), "");
    } else {
        ASSERT_FALSE(scratch.empty()) << "the killed save-as left nothing: " << listed(left);
        ASSERT_NE(recorded(), "");
    }
    if (row.step == CopyStep::Checking) {
        EXPECT_EQ(scratch.size(), 3u) << "the check's log and index: " << listed(left);
    }

    std::set<std::string> expected = planted;
    if (row.step == CopyStep::Named) expected.insert("x.db");
    if (row.then == Then::TheNextStart) {
        removeInterruptedSaveAs();
    } else {
        const std::string name = row.step == CopyStep::Named ? "second.db" : "x.db";
        ASSERT_NO_THROW(copyDatabaseTo(src, out / name));
        expected.insert(name);
    }
    EXPECT_EQ(namesIn(out), expected);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(readBytes(out / "x.db.1a2b3c4d__"), database);
    EXPECT_EQ(readBytes(out / "notes__"), "");
    ASSERT_TRUE(other.finish()) << "the other program's commit failed";
    EXPECT_EQ(Connection(out / "live.db.0a1b2c3d__", OpenMode::MustExist).scalar("SELECT count(*) FROM t"),
              Variant(200));
    // The source's own log and index stay where the killed save-as read it.
    for (const std::string& name : namesIn(src.parent_path()))
        EXPECT_TRUE(name == "velt21.db" || name == "velt21.db-wal" || name == "velt21.db-shm") << name;
    for (const std::string copy : {"x.db", "second.db"}) {
        if (expected.count(copy)) {
            EXPECT_EQ(copyProblems(out / copy, shape, 0, 0), "") << copy;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KilledWhen, SaveAsKilledTest, ::testing::ValuesIn([] {
                             std::vector<Killed> rows;
                             for (const Made made : {Made::Unnamed, Made::ByName})
                                 for (const CopyStep step :
                                      {CopyStep::FileMade, CopyStep::FileRecorded, CopyStep::Copying, CopyStep::Copied,
                                       CopyStep::Checking, CopyStep::Verified, CopyStep::BeforeRename, CopyStep::Named})
                                     // By its name, a file killed before its inode was recorded
                                     // stays (WhatTheRecordCannotTellStays).
                                     if (made == Made::Unnamed || step != CopyStep::FileMade)
                                         for (const Then then : {Then::TheNextStart, Then::TheNextSaveAs})
                                             rows.push_back({step, then, made});
                             return rows;
                         }()),
                         [](const ::testing::TestParamInfo<Killed>& info) {
                             return std::string(info.param.made == Made::Unnamed ? "Unnamed_" : "ByName_") +
                                    stepName(info.param.step) +
                                    (info.param.then == Then::TheNextStart ? "_TheNextStart" : "_TheNextSaveAs");
                         });

// Where the record cannot tell, nothing is removed: the record lost or cut
// short, a user's file put at a recorded name (another file), a save-as
// killed between making its file by its name and recording the inode (an
// empty file; where the file system refuses a file without a name).
TEST_F(CompactionTest, WhatTheRecordCannotTellStays) {
    const SourceShape shape{20000, 400, 5};
    const fs::path src = dir / "src" / "velt21.db";
    fs::create_directory(src.parent_path());
    makeSource(src, shape);
    const std::string database = readBytes(db);
    const struct {
        const char* name;
        CopyStep killedAt;
        std::function<void(const fs::path& left, const fs::path& record)> then;  // what happens next
        bool byName = false;                                                     // the file made by its name
    } cases[] = {
        {"the record removed", CopyStep::Copied, [](const fs::path&, const fs::path& record) { fs::remove(record); }},
        {"the record emptied", CopyStep::Copied,
         [](const fs::path&, const fs::path& record) { writeBytes(record, ""); }},
        {"the record cut short, as by a kill while it was written", CopyStep::Copied,
         [](const fs::path&, const fs::path& record) {
             const std::string line = readBytes(record);
             writeBytes(record, line.substr(0, line.size() - 4));
         }},
        {"a user's file put at the recorded name", CopyStep::Copied,
         [&](const fs::path& left, const fs::path&) {
             fs::remove(left);
             writeBytes(left, database);
         }},
        {"killed before the inode was recorded", CopyStep::FileMade, [](const fs::path&, const fs::path&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / ("out-" + std::to_string(&c - cases));
        fs::create_directory(out);
        velt::db::detail::setUnnamedFilesRefused(c.byName);
        const std::string killed = killSaveAsAt(c.killedAt, src, out / "first.db");
        velt::db::detail::setUnnamedFilesRefused(false);
        ASSERT_EQ(killed, "");
        const std::set<std::string> left = namesIn(out);
        ASSERT_EQ(left.size(), 1u) << listed(left);
        const fs::path leftFile = out / *left.begin();
        c.then(leftFile, home / "SaveAsFiles.dat");
        const std::string bytes = readBytes(leftFile);

        removeInterruptedSaveAs();
        ASSERT_NO_THROW(copyDatabaseTo(src, out / "first.db")) << "the name is free";
        removeInterruptedSaveAs();
        std::set<std::string> expected = left;
        expected.insert("first.db");
        EXPECT_EQ(namesIn(out), expected);
        EXPECT_EQ(readBytes(leftFile), bytes);
        EXPECT_EQ(recorded(), "") << "its line is dropped, never acted on";
    }
}

// What a save-as did not make stays, whatever its name and content: a
// user's database named as the earlier save-as's files were, an empty
// file, a link, a folder, and another program's live database in WAL mode
// under such a name, held in a write transaction (all its rows are there
// after it commits and closes). Through the clean-up and a save-as into
// that folder.
TEST_F(CompactionTest, WhatASaveAsDidNotMakeStays) {
    enum class Kind { Database, Empty, Text, Folder, LinkToDatabase };
    const struct {
        const char* name;
        Kind kind;
    } planted[] = {
        {"x__", Kind::Database},
        {"x.db__pages", Kind::Database},
        {"copy.db__", Kind::Database},
        {"copy.db__-journal", Kind::Text},
        {"copy.db.0a1b2c3d__", Kind::Database},
        {"copy.db.0a1b2c3d__-wal", Kind::Text},
        {"copy.db.0a1b2c3d__pages", Kind::Database},
        {"gone.db__-journal", Kind::Text},
        {"e__", Kind::Empty},
        {"session-state__", Kind::Empty},
        {"notes__", Kind::Text},
        {"folder__", Kind::Folder},
        {"link__", Kind::LinkToDatabase},
    };
    const std::string database = readBytes(db);
    for (const auto& p : planted) {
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
    const auto before = dir.snapshot();
    const fs::path live = dir / "live__";
    velt::testsupport::OtherToolHolding other(live, home.path(), velt::testsupport::kLiveWalDatabaseBegin,
                                              velt::testsupport::kLiveWalDatabaseEnd);
    ASSERT_TRUE(other.ready()) << "python3 could not hold the file";

    removeInterruptedSaveAs();
    ASSERT_NO_THROW(copyDatabaseTo(db, dir / "saved.db"));
    removeInterruptedSaveAs();
    for (const char* name : {"live__", "live__-wal", "live__-shm"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
    ASSERT_TRUE(other.finish()) << "the other program's commit failed";

    auto after = dir.snapshot();
    for (const char* name : {"saved.db", "live__", "live__-wal", "live__-shm"}) after.erase(name);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Connection(live, OpenMode::MustExist).scalar("SELECT count(*) FROM t"), Variant(200));
}

// Another program's save-as under way in the same folder (here stopped
// once its copy is written: only its hold keeps its file) keeps its file
// through this program's save-as and clean-up. Two save-as runs to one
// name: the first to name its copy makes it, the other says the file is
// there and leaves nothing.
TEST_F(CompactionTest, ASaveAsUnderWayInAnotherProgramKeepsItsFiles) {
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        setCopyHook([&](CopyStep s, const fs::path&) {
            if (s != CopyStep::Copied) return;
            char c = 0;
            if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(4);
        });
        try {
            copyDatabaseTo(db, dir / "first.db");
        } catch (const DbError& e) {
            ::_exit(std::string(e.what()).find("같은 이름의 파일이 이미 있습니다") == 0 ? 2 : 1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::set<std::string> itsFiles = dir.files();
    ASSERT_EQ(itsFiles.size(), 2u) << listed(itsFiles);

    EXPECT_NO_THROW(copyDatabaseTo(db, dir / "second.db"));
    removeInterruptedSaveAs();
    for (const std::string& name : itsFiles) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_NO_THROW(copyDatabaseTo(db, dir / "first.db")) << "its copy is not named yet";

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "it should say the file is there: " << status;
    ::close(ready[0]);
    ::close(go[1]);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "first.db", "second.db"}));
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(Connection(dir / "first.db", OpenMode::MustExist).scalar("PRAGMA integrity_check"), Variant("ok"));
}

// A copy may take any name, those of the earlier save-as's files too: it is
// the user's, and no clean-up takes it for a save-as's file.
TEST_F(CompactionTest, ACopyNamedAsASaveAsFileIsTheUsers) {
    const std::string content = contentOf(db);
    const std::set<std::string> names = {"saved.db__", "saved.db.0a1b2c3d__", "saved.db__pages"};
    for (const std::string& name : names) ASSERT_NO_THROW(copyDatabaseTo(db, dir / name)) << name;
    removeInterruptedSaveAs();
    ASSERT_NO_THROW(copyDatabaseTo(db, dir / "saved.db"));
    std::set<std::string> expected = names;
    expected.insert({"velt21.db", "saved.db"});
    EXPECT_EQ(dir.files(), expected);
    for (const std::string& name : names) EXPECT_EQ(contentOf(dir / name), content) << name;
}

namespace {

// A name of exactly `bytes` bytes ending in ".db": Korean syllables (three
// bytes each), padded with ASCII letters.
std::string koreanName(std::size_t bytes) {
    std::string name;
    while (name.size() + 3 + 3 <= bytes) name += "분";
    while (name.size() + 3 < bytes) name += 'a';
    return name + ".db";
}

}  // namespace

// Names as long as a file dialog gives (a name of up to 255 bytes, and one
// the dialog's ".db" took past that): the copy is made, whole, and the
// program writes it with its log beside it; or the save-as is refused
// before anything is written, saying the name chosen is too long and by
// how much. The copy's name leaves room for its side files: "-wal" of a
// file with a log, "-journal" of one without (which its switch to a log
// writes too). Nothing else is left either way.
TEST_F(CompactionTest, ALongNameIsSavedOrRefusedSayingByHowMuch) {
    const struct {
        std::size_t bytes;
        bool withLog;           // the source is written with a log (the programs' files are)
        std::size_t tooLongBy;  // 0: the copy is made
    } rows[] = {
        {230, true, 0}, {241, true, 0}, {244, true, 0}, {246, true, 0},  {250, true, 0},  {251, true, 0},
        {252, true, 1}, {255, true, 4}, {258, true, 7}, {247, false, 0}, {248, false, 1}, {250, false, 3},
    };
    const fs::path rollback = dir / "rollback.db";
    fs::copy_file(db, rollback);
    {
        Connection conn(rollback, OpenMode::MustExist);
        conn.execute("PRAGMA journal_mode=DELETE");
    }
    ASSERT_EQ(readBytes(rollback).substr(18, 2), std::string("\x01\x01", 2)) << "a file without a log";
    for (const auto& row : rows) {
        const std::string name = koreanName(row.bytes);
        ASSERT_EQ(name.size(), row.bytes);
        SCOPED_TRACE(std::to_string(row.bytes) + (row.withLog ? " bytes" : " bytes, a file without a log"));
        const fs::path out = dir / ("out-" + std::to_string(&row - rows));
        fs::create_directory(out);
        const fs::path source = row.withLog ? db : rollback;
        const std::string content = contentOf(db);  // the same: a connection of the programs would give it a log
        bool written = false;
        setCopyHook([&](CopyStep s, const fs::path&) { written = written || s == CopyStep::FileMade; });
        std::string refusal;
        try {
            copyDatabaseTo(source, out / name);
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        setCopyHook({});
        EXPECT_EQ(recorded(), "");
        EXPECT_EQ(readBytes(rollback).substr(18, 2), std::string("\x01\x01", 2)) << "the source is only read";
        if (row.tooLongBy == 0) {
            ASSERT_EQ(refusal, "");
            EXPECT_EQ(namesIn(out), std::set<std::string>{name});
            EXPECT_EQ(contentOf(out / name), content);
            Connection copy(out / name, OpenMode::MustExist);
            EXPECT_EQ(copy.scalar("PRAGMA integrity_check"), Variant("ok"));
            EXPECT_EQ(copy.scalar("PRAGMA journal_mode"), Variant("wal"));
            EXPECT_EQ(copy.execute("INSERT INTO TempTb VALUES ('written', 1)"), 1) << "written beside its long name";
            continue;
        }
        const std::size_t longest = row.withLog ? 251 : 247;
        EXPECT_EQ(refusal, "파일 이름이 너무 깁니다.\n고른 이름은 " + std::to_string(row.bytes) +
                               "바이트인데 이 폴더에서는 " + std::to_string(longest) + "바이트까지 쓸 수 있어 " +
                               std::to_string(row.tooLongBy) +
                               "바이트 깁니다.\n(데이터베이스 옆의 로그 파일은 이름이 더 깁니다. 한글은 한 글자가 "
                               "3바이트입니다.)\n(" +
                               (out / name).string() + ")");
        EXPECT_FALSE(written) << "refused after the copy's file was made";
        EXPECT_EQ(namesIn(out), std::set<std::string>{});
    }
}

// A save-as killed the moment its first file appears in the copy's folder,
// as a watcher of the folder would kill it (no step of its own), forty
// times: where the file is made without a name, it has its line in the
// record by then, and the next start's clean-up leaves nothing of any of
// them but the copies that were made whole before the kill came.
TEST_F(CompactionTest, ASaveAsKilledAsSoonAsItsFileAppearsLeavesNothing) {
    const fs::path out = dir / "out";
    fs::create_directory(out);
    if (!makesUnnamedFiles(out)) GTEST_SKIP() << "the file system of " << out << " makes no file without a name";
    std::set<std::string> made;
    for (int run = 0; run < 40; ++run) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_CREATE | IN_MOVED_TO), 0);
        const std::string name = "copy-" + std::to_string(run) + ".db";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                copyDatabaseTo(db, out / name);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        pollfd event{watch, POLLIN, 0};
        const int seen = ::poll(&event, 1, 30000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(watch);
        ASSERT_EQ(seen, 1) << "no file appeared";
        if (fs::exists(out / name)) made.insert(name);
    }
    removeInterruptedSaveAs();
    EXPECT_EQ(namesIn(out), made);
    EXPECT_EQ(recorded(), "");
    for (const std::string& name : made)
        EXPECT_EQ(Connection(out / name, OpenMode::MustExist).scalar("PRAGMA integrity_check"), Variant("ok")) << name;
}

// A source whose index no longer agrees with its rows (a damage of its own,
// here one key of the index changed on the disk, the tree still in order)
// is copied as it is, as a copy of the file would be: the copy's check
// reads every page of every tree, and an index's agreement with its rows
// is as the source has it. The copy is the source's state, damage and all.
TEST_F(CompactionTest, ASourceWhoseIndexDisagreesWithItsRowsIsCopiedAsItIs) {
    const fs::path damaged = dir / "damaged.db";
    long long root = 0, pageSize = 0;
    {
        Connection conn(damaged);
        conn.executeScript("CREATE TABLE t (k TEXT); CREATE INDEX t_k ON t (k);");
        for (int i = 0; i < 100; ++i) conn.execute("INSERT INTO t VALUES (?)", {"key" + std::to_string(1000 + i)});
        root = conn.scalar("SELECT rootpage FROM sqlite_schema WHERE name = 't_k'").toInt64();
        pageSize = conn.scalar("PRAGMA page_size").toInt64();
    }
    std::string bytes = readBytes(damaged);
    ASSERT_EQ(bytes.size() % static_cast<std::size_t>(pageSize), 0u) << "every commit in the file";
    const std::size_t page = static_cast<std::size_t>((root - 1) * pageSize);
    const std::size_t key = bytes.find("key1099", page);
    ASSERT_LT(key, page + static_cast<std::size_t>(pageSize)) << "the index's last key on its one page";
    bytes[key + 6] = 'z';  // still the last in order
    writeBytes(damaged, bytes);
    const std::string damage = Connection(damaged, OpenMode::MustExist).scalar("PRAGMA integrity_check").toString();
    ASSERT_NE(damage, "ok");
    ASSERT_EQ(Connection(damaged, OpenMode::MustExist).scalar("PRAGMA quick_check"), Variant("ok"));

    ASSERT_NO_THROW(copyDatabaseTo(damaged, dir / "copy.db"));
    Connection copy(dir / "copy.db", OpenMode::MustExist);
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check").toString(), damage);
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM t"), Variant(100));
}
