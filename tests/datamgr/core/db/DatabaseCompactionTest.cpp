/*
 * Runs three compaction entry points through one set of parameterized tests. The fixture fills a
 * database with bulky rows and deletes nearly all of them, so that a real compaction must shrink
 * the file. Each test then calls the method under test on a path and judges it by file sizes, the
 * surviving rows and what else lies in the folder. The last test goes without that fixture and
 * calls one entry point while a second connection in the same process stays open.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/db/DatabaseCompaction.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Subjects.h"
#include "platform/db/DatabaseFiles.h"
#include "tests/support/OtherTool.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

using CompactMethod = std::function<void(const std::string&, const std::string&)>;

struct MethodCase {
    const char* name;
    // The name given here becomes the end of the test's name, so it must be unique and made of
    // letters, digits or underscores.
    CompactMethod method;
};

// A file that cannot be opened gives an empty string, not an error, so a comparison proves
// something only when the expected bytes are not empty.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path tempOf(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    // Appends to the file name itself, so "a.db" gives "a.db__" beside it; /= would name an entry
    // inside "a.db".
    temp += "__";
    return temp;
}

class CompactionTest : public MergeTest, public ::testing::WithParamInterface<MethodCase> {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        const std::int32_t s = addSubject("주제", 1);
        const std::string filler(2000, 'x');
        // 400 abstracts of 2000 characters make about 800,000 bytes. SQLite's DELETE normally
        // leaves the freed pages in the file, and those are what compaction can give back.
        for (int i = 0; i < 400; ++i)
            addPatent(s, s, "KR-" + std::to_string(i), {{"abstract", filler}, {"title", "제목 " + std::to_string(i)}});
        db().execute("DELETE FROM ApplMain WHERE appl_num <> 'KR-7'");
        closeTestConnection();
    }

    void compact(const std::string& path) { GetParam().method(path, ";pwd=tarvoqe!"); }
};

TEST_P(CompactionTest, ReplacesTheFileWithASmallerOneOfTheSameContent) {
    const auto sizeBefore = std::filesystem::file_size(dbPath());

    compact(dbPath().string());

    EXPECT_TRUE(std::filesystem::exists(dbPath()));
    EXPECT_FALSE(std::filesystem::exists(tempOf(dbPath())));
    EXPECT_LT(std::filesystem::file_size(dbPath()), sizeBefore);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), 1);
    EXPECT_EQ(value("SELECT title FROM ApplMain WHERE appl_num = 'KR-7'").toString(), "제목 7");
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = 2").toString(), "주제");
    // The password is never shown.
    EXPECT_TRUE(m_script.messages().empty());
}

// A file named as the copy an earlier way of compacting made beside the
// file is the user's: it stays.
TEST_P(CompactionTest, AFileNamedAsTheEarlierWaysCopyStays) {
    {
        // The inner block closes the stream, so the text is on disk before the compaction runs.
        std::ofstream own(tempOf(dbPath()), std::ios::binary);
        own << "the user's";
    }
    compact(dbPath().string());
    EXPECT_EQ(bytesOf(tempOf(dbPath())), "the user's");
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), 1);
}

// Another program that has the file open (Python's sqlite3, a process of
// its own) keeps it as it is: nothing is compacted and nothing said; once
// it has closed the file, the next compaction compacts it.
TEST_P(CompactionTest, AFileAnotherProgramHasOpenIsLeftForALaterEnd) {
    const auto sizeBefore = std::filesystem::file_size(dbPath());
    {
        velt::testsupport::OtherToolHolding other(dbPath(), home().home(),
                                                  "db.execute('SELECT count(*) FROM ApplMain').fetchone()",
                                                  "assert db.execute('SELECT count(*) FROM ApplMain').fetchone()[0] == 1");
        ASSERT_TRUE(other.ready()) << "python3 could not keep the file open";
        compact(dbPath().string());
        EXPECT_EQ(std::filesystem::file_size(dbPath()), sizeBefore) << "compacted under another program";
        std::error_code ec;
        // Without a log file, file_size sets ec and returns the largest possible value, so the
        // check below takes 0 in that case.
        const auto log = std::filesystem::file_size(velt::db::databaseSideFile(dbPath(), "-wal"), ec);
        EXPECT_LT(ec ? 0 : log, sizeBefore / 2) << "a compaction's log stays beside the file";
        EXPECT_TRUE(other.finish());
    }
    // The block above has ended, so the other program's hold is over and the same call must now
    // shrink the file.
    compact(dbPath().string());
    EXPECT_LT(std::filesystem::file_size(dbPath()), sizeBefore);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), 1);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_P(CompactionTest, TheThreadsOwnConnectionStaysOpenAndWorksOn) {
    EnsureDatabase();
    ASSERT_TRUE(gConn && gConn->isOpen());

    compact(dbPath().string());

    ASSERT_TRUE(gConn && gConn->isOpen());
    EXPECT_EQ(CountSubjectPatents(2), 1);
    // The read before this shows the surviving row; the insert shows that the connection can still
    // write, with 1 as the affected row count.
    EXPECT_EQ(gConn->execute("INSERT INTO TempTb(col_str) VALUES ('after')"), 1);
}

TEST_P(CompactionTest, FailureLeavesTheOriginalUntouched) {
    const std::filesystem::path notADatabase = home().file("notes.db");
    {
        std::ofstream out(notADatabase, std::ios::binary);
        // 4096 letters lack the header that SQLite expects, so the file exists but cannot be read
        // as a database.
        out << std::string(4096, 'n');
    }
    const std::string before = bytesOf(notADatabase);
    EXPECT_ANY_THROW(compact(notADatabase.string()));
    EXPECT_EQ(bytesOf(notADatabase), before);
    EXPECT_FALSE(std::filesystem::exists(tempOf(notADatabase)));

    // A missing path must fail without an empty database being created there.
    EXPECT_ANY_THROW(compact(home().file("missing.db").string()));
    EXPECT_FALSE(std::filesystem::exists(home().file("missing.db")));
}

TEST_P(CompactionTest, PathWithoutAFolderIsTakenFromTheCurrentFolder) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process. EXPECT_NO_THROW catches an exception, so
    // the folder is restored before later tests even when the compaction fails.
    std::filesystem::current_path(home().home());
    EXPECT_NO_THROW(compact(dbPath().filename().string()));
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(tempOf(dbPath())));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, CompactionTest,
                         ::testing::Values(MethodCase{"CompactDB", CompactDB},
                                           MethodCase{"CompactAccessDB", CompactAccessDB},
                                           MethodCase{"CompactMyDB", CompactMyDB}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program may keep the file open and go on writing: the compaction
// happens inside the database, so nothing that program commits is lost.
TEST_F(MergeTest, CompactionKeepsWhatAnotherConnectionWrites) {
    velt::db::Connection other(dbPath(), velt::db::OpenMode::MustExist);
    other.execute("INSERT INTO TempTb(col_str) VALUES ('open elsewhere')");
    EXPECT_NO_THROW(CompactDB(dbPath().string(), ""));
    other.execute("INSERT INTO TempTb(col_str) VALUES ('after the compaction')");
    // One row was written before the compaction and one after it through the same open connection,
    // hence 2.
    EXPECT_EQ(count("SELECT count(*) FROM TempTb"), 2);
    EXPECT_FALSE(std::filesystem::exists(tempOf(dbPath())));
}

}  // namespace
}  // namespace velt::mgr::test
