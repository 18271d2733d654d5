#include "platform/db/FileIdentity.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Names of one file and of others, as the programs meet them: the same
// name, a link to the folder, "dir/../dir", a hard link, a copy, a name
// whose file went away.
TEST(FileIdentity, OneFileByAnyNameAndOnlyOne) {
    TempFolder folder;
    const fs::path team = folder / "team";
    fs::create_directory(team);
    fs::create_directory_symlink(team, folder / "teamlink");
    const fs::path a = team / "a.db";
    write(a, "a");
    write(team / "copy.db", "a");
    fs::create_hard_link(a, team / "hard.db");
    write(team / "moved.db", "m");

    struct Case {
        const char* what;
        fs::path first, second;
        bool same;
    } const cases[] = {
        {"the same name", a, a, true},
        {"a link to its folder", a, folder / "teamlink" / "a.db", true},
        {"dir/../dir", a, team / ".." / "team" / "a.db", true},
        {"a relative name", a, fs::relative(a, fs::current_path()), true},
        {"a hard link", a, team / "hard.db", true},
        {"a copy", a, team / "copy.db", false},
        {"another file", a, team / "moved.db", false},
        {"a name that leads nowhere beside a file", a, team / "gone.db", false},
        {"two names of one place where no file is", team / "gone.db", folder / "teamlink" / "gone.db", true},
        {"two places where no file is", team / "gone.db", team / "other.db", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sameFile(c.first, c.second), c.same);
        EXPECT_EQ(sameFile(c.second, c.first), c.same);
        EXPECT_EQ(fileIdentity(c.first) == fileIdentity(c.second), c.same);
        EXPECT_NE(fileIdentity(c.first), 0u);
    }

    // A file renamed over the name is another file by the same name.
    const std::uint64_t before = fileIdentity(a);
    fs::rename(team / "moved.db", a);
    EXPECT_NE(fileIdentity(a), before);
    EXPECT_TRUE(sameFile(a, folder / "teamlink" / "a.db"));
}

// What the drawing dialog refuses to read: an analysis database and its side
// files, by any name, asked without a descriptor of our own on them (the
// close wrapper of the test programs would stop this test: the connection
// below holds SQLite's locks on the file).
TEST(FileIdentity, DatabasesAndTheirSideFilesAreToldWithoutOpeningThem) {
    TempFolder folder;
    const fs::path db = folder / "a.db";
    Connection conn(db);
    conn.execute("CREATE TABLE t (v)");
    conn.execute("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(fs::exists(db.string() + "-wal"));
    ASSERT_TRUE(fs::exists(db.string() + "-shm"));
    write(folder / "picture.png", "\x89PNG\r\n\x1a\n");
    write(folder / "notes-wal", "a file of its own whose name ends so");
    write(folder / "empty.png", "");
    write(folder / "journal.db-journal", "left by a database gone since");
    fs::create_symlink(db, folder / "도면.png");
    fs::create_symlink(db.string() + "-wal", folder / "log.png");
    fs::create_directory(folder / "folder.png");
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);

    struct Case {
        const char* name;
        bool database;
    } const cases[] = {
        {"a.db", true},          {"a.db-wal", true},          {"a.db-shm", true},
        {"도면.png", true},      {"log.png", true},           {"picture.png", false},
        {"notes-wal", false},    {"empty.png", false},        {"journal.db-journal", false},
        {"folder.png", false},   {"pipe.png", false},         {"missing.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isDatabaseOrSideFile(folder / c.name), c.database);
    }
    // The connection still holds the file: its rows are there for another.
    EXPECT_EQ(Connection(db, OpenMode::ReadOnly).scalar("SELECT count(*) FROM t").toInt64(), 1);
}

}  // namespace
