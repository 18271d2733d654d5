#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/forms/Constants.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

using velt::db::Variant;
using namespace velt::mgr;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

class OpenDatabaseTest : public velt::testsupport::DataManagerTest {};

TEST_F(OpenDatabaseTest, CurrentLayoutSetsTheFlag) {
    OpenDatabase();
    ASSERT_TRUE(gConn);
    EXPECT_TRUE(gConn->isOpen());
    ASSERT_TRUE(gRs);
    EXPECT_EQ(gblnCurrentDb, -1);
    EXPECT_EQ(gConn->conn().path(), dbPath());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(OpenDatabaseTest, OlderLayoutClearsTheFlagWithoutAMessage) {
    ts::makeV20File(home().file("old.db"));
    ts::useAsDataSource(home().file("old.db"));
    OpenDatabase();
    ASSERT_TRUE(gConn);
    EXPECT_TRUE(gConn->isOpen());
    EXPECT_EQ(gblnCurrentDb, 0);
    EXPECT_TRUE(m_script.messages().empty());
    // The connection stays usable.
    EXPECT_EQ(gConn->scalar("SELECT count(*) FROM SubjectAppl"), Variant(0));
}

TEST_F(OpenDatabaseTest, RetryAsksAgainUntilCancel) {
    ts::useAsDataSource(home().file("missing.db"));
    m_script.answers({velt::forms::vbRetry, velt::forms::vbRetry, velt::forms::vbRetry, velt::forms::vbCancel});
    OpenDatabase();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 4u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.prompt, "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!");
        EXPECT_EQ(m.title, "연결 실패");
        EXPECT_EQ(m.icon(), velt::forms::vbCritical);
        EXPECT_EQ(m.buttonSet(), velt::forms::vbRetryCancel);
    }
    // The connection object stays, closed; no record set; nothing was created.
    ASSERT_TRUE(gConn);
    EXPECT_FALSE(gConn->isOpen());
    EXPECT_FALSE(gRs);
    EXPECT_FALSE(std::filesystem::exists(home().file("missing.db")));
}

struct VersionCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
    const char* version;
    std::int16_t outcome;
};

class VersionTest : public velt::testsupport::DataManagerTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, FileLayoutsAreToldApart) {
    const VersionCase& c = GetParam();
    const auto file = home().file("source.db");
    c.make(file);

    ASSERT_FALSE(OpenDatabaseFile(file.string()));
    EXPECT_EQ(gstrSourceVersion, c.version);
    ASSERT_TRUE(gConnSource);
    EXPECT_TRUE(gConnSource->isOpen());
    ASSERT_TRUE(gRsSource);

    std::string version = "before";
    gintDialogResult = -1;
    GetDatabaseVersion(file.string(), version);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(gintDialogResult, c.outcome);
    EXPECT_TRUE(m_script.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VersionTest,
    ::testing::Values(
        VersionCase{"Current", [](const std::filesystem::path& f) { CreateAnalysisDatabase(f); }, "V21", 1},
        VersionCase{"Intermediate", [](const std::filesystem::path& f) { ts::makeV20File(f); }, "V20", -1},
        VersionCase{"Oldest", [](const std::filesystem::path& f) { ts::makeV10File(f); }, "V10", -1},
        VersionCase{"OldestWithApplMainToo", [](const std::filesystem::path& f) { ts::makeV10File(f, true); }, "V10",
                    -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenDatabaseTest, UnreadableFileShowsWhyAndKeepsThePreviousVersion) {
    ts::makeV10File(home().file("v10.db"));
    ASSERT_FALSE(OpenDatabaseFile(home().file("v10.db").string()));
    ASSERT_EQ(gstrSourceVersion, "V10");

    ts::makeNonDatabaseFile(home().file("text.mdb"));
    std::string version;
    gintDialogResult = -1;
    GetDatabaseVersion(home().file("text.mdb").string(), version);
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt.rfind("선택된 데이터베이스 파일에 연결할 수 없습니다 !!!\n", 0), 0u) << shown[0].prompt;
    EXPECT_GT(shown[0].prompt.size(), std::string("선택된 데이터베이스 파일에 연결할 수 없습니다 !!!\n").size());
    EXPECT_EQ(shown[0].icon(), velt::forms::vbCritical);
    EXPECT_EQ(version, "V10");
    EXPECT_EQ(gintDialogResult, -1);

    // The helper itself shows nothing: it gives the reason to its caller.
    m_script.clearRecords();
    const std::optional<std::string> reason = OpenDatabaseFile(home().file("nowhere.db").string());
    ASSERT_TRUE(reason);
    EXPECT_FALSE(reason->empty());
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(home().file("nowhere.db")));
}

TEST_F(OpenDatabaseTest, DatabasePasswordIsASettingWithTheOriginalDefault) {
    EXPECT_EQ(databasePassword(), "tarvoqe!");
    velt::win::regSetString(velt::win::kVeltRegistryKey, "DatabasePassword", "other");
    EXPECT_EQ(databasePassword(), "other");
}

}  // namespace
}  // namespace velt::mgr::test
