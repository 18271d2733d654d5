#include "platform/db/Connection.h"

#include "OwnersLog.h"
#include "TempFolder.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Recordset.h"
#include "platform/db/Savepoint.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/OtherTool.h"
#include "tests/support/PrivateMount.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// A write refused on a file that can only be read, as the user reads it: the
// one sentence, then why and the file, all in Korean but the file's path.
std::string readOnlyRefusal(std::string_view why, const std::filesystem::path& file) {
    return std::string(kReadOnlyDatabaseText) + "\n(" + std::string(why) + ": " + file.string() + ")";
}
constexpr std::string_view kOpenForReading = "읽기 전용으로 연 파일";
constexpr std::string_view kOnReadOnlyMedia = "읽기 전용 매체에 있는 파일";

}  // namespace

TEST_F(ConnectionTest, EveryConnectionUsesWalBusyTimeoutAndNoForeignKeys) {
    EXPECT_EQ(conn.scalar("PRAGMA journal_mode"), Variant("wal"));
    // Its own busy handler (one a program's end can stop), not the pragma's.
    EXPECT_EQ(conn.busyTimeout(), std::chrono::milliseconds(30000));
    EXPECT_EQ(conn.scalar("PRAGMA foreign_keys"), Variant(0));
}

// The private database is opened only when a TEMP table is first made, after
// the connection's settings; it must still free pages the way the file does
// (a library built with full secure delete would otherwise zero and journal
// every page a private staging table frees).
TEST_F(ConnectionTest, PrivateTablesDeleteLikeTheFile) {
    conn.execute("CREATE TEMP TABLE Scratch (a)");
    EXPECT_EQ(conn.scalar("PRAGMA main.secure_delete"), Variant(2));
    EXPECT_EQ(conn.scalar("PRAGMA temp.secure_delete"), Variant(2));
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

TEST_F(ConnectionTest, SavepointUndoesItsUnitOnlyAndWaitsForNoWriterOnTempTables) {
    conn.execute("CREATE TABLE t (x)");
    conn.execute("CREATE TEMP TABLE scratch (x)");
    // Outside a transaction: kept when released, undone when not.
    {
        Savepoint unit(conn);
        conn.execute("INSERT INTO t VALUES (1)");
        unit.release();
    }
    try {
        Savepoint unit(conn, "named");
        conn.execute("INSERT INTO t VALUES (2)");
        throw std::runtime_error("fails halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(1));

    // Inside a caller's transaction: an undone unit leaves the caller's work
    // and its transaction in place.
    {
        Transaction tx(conn);
        conn.execute("INSERT INTO t VALUES (3)");
        {
            Savepoint unit(conn);
            conn.execute("INSERT INTO t VALUES (4)");
        }
        EXPECT_TRUE(conn.inTransaction());
        tx.commit();
    }
    EXPECT_EQ(conn.scalar("SELECT group_concat(x) FROM (SELECT x FROM t ORDER BY x)"), Variant(std::string("1,3")));

    // A unit on TEMP tables goes on while another connection writes the file.
    Connection other(dir / "test.db");
    Transaction writer(other);
    other.execute("INSERT INTO t VALUES (5)");
    {
        Savepoint unit(conn);
        conn.execute("INSERT INTO scratch VALUES (1)");
        unit.release();
    }
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM scratch"), Variant(1));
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

// A text function: what it is given for each kind of value, what it gives
// back (a part of its argument, text it owns, NULL), and an error it throws
// failing the statement with its text.
TEST_F(ConnectionTest, TextFunctionTakesAndGivesTexts) {
    std::vector<std::string> seen;
    const std::string owned = "owned text";
    conn.createTextFunction("probe", [&](std::string_view text) -> std::optional<std::string_view> {
        seen.emplace_back(text);
        if (text == "null") return std::nullopt;
        if (text == "owned") return std::string_view(owned);
        if (text == "throw") throw std::runtime_error("probe refused it");
        return text.substr(0, 3);
    });
    struct Case {
        Variant argument;
        Variant expected;
    };
    const Case cases[] = {
        {"abcdef", "abc"}, {"한글한글", "한"},        {12345, "123"},          {2.5, "2.5"},
        {"", ""},          {"null", Variant::null()}, {"owned", "owned text"}, {Variant::null(), Variant::null()},
    };
    for (const Case& c : cases) {
        const Variant result = conn.scalar("SELECT probe(?)", {c.argument});
        EXPECT_EQ(result, c.expected) << c.argument.toString();
    }
    // NULL never reaches the function; numbers come in their text form.
    EXPECT_EQ(seen, (std::vector<std::string>{"abcdef", "한글한글", "12345", "2.5", "", "null", "owned"}));
    EXPECT_EQ(errorOf(conn, "SELECT probe('throw')"), "probe refused it");

    // A function of the same name is replaced; the function serves a
    // statement over many rows.
    conn.createTextFunction("probe", [](std::string_view text) { return std::optional(text.substr(1)); });
    conn.execute("CREATE TABLE t (name TEXT)");
    conn.execute("INSERT INTO t VALUES ('xA'), ('yB'), (NULL)");
    EXPECT_EQ(conn.scalar("SELECT group_concat(coalesce(probe(name), '-'), ',') FROM t"), Variant("A,B,-"));
}

// executeInOrder's ordered_place numbers the rows as an index walk gives
// them, as ROW_NUMBER() over the same order would: numbers that differ only
// in case are equal and keep their rows' order, NULL comes first, a second
// count numbers only the marked rows. A statement whose rows come in another
// order (sorted after numbering, or numbered twice) gives nothing, and the
// function serves no other statement.
TEST_F(ConnectionTest, ExecuteInOrderNumbersTheRowsInTheirKeysOrderOrGivesNothing) {
    conn.execute("CREATE TABLE t (num TEXT COLLATE NOCASE, mark INTEGER)");
    conn.execute("CREATE INDEX ix_t ON t (num)");
    conn.execute("CREATE INDEX ix_t_mark ON t (num, mark)");
    conn.execute(
        "INSERT INTO t VALUES ('kr-2', 1), ('KR-1', 0), ('kr-10', 1), ('KR-2', 0), (NULL, 1), ('Kr-2', 1), "
        "('kr-1', 1), ('US-1', 0)");
    conn.execute("CREATE TABLE placed (num TEXT, total INTEGER, marked INTEGER)");
    const std::string walk =
        "INSERT INTO placed SELECT num, ordered_place(0, num, rowid, 1), "
        "ordered_place(1, num, rowid, mark) FROM t INDEXED BY ix_t ORDER BY num COLLATE NOCASE, rowid";
    const std::string placed =
        "SELECT group_concat(coalesce(num, '-') || ':' || total || ':' || coalesce(marked, '-'), "
        "' ') FROM (SELECT * FROM placed ORDER BY total)";
    const std::string byWindow =
        "SELECT group_concat(coalesce(num, '-') || ':' || total || ':' || coalesce(marked, '-'), ' ') FROM ("
        "SELECT num, ROW_NUMBER() OVER w AS total, CASE WHEN mark THEN SUM(mark) OVER w END AS marked FROM t "
        "WINDOW w AS (ORDER BY num COLLATE NOCASE, rowid ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
        "ORDER BY total)";
    EXPECT_EQ(conn.executeInOrder(walk), std::optional<std::int64_t>(8));
    EXPECT_EQ(conn.scalar(placed), Variant("-:1:1 KR-1:2:- kr-1:3:2 kr-10:4:3 kr-2:5:4 KR-2:6:- Kr-2:7:5 US-1:8:-"));
    EXPECT_EQ(conn.scalar(placed), conn.scalar(byWindow));

    // Rows that the database sorts after numbering them, an index that
    // orders equal numbers by their marks, stored order backwards, every
    // row twice, a key that is not text.
    const std::string outOfOrder[] = {
        "INSERT INTO placed SELECT num, ordered_place(0, num, rowid, 1), NULL FROM t INDEXED BY ix_t_mark "
        "ORDER BY num COLLATE NOCASE, rowid",
        "INSERT INTO placed SELECT num, ordered_place(0, num, rowid, 1), NULL FROM t NOT INDEXED "
        "ORDER BY num COLLATE NOCASE, rowid",
        "INSERT INTO placed SELECT num, ordered_place(0, num, rowid, 1), NULL FROM t ORDER BY rowid DESC",
        "INSERT INTO placed SELECT t.num, ordered_place(2, t.num, t.rowid, 1), NULL FROM t INDEXED BY ix_t, "
        "(SELECT 1 UNION ALL SELECT 2) ORDER BY t.num COLLATE NOCASE, t.rowid",
        "INSERT INTO placed SELECT num, ordered_place(3, 5, rowid, 1), NULL FROM t ORDER BY rowid",
    };
    for (const std::string& sql : outOfOrder) {
        conn.execute("DELETE FROM placed");
        EXPECT_EQ(conn.executeInOrder(sql), std::nullopt) << sql;
    }
    // A run after one that gave nothing counts from 1 again.
    conn.execute("DELETE FROM placed");
    EXPECT_EQ(conn.executeInOrder(walk), std::optional<std::int64_t>(8));
    EXPECT_EQ(conn.scalar(placed), conn.scalar(byWindow));

    EXPECT_EQ(errorOf(conn, "SELECT ordered_place(0, 'a', 1, 1)"),
              "ordered_place serves only Connection::executeInOrder");
    EXPECT_THROW(conn.executeInOrder("SELECT ordered_place(4, 'a', 1, 1)"), DbError);
    EXPECT_THROW(conn.executeInOrder("SELECT * FROM missing"), DbError);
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

// The writes counted for one TEMP table: every row inserted, updated or
// deleted through any statement (a trigger's too, and those rolled back),
// nothing of other tables nor of a table of the same name in the file; a
// DELETE without WHERE is not counted (it visits no row). The count
// follows the connection when it is moved; ids are never shared.
TEST(ConnectionWrites, CountsTheRowsWrittenToACountedTable) {
    TempFolder dir;
    Connection a(dir / "w.db");
    a.execute("CREATE TABLE t (x)");
    a.execute("CREATE TEMP TABLE t (x)");
    a.execute("CREATE TEMP TABLE other (x)");
    a.execute("CREATE TEMP TABLE tt (x)");  // a name that starts as the counted one
    a.execute("ATTACH ':memory:' AS tempo");  // a schema that starts as the counted one
    a.execute("CREATE TABLE tempo.t (x)");
    a.execute("CREATE TEMP TRIGGER copy AFTER INSERT ON other BEGIN INSERT INTO t VALUES (NEW.x); END");
    EXPECT_EQ(a.writesTo("temp", "T"), 0u);  // not counted yet
    a.countWritesTo("temp", "T");
    a.countWritesTo("TEMP", "t");  // once is enough
    struct Step {
        const char* sql;
        std::uint64_t after;
    } steps[] = {
        {"INSERT INTO temp.t VALUES (1), (2), (3)", 3},
        {"UPDATE temp.t SET x = x + 1 WHERE x > 1", 5},
        {"DELETE FROM temp.t WHERE x = 1", 6},
        {"INSERT INTO main.t VALUES (1)", 6},
        {"INSERT INTO temp.tt VALUES (1)", 6},
        {"INSERT INTO tempo.t VALUES (1)", 6},
        {"INSERT INTO TEMP.T VALUES (4)", 7},
        {"INSERT INTO other VALUES (7)", 8},
        {"DELETE FROM temp.t", 8},
    };
    for (const Step& step : steps) {
        a.execute(step.sql);
        EXPECT_EQ(a.writesTo("temp", "t"), step.after) << step.sql;
    }
    {
        Savepoint unit(a, "undone");
        a.execute("INSERT INTO temp.t VALUES (9)");
    }
    EXPECT_EQ(a.scalar("SELECT count(*) FROM temp.t"), Variant(0));
    EXPECT_EQ(a.writesTo("temp", "t"), 9u);
    EXPECT_EQ(a.writesTo("main", "t"), 0u);

    const std::uint64_t id = a.id();
    Connection b = std::move(a);
    b.execute("INSERT INTO temp.t VALUES (1)");
    EXPECT_EQ(b.writesTo("temp", "t"), 10u);
    EXPECT_EQ(b.id(), id);
    EXPECT_EQ(a.writesTo("temp", "t"), 0u);  // NOLINT(bugprone-use-after-move): moved-from counts nothing
    Connection c(dir / "w.db");
    EXPECT_NE(c.id(), id);
}

// Opening a file only to look at it.

namespace {

// A database of another program: rollback journal, no WAL.
void makeOtherProgramsFile(const std::filesystem::path& file) {
    Connection c(file);
    c.executeScript(
        "PRAGMA journal_mode=DELETE;"
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
        "INSERT INTO notes (body) VALUES ('first'), ('second');");
}

// A database of ours, in WAL mode and closed, with enough pages that cutting
// it short leaves its tables beyond the end.
void makeOwnFile(const std::filesystem::path& file) {
    Connection c(file);
    c.execute("CREATE TABLE ApplMain (id INTEGER PRIMARY KEY, title TEXT)");
    Transaction tx(c);
    for (int i = 0; i < 200; ++i) c.execute("INSERT INTO ApplMain (title) VALUES (?)", {std::string(300, 'x')});
    tx.commit();
}

struct ExamineCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // makes the file (or not)
    const char* refusal;                                     // nullptr when it opens
};
void PrintTo(const ExamineCase& c, std::ostream* os) {
    *os << c.name;
}

class Examine : public ::testing::TestWithParam<ExamineCase> {};

}  // namespace

TEST_P(Examine, LeavesTheFolderByteForByteAsItWas) {
    const ExamineCase& c = GetParam();
    TempFolder dir;
    const auto file = dir / "examined.db";
    if (c.make) c.make(file);
    const auto before = dir.snapshot();
    try {
        Connection conn(file, OpenMode::ReadOnly);
        EXPECT_EQ(c.refusal, nullptr) << "opened";
        EXPECT_TRUE(conn.readOnly());
        Recordset rs(conn, "SELECT name FROM sqlite_schema");
        EXPECT_FALSE(rs.eof());
        for (; !rs.eof(); rs.moveNext()) conn.scalar("SELECT count(*) FROM \"" + rs[0].toString() + "\"");
    } catch (const DbError& e) {
        ASSERT_NE(c.refusal, nullptr) << e.what();
        EXPECT_STREQ(e.what(), c.refusal);
    }
    EXPECT_EQ(dir.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Examine,
    ::testing::Values(
        ExamineCase{"OtherProgramsRollbackJournalFile", makeOtherProgramsFile, nullptr},
        ExamineCase{"OwnWalFile", makeOwnFile, nullptr},
        ExamineCase{"CutShort",
                    [](const std::filesystem::path& f) {
                        makeOwnFile(f);
                        std::filesystem::resize_file(f, 8192);
                    },
                    "database disk image is malformed"},
        ExamineCase{"EmptyFile", [](const std::filesystem::path& f) { velt::db::test::writeBytes(f, ""); },
                    "file is not a database"},
        ExamineCase{"TextFile",
                    [](const std::filesystem::path& f) { velt::db::test::writeBytes(f, "subject;count\n특허;12\n"); },
                    "file is not a database"},
        ExamineCase{"Folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
                    "unable to open database file"},
        ExamineCase{"Missing", nullptr, "unable to open database file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionReadOnly, RefusesWritesWithAClearMessageAndChangesNothing) {
    TempFolder dir;
    makeOtherProgramsFile(dir / "other.db");
    const std::string bytes = velt::db::test::readBytes(dir / "other.db");
    Connection conn(dir / "other.db", OpenMode::ReadOnly);
    for (const char* sql : {"INSERT INTO notes (body) VALUES ('third')", "DELETE FROM notes", "CREATE TABLE more (x)",
                            "PRAGMA journal_mode=WAL"}) {
        try {
            conn.execute(sql);
            // PRAGMA journal_mode answers without an error on a read-only file,
            // but must not switch it.
            EXPECT_EQ(std::string(sql).rfind("PRAGMA", 0), 0u) << sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isReadOnly()) << sql << ": " << e.what();
            EXPECT_EQ(e.what(), readOnlyRefusal(kOpenForReading, dir / "other.db"));
        }
    }
    // A transaction around reads works as on any connection.
    Transaction tx(conn);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM notes"), Variant(2));
    tx.commit();
    EXPECT_EQ(velt::db::test::readBytes(dir / "other.db"), bytes);
    EXPECT_EQ(dir.files(), std::set<std::string>{"other.db"});
}

TEST(ConnectionReadOnly, ReadsWhatAnotherConnectionCommittedAndLeavesItsWalAlone) {
    TempFolder dir;
    makeOwnFile(dir / "velt21.db");
    Connection user(dir / "velt21.db", OpenMode::MustExist);
    user.execute("PRAGMA wal_autocheckpoint = 0");
    user.execute("INSERT INTO ApplMain (title) VALUES ('in the WAL only')");
    {
        Connection reader(dir / "velt21.db", OpenMode::ReadOnly);
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM ApplMain WHERE title = 'in the WAL only'"), Variant(1));
    }
    // The user's WAL and index are still in use: they stay, and the user goes on.
    EXPECT_EQ(dir.files(), (std::set<std::string>{"velt21.db", "velt21.db-shm", "velt21.db-wal"}));
    EXPECT_EQ(user.execute("INSERT INTO ApplMain (title) VALUES ('later')"), 1);
    EXPECT_EQ(user.scalar("SELECT count(*) FROM ApplMain"), Variant(202));
}

TEST(ConnectionReadOnly, OnReadOnlyMediaReadsAndRefusesWrites) {
    TempFolder dir;
    const auto outcome = velt::testsupport::runOnPrivateMount(dir.path(), 4 << 20, [&]() -> std::string {
        makeOwnFile(dir / "velt21.db");
        makeOtherProgramsFile(dir / "other.db");
        if (!velt::testsupport::remountReadOnly(dir.path())) return "cannot remount read-only";
        if (!isOnReadOnlyMedia(dir / "velt21.db")) return "read-only media not recognised";
        // Examined, and opened as the database in use.
        for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::MustExist}) {
            for (const char* name : {"velt21.db", "other.db"}) {
                Connection conn(dir / name, mode);
                if (!conn.readOnly()) return std::string(name) + " not read-only";
                if (conn.scalar("SELECT count(*) FROM sqlite_schema").toInt64() != 1)
                    return std::string(name) + ": schema not read";
                Transaction tx(conn);  // a transaction for reading still begins
                try {
                    conn.execute("CREATE TABLE written (x)");
                    return std::string(name) + ": a write went through";
                } catch (const DbError& e) {
                    if (!e.isReadOnly() || e.what() != readOnlyRefusal(kOnReadOnlyMedia, dir / name))
                        return std::string(name) + ": unclear message: " + e.what();
                }
            }
        }
        if (Connection(dir / "velt21.db", OpenMode::MustExist).scalar("SELECT count(*) FROM ApplMain").toInt64() != 200)
            return "rows not read";
        if (dir.files() != std::set<std::string>{"velt21.db", "other.db"}) return "side files appeared";
        return "";
    });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

namespace {

// What a user of the file in a folder they may not write finds: the file
// opens, as read-only, its rows read, a write is refused saying why, and
// nothing is made beside it. Empty when so, else what went wrong.
std::string readAsItIs(const std::filesystem::path& file) {
    for (OpenMode mode : {OpenMode::MustExist, OpenMode::ReadOnly}) {
        const std::string name = mode == OpenMode::MustExist ? "in use: " : "examined: ";
        try {
            Connection conn(file, mode);
            if (!conn.readOnly() || conn.canWrite()) return name + "not read-only";
            if (conn.scalar("SELECT count(*) FROM ApplMain").toInt64() != 200) return name + "rows not read";
            Transaction tx(conn);  // a transaction for reading still begins
            try {
                conn.execute("INSERT INTO ApplMain (title) VALUES ('x')");
                return name + "a write went through";
            } catch (const DbError& e) {
                if (!e.isReadOnly() || e.what() != readOnlyRefusal(kOpenForReading, file))
                    return name + "unclear message: " + e.what();
            }
        } catch (const std::exception& e) {
            return name + e.what();
        }
        for (const char* side : {"-wal", "-shm", "-journal"})
            if (std::filesystem::exists(databaseSideFile(file, side))) return name + "made its " + side;
    }
    return "";
}

// Set in the copy of this program that runs as another user.
constexpr const char* kReadAsOtherUser = "VELT_TEST_READ_AS_OTHER_USER";

}  // namespace

// A database file a user may only read, in a folder they may not write (a
// read-only share, another user's folder): SQLite cannot make the log's
// -shm there, so opening it for writing failed at its first read, and the
// programs took the file for one of another layout. It is read as it is,
// as on read-only media. Tests run as root, whom no folder stops: the
// folder is refused through what decides it, and, when run as root, a copy
// of this program that runs as another user opens the real thing.
TEST(ConnectionReadOnly, InAFolderTheUserCannotWriteTheFileIsReadAsItIs) {
    TempFolder dir;
    const std::filesystem::path share = dir / "share";
    std::filesystem::create_directory(share);
    makeOwnFile(share / "velt21.db");
    {
        velt::db::testing::setFolderWritable([&](const std::filesystem::path& folder) { return folder != share; });
        const std::string seen = readAsItIs(share / "velt21.db");
        velt::db::testing::setFolderWritable({});
        EXPECT_EQ(seen, "") << "the folder refused through what decides it";
    }
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(share / "velt21.db", fs::perms(0444));
    fs::permissions(share, fs::perms(0555));
    if (::geteuid() != 0) {
        EXPECT_EQ(readAsItIs(share / "velt21.db"), "") << "a folder this user may not write";
    } else {
        VELT_SKIP_WITHOUT_ANOTHER_USER();
        // This program again, as another user, running the one test below.
        velt::testsupport::ChildTestProgram reader("ConnectionReadOnly.AsAnotherUser",
                                                   {std::string(kReadAsOtherUser) + "=" + (share / "velt21.db").string()},
                                                   true);
        EXPECT_EQ(reader.wait(), 0) << "as another user: " << reader.said();
    }
    fs::permissions(share, fs::perms(0755));
}

// Run by the test above as another user, in a copy of this program.
TEST(ConnectionReadOnly, AsAnotherUser) {
    const char* file = std::getenv(kReadAsOtherUser);
    if (!file) GTEST_SKIP() << "run as another user by the test above";
    ASSERT_NE(::geteuid(), 0u);
    EXPECT_EQ(readAsItIs(file), "");
}

TEST(ConnectionErrors, AFullDiskIsCalledSo) {
    TempFolder dir;
    const auto outcome = velt::testsupport::runOnPrivateMount(dir.path(), 256 << 10, [&]() -> std::string {
        Connection conn(dir / "velt21.db");
        conn.execute("CREATE TABLE t (body TEXT)");
        try {
            for (int i = 0; i < 1000; ++i) conn.execute("INSERT INTO t VALUES (?)", {std::string(8000, 'x')});
            return "the disk never filled";
        } catch (const DbError& e) {
            if (!e.isDiskFull() || std::string(e.what()).find("disk is full") == std::string::npos)
                return std::string("unclear message: ") + e.what();
        }
        return "";
    });
    if (outcome.skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

// Statements are kept prepared per connection: a text run again must behave
// as a freshly prepared one, whatever happened in between.

namespace {

// Column names and rows of "SELECT * FROM t", as one text.
std::string everythingIn(Connection& c) {
    Recordset rs(c, "SELECT * FROM t");
    std::string out;
    for (const std::string& name : rs.fieldNames()) out += name + ",";
    for (; !rs.eof(); rs.moveNext())
        for (int i = 0; i < rs.fieldCount(); ++i) out += rs.field(i).toString() + ";";
    return out;
}

}  // namespace

TEST_F(ConnectionTest, ARepeatedStatementFollowsEveryChangeOfTheSchema) {
    conn.execute("CREATE TABLE t (a)");
    conn.execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(everythingIn(conn), "a,1;");
    conn.execute("ALTER TABLE t ADD COLUMN b DEFAULT 'x'");
    EXPECT_EQ(everythingIn(conn), "a,b,1;x;");
    // A TEMP table made later hides the file's table of the same name.
    conn.execute("CREATE TEMP TABLE t (c)");
    conn.execute("INSERT INTO temp.t VALUES ('temp')");
    EXPECT_EQ(everythingIn(conn), "c,temp;");
    conn.execute("DROP TABLE temp.t");
    EXPECT_EQ(everythingIn(conn), "a,b,1;x;");
    {
        Connection other(dir / "test.db");
        other.execute("DROP TABLE t");
        other.execute("CREATE TABLE t (d)");
        other.execute("INSERT INTO t VALUES (7)");
    }
    EXPECT_EQ(everythingIn(conn), "d,7;");
    conn.execute("DROP TABLE t");
    EXPECT_EQ(errorOf(conn, "SELECT * FROM t"), "no such table: t");
}

TEST_F(ConnectionTest, ARepeatedStatementHoldsNoLockNorOldRowsBetweenUses) {
    conn.execute("CREATE TABLE t (v)");
    for (int i = 0; i < 3; ++i) conn.execute("INSERT INTO t VALUES (?)", {i});
    const std::string first = "SELECT v FROM t ORDER BY v";
    EXPECT_EQ(conn.scalar(first), Variant(0));  // reads one row of three
    Connection other(dir / "test.db");
    other.execute("INSERT INTO t VALUES (-1)");
    EXPECT_EQ(conn.scalar(first), Variant(-1));
    // No reader left behind: the log can be emptied and the table dropped.
    EXPECT_EQ(other.scalar("PRAGMA wal_checkpoint(TRUNCATE)"), Variant(0));
    EXPECT_NO_THROW(conn.execute("DROP TABLE t"));
}

TEST_F(ConnectionTest, ARepeatedStatementWorksAgainAfterAFailure) {
    conn.execute("CREATE TABLE t (k UNIQUE)");
    const std::string insert = "INSERT INTO t (k) VALUES (?)";
    EXPECT_EQ(conn.execute(insert, {1}), 1);
    EXPECT_EQ(errorOf(conn, insert, {1}), "UNIQUE constraint failed: t.k");
    EXPECT_THROW(conn.execute(insert, {}), DbError);
    EXPECT_EQ(conn.execute(insert, {2}), 1);
    EXPECT_EQ(conn.scalar("SELECT sum(k) FROM t"), Variant(3));
    // A write taken from data is refused even when the same text ran before.
    Recordset rs;
    EXPECT_THROW(rs.openReadOnlyQuery(conn, insert, {5}), DbError);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM t"), Variant(2));
}

TEST_F(ConnectionTest, ManyDifferentTextsEachGiveTheirOwnResult) {
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(conn.scalar("SELECT " + std::to_string(i) + " + ?", {round}), Variant(i + round));
}

// Row by row from a query: the rows in the query's order, the leading values
// first, every value as the query gave it, and the target's row triggers
// fired per row.
TEST_F(ConnectionTest, ForEachRowCopiesTheQuerysRowsBehindTheLeadingValues) {
    conn.execute("CREATE TABLE src (n INTEGER, v)");
    conn.execute("CREATE TABLE dst (lead1, lead2, n, v)");
    conn.execute("CREATE TABLE log (n)");
    conn.execute("CREATE TRIGGER dst_in AFTER INSERT ON dst BEGIN INSERT INTO log VALUES (NEW.n); END");
    const Variant values[] = {Variant(3.5), Variant("특허 '분석'"), Variant::null(), Variant(std::int64_t{1} << 40)};
    for (int i = 0; i < 4; ++i) conn.execute("INSERT INTO src VALUES (?, ?)", {Variant(4 - i), values[i]});

    EXPECT_EQ(conn.executeForEachRow("SELECT n, v FROM src WHERE n > ? ORDER BY n", {Variant(1)},
                                     "INSERT INTO dst VALUES (?, ?, ?, ?)", {Variant(7), Variant("x")}),
              3);
    Recordset rs(conn, "SELECT lead1, lead2, n, v, typeof(v) FROM dst ORDER BY rowid");
    const char* types[] = {"real", "text", "null"};
    for (int n = 2; n <= 4; ++n, rs.moveNext()) {
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(0), Variant(7));
        EXPECT_EQ(rs.field(1), Variant("x"));
        EXPECT_EQ(rs.field(2), Variant(n));
        EXPECT_EQ(rs.field(3), values[4 - n]);
        EXPECT_EQ(rs.field(4), Variant(types[4 - n]));
    }
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(conn.scalar("SELECT group_concat(n) FROM log"), Variant("2,3,4"));

    // A run that changes nothing counts nothing.
    EXPECT_EQ(conn.executeForEachRow("SELECT n FROM src ORDER BY n", {}, "UPDATE dst SET v = 'u' WHERE n = ?"), 3);
}

TEST_F(ConnectionTest, ForEachRowRefusesAMismatchAndStopsAtAFailure) {
    conn.execute("CREATE TABLE src (n)");
    conn.execute("CREATE TABLE dst (n INTEGER NOT NULL)");
    conn.execute("INSERT INTO src VALUES (1), (NULL), (3)");
    try {
        conn.executeForEachRow("SELECT n, n FROM src", {}, "INSERT INTO dst VALUES (?)");
        ADD_FAILURE() << "a query with two columns fed a statement with one parameter";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "the statement takes 1 parameters but 0 and the query's 2 columns were given");
    }
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dst"), Variant(0));

    Transaction tx(conn);
    EXPECT_THROW(conn.executeForEachRow("SELECT n FROM src ORDER BY rowid", {}, "INSERT INTO dst VALUES (?)"), DbError);
    EXPECT_EQ(conn.scalar("SELECT group_concat(n) FROM dst"), Variant("1")) << "the runs before the failure stay";
    tx.rollback();
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dst"), Variant(0));
    // Both statements are free again: the connection goes on as usual.
    EXPECT_EQ(conn.executeForEachRow("SELECT n FROM src WHERE n IS NOT NULL", {}, "INSERT INTO dst VALUES (?)"), 2);
}

// A file that another user's program (its owner) writes, read by a user who
// cannot make the log's side files beside it: a share read-only for the
// analyst and writable for its owner, a mount read-only here and written
// elsewhere, or a file the reader may only read. The reader runs in a
// program of its own, as another user (nobody) when the tests run as root;
// otherwise the folder or the file is refused through what decides it, and
// the owner's log is made only readable (OwnersLog.h).

namespace {

using velt::testsupport::ChildTestProgram;
using velt::testsupport::ParentLink;

constexpr const char* kSharedFile = "VELT_TEST_SHARED_FILE";
constexpr const char* kRefuseFolder = "VELT_TEST_REFUSE_FOLDER";
constexpr const char* kRefuseFile = "VELT_TEST_REFUSE_FILE";
constexpr int kLedgerRows = 1500;

// The owner's file: a subject list and two ledgers that every transaction of
// the owner changes alike, so that a read of both in one statement always
// finds equal sums. Their rows fill some 3 MB.
void makeSharedFile(const std::filesystem::path& file) {
    Connection c(file);
    c.executeScript(
        "CREATE TABLE ApplMain (id INTEGER PRIMARY KEY, title TEXT);"
        "INSERT INTO ApplMain (title) VALUES ('first'), ('second');"
        "CREATE TABLE LedgerA (k INTEGER PRIMARY KEY, v INTEGER, pad BLOB);"
        "CREATE TABLE LedgerB (k INTEGER PRIMARY KEY, v INTEGER, pad BLOB);");
    Transaction tx(c);
    c.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO LedgerA SELECT i, 0, randomblob(1000) FROM n",
        {kLedgerRows});
    c.execute("INSERT INTO LedgerB SELECT k, v, randomblob(1000) FROM LedgerA");
    tx.commit();
}

// One transaction of the owner: a row of each ledger up by one.
void ownerCommits(Connection& owner, int k) {
    Transaction tx(owner);
    owner.execute("UPDATE LedgerA SET v = v + 1, pad = randomblob(1000) WHERE k = ?", {k});
    owner.execute("UPDATE LedgerB SET v = v + 1, pad = randomblob(1000) WHERE k = ?", {k});
    tx.commit();
}

// How the reading program classes what a read gave.
std::string classOf(const DbError& e) {
    if (e.isChangedElsewhere()) return "changed";
    if (e.isLogUnreadable()) return "log-unreadable";
    if (e.isBusy()) return "busy";
    if (std::string_view(e.what()).find("malformed") != std::string_view::npos) return "malformed";
    return "other";
}

// The reading program: started by the tests below.
class Reader {
public:
    Reader(const std::filesystem::path& file, const std::filesystem::path& refuseFolder,
           const std::filesystem::path& refuseFile = {}) {
        std::vector<std::string> env = {std::string(kSharedFile) + "=" + file.string()};
        const bool another = velt::testsupport::anotherUserAvailable();
        if (!another) {
            if (!refuseFolder.empty()) env.push_back(std::string(kRefuseFolder) + "=" + refuseFolder.string());
            if (!refuseFile.empty()) env.push_back(std::string(kRefuseFile) + "=" + refuseFile.string());
        }
        m_program = std::make_unique<ChildTestProgram>("ConnectionShared.ReaderProgram", env, another);
    }
    std::string ask(const std::string& line) { return m_program->ask(line); }
    int end() { return m_program->wait(); }

private:
    std::unique_ptr<ChildTestProgram> m_program;
};

}  // namespace

// The reading program, run by the tests below in a copy of this program.
// Commands: "open MustExist|ReadOnly", "busy <ms>" (the longest wait for
// a lock), "title <id>", "check <times>"
// (the ledgers' sums compared that often), "check-until-stop" (compared
// until "stop" comes), "close". Answers "ok ..." or "error <class> <text>".
TEST(ConnectionShared, ReaderProgram) {
    const char* file = std::getenv(kSharedFile);
    if (!file || !ParentLink::present()) GTEST_SKIP() << "run by the tests below";
    if (const char* folder = std::getenv(kRefuseFolder)) {
        const std::filesystem::path refused(folder);
        velt::db::testing::setFolderWritable([refused](const std::filesystem::path& f) { return f != refused; });
    }
    if (const char* refusedFile = std::getenv(kRefuseFile)) {
        const std::filesystem::path refused(refusedFile);
        velt::db::testing::setFileWritable([refused](const std::filesystem::path& f) { return f != refused; });
    }
    ParentLink parent;
    std::optional<Connection> conn;
    struct Counts {
        int good = 0, torn = 0, changed = 0, malformed = 0, other = 0, busy = 0, unreadable = 0;
        std::string firstOther;
        std::string text() const {
            return "ok good=" + std::to_string(good) + " torn=" + std::to_string(torn) +
                   " changed=" + std::to_string(changed) + " malformed=" + std::to_string(malformed) +
                   " other=" + std::to_string(other) + (busy ? " busy=" + std::to_string(busy) : "") +
                   (unreadable ? " unreadable=" + std::to_string(unreadable) : "") +
                   (firstOther.empty() ? "" : " " + firstOther);
        }
    };
    const auto checkOnce = [&](Counts& counts) {
        try {
            const Variant same = conn->scalar(
                "SELECT (SELECT total(v) FROM LedgerA) = (SELECT total(v) FROM LedgerB) AND "
                "(SELECT count(*) FROM LedgerA) = (SELECT count(*) FROM LedgerB)");
            (same == Variant(1) ? counts.good : counts.torn)++;
        } catch (const DbError& e) {
            const std::string kind = classOf(e);
            if (kind == "changed")
                ++counts.changed;
            else if (kind == "malformed")
                ++counts.malformed;
            else if (kind == "busy")
                ++counts.busy;
            else if (kind == "log-unreadable")
                ++counts.unreadable;
            else {
                ++counts.other;
                if (counts.firstOther.empty())
                    counts.firstOther = std::string(e.what()) + " (" + std::to_string(e.code()) + ")";
            }
        }
    };
    std::string line;
    while (parent.receive(line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "open") {
                std::string mode;
                words >> mode;
                conn.reset();
                conn.emplace(std::filesystem::path(file), mode == "ReadOnly" ? OpenMode::ReadOnly : OpenMode::MustExist);
                parent.send(std::string("ok ro=") + (conn->readOnly() ? "1" : "0"));
            } else if (command == "busy") {
                int ms = 0;
                words >> ms;
                conn->setBusyTimeout(std::chrono::milliseconds(ms));
                parent.send("ok");
            } else if (command == "title") {
                int id = 0;
                words >> id;
                parent.send("ok " + conn->scalar("SELECT title FROM ApplMain WHERE id = ?", {id}).toString());
            } else if (command == "check") {
                int times = 0;
                words >> times;
                Counts counts;
                for (int i = 0; i < times; ++i) checkOnce(counts);
                parent.send(counts.text());
            } else if (command == "check-until-stop") {
                std::atomic<bool> stop{false};
                Counts counts;
                std::thread reading([&] {
                    while (!stop) checkOnce(counts);
                });
                parent.send("ok started");
                std::string next;
                parent.receive(next);
                stop = true;
                reading.join();
                parent.send(counts.text());
            } else if (command == "close") {
                conn.reset();
                parent.send("ok");
            } else {
                parent.send("error other unknown command " + command);
            }
        } catch (const DbError& e) {
            parent.send("error " + classOf(e) + " " + e.what());
        } catch (const std::exception& e) {
            parent.send(std::string("error other ") + e.what());
        }
    }
}

namespace {

// Where the owner keeps the file before the reader opens it.
enum class Beside { Nothing, IdleLog, CommitsInLog };
// What the owner's program does once the reader has read.
enum class OwnerDoes { RenamesAndStaysOpen, RenamesAndCloses, RewritesAndFolds, CommitsWhileReaderReads };

struct SharedCase {
    const char* name;
    Beside beside;
    OwnerDoes does;
};
void PrintTo(const SharedCase& c, std::ostream* os) {
    *os << c.name;
}

// The shared file in a folder of its own that every user may read, the
// file readable by every user: the tests make the folder read-only where
// the reader may not write beside the file, and the owner's log only
// readable by the reader (OwnersLog.h).
template <class Case>
class SharedFolderTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::permissions(dir.path(), fs::perms(0755));
        fs::create_directory(share);
        makeSharedFile(file);
        fs::permissions(file, fs::perms(0644));
    }
    void TearDown() override {
        std::filesystem::permissions(share, std::filesystem::perms(0755));
        velt::db::test::giveOwnerItsLogBack(file);
    }

    TempFolder dir;
    std::filesystem::path share = dir / "share";
    std::filesystem::path file = share / "velt21.db";
};

class SharedFile : public SharedFolderTest<SharedCase> {};

}  // namespace

// Every side-file state the owner can leave, and every thing the owner's
// program then does: the reader never answers from the file as it was
// (a renamed subject keeps its old name), never gives a torn result (the
// two ledgers' sums apart), and never takes the changed file for a damaged
// one ("malformed"). A read in the middle of the owner's writing may end
// with the message that another program changed the file; the next read
// reads the changed file.
TEST_P(SharedFile, TheReaderSeesWhatTheOwnerCommitsAndNeverATornOrDamagedFile) {
    // The owner's log is there from the start or comes, and no mode keeps
    // root out of it: as root, only another user reads as such a reader.
    VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    const SharedCase& c = GetParam();
    std::optional<Connection> owner;
    if (c.beside != Beside::Nothing) {
        owner.emplace(file, OpenMode::MustExist);
        owner->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        if (c.beside == Beside::CommitsInLog) owner->execute("UPDATE ApplMain SET title = 'in the log' WHERE id = 2");
        velt::db::test::keepReaderOutOfOwnersLog(file);
    }
    // The reader may not write the folder; the owner, root here, still may.
    // Run as another user, the folder is refused through what decides it.
    if (velt::testsupport::anotherUserAvailable())
        std::filesystem::permissions(share, std::filesystem::perms(0555));
    Reader reader(file, share);
    ASSERT_EQ(reader.ask("open MustExist"), "ok ro=1");
    EXPECT_EQ(reader.ask("title 1"), "ok first");
    EXPECT_EQ(reader.ask("title 2"), c.beside == Beside::CommitsInLog ? "ok in the log" : "ok second");

    // The owner writes in a folder of its own rights.
    if (!owner) {
        owner.emplace(file, OpenMode::MustExist);
        velt::db::test::keepReaderOutOfOwnersLog(file);
    }
    switch (c.does) {
        case OwnerDoes::RenamesAndStaysOpen:
            owner->execute("UPDATE ApplMain SET title = 'renamed' WHERE id = 1");
            break;
        case OwnerDoes::RenamesAndCloses:
            owner->execute("UPDATE ApplMain SET title = 'renamed' WHERE id = 1");
            owner.reset();
            break;
        case OwnerDoes::RewritesAndFolds: {
            // Every page of the ledgers written again and moved, the log
            // folded into the file.
            Transaction tx(*owner);
            owner->execute("UPDATE ApplMain SET title = 'renamed' WHERE id = 1");
            owner->execute("UPDATE LedgerA SET v = v + 2, pad = randomblob(1300)");
            owner->execute("UPDATE LedgerB SET v = v + 2, pad = randomblob(1300)");
            owner->execute("DELETE FROM LedgerA WHERE k % 3 = 0");
            owner->execute("DELETE FROM LedgerB WHERE k % 3 = 0");
            tx.commit();
            owner->execute("PRAGMA wal_checkpoint(TRUNCATE)");
            break;
        }
        case OwnerDoes::CommitsWhileReaderReads: {
            ASSERT_EQ(reader.ask("check-until-stop"), "ok started");
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
            for (int k = 1; std::chrono::steady_clock::now() < until; k = k % kLedgerRows + 1) {
                ownerCommits(*owner, k);
                // The owner's log folded into the file as it goes.
                if (k % 5 == 0) owner->execute("PRAGMA wal_checkpoint(PASSIVE)");
            }
            owner->execute("UPDATE ApplMain SET title = 'renamed' WHERE id = 1");
            const std::string during = reader.ask("stop");
            EXPECT_NE(during.find(" torn=0 "), std::string::npos) << during;
            EXPECT_NE(during.find(" malformed=0 "), std::string::npos) << during;
            EXPECT_NE(during.find(" other=0"), std::string::npos) << during;
            EXPECT_EQ(during.find("good=0 "), std::string::npos) << during;
            break;
        }
    }
    EXPECT_EQ(reader.ask("title 1"), "ok renamed");
    EXPECT_EQ(reader.ask("check 20"), "ok good=20 torn=0 changed=0 malformed=0 other=0");
    EXPECT_EQ(reader.ask("close"), "ok");
    EXPECT_EQ(reader.end(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    OwnersAndSideFiles, SharedFile,
    ::testing::Values(
        SharedCase{"Closed_RenamesAndStaysOpen", Beside::Nothing, OwnerDoes::RenamesAndStaysOpen},
        SharedCase{"Closed_RenamesAndCloses", Beside::Nothing, OwnerDoes::RenamesAndCloses},
        SharedCase{"Closed_RewritesAndFolds", Beside::Nothing, OwnerDoes::RewritesAndFolds},
        SharedCase{"Closed_CommitsWhileReaderReads", Beside::Nothing, OwnerDoes::CommitsWhileReaderReads},
        SharedCase{"Idle_RenamesAndStaysOpen", Beside::IdleLog, OwnerDoes::RenamesAndStaysOpen},
        SharedCase{"Idle_RenamesAndCloses", Beside::IdleLog, OwnerDoes::RenamesAndCloses},
        SharedCase{"Idle_RewritesAndFolds", Beside::IdleLog, OwnerDoes::RewritesAndFolds},
        SharedCase{"Idle_CommitsWhileReaderReads", Beside::IdleLog, OwnerDoes::CommitsWhileReaderReads},
        SharedCase{"CommitsInLog_RenamesAndStaysOpen", Beside::CommitsInLog, OwnerDoes::RenamesAndStaysOpen},
        SharedCase{"CommitsInLog_RenamesAndCloses", Beside::CommitsInLog, OwnerDoes::RenamesAndCloses},
        SharedCase{"CommitsInLog_RewritesAndFolds", Beside::CommitsInLog, OwnerDoes::RewritesAndFolds},
        SharedCase{"CommitsInLog_CommitsWhileReaderReads", Beside::CommitsInLog,
                   OwnerDoes::CommitsWhileReaderReads}),
    [](const auto& info) { return std::string(info.param.name); });

// Another tool that owns the file and writes it as SQLite does by itself:
// in the journal mode it chooses (a rollback journal, "delete", or the
// log), with a page cache too small for its unit, so that the unit's pages
// go out before its commit: into the file itself under a rollback journal
// (the journal keeps the pages as they were), into the log beyond what is
// committed under WAL. Run in a program of its own by the test below.
// Commands: "open wal|delete", "begin" (a unit that renames subject 1 to
// kUncommittedTitle and raises every row of LedgerA, its pages out in the
// file or log: answers "ok spilled=<pages>"), "commit" (LedgerB raised
// alike, then COMMIT), "close".
constexpr const char* kOwnerFile = "VELT_TEST_OWNER_FILE";
constexpr const char* kUncommittedTitle = "반도체-미확정";

TEST(ConnectionShared, ForeignOwnerProgram) {
    const char* file = std::getenv(kOwnerFile);
    if (!file || !ParentLink::present()) GTEST_SKIP() << "run by the tests below";
    ParentLink parent;
    sqlite3* db = nullptr;
    const auto run = [&](const std::string& sql) -> std::string {
        char* error = nullptr;
        std::string result;
        const int rc = sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &result, &error);
        if (rc != SQLITE_OK) {
            const std::string text = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
        return result;
    };
    std::string line;
    while (parent.receive(line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "open") {
                std::string mode;
                words >> mode;
                if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                    throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_busy_timeout(db, 10000);
                const std::string now = run("PRAGMA journal_mode=" + mode);
                run("PRAGMA cache_size=20");
                parent.send("ok " + now);
            } else if (command == "begin") {
                run("BEGIN");
                run(std::string("UPDATE ApplMain SET title = '") + kUncommittedTitle + "' WHERE id = 1");
                run("UPDATE LedgerA SET v = v + 1, pad = randomblob(1000)");
                int spilled = 0;
                int highwater = 0;
                sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highwater, 0);
                parent.send("ok spilled=" + std::to_string(spilled));
            } else if (command == "commit") {
                run("UPDATE LedgerB SET v = v + 1, pad = randomblob(1000)");
                run("COMMIT");
                parent.send("ok");
            } else if (command == "close") {
                sqlite3_close(db);
                db = nullptr;
                parent.send("ok");
            } else {
                parent.send("error unknown command " + command);
            }
        } catch (const std::exception& e) {
            parent.send(std::string("error ") + e.what());
        }
    }
    sqlite3_close(db);
}

namespace {

// What the owner is doing while the reader reads.
enum class OwnerState {
    WalLive,         // in the middle of a unit in WAL mode, its pages out in the log
    RollbackLive,    // in the middle of a unit with a rollback journal, its pages out in the file
    RollbackKilled,  // killed there: the journal beside the file is hot
    NoOwner,         // the file in rollback mode, no program has it open
};
struct OwnerCase {
    const char* name;
    OwnerState state;
};
void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignOwner : public SharedFolderTest<OwnerCase> {};

}  // namespace

// Another tool owns the file and writes it in the journal mode it likes,
// its large unit's pages out before the commit; the reader, another user
// who cannot write the folder, reads through every state the owner can be
// in. No read may mix states: the reader either reads what was committed
// (both ledgers alike, subject 1 under its committed name), or waits for
// the owner's lock and is answered busy, or is told in Korean that an
// unfinished unit lies in the file (a hot journal) - never rows of a unit
// nobody committed, never a torn result.
TEST_P(ForeignOwner, NoReadMixesTheOwnersStates) {
    const OwnerCase& c = GetParam();
    const bool wal = c.state == OwnerState::WalLive;
    // No mode keeps root out of the owner's log (the owner's rollback
    // journal only a writer touches): as root, only another user reads it
    // as such a reader.
    if (wal) VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    ChildTestProgram owner("ConnectionShared.ForeignOwnerProgram", {std::string(kOwnerFile) + "=" + file.string()},
                           false);
    ASSERT_EQ(owner.ask(std::string("open ") + (wal ? "wal" : "delete")), wal ? "ok wal" : "ok delete");
    if (c.state == OwnerState::NoOwner) {
        ASSERT_EQ(owner.ask("close"), "ok");
    }
    velt::db::test::keepReaderOutOfOwnersLog(file);
    if (velt::testsupport::anotherUserAvailable()) std::filesystem::permissions(share, std::filesystem::perms(0555));
    Reader reader(file, share);
    ASSERT_EQ(reader.ask("open MustExist"), "ok ro=1");
    EXPECT_EQ(reader.ask("title 1"), "ok first");
    EXPECT_EQ(reader.ask("check 3"), "ok good=3 torn=0 changed=0 malformed=0 other=0");
    // A reader waits a moment for a lock, not half a minute.
    ASSERT_EQ(reader.ask("busy 200"), "ok");
    if (c.state == OwnerState::NoOwner) {
        EXPECT_EQ(reader.ask("title 1"), "ok first");
        EXPECT_EQ(reader.ask("check 5"), "ok good=5 torn=0 changed=0 malformed=0 other=0");
    } else {
        const std::string begun = owner.ask("begin");
        ASSERT_EQ(begun.rfind("ok spilled=", 0), 0u) << begun;
        EXPECT_NE(begun, "ok spilled=0") << "the unit's pages stayed in the owner's memory";
        if (c.state == OwnerState::RollbackKilled) {
            ::kill(owner.pid(), SIGKILL);
            EXPECT_EQ(owner.wait(), -1);
            ASSERT_TRUE(std::filesystem::exists(databaseSideFile(file, "-journal")));
        }
        const std::string title = reader.ask("title 1");
        const std::string during = reader.ask("check 5");
        EXPECT_EQ(title.find(kUncommittedTitle), std::string::npos) << "a unit nobody committed was read";
        EXPECT_NE(during.find(" torn=0 "), std::string::npos) << during;
        EXPECT_NE(during.find(" malformed=0 "), std::string::npos) << during;
        switch (c.state) {
            case OwnerState::WalLive:
                EXPECT_EQ(title, "ok first");
                EXPECT_EQ(during, "ok good=5 torn=0 changed=0 malformed=0 other=0");
                break;
            case OwnerState::RollbackLive:
                // The owner holds the file's lock from its pages' going out
                // to its commit.
                EXPECT_EQ(title.rfind("error busy ", 0), 0u) << title;
                EXPECT_EQ(during, "ok good=0 torn=0 changed=0 malformed=0 other=0 busy=5");
                break;
            case OwnerState::RollbackKilled: {
                EXPECT_EQ(title.rfind("error log-unreadable ", 0), 0u) << title;
                EXPECT_NE(title.find("velt21.db-journal"), std::string::npos) << title;
                EXPECT_EQ(during, "ok good=0 torn=0 changed=0 malformed=0 other=0 unreadable=5");
                // Opened again, the same.
                const std::string again = reader.ask("open MustExist");
                EXPECT_EQ(again.rfind("error log-unreadable ", 0), 0u) << again;
                break;
            }
            case OwnerState::NoOwner:
                break;
        }
        if (c.state != OwnerState::RollbackKilled) {
            // Committed: the reader reads the unit whole.
            EXPECT_EQ(owner.ask("commit"), "ok");
            EXPECT_EQ(reader.ask("title 1"), std::string("ok ") + kUncommittedTitle);
            EXPECT_EQ(reader.ask("check 5"), "ok good=5 torn=0 changed=0 malformed=0 other=0");
            EXPECT_EQ(owner.ask("close"), "ok");
        }
    }
    EXPECT_EQ(reader.ask("close"), "ok");
    EXPECT_EQ(reader.end(), 0);
    if (c.state != OwnerState::RollbackKilled) {
        EXPECT_EQ(owner.wait(), 0);
    }
    // The owner's user opens the file: a hot journal is rolled back, and
    // the file holds what was committed last.
    std::filesystem::permissions(share, std::filesystem::perms(0755));
    velt::db::test::giveOwnerItsLogBack(file);
    Connection again(file, OpenMode::MustExist);
    EXPECT_EQ(again.scalar("PRAGMA integrity_check"), Variant("ok"));
    EXPECT_EQ(
        again.scalar("SELECT title FROM ApplMain WHERE id = 1"),
        Variant(c.state == OwnerState::RollbackKilled || c.state == OwnerState::NoOwner ? "first" : kUncommittedTitle));
}

INSTANTIATE_TEST_SUITE_P(OwnerStates, ForeignOwner,
                         ::testing::Values(OwnerCase{"WalLive", OwnerState::WalLive},
                                           OwnerCase{"RollbackLive", OwnerState::RollbackLive},
                                           OwnerCase{"RollbackKilled", OwnerState::RollbackKilled},
                                           OwnerCase{"NoOwner", OwnerState::NoOwner}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder copied without the log's index (-shm) while the log still held
// commits: SQLite cannot read that log without the index, which this user
// cannot make there. The connection says so, and what to do, in Korean,
// as an error that trying again cannot mend.
TEST(ConnectionShared, ALogWithoutItsIndexIsRefusedSayingWhatToDo) {
    namespace fs = std::filesystem;
    TempFolder dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path share = dir / "share";
    fs::create_directory(share);
    const fs::path file = share / "velt21.db";
    {
        Connection owner(dir / "original.db");
        owner.execute("CREATE TABLE ApplMain (id INTEGER PRIMARY KEY, title TEXT)");
        owner.execute("INSERT INTO ApplMain (title) VALUES ('in the log only')");
        // The copy: the file and its log, not the index.
        velt::testsupport::copyFileBytes(dir / "original.db", file);
        fs::copy_file(dir / "original.db-wal", databaseSideFile(file, "-wal"));
    }
    ASSERT_GT(fs::file_size(databaseSideFile(file, "-wal")), 0u);
    fs::permissions(file, fs::perms(0644));
    fs::permissions(databaseSideFile(file, "-wal"), fs::perms(0644));
    fs::permissions(share, fs::perms(0555));
    Reader reader(file, share);
    for (const char* mode : {"MustExist", "ReadOnly"}) {
        const std::string answer = reader.ask(std::string("open ") + mode);
        EXPECT_EQ(answer.rfind("error log-unreadable ", 0), 0u) << mode << ": " << answer;
        EXPECT_NE(answer.find("velt21.db-wal"), std::string::npos) << answer;
        EXPECT_NE(answer.find("복사"), std::string::npos) << answer;
    }
    EXPECT_EQ(reader.end(), 0);
    EXPECT_EQ(dir.files(), (std::set<std::string>{"original.db", "share"}));
    fs::permissions(share, fs::perms(0755));
    EXPECT_FALSE(fs::exists(databaseSideFile(file, "-shm")));
}

// A file its owner made read-only (0444) in a folder the reader may write:
// a reader that cannot write the file made the log's side files itself,
// owned by the reader and read-only as the file, and left them there; once
// the owner made the file writable again, its program could not write
// ("attempt to write a readonly database"). A connection that cannot write
// now makes no side files: it reads the owner's when they are there, the
// file as it is when they are not. Whether the owner's program was open or
// not when the reader came, nothing of the reader's stays behind, and the
// owner writes again.
TEST(ConnectionShared, AReaderThatCannotWriteLeavesNoSideFilesOfItsOwn) {
    namespace fs = std::filesystem;
    // Whose the side files are only a reader of another user shows; the
    // same user's reader is kept out of the owner's log by its mode
    // (OwnersLog.h), which no mode does for root.
    VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    const bool anotherUser = velt::testsupport::anotherUserAvailable();
    for (const bool ownerOpen : {false, true}) {
        SCOPED_TRACE(ownerOpen ? "the owner's program open" : "the owner's program closed");
        TempFolder dir;
        fs::permissions(dir.path(), fs::perms(0777));
        const fs::path file = dir / "velt21.db";
        makeSharedFile(file);
        std::optional<Connection> owner;
        if (ownerOpen) {
            owner.emplace(file, OpenMode::MustExist);
            owner->execute("UPDATE ApplMain SET title = 'in the log' WHERE id = 2");
            velt::db::test::keepReaderOutOfOwnersLog(file);
        }
        fs::permissions(file, fs::perms(0444));
        const auto before = dir.files();
        {
            Reader reader(file, {}, file);
            for (const char* mode : {"MustExist", "ReadOnly"}) {
                EXPECT_EQ(reader.ask(std::string("open ") + mode), "ok ro=1") << mode;
                EXPECT_EQ(reader.ask("title 2"), ownerOpen ? "ok in the log" : "ok second") << mode;
                EXPECT_EQ(reader.ask("check 3"), "ok good=3 torn=0 changed=0 malformed=0 other=0") << mode;
                EXPECT_EQ(reader.ask("close"), "ok") << mode;
            }
            EXPECT_EQ(reader.end(), 0);
        }
        EXPECT_EQ(dir.files(), before);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            struct stat st {};
            ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
            if (anotherUser) {
                EXPECT_EQ(st.st_uid, ::geteuid()) << entry.path().filename() << " is the reader's";
            }
        }
        // The owner makes the file writable again and writes.
        owner.reset();
        velt::db::test::giveOwnerItsLogBack(file);
        fs::permissions(file, fs::perms(0644));
        Connection again(file, OpenMode::MustExist);
        EXPECT_TRUE(again.canWrite());
        EXPECT_EQ(again.execute("UPDATE ApplMain SET title = 'written again' WHERE id = 1"), 1);
    }
}

// The log beside the analysis file removed while a program has it open (a
// clean-up of "stray files"), and another tool committing through the log
// under the name since. What the program commits now would go into a log
// nobody else sees and be lost at its close: the write is refused in Korean
// and undone, whether the removal came between two transactions or inside
// one, and the other tool's rows survive the close. Writes beside another
// tool's commits through the same log are never taken for that.
TEST(HiddenLogTest, AWriteIntoALogRemovedBesideTheProgramIsRefusedAndTheOthersRowsSurvive) {
    const struct {
        const char* name;
        std::vector<const char*> removed;
        bool insideTransaction;
    } cases[] = {{"wal-and-shm", {"-wal", "-shm"}, false},
                 {"shm-alone", {"-shm"}, false},
                 {"inside-a-transaction", {"-wal", "-shm"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velt::db::test::TempFolder dir;
        const std::filesystem::path file = dir / "velt21.db";
        {
            Connection conn(file, OpenMode::CreateIfMissing);
            conn.execute("CREATE TABLE mine (x)");
            for (int i = 0; i < 3; ++i) {
                // Another tool's commits through the same log between ours.
                ASSERT_EQ(velt::testsupport::runOtherTool(file, dir.path(),
                                                          "db.execute('CREATE TABLE IF NOT EXISTS before (x)')\n"
                                                          "db.execute('INSERT INTO before VALUES (1)')"),
                          0);
                Transaction tx(conn);
                conn.execute("INSERT INTO mine VALUES (?)", {i});
                tx.commit();
            }
            const auto removeAndCommitElsewhere = [&] {
                for (const char* side : c.removed) std::filesystem::remove(databaseSideFile(file, side));
                ASSERT_EQ(velt::testsupport::runOtherTool(file, dir.path(),
                                                          "db.execute('CREATE TABLE other_tool (x)')\n"
                                                          "for i in range(3): db.execute('INSERT INTO other_tool "
                                                          "VALUES (?)', (i,))"),
                          0);
            };
            std::optional<Transaction> open;
            if (c.insideTransaction) {
                open.emplace(conn);
                conn.execute("INSERT INTO mine VALUES (99)");
            }
            removeAndCommitElsewhere();
            try {
                if (!open) {
                    open.emplace(conn);
                    conn.execute("INSERT INTO mine VALUES (99)");
                }
                open->commit();
                ADD_FAILURE() << "the write into the removed log went through";
            } catch (const DbError& e) {
                EXPECT_EQ(e.cause(), DbError::Cause::LogHidden);
                EXPECT_EQ(std::string(e.what()), std::string(kLogHiddenText));
            }
            open.reset();
            EXPECT_FALSE(conn.inTransaction());
        }
        Connection after(file, OpenMode::ReadOnly);
        EXPECT_EQ(after.scalar("PRAGMA integrity_check"), Variant("ok"));
        EXPECT_EQ(after.scalar("SELECT count(*) FROM other_tool").toInt64(), 3) << "the other tool's rows survive";
        // What went into the removed log before is lost with it; the
        // refused write never reached the file.
        if (after.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'mine'").toInt64() > 0) {
            EXPECT_EQ(after.scalar("SELECT count(*) FROM mine WHERE x = 99").toInt64(), 0);
        }
    }
}

// The look for a removed log is answered from what an earlier look found
// while nothing changed; each case asks first (no log hidden then), then
// changes the files or the connections, and asks again.
TEST(HiddenLogTest, AnAskAfterAnEarlierOneStillSeesALogRemovedSince) {
    namespace fs = std::filesystem;
    using Step = std::function<void(const fs::path& file, std::optional<Connection>& conn)>;
    const auto removeLogs = [](const fs::path& file) {
        for (const char* side : {"-wal", "-shm"}) fs::remove(databaseSideFile(file, side));
    };
    const auto openAndRead = [](const fs::path& file, std::optional<Connection>& conn) {
        conn.emplace(file, OpenMode::MustExist);
        EXPECT_EQ(conn->scalar("SELECT count(*) FROM t").toInt64(), 1);
    };
    const struct {
        const char* name;
        bool openBeforeFirstAsk;
        Step change;
        bool hidden;
    } cases[] = {
        {"nothing changed", true, [](const fs::path&, std::optional<Connection>&) {}, false},
        {"another connection opened since", true,
         [&](const fs::path& file, std::optional<Connection>&) {
             std::optional<Connection> second;
             openAndRead(file, second);
             EXPECT_FALSE(logHiddenFromOthers(file));
         },
         false},
        {"logs removed", true, [&](const fs::path& file, std::optional<Connection>&) { removeLogs(file); }, true},
        {"logs removed and others made in their place", true,
         [&](const fs::path& file, std::optional<Connection>&) {
             removeLogs(file);
             for (const char* side : {"-wal", "-shm"}) std::ofstream(databaseSideFile(file, side)) << "";
         },
         true},
        {"first opened after the ask, then removed", false,
         [&](const fs::path& file, std::optional<Connection>& conn) {
             openAndRead(file, conn);
             removeLogs(file);
         },
         true},
        {"reopened under the same descriptors, then removed", true,
         [&](const fs::path& file, std::optional<Connection>& conn) {
             conn.reset();
             openAndRead(file, conn);
             removeLogs(file);
         },
         true},
        {"a second connection opened and removed beside both", true,
         [&](const fs::path& file, std::optional<Connection>& conn) {
             std::optional<Connection> second;
             openAndRead(file, second);
             removeLogs(file);
             EXPECT_TRUE(logHiddenFromOthers(file));
             second.reset();
             openAndRead(file, second);
             EXPECT_TRUE(logHiddenFromOthers(file));
             (void)conn;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velt::db::test::TempFolder dir;
        const fs::path file = dir / "velt21.db";
        {
            Connection made(file, OpenMode::CreateIfMissing);
            made.execute("CREATE TABLE t (x)");
            made.execute("INSERT INTO t VALUES (1)");
        }
        {
            std::optional<Connection> conn;
            if (c.openBeforeFirstAsk) openAndRead(file, conn);
            EXPECT_FALSE(logHiddenFromOthers(file));
            EXPECT_FALSE(logHiddenFromOthers(file)) << "asked again";
            c.change(file, conn);
            EXPECT_EQ(logHiddenFromOthers(file), c.hidden);
            EXPECT_EQ(logHiddenFromOthers(file), c.hidden) << "asked again";
            if (c.hidden && conn) {
                try {
                    Transaction tx(*conn);
                    conn->execute("INSERT INTO t VALUES (2)");
                    tx.commit();
                    ADD_FAILURE() << "the write into the removed log went through";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.cause(), DbError::Cause::LogHidden);
                }
            }
        }
    }
}
