// The small windows of the shell: the tabbed pane, the progress status bar,
// the new-subject dialog and the about box.
#include "main/shell/CAboutDlg.h"
#include "main/shell/CProgressStatusBar.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectDlg.h"
#include "platform/win/Registry.h"
#include "support/MainTestSupport.h"
#include "tests/support/ProgramFileTime.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

#include <stdexcept>

namespace {

// Qt needs a QApplication before the first widget is constructed, so SetUp runs ahead of each test
// body. The windows are locals of the tests and are built and filled without a user: fields are
// set and handlers such as OnOK are called directly, then the public members are read back. Tests
// that touch the settings make a TempVeltHome first.
class ShellWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { orbinal::test::EnsureQApplication(); }
};

TEST_F(ShellWidgetsTest, TabbedPaneAddsShowsAndFindsItsViews) {
    CSizingTabCtrlBar pane;
    // Created without a parent and handed over inside the factory, which shows that a factory may
    // return a widget that existed before. After setParent it belongs to Qt's parent and child
    // ownership and must not be deleted here.
    auto* first = new QLabel;
    QLabel* second = nullptr;
    EXPECT_TRUE(pane.AddView(QStringLiteral("one"), [&](QWidget* p) {
        first->setParent(p);
        return first;
    }));
    EXPECT_TRUE(pane.AddView(QStringLiteral("two"), [&](QWidget* p) { return second = new QLabel(p); }));
    // A factory that returns null or throws makes AddView return false, and the exception stays
    // inside it. The counts of 2 below show that neither attempt leaves a tab behind.
    EXPECT_FALSE(pane.AddView(QStringLiteral("none"), [](QWidget*) -> QWidget* { return nullptr; }));
    EXPECT_FALSE(pane.AddView(QStringLiteral("throws"), [](QWidget*) -> QWidget* { throw std::runtime_error("x"); }));
    EXPECT_EQ(pane.GetTabCount(), 2);
    // The pane's own count and the QTabBar's are checked apart because one index has to mean the
    // same view in both.
    EXPECT_EQ(pane.GetTabBar()->count(), 2);
    EXPECT_EQ(pane.GetActiveView(), first);
    EXPECT_FALSE(second->isEnabled()) << "later views start disabled";
    EXPECT_EQ(pane.GetView(0), first);
    EXPECT_EQ(pane.GetView(1), second);
    EXPECT_EQ(pane.GetView(-1), nullptr);
    EXPECT_EQ(pane.GetView(2), nullptr);
    // Lookup by type: both views are QLabels and the one at index 0 is returned. A type that no
    // view has gives null.
    EXPECT_EQ(pane.GetView<QLabel>(), first);
    EXPECT_EQ(pane.GetView<QLineEdit>(), nullptr);

    // An index outside the range is ignored, so tab 0 stays active.
    pane.SetActiveTab(-1);
    EXPECT_EQ(pane.GetActiveTab(), 0);
    pane.SetActiveTab(1);
    EXPECT_EQ(pane.GetActiveTab(), 1);
    EXPECT_EQ(pane.GetActiveView(), second);
    // Switching moves the enabled state along with the active view: the new one is enabled and the
    // old one disabled.
    EXPECT_TRUE(second->isEnabled());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(pane.GetTabBar()->currentIndex(), 1);
    pane.SetActiveTab(1);
    EXPECT_EQ(pane.GetActiveView(), second);
}

TEST_F(ShellWidgetsTest, TabsAddedBeforeThePaneIsShownGetTheirRoom) {
    CSizingTabCtrlBar pane;
    pane.AddView(QStringLiteral("주제"), [](QWidget* p) { return new QLabel(p); });
    pane.AddView(QStringLiteral("분석"), [](QWidget* p) { return new QLabel(p); });
    pane.resize(250, 300);
    pane.show();
    // Showing a widget posts layout and resize events. The geometry below is final only after they
    // have been handled.
    QApplication::processEvents();
    EXPECT_GT(pane.GetTabBar()->height(), 0);
    EXPECT_EQ(pane.GetTabBar()->height(), pane.GetTabBar()->sizeHint().height());
    // The tabs lie under the view, so the view's lower edge may not pass the bar's upper one.
    EXPECT_LE(pane.GetActiveView()->geometry().bottom(), pane.GetTabBar()->geometry().top());
}

