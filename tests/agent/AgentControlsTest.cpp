// The editing controls of the agent's dialogs, driven by keys.

#include "agent/ui/AgentControls.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace velt::agent::ui::test {

namespace {

// A dialog with a default button, the control under test and another field.
template <class Control>
struct KeyDialog {
    // Returns with the dialog shown and active and the control holding the focus, so tests can
    // send keys at once. The signals are connected before the dialog is shown, so a command sent
    // during the first focus change is recorded too; tests that need a clean list clear it first.
    KeyDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        control = new Control(&dialog);
        other = new QLineEdit(&dialog);
        button = new QPushButton(QStringLiteral("OK"), &dialog);
        // Return clicks this button unless the control keeps the key to itself, so defaultPressed
        // tells whether Enter reached the dialog.
        button->setDefault(true);
        layout->addWidget(control);
        layout->addWidget(other);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [this] { ++defaultPressed; });
        QObject::connect(control, &Control::command, &dialog, [this](int id) { commands.push_back(id); });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        control->setFocus();
        QCoreApplication::processEvents();
    }
    // Before the dialog: its end takes the focus from the control, which
    // still reports.
    int defaultPressed = 0;
    std::vector<int> commands;
    QDialog dialog;
    // The dialog is the parent of these three and deletes them; they must not be deleted here.
    Control* control;
    QLineEdit* other;
    QPushButton* button;
};

// In an editable combo the inner line edit takes the typing, so keys must be sent there; a combo
// without one takes them itself.
QWidget* KeyTarget(QComboBox* combo) {
    return combo->lineEdit() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
}

}  // namespace

TEST(FlatComboBox, TypingCompletesIgnoringCaseAndTypingOnReplacesTheTail) {
    KeyDialog<CXTFlatComboBox> d;
    d.control->addItems({QStringLiteral("Laser printer"), QStringLiteral("lamp"), QStringLiteral("레이저")});
    // Adding items to an empty combo makes the first one current and fills the edit with it.
    // Without this line the typed letters would join that text.
    d.control->setEditText(QString());
    d.control->SetAutoComplete(true);
    QLineEdit* edit = d.control->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("LAS"));
    EXPECT_EQ(edit->text().toStdString(), "Laser printer");
    // Three of the 13 characters were typed, so the other 10 are the selected tail. The text takes
    // the entry's case, not that of the typed "LAS".
    EXPECT_EQ(edit->selectedText().toStdString(), "er printer");
    EXPECT_EQ(d.control->currentIndex(), 0);
    QTest::keyClicks(edit, QStringLiteral("t"));  // replaces the tail; "Last" matches nothing
    EXPECT_EQ(edit->text().toStdString(), "Last");
    // Four letters were typed, L, A, S and t, each a change; the lower bound leaves room for extra
    // reports.
    EXPECT_TRUE(std::count(d.commands.begin(), d.commands.end(), ID_COMBO_EDITCHANGE) >= 4);

    // Korean entries complete as well.
    edit->clear();
    // A Hangul syllable as the input method delivers it (no key code).
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QStringLiteral("레"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QStringLiteral("레"), Qt::NoModifier);
    EXPECT_EQ(edit->text().toStdString(), "레이저");
}

TEST(FlatComboBox, BackspaceRemovesTheTailWithoutCompletingAgain) {
    KeyDialog<CXTFlatComboBox> d;
    d.control->addItems({QStringLiteral("Laser printer")});
    d.control->setEditText(QString());
    d.control->SetAutoComplete(true);
    QLineEdit* edit = d.control->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("las"));
    ASSERT_EQ(edit->text().toStdString(), "Laser printer");
    // Press and release are sent apart because the flag holds only between them. The key deletes
    // the selected "er printer" and leaves "Las"; completing on that change would put the tail
    // straight back.
    QTest::keyPress(edit, Qt::Key_Backspace);
    EXPECT_TRUE(d.control->m_bNoComplete);
    EXPECT_EQ(edit->text().toStdString(), "Las");
    QTest::keyRelease(edit, Qt::Key_Backspace);
    EXPECT_FALSE(d.control->m_bNoComplete);
}

TEST(FlatComboBox, WithCompletionTheDialogSeesNoEnterAndLosingTheFocusCommits) {
    KeyDialog<CXTFlatComboBox> d;
    d.control->SetAutoComplete(true);
    // In a plain dialog Return would click the default button and Escape would close it; the two
    // checks below rule out both.
    QTest::keyClick(KeyTarget(d.control), Qt::Key_Return);
    QTest::keyClick(KeyTarget(d.control), Qt::Key_Escape);
    EXPECT_EQ(d.defaultPressed, 0);
    EXPECT_TRUE(d.dialog.isVisible());
    // Drops whatever was reported so far, so that the list compared below holds only what the loss
    // of focus sends.
    d.commands.clear();
    d.other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.commands, std::vector<int>{ID_COMBO_COMMIT});
}

