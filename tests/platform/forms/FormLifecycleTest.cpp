/*
 * Follows a form through loading, showing, closing and unloading, with its timers and threads,
 * then sends plain Qt dialogs and a close-request filter through similar checks. While a script
 * object exists, a modal show runs the scripted action, if there is one, and returns at once.
 * Without a script the show really waits, so those tests queue their action on a zero timer before
 * the call. The test form records its handler calls, unload modes and counts, and the checks read
 * these afterwards.
 */
#include "TestForms.h"

#include "platform/forms/BlockedCloseBox.h"
#include "platform/forms/FormsError.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <stdexcept>
#include <thread>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;
namespace ft = velt::forms::testing;

namespace {

using Log = std::vector<std::string>;

// --- With a script: Show(vbModal) never blocks -------------------------------

TEST(FormUnderScript, ModalShowLoadsAndReturnsAtOnce) {
    ft::Script script;
    TestConditionForm form;
    // Set before Show, since the caption checked below already holds this number when Show
    // returns.
    form.lngSubjectId = 42;
    form.Show(vbModal);
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Caption(), "VELT 2.1 - 주제 42");
    // The script notes a modal show by the form's caption.
    EXPECT_EQ(script.modalShows(), std::vector<std::string>{"VELT 2.1 - 주제 42"});
    EXPECT_EQ(form.Combo1.ListCount(), 2);
}

TEST(FormUnderScript, HandlerUnloadsAndPublicMembersStayReadable) {
    ft::Script script;
    TestConditionForm form;
    form.Show(vbModal);
    // No action was scripted, so Show came back with the form still loaded and the test plays the
    // user from here.
    form.Combo1.setListIndex(1);
    form.cmdOk_Click();
    EXPECT_FALSE(form.Loaded());
    EXPECT_FALSE(form.isVisible());
    // Unloading takes down the window, not the C++ object, so the caller can read results until
    // the form goes out of scope.
    EXPECT_EQ(form.intResult, 1);
    EXPECT_EQ(form.strChoice, "공개년도");
    EXPECT_EQ(form.Combo1.Text(), "공개년도");  // controls keep their state too
}

TEST(FormUnderScript, ScriptedActionRunsWhileTheModalShowLasts) {
    ft::Script script;
    script.onModalShow([](Form& shown) {
        // static_cast makes no check at run time; this relies on the test showing no other kind of
        // form.
        auto& form = static_cast<TestConditionForm&>(shown);
        form.Combo1.setListIndex(0);
        form.cmdOk_Click();
    });
    TestConditionForm form;
    form.Show(vbModal);
    // The action ran inside Show, so the form is already unloaded when Show returns.
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(form.intResult, 1);
    EXPECT_EQ(form.strChoice, "출원년도");
}

// --- Close box against the Close button ------------------------------------

struct CloseCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool closeBox;     // the window's close box, else the cmdClose button
    int resultBefore;  // what an earlier OK left
    int resultAfter;
    // The whole log expected from the closing; empty for the close box, which runs no button
    // handler.
    Log handlers;
    // The reason the form is given for the unload: the close box or code.
    int unloadMode;
};

class ClosingTheForm : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingTheForm, RunsOnlyTheHandlersOfTheWayItWasClosed) {
    ft::Script script;
    TestConditionForm form;
    // Preset so that a result left alone can be told from one that was set: the close box keeps an
    // earlier 1, the Close button turns 1 into -1.
    form.intResult = GetParam().resultBefore;
    form.Show(vbModal);
    // Drops what the showing logged, so the comparison covers the closing alone.
    form.log.clear();
    if (GetParam().closeBox)
        EXPECT_TRUE(form.close());
    else
        form.cmdClose_Click();
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(form.intResult, GetParam().resultAfter);
    EXPECT_EQ(form.log, GetParam().handlers);
    EXPECT_EQ(form.unloadModes, std::vector<int>{GetParam().unloadMode});
}

INSTANTIATE_TEST_SUITE_P(Form, ClosingTheForm,
                         ::testing::Values(CloseCase{"close_box_leaves_result", true, -1, -1, {}, vbFormControlMenu},
                                           CloseCase{"close_box_after_earlier_ok", true, 1, 1, {}, vbFormControlMenu},
                                           CloseCase{"close_button", false, 1, -1, {"cmdClose_Click"}, vbFormCode}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormUnloading, QueryUnloadCanKeepTheFormLoaded) {
    ft::Script script;
    TestConditionForm form;
    form.Show(vbModal);
    // Makes the form refuse both ways of unloading, the close box and a call from code.
    form.cancelUnload = 1;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.Loaded());
    EXPECT_FALSE(form.Unload());
    EXPECT_TRUE(form.Loaded());
    // Each attempt asks the form anew, so both refusals are recorded, in order.
    EXPECT_EQ(form.unloadModes, (std::vector<int>{vbFormControlMenu, vbFormCode}));
    form.cancelUnload = 0;
    EXPECT_TRUE(form.Unload());
}

