#include "platform/db/Connection.h"

#include "TempFolder.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    TempFolder dir;
    Connection conn{dir / "test.db"};
};

// The description a statement fails with.
std::string errorOf(Connection& c, const std::string& sql, const Params& params = {}) {
    try {
        c.execute(sql, params);
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST_F(ConnectionTest, EveryConnectionUsesWalBusyTimeoutAndNoForeignKeys) {
    EXPECT_EQ(conn.scalar("PRAGMA journal_mode"), Variant("wal"));
    EXPECT_EQ(conn.scalar("PRAGMA busy_timeout"), Variant(30000));
    EXPECT_EQ(conn.scalar("PRAGMA foreign_keys"), Variant(0));
}

TEST_F(ConnectionTest, BoundValuesSurviveARoundTrip) {
    conn.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)");
    const Variant values[] = {
        Variant("It's a \"quoted\" text'); DROP TABLE t; --"),
        Variant("특허 분석 '한글' 텍스트"),
        Variant::null(),
        Variant(""),
        Variant(9223372036854775807LL),
        Variant(-9223372036854775807LL - 1),
        Variant(2.5),
        Variant(std::string("nul\0inside", 10)),
    };
    for (const Variant& v : values) conn.execute("INSERT INTO t (v) VALUES (?)", {v});
    Recordset rs(conn, "SELECT v FROM t ORDER BY id");
    ASSERT_EQ(rs.recordCount(), static_cast<std::int64_t>(std::size(values)));
    for (const Variant& v : values) {
        EXPECT_EQ(rs.field(0), v);
        rs.moveNext();
    }
    EXPECT_TRUE(rs.eof());
}

TEST_F(ConnectionTest, EmptyBindsAsNull) {
    EXPECT_EQ(conn.scalar("SELECT ? IS NULL", {Variant()}), Variant(1));
}

TEST_F(ConnectionTest, ErrorsCarrySqliteDescription) {
    conn.execute("CREATE TABLE k (code TEXT UNIQUE)");
    conn.execute("INSERT INTO k VALUES ('a')");
    EXPECT_EQ(errorOf(conn, "SELECT count(*) FROM ApplMain"), "no such table: ApplMain");
    EXPECT_EQ(errorOf(conn, "SELEC 1"), "near \"SELEC\": syntax error");
    EXPECT_EQ(errorOf(conn, "INSERT INTO k VALUES ('a')"), "UNIQUE constraint failed: k.code");
    try {
        conn.execute("INSERT INTO k VALUES ('a')");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 2067);  // SQLITE_CONSTRAINT_UNIQUE
    }
}

TEST_F(ConnectionTest, LeftMustBeWrittenAsSubstrOrQuoted) {
    EXPECT_EQ(errorOf(conn, "SELECT Left('abc', 2)"), "near \"(\": syntax error");
    EXPECT_EQ(conn.scalar("SELECT \"Left\"('abc', 2)"), Variant("ab"));
    EXPECT_EQ(conn.scalar("SELECT substr('1998-03-02', 1, 4)"), Variant("1998"));
}

TEST_F(ConnectionTest, ExecuteRefusesASecondStatementAndRunsNeither) {
    conn.execute("CREATE TABLE t (x)");
    EXPECT_EQ(errorOf(conn, "INSERT INTO t VALUES (1); DROP TABLE t"), "the SQL text holds more than one statement");
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(0));
    // A trailing semicolon or comment is not a statement.
    EXPECT_EQ(conn.execute("INSERT INTO t VALUES (1); -- done"), 1);
}

TEST_F(ConnectionTest, ParameterCountMustMatch) {
    EXPECT_EQ(errorOf(conn, "SELECT ?, ?", {Variant(1)}), "the statement takes 2 parameters but 1 were given");
    EXPECT_EQ(errorOf(conn, "SELECT 1", {Variant(1)}), "the statement takes 0 parameters but 1 were given");
}

