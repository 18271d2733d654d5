/*
 * Exercises message boxes along two paths. While an ft::Script is alive, MsgBox takes its result
 * from the script's queue, or presses the default button once the queue is empty, and the script
 * records the box for later inspection. The on-screen tests make no script: a BoxAnswerer is
 * handed the real QMessageBox and clicks or types on it, so it has to exist before MsgBox is
 * called, since that call returns only once the box is answered. Parameterized suites cover
 * default buttons, button sets and Escape.
 */
#include "BoxAnswerer.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Testing.h"

#include <QEventLoop>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace velt::forms;
using velt::forms::test::BoxAnswerer;
using velt::forms::test::buttonCaptioned;
namespace ft = velt::forms::testing;

namespace {

TEST(MsgBoxScript, AnswersInOrderAndRecordsWhatWasShown) {
    ft::Script script;
    // The first box takes vbNo although its default is Yes, and the second takes vbYes although
    // its default is the second button, so neither result can come from the fallback.
    script.answers({vbNo, vbYes});
    EXPECT_EQ(MsgBox("수정한 자료를 저장하시겠습니까?", vbYesNo + vbQuestion, "수정 데이타 저장 확인"), vbNo);
    EXPECT_EQ(MsgBox("계속 하시겠습니까?", vbYesNo + vbQuestion + vbDefaultButton2, "도면 형식 오류"), vbYes);

    const auto shown = script.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, "수정한 자료를 저장하시겠습니까?");
    EXPECT_EQ(shown[0].title, "수정 데이타 저장 확인");
    EXPECT_EQ(shown[0].buttonSet(), vbYesNo);
    EXPECT_EQ(shown[0].icon(), vbQuestion);
    EXPECT_EQ(shown[0].defaultButton(), vbDefaultButton1);
    EXPECT_EQ(shown[0].answer, vbNo);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_EQ(shown[1].defaultButton(), vbDefaultButton2);
    EXPECT_EQ(script.pendingAnswers(), 0u);
    EXPECT_TRUE(script.problems().empty());
}

TEST(MsgBoxScript, BoxWithoutTitleShowsTheProgramTitle) {
    ft::Script script;
    // This title reaches the box only because the call below passes none of its own.
    App.setTitle("VELT 2.1");
    MsgBox("숫자를 입력하여 주십시요\n", vbInformation);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(script.messages()[0].icon(), vbInformation);
    EXPECT_EQ(script.messages()[0].answer, vbOK);
    EXPECT_FALSE(script.messages()[0].scripted);
}

TEST(MsgBoxScript, AnAnswerTheBoxDoesNotOfferIsReported) {
    ft::Script script;
    // An information box has the lone OK button, so vbYes cannot be given. The mismatch goes into
    // problems() instead of being thrown, and the entry quotes the prompt, which tells the boxes
    // of a longer run apart.
    script.answer(vbYes);
    MsgBox("출원번호는 편집할 수 없습니다.", vbInformation, "VELT 2.1");
    ASSERT_EQ(script.problems().size(), 1u);
    EXPECT_NE(script.problems()[0].find("출원번호는"), std::string::npos);
}