// --- Load, Initialize, Resize ------------------------------------------------

TEST(FormLoading, InitializeOnceLoadAtEveryShowing) {
    ft::Script script;
    TestConditionForm form;
    // Construction does not run Initialize; the first showing does, and later ones do not repeat
    // it.
    EXPECT_EQ(form.initializeCount, 0);
    form.Show(vbModal);
    form.cmdClose_Click();
    form.Show(vbModal);
    EXPECT_EQ(form.initializeCount, 1);
    EXPECT_EQ(form.loadCount, 2);
    // If the second Load had added to the first one's entries, the count would be 4.
    EXPECT_EQ(form.Combo1.ListCount(), 2) << "Load set the list up afresh";
}

TEST(FormLoading, FailingLoadMakesTheModalShowFailWithTheLoadsError) {
    ft::Script script;
    TestConditionForm form;
    form.failLoad = true;
    try {
        form.Show(vbModal);
        FAIL() << "Show returned although Load failed";
    } catch (const std::runtime_error& e) {
        // The error thrown in Load leaves Show with its own text.
        EXPECT_STREQ(e.what(), "database gone");
    }
    EXPECT_FALSE(form.Loaded());
    EXPECT_FALSE(form.isVisible());
    // A show whose Load failed is not noted as a modal show.
    EXPECT_TRUE(script.modalShows().empty());
}

TEST(FormLoading, FormThatUnloadsItselfWhileLoadingMakesTheShowFail) {
    ft::Script script;
    TestConditionForm form;
    form.unloadInLoad = true;
    try {
        form.Show(vbModal);
        FAIL() << "Show returned although the form unloaded itself in Load";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 364);
    }
    EXPECT_FALSE(form.Loaded());
    // The unload from within Load is still put to the form, once, as an unload from code.
    EXPECT_EQ(form.unloadModes, std::vector<int>{vbFormCode});
    // A later showing loads it normally.
    form.unloadInLoad = false;
    form.Show(vbModal);
    EXPECT_TRUE(form.Loaded());
}

TEST(FormLoading, ResizeRunsWhenLoadChangesTheSizeAndWhenShown) {
    ft::Script script;
    TestConditionForm form;
    form.Load();
    // Loading by itself, with no new size and no showing, runs no Resize.
    EXPECT_EQ(form.resizeCount, 0);
    form.setWidth(6000);
    EXPECT_EQ(form.resizeCount, 1) << "a hidden form hears of its new size at once";
    form.Show(vbModeless);
    // Only a lower bound, since showing may bring more than one resize; the next check therefore
    // counts from the number reached here.
    EXPECT_GE(form.resizeCount, 2);
    const int shown = form.resizeCount;
    form.setHeight(7000);
    EXPECT_EQ(form.resizeCount, shown + 1);
    // 7000 twips is 466.67 pixels, yet Height gives back exactly what was set.
    EXPECT_EQ(form.Height(), 7000);
}

TEST(FormLoading, LoadCentresTheFormOnTheScreen) {
    ft::Script script;
    TestConditionForm form;
    form.Show(vbModal);
    // The position is kept in whole pixels, so the expected value is rounded the same way. On a
    // screen 1920 pixels wide (28800 twips), half of 28800 - 4065 is about 12367 twips or 824.5
    // pixels, which cannot be held exactly. 4065 and 6135 are the form's width and height.
    EXPECT_EQ(form.Left(), pixelsToTwips(twipsToPixels((Screen.Width() - 4065) / 2)));
    EXPECT_EQ(form.Top(), pixelsToTwips(twipsToPixels((Screen.Height() - 6135) / 2)));
}

TEST(FormTimers, UnloadSwitchesTheFormsTimersOff) {
    ft::Script script;
    TestConditionForm form;
    form.Show(vbModal);
    EXPECT_FALSE(form.Timer1.Running()) << "Initialize switched it off";
    form.Timer1.setInterval(3000);
    form.Timer1.setEnabled(true);
    EXPECT_TRUE(form.Timer1.Running());
    form.cmdClose_Click();
    // The form object lives on after the unload, so a timer left running would keep firing into an
    // unloaded form.
    EXPECT_FALSE(form.Timer1.Running());
}

