/*
 * Checks the two kinds of record set a Connection's query can fill: the default one, which keeps a
 * copy of the rows and moves both ways, and the forward-only one, which fetches a row at each
 * move. Every test starts from a new database with the same three rows, and refused calls are
 * compared by their error text. Tests of the default kind show that it needs neither lock nor
 * connection once open; those of the forward-only kind turn on when its statement is released: at
 * the end of the walk, on close or on a failure.
 */
#include "platform/db/Recordset.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

// Raised both for reading a field and for moving on when the position is already before the first
// or past the last row.
const char kNoCurrentRecord[] =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
    "record.";
const char kItemNotFound[] = "Item cannot be found in the collection corresponding to the requested name or ordinal.";

// Turns the outcome of a call into text, so one comparison covers both whether it failed and how.
// Only DbError is caught; another exception leaves the function and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

// The rows are set up again for each test, so a test may delete them or drop the table.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // NOCASE lets a later query find KR1 by 'kr1', and the Null title of KR2 serves the tests
        // of Null fields.
        conn.executeScript(
            "CREATE TABLE ApplMain (subject_id INTEGER, appl_num TEXT COLLATE NOCASE, title TEXT);"
            "INSERT INTO ApplMain VALUES (2, 'KR1', '첫째'), (2, 'KR2', NULL), (3, 'US3', 'third');");
    }
    TempFolder dir;
    Connection conn{dir / "rs.db"};
};

}  // namespace

// The position can stand one step beyond either end, but a further move in that direction is
// refused. From there moveLast and moveFirst lead back to a row.
TEST_F(RecordsetTest, WalksRowsForwardAndBack) {
    Recordset rs(conn, "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {Variant(2)});
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs["appl_num"], Variant("KR1"));
    rs.moveNext();
    EXPECT_EQ(rs["appl_num"], Variant("KR2"));
    // Leaving the last row is still allowed and sets EOF; only the next moveNext fails.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.field(0); }), kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), kNoCurrentRecord);
    rs.moveLast();
    EXPECT_EQ(rs[0], Variant("KR2"));
    rs.movePrevious();
    // The first of the two moves reaches KR1, the second the place before it.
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
    // Allowed on an empty result: it does nothing, and only reading a field fails.
    rs.moveFirst();
    EXPECT_EQ(errorOf([&] { rs["title"]; }), kNoCurrentRecord);
}

TEST_F(RecordsetTest, FieldsByNameIgnoreAsciiCaseAndFirstDuplicateWins) {
    // count(*) without GROUP BY makes this a single row. The WHERE leaves one pair, KR1 with US3,
    // so the other columns have definite values.
    Recordset rs(conn,
                 "SELECT a.appl_num, b.appl_num, count(*), a.title AS Title FROM ApplMain a, ApplMain b "
                 "WHERE a.appl_num = 'kr1' AND b.appl_num = 'US3'");
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.fieldName(0), "appl_num");
    EXPECT_EQ(rs.fieldName(2), "count(*)");
    // Two columns carry this name; by name the first is found, and the second can be reached only
    // by its ordinal, as below.
    EXPECT_EQ(rs["APPL_NUM"], Variant("KR1"));
    EXPECT_EQ(rs[1], Variant("US3"));
    EXPECT_EQ(rs["title"], Variant("첫째"));
    EXPECT_EQ(rs["Count(*)"], Variant(1));
    EXPECT_EQ(errorOf([&] { rs["no_such_field"]; }), kItemNotFound);
    // Ordinals run from 0, so with four fields 3 is the last one.
    EXPECT_EQ(errorOf([&] { rs.field(4); }), kItemNotFound);
}

TEST_F(RecordsetTest, FieldsKnowTheTableTheyComeFrom) {
    conn.execute("CREATE TABLE Other (appl_num TEXT)");
    conn.execute("INSERT INTO Other VALUES ('KR1')");
    // Covers the two sources a column can have: a table read through an alias, and a computed
    // value or constant, for which the name is empty.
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
    // nz turns the Null into an empty text, so toString no longer throws.
    EXPECT_EQ(nz(rs["title"]).toString(), "");
}

TEST_F(RecordsetTest, HoldsNoLockAndOutlivesItsConnection) {
    // Declared outside the block, so that it is still there when both connections have been
    // closed.
    Recordset rs;
    {
        Connection reader(dir / "rs.db");
        rs.open(reader, "SELECT appl_num FROM ApplMain ORDER BY appl_num");
        // A writer is not kept out by the open record set.
        Connection writer(dir / "rs.db");
        // Without a wait, a lock left by the record set would make the DELETE fail at once.
        writer.execute("PRAGMA busy_timeout = 0");
        writer.execute("DELETE FROM ApplMain");
    }
    // The table is empty by now; the three rows come from the copy made by open().
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveLast();
    EXPECT_EQ(rs[0], Variant("US3"));
}

