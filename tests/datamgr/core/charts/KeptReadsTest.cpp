// Reads kept while the working tables and private scratch tables they name
// are unchanged (KeptReads.h).

#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowStream.h"
#include "platform/db/Savepoint.h"
#include "datamgr/core/global/MethodFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velt::mgr::charts::test {
namespace {

class KeptReadsTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        addPatent(s, s, "KR1", {{"assignees", "A|B"}, {"ipc", "H01L"}});
        addPatent(s, s, "KR2", {{"assignees", "C"}, {"ipc", "G06F"}});
        BuildApplAssignee(s, 0);
        BuildApplIpc(s, 0);
        usePrivateScratchTables(conn());
        conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES ('x', 'KR1'), ('y', 'KR2')");
        forgetKeptReads();
    }

    static velt::db::Connection& conn() { return sharedConn().conn(); }

    // The rows of a kept read, and whether they came from what was kept.
    struct Read {
        Rows rows;
        bool kept = false;
    };
    static Read read(const std::string& sql, const velt::db::Params& params = {}) {
        const std::uint64_t before = keptReadHits();
        Read out;
        readKept(conn(), sql, params, [&](const KeptRow& row) { out.rows.push_back(row); });
        out.kept = keptReadHits() != before;
        return out;
    }

    // The same statement read plainly.
    static Rows plain(const std::string& sql, const velt::db::Params& params = {}) {
        Rows out;
        velt::db::Recordset rs(conn(), sql, params);
        for (; !rs.eof(); rs.moveNext()) {
            Row row;
            for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
            out.push_back(row);
        }
        return out;
    }

    // Empties the scratch table at once and puts the same rows back: the
    // same rowids, the same values.
    static void refillAlike() {
        const Rows before = plain("SELECT col_str, col_str1 FROM TempTb ORDER BY rowid");
        conn().execute("DELETE FROM TempTb");
        for (const Row& row : before) conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES (?, ?)", row);
    }

    std::int32_t s = 0;
};

// Only statements over working tables holding current rows and the
// connection's private scratch tables are kept; a name inside a literal is
// no table, a quoted one is.
TEST_F(KeptReadsTest, WhatAStatementNamesDecidesWhetherItIsKept) {
    struct Case {
        const char* sql;
        bool kept;
    } cases[] = {
        {"SELECT assignee, count(*) FROM ApplAssignee GROUP BY assignee", true},
        {"SELECT t.col_str, a.assignee FROM ApplAssignee a, TempTb t WHERE a.appl_num = t.col_str1 ORDER BY 1, 2",
         true},
        {"SELECT 'ApplMain', count(*) FROM ApplIpc", true},
        {"SELECT count(*) FROM [TempTb] -- ApplMain", true},
        {"SELECT count(*) FROM ApplMain", false},
        {"SELECT count(*) FROM ApplIpc WHERE appl_num IN (SELECT appl_num FROM ApplMain)", false},
        {"SELECT count(*) FROM \"applmain\"", false},
        {"SELECT count(*) FROM main.TempTb", false},
        {"SELECT count(*) FROM ApplInventor", false},  // not built: no record of what it holds
        {"SELECT count(*) FROM RefAssignee", false},
    };
    for (const Case& c : cases) {
        const Read first = read(c.sql);
        EXPECT_FALSE(first.kept) << c.sql;
        const Read second = read(c.sql);
        EXPECT_EQ(second.kept, c.kept) << c.sql;
        EXPECT_EQ(second.rows, plain(c.sql)) << c.sql;
    }
    // Other values are another read.
    const std::string byName = "SELECT count(*) FROM ApplAssignee WHERE assignee = ?";
    EXPECT_FALSE(read(byName, {"A"}).kept);
    EXPECT_FALSE(read(byName, {"C"}).kept);
    EXPECT_TRUE(read(byName, {"A"}).kept);
}

