// The ad-hoc query helper over the data source "velt2": reading columns by
// name.
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "shared/COdbcQuery.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

class OdbcQueryByNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = m_home.file("q.db");
        velt::db::Connection db(file);
        db.execute("CREATE TABLE ArcJobLog (job_id INTEGER, subject_id INTEGER, job_desc TEXT)");
        db.execute("CREATE TABLE ArcSubjectTree (subject_id INTEGER, subject_name TEXT, job_desc TEXT)");
        db.execute("INSERT INTO ArcJobLog VALUES (7, 3, 'A(laser)'), (8, 3, NULL)");
        db.execute("INSERT INTO ArcSubjectTree VALUES (3, '레이저', 'tree text')");
        velt::db::registerDataSource("velt2", file);
    }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;
};

TEST_F(OdbcQueryByNameTest, AColumnIsFoundByItsExactName) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT subject_id, job_desc FROM ArcJobLog WHERE job_id = ?", {7}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 2);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QStringLiteral("A(laser)"));
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("subject_id"), QString()), QStringLiteral("3"));
    // Upper and lower case are distinct: the name in capitals is not found.
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("JOB_DESC"), QString()), 0);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("JOB_DESC"), QString()), QString());
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("no_such"), QString()), 0);
}

TEST_F(OdbcQueryByNameTest, ANullColumnReadsEmptyAlsoTheSecondTime) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT subject_id, job_desc FROM ArcJobLog WHERE job_id = ?", {8}), 0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
}

TEST_F(OdbcQueryByNameTest, WithATableNameAColumnOfAnotherTableIsPassedOver) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    ASSERT_EQ(q.Execute("SELECT b.job_desc, a.job_desc FROM ArcJobLog a, ArcSubjectTree b "
                        "WHERE a.job_id = 7 AND a.subject_id = b.subject_id"),
              0);
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 1) << "any table: the first";
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcJobLog")), 2);
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcJobLog")), QStringLiteral("A(laser)"));
    EXPECT_EQ(q.GetColumnByName(QStringLiteral("job_desc"), QStringLiteral("ArcSubjectTree")),
              QStringLiteral("tree text"));
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QStringLiteral("Options")), 0);
}

TEST_F(OdbcQueryByNameTest, BeforeAnyStatementNothingIsFound) {
    COdbcQuery q(QStringLiteral("velt2"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(q.FindColumnByName(QStringLiteral("job_desc"), QString()), 0);
    COdbcQuery missing(QStringLiteral("nosuch"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(missing.GetColumnByName(QStringLiteral("job_desc"), QString()), QString());
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