TEST(FormThreads, ShowFromAWorkerThreadIsRefused) {
    ft::Script script;
    TestConditionForm form;
    // Stays -1 if Show does not throw, so a missing refusal fails the check.
    int number = -1;
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the whole program, so it is caught
        // here and only its number is carried out.
        try {
            form.Show(vbModal);
        } catch (const FormsError& e) {
            number = e.Number();
        }
    });
    worker.join();
    EXPECT_EQ(number, kErrInvalidCall);
    EXPECT_FALSE(form.Loaded());
}

TEST(FormThreads, WorkerShowsAFormThroughTheGuiThread) {
    ft::Script script;
    script.onModalShow([](Form& shown) { static_cast<TestConditionForm&>(shown).cmdOk_Click(); });
    // The GUI thread has to process events for the worker's function to run on it; joining the
    // worker straight away would leave both threads waiting.
    QEventLoop loop;
    int result = 0;
    std::thread worker([&] {
        runOnGuiThread([&] {
            // Built, shown and destroyed in the GUI thread, as Qt demands of widgets; only a plain
            // number goes back.
            TestConditionForm form;
            form.Show(vbModal);
            result = form.intResult;
        });
        // Queued, so that the loop handles it once it runs; a quit called before exec has started
        // would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(result, 1);
}

// --- Without a script: the modal show really waits ---------------------------

TEST(FormModal, ShowReturnsOnlyAfterTheHandlerUnloadedTheForm) {
    TestConditionForm form;
    // The timer can fire only when events are processed, which first happens inside the modal show
    // below.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isModal());
        form.Combo1.setListIndex(1);
        form.cmdOk_Click();
    });
    form.Show(vbModal);
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(form.intResult, 1);
    EXPECT_EQ(form.strChoice, "공개년도");
    EXPECT_FALSE(form.isModal()) << "the window is no longer modal once unloaded";
}

TEST(FormModal, CloseBoxEndsTheModalShowWithoutAnyButtonHandler) {
    TestConditionForm form;
    QTimer::singleShot(0, &form, [&] { form.close(); });
    form.Show(vbModal);
    EXPECT_FALSE(form.Loaded());
    // The value the result has when neither button was pressed.
    EXPECT_EQ(form.intResult, -1);
    EXPECT_EQ(form.unloadModes, std::vector<int>{vbFormControlMenu});
    // The log was not cleared after the showing, so it need not be empty; it must only hold no
    // line from a button handler.
    for (const auto& line : form.log) EXPECT_EQ(line.find("cmd"), std::string::npos) << line;
}

TEST(FormModal, HideEndsTheModalShowButKeepsTheFormLoaded) {
    TestConditionForm form;
    // Hiding ends the wait without unloading, so the test has to unload the form itself at the
    // end.
    QTimer::singleShot(0, &form, [&] { form.Hide(); });
    form.Show(vbModal);
    EXPECT_TRUE(form.Loaded());
    EXPECT_FALSE(form.isVisible());
    form.Unload();
}

TEST(FormModal, ModalFormOpenedFromAModalFormReturnsToIt) {
    TestConditionForm outer;
    TestConditionForm inner;
    bool innerReturned = false;
    QTimer::singleShot(0, &outer, [&] {
        // This runs inside the outer form's wait, so the inner wait is nested in it. The inner
        // form must end first; only then does control come back here to close the outer one.
        QTimer::singleShot(0, &inner, [&] { inner.cmdOk_Click(); });
        inner.Show(vbModal);
        innerReturned = true;
        EXPECT_TRUE(outer.Loaded());
        outer.cmdClose_Click();
    });
    outer.Show(vbModal);
    EXPECT_TRUE(innerReturned);
    EXPECT_EQ(inner.intResult, 1);
    EXPECT_EQ(outer.intResult, -1);
}

TEST(FormModal, ShowingAVisibleFormModallyIsRefused) {
    TestConditionForm form;
    // The modeless show makes the form visible, which is what the modal show then trips over.
    form.Show(vbModeless);
    try {
        form.Show(vbModal);
        FAIL();
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 400);
    }
    form.Unload();
}

TEST(FormModeless, SelfDeletingFormGoesAwayAfterUnload) {
    // The form deletes itself, so it must live on the heap; the QPointer turns null on deletion
    // and lets the test see it without touching freed memory.
    QPointer<TestConditionForm> form = new TestConditionForm;
    form->setDeleteOnUnload(true);
    form->Show(vbModeless);
    EXPECT_TRUE(form->isVisible());
    form->cmdClose_Click();
    // The deletion is put off, because the form's own handler is still on the stack when it
    // unloads. No event loop is running here, so the pending deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

}  // namespace