TEST(MsgBoxScript, AnActionRunsWhileEachBoxIsOpenAndMayOpenAnother) {
    ft::Script script;
    script.answers({vbNo, vbYes});
    std::vector<std::string> seen;
    int depth = 0;
    int deepest = 0;
    // The action runs before its box takes an answer from the queue. The outer box opens, its
    // action opens the inner one, the inner takes vbNo, and vbYes is left for the outer. The
    // action runs for the inner box too, so the prompt test below is what keeps the nesting from
    // going on without end.
    script.whileBoxOpen([&](const ft::ShownMessage& box) {
        seen.push_back(box.prompt);
        deepest = std::max(deepest, ++depth);
        // A box opened meanwhile (by a timer, a message) nests in this one.
        if (box.prompt == "바깥") MsgBox("안쪽", vbYesNo);
        --depth;
    });
    EXPECT_EQ(MsgBox("바깥", vbYesNo), vbYes);  // answered after the inner box took the first answer
    EXPECT_EQ(seen, (std::vector<std::string>{"바깥", "안쪽"}));
    EXPECT_EQ(deepest, 2);
    const auto shown = script.messages();
    ASSERT_EQ(shown.size(), 2u);  // recorded in the order they opened
    EXPECT_EQ(shown[0].prompt, "바깥");
    EXPECT_EQ(shown[0].answer, vbYes);
    EXPECT_EQ(shown[1].answer, vbNo);

    // An empty function removes the action, so the box below adds nothing to seen. The queue is
    // used up by now, and the box gets its default.
    script.whileBoxOpen({});
    MsgBox("끝", vbOKOnly);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(MsgBoxScript, OnlyOneScriptAtATime) {
    ft::Script script;
    EXPECT_TRUE(ft::scriptActive());
    EXPECT_THROW(ft::Script second, std::logic_error);
}

TEST(MsgBoxScript, WorkerThreadTakesItsAnswerFromTheScript) {
    ft::Script script;
    script.answer(vbRetry);
    // A plain int is enough here, because join() orders the worker's write before the read below.
    int answer = 0;
    std::thread worker([&] { answer = MsgBox("다운로드 실패", vbRetryCancel + vbExclamation); });
    worker.join();
    EXPECT_EQ(answer, vbRetry);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].icon(), vbExclamation);
}

// One row of the table: buttons is the whole flag sum given to MsgBox, and answer the result
// expected from an empty queue. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct DefaultCase {
    const char* name;
    int buttons;
    int answer;
};

class UnscriptedAnswer : public ::testing::TestWithParam<DefaultCase> {};

// With no answer queued the script presses the default button, as Enter would.
TEST_P(UnscriptedAnswer, IsTheDefaultButton) {
    ft::Script script;
    EXPECT_EQ(MsgBox("?", GetParam().buttons), GetParam().answer);
    // The rule is also checked on the function itself, so that MsgBox and defaultAnswer cannot
    // drift apart.
    EXPECT_EQ(ft::detail::defaultAnswer(GetParam().buttons), GetParam().answer);
}