TEST_F(ShellWidgetsTest, TabRecordsKeepAtMost31Cp949BytesOfTheLabel) {
    CSizingTabCtrlBar pane;
    const QString ascii40(40, u'L');
    // Code-page-949 bytes: 2 per Hangul syllable.
    const QString korean = QStringLiteral("가나다라마바사아자차카타파하거너");  // 32
    pane.AddView(ascii40, [](QWidget* p) { return new QLabel(p); });
    pane.AddView(korean, [](QWidget* p) { return new QLabel(p); });
    pane.AddView(QStringLiteral("주제"), [](QWidget* p) { return new QLabel(p); });
    // The record is limited to 31 bytes: of 40 ASCII characters 31 are kept. The 16 syllables need
    // 32 bytes, and a cut at 31 would split the last one, so 15 syllables (30 bytes) remain. The
    // limit is counted in code page 949 although the stored text is UTF-8, where those 15 take 45
    // bytes.
    EXPECT_EQ(pane.GetTabItem(0).m_szLabel, std::string(31, 'L'));
    EXPECT_EQ(pane.GetTabItem(1).m_szLabel, QStringLiteral("가나다라마바사아자차카타파하거").toStdString());
    EXPECT_EQ(pane.GetTabItem(2).m_szLabel, "주제");
    EXPECT_EQ(pane.GetTabBar()->tabText(0), ascii40) << "the tab shows the whole label";
    EXPECT_EQ(pane.GetTabBar()->tabText(1), korean);
}

TEST_F(ShellWidgetsTest, ProgressBarStepsWhileRowsAreReadAndGoesAway) {
    CProgressStatusBar bar;
    struct Case {
        int rows;
        int advances;
        int position;
    } cases[] = {{4, 3, 60}, {99, 99, 99}, {100, 100, 0}, {250, 10, 0}};
    // The step is an integer division. 4 rows give 100 / 5 = 20, so three advances reach 60; 99
    // rows give 1 and end at 99. From 100 rows on the step is 0 (100 / 101) and the bar stays at 0
    // however often it advances.
    for (const Case& c : cases) {
        bar.BeginProgress(100 / (c.rows + 1));
        // The same status bar goes through all four cases, so BeginProgress has to make a bar
        // again after EndProgress has set the pointer to null.
        ASSERT_NE(bar.m_wndProgress, nullptr);
        EXPECT_EQ(bar.m_wndProgress->minimum(), 0);
        EXPECT_EQ(bar.m_wndProgress->maximum(), 100);
        EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("데이터베이스 읽는중"));
        for (int i = 0; i < c.advances; ++i) bar.AdvanceProgress();
        EXPECT_EQ(bar.m_wndProgress->value(), c.position) << c.rows;
        // Changed while the bar is up: EndProgress must leave this text and not bring back an
        // earlier one.
        bar.SetPaneText(0, QStringLiteral("트리작성 중"));
        bar.EndProgress();
        EXPECT_EQ(bar.m_wndProgress, nullptr);
        EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("트리작성 중")) << "the last text stays";
    }
    bar.AdvanceProgress();  // no bar: nothing happens
    bar.EndProgress();
}

TEST_F(ShellWidgetsTest, StatusBarShowsNoLockKeyIndicatorsThatDoNotFollowTheKeys) {
    CProgressStatusBar bar;
    // findChildren searches all levels, so labels nested inside other widgets are compared as
    // well.
    for (QLabel* label : bar.findChildren<QLabel*>())
        for (const char* indicator : {"CAP", "NUM", "SCRL"}) EXPECT_NE(label->text(), QString::fromLatin1(indicator));
}

TEST_F(ShellWidgetsTest, NewSubjectDialogTakesItsThreeTextsOnOk) {
    {
        CSubjectDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("VELT 2"));
        QStringList buttons;
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) buttons << b->text();
        // Comparing whole lists fixes the number and the order of the buttons, not only their
        // presence.
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("확인"), QStringLiteral("취소")}));
        dlg.m_editSubject->setText(QStringLiteral("  "));
        dlg.m_editComment->setText(QStringLiteral("반도체 특허"));
        dlg.m_editOwner->setText(QStringLiteral("홍길동"));
        // Called directly, without showing the dialog: it copies the three edit fields into the
        // strings and closes with Accepted.
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_strSubject, QStringLiteral("  ")) << "blanks are taken as they are";
        EXPECT_EQ(dlg.m_strComment, QStringLiteral("반도체 특허"));
        EXPECT_EQ(dlg.m_strOwner, QStringLiteral("홍길동"));
    }
    // A second dialog, made after the first is gone, starts empty: no text is carried from one to
    // the next.
    CSubjectDlg again;
    EXPECT_TRUE(again.m_editSubject->text().isEmpty());
    EXPECT_TRUE(again.m_strSubject.isEmpty());
}

