#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include "datamgr/core/intake/SearchHitStaging.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/Constants.h"
#include "platform/win/Registry.h"
#include "tests/support/AsAnotherUser.h"
#include "tests/support/CheckpointLockHolder.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/SlowDatabaseWrites.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

using velt::db::Variant;
using namespace velt::mgr;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

class OpenDatabaseTest : public velt::testsupport::DataManagerTest {};

TEST_F(OpenDatabaseTest, CurrentLayoutSetsTheFlag) {
    OpenDatabase();
    ASSERT_TRUE(gConn);
    EXPECT_TRUE(gConn->isOpen());
    ASSERT_TRUE(gRs);
    EXPECT_EQ(gblnCurrentDb, -1);
    EXPECT_EQ(gConn->conn().path(), dbPath());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OpenDatabaseTest, OlderLayoutClearsTheFlagWithoutAMessage) {
    ts::makeV20File(home().file("old.db"));
    ts::useAsDataSource(home().file("old.db"));
    OpenDatabase();
    ASSERT_TRUE(gConn);
    EXPECT_TRUE(gConn->isOpen());
    EXPECT_EQ(gblnCurrentDb, 0);
    EXPECT_TRUE(m_script.messages().empty());
    // The connection stays usable.
    EXPECT_EQ(gConn->scalar("SELECT count(*) FROM SubjectAppl"), Variant(0));
}

TEST_F(OpenDatabaseTest, RetryAsksAgainUntilCancel) {
    ts::useAsDataSource(home().file("missing.db"));
    m_script.answers({velt::forms::vbRetry, velt::forms::vbRetry, velt::forms::vbRetry, velt::forms::vbCancel});
    OpenDatabase();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 4u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.prompt, "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!");
        EXPECT_EQ(m.title, "연결 실패");
        EXPECT_EQ(m.icon(), velt::forms::vbCritical);
        EXPECT_EQ(m.buttonSet(), velt::forms::vbRetryCancel);
    }
    // The connection object stays, closed; no record set; nothing was created.
    ASSERT_TRUE(gConn);
    EXPECT_FALSE(gConn->isOpen());
    EXPECT_FALSE(gRs);
    EXPECT_FALSE(std::filesystem::exists(home().file("missing.db")));
}

struct VersionCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
    const char* version;
    std::int16_t outcome;
};

class VersionTest : public velt::testsupport::DataManagerTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, FileLayoutsAreToldApart) {
    const VersionCase& c = GetParam();
    const auto file = home().file("source.db");
    c.make(file);

    ASSERT_FALSE(OpenDatabaseFile(file.string()));
    EXPECT_EQ(gstrSourceVersion, c.version);
    ASSERT_TRUE(gConnSource);
    EXPECT_TRUE(gConnSource->isOpen());
    ASSERT_TRUE(gRsSource);