// A default flag beyond the last button falls back to the first: vbYesNo has two buttons, so
// adding vbDefaultButton3 gives vbYes. Icon flags such as vbCritical do not change the answer.
INSTANTIATE_TEST_SUITE_P(
    MsgBox, UnscriptedAnswer,
    ::testing::Values(DefaultCase{"ok_only", vbOKOnly, vbOK}, DefaultCase{"ok_cancel", vbOKCancel, vbOK},
                      DefaultCase{"ok_cancel_second", vbOKCancel + vbDefaultButton2, vbCancel},
                      DefaultCase{"yes_no", vbYesNo + vbQuestion, vbYes},
                      DefaultCase{"yes_no_second", vbYesNo + vbDefaultButton2, vbNo},
                      DefaultCase{"yes_no_cancel_third", vbYesNoCancel + vbDefaultButton3, vbCancel},
                      DefaultCase{"abort_retry_ignore", vbAbortRetryIgnore, vbAbort},
                      DefaultCase{"abort_retry_ignore_third", vbAbortRetryIgnore + vbDefaultButton3, vbIgnore},
                      DefaultCase{"retry_cancel", vbRetryCancel + vbCritical, vbRetry},
                      DefaultCase{"third_of_two_is_first", vbYesNo + vbDefaultButton3, vbYes}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonsCase {
    const char* name;
    int buttons;
    std::vector<int> answers;
};

class BoxButtons : public ::testing::TestWithParam<ButtonsCase> {};

// The vectors are compared element by element, so the order of the buttons counts as well as the
// set.
TEST_P(BoxButtons, OfferTheSetsAnswersInOrder) {
    EXPECT_EQ(msgBoxButtons(GetParam().buttons), GetParam().answers);
}

// Some rows add an icon or a default flag, which must not alter the result: vbYesNo +
// vbDefaultButton2 still gives vbYes, then vbNo.
INSTANTIATE_TEST_SUITE_P(MsgBox, BoxButtons,
                         ::testing::Values(ButtonsCase{"ok_only", vbOKOnly + vbCritical, {vbOK}},
                                           ButtonsCase{"ok_cancel", vbOKCancel, {vbOK, vbCancel}},
                                           ButtonsCase{
                                               "abort_retry_ignore", vbAbortRetryIgnore, {vbAbort, vbRetry, vbIgnore}},
                                           ButtonsCase{"yes_no_cancel", vbYesNoCancel, {vbYes, vbNo, vbCancel}},
                                           ButtonsCase{"yes_no", vbYesNo + vbDefaultButton2, {vbYes, vbNo}},
                                           ButtonsCase{"retry_cancel", vbRetryCancel, {vbRetry, vbCancel}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The data manager runs on the agent's worker thread and asks a question:
// the box is shown by the GUI thread and the worker waits for the answer.
TEST(MsgBoxOnScreen, WorkerThreadWaitsForTheAnswerGivenOnTheGuiThread) {
    QString title, text, defaultCaption;
    QStringList captions;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    BoxAnswerer answerer([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons()) captions << button->text();
        // Without a default button the caption stays empty, and the check at the end fails instead
        // of the test crashing on a null pointer.
        if (box->defaultButton()) defaultCaption = box->defaultButton()->text();
        // The click comes last because it answers the box; whatever the checks need has to be
        // copied out before it.
        buttonCaptioned(box, QStringLiteral("아니요(&N)"))->click();
    });

    // The box needs this thread to process events while the worker waits. Joining the worker
    // without running the loop first would leave both threads waiting for each other.
    QEventLoop loop;
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = MsgBox("선택한 도면이 그림 형식이 아니거나 지원 형식의 그림이 아닙니다.\r\n계속 하시겠습니까?",
                        vbYesNo + vbQuestion + vbDefaultButton2, "도면 형식 오류");
        // Queued, so that the loop's own thread runs quit(). Should the worker finish before
        // exec() starts, the event waits for the loop, whereas a direct call would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    EXPECT_EQ(answer.load(), vbNo);
    EXPECT_EQ(title, QStringLiteral("도면 형식 오류"));
    // The prompt's \r\n arrives in the box as a single \n.
    EXPECT_EQ(text,
              QStringLiteral("선택한 도면이 그림 형식이 아니거나 지원 형식의 그림이 아닙니다.\n계속 하시겠습니까?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(captions.contains(QStringLiteral("예(&Y)")));
    EXPECT_TRUE(captions.contains(QStringLiteral("아니요(&N)")));
    EXPECT_EQ(defaultCaption, QStringLiteral("아니요(&N)"));
}

struct EscapeCase {
    const char* name;
    int buttons;
    int answer;  // what Escape gives
};

class EscapeOnScreen : public ::testing::TestWithParam<EscapeCase> {};

// Escape answers Cancel, or OK on a lone OK button.
TEST_P(EscapeOnScreen, AnswersAsTheOriginalBox) {
    BoxAnswerer answerer([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(MsgBox("이전 버전의 MDB를 사용하고 있습니다.\t\r", GetParam().buttons, "VELT 2.1"), GetParam().answer);
}

// Sets such as vbYesNo have no row: they offer neither Cancel nor a lone OK, so the rule above
// names no answer for them.
INSTANTIATE_TEST_SUITE_P(MsgBox, EscapeOnScreen,
                         ::testing::Values(EscapeCase{"ok_only", vbOKOnly + vbCritical, vbOK},
                                           EscapeCase{"ok_cancel", vbOKCancel, vbCancel},
                                           EscapeCase{"yes_no_cancel", vbYesNoCancel, vbCancel},
                                           EscapeCase{"retry_cancel", vbRetryCancel, vbCancel}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
