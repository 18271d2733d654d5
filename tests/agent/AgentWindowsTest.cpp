// The agent's windows: the job-state window with real downloads, the
// download-error and reservation dialogs, the about box, the tray menu, the
// hidden main window's requests and compaction, the text helpers and the
// settings of the start.

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentSettings.h"
#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/AgentText.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/ui/AgentJobDialogs.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CAboutDlg.h"
#include "agent/ui/CDownloadErrorDlg.h"
#include "agent/ui/CJobStateWnd.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/CReservationDlg.h"
#include "agent/ui/CSystemTray.h"
#include "agent/ui/CTextViewDlg.h"
#include "agent/ui/CVELTNOLKView.h"
#include "agent/ui/NoBrowserDialog.h"
#include "agent/ui/SearchPages.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/MsgBox.h"
#include "tests/agent/DownloadFixture.h"
#include "tests/support/FormPicture.h"
#include "tests/support/ProgramFileTime.h"
#include "tests/support/TextLines.h"
#include "tests/platform/forms/BoxAnswerer.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

// The labels hold QStrings; converted to UTF-8 here, they compare directly with the Korean
// literals of the tests.
std::string Text(const QLabel* label) {
    return label->text().toStdString();
}

// Every label and button of the window shows its whole text; when
// VELT_PICTURE_DIR is set the window is also saved there as a picture.
void ExpectWholeTexts(QWidget& window, const std::string& name) {
    // The window is shown and its events are processed before measuring: a widget that was not
    // laid out yet has a provisional width, and the comparisons below would measure that.
    window.show();
    QCoreApplication::processEvents();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // A label with word wrap may break its text over several lines, so the width of its size
        // hint says nothing about cut text; such labels are left out, like the empty ones.
        if (label->text().isEmpty() || label->wordWrap()) continue;
        // One pixel of tolerance, so that rounding in the layout does not count as a cut text.
        EXPECT_LE(label->sizeHint().width(), label->width() + 1) << name << ": " << label->text().toStdString();
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty()) continue;
        // Only the width of the letters is needed, without the padding and border that a button's
        // size hint adds. A button may thus be narrower than its hint and still pass while its
        // text fits.
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_LE(needed, button->width()) << name << ": " << button->text().toStdString();
    }
    velt::testsupport::savePicture(window.grab().toImage(), name.c_str());
}

// A fixed present for the reservations and the dialogs.
class FixedClock {
public:
    // The time is captured by value, so the clock needs nothing of this object. The clock itself
    // is global to the agent: one FixedClock at a time, or the inner one's end takes the time away
    // from the outer one.
    explicit FixedClock(std::time_t now) { SetAgentClock([now] { return now; }); }
    // The empty function takes the fixed time away, so that the next test does not run in this
    // one's present.
    ~FixedClock() { SetAgentClock({}); }
};

// Reads the numbers as local time, as the dialogs do when they write a time out. LocalTime(2026,
// 12, 20, 8, 0) is therefore shown as "12월20일8시0분" in whichever time zone the tests run.
std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    return static_cast<std::time_t>(
        QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch());
}

}  // namespace

// ---------------------------------------------------------------- text and settings

TEST(AgentText, LeftAndMidCountCodePage949WidthsAndNeverSplitACharacter) {
    // n counts bytes of code page 949, while the strings themselves are UTF-8, where a syllable
    // takes three bytes. In each row left and mid put together give the whole text again: with n =
    // 3, "가나다" gives "가" (2 bytes, the next syllable would end at 4) and Mid starts with "나", not
    // inside it.
    struct Case {
        std::string text;
        std::size_t n;
        std::string left;
        std::string mid;
    };
    const Case cases[] = {
        {"abc", 5, "abc", ""},          // shorter than n: whole
        {"abc", 3, "abc", ""},          // n at the end: Mid empty
        {"abcdef", 2, "ab", "cdef"},    //
        {"가나다", 4, "가나", "다"},    // two bytes a syllable
        {"가나다", 3, "가", "나다"},    // a syllable that does not fit whole stays out
        {"a가b", 2, "a", "가b"},        //
        {"", 4, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftOf(c.text, c.n), c.left) << c.text << " " << c.n;
        EXPECT_EQ(MidOf(c.text, c.n), c.mid) << c.text << " " << c.n;
    }
    // Only the ASCII letters change. The ÿ has a capital in Unicode and stays as it is here; a
    // conversion byte by byte in a one-byte character set could also damage the bytes of the
    // syllables.
    EXPECT_EQ(MakeUpperCopy("PatentNum abc 특허 ÿ"), "PATENTNUM ABC 특허 ÿ");
}

TEST(AgentSettings, TheImportFolderFallsBackToTheWorkingFolderAndIsKept) {
    velt::testsupport::TestHome home;
    // The fallback is expected to be the test home's folder, so the home must exist before the
    // first read.
    const std::string working = home.home().string();
    EXPECT_EQ(ReadFileImportFolderPath(), working) << "no value";
    // An empty value is stored but counts like a missing one when it is read.
    WriteFileImportFolderPath("");
    EXPECT_EQ(ReadFileImportFolderPath(), working) << "empty value";
    // The two sides of the length limit: 199 characters and a terminating zero fill 200 bytes and
    // come back whole; with 200 characters the value is not cut but dropped, and the working
    // folder is returned.
    WriteFileImportFolderPath(std::string(199, 'a'));
    EXPECT_EQ(ReadFileImportFolderPath(), std::string(199, 'a'));
    WriteFileImportFolderPath(std::string(200, 'a'));
    EXPECT_EQ(ReadFileImportFolderPath(), working) << "does not fit its buffer";
    // A usable value after the one that was too long: the earlier fallback leaves nothing behind,
    // and a space and Korean letters come back unchanged.
    WriteFileImportFolderPath("/data/특허 파일");
    EXPECT_EQ(ReadFileImportFolderPath(), "/data/특허 파일");
}

// ---------------------------------------------------------------- about box

// The day of the build, not the program file's time (a copy or an
// installation gives the file the day it was made there).
TEST(AgentAbout, TheDateIsTheBuildsNotTheProgramFilesTime) {
    velt::testsupport::TestHome home;
    const std::string copiedOn = "2001-02-03";
    // Gives the program file a time in 2001 for the length of this test, as a copy would. It must
    // be in place before BuildDate() is called, or a date taken from the file would go unnoticed.
    velt::testsupport::ProgramFileTime copied(
        QDate::fromString(QString::fromStdString(copiedOn), Qt::ISODate).startOfDay().toSecsSinceEpoch());
    const std::string built = CAboutDlg::BuildDate().toStdString();
    const QDate day = QDate::fromString(QString::fromStdString(built), QStringLiteral("yyyy-MM-dd"));
    // An assertion, since the comparison with today below would mean nothing for an invalid date.
    ASSERT_TRUE(day.isValid()) << built;
    EXPECT_NE(built, copiedOn);
    // A build made today is allowed, hence "not later than" and not "earlier than".
    EXPECT_LE(day, QDate::currentDate());
    // The fresh home has no "Date" value, so the label can only show the date of the build.
    CAboutDlg about;
    EXPECT_EQ(Text(about.m_staticDate), "업데이트 일자 : " + built);
}

TEST(AgentAbout, VersionAndDateComeFromTheVeltKeyElseFromThisBuild) {
    velt::testsupport::TestHome home;
    // Both are checked before the expected texts are composed from them. With an empty version the
    // expected text and the label would lack it alike, and the comparisons below would still
    // succeed.
    ASSERT_FALSE(CAboutDlg::BuildVersion().isEmpty());
    ASSERT_TRUE(QDate::fromString(CAboutDlg::BuildDate(), QStringLiteral("yyyy-MM-dd")).isValid());
    const std::string thisBuild = "VELT 2 Version " + CAboutDlg::BuildVersion().toStdString();
    const std::string madeOn = "업데이트 일자 : " + CAboutDlg::BuildDate().toStdString();
    {
        // Each case makes a new box, and the labels are read without showing it: they are filled
        // when the box is constructed.
        CAboutDlg missing;
        EXPECT_EQ(missing.windowTitle().toStdString(), "VELT정보");
        EXPECT_EQ(Text(missing.m_staticVersion), thisBuild);
        EXPECT_EQ(Text(missing.m_staticDate), madeOn);
    }
    {
        // A key without the values, or with one too long to read.
        velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", std::string(300, '9'));
        // Only "Version" is set so far, with 300 characters. The version falls back because its
        // value is too long and the date because its value is missing, so the key's mere existence
        // is not enough.
        CAboutDlg empty;
        EXPECT_EQ(Text(empty.m_staticVersion), thisBuild);
        EXPECT_EQ(Text(empty.m_staticDate), madeOn);
    }
    // Replaces the overlong value. From here both values can be read, and they win over the
    // version and date of this build.
    velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", "2.1.7");
    velt::win::regSetString(velt::win::kVeltRegistryKey, "Date", "2026-12-01");
    CAboutDlg about;
    EXPECT_EQ(Text(about.m_staticVersion), "VELT 2 Version 2.1.7");
    EXPECT_EQ(Text(about.m_staticDate), "업데이트 일자 : 2026-12-01");
    EXPECT_EQ(Text(about.m_staticNotice), LoadResString(222));
    ExpectWholeTexts(about, "about");
}