    std::string version = "before";
    gintDialogResult = -1;
    GetDatabaseVersion(file.string(), version);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(gintDialogResult, c.outcome);
    EXPECT_TRUE(m_script.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VersionTest,
    ::testing::Values(
        VersionCase{"Current", [](const std::filesystem::path& f) { CreateAnalysisDatabase(f); }, "V21", 1},
        VersionCase{"Intermediate", [](const std::filesystem::path& f) { ts::makeV20File(f); }, "V20", -1},
        VersionCase{"Oldest", [](const std::filesystem::path& f) { ts::makeV10File(f); }, "V10", -1},
        VersionCase{"OldestWithApplMainToo", [](const std::filesystem::path& f) { ts::makeV10File(f, true); }, "V10",
                    -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that are no database of any version.
struct BadFileCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
};

class FailedOpenTest : public velt::testsupport::DataManagerTest, public ::testing::WithParamInterface<BadFileCase> {};

// A file that cannot be opened or read, checked after a good one, gives no
// version and the failure outcome: the good file's answer must not stand
// for it (the main program would switch to the bad file).
TEST_P(FailedOpenTest, GivesNoVersionAfterAGoodFile) {
    const auto good = home().file("good.db");
    CreateAnalysisDatabase(good);
    const auto bad = home().file("bad.db");
    if (GetParam().make) GetParam().make(bad);

    std::string version;
    gintDialogResult = -1;
    GetDatabaseVersion(good.string(), version);
    ASSERT_EQ(version, "V21");
    ASSERT_EQ(gintDialogResult, 1);

    version = "before";
    gintDialogResult = -1;
    GetDatabaseVersion(bad.string(), version);
    EXPECT_EQ(version, "");
    EXPECT_EQ(gstrSourceVersion, "");
    EXPECT_EQ(gintDialogResult, -1);
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    const std::string head = "선택된 데이터베이스 파일에 연결할 수 없습니다 !!!\n";
    EXPECT_EQ(shown[0].prompt.rfind(head, 0), 0u) << shown[0].prompt;
    EXPECT_GT(shown[0].prompt.size(), head.size()) << "the reason follows";
    EXPECT_EQ(shown[0].icon(), velt::forms::vbCritical);
    // Nothing was made of a missing path.
    EXPECT_EQ(std::filesystem::exists(bad), GetParam().make != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedOpenTest,
    ::testing::Values(BadFileCase{"Missing", nullptr},
                      BadFileCase{"Text", [](const std::filesystem::path& f) { ts::makeNonDatabaseFile(f); }},
                      BadFileCase{"Empty", [](const std::filesystem::path& f) { std::ofstream(f).flush(); }},
                      BadFileCase{"CutShort",
                                  [](const std::filesystem::path& f) {
                                      CreateAnalysisDatabase(f);
                                      std::filesystem::resize_file(f, 4096);
                                  }},
                      BadFileCase{"Folder",
                                  [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenDatabaseTest, TheHelperGivesTheReasonAndShowsNothing) {
    const std::optional<std::string> reason = OpenDatabaseFile(home().file("nowhere.db").string());
    ASSERT_TRUE(reason);
    EXPECT_FALSE(reason->empty());
    EXPECT_EQ(gstrSourceVersion, "");
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(home().file("nowhere.db")));
}

// A file only looked at, byte for byte as it was, with nothing beside it:
// one of ours (WAL), another program's (rollback journal), an empty file.
TEST_F(OpenDatabaseTest, TellingTheVersionLeavesTheFolderAsItWas) {
    const auto folder = home().file("examined");
    std::filesystem::create_directory(folder);
    CreateAnalysisDatabase(folder / "ours.db");
    ts::makeV20File(folder / "theirs.db");
    velt::db::Connection(folder / "theirs.db").execute("PRAGMA journal_mode=DELETE");
    std::ofstream(folder / "empty.db").flush();
    const auto listing = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return files;
    };
    const auto before = listing();
    ASSERT_EQ(before.size(), 3u);
    for (const char* name : {"ours.db", "theirs.db", "empty.db"}) {
        std::string version;
        GetDatabaseVersion((folder / name).string(), version);
        EXPECT_EQ(listing(), before) << name;
    }
    EXPECT_EQ(m_script.messages().size(), 1u) << "the empty file is no database";
}

// The analysis database on read-only media (a CD, a protected stick): it
// opens for reading, and a write says why it cannot be done.
TEST_F(OpenDatabaseTest, OnReadOnlyMediaTheDatabaseIsReadAndAWriteSaysWhy) {
    const auto media = home().file("media");
    std::filesystem::create_directory(media);
    const auto outcome = ts::runOnPrivateMount(media, 16 << 20, [&]() -> std::string {
        const auto file = media / "velt21.db";
        CreateAnalysisDatabase(file);
        std::int32_t job = 0;
        {
            velt::db::Connection conn(file);
            job = ts::addJob(conn, ts::addSubject(conn, "주제", 1));
        }
        if (!ts::remountReadOnly(media)) return "cannot remount read-only";
        ts::useAsDataSource(file);
        resetModuleState();
        OpenDatabase();
        if (!gConn || !gConn->isOpen()) return "not opened";
        if (gblnCurrentDb != -1) return "layout not read";
        if (gConn->scalar("SELECT count(*) FROM ArcSubjectTree").toInt64() != 2) return "subjects not read";
        std::string msg;
        intake::SearchHit hit;
        hit.applNum = "KR1";
        if (intake::InsertSearchResult(msg, job, hit) != 4) return "the write was not refused";
        // Why and the file in Korean, as the sentence before them.
        if (msg.find(std::string(velt::db::kReadOnlyDatabaseText) + "\n(읽기 전용 매체에 있는 파일: " +
                     file.string() + ")") == std::string::npos)
            return "unclear message: " + msg;
        if (!m_script.messages().empty()) return "a box was shown";
        return "";
    });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

// A new database on a full disk: the failure says so, and neither the
// half-made file nor its WAL and index stay behind.
TEST_F(OpenDatabaseTest, CreatingOnAFullDiskSaysSoAndLeavesNothing) {
    const auto media = home().file("full");
    std::filesystem::create_directory(media);
    // The disk fills up while the tables are made, or only when they are
    // written from the WAL into the file.
    for (const std::size_t size : {std::size_t{96} << 10, std::size_t{2} << 20}) {
        const auto outcome = ts::runOnPrivateMount(media, size, [&]() -> std::string {
            try {
                CreateAnalysisDatabase(media / "velt21.db");
                return "made on a full disk";
            } catch (const velt::db::DbError& e) {
                if (std::string(e.what()).find("disk is full") == std::string::npos)
                    return std::string("unclear message: ") + e.what();
            }
            if (!std::filesystem::is_empty(media)) {
                std::string left;
                for (const auto& e : std::filesystem::directory_iterator(media))
                    left += e.path().filename().string() + " ";
                return "left behind: " + left;
            }
            return "";
        });
        if (outcome.skipped) GTEST_SKIP() << outcome.message;
        EXPECT_EQ(outcome.message, "") << size << " bytes";
    }
}

// Two creators of one new database at once (two programs, or two windows of
// one, given the same new file): the second starts while the first is still
// making its tables, and finishes first. Each works on a new file of its
// own, so neither takes the other's away (the first's rename failed with
// "No such file or directory" when the second removed the new file they
// shared), and the one that finishes last finds the name taken and fails,
// leaving the finished database as it is and nothing of its own behind.
TEST_F(OpenDatabaseTest, TwoCreatorsOfOneNewDatabaseLeaveTheOneFinishedFirstAndNothingElse) {
    const auto folder = home().home() / "both";
    std::filesystem::create_directories(folder);
    const auto file = folder / "new.db";
    std::string second;
    std::string first;
    try {
        CreateAnalysisDatabase(file, {[&](velt::db::Connection& conn) {
                                   conn.execute("CREATE TABLE FirstCreator (x INTEGER)");
                                   try {
                                       CreateAnalysisDatabase(file, {[](velt::db::Connection& other) {
                                                                  other.execute("CREATE TABLE SecondCreator (x INTEGER)");
                                                              }});
                                   } catch (const std::exception& e) {
                                       second = e.what();
                                   }
                               }});
    } catch (const velt::db::DbError& e) {
        first = e.what();
    } catch (const std::exception& e) {
        first = std::string("not a database error: ") + e.what();
    }
    EXPECT_EQ(second, "") << "the second creator finishes first";
    EXPECT_NE(first.find("exists already"), std::string::npos) << first;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"new.db"});
    velt::db::Connection conn(file, velt::db::OpenMode::MustExist);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'SecondCreator'"), Variant(1));
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'FirstCreator'"), Variant(0));
    EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
}

// A new database made in a folder that others may write, where another
// user (nobody) put links at the names of its temporary file, pointing into
// the analyst's private folder: at a private file, at the analyst's other
// database, and at a name not taken there. The links are put at the names
// a creation of this process would once have chosen (the process and a
// count) and, through the test's seam, at the very name chosen just before
// the file is made. The new database is a file of its own under its name,
// made whole, and nothing in the private folder changes; the links stay
// their owner's. Before, the creation opened the link: the database was
// made in the private folder and its name became the link, or the creation
// failed on the analyst's other database.
TEST_F(OpenDatabaseTest, ALinkAtANewDatabasesTemporaryNameIsNeverOpened) {
    if (!ts::canActAsAnotherUser()) GTEST_SKIP() << "another user's links need root, who acts as nobody";
    const auto top = std::filesystem::temp_directory_path() / ("velt_newdb_" + std::to_string(::getpid()));
    std::filesystem::remove_all(top);
    const auto shared = top / "shared";
    const auto own = top / "own";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(own);
    std::filesystem::permissions(top, std::filesystem::perms(0755));
    std::filesystem::permissions(shared, std::filesystem::perms(0777));
    if (const std::string why = ts::folderOutOfAnotherUsersReach(shared.string()); !why.empty()) {
        std::filesystem::remove_all(top);
        GTEST_SKIP() << why;
    }
    std::filesystem::permissions(own, std::filesystem::perms(0700));
    const auto secret = own / "secret.txt";
    const auto otherDb = own / "other.db";
    const auto notThere = own / "planted.db";
    {
        velt::db::Connection other(otherDb, velt::db::OpenMode::CreateIfMissing);
        other.execute("CREATE TABLE Analyst (x INTEGER)");
        other.execute("INSERT INTO Analyst VALUES (7)");
    }
    const auto contentOf = [](const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string otherBytes = contentOf(otherDb);
    const struct {
        const char* what;
        std::filesystem::path linkTo;
    } targets[] = {{"a private file", secret}, {"the analyst's other database", otherDb}, {"a name not taken", notThere}};
    for (const auto& t : targets) {
        for (const bool atTheChosenName : {false, true}) {
            SCOPED_TRACE(std::string(t.what) + (atTheChosenName ? ", at the name chosen" : ", at foreseen names"));
            const auto file = shared / "new.db";
            std::filesystem::remove(file);
            std::ofstream(secret, std::ios::trunc) << "the analyst's own";
            std::filesystem::permissions(secret, std::filesystem::perms(0600));
            std::vector<std::filesystem::path> planted;
            if (!atTheChosenName) {
                for (int n = 1; n <= 200; ++n)
                    planted.push_back(std::filesystem::path(file.string() + ".new-" + std::to_string(::getpid()) + "-" +
                                                            std::to_string(n)));
                ASSERT_EQ(ts::asAnotherUser([&]() -> std::string {
                              for (const auto& name : planted)
                                  if (::symlink(t.linkTo.c_str(), name.c_str()) != 0) return "cannot plant a link";
                              return "";
                          }),
                          "");
            } else {
                std::string said = "the seam did not run";
                velt::mgr::testing::onNewDatabaseName([&](const std::filesystem::path& temp) {
                    if (!planted.empty()) return;
                    planted.push_back(temp);
                    said = ts::asAnotherUser([&]() -> std::string {
                        return ::symlink(t.linkTo.c_str(), temp.c_str()) == 0 ? "" : "cannot plant a link";
                    });
                });
                std::string failure;
                try {
                    CreateAnalysisDatabase(file);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                velt::mgr::testing::onNewDatabaseName({});
                ASSERT_EQ(said, "");
                EXPECT_EQ(failure, "");
            }
            if (!atTheChosenName) {
                try {
                    CreateAnalysisDatabase(file);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the creation failed: " << e.what();
                }
            }
            EXPECT_EQ(contentOf(secret), "the analyst's own");
            struct stat st {};
            ASSERT_EQ(::stat(secret.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_EQ(contentOf(otherDb), otherBytes);
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(notThere)))
                << "the new database was made in the private folder";
            EXPECT_FALSE(std::filesystem::is_symlink(file)) << "the database's name is the other user's link";
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) {
                velt::db::Connection conn(file, velt::db::OpenMode::MustExist);
                EXPECT_EQ(conn.scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(1));
                EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
            }
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(shared)) {
                if (entry.path() == file) continue;
                if (!entry.is_symlink())
                    left.push_back(entry.path().filename().string());
                else if (std::filesystem::read_symlink(entry.path()) != t.linkTo)
                    left.push_back(entry.path().filename().string() + " (a link changed)");
                std::filesystem::remove(entry.path());
            }
            EXPECT_EQ(left, std::vector<std::string>{});
            std::filesystem::remove(notThere);
        }
    }
    std::filesystem::remove_all(top);
}

// A new database's tables go into its file before it gets its name, also
// when a commit of its own (a large table group) is still being checkpointed
// in the background: SQLite would refuse the final checkpoint at once.
TEST_F(OpenDatabaseTest, ANewDatabaseWaitsForTheBackgroundCheckpointOfItsOwnCommit) {
    velt::db::setBackgroundCheckpointPages(200);
    const auto file = home().file("large.db");
    {
        // Slowed from the large commit on: the schema's own commit and its
        // checkpoint come before it. The schema's commit may be checkpointed
        // in the background too: it is copied whole first, so that what the
        // slowed writes show is the large commit's copy. Every connection
        // goes through the slowing layer from the start (passing writes
        // through until they are slowed): a worker that opened the file
        // before the writes were slowed, and whose copy took in the large
        // commit too, copied it unslowed, and no slowed write ever came.
        const ts::SlowDatabaseWrites layer(0, std::chrono::microseconds(0));
        std::optional<ts::SlowDatabaseWrites> slow;
        EXPECT_NO_THROW(CreateAnalysisDatabase(file, {[&](velt::db::Connection& conn) {
                                                  conn.execute("CREATE TABLE Bulk (body BLOB)");
                                                  {
                                                      const velt::db::CheckpointTurn turn(conn.path());
                                                      conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
                                                  }
                                                  slow.emplace(300, std::chrono::milliseconds(2));
                                                  const int before = slow->slowed();
                                                  conn.execute(
                                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                                      "FROM n WHERE i < 400) INSERT INTO Bulk SELECT "
                                                      "randomblob(3000) FROM n");
                                                  // The worker copies now.
                                                  ASSERT_TRUE(slow->waitForWritesBeyond(before));
                                              }}));
    }
    velt::db::setBackgroundCheckpointPages(velt::db::kDefaultBackgroundCheckpointPages);
    EXPECT_FALSE(std::filesystem::exists(velt::db::databaseSideFile(file, "-wal")));
    velt::db::Connection conn(file, velt::db::OpenMode::MustExist);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM Bulk"), Variant(400));
    EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
}

// Another program holds the copy of the database's log and does not end it
// (stopped in a debugger, a suspended session): the first write waits for
// it, gives up, and the user is told once in a box, which comes on the
// window's thread after the write (the write never waits for the user);
// the writes after it go on without a second box.
TEST_F(OpenDatabaseTest, AWriteThatGivesUpOnAHeldLogHasTheUserToldOnceAfterIt) {
    installHeldLogNotice();
    velt::db::setBackgroundCheckpointPages(100);
    velt::db::testing::setLogFoldWaitLimit(std::chrono::milliseconds(300));
    {
        velt::db::Connection writer(dbPath(), velt::db::OpenMode::MustExist);
        writer.execute("CREATE TABLE Bulk (body BLOB)");
        velt::testsupport::CheckpointLockHolder otherProgram(dbPath());
        // A large commit that the other program's held copy keeps in the log.
        writer.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO Bulk SELECT randomblob(3000) FROM n");
        for (int i = 0; i < 3; ++i) {
            velt::db::Transaction tx(writer);
            writer.execute("INSERT INTO Bulk VALUES (x'00')");
            tx.commit();
        }
        EXPECT_TRUE(messageTexts().empty()) << "a write waited for the box";
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(m_script.messages().size(), 1u);
        EXPECT_EQ(m_script.messages()[0].prompt, velt::db::heldLogText(dbPath()));
        EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbExclamation);
    }
    velt::db::setHeldLogNotice({});
    velt::db::testing::setLogFoldWaitLimit(std::chrono::milliseconds(0));
    velt::db::setBackgroundCheckpointPages(velt::db::kDefaultBackgroundCheckpointPages);
}

TEST_F(OpenDatabaseTest, DatabasePasswordIsASettingWithTheOriginalDefault) {
    EXPECT_EQ(databasePassword(), "tarvoqe!");
    velt::win::regSetString(velt::win::kVeltRegistryKey, "DatabasePassword", "other");
    EXPECT_EQ(databasePassword(), "other");
}

}  // namespace
}  // namespace velt::mgr::test