// Without a date in the settings the box shows the day the program was
// built, not its file's time: a copy or an installation gives the file the
// day it was made there.
TEST_F(ShellWidgetsTest, AboutBoxDateIsTheBuildsNotTheProgramFilesTime) {
    // Made before the box is built, so that the box meets settings without a Date value.
    orbinal::test::TempVeltHome home;
    const QString copiedOn = QStringLiteral("2001-02-03");
    // Gives the program file a time of local midnight on 2001-02-03, in seconds since the epoch,
    // and is held until the test ends. A box that used the file's time would show that day.
    velt::testsupport::ProgramFileTime copied(
        QDate::fromString(copiedOn, Qt::ISODate).startOfDay().toSecsSinceEpoch());
    const QString built = CAboutDlg::BuildDate();
    const QDate day = QDate::fromString(built, QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(day.isValid()) << built.toStdString();
    EXPECT_NE(built, copiedOn);
    EXPECT_LE(day, QDate::currentDate());
    CAboutDlg dlg;
    EXPECT_EQ(dlg.m_staticDate->text(), QStringLiteral("업데이트 일자 : ") + built);
}

TEST_F(ShellWidgetsTest, AboutBoxShowsVersionAndDateFromTheRegistry) {
    orbinal::test::TempVeltHome home;
    // Settings that name no version leave the box to this build: its
    // version and the day it was built.
    const QString buildDate = CAboutDlg::BuildDate();
    // Anchored at both ends and zero-padded: the form of the compiler's __DATE__, month name
    // first, would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(buildDate).hasMatch())
        << buildDate.toStdString();
    EXPECT_EQ(CAboutDlg::BuildVersion(), QStringLiteral("2.1"));
    {
        CAboutDlg dlg;
        EXPECT_EQ(dlg.m_staticVersion->text(), QStringLiteral("VELT 2 Version 2.1"));
        EXPECT_EQ(dlg.m_staticDate->text(), QStringLiteral("업데이트 일자 : ") + buildDate);
        // The fixed line under the two.
        ASSERT_NE(dlg.m_staticNotice, nullptr);
        EXPECT_EQ(dlg.m_staticNotice->text(), QStringLiteral("VELT 2 특허 정보 분석 시스템"));
    }
    ASSERT_TRUE(velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", "2.0.7"));
    {
        // A new dialog is made after each change of the settings, and its labels are read straight
        // after construction.
        CAboutDlg dlg;
        EXPECT_EQ(dlg.m_staticVersion->text(), QStringLiteral("VELT 2 Version 2.0.7"));
        EXPECT_EQ(dlg.m_staticDate->text(), QStringLiteral("업데이트 일자 : ") + buildDate) << "no Date value";
    }
    ASSERT_TRUE(velt::win::regSetString(velt::win::kVeltRegistryKey, "Date", "2002-03-04"));
    // Version and Date are judged separately: the 201-byte version is dropped for the build's own
    // while the valid Date beside it is shown.
    ASSERT_TRUE(velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", std::string(201, '9')));
    {
        CAboutDlg dlg;
        EXPECT_EQ(dlg.m_staticVersion->text(), QStringLiteral("VELT 2 Version 2.1")) << "longer than 200 bytes";
        EXPECT_EQ(dlg.m_staticDate->text(), QStringLiteral("업데이트 일자 : 2002-03-04"));
    }
    // Code-page-949 bytes: 100 Hangul syllables are 200 and are read; 101 are not.
    const QString hundred(100, QChar(0xD55C));
    // 100 syllables are 200 bytes in code page 949 but 300 in UTF-8, so this passes only if the
    // limit is counted in the code page. The value also shows that Date is displayed as it stands,
    // without having to be a date.
    ASSERT_TRUE(velt::win::regSetString(velt::win::kVeltRegistryKey, "Date", hundred.toStdString()));
    ASSERT_TRUE(velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", (hundred + u'판').toStdString()));
    CAboutDlg dlg;
    EXPECT_EQ(dlg.m_staticDate->text(), QStringLiteral("업데이트 일자 : ") + hundred);
    EXPECT_EQ(dlg.m_staticVersion->text(), QStringLiteral("VELT 2 Version 2.1"));
}

}  // namespace
