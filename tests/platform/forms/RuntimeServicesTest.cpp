/*
 * Exercises the process-wide services of the forms layer through their public calls: busy pointer,
 * event pumping, string tables, clipboard, calls passed to the GUI thread, program title and
 * termination signals. Test bodies run on the thread that owns the QApplication, so a test with a
 * worker thread has to run events there, with DoEvents or a local QEventLoop, before the worker's
 * requests can take effect. Screen, Clipboard, App and the string tables are shared by the whole
 * program. For that reason the pointer and signal tests put the default state back when they end.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/TerminationSignals.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

using namespace velt::forms;

namespace {

// The pointer's shape while our override is up, or nullopt when none is.
std::optional<Qt::CursorShape> overrideShape() {
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor) return std::nullopt;
    return cursor->shape();
}

struct PointerCase {
    const char* name;
    // Applied in order. It must hold at least one value, because the test compares the property
    // with back().
    std::vector<int> settings;
    std::optional<Qt::CursorShape> shape;
};

class MousePointer : public ::testing::TestWithParam<PointerCase> {
protected:
    void TearDown() override {
        // Runs after each case, so a pointer left on Qt's override stack fails the case that left
        // it and not a later one.
        Screen.setMousePointer(vbDefault);
        ASSERT_FALSE(overrideShape()) << "one vbDefault must take every busy pointer away";
    }
};

// Busy brackets are not counted: the first vbDefault ends the hourglass
// however many vbHourglass came before, and a lone vbDefault is harmless.
TEST_P(MousePointer, FollowsTheLastSetting) {
    for (int setting : GetParam().settings) Screen.setMousePointer(setting);
    EXPECT_EQ(overrideShape(), GetParam().shape);
    // The property reports the last value written, also when that is vbDefault and no override
    // cursor exists.
    EXPECT_EQ(Screen.MousePointer(), GetParam().settings.back());
}

INSTANTIATE_TEST_SUITE_P(
    Screen, MousePointer,
    ::testing::Values(PointerCase{"hourglass", {vbHourglass}, Qt::WaitCursor},
                      PointerCase{"hourglass_three_times", {vbHourglass, vbHourglass, vbHourglass}, Qt::WaitCursor},
                      PointerCase{"nested_busy_ended_once", {vbHourglass, vbHourglass, vbDefault}, std::nullopt},
                      PointerCase{"default_without_busy", {vbDefault}, std::nullopt},
                      PointerCase{"default_twice", {vbHourglass, vbDefault, vbDefault}, std::nullopt},
                      PointerCase{"busy_again_after_default", {vbHourglass, vbDefault, vbHourglass}, Qt::WaitCursor},
                      PointerCase{"arrow_hourglass_replaces", {vbHourglass, vbArrowHourglass}, Qt::BusyCursor}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MousePointerThreads, WorkerSettingIsAppliedOnTheGuiThreadLastValueWins) {
    std::thread worker([] {
        Screen.setMousePointer(vbHourglass);
        Screen.setMousePointer(vbDefault);
        Screen.setMousePointer(vbHourglass);
    });
    // The GUI thread is blocked here while the worker sets the pointer, so the setter has to
    // return without waiting for that thread; otherwise both would hang.
    worker.join();
    // The worker's settings take effect while these events run. Hourglass, default, hourglass must
    // end as one wait cursor.
    DoEvents();
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    Screen.setMousePointer(vbDefault);
    DoEvents();
    EXPECT_FALSE(overrideShape());
}

TEST(DoEventsTest, RunsPendingEventsOfTheGuiThread) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    // A queued call is posted as an event even when the receiver lives in the calling thread, so
    // nothing has run yet.
    EXPECT_FALSE(ran);
    DoEvents();
    EXPECT_TRUE(ran);
}

TEST(StringTables, EachModuleKeepsItsOwnTexts) {
    registerStringTable("MgrTest", {{1009, "조건지정"}, {1250, "확인"}});
    registerStringTable("ValueTest", {{1009, "평가조건"}});
    EXPECT_EQ(LoadResString("MgrTest", 1009), "조건지정");
    EXPECT_EQ(LoadResString("ValueTest", 1009), "평가조건");
    // Id 1250 exists in MgrTest only; a lookup must not fall through to another module's table.
    EXPECT_EQ(LoadResString("ValueTest", 1250), "");
    EXPECT_TRUE(hasResString("MgrTest", 1250));
    EXPECT_FALSE(hasResString("ValueTest", 1250));
}

TEST(StringTables, MissingIdOrModuleGivesTheEmptyText) {
    registerStringTable("MgrTest", {{1009, "조건지정"}});
    EXPECT_EQ(LoadResString("MgrTest", 4242), "");
    EXPECT_EQ(LoadResString("NoSuchModule", 1009), "");
}

TEST(StringTables, RegisteringAgainReplacesTheTable) {
    registerStringTable("ReplaceTest", {{1, "하나"}, {2, "둘"}});
    registerStringTable("ReplaceTest", {{2, "두울"}});
    EXPECT_EQ(LoadResString("ReplaceTest", 1), "");
    EXPECT_EQ(LoadResString("ReplaceTest", 2), "두울");
}

TEST(StringTables, OneArgumentFormReadsTheDefaultTable) {
    registerStringTable("DefaultTest", {{1251, "닫기"}});
    setDefaultStringTable("DefaultTest");
    EXPECT_EQ(LoadResString(1251), "닫기");
}

TEST(ClipboardTest, RoundTripsKoreanTextAlsoFromAWorker) {
    Clipboard.SetText("출원번호\t공개번호");
    EXPECT_EQ(Clipboard.GetText(), "출원번호\t공개번호");

    // The GUI thread runs a loop while the worker uses the clipboard, so work handed to it can be
    // served. Joining at this point would block that thread instead.
    QEventLoop loop;
    std::string seen;
    std::thread worker([&] {
        seen = Clipboard.GetText();
        Clipboard.SetText("워커");
        // Queued, so a worker that finishes before exec() starts still ends the loop: the quit
        // waits in the event queue. A direct quit() at that moment would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(seen, "출원번호\t공개번호");
    EXPECT_EQ(Clipboard.GetText(), "워커");
    Clipboard.Clear();
    EXPECT_EQ(Clipboard.GetText(), "");
}

TEST(GuiThread, WorkRunsThereAndItsExceptionsComeBack) {
    QEventLoop loop;
    bool ranOnGui = false;
    std::string error;
    std::thread worker([&] {
        // The call returns only after the work is done, which is what lets the lambdas capture
        // locals by reference and lets an exception come back to the calling thread.
        runOnGuiThread([&] { ranOnGui = onGuiThread(); });
        try {
            runOnGuiThread([] { throw std::runtime_error("뷰어를 열 수 없습니다"); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_TRUE(ranOnGui);
    EXPECT_EQ(error, "뷰어를 열 수 없습니다");
}

TEST(AppTitle, IsSettablePerProgram) {
    App.setTitle("VeltValue");
    EXPECT_EQ(App.Title(), "VeltValue");
    App.setTitle("VELT 2.1");
    EXPECT_EQ(App.Title(), "VELT 2.1");
}

}  // namespace

// A termination signal reaches the program's own close path in the event
// loop, once per signal, whichever of the three arrives.
TEST(TerminationSignals, RunTheCloseActionInTheEventLoop) {
    QObject context;
    int closes = 0;
    closeOnTerminationSignals(&context, [&closes] { ++closes; });
    // One registration serves all three signals: closes goes 0 to 1, 1 to 2, then 2 to 3.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = closes;
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(closes, before) << "nothing runs inside the signal handler";
        // Waits in up to 500 rounds of at most about 10 ms of event handling, and stops as soon as
        // the action has run.
        for (int i = 0; i < 500 && closes == before; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(closes, before + 1) << signal;
    }
    // Later signals go to the default action again once the test ends.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}