// ---------------------------------------------------------------- the desktop's browser

// The desktop's opener starts but finds no browser (it says so on its error
// output and ends with an error): the user is told, with the address.
TEST(ExternalBrowser, AnOpenerThatFindsNoBrowserIsToldWithTheAddress) {
    velt::testsupport::TestHome home;
    // Stands in for the user: it records the message boxes and dialogs by title or text and hands
    // each dialog that runs to the registered function, so no test waits for a click.
    velt::forms::testing::Script script;
    const std::filesystem::path bin = home.root() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        // Behaves like the real opener on a desktop without a browser: it starts, writes its
        // complaint to the error output and ends with a code other than 0.
        opener << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    }
    // A file written through a stream is not executable; without this permission the search
    // through PATH would pass it over and might find the desktop's real opener.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so that this xdg-open is found before an installed one. The old
    // path stays behind it, because the script and other programs still need it.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    // A destructor puts PATH back, since the ASSERT below leaves the test early when it fails and
    // a last line would then not run.
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};

    std::string address;
    // Registered before the address is opened. The address has to be copied while the dialog is
    // there; after its run there is no dialog left to ask.
    script.onDialogRun([&](QDialog& dialog) {
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("address")))
            address = field->text().toStdString();
    });
    // True only means that the opener was started. That it found no browser is known when its
    // process ends, so the dialog comes later, out of the event loop, and has to be waited for.
    EXPECT_TRUE(OpenInExternalBrowser("http://127.0.0.1:9/search?q=%ED%8A%B9%ED%97%88"));
    ASSERT_TRUE(PumpUntil([&] { return !script.dialogRuns().empty(); }));
    EXPECT_EQ(script.dialogRuns(), std::vector<std::string>{"웹 브라우저를 열 수 없습니다"});
    // The percent signs arrive untouched: the user gets exactly the address that was to be opened,
    // neither decoded nor encoded a second time.
    EXPECT_EQ(address, "http://127.0.0.1:9/search?q=%ED%8A%B9%ED%97%88");

    // An address that is no web page opens nothing and says nothing.
    EXPECT_FALSE(OpenInExternalBrowser("file:///etc/hostname"));
    EXPECT_EQ(script.dialogRuns().size(), 1u);
}

TEST(ExternalBrowser, TheBoxCopiesTheAddressAndItsTextsShowWhole) {
    NoBrowserDialog dialog("http://127.0.0.1:9/quick?page=1&q=%B7%B9%C0%CC%C0%FA");
    EXPECT_EQ(dialog.m_address->text().toStdString(), "http://127.0.0.1:9/quick?page=1&q=%B7%B9%C0%CC%C0%FA");
    // Emptied first, so that the comparison can only succeed through the click and not through a
    // text that was there before.
    QApplication::clipboard()->clear();
    dialog.m_btnCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.m_address->text());
    ExpectWholeTexts(dialog, "no_browser");
}

// ---------------------------------------------------------------- download-error dialog

// The agent's boxes that tell what to do as they are shown on the screen:
// no line breaks, so that no folder is broken inside its name and no word
// stands alone on a line (a folder wider than the whole box aside).
TEST(AgentBoxes, TheLinesOfTheSetUpAndStartedBoxesBreakNowhere) {
    velt::testsupport::TestHome home;
    // The site list is global. It is taken away so that a list set by another test cannot change
    // the texts that are measured here.
    SetAgentSiteList(nullptr);
    // The name has two uses: it marks the case in a failure and names the picture of the box.
    struct Case {
        const char* name;
        std::string text;
    };
    // The two texts made from jobs get two jobs each, with different subjects and counts, so that
    // the lines which repeat per job are measured too.
    const Case cases[] = {
        {"the paid site missing", PaidSiteMissingText()},
        {"a plug-in without a search address", NoSearchUrlText("NOLK")},
        {"a reservation started meanwhile", CReservationDlg::kAlreadyStartedText},
        {"jobs left running stored at the start",
         CPatentDBAdapter::RecoveredText({{118, "레이저 프린터", 8, ""}, {121, "이차전지", 25, ""}})},
        {"jobs that cannot be stored",
         CPatentDBAdapter::FailingText({{118, "레이저 프린터", 8, CPatentDBAdapter::ReasonText(2, "database or disk is full")},
                                        {121, "이차전지", 25, CPatentDBAdapter::ReasonText(2, "database is locked")}})},
        {"a job whose file went back to an older copy", CPatentDBAdapter::kContentLostText},
        {"a job whose file broke", CPatentDBAdapter::kFileDamagedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        // Starts with an entry of its own. If no box appears, or its label is not found, the
        // expectation at the end fails instead of passing on an empty list.
        std::vector<std::string> broken{"not shown"};
        int width = 0;
        // Here the real box is shown and not a recorded one, because the line breaks depend on the
        // font and on the width the box gives its label.
        velt::forms::test::BoxAnswerer answerer([&](QMessageBox* box) {
            // The object name that Qt itself gives the text label of a QMessageBox.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                // The width inside the label's margins, which is what the text has for its lines.
                width = label->contentsRect().width();
                broken = velt::testsupport::brokenLines(label->text(), label->font(), width);
                velt::testsupport::savePicture(box->grab().toImage(), c.name);
            }
            // Outside the condition above: the box is modal, and without this click MsgBox would
            // not return even when the label was not found.
            box->buttons().front()->click();
        });
        // Blocks until the answerer has clicked; the measured values are complete when it returns.
        velt::forms::MsgBox(c.text, velt::forms::vbExclamation);
        EXPECT_EQ(broken, std::vector<std::string>{}) << "at " << width << " px";
    }
}

TEST(DownloadErrorDialog, TheMessageAndTextsAreTheAgentsOwn) {
    // The numbers are the hits asked for and the hits that failed: 25 and 3 appear in this order
    // in the message.
    CDownloadErrorDlg dialog("레이저 프린터", 25, 3);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "다운로드 에러 처리");
    EXPECT_EQ(Text(dialog.m_staticMessage),
              "\n주제 \"레이저 프린터\"에서 25건의 자료를 내려받는중 3건의 자료를 받는데 실패하였습니다.\n\n"
              "\"1분\"내에 재수신 여부를 선택하지 않으시면 \"1시간\" 후 재수신으로 설정됩니다.");
    // Ignoring is the choice before the user touches anything, and so the answer of an immediate
    // OK.
    EXPECT_TRUE(dialog.m_radioIgnore->isChecked());
    EXPECT_EQ(dialog.m_radioRetry->text().toStdString(), "재시도");
    EXPECT_EQ(dialog.m_radioReserve->text().toStdString(), "예약");
    EXPECT_EQ(dialog.m_btnOK->text().toStdString(), "확인");
    // One tick fills the label of the elapsed time, so that its text is measured with the others
    // below.
    dialog.OnTimer();
    ExpectWholeTexts(dialog, "download_error");
}

TEST(DownloadErrorDialog, ItCountsOneToFiftyNineAndAnswersThreeAtTheSixtiethTick) {
    CDownloadErrorDlg dialog("s", 2, 1);
    dialog.m_radioRetry->setChecked(true);  // changed, but never confirmed
    // Shown without a modal loop, so that the test itself can call the timer's method and sixty
    // seconds pass at once.
    dialog.show();
    // Ticks 1 to 59. An assertion, because one missed count would make each later one fail as
    // well.
    for (int tick = 1; tick < CDownloadErrorDlg::kTimeoutTicks; ++tick) {
        dialog.OnTimer();
        ASSERT_EQ(Text(dialog.m_staticElapsed), "경과시간 : " + std::to_string(tick) + " 초");
    }
    dialog.OnTimer();  // the sixtieth: the dialog answers for the user
    EXPECT_EQ(Text(dialog.m_staticElapsed), "경과시간 : 59 초") << "never shows 60";
    // Waits for the dialog to close by itself; the test calls neither OK nor close.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
    // The timeout has a result of its own. The chosen "재시도" is not taken, since the user did not
    // confirm it.
    EXPECT_EQ(dialog.GetResult(), CDownloadErrorDlg::kTimedOut);
}

