/*
 * Exercises RowStream against a small table that the fixture builds anew for each test. The tests
 * follow a stream's life: the constructor runs or refuses the statement, next() moves to a row,
 * and the column getters read that row until next() returns false. Errors are expected as DbError
 * at each stage, whether from the constructor, a getter without a row, or a step that fails
 * midway.
 */
#include "platform/db/RowStream.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

class RowStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.executeScript(
            "CREATE TABLE ApplMain (subject_id INTEGER, appl_num TEXT COLLATE NOCASE, title TEXT, flag INTEGER);"
            "INSERT INTO ApplMain VALUES (2, 'KR1', '첫째', 1), (2, 'kr2', NULL, 0), (3, 'US3', 'third', 1);");
    }
    TempFolder dir;
    // Declared after dir, so it is destroyed first and the database is closed before its folder is
    // removed.
    Connection conn{dir / "rows.db"};
};

TEST_F(RowStreamTest, ReadsEachRowOnceWithTextsNullsAndNumbers) {
    RowStream rows(conn, "SELECT appl_num, title, flag FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {2});
    EXPECT_EQ(rows.columnCount(), 3);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(0), "KR1");
    EXPECT_EQ(rows.text(1), "첫째");
    EXPECT_TRUE(rows.isText(1));
    EXPECT_FALSE(rows.isText(2));
    EXPECT_EQ(rows.value(2), Variant(1));
    EXPECT_EQ(rows.text(2), "1");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(0), "kr2");
    EXPECT_TRUE(rows.isNull(1));
    EXPECT_EQ(rows.text(1), "");
    EXPECT_TRUE(rows.value(1).isNull());
    EXPECT_FALSE(rows.next());
    // Asking again past the end must stay false; SQLite itself may restart a finished statement
    // when it is stepped once more.
    EXPECT_FALSE(rows.next());
}

TEST_F(RowStreamTest, RefusesWhatARecordSetRefuses) {
    EXPECT_THROW(RowStream(conn, "SELECT * FROM Missing"), DbError);
    EXPECT_THROW(RowStream(conn, "SELECT 1; SELECT 2"), DbError);
    // One placeholder with no value to bind is refused, not read as NULL.
    EXPECT_THROW(RowStream(conn, "SELECT ?", {}), DbError);
    RowStream rows(conn, "SELECT appl_num FROM ApplMain");
    // No current row before the first step and after the last.
    EXPECT_THROW(rows.text(0), DbError);
    ASSERT_TRUE(rows.next());
    EXPECT_THROW(rows.text(1), DbError);
    EXPECT_THROW(rows.value(-1), DbError);
    while (rows.next()) {
    }
    EXPECT_THROW(rows.isNull(0), DbError);
}

TEST_F(RowStreamTest, AFailureWhileSteppingThrows) {
    conn.execute("CREATE TABLE Big (n INTEGER)");
    conn.execute("INSERT INTO Big VALUES (1), (2), (0)");
    // Division by zero in a checked function fails on the third row.
    RowStream rows(conn, "SELECT CASE WHEN n = 0 THEN abs(-9223372036854775807 - 1) ELSE n END FROM Big ORDER BY rowid");
    // Rows come in insertion order, 1, 2, 0, so two steps succeed. The third takes abs() of the
    // smallest 64-bit integer, which has no positive counterpart, and SQLite raises an integer
    // overflow.
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    EXPECT_THROW(rows.next(), DbError);
}

}  // namespace