// Between two reads, every change of what the statement reads makes the
// second read its rows afresh: a second program's change of the subject
// (the table then rebuilt), a write into the working table, and writes of
// the connection to its scratch table (also one emptying it at once, and
// one putting the same rows back).
TEST_F(KeptReadsTest, EveryChangeOfWhatWasReadIsSeen) {
    const std::string sql =
        "SELECT t.col_str, a.assignee FROM ApplAssignee a LEFT JOIN TempTb t ON a.appl_num = t.col_str1 "
        "ORDER BY 2, 1";
    struct Change {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"patent updated by another program",
         [&] {
             db().execute("UPDATE ApplMain SET assignees = 'D' WHERE appl_num = 'KR2'");
             BuildApplAssignee(s, 0);
         }},
        {"patent added by another program",
         [&] {
             addPatent(s, s, "KR3", {{"assignees", "E"}});
             BuildApplAssignee(s, 0);
         }},
        {"rebuilt without a change",
         [&] {
             db().execute("DELETE FROM WorkTableState");
             BuildApplAssignee(s, 0);
         }},
        {"scratch row added", [] { conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES ('z', 'KR3')"); }},
        {"scratch row changed", [] { conn().execute("UPDATE TempTb SET col_str = 'w' WHERE col_str = 'x'"); }},
        {"scratch emptied and filled again alike", [] { refillAlike(); }},
        {"scratch tables made again",
         [] {
             conn().execute("DROP TABLE temp.TempTb");
             usePrivateScratchTables(conn());
         }},
        {"scratch emptied", [] { conn().execute("DELETE FROM TempTb"); }},
    };
    for (const Change& c : changes) {
        if (plain("SELECT count(*) FROM TempTb") == Rows{{0}})
            conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES ('u', 'KR2')");
        read(sql);
        const Read kept = read(sql);
        ASSERT_TRUE(kept.kept) << c.name;
        c.apply();
        const Read after = read(sql);
        EXPECT_FALSE(after.kept) << c.name;
        EXPECT_EQ(after.rows, plain(sql)) << c.name;
    }
}

// The rows kept for one connection are never handed to another: a second
// connection that wrote its scratch table the same way (another name in
// it) shows every mark the first one kept (the working table's build, the
// count of writes to the scratch table, its largest rowid); only the
// connection tells the two apart, and the second reads for itself.
TEST_F(KeptReadsTest, KeptRowsAreNeverHandedToAnotherConnection) {
    const std::string sql =
        "SELECT t.col_str, a.assignee FROM ApplAssignee a LEFT JOIN TempTb t ON a.appl_num = t.col_str1 "
        "ORDER BY 2, 1";
    const std::vector<std::string> named = {"ApplAssignee", "TempTb"};
    // The same steps on each connection: opened, scratch tables made, two
    // rows written (the second connection's first row names another
    // applicant, so that rows handed over would show), then marked.
    const auto connectAndFill = [&](const char* firstName) {
        resetModuleState();
        OpenDatabase();
        usePrivateScratchTables(conn());
        conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES (?, 'KR1'), ('y', 'KR2')", {firstName});
        return tablesState(conn(), named);
    };
    const std::optional<TablesState> first = connectAndFill("x");
    ASSERT_TRUE(first);
    read(sql);
    ASSERT_TRUE(read(sql).kept);
    const std::optional<TablesState> second = connectAndFill("w");
    ASSERT_TRUE(second);
    EXPECT_NE(second->connection, first->connection);
    EXPECT_EQ(second->marks, first->marks);
    const Read other = read(sql);
    EXPECT_FALSE(other.kept);
    EXPECT_EQ(other.rows, plain(sql));
    EXPECT_EQ(other.rows, (Rows{{"w", "A"}, {"w", "B"}, {"y", "C"}}));
}

// Rows read inside a unit of work that is then rolled back are not kept:
// the rollback is no counted write, and the next read shows the rows as
// they are again.
TEST_F(KeptReadsTest, RowsReadBeforeARollbackAreNotKept) {
    const std::string sql = "SELECT col_str, col_str1 FROM TempTb ORDER BY rowid";
    {
        velt::db::Savepoint unit(conn(), "undone");
        conn().execute("UPDATE TempTb SET col_str = 'changed'");
        EXPECT_EQ(read(sql).rows, plain(sql));
    }
    const Read after = read(sql);
    EXPECT_FALSE(after.kept);
    EXPECT_EQ(after.rows, (Rows{{"x", "KR1"}, {"y", "KR2"}}));
    EXPECT_TRUE(read(sql).kept);
}

// A database whose record of the working tables predates the stamps gets
// them when it is opened, and every record goes: nothing counts as built.
TEST_F(KeptReadsTest, AnOlderRecordWithoutStampsIsMadeAgain) {
    db().execute("DROP TABLE WorkTableState");
    db().execute("CREATE TABLE WorkTableState (table_name TEXT, subject_id INTEGER, top_rowid INTEGER)");
    db().execute("INSERT INTO WorkTableState VALUES ('ApplIpc', ?, (SELECT max(rowid) FROM ApplIpc))", {s});
    EXPECT_FALSE(read("SELECT count(*) FROM ApplIpc").kept);
    resetModuleState();
    OpenDatabase();
    EXPECT_EQ(count("SELECT count(*) FROM pragma_table_info('WorkTableState') WHERE name = 'stamp'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM WorkTableState"), 0);
    BuildApplIpc(s, 0);
    read("SELECT count(*) FROM ApplIpc");
    EXPECT_TRUE(read("SELECT count(*) FROM ApplIpc").kept);
}

// A reduced read keeps the rows its reduction gave: asked again while the
// tables are unchanged it gives them without reading or reducing a row;
// after a change it reads and reduces afresh. It is kept apart from the
// plain read of the same statement and from another reduction of it.
TEST_F(KeptReadsTest, AReducedReadKeepsWhatItsReductionGave) {
    const std::string sql = "SELECT assignee FROM ApplAssignee";
    int reduced = 0;
    const auto reduction = [&](const std::string& reducer) {
        std::string joined;
        Rows out;
        readKeptReduced(
            conn(), sql, {}, reducer,
            [&](const velt::db::RowStream& rs) {
                ++reduced;
                joined += std::string(rs.text(0));
            },
            [&] { return std::vector<KeptRow>{{velt::db::Variant(reducer + ":" + joined)}}; },
            [&](const KeptRow& row) { out.push_back(row); });
        return out;
    };
    EXPECT_EQ(reduction("joined"), (Rows{{"joined:ABC"}}));
    EXPECT_EQ(reduced, 3);
    EXPECT_EQ(reduction("joined"), (Rows{{"joined:ABC"}}));
    EXPECT_EQ(reduced, 3);
    EXPECT_EQ(read(sql).rows, (Rows{{"A"}, {"B"}, {"C"}}));
    EXPECT_EQ(reduction("other"), (Rows{{"other:ABC"}}));
    EXPECT_EQ(reduced, 6);
    EXPECT_EQ(reduction("joined"), (Rows{{"joined:ABC"}}));
    EXPECT_EQ(reduced, 6);

    velt::db::Connection other(dbPath());
    other.execute("UPDATE ApplMain SET assignees = 'D' WHERE appl_num = 'KR2'");
    BuildApplAssignee(s, 0);
    EXPECT_EQ(reduction("joined"), (Rows{{"joined:ABD"}}));
    EXPECT_EQ(reduced, 9);
}

}  // namespace
}  // namespace velt::mgr::charts::test