TEST(DownloadErrorDialog, OkEscapeAndTheCloseBoxAnswer) {
    {
        CDownloadErrorDlg dialog("s", 2, 1);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);  // OK at once: the default choice
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.GetResult(), CDownloadErrorDlg::kIgnore);
    }
    {
        CDownloadErrorDlg dialog("s", 2, 1);
        // A choice other than the default, so that the result below shows Escape dropping it and
        // not just the default coming through.
        dialog.m_radioReserve->setChecked(true);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.GetResult(), CDownloadErrorDlg::kIgnore) << "Escape ignores";
    }
    // The close box acts like OK and takes the chosen button, unlike Escape. It is tried with the
    // two choices that are not the default, which a plain "ignore" could not produce.
    for (auto [radio, expected] : {std::pair{1, CDownloadErrorDlg::kRetry}, std::pair{2, CDownloadErrorDlg::kReserve}}) {
        CDownloadErrorDlg dialog("s", 2, 1);
        (radio == 1 ? dialog.m_radioRetry : dialog.m_radioReserve)->setChecked(true);
        dialog.show();
        dialog.close();  // the close box
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.GetResult(), expected);
    }
}

// ---------------------------------------------------------------- reservation dialog

class ReservationDialogTest : public DownloadFixture {
protected:
    // Makes the job at the first call and returns the same one afterwards, so that a dialog and a
    // later question in one test can mean the same job; 0 stands for not made yet.
    std::int32_t Job() {
        if (!m_jobId) m_jobId = NewJob();
        return m_jobId;
    }
    std::unique_ptr<CReservationDlg> NewModeDialog(std::vector<CDownloadRequest> requests) {
        // Site names and templates are parallel to the requests, one entry for each. Moving the
        // requests in the same call is in order: std::move passes only a reference through
        // make_unique, so size() still sees them all, whichever argument is evaluated first.
        return std::make_unique<CReservationDlg>(m_reservations, Job(), m_subjectId, Strings(requests.size(), "A"),
                                                 Strings(requests.size(), Template("A")), std::move(requests));
    }
    // Each reservation gets a new job, not the shared one of Job(). The range 1 to 5 is what makes
    // the summaries in these tests say 5건.
    void Reserve(std::time_t at) {
        std::vector<CDownloadRequest> requests;
        requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 1, 5));
        // An ASSERT in a helper ends only the helper; the test goes on and then fails at its check
        // of the list.
        ASSERT_TRUE(m_reservations.AddReservation(at, at, NewJob(), m_subjectId, {"A"}, {Template("A")}, requests));
    }
    // The texts of one column from top to bottom, that is, in the order the user sees.
    std::vector<std::string> Column(const CReservationDlg& dialog, int column) {
        std::vector<std::string> out;
        for (int row = 0; row < dialog.m_list->topLevelItemCount(); ++row)
            out.push_back(dialog.m_list->topLevelItem(row)->text(column).toStdString());
        return out;
    }
    std::int32_t m_jobId = 0;
    // The present of the tests in this class is 14 December 2026, 9:30, unless a test sets another
    // clock. As a member it is in place before the body of the test and until after it.
    FixedClock m_clock{LocalTime(2026, 12, 14, 9, 30)};
};

TEST_F(ReservationDialogTest, NewModeCountsChosenHitsByTheirNumbersAndMakesOneReservation) {
    std::vector<CDownloadRequest> requests;
    // The hits 3, 7 and 12 count as 3, although the bounds 3 and 12 span 10 numbers. The range 11
    // to 25 counts 15, both ends included; together they give the 18 of the header and of the
    // summary.
    requests.push_back(Request("A", CDownloadRequest::kDownloadChosen, 3, 12, {3, 7, 12}));
    requests.push_back(Request("A", CDownloadRequest::kDownloadRange, 11, 25));
    auto dialog = NewModeDialog(std::move(requests));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "예약 설정");
    EXPECT_EQ(Text(dialog->m_staticHeader), "주제어 \"레이저\"에서 18건의 자료 다운을 예약합니다. ");
    EXPECT_TRUE(dialog->m_btnReserve->isEnabled());
    EXPECT_FALSE(dialog->m_btnModify->isEnabled());
    EXPECT_TRUE(dialog->m_list->isColumnHidden(0));
    EXPECT_EQ(dialog->m_list->headerItem()->text(1).toStdString(), "예약시간");
    EXPECT_EQ(dialog->m_list->headerItem()->text(2).toStdString(), "예약정보 요약");

    // The present or the past is refused with 206 and nothing is made.
    dialog->SetChosenTime(LocalTime(2026, 12, 14, 9, 30));
    dialog->OnReserve();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "현재 시간 이후의 시간으로 설정해주시기 바랍니다.");
    EXPECT_EQ(m_reservations.GetCount(), 0);

    dialog->SetChosenTime(LocalTime(2026, 12, 15, 21, 5));
    dialog->OnReserve();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    // The parts of a time are written without leading zeros: 21:05 becomes "21시5분".
    EXPECT_EQ(Column(*dialog, 1), Strings{"12월15일21시5분"});
    EXPECT_EQ(Column(*dialog, 2), Strings{"주제어 \"레이저\"에서 18건"});
    // After the reservation is made the dialog stays open as a list, with a different header and
    // without the button that would make another one.
    EXPECT_EQ(Text(dialog->m_staticHeader), "리스트에 있는 예약 시간을 수정하실 수 있습니다.");
    EXPECT_FALSE(dialog->m_btnReserve->isEnabled());
    dialog->OnReserve();  // even when reached: the dialog is in list mode now
    EXPECT_EQ(m_reservations.GetCount(), 1);
    ExpectWholeTexts(*dialog, "reservation_new");
}

TEST_F(ReservationDialogTest, ListModeDeletesEverySelectedRowAndRetimesOnlyIntoTheFuture) {
    Reserve(LocalTime(2026, 12, 20, 8, 0));
    Reserve(LocalTime(2026, 12, 21, 8, 0));
    Reserve(LocalTime(2026, 12, 22, 8, 0));
    // Constructed without a job and requests the dialog starts in list mode, where existing
    // reservations can only be changed or deleted.
    CReservationDlg dialog(m_reservations);
    EXPECT_EQ(Text(dialog.m_staticHeader), "설정되어 있는 예약 정보를 수정하실 수 있습니다.");
    EXPECT_FALSE(dialog.m_btnReserve->isEnabled());
    ASSERT_EQ(Column(dialog, 1), (Strings{"12월20일8시0분", "12월21일8시0분", "12월22일8시0분"}));

    // One selected row enables "수정"; a time in the past changes nothing.
    dialog.m_list->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(dialog.m_btnModify->isEnabled());
    dialog.SetChosenTime(LocalTime(2026, 12, 1, 8, 0));
    dialog.OnModify();
    // The message tells of the refusal; the row keeps its old time.
    EXPECT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(Column(dialog, 1)[1], "12월21일8시0분");
    // Selected again for the second attempt, so that it does not depend on what the refused one
    // left selected.
    dialog.m_list->topLevelItem(1)->setSelected(true);
    dialog.SetChosenTime(LocalTime(2026, 12, 23, 10, 45));
    dialog.OnModify();
    // The list keeps its order: the retimed reservation stays in its place.
    EXPECT_EQ(Column(dialog, 1), (Strings{"12월20일8시0분", "12월23일10시45분", "12월22일8시0분"}));

    // Rows 0 and 2, around the retimed one. Row 1 must have lost its selection by now, or the
    // deletion below would take all three.
    dialog.m_list->topLevelItem(0)->setSelected(true);
    dialog.m_list->topLevelItem(2)->setSelected(true);
    EXPECT_FALSE(dialog.m_btnModify->isEnabled()) << "two rows";
    EXPECT_TRUE(dialog.m_btnDelete->isEnabled());
    // Two rows that are not neighbours: deleting the first moves the other up by one, and still
    // the right one must go. The 23 December reservation between them is what has to remain.
    dialog.OnDelete();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    EXPECT_EQ(Column(dialog, 1), Strings{"12월23일10시45분"});
    // Nothing selected: "삭제" is disabled, and reached anyway it does nothing.
    EXPECT_FALSE(dialog.m_btnDelete->isEnabled());
    dialog.OnDelete();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    ExpectWholeTexts(dialog, "reservation_list");
    dialog.m_list->topLevelItem(0)->setSelected(true);
    // This time through the button itself, so that its connection to the deletion is tested and
    // not only the method.
    dialog.m_btnDelete->click();
    EXPECT_EQ(m_reservations.GetCount(), 0);
    EXPECT_FALSE(dialog.m_btnDelete->isEnabled()) << "the list is empty";
}

