/*
 * Checks the registry that maps data source names to database files, kept as a text file in the
 * folder VELT_HOME names. The fixture points that variable at a temporary folder before each test
 * and restores it afterwards, so a test starts with no entries and leaves the user's own registry
 * alone. The tests register, find and remove names through free functions, and some then read the
 * file's bytes or the folder's listing to see what was really written. The last two bring in
 * threads: writers sharing one registry, and a pin that overrides a name on one thread.
 */
#include "platform/db/DataSourceRegistry.h"

#include "TempFolder.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace velt::db;
using velt::db::test::readBytes;
using velt::db::test::TempFolder;

namespace {

class DataSourceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because the pointer from getenv may no longer hold the old
        // value after setenv.
        if (const char* old = std::getenv("VELT_HOME")) m_oldHome = old;
        ::setenv("VELT_HOME", home.path().c_str(), 1);
    }
    void TearDown() override {
        // Unset and empty are different states: a variable that did not exist before is removed
        // again, not left as an empty string.
        if (m_oldHome)
            ::setenv("VELT_HOME", m_oldHome->c_str(), 1);
        else
            ::unsetenv("VELT_HOME");
    }
    TempFolder home;

private:
    std::optional<std::string> m_oldHome;
};

}  // namespace

TEST_F(DataSourceRegistryTest, RegisterFindAndOverwrite) {
    EXPECT_FALSE(findDataSource("velt2"));
    registerDataSource("velt2", home / "velt21.db");
    EXPECT_EQ(dataSourcePath("velt2"), home / "velt21.db");
    EXPECT_EQ(findDataSource("VELT2"), home / "velt21.db") << "names ignore ASCII case, as DSNs do";

    registerDataSource("other", "/data/other.db");
    // Differs from the first name only in case, so it replaces that entry along with its spelling.
    // The Korean letters and the space in the path must come back unchanged.
    registerDataSource("Velt2", home / "분석" / "새 파일.db");
    EXPECT_EQ(dataSourcePath("velt2"), home / "분석" / "새 파일.db");
    EXPECT_EQ(dataSourcePath("other"), "/data/other.db");

    std::string text = readBytes(dataSourceRegistryFile());
    EXPECT_EQ(text.find("velt2="), std::string::npos) << "the overwritten entry is gone:\n" << text;
    EXPECT_NE(text.find("Velt2="), std::string::npos) << text;
}

TEST_F(DataSourceRegistryTest, MissingNameIsAClearError) {
    registerDataSource("velt2", "/x/velt21.db");
    EXPECT_FALSE(findDataSource("velt3"));
    try {
        dataSourcePath("velt3");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "Data source name not found: velt3");
    }
}

TEST_F(DataSourceRegistryTest, RemoveDropsOnlyThatName) {
    registerDataSource("a", "/x/a.db");
    registerDataSource("b", "/x/b.db");
    EXPECT_TRUE(removeDataSource("A"));
    // The first removal matched "a" through "A", so nothing is left and the result is false.
    EXPECT_FALSE(removeDataSource("a"));
    EXPECT_FALSE(findDataSource("a"));
    EXPECT_EQ(dataSourcePath("b"), "/x/b.db");
}

TEST_F(DataSourceRegistryTest, RelativePathIsStoredAbsolute) {
    std::filesystem::path before = std::filesystem::current_path();
    // The working folder is changed back before the lookup, so a path resolved only when read
    // would name a different file.
    std::filesystem::current_path(home.path());
    registerDataSource("velt2", "velt21.db");
    std::filesystem::current_path(before);
    EXPECT_EQ(dataSourcePath("velt2"), home / "velt21.db");
}

TEST_F(DataSourceRegistryTest, RefusesNamesThatWouldBreakTheFile) {
    registerDataSource("velt2", "/x/velt21.db");
    std::string before = readBytes(dataSourceRegistryFile());
    // In a file of name=path lines these could not be read back as written: "a\nb=/etc", for one,
    // would add a second entry named b.
    for (const char* bad : {"", " velt2", "velt2 ", "a=b", "[DataSources]", "a;b", "a\nb=/etc"}) {
        EXPECT_THROW(registerDataSource(bad, "/x/y.db"), DbError) << '"' << bad << '"';
    }
    EXPECT_THROW(registerDataSource("velt2", "/x/two\nlines.db"), DbError);
    EXPECT_EQ(readBytes(dataSourceRegistryFile()), before);
}

TEST_F(DataSourceRegistryTest, LookupDoesNotCreateTheFile) {
    EXPECT_FALSE(findDataSource("velt2"));
    EXPECT_FALSE(removeDataSource("velt2"));
    EXPECT_FALSE(std::filesystem::exists(dataSourceRegistryFile()));
}

TEST_F(DataSourceRegistryTest, ConcurrentWritersLoseNoEntry) {
    // 8 threads with 15 names each make 120 distinct entries. A writer that saved a stale copy of
    // the file would drop another's entry, which the lookups after the join would show.
    constexpr int kThreads = 8, kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                std::string name = "src" + std::to_string(t) + "_" + std::to_string(i);
                registerDataSource(name, "/db/" + name + ".db");
                // Readers meanwhile always see a whole file.
                EXPECT_TRUE(findDataSource(name).has_value()) << name;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            std::string name = "src" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(findDataSource(name), std::filesystem::path("/db/" + name + ".db"));
        }
    // Only the registry and its lock file: no temporary file is left behind.
    EXPECT_EQ(home.files(), (std::set<std::string>{"datasources.ini", "datasources.ini.lock"}));
}

// A thread that pins the name (a search job on the file it began on) finds
// the pinned file whatever the registry says meanwhile; other threads, and
// the thread once the pin is gone, find the registered one. Pins nest; an
// empty one pins nothing.
TEST_F(DataSourceRegistryTest, APinnedNameGivesThePinnedFileOnItsThreadOnly) {
    registerDataSource("velt2", home / "one.db");
    {
        const DataSourcePin pin("VELT2", home / "two.db");
        EXPECT_EQ(dataSourcePath("velt2"), home / "two.db");
        // Registering under a pin still changes the file; only this thread's lookups keep giving
        // two.db.
        registerDataSource("velt2", home / "three.db");
        EXPECT_EQ(findDataSource("velt2"), home / "two.db");
        EXPECT_EQ(pinnedDataSource("velt2"), home / "two.db");
        std::optional<std::filesystem::path> elsewhere;
        std::thread([&] { elsewhere = findDataSource("velt2"); }).join();
        EXPECT_EQ(elsewhere, home / "three.db") << "another thread";
        {
            const DataSourcePin inner("velt2", home / "four.db");
            EXPECT_EQ(findDataSource("velt2"), home / "four.db");
            // The newest pin is empty, so the lookup falls through to four.db. At the brace both
            // pins go, and two.db shows again.
            const DataSourcePin none("velt2", {});
            EXPECT_EQ(findDataSource("velt2"), home / "four.db") << "an empty pin pins nothing";
        }
        EXPECT_EQ(findDataSource("velt2"), home / "two.db");
        EXPECT_FALSE(findDataSource("other")) << "only the name pinned";
    }
    EXPECT_EQ(findDataSource("velt2"), home / "three.db");
    EXPECT_FALSE(pinnedDataSource("velt2"));
}
