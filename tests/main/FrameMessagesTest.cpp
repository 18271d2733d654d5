// The window messages of the other programs.
#include "main/shell/CAnalysisView.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/CMessagePaneViews.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "platform/db/Connection.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "support/FrameFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

class FrameMessagesTest : public orbinal::test::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO MessageTable (id, type, message) VALUES (5, 1, '다섯 번째 메시지')");
        db.execute("INSERT INTO MessageTable (id, type, message) VALUES (7, 1, 'seventh  ')");
    }
    CErrorMesView* Pane(int tab) { return qobject_cast<CErrorMesView*>(Frame().m_wndMessagePane->GetView(tab)); }
    velt::win::LRESULT Send(velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l = 0) {
        return velt::win::SendMessage(velt::win::FindWindow(velt::kMainWindowClass), msg, w, l);
    }
    // Boxes asked for by a message open after its handler has returned.
    void ShowQueuedBoxes() { QCoreApplication::processEvents(); }
    // The user makes the frame the active window.
    void ActivateFrame() {
        Frame().show();
        Frame().activateWindow();
        const QDeadlineTimer deadline(5000);
        while (!Frame().isActiveWindow() && !deadline.hasExpired()) QCoreApplication::processEvents();
        ASSERT_TRUE(Frame().isActiveWindow());
    }
};

TEST_F(FrameMessagesTest, OutputTextAppendsTheRowsToTheErrorPaneAndShowsIt) {
    Frame().m_wndMessagePane->SetActiveTab(1);
    EXPECT_EQ(Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 5), 0);
    EXPECT_EQ(Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 7), 0);
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("다섯 번째 메시지\r\nseventh\r\n"));
    EXPECT_EQ(Pane(0)->toPlainText(), QStringLiteral("다섯 번째 메시지\nseventh\n"));
    EXPECT_EQ(Frame().m_wndMessagePane->GetActiveTab(), 0);
    EXPECT_TRUE(Pane(1)->m_strText.isEmpty());
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(FrameMessagesTest, OutputText2GoesToTheHistoryPane) {
    Send(velt::WM_VELT_MAIN_OUTPUT_TEXT2, 7);
    EXPECT_EQ(Pane(1)->m_strText, QStringLiteral("seventh\r\n"));
    EXPECT_EQ(Frame().m_wndMessagePane->GetActiveTab(), 1);
    EXPECT_TRUE(Pane(0)->m_strText.isEmpty());
}

TEST_F(FrameMessagesTest, AMissingRowIsToldAndItsNumberShown) {
    Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 99);
    EXPECT_TRUE(m_script->messages().empty()) << "no box inside the handler";
    ShowQueuedBoxes();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "Query Error!");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("99\r\n"));
}

TEST_F(FrameMessagesTest, AnUnreadableDatabaseGivesTheQueryErrorAndTheNumber) {
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("DROP TABLE MessageTable");
    }
    Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 5);
    ShowQueuedBoxes();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "Query Error.");
    EXPECT_EQ(m_script->messages()[0].title, "Velt2");
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("5\r\n"));
}

TEST_F(FrameMessagesTest, AHiddenMessagePaneStaysHiddenButKeepsTheText) {
    Frame().OnMessageWindow();
    ASSERT_TRUE(Frame().m_wndMessagePane->isHidden());
    Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 5);
    EXPECT_TRUE(Frame().m_wndMessagePane->isHidden());
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("다섯 번째 메시지\r\n"));
}

TEST_F(FrameMessagesTest, BusyShowsTheHourglassUntilIdle) {
    struct Step {
        velt::win::WPARAM w;
        bool busy;
        Qt::CursorShape cursor;
    } steps[] = {{0, true, Qt::WaitCursor},
                 {0, true, Qt::WaitCursor},
                 {1, false, Qt::ArrowCursor},
                 {0, true, Qt::WaitCursor},
                 {7, false, Qt::ArrowCursor}};
    for (const Step& s : steps) {
        EXPECT_EQ(Send(velt::WM_VELT_MAIN_BUSY, s.w), 0);
        EXPECT_EQ(Frame().m_bBusy, s.busy) << s.w;
        EXPECT_EQ(Frame().cursor().shape(), s.cursor) << s.w;
    }
}

TEST_F(FrameMessagesTest, ACancelledJobIsToldInAMessageBox) {
    ActivateFrame();
    Send(velt::WM_VELT_MAIN_JOB_CANCELED, 1);
    EXPECT_TRUE(m_script->messages().empty()) << "no box inside the handler";
    ShowQueuedBoxes();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "Agent 작업이 취소되었습니다.");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
}

