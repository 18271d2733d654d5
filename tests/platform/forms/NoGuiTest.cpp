// Form code may run in a process without any application object (a test
// of the data manager, a tool): what works there, and what fails loudly.

#include "platform/forms/Forms.h"
#include "platform/forms/Testing.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace velt::forms;
namespace ft = velt::forms::testing;

namespace {

// Checks the premise of this suite. With an application object present, the tests below would no
// longer show what works without one.
TEST(NoGui, ThereIsNoApplicationObject) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(NoGui, MsgBoxWithoutAScriptFailsWithAClearError) {
    // A try block rather than EXPECT_THROW, because the error's number and text are checked too.
    try {
        MsgBox("분석하고자 하는 출원인을(를) 선택해 주십시요", vbInformation, "VELT 2.1");
        FAIL() << "MsgBox returned without a user interface";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 0);
        EXPECT_NE(std::string(e.what()).find("분석하고자"), std::string::npos) << "the error names the prompt";
    }
}

TEST(NoGui, MsgBoxWithAScriptIsAnsweredFromAnyThread) {
    ft::Script script;
    // vbCancel is not the default of a Retry/Cancel box, so receiving it in the worker proves that
    // it came from the queue.
    script.answers({vbYes, vbCancel});
    EXPECT_EQ(MsgBox("저장하시겠습니까?", vbYesNo), vbYes);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = MsgBox("다시 시도?", vbRetryCancel); });
    worker.join();
    EXPECT_EQ(fromWorker, vbCancel);
    EXPECT_EQ(script.messages().size(), 2u);
}

TEST(NoGui, FileDialogWithAScriptIsAnswered) {
    ft::Script script;
    script.chooseFile("/tmp/velt21.db");
    CommonDialog dialog;
    EXPECT_TRUE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName(), "/tmp/velt21.db");
}

// Without an application object no thread counts as the GUI thread, not even the one running the
// test, so runOnGuiThread throws instead of running the task in place.
TEST(NoGui, WorkForTheGuiThreadFailsWithAClearError) {
    EXPECT_THROW(runOnGuiThread([] {}), FormsError);
    EXPECT_FALSE(hasGui());
    EXPECT_FALSE(onGuiThread());
}

TEST(NoGui, StringTablesWork) {
    registerStringTable("Velt2MgrNoGui", {{1205, "종료년도는 시작년도보다 커야 합니다"}});
    EXPECT_EQ(LoadResString(1205), "종료년도는 시작년도보다 커야 합니다") << "the first table is the default";
    // An id the table does not hold gives an empty string, not an error.
    EXPECT_EQ(LoadResString("Velt2MgrNoGui", 1), "");
}

TEST(NoGui, PointerDoEventsAndClipboardDoNotNeedAScreen) {
    Screen.setMousePointer(vbHourglass);
    EXPECT_EQ(Screen.MousePointer(), vbHourglass);
    Screen.setMousePointer(vbDefault);
    EXPECT_EQ(Screen.MousePointer(), vbDefault);
    DoEvents();
    Clipboard.SetText("복사");
    EXPECT_EQ(Clipboard.GetText(), "복사");
    EXPECT_GT(Screen.Width(), 0);
}

// Calling without a path is a valid way to get a null picture; only a path that cannot be loaded
// throws.
TEST(NoGui, PicturesLoadWithoutAScreen) {
    EXPECT_TRUE(LoadPicture().isNull());
    EXPECT_THROW(LoadPicture("/nonexistent/drawing.png"), FormsError);
}

}  // namespace