TEST(FlatComboBox, TheFrameRisesWithFocusOrMouseAndSinksWhilePressed) {
    KeyDialog<CXTFlatComboBox> d;
    EXPECT_EQ(d.control->FrameState(), CXTFlatComboBox::kHot) << "focused";
    d.other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.control->FrameState(), CXTFlatComboBox::kNormal);
    // The other field has the focus here, so only the mouse can raise the frame.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(d.control, &enter);
    EXPECT_EQ(d.control->FrameState(), CXTFlatComboBox::kHot);
    // The mouse is still over the control, so this shows that pressed outranks hot.
    d.control->m_bLButtonDown = true;
    EXPECT_EQ(d.control->FrameState(), CXTFlatComboBox::kPressed);
    d.control->m_bLButtonDown = false;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.control, &leave);
    EXPECT_EQ(d.control->FrameState(), CXTFlatComboBox::kNormal);
    const QImage picture = d.control->grab().toImage();
    EXPECT_FALSE(picture.isNull());
}

TEST(EnterComboBox, EnterEscapeAndTabbingAwayReportAndTheKeysGoOn) {
    KeyDialog<CEnterComboBox> d;
    QTest::keyClick(KeyTarget(d.control), Qt::Key_Return);
    EXPECT_EQ(d.commands, std::vector<int>{ID_COMBO_COMMIT});
    d.commands.clear();
    d.control->setFocus();
    QTest::keyClick(KeyTarget(d.control), Qt::Key_Escape);
    // Only the first command is checked, since Escape may go on to close the dialog, and the focus
    // lost by that can add further commands.
    EXPECT_EQ(d.commands.front(), ID_COMBO_CANCEL);

    // A fresh dialog, as the Escape above may have closed the first one.
    KeyDialog<CEnterComboBox> t;
    t.commands.clear();
    QTest::keyClick(KeyTarget(t.control), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.commands, std::vector<int>{ID_COMBO_COMMIT});
}

TEST(NotifyEdit, EveryChangeOfItsTextReportsAlsoFromTheProgram) {
    KeyDialog<CNotifyEdit> d;
    QTest::keyClicks(d.control, QStringLiteral("ab"));
    QTest::keyClick(d.control, Qt::Key_Backspace);
    // One report each for "a", "b" and Backspace.
    EXPECT_EQ(d.commands, (std::vector<int>{ID_EDIT_CHANGED, ID_EDIT_CHANGED, ID_EDIT_CHANGED}));
    // Two characters set in one call count as one change, the fourth.
    d.control->setText(QStringLiteral("특허"));
    EXPECT_EQ(d.commands.size(), 4u);
}

TEST(CommitEdit, EnterCommitsOnceAndEscapeBringsTheCommittedTextBack) {
    KeyDialog<CCommitEdit> d;
    QTest::keyClicks(d.control, QStringLiteral("*.txt"));
    QTest::keyClick(d.control, Qt::Key_Return);
    EXPECT_EQ(d.commands, std::vector<int>{ID_EDIT_COMMIT});
    EXPECT_EQ(d.defaultPressed, 0);
    EXPECT_TRUE(d.control->hasFocus());
    // The text is now "*.txt;*.csv"; Escape drops the part typed since Enter.
    QTest::keyClicks(d.control, QStringLiteral(";*.csv"));
    QTest::keyClick(d.control, Qt::Key_Escape);
    EXPECT_EQ(d.control->text().toStdString(), "*.txt");
    EXPECT_TRUE(d.dialog.isVisible()) << "Escape does not cancel the dialog";

    // Before any Enter, Escape brings back the text of the moment of focus.
    KeyDialog<CCommitEdit> f;
    // The constructor focused the control while it was empty. The focus has to leave and come back
    // after setText, so that "*.htm" is the text at the moment of focus and Escape undoes only the
    // typed "l".
    f.other->setFocus();
    f.control->setText(QStringLiteral("*.htm"));
    f.control->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(f.control, QStringLiteral("l"));
    QTest::keyClick(f.control, Qt::Key_Escape);
    EXPECT_EQ(f.control->text().toStdString(), "*.htm");
}

}  // namespace velt::agent::ui::test
