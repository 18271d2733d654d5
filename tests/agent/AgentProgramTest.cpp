// The agent as a program: one instance per user, and its end when the main
// program closes.

#include "platform/db/Connection.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "tests/agent/JobDoubles.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::PumpUntil;

QString AgentProgram() {
    return QStringLiteral(VELT_BINARY_DIR "/agent/veltagent");
}

void StartAgent(QProcess& process) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(AgentProgram(), {});
}

}  // namespace

TEST(AgentProgram, OneAgentPerUserAndAnIdleShutdownCompactsTheDatabaseOnce) {
    velt::testsupport::TestHome home;
    // A database with free pages, named by Veltpath.dat as the main program
    // leaves it.
    const std::filesystem::path db = home.file("분석.db");
    velt::testsupport::newAnalysisDatabase(db);
    {
        velt::db::Connection conn(db);
        conn.execute("CREATE TABLE Filler (t TEXT)");
        for (int i = 0; i < 200; ++i) conn.execute("INSERT INTO Filler VALUES (?)", {std::string(2000, 'x')});
        conn.execute("DROP TABLE Filler");
        ASSERT_GT(conn.scalar("PRAGMA freelist_count").toInt64(), 0);
    }
    std::ofstream(home.file("Veltpath.dat"), std::ios::binary) << db.string();

    QProcess first;
    StartAgent(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(PumpUntil([&] {
        return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass)) ||
               first.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    StartAgent(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first agent runs on";

    // Two requests: one compaction, and the agent ends.
    const velt::win::HWND agent = velt::win::FindWindow(velt::kAgentWindowClass);
    EXPECT_TRUE(velt::win::SendMessageTimeout(agent, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0, std::chrono::seconds(30)).ok());
    EXPECT_TRUE(velt::win::SendMessageTimeout(agent, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0, std::chrono::seconds(30)).ok());
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(velt::win::FindWindow(velt::kAgentWindowClass));

    velt::db::Connection conn(db);
    EXPECT_EQ(conn.scalar("PRAGMA freelist_count").toInt64(), 0) << "compacted";
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM ArcSubjectTree").toInt64(), 1) << "nothing lost";
}

}  // namespace velt::agent::ui::test
