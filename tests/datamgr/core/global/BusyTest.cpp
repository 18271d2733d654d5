/*
 * Checks the window messages by which the data manager reports its busy state, output and agency
 * jobs, and the mouse pointer that goes with them. The receiver is either a helper process, which
 * prints each message as a line of text, or a window procedure in this process. Messages to the
 * helper have to be waited for, while those to the own thread have arrived when the call returns.
 */
#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Screen.h"
#include "platform/win/Messages.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

using Received = std::vector<std::pair<unsigned, long long>>;

// A receiver in another process, registered under a window class.
class Receiver {
public:
    // Waits for the helper's first line, so that a test sends nothing before the helper says it is
    // ready.
    explicit Receiver(const char* windowClass) {
        m_process.start(QString::fromUtf8(DM_MESSAGE_RECEIVER), {QString::fromLatin1(windowClass)});
        m_ready = readLine() == "ready";
    }
    // Waiting after the kill makes sure the process has ended before a later test expects to find
    // no window.
    ~Receiver() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool ready() const { return m_ready; }

    // The next `n` messages it wrote.
    Received take(std::size_t n) {
        // Returns fewer than n messages when the helper ends or stays silent, so the caller's
        // comparison fails instead of hanging. Lines that are not two numbers are skipped without
        // being counted.
        Received out;
        while (out.size() < n) {
            const std::string line = readLine();
            if (line.empty()) break;
            unsigned msg = 0;
            long long w = 0;
            if (std::sscanf(line.c_str(), "%u %lld", &msg, &w) == 2) out.emplace_back(msg, w);
        }
        return out;
    }

private:
    std::string readLine() {
        // Output may arrive in pieces, hence the loop until a whole line is there. Each wait lasts
        // at most 20 seconds, and an empty string stands for no answer.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000)) return {};
        }
        return m_process.readLine().trimmed().toStdString();
    }

    QProcess m_process;
    bool m_ready = false;
};

class BusyTest : public ::testing::Test {
protected:
    velt::testsupport::TestHome m_home;
};

TEST_F(BusyTest, MessagesReachTheMainProgramInAnotherProcess) {
    Receiver main(velt::kMainWindowClass);
    ASSERT_TRUE(main.ready());
    ASSERT_TRUE(FindMainWindow());

    BeginBusy();
    EXPECT_EQ(velt::forms::Screen.MousePointer(), velt::forms::vbHourglass);
    NotifyMainMessage(0);
    NotifyMainMessage(-1);
    EndBusy();
    EXPECT_EQ(velt::forms::Screen.MousePointer(), velt::forms::vbDefault);
    EndBusy();  // without BeginBusy: the idle message again

    // The busy message carries 0 at the start and 1 at the end; the last entry comes from the
    // unpaired EndBusy.
    const Received expected = {{velt::WM_VELT_MAIN_BUSY, 0},
                               {velt::WM_VELT_MAIN_OUTPUT_TEXT, 0},
                               {velt::WM_VELT_MAIN_OUTPUT_TEXT, -1},
                               {velt::WM_VELT_MAIN_BUSY, 1},
                               {velt::WM_VELT_MAIN_BUSY, 1}};
    EXPECT_EQ(main.take(expected.size()), expected);
}

TEST_F(BusyTest, AgencyJobReachesTheAgent) {
    Receiver agent(velt::kAgentWindowClass);
    ASSERT_TRUE(agent.ready());
    // Cut to 16 bits, 70000 would arrive as 4464.
    EXPECT_TRUE(StartAgentJob(70000));  // job ids are 32-bit
    BeginBusy();           // goes nowhere: no main program
    EndBusy();
    EXPECT_EQ(agent.take(1), (Received{{velt::WM_VELT_AGENT_START_JOB, 70000}}));
}

TEST_F(BusyTest, WithoutReceiversNothingFails) {
    EXPECT_FALSE(FindMainWindow());
    EXPECT_NO_THROW({
        BeginBusy();
        NotifyMainMessage(3);
        EXPECT_FALSE(StartAgentJob(12));
        EndBusy();
    });
    // The pointer is restored even when no window hears of it.
    EXPECT_EQ(velt::forms::Screen.MousePointer(), velt::forms::vbDefault);
}

// The data manager runs inside the main program: a send to the frame of the
// calling thread's own process runs the frame's procedure at once.
class InProcessBusyTest : public velt::testsupport::DataManagerTest {};

TEST_F(InProcessBusyTest, FrameProcedureRunsOnTheCallingThread) {
    Received received;
    auto registration = velt::win::registerWindowClass(
        velt::kMainWindowClass, [&](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM) {
            // The value goes through a signed type, so that a -1 sent as an unsigned WPARAM would
            // read as -1 again.
            received.emplace_back(msg, static_cast<long long>(static_cast<std::intptr_t>(w)));
            return velt::win::LRESULT{0};
        });
    ASSERT_TRUE(registration);

    BeginBusy();
    // Compared without any wait, which holds only if the procedure ran inside BeginBusy.
    ASSERT_EQ(received, (Received{{velt::WM_VELT_MAIN_BUSY, 0}}));
    NotifyMainMessage(0);
    EndBusy();
    EXPECT_EQ(
        received,
        (Received{{velt::WM_VELT_MAIN_BUSY, 0}, {velt::WM_VELT_MAIN_OUTPUT_TEXT, 0}, {velt::WM_VELT_MAIN_BUSY, 1}}));

    // A failing method ends the busy state through its error exit.
    received.clear();
    // The classes must be registered before CoCreateInstance can find the tree manager.
    Velt2Mgr_Register();
    velt::com::ScopedCoInitialize com;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    ASSERT_EQ(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()), velt::com::S_OK);
    // With its table renamed, the method's SQL fails.
    db().execute("ALTER TABLE ArcJobLog RENAME TO Gone");
    velt::com::BStr msg = velt::com::BStr::allocLength(10000);
    std::int32_t job = 1;
    std::int32_t subject = 1;
    std::int16_t status = 0;
    ASSERT_EQ(tree->GetJobId(msg, job, subject, &status), velt::com::S_OK);
    // The failure is told in the status; the COM call itself returns S_OK.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(received, (Received{{velt::WM_VELT_MAIN_BUSY, 1}}));
}

}  // namespace
}  // namespace velt::mgr::test