// How a job of the agent ended: a job whose hits are kept unstored says so
// in a box and, like a job that is done, has the subject tree read again
// (hits kept from earlier jobs may have been stored before it); only a
// cancelled job is told as cancelled.
TEST_F(FrameMessagesTest, EachJobEndIsToldAsItWent) {
    struct Case {
        velt::win::UINT msg;
        const char* box;
        bool reread;
    } cases[] = {
        {velt::WM_VELT_MAIN_JOB_DONE, nullptr, true},
        {velt::WM_VELT_MAIN_JOB_KEPT,
         "Agent 작업은 끝났지만 수집한 특허를 아직 데이터베이스에 저장하지 못했습니다.\n수집한 특허는 보관되어 있습니다.",
         true},
        {velt::WM_VELT_MAIN_JOB_CANCELED, "Agent 작업이 취소되었습니다.", false},
    };
    ActivateFrame();
    CSubjectView* subjects = Frame().m_wndLeftPane->GetView<CSubjectView>();
    ASSERT_NE(subjects, nullptr);
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        const int rows = subjects->m_nRowCount;
        const std::size_t boxes = m_script->messages().size();
        {
            velt::db::Connection db(m_home.file("velt21.db"));
            db.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status) VALUES (?, 1, 2)",
                       {"새 주제 " + std::to_string(++added)});
        }
        Send(c.msg, 1);
        ShowQueuedBoxes();
        EXPECT_EQ(subjects->m_nRowCount, c.reread ? rows + added : rows);
        if (c.reread) added = 0;
        ASSERT_EQ(m_script->messages().size(), boxes + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_EQ(m_script->messages().back().prompt, c.box);
            EXPECT_EQ(m_script->messages().back().title, "VELT 2");
        }
    }
}

// A job's end brings nothing of the main program forward: the user may be
// answering the agent's windows (here another window is active), and a
// click meant for them must not land on the frame. The boxes of how the
// jobs ended wait until the user comes back to the frame, then come in
// order; the subject tree is read again at once all the same.
TEST_F(FrameMessagesTest, AJobsEndBringsNothingForwardAndItsBoxWaitsForTheUser) {
    ActivateFrame();
    QWidget agentWindow;
    agentWindow.setWindowTitle(QStringLiteral("예약 현황 보기"));
    agentWindow.resize(300, 200);
    agentWindow.show();
    agentWindow.activateWindow();
    const QDeadlineTimer deadline(5000);
    while (!agentWindow.isActiveWindow() && !deadline.hasExpired()) QCoreApplication::processEvents();
    ASSERT_TRUE(agentWindow.isActiveWindow());
    CSubjectView* subjects = Frame().m_wndLeftPane->GetView<CSubjectView>();
    ASSERT_NE(subjects, nullptr);
    const int rows = subjects->m_nRowCount;
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status) VALUES ('새 주제', 1, 2)");
    }

    for (const velt::win::UINT msg :
         {velt::WM_VELT_MAIN_JOB_DONE, velt::WM_VELT_MAIN_JOB_KEPT, velt::WM_VELT_MAIN_JOB_CANCELED}) {
        Send(msg, 1);
        ShowQueuedBoxes();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(agentWindow.isActiveWindow()) << "the agent's window stays in front";
    EXPECT_FALSE(Frame().isActiveWindow());
    EXPECT_EQ(subjects->m_nRowCount, rows + 1) << "the tree is read again at once";
    EXPECT_TRUE(m_script->messages().empty()) << "no box over the agent's windows";
    EXPECT_EQ(Frame().PendingJobEndBoxes(), 2u);

    ActivateFrame();
    ShowQueuedBoxes();
    ASSERT_EQ(m_script->messages().size(), 2u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "Agent 작업은 끝났지만 수집한 특허를 아직 데이터베이스에 저장하지 못했습니다.\n수집한 특허는 보관되어 있습니다.");
    EXPECT_EQ(m_script->messages()[1].prompt, "Agent 작업이 취소되었습니다.");
    EXPECT_EQ(Frame().PendingJobEndBoxes(), 0u);
}

// The request itself (tests/main/ChartRequestTest.cpp) opens the data
// manager's dialogs: it runs after the handler, never inside it.
TEST_F(FrameMessagesTest, ShowAnalysisRunsItsRequestAfterTheHandlerReturned) {
    for (int number : {46, 37, 40, 101, -1}) Send(velt::WM_VELT_MAIN_SHOW_ANALYSIS, velt::win::WPARAM(number), 3);
    EXPECT_EQ(Frame().PendingAfterMessage(), 0u) << "no request for a number without a chart";
    Send(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 3);
    EXPECT_EQ(Frame().PendingAfterMessage(), 1u);
    EXPECT_TRUE(Frame().m_pMdiClient->subWindowList().isEmpty());
    ShowQueuedBoxes();
    EXPECT_EQ(Frame().m_pMdiClient->subWindowList().size(), 1) << "the value chart";
    EXPECT_EQ(Frame().m_nSubjectId, 1) << "the selected subject stays";
    // No developer line in the message panes.
    EXPECT_TRUE(Pane(0)->m_strText.isEmpty());
    EXPECT_TRUE(Pane(1)->m_strText.isEmpty());
}

