#include "platform/db/Recordset.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

const char kNoCurrentRecord[] =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
    "record.";
const char kItemNotFound[] = "Item cannot be found in the collection corresponding to the requested name or ordinal.";

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.executeScript(
            "CREATE TABLE ApplMain (subject_id INTEGER, appl_num TEXT COLLATE NOCASE, title TEXT);"
            "INSERT INTO ApplMain VALUES (2, 'KR1', '첫째'), (2, 'KR2', NULL), (3, 'US3', 'third');");
    }
    TempFolder dir;
    Connection conn{dir / "rs.db"};
};

}  // namespace

TEST_F(RecordsetTest, WalksRowsForwardAndBack) {
    Recordset rs(conn, "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {Variant(2)});
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs["appl_num"], Variant("KR1"));
    rs.moveNext();
    EXPECT_EQ(rs["appl_num"], Variant("KR2"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.field(0); }), kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), kNoCurrentRecord);
    rs.moveLast();
    EXPECT_EQ(rs[0], Variant("KR2"));
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), kNoCurrentRecord);
    rs.moveFirst();
    EXPECT_EQ(rs[0], Variant("KR1"));
}

TEST_F(RecordsetTest, EmptyResultIsBothBofAndEof) {
    Recordset rs(conn, "SELECT * FROM ApplMain WHERE subject_id = 99");
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(rs.fieldCount(), 3);  // the columns are known without rows
    rs.moveFirst();
    EXPECT_EQ(errorOf([&] { rs["title"]; }), kNoCurrentRecord);
}

TEST_F(RecordsetTest, FieldsByNameIgnoreAsciiCaseAndFirstDuplicateWins) {
    Recordset rs(conn,
                 "SELECT a.appl_num, b.appl_num, count(*), a.title AS Title FROM ApplMain a, ApplMain b "
                 "WHERE a.appl_num = 'kr1' AND b.appl_num = 'US3'");
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.fieldName(0), "appl_num");
    EXPECT_EQ(rs.fieldName(2), "count(*)");
    EXPECT_EQ(rs["APPL_NUM"], Variant("KR1"));
    EXPECT_EQ(rs[1], Variant("US3"));
    EXPECT_EQ(rs["title"], Variant("첫째"));
    EXPECT_EQ(rs["Count(*)"], Variant(1));
    EXPECT_EQ(errorOf([&] { rs["no_such_field"]; }), kItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.field(4); }), kItemNotFound);
}

TEST_F(RecordsetTest, FieldsKnowTheTableTheyComeFrom) {
    conn.execute("CREATE TABLE Other (appl_num TEXT)");
    conn.execute("INSERT INTO Other VALUES ('KR1')");
    Recordset rs(conn,
                 "SELECT o.appl_num, a.appl_num, upper(a.title), 7 FROM Other o, ApplMain a "
                 "WHERE o.appl_num = a.appl_num");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fieldTableName(0), "Other") << "an alias reads as its table";
    EXPECT_EQ(rs.fieldTableName(1), "ApplMain");
    EXPECT_EQ(rs.fieldTableName(2), "") << "an expression has no table";
    EXPECT_EQ(rs.fieldTableName(3), "");
    EXPECT_EQ(errorOf([&] { rs.fieldTableName(4); }), kItemNotFound);
}

TEST_F(RecordsetTest, NullFieldNeedsNzToReadAsText) {
    Recordset rs(conn, "SELECT title FROM ApplMain WHERE appl_num = 'KR2'");
    EXPECT_TRUE(rs["title"].isNull());
    EXPECT_THROW(rs["title"].toString(), VariantError);
    EXPECT_EQ(nz(rs["title"]).toString(), "");
}

TEST_F(RecordsetTest, HoldsNoLockAndOutlivesItsConnection) {
    Recordset rs;
    {
        Connection reader(dir / "rs.db");
        rs.open(reader, "SELECT appl_num FROM ApplMain ORDER BY appl_num");
        // A writer is not kept out by the open record set.
        Connection writer(dir / "rs.db");
        writer.execute("PRAGMA busy_timeout = 0");
        writer.execute("DELETE FROM ApplMain");
    }
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveLast();
    EXPECT_EQ(rs[0], Variant("US3"));
}

TEST_F(RecordsetTest, FailedOpenLeavesItClosed) {
    Recordset rs(conn, "SELECT 1");
    EXPECT_THROW(rs.open(conn, "SELECT * FROM NoSuchTable"), DbError);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(errorOf([&] { rs.moveFirst(); }), "Operation is not allowed when the object is closed.");
}

TEST_F(RecordsetTest, ReadOnlyQueryReadsWithFunctionsAndSubqueries) {
    Recordset rs;
    rs.openReadOnlyQuery(conn,
                         "SELECT appl_num FROM ApplMain WHERE subject_id = ? AND (InStr(Nz(title, ''), '첫') > 0 OR "
                         "appl_num IN (SELECT appl_num FROM ApplMain WHERE title IS NULL)) ORDER BY appl_num",
                         {2});
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["appl_num"], Variant("KR1"));
    // The connection is back to normal afterwards.
    EXPECT_EQ(conn.execute("UPDATE ApplMain SET title = 'x' WHERE appl_num = 'US3'"), 1);
}

TEST_F(RecordsetTest, ReadOnlyQueryRefusesEverythingButReading) {
    const auto before = [&] {
        return Recordset(conn, "SELECT group_concat(appl_num || '=' || Nz(title, '')) FROM ApplMain")[0];
    };
    const Variant content = before();
    for (const char* sql : {
             "UPDATE ApplMain SET title = 'INJECTED'",
             "DELETE FROM ApplMain",
             "INSERT INTO ApplMain (appl_num) VALUES ('X')",
             "CREATE TEMP TABLE t AS SELECT * FROM ApplMain",
             "PRAGMA journal_mode",
             "SELECT * FROM pragma_table_info('ApplMain')",
             "ATTACH ':memory:' AS other",
             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n",
             "UPDATE ApplMain SET title = 'INJECTED' RETURNING appl_num",
         }) {
        Recordset rs;
        EXPECT_THROW(rs.openReadOnlyQuery(conn, sql), DbError) << sql;
        EXPECT_FALSE(rs.isOpen());
    }
    EXPECT_EQ(before(), content);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_temp_schema"), Variant(0));
}