// The list left open while reservations start follows them: a started one
// leaves it at the next check, the selection staying on the rows still
// there. "수정" or "삭제" on a row whose reservation started before the list
// looked says so, and changes and schedules nothing; each reservation runs
// once.
TEST_F(ReservationDialogTest, TheListFollowsStartedReservationsAndSaysWhenOneHasStarted) {
    std::time_t now = LocalTime(2026, 12, 14, 9, 30);
    // Replaces the fixture's clock by one that reads the local variable, so that an assignment to
    // it moves the agent's time.
    SetAgentClock([&now] { return now; });
    // The clock above refers to a local variable. Declared after that variable, this object is
    // destroyed before it and puts a clock without the reference in place for the end of the
    // fixture.
    struct Restore {
        ~Restore() { SetAgentClock([] { return LocalTime(2026, 12, 14, 9, 30); }); }
    } restore;
    Reserve(LocalTime(2026, 12, 14, 9, 31));
    Reserve(LocalTime(2026, 12, 14, 12, 0));
    Reserve(LocalTime(2026, 12, 14, 13, 0));
    CReservationDlg dialog(m_reservations);
    ASSERT_EQ(Column(dialog, 1), (Strings{"12월14일9시31분", "12월14일12시0분", "12월14일13시0분"}));
    // The last of the three rows: when the first one leaves, this selection has to move from index
    // 2 to index 1.
    dialog.m_list->topLevelItem(2)->setSelected(true);

    // The time equals that of the first reservation, which is enough to make it due; the others
    // are hours away.
    now = LocalTime(2026, 12, 14, 9, 31);
    m_reservations.CheckDue();
    // Nothing in the test tells the dialog to look again, so the shorter list can only come from
    // the dialog itself.
    ASSERT_TRUE(PumpUntil([&] { return dialog.m_list->topLevelItemCount() == 2; })) << "the list's own check";
    EXPECT_EQ(Column(dialog, 1), (Strings{"12월14일12시0분", "12월14일13시0분"}));
    EXPECT_FALSE(dialog.m_list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(dialog.m_list->topLevelItem(1)->isSelected()) << "the selection stays on its reservation";
    EXPECT_TRUE(m_script.messages().empty());

    // The 12:00 reservation starts; "수정" on it comes before the list looks.
    dialog.m_list->clearSelection();
    dialog.m_list->topLevelItem(0)->setSelected(true);
    now = LocalTime(2026, 12, 14, 12, 0);
    // The test processes no events between this check and OnModify(), so the list still shows the
    // row of a reservation that is no longer there.
    m_reservations.CheckDue();
    // A time in the future, so that the message below cannot be the one about times that are past.
    dialog.SetChosenTime(LocalTime(2026, 12, 15, 8, 0));
    dialog.OnModify();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CReservationDlg::kAlreadyStartedText);
    EXPECT_EQ(m_script.messages()[0].prompt,
              "선택한 예약은 이미 시작되어 내려받기 작업이 되었습니다.\n"
              "작업은 \"작업 현황 보기\"에서 보거나 취소할 수 있습니다.");
    // The started row is gone from the list at once. The new time was not given to the reservation
    // that moved up into its place.
    EXPECT_EQ(Column(dialog, 1), Strings{"12월14일13시0분"}) << "the other one keeps its time";
    EXPECT_EQ(m_reservations.GetCount(), 1);

    // The same for "삭제".
    dialog.m_list->topLevelItem(0)->setSelected(true);
    now = LocalTime(2026, 12, 14, 13, 0);
    m_reservations.CheckDue();
    dialog.OnDelete();
    ASSERT_EQ(m_script.messages().size(), 2u);
    EXPECT_EQ(m_script.messages()[1].prompt, CReservationDlg::kAlreadyStartedText);
    EXPECT_EQ(dialog.m_list->topLevelItemCount(), 0);

    // Three reservations and three finished jobs: the attempts to change or delete started ones
    // neither stopped a job nor made a second one.
    ASSERT_TRUE(PumpUntil([&] { return m_state.DoneCount() == 3; })) << "each started once";
    EXPECT_EQ(m_reservations.GetCount(), 0);
}

TEST_F(ReservationDialogTest, DeleteIsDisabledOnAnEmptyList) {
    CReservationDlg dialog(m_reservations);
    ASSERT_EQ(dialog.m_list->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.m_btnDelete->isEnabled());
    EXPECT_FALSE(dialog.m_btnModify->isEnabled());
}

TEST_F(ReservationDialogTest, CloseAndTheCloseBoxSaveEscapeDoesNot) {
    const auto saved = [&] { return std::filesystem::exists(m_reservations.GetFilePath()); };
    Reserve(LocalTime(2026, 12, 20, 8, 0));
    EXPECT_TRUE(saved()) << "written when made";
    // Making the reservation wrote the file. It is removed so that its presence later shows that
    // the dialog wrote it again.
    std::filesystem::remove(m_reservations.GetFilePath());
    {
        CReservationDlg dialog(m_reservations);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(saved());
    }
    {
        CReservationDlg dialog(m_reservations);
        dialog.show();
        dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(saved());
    }
    // Removed once more, since the close box has just written it.
    std::filesystem::remove(m_reservations.GetFilePath());
    CReservationDlg dialog(m_reservations);
    dialog.show();
    dialog.m_btnClose->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(saved());
}

TEST_F(ReservationDialogTest, ADoubleClickShowsTheDetailOfTheRow) {
    Reserve(LocalTime(2026, 12, 20, 8, 0));
    CReservationDlg dialog(m_reservations);
    std::string shown;
    // Runs while the detail is open. The text is copied out, because the dialog no longer exists
    // when OnDoubleClick() returns.
    m_script.onDialogRun([&](QDialog& d) {
        auto* text = d.findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isReadOnly());
        shown = text->toPlainText().toStdString();
        ExpectWholeTexts(d, "reservation_detail");
    });
    dialog.OnDoubleClick(0);
    // A search from position 0 backwards can only succeed at 0, so this checks that the text
    // starts with these lines; what follows them is left open.
    EXPECT_EQ(shown.rfind("예약시간 : 12월20일8시0분\n요약    : 주제어 \"레이저\"에서 5건\n내려받기 내용 :", 0), 0u)
        << shown;
    EXPECT_NE(shown.find("   - DB : A\n"), std::string::npos) << "one block per site";
}

TEST_F(ReservationDialogTest, TheListTellsWhichRowTheMouseIsOverAndTheTextBoxBreaksEveryKindOfLine) {
    Reserve(LocalTime(2026, 12, 20, 8, 0));
    CReservationDlg dialog(m_reservations);
    dialog.show();
    CHoverListCtrl* list = dialog.m_list;
    // Both signals go into one list, with -1 for "no row", so that their order is checked as well.
    std::vector<int> reports;
    QObject::connect(list, &CHoverListCtrl::itemHover, &dialog, [&](int row, QPoint) { reports.push_back(row); });
    QObject::connect(list, &CHoverListCtrl::noItemHover, &dialog, [&] { reports.push_back(-1); });
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    list->OnMouseMove(row.center());
    // Two pixels above the lower edge of the list. With a single row at the top this point is
    // empty ground.
    list->OnMouseMove(QPoint(row.center().x(), list->viewport()->height() - 2));  // below the rows
    EXPECT_EQ(reports, (std::vector<int>{0, -1}));

    // One break of each kind, and CR LF counts as one: the text gives four blocks. Taken as two
    // breaks it would give five.
    CTextViewDlg text("one\r\ntwo\rthree\nfour");
    EXPECT_EQ(text.m_editText->document()->blockCount(), 4);
    EXPECT_TRUE(text.m_editText->isReadOnly());
}