// The value program's chart request brings the frame forward as the user
// left it: a maximised frame was restored to its normal size by every
// request, and stays maximised now; a minimised one comes back to the size
// it had before, maximised here.
TEST_F(FrameMessagesTest, ShowAnalysisKeepsAMaximisedFrameMaximisedAndBringsBackAMinimisedOne) {
    COrbinalApp::ShowFrameMaximized(Frame());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Frame().isMaximized());
    Send(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Frame().isMaximized());
    ShowQueuedBoxes();

    Frame().setWindowState(Frame().windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Frame().isMinimized());
    Send(velt::WM_VELT_MAIN_SHOW_ANALYSIS, 100, 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame().isMinimized());
    EXPECT_TRUE(Frame().windowState() & Qt::WindowMaximized);
    ShowQueuedBoxes();
}

TEST_F(FrameMessagesTest, OtherMessagesAreAnsweredWithZeroAndChangeNothing) {
    EXPECT_EQ(Send(velt::WM_VELT_MAIN_BUSY + 1, 0), 0);
    EXPECT_EQ(Send(velt::WM_VELT_MAIN_OUTPUT_TEXT + 1, 5), 0);
    EXPECT_TRUE(Pane(0)->m_strText.isEmpty());
    EXPECT_FALSE(Frame().m_bBusy);
}

TEST_F(FrameMessagesTest, AnotherProcessFindsTheFrameAndGetsAnswers) {
    QProcess probe;
    probe.setProgram(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_message_probe"));
    probe.setArguments({QStringLiteral("2354:0:0"), QStringLiteral("2324:5:0"), QStringLiteral("2354:1:0")});
    QEventLoop loop;
    QObject::connect(&probe, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&probe, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    probe.start();
    // The frame answers from this thread's event loop while the probe waits.
    loop.exec();
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0);
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(out, QStringLiteral("found 1\n0 0\n0 0\n0 0\n"));
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("다섯 번째 메시지\r\n"));
    EXPECT_FALSE(Frame().m_bBusy);
}

TEST_F(FrameMessagesTest, AFloodOfPostedBoxMessagesShowsTheBoxesOneAtATime) {
    constexpr int kPosted = 5000;
    ActivateFrame();
    QProcess probe;
    bool probeDone = false;
    QObject::connect(&probe, &QProcess::finished, [&] { probeDone = true; });
    QObject::connect(&probe, &QProcess::errorOccurred, [&] { probeDone = true; });

    // A real box runs its own event loop while the user reads it; messages
    // that arrive meanwhile are delivered inside it. The first box stays open
    // until the other program has posted everything; the others let pending
    // events run once.
    int open = 0;
    int deepest = 0;
    bool first = true;
    m_script->whileBoxOpen([&](const velt::forms::testing::ShownMessage&) {
        deepest = std::max(deepest, ++open);
        if (first) {
            first = false;
            while (!probeDone) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents();
        }
        --open;
    });

    probe.start(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_message_probe"),
                {QStringLiteral("post*%1:%2:1:0").arg(kPosted).arg(velt::WM_VELT_MAIN_JOB_CANCELED)});
    // Messages still in their sockets when the sender has gone are read too.
    // The deadline only stops a broken build from hanging the suite.
    QDeadlineTimer deadline(std::chrono::minutes(5));
    while ((!probeDone || m_script->messages().size() < size_t(kPosted)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()), QStringLiteral("found 1\nposted %1\n").arg(kPosted));

    const auto boxes = m_script->messages();
    ASSERT_EQ(boxes.size(), size_t(kPosted));
    for (const auto& box : boxes) ASSERT_EQ(box.prompt, "Agent 작업이 취소되었습니다.");
    EXPECT_EQ(deepest, 1) << "a box opened inside another box";
    EXPECT_EQ(Frame().PendingAfterMessage(), 0u);
    // Alive and answering.
    m_script->whileBoxOpen({});
    EXPECT_EQ(Send(velt::WM_VELT_MAIN_OUTPUT_TEXT, 5), 0);
    EXPECT_EQ(Pane(0)->m_strText, QStringLiteral("다섯 번째 메시지\r\n"));
}

TEST_F(FrameMessagesTest, AClosedFrameIsNotFoundByOtherProcesses) {
    Close();
    QProcess probe;
    probe.start(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_message_probe"), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()), QStringLiteral("found 0\n"));
}

}  // namespace