TEST_F(RecordsetTest, FailedOpenLeavesItClosed) {
    Recordset rs(conn, "SELECT 1");
    // A failed open does not fall back to the earlier result: the row of SELECT 1 is gone as well.
    EXPECT_THROW(rs.open(conn, "SELECT * FROM NoSuchTable"), DbError);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(errorOf([&] { rs.moveFirst(); }), "Operation is not allowed when the object is closed.");
}

TEST_F(RecordsetTest, ReadOnlyQueryReadsWithFunctionsAndSubqueries) {
    Recordset rs;
    // KR1 matches through InStr, as its title contains the searched text, and KR2 through the
    // subquery, as its title is Null. US3 belongs to another subject.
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
    // Puts the whole content into one text to compare before and after. Nz matters for KR2:
    // joining a Null title would make the row's text Null, and group_concat would skip it.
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
    // The CREATE TEMP TABLE above would leave its entry in this schema, which the comparison of
    // ApplMain does not see.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_temp_schema"), Variant(0));
}

// ------------------------------------------------------------ forward-only

namespace {

const char kNoFetchBackward[] = "Rowset does not support fetching backward.";

// Resident memory of this process now, in KiB (VmRSS), -1 when unknown.
long residentKib() {
    // Reads the Linux process status, where the figure follows the label and some blanks; atol
    // skips the blanks and stops at the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

TEST_F(RecordsetTest, ForwardOnlyReadsAsTheCallerMoves) {
    Recordset rs(conn, "SELECT appl_num, title AS Title FROM ApplMain ORDER BY appl_num", {},
                 CursorType::ForwardOnly);
    EXPECT_EQ(rs.cursorType(), CursorType::ForwardOnly);
    // The number of rows is not known before the walk ends, so -1 stands for it.
    EXPECT_EQ(rs.recordCount(), -1);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs["TITLE"], Variant("첫째"));
    EXPECT_EQ(rs.fieldName(1), "Title");
    // Still on the first row: moving to it is no move.
    rs.moveFirst();
    rs.moveNext();
    EXPECT_TRUE(rs["title"].isNull());
    // Positions count from 0, so the second row is 1.
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Even moveFirst, accepted on the first row, is refused once the walk has left it.
    for (const auto& [name, move] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"moveFirst", [&] { rs.moveFirst(); }},
             {"movePrevious", [&] { rs.movePrevious(); }},
             {"moveLast", [&] { rs.moveLast(); }}})
        EXPECT_EQ(errorOf(move), kNoFetchBackward) << name;
    // The refused moves have not changed the position.
    EXPECT_EQ(rs[0], Variant("KR2"));
    rs.moveNext();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // BOF and EOF are both set only for a result without rows, as in `none` below; a finished walk
    // has EOF alone.
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(errorOf([&] { rs.field(0); }), kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), kNoCurrentRecord);

    Recordset none(conn, "SELECT * FROM ApplMain WHERE subject_id = 99", {}, CursorType::ForwardOnly);
    EXPECT_TRUE(none.bof());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.fieldCount(), 3);
}

// A finished walk holds nothing: the table it read can be dropped and the
// same text run again. One left half-way holds its statement until closed.
TEST_F(RecordsetTest, ForwardOnlyGivesTheStatementBackAtItsEnd) {
    const std::string sql = "SELECT appl_num FROM ApplMain ORDER BY appl_num";
    Recordset walked(conn, sql, {}, CursorType::ForwardOnly);
    while (!walked.eof()) walked.moveNext();
    Recordset again(conn, sql, {}, CursorType::ForwardOnly);
    EXPECT_EQ(again[0], Variant("KR1"));
    // A statement that is still being read keeps SQLite from dropping a table.
    EXPECT_THROW(conn.execute("DROP TABLE ApplMain"), DbError);  // `again` is still reading it
    again.close();
    conn.execute("DROP TABLE ApplMain");
    // Reaching the end frees the statement but does not close the record set, so it can still be
    // asked.
    EXPECT_EQ(walked.recordCount(), -1);
}