TEST_F(ReservationDialogTest, TheWorkersQuestionsRunAsTheDialogs) {
    CJobStateHostWnd* host = CreateJobStateWindow(m_manager);
    std::unique_ptr<CJobStateHostWnd> owner(host);
    // The worker asks through this object; it needs the reservations for one question and the job
    // window for the dialogs.
    AgentJobDialogs dialogs(m_reservations, host->m_pView);
    // The cast also checks that the right dialog came up. A failed ASSERT in here leaves only this
    // function, not the test.
    m_script.onDialogRun([](QDialog& d) {
        auto* dialog = dynamic_cast<CDownloadErrorDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        dialog->m_radioRetry->setChecked(true);
        dialog->OnOK();
    });
    int answer = -1;
    // Asked from a thread of its own, as a download does. Widgets belong to the main thread, so
    // the dialog runs there while the worker waits for its answer.
    std::thread worker([&] { answer = dialogs.AskDownloadError("레이저", 10, 2); });
    // The main thread has to process events until the answer is there. Joining first would block
    // both: the worker waiting for the dialog, the dialog for the main thread.
    ASSERT_TRUE(PumpUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, IJobDialogs::kRetry);

    m_script.onDialogRun([](QDialog& d) {
        auto* dialog = dynamic_cast<CReservationDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        // Asked by a download the dialog must offer to make a reservation, not list the existing
        // ones.
        ASSERT_TRUE(dialog->IsNewMode());
        dialog->SetChosenTime(LocalTime(2026, 12, 14, 10, 30));
        dialog->OnReserve();
    });
    std::vector<CDownloadRequest> requests;
    // Hits 3 and 7 only: the summary at the end says 2건, though the bounds span five.
    requests.push_back(Request("A", CDownloadRequest::kDownloadChosen, 3, 7, {3, 7}));
    bool done = false;
    std::thread reserve([&] {
        dialogs.AskReservation(Job(), m_subjectId, {"A"}, {Template("A")}, requests, std::string());
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    reserve.join();
    ASSERT_EQ(m_reservations.GetCount(), 1);
    std::int32_t number = 0;
    std::time_t at = 0;
    std::string summary, detail;
    ASSERT_TRUE(m_reservations.GetReservationText(0, number, at, summary, detail));
    EXPECT_EQ(at, LocalTime(2026, 12, 14, 10, 30));
    EXPECT_EQ(summary, "주제어 \"레이저\"에서 2건");
}

// ---------------------------------------------------------------- job-state window

class JobStateWindowTest : public DownloadFixture {
protected:
    // The view belongs to the host window; the fixture keeps only a reference to it.
    JobStateWindowTest() : m_host(CreateJobStateWindow(m_manager)), m_view(*m_host->m_pView) {}
    // The queue's worker is stopped while the window still exists. The members are destroyed after
    // this body, and a job still running then could report to a window that is gone.
    ~JobStateWindowTest() override { m_manager.m_queue.Stop(); }

    // Reads the ids from the hidden column of the list itself, so the tests check the rows the
    // user has and not the queue behind them.
    std::vector<std::int32_t> RowIds() const {
        std::vector<std::int32_t> ids;
        for (int row = 0; row < m_view.m_list->topLevelItemCount(); ++row)
            ids.push_back(m_view.m_list->topLevelItem(row)->text(CJobStateWnd::kColJobId).toInt());
        return ids;
    }
    std::string StateOf(std::int32_t jobId) const {
        for (int row = 0; row < m_view.m_list->topLevelItemCount(); ++row)
            if (m_view.m_list->topLevelItem(row)->text(CJobStateWnd::kColJobId).toInt() == jobId)
                return m_view.m_list->topLevelItem(row)->text(CJobStateWnd::kColState).toStdString();
        return {};
    }
    std::int32_t Queue(const CDownloadRequest& request) {
        const std::int32_t job = NewJob();
        std::vector<CDownloadRequest> requests;
        // The request is made anew from its type and its bounds. A list of chosen hits would not
        // be carried over, so the tests pass ranges.
        requests.push_back(Request("A", request.m_nDownloadType, request.m_nFromIndex, request.m_nToIndex));
        EXPECT_TRUE(m_manager.AddDownloadJob(job, m_subjectId, {"A"}, {Template("A")}, requests));
        return job;
    }
    // Selects by job id and not by row number, after dropping the old selection; an id without a
    // row leaves nothing selected.
    void Select(std::int32_t jobId) {
        m_view.m_list->clearSelection();
        for (int row = 0; row < m_view.m_list->topLevelItemCount(); ++row)
            if (m_view.m_list->topLevelItem(row)->text(CJobStateWnd::kColJobId).toInt() == jobId)
                m_view.m_list->topLevelItem(row)->setSelected(true);
    }

    // Declared before the reference below, which is taken from it: members are initialised in the
    // order of their declaration.
    std::unique_ptr<CJobStateHostWnd> m_host;
    CJobStateWnd& m_view;
};

// On a desktop with panels the work area is smaller than the screen, and the
// window manager adds a title bar and borders to the window: the whole
// framed window stands inside the work area, its bottom 30 pixels above the
// panel, so that "취소" and "닫기" can be reached.
TEST(JobStateWindowPlace, InsideAWorkAreaSmallerThanTheScreenWithItsFrame) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A panel 64 pixels wide at the right and one 40 pixels high at the bottom. The work area
    // differs from the screen at both edges the window is placed by.
    const QRect work(screen.x(), screen.y(), screen.width() - 64, screen.height() - 40);
    QMargins frame(4, 28, 4, 8);
    // The frame is captured by reference, so that the test can change it below and the next
    // question gets the new one.
    SetDesktopLayoutSource([&](QWidget*) { return DesktopLayout{work, frame}; });
    struct Restore {
        ~Restore() { SetDesktopLayoutSource({}); }
    } restore;
    // For a window, pos() is the corner of the frame but size() is the inside without it. A window
    // of 460 x 210 with these margins takes 468 x 246 on the screen, and that rectangle must fit.
    const auto framed = [&](const QWidget& window) { return QRect(window.pos(), window.size().grownBy(frame)); };

    // Outside the blocks, so that it outlives both windows made for it.
    CJobMangerWnd manager;
    {
        std::unique_ptr<CJobStateHostWnd> host(CreateJobStateWindow(manager));
        EXPECT_EQ(framed(*host).right(), work.right());
        EXPECT_EQ(framed(*host).bottom(), work.bottom() - 30);
        EXPECT_LT(framed(*host).bottom(), screen.bottom() - 40) << "clear of the panel";
    }
    {
        // Placed before any window had its frame: placed again by the frame
        // it gets when it is first on the screen.
        frame = QMargins();
        std::unique_ptr<CJobStateHostWnd> host(CreateJobStateWindow(manager));
        frame = QMargins(4, 28, 4, 8);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(framed(*host).right(), work.right());
        EXPECT_EQ(framed(*host).bottom(), work.bottom() - 30);
        // Shown again later, it stays where it is.
        host->move(host->pos() - QPoint(100, 100));
        host->hide();
        host->show();
        QCoreApplication::processEvents();
        // It was moved up by 100, so its bottom is 30 + 100 pixels above that of the work area.
        // Placed once more by being shown, it would be back at 30.
        EXPECT_EQ(framed(*host).bottom(), work.bottom() - 130);
    }
    manager.m_queue.Stop();
}

TEST_F(JobStateWindowTest, TheWindowSitsBottomRightWithItsColumnsAndButtons) {
    EXPECT_EQ(m_host->size(), QSize(460, 210));
    // Equal limits fix the size: the user cannot resize the window, just as there is no button to
    // maximise it.
    EXPECT_EQ(m_host->minimumSize(), m_host->maximumSize());
    EXPECT_FALSE(m_host->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(m_host->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_EQ(m_host->windowTitle().toStdString(), "작업 현황 보기");
    // Its frame's bottom-right corner at the right of the work area, 30
    // pixels above its bottom.
    const DesktopLayout desk = GetDesktopLayout(m_host.get());
    const QRect framed(m_host->pos(), m_host->size().grownBy(desk.frame));
    EXPECT_EQ(framed.right(), desk.workArea.right());
    EXPECT_EQ(framed.bottom(), desk.workArea.bottom() - 30);
    EXPECT_FALSE(m_host->isVisible());
    const QTreeWidgetItem* header = m_view.m_list->headerItem();
    EXPECT_EQ(header->text(0).toStdString(), "Job Type");
    EXPECT_EQ(header->text(1).toStdString(), "Job ID");
    EXPECT_EQ(header->text(2).toStdString(), "주제어");
    EXPECT_EQ(header->text(3).toStdString(), "상태");
    EXPECT_TRUE(m_view.m_list->isColumnHidden(0));
    EXPECT_TRUE(m_view.m_list->isColumnHidden(1));
    EXPECT_EQ(m_view.m_list->columnWidth(2), 100);
    EXPECT_EQ(m_view.m_list->columnWidth(3), 350);
    EXPECT_EQ(m_view.m_btnCancel->text().toStdString(), "취소");
    EXPECT_EQ(m_view.m_btnClose->text().toStdString(), "닫기");
    EXPECT_FALSE(m_view.m_btnCancel->isEnabled());

    m_view.AddRowNow(200, 7, "레이저 프린터", "대기중", false);
    m_view.AddRowNow(200, 8, "광학", "대기중", false);
    m_view.SetRowText(8, "3/15 다운로드중(A)");
    // A text for a job without a row is dropped. This can happen when a job reports after its row
    // was removed.
    m_view.SetRowText(99, "no row");
    EXPECT_EQ(m_view.m_list->topLevelItem(0)->text(CJobStateWnd::kColType).toStdString(), "200");
    m_view.ShowJobState(true);
    EXPECT_TRUE(m_host->isVisible());
    ExpectWholeTexts(*m_host, "job_state");

    m_view.m_list->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(m_view.m_btnCancel->isEnabled());
    {
        // The selected row's texts stand out from its ground.
        const QRect row = m_view.m_list->visualItemRect(m_view.m_list->topLevelItem(0));
        const QImage picture = m_view.m_list->viewport()->grab(row).toImage();
        // Each starts at the other's end of the scale, so that the first pixel already sets both.
        int darkest = 255, lightest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int grey = qGray(picture.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
        // Letters in nearly the colour of the selection would leave only a small distance between
        // the darkest and the lightest pixel of the row.
        EXPECT_GT(lightest - darkest, 100) << "selected texts readable";
    }
    m_view.m_list->clearSelection();
    EXPECT_FALSE(m_view.m_btnCancel->isEnabled());

    m_view.RemoveRow(7);
    // One row is left, so the window stays; only the removal of the last row hides it.
    EXPECT_TRUE(m_host->isVisible());
    m_view.RemoveRow(8);
    EXPECT_FALSE(m_host->isVisible()) << "the last row gone";
    // Asked for by the user the window also opens without rows. The hiding belongs to the removal
    // of a row, not to the list being empty.
    m_view.ShowJobState(true);
    EXPECT_TRUE(m_host->isVisible()) << "shown empty";
    m_view.m_btnClose->click();
    EXPECT_FALSE(m_host->isVisible());
}

TEST_F(JobStateWindowTest, ADownloadShowsItsRowAndTextsAndLeavesAtTheEnd) {
    std::vector<std::string> texts;
    // The texts of the state column are collected as they change. They cannot be read afterwards,
    // because the row leaves the list when the job ends.
    QObject::connect(m_view.m_list, &QTreeWidget::itemChanged, m_host.get(), [&](QTreeWidgetItem* item, int column) {
        if (column == CJobStateWnd::kColState) texts.push_back(item->text(column).toStdString());
    });
    std::vector<std::int32_t> rowsAtStart;
    const std::int32_t job = Queue(Request("A", CDownloadRequest::kDownloadRange, 1, 3));
    // Read straight after queueing, before the test processes events: the row is there from the
    // start and does not wait for the job's first message.
    rowsAtStart = RowIds();
    // Both conditions are needed: the row going and the queue letting go of the job are two
    // things, and the database is read below.
    ASSERT_TRUE(PumpUntil([&] { return RowIds().empty() && m_manager.m_queue.GetRunningJobId() != job; }));
    EXPECT_EQ(rowsAtStart, std::vector<std::int32_t>{job});
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3/3 다운로드중(A)"), texts.end());
    // The analysis comes after the last hit, so its text is the last one before the row goes.
    EXPECT_EQ(texts.back(), "분석중..");
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
    EXPECT_FALSE(m_host->isVisible());
}

TEST_F(JobStateWindowTest, CancelStopsExactlyTheSelectedJobAlsoAfterRowsMoved) {
    // The answer for A002 is held back, so the job with the range 1 to 5 stays running at its
    // second hit while the test works with the rows behind it.
    StallDetails({"A002"});
    const std::int32_t running = Queue(Request("A", CDownloadRequest::kDownloadRange, 1, 5));
    ASSERT_TRUE(PumpUntil([&] { return m_manager.m_queue.GetRunningJobId() == running; }));
    const std::int32_t second = Queue(Request("A", CDownloadRequest::kDownloadRange, 1, 1));
    const std::int32_t third = Queue(Request("A", CDownloadRequest::kDownloadRange, 1, 1));
    ASSERT_EQ(RowIds(), (std::vector<std::int32_t>{running, second, third}));

    // The user selects the third job; then a retry's row comes in on top.
    Select(third);
    EXPECT_EQ(m_view.m_nSelectedRow, 2);
    // The new row moves the third job from index 2 to index 3, and index 2 now holds the second
    // job. Cancelling by the remembered row number would stop the wrong one.
    m_view.InsertRowAtTop(200, 9999, "재시도", "대기중");
    m_view.OnCancelJob();
    EXPECT_EQ(RowIds(), (std::vector<std::int32_t>{9999, running, second}));
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 1u) << "only the third job left the queue";
    EXPECT_EQ(m_manager.m_queue.GetRunningJobId(), running);

    // Cancelling the running job's row stops it; the second job runs after.
    Select(running);
    m_view.OnCancelJob();
    ASSERT_TRUE(PumpUntil([&] { return m_manager.m_queue.GetRunningJobId() != running; }));
    // The row 9999 was only put into the list and has no job behind it, so nothing removes it;
    // that it stands alone means that the second job is through.
    ASSERT_TRUE(PumpUntil([&] { return RowIds() == std::vector<std::int32_t>{9999}; }));
    // Cancelled while it was waiting, the third job did not get as far as storing its search
    // result.
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {third}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 1) << "the second job";
}

// A double-click on "취소" is two clicks: the first cancels the job the user
// selected; the row that takes its place is not selected for the second.
TEST_F(JobStateWindowTest, ADoubleClickOnCancelCancelsOnlyTheSelectedJob) {
    // Holds the first job at its only hit, so that it is certain to be the running one when it is
    // cancelled.
    StallDetails({"A001"});
    const std::int32_t running = Queue(Request("A", CDownloadRequest::kDownloadRange, 1, 1));
    ASSERT_TRUE(PumpUntil([&] { return m_manager.m_queue.GetRunningJobId() == running; }));
    // The three jobs load the hits 1, 2 and 3. The two records counted at the end therefore belong
    // to the two jobs behind the cancelled one.
    const std::int32_t next = Queue(Request("A", CDownloadRequest::kDownloadRange, 2, 2));
    const std::int32_t last = Queue(Request("A", CDownloadRequest::kDownloadRange, 3, 3));
    m_view.ShowJobState(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));

    // The user clicks the running job's row, then double-clicks "취소".
    QTreeWidgetItem* row = m_view.m_list->topLevelItem(0);
    // Real mouse events from here on and not setSelected(): the click also gives the list its
    // focus and its current row, which play a part in what is selected after a row has gone.
    QTest::mouseClick(m_view.m_list->viewport(), Qt::LeftButton, {},
                      m_view.m_list->visualItemRect(row).center());
    ASSERT_TRUE(m_view.m_btnCancel->isEnabled());
    QTest::mouseClick(m_view.m_btnCancel, Qt::LeftButton);
    EXPECT_TRUE(m_view.m_list->selectedItems().isEmpty());
    EXPECT_FALSE(m_view.m_btnCancel->isEnabled());
    EXPECT_EQ(m_view.m_nSelectedRow, -1);
    // Waited for before the second click, so that the cancelled row is gone and the next job has
    // taken its place, the moment at which a second click could hit it.
    ASSERT_TRUE(PumpUntil([&] { return m_manager.m_queue.GetRunningJobId() != running; }));
    QTest::mouseClick(m_view.m_btnCancel, Qt::LeftButton);

    ASSERT_TRUE(PumpUntil([&] { return RowIds().empty() && m_manager.m_queue.GetRunningJobId() == 0; }));
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2)
        << "the jobs after the cancelled one ran: " << next << ", " << last;
    QCoreApplication::processEvents();
    const std::vector<velt::win::UINT> told = m_main.Messages();
    // One click reached a job, so the main program is told of one cancellation.
    EXPECT_EQ(std::count(told.begin(), told.end(), velt::WM_VELT_MAIN_JOB_CANCELED), 1);

    // A job whose row ends while it is selected, or only current (the list
    // makes its first row current when the window gets the focus), leaves
    // no other row selected.
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "current");
        m_view.AddRowNow(200, 9001, "레이저", "3/5 다운로드중(A)", false);
        m_view.AddRowNow(200, 9002, "레이저", "대기중", false);
        m_view.m_list->clearSelection();
        // With NoUpdate the row becomes current without being selected. The two runs of the loop
        // differ only in this.
        m_view.m_list->setCurrentItem(m_view.m_list->topLevelItem(0), 0,
                                      selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
        ASSERT_EQ(m_view.m_list->selectedItems().size(), selected ? 1 : 0);
        // When its current row is removed the view makes a neighbour current; the job that is left
        // must not become selected by that.
        m_view.RemoveRow(9001);
        EXPECT_EQ(RowIds(), std::vector<std::int32_t>{9002});
        EXPECT_TRUE(m_view.m_list->selectedItems().isEmpty());
        EXPECT_FALSE(m_view.m_btnCancel->isEnabled());
        m_view.RemoveRow(9002);
    }
}