// --- Dialogs written on Qt Widgets run through the same seam ------------------

TEST(DialogRun, UnderAScriptTheActionEndsTheDialogAndItsCodeComesBack) {
    ft::Script script;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("예약 설정"));
    // An action serves one run: the first RunModal uses it up and returns the 7 given to done, the
    // second finds none.
    script.onDialogRun([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        d.done(7);
    });
    EXPECT_EQ(RunModal(dialog), 7);
    EXPECT_EQ(script.dialogRuns(), std::vector<std::string>{"예약 설정"});
    // Without an action the dialog is shown, hidden again and reads as rejected.
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(script.dialogRuns().size(), 2u);
}

TEST(DialogRun, WithoutAScriptTheRunWaitsForTheDialogToEnd) {
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        dialog.done(3);
    });
    EXPECT_EQ(RunModal(dialog), 3);
}

TEST(DialogRun, FromAWorkerThreadItIsRefused) {
    QDialog dialog;
    std::string error;
    std::thread worker([&] {
        try {
            RunModal(dialog);
        } catch (const FormsError& e) {
            error = e.what();
        }
    });
    worker.join();
    // If nothing was thrown the text is empty and the search finds nothing, so that fails here as
    // well.
    EXPECT_NE(error.find("GUI thread"), std::string::npos) << error;
}

// --- The close box of a window that a modal window blocks --------------------

namespace {

// What the window manager sends when the close box of `window` is pressed,
// or a message that differs from it in one part.
struct CloseRequestCase {
    const char* name;
    bool blocked;         // a modal dialog is open over the window
    bool otherWindow;     // addressed to another window
    std::uint32_t type;   // the message's type (kProtocols: WM_PROTOCOLS)
    std::uint32_t first;  // its first value (kDelete: WM_DELETE_WINDOW)
    const char* eventType;
    bool answered;  // taken from Qt, the action run once
};
// The filter is told these numbers in its constructor, so they need only differ from each other;
// no X server is asked for them.
constexpr std::uint32_t kProtocols = 301, kDelete = 302, kPing = 303;

}  // namespace

TEST(BlockedCloseBox, OnlyTheCloseRequestOfABlockedWindowIsAnswered) {
    const CloseRequestCase cases[] = {
        {"blocked: answered after the event", true, false, kProtocols, kDelete, "xcb_generic_event_t", true},
        {"not blocked: Qt closes as ever", false, false, kProtocols, kDelete, "xcb_generic_event_t", false},
        {"the window manager's ping", true, false, kProtocols, kPing, "xcb_generic_event_t", false},
        {"another message type", true, false, kPing, kDelete, "xcb_generic_event_t", false},
        {"another window", true, true, kProtocols, kDelete, "xcb_generic_event_t", false},
        {"not an X11 event", true, false, kProtocols, kDelete, "windows_generic_MSG", false},
    };
    QWidget window;
    window.show();
    int runs = 0;
    // One filter serves every case, so nothing from one message may carry over to the next.
    BlockedCloseFilter filter(&window, kProtocols, kDelete, [&] { ++runs; });
    for (const CloseRequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        runs = 0;
        // Made anew for each case: its destructor closes it, so the next case starts with the
        // window unblocked.
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        if (c.blocked) modal.show();
        // Makes sure Qt sees the dialog as the active modal one exactly when the case wants that;
        // otherwise the checks below would prove nothing.
        ASSERT_EQ(QApplication::activeModalWidget() == &modal, c.blocked);
        xcb_client_message_event_t message{};
        // The top bit marks a sent event, so the value equals XCB_CLIENT_MESSAGE only with that
        // bit masked off.
        message.response_type = XCB_CLIENT_MESSAGE | 0x80;  // sent by the window manager
        // Says that the data is read as 32-bit values, the first of which is the protocol.
        message.format = 32;
        // One more than the window's own id gives an id that does not match it.
        message.window = static_cast<xcb_window_t>(window.winId()) + (c.otherWindow ? 1 : 0);
        message.type = c.type;
        message.data.data32[0] = c.first;
        qintptr result = 0;
        EXPECT_EQ(filter.nativeEventFilter(c.eventType, &message, &result), c.answered);
        EXPECT_EQ(runs, 0) << "never inside the event";
        // The action is only queued by the filter, so it runs here, after the native event has
        // been dealt with.
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, c.answered ? 1 : 0);
    }
}
