/*
 * Opens WorkScope objects on a one-table SQLite file and counts the rows that survive them. The
 * outermost scope owns the transaction, and one opened within it handles only its own part. A
 * scope that ends without commit() undoes its work when it is destroyed, so leaving a block early,
 * also by an exception, is enough to roll back.
 */
#include "datamgr/core/db/WorkScope.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <optional>

using velt::db::Connection;
using velt::db::Variant;

namespace velt::mgr::test {
namespace {

class WorkScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_conn.emplace(std::filesystem::path(m_dir.filePath(QStringLiteral("scope.db")).toStdString()));
        m_conn->execute("CREATE TABLE t(v INTEGER)");
    }
    Connection& conn() { return *m_conn; }
    Variant count() { return conn().scalar("SELECT count(*) FROM t"); }

    // Declared before the connection, so that the connection closes before the directory is
    // removed.
    QTemporaryDir m_dir;
    std::optional<Connection> m_conn;
};

TEST_F(WorkScopeTest, OwnsATransactionThatCommitsOrRollsBack) {
    {
        WorkScope scope(conn());
        EXPECT_FALSE(scope.nested());
        EXPECT_TRUE(conn().inTransaction());
        conn().execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), Variant(0));
    {
        WorkScope scope(conn());
        conn().execute("INSERT INTO t VALUES (1)");
        scope.commit();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), Variant(1));
}

// Scopes nest two deep inside a caller's batch: a failing inner unit undoes
// its own rows only, and the caller decides about the rest.
TEST_F(WorkScopeTest, NestedScopesUndoOnlyTheirOwnWork) {
    WorkScope batch(conn());
    conn().execute("INSERT INTO t VALUES (1)");
    {
        WorkScope unit(conn());
        EXPECT_TRUE(unit.nested());
        conn().execute("INSERT INTO t VALUES (2)");
        {
            WorkScope inner(conn());
            conn().execute("INSERT INTO t VALUES (3)");
            // This commit only passes row 3 to the enclosing unit, which can still undo it.
            inner.commit();
        }
        try {
            WorkScope failing(conn());
            conn().execute("INSERT INTO t VALUES (4)");
            // Throws before the commit, so unwinding destroys the scope and takes row 4 with it.
            conn().execute("INSERT INTO missing VALUES (5)");
            failing.commit();
        } catch (const velt::db::DbError&) {
        }
        EXPECT_EQ(conn().scalar("SELECT group_concat(v) FROM (SELECT v FROM t ORDER BY v)"), Variant("1,2,3"));
    }
    // The unit was left without commit: its rows (also the inner ones) go.
    EXPECT_TRUE(conn().inTransaction());
    // Rows 2 and 3 went with the unit, while row 1 belongs to the batch, still open.
    EXPECT_EQ(conn().scalar("SELECT group_concat(v) FROM t"), Variant("1"));
    batch.commit();
    EXPECT_EQ(count(), Variant(1));
}

}  // namespace
}  // namespace velt::mgr::test