// ---------------------------------------------------------------- main window

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest() {
        // No delay: the compaction follows as soon as events are processed, and the tests need not
        // wait.
        m_frame.SetCompactDelay(std::chrono::milliseconds(0));
        // Records the database and connection text instead of compacting a file. It takes the lock
        // because the compaction may run in another thread than the one that counts.
        m_frame.SetCompactor([this](const std::string& path, const std::string& connect) {
            std::lock_guard lock(m_mutex);
            m_compactions.emplace_back(path, connect);
        });
        // Counts the closings, so that a second one would be noticed as well.
        m_frame.SetClosedHandler([this] { ++m_closed; });
        std::string error;
        EXPECT_TRUE(m_frame.Create(&error)) << error;
    }
    std::size_t Compactions() {
        std::lock_guard lock(m_mutex);
        return m_compactions.size();
    }

    // The order of these members matters. The home comes first, because the frame and its globals
    // read and write files in it; the frame comes last and is destroyed first, while the list and
    // the mutex its compactor uses still exist.
    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_compactions;
    int m_closed = 0;
    AgentGlobals m_globals;
    CMainFrame m_frame{m_globals};
};

TEST_F(MainFrameTest, ShutdownWaitsForRowsAndReservationsThenCompactsOnceAndCloses) {
    EXPECT_TRUE(velt::win::FindWindow(velt::kAgentWindowClass));
    EXPECT_EQ(m_frame.windowTitle().toStdString(), "VELTAGENT 2.0");
    EXPECT_FALSE(m_frame.isVisible());
    CJobStateWnd& view = *m_frame.GetJobStateHost()->m_pView;

    // A waiting job is enough to refuse the shutdown; a row in the list stands for it here,
    // without a job in the queue.
    view.AddRowNow(200, 5, "s", "대기중", false);
    EXPECT_EQ(m_frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0), 0);
    view.RemoveRow(5);
    std::vector<CDownloadRequest> requests(1);
    requests[0].m_pSiteQuery = std::make_unique<CSiteQuery>(10);
    requests[0].m_pSiteQuery->m_strCurDbName = "A";
    // An hour ahead, so that it does not become due during the test. With the row gone, the
    // reservation alone has to hold the shutdown back.
    ASSERT_TRUE(m_globals.m_reservations->AddReservation(AgentNow() + 3600, AgentNow() + 3600, 4, 1, {"A"}, {"t"},
                                                         requests));
    EXPECT_EQ(m_frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0), 0);
    // The delay is 0, so a shutdown accepted by mistake would show itself now, before the counts
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Compactions(), 0u);
    EXPECT_EQ(m_closed, 0);

    m_globals.m_reservations->RemoveAll();
    {
        // The file holds nothing but the path of the database, here with Korean letters in UTF-8.
        // It is written before the shutdown that reads it.
        std::ofstream(m_home.file("Veltpath.dat"), std::ios::binary) << "/data/분석.db";
    }
    m_frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0);
    m_frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0);  // while the first waits: ignored
    ASSERT_TRUE(PumpUntil([&] { return m_closed > 0; }));
    m_frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0);  // after the end: ignored too
    // The closing does not wait for the compaction to finish. After this call nothing adds to the
    // list any more, and its entries can be read without the lock.
    m_frame.WaitForCompaction();
    ASSERT_EQ(Compactions(), 1u);
    EXPECT_EQ(m_compactions[0].first, "/data/분석.db");
    EXPECT_EQ(m_compactions[0].second, ";pwd=tarvoqe!");
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(ReadFileImportFolderPath(), m_home.home().string());
    // The test did not write this value. Reading it through the registry itself shows that it was
    // stored, since the function above would return the same folder as a fallback.
    EXPECT_TRUE(velt::win::regQueryString(velt::win::kVeltRegistryKey, "FileImportFolderPath").has_value())
        << "written back at the end";
}

