// The private working copy of a dialog opening: TEMP tables of the working
// copies' names on one connection, which the landed procedures use unchanged
// and nobody else sees.

#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/db/DataSourceRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::test {
namespace {

using velt::testsupport::Rows;

class PrivateWorkingCopyTest : public MergeTest {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        root = addSubject("반도체", 1);
        subject = addSubject("메모리", root);
        addPatentWithAncestors(subject, "KR-1", {{"title", "one"}});
        addPatentWithAncestors(subject, "KR-2", {{"title", "two"}});
        EnsureDatabase();
    }

    velt::db::Connection& dialogConn() { return sharedConn().conn(); }
    Rows privateRows() {
        velt::db::Recordset rs(dialogConn(), "SELECT appl_num, title, state FROM ApplMainTemp ORDER BY appl_num");
        Rows out;
        for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0), rs.field(1), rs.field(2)});
        return out;
    }

    std::int32_t root = 0;
    std::int32_t subject = 0;
};

// Another program's refill of the file's ApplMainTemp, before and after the
// copy is filled, never reaches what the dialog reads and saves; the copy
// leaves the file's table alone.
TEST_F(PrivateWorkingCopyTest, AnotherConnectionsRefillNeitherReachesNorMeetsTheCopy) {
    db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num, title, state) VALUES (99, 99, 'X-1', 'x', 1)");
    {
        auto copy = OpenPrivateWorkingCopy();
        CopySubjectToTemp(subject);
        db().execute("DELETE FROM ApplMainTemp");
        db().execute(
            "INSERT INTO ApplMainTemp (root_id, subject_id, appl_num, title, state) VALUES (99, 99, 'KR-1', 'foreign', 1)");
        EXPECT_EQ(privateRows(), (Rows{{"KR-1", "one", 0}, {"KR-2", "two", 0}}));

        dialogConn().execute("UPDATE ApplMainTemp SET title = 'edited', state = 1 WHERE appl_num = 'KR-2'");
        SaveGridEdits(subject, "Edit(Multi)");
        EXPECT_EQ(rows("SELECT subject_id, title FROM ApplMain WHERE appl_num = 'KR-1' ORDER BY subject_id"),
                  (Rows{{root, "one"}, {subject, "one"}}));
        EXPECT_EQ(rows("SELECT subject_id, title FROM ApplMain WHERE appl_num = 'KR-2' ORDER BY subject_id"),
                  (Rows{{root, "edited"}, {subject, "edited"}}));
        // The file's table holds the other program's row only.
        EXPECT_EQ(rows("SELECT appl_num, title FROM ApplMainTemp"), (Rows{{"KR-1", "foreign"}}));
    }
    // Closed: the connection sees the file's tables again.
    EXPECT_FALSE(hasPrivateTable(dialogConn(), "ApplMainTemp"));
    EXPECT_EQ(privateRows(), (Rows{{"KR-1", "foreign", 1}}));
}

// Each part of a copy makes its tables, with the file's columns, so that rows
// move whole between them and ApplMain; the numbering of rows that arrive
// without seq works on the private table.
TEST_F(PrivateWorkingCopyTest, MakesTheTablesOfItsPartsWithTheFilesColumns) {
    struct Case {
        const char* name;
        unsigned tables;
        std::vector<const char*> made;
        std::vector<const char*> notMade;
    } cases[] = {
        {"records", PrivateWorkingCopy::kRecords, {"ApplMainTemp", "ApplMainTemp1"}, {"TempEdit"}},
        {"edit list", PrivateWorkingCopy::kEditList, {"TempEdit"}, {"ApplMainTemp", "ApplMainTemp1"}},
        {"both",
         PrivateWorkingCopy::kRecords | PrivateWorkingCopy::kEditList,
         {"ApplMainTemp", "ApplMainTemp1", "TempEdit"},
         {}},
    };
    for (const Case& c : cases) {
        {
            PrivateWorkingCopy copy(sharedConn(), c.tables);
            for (const char* table : c.made) {
                EXPECT_TRUE(hasPrivateTable(dialogConn(), table)) << c.name << ": " << table;
                EXPECT_EQ(dialogConn().scalar(std::string("SELECT count(*) FROM pragma_table_info('") + table + "')"),
                          value(std::string("SELECT count(*) FROM pragma_table_info('") + table + "')"))
                    << c.name << ": " << table;
            }
            for (const char* table : c.notMade) EXPECT_FALSE(hasPrivateTable(dialogConn(), table)) << c.name;
            if (c.tables & PrivateWorkingCopy::kRecords) {
                dialogConn().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num) VALUES (1, 1, 'KR-9')");
                dialogConn().execute("INSERT INTO ApplMainTemp1 SELECT * FROM ApplMain WHERE subject_id = ?", {subject});
                dialogConn().execute("INSERT INTO ApplMainTemp SELECT * FROM ApplMainTemp1");
                EXPECT_EQ(dialogConn().scalar("SELECT group_concat(seq) FROM (SELECT seq FROM ApplMainTemp ORDER BY rowid)"),
                          "1,2,3")
                    << c.name;
                EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp"), 0) << c.name;
            }
        }
        for (const char* table : c.made) EXPECT_FALSE(hasPrivateTable(dialogConn(), table)) << c.name;
    }
}

// Two dialogs sharing one private copy would mix their rows again: the
// second is refused while the first lives. A table left behind by a copy that
// could not drop it is replaced.
TEST_F(PrivateWorkingCopyTest, OneLiveCopyPerConnectionAndLeftoversReplaced) {
    {
        auto first = OpenPrivateWorkingCopy();
        EXPECT_THROW(OpenPrivateWorkingCopy(), VbError);
        EXPECT_TRUE(first->isOpen());
        // The edit list is another part: a record editor beside it may have it.
        EXPECT_NO_THROW(OpenPrivateWorkingCopy(PrivateWorkingCopy::kEditList));
    }
    dialogConn().execute("CREATE TEMP TABLE ApplMainTemp (leftover TEXT)");
    auto copy = OpenPrivateWorkingCopy();
    CopySubjectToTemp(subject);
    EXPECT_EQ(privateRows().size(), 2u);
    copy->close();
    copy->close();
    EXPECT_FALSE(copy->isOpen());
    EXPECT_FALSE(hasPrivateTable(dialogConn(), "ApplMainTemp"));
}

// A copy keeps the connection it lives on: the data manager does not follow
// the data source to another file until the copy is closed. Its tables stay
// where the connection keeps TEMP tables, a temporary file, not memory.
TEST_F(PrivateWorkingCopyTest, HoldsItsConnectionAndKeepsItsTablesOutOfMemory) {
    const auto storeBefore = dialogConn().scalar("PRAGMA temp_store");
    MgrConnection* held = gConn.get();
    auto copy = OpenPrivateWorkingCopy();
    EXPECT_EQ(dialogConn().scalar("PRAGMA temp_store"), storeBefore);
    EXPECT_NE(dialogConn().scalar("PRAGMA temp_store"), 2);

    const std::filesystem::path other = home().file("other.db");
    velt::testsupport::newAnalysisDatabase(other);
    EnsureDatabase();
    EXPECT_EQ(gConn.get(), held);
    CopySubjectToTemp(subject);
    EXPECT_EQ(privateRows().size(), 2u);

    copy.reset();
    EXPECT_EQ(gConn.get(), held);
    EXPECT_EQ(dialogConn().scalar("PRAGMA temp_store"), storeBefore);
    EnsureDatabase();
    EXPECT_TRUE(std::filesystem::equivalent(gConn->file(), other));
}

}  // namespace
}  // namespace velt::mgr::test