TEST_F(ConnectionTest, ExecuteReportsAffectedRowsAndLastInsertId) {
    conn.execute("CREATE TABLE s (subject_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
    EXPECT_EQ(conn.execute("INSERT INTO s (name) VALUES ('a'), ('b'), ('c')"), 3);
    EXPECT_EQ(conn.lastInsertId(), 3);
    EXPECT_EQ(conn.execute("UPDATE s SET name = 'x' WHERE subject_id >= 2"), 2);
    EXPECT_EQ(conn.changes(), 2);
    // Statements that change no rows report 0, not the previous count.
    EXPECT_EQ(conn.execute("CREATE TABLE other (x)"), 0);
    EXPECT_EQ(conn.execute("SELECT * FROM s"), 0);
    EXPECT_EQ(conn.execute("DELETE FROM s WHERE subject_id = 99"), 0);
    conn.execute("DELETE FROM s WHERE subject_id = 3");
    conn.execute("INSERT INTO s (name) VALUES ('d')");
    EXPECT_EQ(conn.lastInsertId(), 4) << "AUTOINCREMENT ids are never reused";
}

TEST_F(ConnectionTest, ScalarGivesEmptyWithoutRows) {
    conn.execute("CREATE TABLE t (x)");
    EXPECT_TRUE(conn.scalar("SELECT x FROM t").isEmpty());
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(0));
}

TEST_F(ConnectionTest, ScriptRunsEveryStatementUpToAFailure) {
    conn.executeScript(
        "CREATE TABLE a (x TEXT COLLATE NOCASE);\n"
        "INSERT INTO a VALUES ('one; with semicolon');\n"
        "-- a comment\n"
        "CREATE TABLE b (y);");
    EXPECT_EQ(conn.scalar("SELECT x FROM a"), Variant("one; with semicolon"));
    EXPECT_THROW(
        conn.executeScript("INSERT INTO b VALUES (1); INSERT INTO nowhere VALUES (2); INSERT INTO b VALUES (3);"),
        DbError);
    EXPECT_EQ(conn.scalar("SELECT group_concat(y) FROM b"), Variant("1"));
}

TEST_F(ConnectionTest, TransactionGuardRollsBackOnException) {
    conn.execute("CREATE TABLE t (x)");
    try {
        Transaction tx(conn);
        conn.execute("INSERT INTO t VALUES (1)");
        throw std::runtime_error("fails halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(0));

    {
        Transaction tx(conn);
        conn.execute("INSERT INTO t VALUES (2)");
        tx.commit();
    }
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(1));

    // Work that SQLite undid by itself leaves nothing for the guard to undo.
    {
        Transaction tx(conn);
        conn.execute("INSERT INTO t VALUES (3)");
        conn.rollback();
    }
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(1));
}

TEST_F(ConnectionTest, WriteTransactionTakesTheWriteLockAtOnce) {
    conn.execute("CREATE TABLE t (x)");
    Connection other(dir / "test.db");
    other.execute("PRAGMA busy_timeout = 0");
    Transaction tx(conn);  // no statement yet
    try {
        other.execute("INSERT INTO t VALUES (1)");
        FAIL() << "a second writer got in during a write transaction";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "database is locked");
    }
    // Readers are never blocked in WAL mode.
    EXPECT_EQ(other.scalar("SELECT count(*) FROM t"), Variant(0));
}

TEST_F(ConnectionTest, NestedBeginIsAnError) {
    Transaction tx(conn);
    EXPECT_THROW(conn.begin(), DbError);
}

TEST(ConnectionOpen, MustExistRefusesAMissingFileAndCreatesNothing) {
    TempFolder dir;
    try {
        Connection c(dir / "missing.db", OpenMode::MustExist);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "unable to open database file");
    }
    EXPECT_TRUE(dir.files().empty());
}

TEST(ConnectionOpen, RefusesAFileThatIsNotADatabase) {
    TempFolder dir;
    velt::db::test::writeBytes(dir / "notes.db", std::string(4096, 'x'));
    try {
        Connection c(dir / "notes.db", OpenMode::MustExist);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "file is not a database");
    }
}

TEST(ConnectionOpen, MovedConnectionKeepsWorking) {
    TempFolder dir;
    Connection a(dir / "m.db");
    a.execute("CREATE TABLE t (x)");
    Connection b = std::move(a);
    EXPECT_EQ(b.execute("INSERT INTO t VALUES (1)"), 1);
    EXPECT_EQ(b.path(), dir / "m.db");
    EXPECT_THROW(a.execute("SELECT 1"), DbError);  // NOLINT(bugprone-use-after-move): moved-from is closed
}