TEST_F(MainFrameTest, WithoutVeltpathTheDatabaseIsTheDefaultOne) {
    EXPECT_EQ(CMainFrame::CompactionPath(), (m_home.home() / "velt21.db").string());
    // Creates the file without content, which counts like a missing one.
    std::ofstream(m_home.file("Veltpath.dat"), std::ios::binary).flush();
    EXPECT_EQ(CMainFrame::CompactionPath(), (m_home.home() / "velt21.db").string()) << "an empty file";
}

TEST_F(MainFrameTest, RequestsForWindowsOfThisBuildThatAreMissingSayWhich) {
    // This build has every window: the paid-site browser is left out here.
    struct Without {
        // The makers are global, so the destructor restores them also after a failed ASSERT. The
        // full set is already in "built" at this point, although it is declared further down:
        // members are initialised before the body of the constructor runs.
        Without() {
            AgentWindowMakers makers = built;
            makers.paidSiteBrowser = {};
            SetAgentWindows(makers);
        }
        ~Without() { SetAgentWindows(built); }
        const AgentWindowMakers built = AgentWindows();
    } without;
    // The first number of the request is the job id, which the frame is expected to remember as
    // its current job, 3.
    m_frame.WindowProc(velt::WM_VELT_AGENT_FREE_SEARCH, 3, 1);
    m_frame.WindowProc(velt::WM_VELT_AGENT_PAID_SEARCH, 0, 1);
    m_frame.WindowProc(velt::WM_VELT_AGENT_FILE_IMPORT, 0, 1);
    const auto messages = m_script.messages();
    // Three requests and one message: only the window without a maker is reported.
    ASSERT_EQ(messages.size(), 1u) << "the search window and the site selection are built";
    EXPECT_EQ(messages[0].prompt, "\"유료 사이트 검색\" 창은 이 버전의 에이전트에 아직 없습니다.");
    EXPECT_NE(m_frame.m_pFileImportDlg, nullptr) << "the site selection is built";
    EXPECT_EQ(m_frame.m_nCurrentJobId, 3);
    EXPECT_FALSE(m_frame.m_bNoSearchYet);
    ASSERT_NE(m_frame.m_pSearchWnd, nullptr);
    EXPECT_TRUE(dynamic_cast<QWidget*>(m_frame.m_pSearchWnd.get())->isVisible());
}