TEST_F(RecordsetTest, ForwardOnlyFailureOnALaterRowThrowsAndCloses) {
    conn.executeScript("CREATE TABLE Nums (n INTEGER); INSERT INTO Nums VALUES (1), (2), (0), (4);");
    // CLng of a text that is no number fails on the third row only.
    Recordset rs(conn, "SELECT CLng(CASE WHEN n = 0 THEN 'x' ELSE n END) FROM Nums ORDER BY rowid", {},
                 CursorType::ForwardOnly);
    // Opening has already fetched the first row and this move fetches the second, so the next one
    // meets the 0.
    rs.moveNext();
    EXPECT_THROW(rs.moveNext(), DbError);
    EXPECT_FALSE(rs.isOpen());
    // The failure released the statement, so the connection can write to the table; none of the
    // four rows was lost.
    EXPECT_EQ(conn.execute("DELETE FROM Nums"), 4);
}

// A text taken from data runs under the read-only rules at each of its
// steps; between the steps the connection writes as usual.
TEST_F(RecordsetTest, ForwardOnlyReadOnlyQueryLeavesTheConnectionFreeBetweenSteps) {
    Recordset rs;
    rs.openReadOnlyQuery(conn, "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {2},
                         CursorType::ForwardOnly);
    conn.execute("CREATE TEMP TABLE Seen (appl_num TEXT)");
    // Writes on the same connection while the query stands on a row. This works because the
    // read-only rules apply only while the query itself is stepping.
    for (; !rs.eof(); rs.moveNext()) conn.execute("INSERT INTO Seen VALUES (?)", {rs[0]});
    EXPECT_EQ(conn.scalar("SELECT group_concat(appl_num) FROM Seen"), Variant("KR1,KR2"));
    // The rules are the same for this kind: a statement that writes is refused at opening.
    EXPECT_THROW(rs.openReadOnlyQuery(conn, "DELETE FROM ApplMain", {}, CursorType::ForwardOnly), DbError);
}

// The connection may go before a walk that was left half-way: the record set
// still closes cleanly (the statement keeps the handle until then).
TEST_F(RecordsetTest, ForwardOnlyOutlivingItsConnectionClosesCleanly) {
    Recordset rs;
    {
        Connection reader(dir / "rs.db");
        rs.open(reader, "SELECT appl_num FROM ApplMain ORDER BY appl_num", {}, CursorType::ForwardOnly);
        // Reads one row of three and stops, so the statement is still open when its connection
        // goes.
        EXPECT_EQ(rs[0], Variant("KR1"));
    }
    rs.close();
    EXPECT_FALSE(rs.isOpen());
    Connection writer(dir / "rs.db");
    // With no wait, a read lock left behind by the closed walk would make the DELETE below fail
    // immediately.
    writer.setBusyTimeout(std::chrono::milliseconds(0));
    EXPECT_EQ(writer.execute("DELETE FROM ApplMain"), 3);
}

// A result of about 400 MB (400,000 rows of 1 KB, a generated table crossed
// with itself) is walked with the memory of a few rows: the resident size
// sampled during the walk stays within a small margin of where it started,
// where a copied result would need the whole 400 MB and more.
TEST_F(RecordsetTest, ForwardOnlyWalksALargeResultInFlatMemory) {
    // 2,000 bodies of 1,000 characters crossed with 200 numbers give 400,000 rows and 400,000,000
    // bytes, while the file itself holds only about 2 MB of text.
    conn.executeScript(
        "CREATE TABLE Body (id INTEGER PRIMARY KEY, body TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO Body SELECT i, printf('%.*c', 1000, char(65 + i % 26)) FROM n;"
        "CREATE TABLE Times (k INTEGER);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO Times SELECT i FROM n;");
    const long startKib = residentKib();
    // Stops the test when the memory cannot be read, as -1 would be no base for the comparison at
    // the end.
    ASSERT_GT(startKib, 0);
    long highestKib = startKib;
    std::int64_t rows = 0;
    std::int64_t bytes = 0;
    // Has no ORDER BY, so SQLite can produce the rows one by one; sorting would make it gather the
    // whole result first.
    Recordset rs(conn, "SELECT b.id, b.body, t.k FROM Times t, Body b", {}, CursorType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        bytes += static_cast<std::int64_t>(rs[1].asText().size());
        // Sampled at every 10,000th row, 40 times in all, because each sample opens and reads a
        // file. The highest value counts, so growth that is given back before the end still shows.
        if (++rows % 10000 == 0) highestKib = std::max(highestKib, residentKib());
    }
    // The counts show that every row was really fetched with its full text; a walk that stopped
    // early would keep memory flat as well.
    EXPECT_EQ(rows, 400000);
    EXPECT_EQ(bytes, 400000000);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks back (its quarantine, 256 MB) so
    // that a later use of them is caught; resident memory then grows with
    // every row freed, whatever the record set keeps.
    EXPECT_LT(highestKib - startKib, 48 * 1024) << "resident memory grew by " << (highestKib - startKib) << " KiB";
#endif
}
