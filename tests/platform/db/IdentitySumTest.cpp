#include "platform/db/IdentitySum.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

class IdentitySumTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.execute("CREATE TABLE t (n INTEGER, v)");
        conn.execute("CREATE TABLE u (n INTEGER, v)");
    }
    // The sum over table `table`'s rows, after `rows` (VALUES lists) went in.
    std::int64_t sumOf(const std::string& table, const std::string& rows) {
        conn.execute("DELETE FROM " + table);
        if (!rows.empty()) conn.execute("INSERT INTO " + table + " (n, v) VALUES " + rows);
        return conn.scalar("SELECT identity_sum(n, v) FROM " + table).toInt64();
    }
    TempFolder folder;
    Connection conn{folder / "identity.db"};
};

// Two sets of (rowid, number) pairs: equal sums exactly when they hold the
// same pairs, in whatever order the rows were stored; a number that moved
// to another rowid, two that traded rowids, a value of another type or in
// the other argument, a row more or less all change the sum.
TEST_F(IdentitySumTest, EqualOnlyForTheSamePairs) {
    const struct {
        const char* name;
        const char* first;
        const char* second;
        bool equal;
    } cases[] = {
        {"the same rows in another order", "(1, 'KR1'), (2, 'KR2'), (3, 'KR3')", "(3, 'KR3'), (1, 'KR1'), (2, 'KR2')",
         true},
        {"two numbers traded rowids", "(1, 'KR1'), (2, 'KR2'), (3, 'KR3')", "(1, 'KR2'), (2, 'KR1'), (3, 'KR3')",
         false},
        {"sorted onto the same rowids", "(1, 'KR3'), (2, 'KR1'), (3, 'KR2')", "(1, 'KR1'), (2, 'KR2'), (3, 'KR3')",
         false},
        {"every rowid one lower", "(2, 'KR1'), (3, 'KR2')", "(1, 'KR1'), (2, 'KR2')", false},
        {"a number changed", "(1, 'KR1'), (2, 'KR2')", "(1, 'KR1'), (2, 'KR2 ')", false},
        {"a text where a number was", "(1, 2)", "(1, '2')", false},
        {"the arguments' values traded", "(1, 2)", "(2, 1)", false},
        {"a Null number", "(1, NULL)", "(1, '')", false},
        {"a row more", "(1, 'KR1')", "(1, 'KR1'), (1, 'KR1')", false},
        {"no row", "", "", true},
    };
    for (const auto& c : cases) {
        const std::int64_t first = sumOf("t", c.first);
        const std::int64_t second = sumOf("u", c.second);
        EXPECT_EQ(first == second, c.equal) << c.name << ": " << first << " and " << second;
    }
    EXPECT_EQ(sumOf("t", ""), 0);
}

// Sums of parts add up to the sum of the whole, and a part taken away
// leaves the sum of the rest, with wrapping arithmetic.
TEST_F(IdentitySumTest, PartsAddAndTakeAway) {
    conn.execute("INSERT INTO t (n, v) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (9000000000000000000, 'd')");
    const std::int64_t whole = conn.scalar("SELECT identity_sum(n, v) FROM t").toInt64();
    const std::int64_t low = conn.scalar("SELECT identity_sum(n, v) FROM t WHERE n <= 2").toInt64();
    const std::int64_t high = conn.scalar("SELECT identity_sum(n, v) FROM t WHERE n > 2").toInt64();
    EXPECT_EQ(identitySumAdd(low, high), whole);
    EXPECT_EQ(identitySumSub(whole, high), low);
}

// No trigger, view or index of a file can name it: another program, which
// lacks it, could otherwise not write the file.
TEST_F(IdentitySumTest, OnlyStatementsOfTheirOwnCanCallIt) {
    conn.execute("CREATE VIEW s AS SELECT identity_sum(n, v) AS x FROM t");
    EXPECT_THROW(conn.scalar("SELECT x FROM s"), DbError);
    conn.execute("CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO u (n) SELECT identity_sum(n, v) FROM t; END");
    EXPECT_THROW(conn.execute("INSERT INTO t (n, v) VALUES (1, 'a')"), DbError);
}

}  // namespace