// "유료 사이트 검색" without the paid site in the site files: a box says that
// none is set up and where its files and plug-in go; no browser opens on no
// page.
TEST_F(MainFrameTest, APaidSearchWithoutThePaidSiteSaysWhereItGoes) {
    m_frame.WindowProc(velt::WM_VELT_AGENT_PAID_SEARCH, 0, 1);
    const auto messages = m_script.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0].prompt;
    // Checked as a prefix, up to the line that names the plug-in. The folder after it is left
    // open, since it depends on the installation of the tests.
    EXPECT_EQ(text.rfind("유료 사이트(DELPHION)가 설정되어 있지 않습니다.\n\n설정하려면:\n"
                         "1. DELPHION을 이 폴더의 세 설정 파일에 적으십시오.\n      " +
                             m_home.home().lexically_normal().string() +
                             "\n   search_url.cfg: 검색 주소와 첫 페이지(HOME_PAGE_URL)\n"
                             "   patent_list.cfg: 결과 목록\n   detail_patent.cfg: 상세 페이지\n"
                             "   적는 법은 각 파일의 첫머리에 있습니다.\n"
                             "2. 플러그인 파일 libDELPHION.so를 이 폴더에 두십시오.\n      ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n3. Orbinal을 끝냈다가(파일 → 종료) 다시 시작하십시오.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("README"), std::string::npos) << "what to do is in the box itself";
    // The request ends with the message; the browser window is not even made.
    EXPECT_EQ(m_frame.m_pPaidSiteBrowser, nullptr);
}

namespace {
// Logs its making, its target and its end, each with its mode, so that the test can see whether a
// request reused a window or replaced it.
struct FakeSelect : ISiteSelectDlg {
    explicit FakeSelect(int mode, std::vector<std::string>& log) : m_mode(mode), m_log(log) {
        m_log.push_back("make " + std::to_string(mode));
    }
    // The log is a reference and is written to during destruction, so it has to outlive the frame
    // that owns this window.
    ~FakeSelect() override { m_log.push_back("destroy " + std::to_string(m_mode)); }
    void SetTarget(std::int32_t job, std::int32_t subject) override {
        m_log.push_back("target " + std::to_string(m_mode) + " " + std::to_string(job) + " " + std::to_string(subject));
    }
    void ShowRaised() override {}
    int m_mode;
    std::vector<std::string>& m_log;
};
// Writes the calls that change or raise the window to the log. It offers no search target.
struct FakeSearch : ISearchWnd {
    explicit FakeSearch(std::vector<std::string>& log) : m_log(log) {}
    void ShowView(int view, int page) override {
        m_log.push_back("view " + std::to_string(view) + " " + std::to_string(page));
    }
    void SetJobText(const std::string& text) override { m_log.push_back("text " + text); }
    void ShowForeground() override { m_log.push_back("foreground"); }
    ISearchTargetWnd* GetSearchTarget() override { return nullptr; }
    std::vector<std::string>& m_log;
};
struct FakePaid : IPaidSiteBrowser {
    explicit FakePaid(std::vector<std::string>& log) : m_log(log) { m_log.push_back("make paid"); }
    void SetSubjectId(std::int32_t subject) override { m_log.push_back("paid subject " + std::to_string(subject)); }
    void ShowBrowser(bool show) override { m_log.push_back(show ? "paid shown" : "paid hidden"); }
    std::vector<std::string>& m_log;
};
}  // namespace

TEST(MainFrameWindows, RegisteredWindowsAnswerTheRequestsAndTheTrayDoubleClickWaitsForASearch) {
    velt::testsupport::TestHome home;
    velt::forms::testing::Script script;
    // Declared before the frame, since the windows still write to it when the frame ends.
    std::vector<std::string> log;
    const AgentWindowMakers built = AgentWindows();  // put back at the end
    // Set before the frame gets its first request. The makers are given by position: search
    // window, paid-site browser, site selection with its mode.
    SetAgentWindows({[&] { return std::make_unique<FakeSearch>(log); }, [&] { return std::make_unique<FakePaid>(log); },
                     [&](int mode) { return std::make_unique<FakeSelect>(mode, log); }});
    {
        // The paid site, as an installation adds it.
        std::ofstream(home.file("search_url.cfg"), std::ios::binary)
            << "#\nDB_ID:DELPHION\nHOME_PAGE_URL:http://127.0.0.1:9/\nSEARCH_TYPE:QUICK\n"
               "URL_TEMPLATE:http://127.0.0.1:9/q\nVAR_LIST:PAGE:page;QUERY:q;\n#\n";
        AgentGlobals globals;
        CMainFrame frame(globals);
        ASSERT_TRUE(frame.Create());
        frame.GetTrayIcon()->HandleCallback(CSystemTray::kIconId, CSystemTray::WM_LBUTTONDBLCLK);
        EXPECT_TRUE(log.empty()) << "no search yet";
        // Two requests of the same kind: the window of mode 0 is made once and only gets a new
        // target for the second, 11 and then 12.
        frame.WindowProc(velt::WM_VELT_AGENT_FILE_IMPORT, 0, 11);
        frame.WindowProc(velt::WM_VELT_AGENT_FILE_IMPORT, 0, 12);
        // The other mode needs a window of its own. The old one is destroyed before the new one is
        // made, so that there is one site selection at a time.
        frame.WindowProc(velt::WM_VELT_AGENT_ZUNO_IMPORT, 0, 13);
        frame.WindowProc(velt::WM_VELT_AGENT_FREE_SEARCH, 4, 0);
        frame.GetTrayIcon()->HandleCallback(CSystemTray::kIconId, CSystemTray::WM_LBUTTONDBLCLK);
        EXPECT_EQ(frame.GetTrayIcon()->HandleCallback(1, CSystemTray::WM_LBUTTONDBLCLK), 0) << "another icon";
        frame.OnCommand(CMainFrame::ID_SHOW_RESULTS_FIELD);
        frame.OnCommand(CMainFrame::ID_SHOW_SEARCH_PAGES);
        frame.WindowProc(velt::WM_VELT_AGENT_START_JOB, 77, 0);  // no such job: only shown
        frame.WindowProc(velt::WM_VELT_AGENT_PAID_SEARCH, 0, 5);
        frame.WindowProc(velt::WM_VELT_AGENT_PAID_SEARCH, 9, 6);  // made once; the job id is not used
    }
    SetAgentWindows(built);
    // Compared after the block, when the frame has been destroyed: only then is the last entry
    // there, the end of the site selection of mode 1. The paid-site browser is made once for its
    // two requests.
    EXPECT_EQ(log, (Strings{"make 0", "target 0 0 11", "target 0 0 12", "destroy 0", "make 1", "target 1 0 13",
                            "view 1 -1", "foreground", "view 2 -1", "view 1 -1", "view 1 -1", "make paid",
                            "paid subject 5", "paid shown", "paid subject 6", "paid shown", "destroy 1"}));
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(MainFrameTest, TheTrayMenuHasItsCommandsAndTheAboutBoxAndReservationsOpenFromIt) {
    QMenu* menu = m_frame.GetTrayIcon()->GetMenu();
    // Separators have neither a text nor a command; "-" with 0 stands for them, so that their
    // places are checked too.
    std::vector<std::pair<std::string, int>> items;
    for (QAction* action : menu->actions())
        items.emplace_back(action->isSeparator() ? "-" : action->text().toStdString(),
                           action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"작업 현황 보기.", 32784},
                                                                {"예약 현황 보기", 32787},
                                                                {"-", 0},
                                                                {"VELT 정보(&A)...", 57664},
                                                                {"-", 0},
                                                                {"종료.", 32780}}));
    m_frame.OnCommand(CMainFrame::ID_APP_ABOUT);
    m_frame.OnCommand(CMainFrame::ID_SHOW_RESERVATIONS);
    // Both ran as dialogs and were recorded by their titles; the reservations carry the same title
    // in list mode as in new mode.
    EXPECT_EQ(m_script.dialogRuns(), (Strings{"VELT정보", "예약 설정"}));
    m_frame.OnCommand(CMainFrame::ID_SHOW_JOB_STATE);
    EXPECT_TRUE(m_frame.GetJobStateHost()->isVisible());
    // Ends at once: the handler has been called when the command returns, with no compaction in
    // between.
    m_frame.OnCommand(CMainFrame::ID_APP_EXIT_NOW);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(Compactions(), 0u) << "the end without compaction";
}

// A desktop without a notification area has no tray icon: the agent shows a
// window of its own instead, whose buttons are the tray menu's commands, so
// that the job states, the reservations, the about box and the end stay
// within reach; its close box cannot take them away again.
TEST_F(MainFrameTest, WithoutANotificationAreaTheMenusCommandsAreInAWindow) {
    // The second argument says that there is no notification area, whatever the desktop of the
    // tests has. This tray exists beside the frame's own one and passes its commands to the same
    // frame.
    CSystemTray tray(&m_frame, false);
    EXPECT_FALSE(tray.IsIconAdded());
    QWidget* window = tray.GetStandInWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "VELT2 - Patent Collecter and Parser");
    // Each button carries the number of its command as its object name, by which the clicks below
    // find it as well.
    std::vector<std::pair<std::string, int>> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        buttons.emplace_back(button->text().toStdString(), button->objectName().toInt());
    // The same commands, numbers and order as in the tray menu, without the separators.
    EXPECT_EQ(buttons, (std::vector<std::pair<std::string, int>>{{"작업 현황 보기.", 32784},
                                                                  {"예약 현황 보기", 32787},
                                                                  {"VELT 정보(&A)...", 57664},
                                                                  {"종료.", 32780}}));
    // Inside the work area, at its top right.
    const DesktopLayout desk = GetDesktopLayout(window);
    const QRect framed(window->pos(), window->size().grownBy(desk.frame));
    EXPECT_EQ(framed.topRight(), desk.workArea.topRight());

    window->findChild<QPushButton*>(QStringLiteral("32784"))->click();
    // Processed before looking, so that a command handed over through the event loop has arrived
    // too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_frame.GetJobStateHost()->isVisible());
    window->findChild<QPushButton*>(QStringLiteral("32787"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_script.dialogRuns(), (Strings{"예약 설정"}));

    window->close();
    // Without an icon this window is the only way to the commands, so closing it only minimises
    // it.
    EXPECT_TRUE(window->isVisible()) << "minimised, not gone";
    EXPECT_TRUE(window->isMinimized());

    window->findChild<QPushButton*>(QStringLiteral("32780"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_closed, 1);
    EXPECT_FALSE(window->isVisible()) << "hidden with every window at the end";

    // With a notification area there is an icon and no such window.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        CSystemTray withIcon(&m_frame, true);
        EXPECT_EQ(withIcon.GetStandInWindow(), nullptr);
    }
}

// ---------------------------------------------------------------- developer commands

TEST(DeveloperCommands, TheyWorkOnTheirFilesAndTheDllTestFindsNoTestEntry) {
    velt::testsupport::TestHome home;
    velt::forms::testing::Script script;
    CVELTNOLKView view;
    {
        // The command's tag table, present but without entries.
        std::ofstream(home.file("trans_tags.cfg"), std::ios::binary) << "";
        // The markup stands in the middle of a word and a comment follows it. The cleaned text
        // must join the two halves without a gap, "출원번호", and keep nothing of the comment.
        std::ofstream(home.file("073136_DURU_7_1.html"), std::ios::binary) << "<p>출원<b>번호</b></p><!-- x -->";
    }
    EXPECT_TRUE(view.OnTest());
    std::ifstream cleaned(home.file("del_peldom.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cleaned), {}), "출원번호");
    EXPECT_TRUE(view.OnTestIAccessor());
    std::ifstream converted(home.file("testfr.txt"), std::ios::binary);
    const std::string euc(std::istreambuf_iterator<char>(converted), {});
    // Compared as bytes, because the file is not in UTF-8 and a literal of this source would be.
    EXPECT_NE(euc.find("\xC6\xC3\xB5\xF6\xB8\xA1\xBA\xF7"), std::string::npos) << "특허검색 in EUC-JP";
#ifdef NOLK_PLUGIN_DIR
    view.m_pluginFolders = {NOLK_PLUGIN_DIR};
    // Checked first, because a plug-in that is not there would also make the command below return
    // false, and for another reason than the missing entry.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(NOLK_PLUGIN_DIR) / "libNOLK.so"));
#endif
    EXPECT_FALSE(view.OnTestDll()) << "NOLK exports no Test entry";
    EXPECT_FALSE(view.OnTestDetailPatent()) << "no USPTO site";
    EXPECT_TRUE(view.OnCommand(CVELTNOLKView::ID_TEST_LISTCONF));
    // A number that belongs to no command is reported as not handled.
    EXPECT_FALSE(view.OnCommand(1));
    view.OnListCodePages();
    // Exactly one box, that of the code pages: the commands before it, also the two that returned
    // false, showed none.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_NE(script.messages()[0].prompt.find(" : 949\n"), std::string::npos);
}

}  // namespace velt::agent::ui::test
