/*
 * Pins down how a text box behaves towards form code and towards a user at the keyboard: which
 * events run, in what order, and what text, selection and focus result. Input goes through QTest
 * into the inner widget returned by editor(), while form code uses the box's own methods, so the
 * tests can compare both routes. Handlers append to a log that is compared as a whole, which also
 * catches extra events. The focus tests need an active window and therefore show a real form
 * first. The last tests cover exceptions thrown by handlers.
 */
#include "TestForms.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QTest>
#include <QTextDocument>

#include "platform/forms/Testing.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;

namespace {

using Log = std::vector<std::string>;

// A text box whose events are written to a log.
struct LoggedBox {
    // Declared before the box so that it is destroyed after it. In the reverse order the host
    // would try to delete a child that is not on the heap.
    QWidget host;
    TextBox box{&host};
    Log log;
    // The handlers capture this, so the object has to stay where it was built.
    LoggedBox() {
        box.Move(0, 0, 3000, 300);
        QObject::connect(&box, &TextBox::Change, [this] { log.push_back("Change " + box.Text()); });
        QObject::connect(&box, &TextBox::KeyDown, [this](int& code, int shift) {
            log.push_back("KeyDown " + std::to_string(code) + "," + std::to_string(shift));
        });
        QObject::connect(&box, &TextBox::KeyPress,
                         [this](int& ascii) { log.push_back("KeyPress " + std::to_string(ascii)); });
    }
};

TEST(TextBoxChange, FiresOnceForEveryTextSetFromCodeButNotForTheSameText) {
    LoggedBox t;
    // The second "1998" changes nothing and gives no Change. Clearing the text does, logged as
    // "Change " with nothing after the blank.
    t.box.setText("1998");
    t.box.setText("1998");
    t.box.setText("");
    t.box.setText("출원번호");
    EXPECT_EQ(t.log, (Log{"Change 1998", "Change ", "Change 출원번호"}));
    EXPECT_EQ(t.box.Text(), "출원번호");
}

TEST(TextBoxChange, ChangeHandlerSeesTheNewTextAndMaySetItAgain) {
    // An entry check that appends "-" from the Change handler, as the date
    // boxes do: one more Change for the appended text, no endless loop.
    QWidget host;
    TextBox box(&host);
    Log log;
    // The inner setText raises Change again before the outer one returns. "2001" has four
    // characters and becomes "2001-"; the second run sees five and stops. Logging comes first, so
    // the entries appear in the order the texts were set.
    QObject::connect(&box, &TextBox::Change, [&] {
        log.push_back(box.Text());
        if (box.Text().size() == 4) box.setText(box.Text() + "-");
    });
    box.setText("2001");
    EXPECT_EQ(log, (Log{"2001", "2001-"}));
    EXPECT_EQ(box.Text(), "2001-");
}

TEST(TextBoxTyping, EachKeyRaisesKeyDownKeyPressThenChange) {
    LoggedBox t;
    // KeyDown carries the code of the key, 65 for the A key, while KeyPress carries the character
    // typed, 97 for a small a. Change comes last and already sees the new text.
    QTest::keyClicks(t.box.editor(), QStringLiteral("ab"));
    EXPECT_EQ(t.log, (Log{"KeyDown 65,0", "KeyPress 97", "Change a", "KeyDown 66,0", "KeyPress 98", "Change ab"}));
    t.log.clear();
    // Backspace counts as a character, so it raises KeyPress 8 as well as KeyDown 8.
    QTest::keyClick(t.box.editor(), Qt::Key_Backspace);
    EXPECT_EQ(t.log, (Log{"KeyDown 8,0", "KeyPress 8", "Change a"}));
    t.log.clear();
    // Left and Delete have no character and raise KeyDown only. The caret moves from behind the
    // "a" to the front, and Delete then removes it, which gives the one Change with an empty text.
    QTest::keyClick(t.box.editor(), Qt::Key_Left);
    QTest::keyClick(t.box.editor(), Qt::Key_Delete);
    EXPECT_EQ(t.log, (Log{"KeyDown 37,0", "KeyDown 46,0", "Change "}));
}

struct KeyPressCase {
    const char* name;
    int replaceWith;  // what the KeyPress handler sets, -1: leaves it
    std::string text;
};

class KeyPressAnswer : public ::testing::TestWithParam<KeyPressCase> {};

TEST_P(KeyPressAnswer, DecidesWhatIsTyped) {
    QWidget host;
    TextBox box(&host);
    box.setText("A1");
    // setText leaves the caret at the start; the new character has to land behind "A1".
    box.setSelStart(2);
    // The handler answers through the reference: 0 drops the key, another code is typed in its
    // place, and an untouched value lets the original through.
    QObject::connect(&box, &TextBox::KeyPress, [&](int& ascii) {
        if (GetParam().replaceWith >= 0) ascii = GetParam().replaceWith;
    });
    QTest::keyClick(box.editor(), Qt::Key_B);
    EXPECT_EQ(box.Text(), GetParam().text);
}

// The korean row shows that the answer is a full Unicode code and not a single byte: 0xD55C types
// one Hangul syllable.
INSTANTIATE_TEST_SUITE_P(TextBox, KeyPressAnswer,
                         ::testing::Values(KeyPressCase{"kept", -1, "A1b"}, KeyPressCase{"dropped", 0, "A1"},
                                           KeyPressCase{"upper_cased", 'B', "A1B"},
                                           KeyPressCase{"korean", 0xD55C, "A1한"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxLocked, KeysStillRaiseKeyPressButChangeNothing) {
    LoggedBox t;
    t.box.setText("KR1020000012345");
    // Drops the Change raised by setText, so that only the key events are compared.
    t.log.clear();
    t.box.setLocked(true);
    QTest::keyClicks(t.box.editor(), QStringLiteral("9"));
    EXPECT_EQ(t.box.Text(), "KR1020000012345");
    EXPECT_EQ(t.log, (Log{"KeyDown 57,0", "KeyPress 57"}));
    t.box.setLocked(false);
    QTest::keyClicks(t.box.editor(), QStringLiteral("9"));
    EXPECT_EQ(t.box.Text(), "9KR1020000012345") << "setText left the caret at the start";
}

TEST(TextBoxMaxLength, LimitsTypingButNeverTextFromCode) {
    LoggedBox t;
    t.box.setMaxLength(10);
    // Eleven keys against a limit of ten: the final X is refused.
    QTest::keyClicks(t.box.editor(), QStringLiteral("2001-02-23X"));
    EXPECT_EQ(t.box.Text(), "2001-02-23");
    t.box.setText("2001-02-23 longer than ten");
    EXPECT_EQ(t.box.Text(), "2001-02-23 longer than ten");
    // The text has 26 characters, so this is its end. A text already over the limit is not cut
    // when a key is refused, and Backspace takes away just the last character.
    t.box.setSelStart(26);
    QTest::keyClick(t.box.editor(), Qt::Key_A);
    EXPECT_EQ(t.box.Text(), "2001-02-23 longer than ten");
    QTest::keyClick(t.box.editor(), Qt::Key_Backspace);
    EXPECT_EQ(t.box.Text(), "2001-02-23 longer than te") << "deleting from an over-long text works";
}

TEST(TextBoxSelection, SelStartSelLengthAndSelText) {
    LoggedBox t;
    t.box.setText("2001023");
    t.box.setSelStart(4);
    // The length is cut to what is left: seven characters from position 4 leave 3, not 100.
    t.box.setSelLength(100);
    EXPECT_EQ(t.box.SelStart(), 4);
    EXPECT_EQ(t.box.SelLength(), 3);
    EXPECT_EQ(t.box.SelText(), "023");
    t.log.clear();
    // Replaces the selected "023", giving "2001" + "-02-" with a single Change. The caret ends
    // behind the inserted text, at 4 + 4 = 8, with nothing selected.
    t.box.setSelText("-02-");
    EXPECT_EQ(t.box.Text(), "2001-02-");
    EXPECT_EQ(t.log, (Log{"Change 2001-02-"}));
    EXPECT_EQ(t.box.SelStart(), 8);
    EXPECT_EQ(t.box.SelLength(), 0);
    EXPECT_THROW(t.box.setSelStart(-1), FormsError);
    // Typing over a selection replaces it.
    t.box.setSelStart(5);
    // Positions 5 and 6 are the "02" of "2001-02-"; typing 1 over them gives "2001-1-".
    t.box.setSelLength(2);
    QTest::keyClicks(t.box.editor(), QStringLiteral("1"));
    EXPECT_EQ(t.box.Text(), "2001-1-");
}

struct MultiLineCase {
    const char* name;
    std::string text;
    std::string shown;
};

class MultiLineText : public ::testing::TestWithParam<MultiLineCase> {};

// Breaks set from code read back exactly and show as line breaks.
TEST_P(MultiLineText, ReadsBackAsSet) {
    QWidget host;
    TextBox box(&host);
    box.setMultiLine(true);
    box.setText(GetParam().text);
    EXPECT_EQ(box.Text(), GetParam().text);
    // Fetched after setMultiLine, because a multi-line box has a QTextEdit where a single-line one
    // has a QLineEdit. QTextEdit reports its breaks as "\n", so the original kind of break can
    // only be read back from the box.
    auto* editor = qobject_cast<QTextEdit*>(box.editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText().toStdString(), GetParam().shown);
}

// CR, LF and the pair CR LF each show as one break. In the last row three pairs become three "\n",
// including the one at the end.
INSTANTIATE_TEST_SUITE_P(TextBox, MultiLineText,
                         ::testing::Values(MultiLineCase{"crlf", "초록\r\n청구범위", "초록\n청구범위"},
                                           MultiLineCase{"lone_cr", "a\rb", "a\nb"},
                                           MultiLineCase{"lone_lf", "a\nb", "a\nb"},
                                           MultiLineCase{"blank_lines", "a\r\n\r\nb\r\n", "a\n\nb\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxMultiLine, EnterTypesCrLfAndPositionsCountItAsTwo) {
    LoggedBox t;
    t.box.setMultiLine(true);
    // Nobody set ScrollBars; turning on MultiLine alone gives the vertical bar.
    EXPECT_EQ(t.box.ScrollBars(), vbVertical);
    t.box.setText("ab\r\ncd");
    // CR and LF take positions 2 and 3, so "c" is at 4. The editor itself counts the break as one
    // character, so positions have to be converted both ways.
    t.box.setSelStart(4);
    EXPECT_EQ(t.box.SelStart(), 4);
    t.box.setSelLength(2);
    EXPECT_EQ(t.box.SelText(), "cd");
    // The end of the first line. Enter inserts a CR LF pair there, which moves the caret from 2 to
    // 4.
    t.box.setSelStart(2);
    t.log.clear();
    QTest::keyClick(t.box.editor(), Qt::Key_Return);
    EXPECT_EQ(t.box.Text(), "ab\r\n\r\ncd");
    EXPECT_EQ(t.log, (Log{"KeyDown 13,0", "KeyPress 13", "Change ab\r\n\r\ncd"}));
    EXPECT_EQ(t.box.SelStart(), 4);
}

TEST(TextBoxMultiLine, SwitchingToMultiLineKeepsTextAndState) {
    LoggedBox t;
    t.box.setText("검토의견");
    t.box.setLocked(true);
    t.box.setBackColor(vbYellow);
    t.box.setMultiLine(true);
    EXPECT_EQ(t.box.Text(), "검토의견");
    EXPECT_TRUE(t.box.Locked());
    // Asks the new editor and not only the box, since the switch has to carry the lock and the
    // colour over to it.
    EXPECT_TRUE(qobject_cast<QTextEdit*>(t.box.editor())->isReadOnly());
    EXPECT_EQ(t.box.editor()->palette().color(QPalette::Base), QColor(255, 255, 0));
}

TEST(TextBoxColours, BackColorIsTheEditorsBackground) {
    QWidget host;
    TextBox box(&host);
    EXPECT_EQ(box.BackColor(), vbWindowBackground);
    box.setBackColor(vbYellow);
    EXPECT_EQ(box.BackColor(), vbYellow);
    // Base is the palette role that Qt uses for the background of text entry widgets.
    EXPECT_EQ(box.editor()->palette().color(QPalette::Base), QColor(255, 255, 0));
    box.setBackColor(RGB(255, 255, 255));
    EXPECT_EQ(box.editor()->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST(TextBoxAlignment, PlacesTheTextAndSurvivesASwitchToMultiLine) {
    QWidget host;
    TextBox box(&host);
    EXPECT_EQ(box.Alignment(), vbLeftJustify);
    box.setAlignment(vbCenter);
    // A single-line editor also keeps the vertical centring. In a multi-line one the alignment
    // sits in the document's default text option and is horizontal only.
    EXPECT_EQ(qobject_cast<QLineEdit*>(box.editor())->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    box.setAlignment(vbRightJustify);
    EXPECT_EQ(qobject_cast<QLineEdit*>(box.editor())->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    box.setMultiLine(true);
    EXPECT_EQ(box.Alignment(), vbRightJustify);
    EXPECT_EQ(qobject_cast<QTextEdit*>(box.editor())->document()->defaultTextOption().alignment(), Qt::AlignRight);
}

TEST(TextBoxSize, ASingleLineEditorFillsTheBoxWhateverItsHeight) {
    QWidget host;
    TextBox tall(&host);
    tall.Move(0, 0, 800, 1455);
    TextBox low(&host);
    low.Move(0, 1500, 800, 240);
    // The host is not shown, so Qt has not laid the boxes out yet; without this the editors would
    // not have their final heights. The boxes are 97 and 16 pixels high.
    tall.layout()->activate();
    low.layout()->activate();
    EXPECT_EQ(tall.editor()->height(), tall.height());
    EXPECT_EQ(low.editor()->height(), low.height());
}

// --- Focus: the order of LostFocus and Click ---------------------------------

class FocusOnAShownForm : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show(vbModeless);
        QApplication::setActiveWindow(&form);
        // Focus events depend on an active window, so no test starts before the form has become
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override {
        // The click on cmdOk unloads the form inside a test, so it may already be gone here.
        if (form.Loaded()) form.Unload();
    }
    TestConditionForm form;
};

// Gives the log's size when the entry is missing. Callers have to rule that out before comparing
// two positions, or a missing entry would look like a late one.
std::ptrdiff_t position(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) - log.begin();
}

TEST_F(FocusOnAShownForm, TextBoxLosesTheFocusBeforeTheButtonsClickRuns) {
    form.txtName.SetFocus();
    // GotFocus has run by the time SetFocus returns; no events are pumped in between.
    EXPECT_EQ(form.log.back(), "txtName_GotFocus");
    QTest::keyClicks(form.txtName.editor(), QStringLiteral("x"));
    QTest::mouseClick(&form.cmdOk, Qt::LeftButton);
    const auto lost = position(form.log, "txtName_LostFocus");
    const auto click = position(form.log, "cmdOk_Click");
    ASSERT_LT(lost, static_cast<std::ptrdiff_t>(form.log.size()));
    ASSERT_LT(click, static_cast<std::ptrdiff_t>(form.log.size()));
    EXPECT_LT(lost, click);
    // This covers a missing Change too: its position would be the log's size, which is not below
    // lost.
    EXPECT_LT(position(form.log, "txtName_Change x"), lost);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(FocusOnAShownForm, SetFocusMovesFocusBetweenControlsWithBothEvents) {
    form.txtName.SetFocus();
    form.cmdClose.SetFocus();
    form.txtName.SetFocus();
    Log focus;
    // cmdClose has no focus handlers connected, so just the lines of txtName remain.
    for (const auto& line : form.log)
        if (line.find("Focus") != std::string::npos) focus.push_back(line);
    EXPECT_EQ(focus, (Log{"txtName_GotFocus", "txtName_LostFocus", "txtName_GotFocus"}));
}

TEST_F(FocusOnAShownForm, SwitchingToAnotherWindowAndBackIsNoFocusChange) {
    form.txtName.SetFocus();
    QWidget other;
    other.show();
    // Qt takes the focus from the editor and gives it back when windows change. The box must not
    // pass these on as LostFocus and GotFocus; the single GotFocus is the one from SetFocus.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.txtName.editor()->hasFocus());
    EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "txtName_LostFocus"), 0);
    EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "txtName_GotFocus"), 1);
}

TEST_F(FocusOnAShownForm, ComboBoxReportsFocusAndEachKeyOnce) {
    Log events;
    QObject::connect(&form.cbo1Item, &ComboBox::GotFocus, [&] { events.push_back("GotFocus"); });
    QObject::connect(&form.cbo1Item, &ComboBox::LostFocus, [&] { events.push_back("LostFocus"); });
    QObject::connect(&form.cbo1Item, &ComboBox::KeyPress,
                     [&](int& ascii) { events.push_back("KeyPress " + std::to_string(ascii)); });
    QObject::connect(&form.cbo1Item, &ComboBox::Change, [&] { events.push_back("Change " + form.cbo1Item.Text()); });
    form.cbo1Item.SetFocus();
    // Types into whichever widget inside the combo box holds the focus. One key must give one
    // KeyPress, 55 for "7", even if more than one inner widget sees it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    form.txtName.SetFocus();
    EXPECT_EQ(events, (Log{"GotFocus", "KeyPress 55", "Change 7", "LostFocus"}));
}

// A focused text box destroyed while its window stays open (a control
// removed at run time, a page of a panel rebuilt): the focus leaves the
// dying box without running its LostFocus handler, which would reach a
// half-destroyed control.
class FocusedBoxDestroyed : public ::testing::TestWithParam<bool> {};

TEST_P(FocusedBoxDestroyed, RunsNoHandlerOfTheDyingBox) {
    QWidget window;
    window.resize(400, 200);
    TextBox other(&window);
    other.Move(0, 600, 3000, 300);
    // On the heap because it has to die before its window. The second box is declared after the
    // window and so is destroyed first at the end.
    auto* box = new TextBox(&window);
    box->setMultiLine(GetParam());
    box->Move(0, 0, 3000, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Log log;
    QObject::connect(box, &TextBox::LostFocus, [&] { log.push_back("LostFocus " + box->Text()); });
    QObject::connect(box, &TextBox::GotFocus, [&] { log.push_back("GotFocus"); });
    box->SetFocus();
    // If the box did not hold the focus, deleting it would prove nothing.
    ASSERT_TRUE(box->editor()->hasFocus());
    delete box;
    EXPECT_EQ(log, (Log{"GotFocus"}));
    // The window goes on taking the focus.
    other.SetFocus();
    EXPECT_TRUE(other.editor()->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(TextBox, FocusedBoxDestroyed, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MultiLine" : "SingleLine"; });

// --- Errors escaping handlers ---------------------------------------------------

TEST(HandlerErrors, FromCodeTheyReachTheCaller) {
    QWidget host;
    TextBox box(&host);
    QObject::connect(&box, &TextBox::Change, [] { throw std::runtime_error("잘못 입력하였습니다."); });
    // Change runs inside setText, so the exception passes through to the caller. The text was
    // stored before the handler ran and stays.
    EXPECT_THROW(box.setText("x"), std::runtime_error);
    EXPECT_EQ(box.Text(), "x");
}

TEST(HandlerErrors, FromUserInputTheyAreReportedAndTheFormGoesOn) {
    // Has to exist before the first key is sent, since it collects the errors that the handlers
    // raise.
    velt::forms::testing::Script script;
    QWidget host;
    TextBox box(&host);
    QObject::connect(&box, &TextBox::KeyPress, [](int&) { throw std::runtime_error("키 처리 실패"); });
    QTest::keyClicks(box.editor(), QStringLiteral("ab"));
    // A KeyPress handler that throws does not swallow its key: both letters arrive, and each adds
    // one reported error.
    EXPECT_EQ(box.Text(), "ab");
    EXPECT_EQ(script.handlerErrors(), (std::vector<std::string>{"키 처리 실패", "키 처리 실패"}));
}

}  // namespace
