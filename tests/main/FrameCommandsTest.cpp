// The frame's own commands, the open-database command and the left pane's tabs.
#include "datamgr/core/db/Database.h"
#include "main/shell/CAnalysisView.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/ProgramIcon.h"
#include "main/shell/SiteCommands.h"
#include "platform/base/FileWriting.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/win/Registry.h"
#include "support/FrameFixture.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using orbinal::test::ReadFile;
using orbinal::test::WriteFile;

namespace {

class FrameCommandsTest : public orbinal::test::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        m_script->clearRecords();
    }
};

TEST_F(FrameCommandsTest, LibraryWindowSettingTogglesIntoViewDatWithItsMessages) {
    CMainFrame& frame = Frame();
    EXPECT_FALSE(frame.m_bLibraryWindow) << "no view.dat: off";
    frame.OnLibraryWindow();
    EXPECT_TRUE(frame.m_bLibraryWindow);
    EXPECT_EQ(ReadFile(m_home.file("view.dat")), "1");
    EXPECT_TRUE(frame.CommandAction(CMainFrame::ID_LIBRARY_WINDOW)->isChecked());
    frame.OnLibraryWindow();
    EXPECT_EQ(ReadFile(m_home.file("view.dat")), "0");
    EXPECT_FALSE(frame.CommandAction(CMainFrame::ID_LIBRARY_WINDOW)->isChecked());
    ASSERT_EQ(m_script->messages().size(), 2u);
    EXPECT_EQ(m_script->messages()[0].prompt, "앞으로 프로그램 시작시에 자료실이 로딩됩니다");
    EXPECT_EQ(m_script->messages()[1].prompt, "앞으로 프로그램 시작시에 자료실이 로딩되지 않습니다");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");

    struct Case {
        const char* content;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"7", true}, {"x", false}, {"", false}};
    for (const Case& c : cases) {
        WriteFile(m_home.file("view.dat"), c.content);
        frame.LoadViewSetting();
        EXPECT_EQ(frame.m_bLibraryWindow, c.on) << c.content;
    }
}

// The message promises the setting for the next start: where view.dat
// cannot be written it is not shown, the user reads why, and the setting
// and the menu stay as view.dat has them.
TEST_F(FrameCommandsTest, LibraryWindowSettingThatCannotBeWrittenSaysWhyAndStaysAsItWas) {
    CMainFrame& frame = Frame();
    const fs::path file = m_home.file("view.dat");
    struct Case {
        const char* why;
        bool folder;  // a folder in view.dat's place, else a full disk
        std::string message;
    } cases[] = {
        {"a folder in its place", true,
         "파일을 쓸 수 없습니다.\n같은 이름의 폴더가 있습니다.\n(" + file.string() + ")"},
        {"a full disk", false, "파일을 쓸 수 없습니다.\n디스크 공간이 부족합니다.\n(" + file.string() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(file);
        if (c.folder)
            fs::create_directories(file);
        else {
            WriteFile(file, "0");
            velt::testing::refuseNewFilesFor(file, ENOSPC);
        }
        frame.LoadViewSetting();
        m_script->clearRecords();
        frame.OnLibraryWindow();
        ASSERT_EQ(m_script->messages().size(), 1u);
        EXPECT_EQ(m_script->messages()[0].prompt, c.message);
        EXPECT_FALSE(frame.m_bLibraryWindow);
        EXPECT_FALSE(frame.CommandAction(CMainFrame::ID_LIBRARY_WINDOW)->isChecked());
        if (!c.folder) {
            EXPECT_EQ(ReadFile(file), "0");
        }
        for (const auto& entry : fs::directory_iterator(m_home.path()))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
        velt::testing::refuseNewFilesFor(file, 0);
    }
    fs::remove_all(file);
}

TEST_F(FrameCommandsTest, MessageWindowCommandShowsAndHidesTheBottomPane) {
    CMainFrame& frame = Frame();
    ASSERT_TRUE(frame.m_bMessagePane);
    frame.CommandAction(CMainFrame::ID_MESSAGE_WINDOW)->trigger();
    EXPECT_FALSE(frame.m_bMessagePane);
    EXPECT_TRUE(frame.m_wndMessagePane->isHidden());
    EXPECT_FALSE(frame.CommandAction(CMainFrame::ID_MESSAGE_WINDOW)->isChecked());
    frame.OnMessageWindow();
    EXPECT_FALSE(frame.m_wndMessagePane->isHidden());
    // The menu follows the pane when it was hidden another way.
    frame.m_wndMessagePane->hide();
    frame.OnInitMenu();
    EXPECT_FALSE(frame.m_bMessagePane);
}

TEST_F(FrameCommandsTest, ValueProgramNeedsASubjectAndStartsTheProgram) {
    CMainFrame& frame = Frame();
    EXPECT_FALSE(frame.OnUpdateSubjectOnly());
    ASSERT_NE(SelectNewSubject(5, "반도체"), nullptr);
    EXPECT_TRUE(frame.OnUpdateSubjectOnly());
    EXPECT_TRUE(frame.CommandAction(CMainFrame::ID_VALUE_PROGRAM)->isEnabled());
    m_launches->requests.clear();
    frame.CommandAction(CMainFrame::ID_VALUE_PROGRAM)->trigger();
    ASSERT_EQ(m_launches->requests.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(m_launches->requests[0].program).endsWith(QStringLiteral("VeltValue")));
}

// Keys: Ctrl+O opens a database (the only files this program opens), and
// each menu of the menu bar has an Alt key of its own.
TEST_F(FrameCommandsTest, CtrlOOpensADatabaseAndEveryMenuHasItsOwnAltKey) {
    QAction* open = Frame().CommandAction(CMainFrame::ID_OPEN_DATABASE);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_script->cancelFileDialog();
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m_script->fileDialogs().size(), 1u) << "Ctrl+O shows the open-database dialog";
    EXPECT_EQ(m_script->fileDialogs()[0].filter, "db File(*.db)|*.db");

    std::map<QChar, QString> keys;
    for (QAction* a : Frame().menuBar()->actions()) {
        const qsizetype amp = a->text().indexOf(u'&');
        ASSERT_GE(amp, 0) << a->text().toStdString();
        const QChar key = a->text().at(amp + 1).toUpper();
        EXPECT_TRUE(keys.emplace(key, a->text()).second)
            << a->text().toStdString() << " shares Alt+" << QString(key).toStdString() << " with "
            << keys[key].toStdString();
    }
    EXPECT_EQ(keys[u'H'], QStringLiteral("홈페이지(&H)"));
}

// The program's icon, not the toolkit's, on the frame and on every analysis
// window (whose menu bar shows it when maximised).
TEST_F(FrameCommandsTest, TheFrameAndItsWindowsCarryTheProgramsIcon) {
    const qint64 program = orbinal::ProgramIcon().cacheKey();
    EXPECT_FALSE(orbinal::ProgramIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), program);
    EXPECT_EQ(Frame().windowIcon().cacheKey(), program);
    QMdiSubWindow* child = Frame().m_pMdiClient->addSubWindow(new QWidget);
    EXPECT_EQ(child->windowIcon().cacheKey(), program);
    delete child;
}

TEST_F(FrameCommandsTest, HelpOpensTheHelpFileWithTheDefaultProgram) {
    // The help file does not come with the system: without it, both
    // commands say so and name where it was looked for.
    const std::string help = m_home.file("VELT_help.chm").string();
    m_launches->requests.clear();
    m_script->clearRecords();
    Frame().CommandAction(CMainFrame::ID_HELP_FILE)->trigger();
    Frame().CommandAction(CMainFrame::ID_APP_ABOUT_HELP)->trigger();
    EXPECT_TRUE(m_launches->requests.empty());
    ASSERT_EQ(m_script->messages().size(), 2u);
    for (const auto& m : m_script->messages()) {
        EXPECT_EQ(m.prompt, "도움말 파일이 없습니다. 도움말 파일은 프로그램과 함께 제공되지 않습니다.\n찾아본 곳: " + help);
        // Titled as the help menu names the program.
        EXPECT_EQ(m.title, "VELT 2");
    }

    WriteFile(m_home.file("VELT_help.chm"), "help");
    m_script->clearRecords();
    Frame().CommandAction(CMainFrame::ID_HELP_FILE)->trigger();
    Frame().CommandAction(CMainFrame::ID_APP_ABOUT_HELP)->trigger();
    ASSERT_EQ(m_launches->requests.size(), 2u);
    for (const auto& r : m_launches->requests) {
        EXPECT_EQ(r.kind, velt::win::LaunchRequest::Kind::Open);
        EXPECT_NE(r.url.find("VELT_help.chm"), std::string::npos);
    }
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(FrameCommandsTest, OpeningAnotherDatabaseRecordsItAndRebuildsTheTree) {
    const fs::path other = m_home.path() / "patents.db";
    velt::mgr::CreateAnalysisDatabase(other);
    m_script->chooseFile(other.string());
    Frame().CommandAction(CMainFrame::ID_OPEN_DATABASE)->trigger();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "데이터베이스 파일이 바뀌었습니다.\n 주제탐색기를 다시 구성합니다.");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), other.string());
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "patents");
    EXPECT_EQ(velt::db::findDataSource("velt2"), other);
    EXPECT_EQ(Frame().m_strDbName, QStringLiteral("patents"));
    EXPECT_EQ(Frame().m_wndLeftPane->GetView<CSubjectView>()->m_strSelText, QStringLiteral("patents"));
}

TEST_F(FrameCommandsTest, ADatabaseOfAnotherVersionChangesNothing) {
    const std::string before = ReadFile(m_home.file("Veltpath.dat"));
    const fs::path older = m_home.path() / "older.db";
    {
        velt::db::Connection db(older);
        db.execute("CREATE TABLE Something (x INTEGER)");
    }
    m_script->chooseFile(older.string());
    Frame().OnOpenDatabase();
    ASSERT_FALSE(m_script->messages().empty());
    EXPECT_EQ(m_script->messages().back().prompt,
              "MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요.\n");
    EXPECT_EQ(m_script->messages().back().title, "VELT 2");
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), before);
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "VELT 2.1");
    EXPECT_EQ(velt::db::findDataSource("velt2"), m_home.file("velt21.db"));
    EXPECT_EQ(Frame().m_strDbName, QStringLiteral("VELT 2.1"));
}

// Files that are no analysis database of the current version. Each is tried
// right after a good database was opened, whose check must not speak for it.
struct BadFile {
    const char* why;
    fs::path (*make)(const fs::path& folder, const fs::path& good);
};
const BadFile kBadFiles[] = {
    {"a text file",
     [](const fs::path& folder, const fs::path&) {
         WriteFile(folder / "notes.db", "이것은 데이터베이스가 아닙니다.\n");
         return folder / "notes.db";
     }},
    {"a missing file", [](const fs::path& folder, const fs::path&) { return folder / "gone.db"; }},
    {"a truncated database",
     [](const fs::path& folder, const fs::path& good) {
         WriteFile(folder / "cut.db", ReadFile(good).substr(0, 1500));
         return folder / "cut.db";
     }},
    {"a folder",
     [](const fs::path& folder, const fs::path&) {
         fs::create_directories(folder / "folder.db");
         return folder / "folder.db";
     }},
    {"an empty file",
     [](const fs::path& folder, const fs::path&) {
         WriteFile(folder / "empty.db", "");
         return folder / "empty.db";
     }},
};

TEST_F(FrameCommandsTest, AFileThatIsNoCurrentDatabaseIsRefusedAfterAGoodOneAndChangesNothing) {
    const fs::path data = m_home.path() / "data";
    fs::create_directories(data);
    const fs::path good[] = {data / "good1.db", data / "good2.db"};
    for (const fs::path& g : good) velt::mgr::CreateAnalysisDatabase(g);
    int turn = 0;
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.why);
        const fs::path& current = good[turn++ % 2];
        m_script->chooseFile(current.string());
        Frame().OnOpenDatabase();
        ASSERT_EQ(velt::db::findDataSource("velt2"), current) << "the good file is taken";
        const orbinal::test::DatabaseRecord before = CurrentDatabaseRecord();
        const std::string bytesBefore = ReadFile(current);

        const fs::path file = bad.make(data, current);
        m_script->clearRecords();
        m_script->chooseFile(file.string());
        Frame().OnOpenDatabase();
        ASSERT_FALSE(m_script->messages().empty());
        EXPECT_EQ(m_script->messages().back().prompt,
                  "MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요.\n");
        for (const auto& m : m_script->messages())
            EXPECT_NE(m.prompt, "데이터베이스 파일이 바뀌었습니다.\n 주제탐색기를 다시 구성합니다.");
        EXPECT_EQ(CurrentDatabaseRecord(), before);
        EXPECT_EQ(ReadFile(current), bytesBefore);
    }
}

TEST_F(FrameCommandsTest, ASwitchThatCannotBeRecordedWhollyLeavesEverythingAsItWas) {
    const fs::path other = m_home.path() / "patents.db";
    velt::mgr::CreateAnalysisDatabase(other);
    struct Case {
        const char* why;
        fs::path blocker;  // a folder where the switch needs a file
        fs::path full;     // a file whose new content finds the disk full
        std::string message;
    } cases[] = {
        // In Korean, with the file and why (it was "ODBC Config Error").
        {"the data source cannot be registered", m_home.file("datasources.ini.lock"), {},
         "데이터베이스 파일을 현재 데이터베이스로 등록할 수 없습니다.\n" + other.string() + "\n" +
             velt::fileErrorReason(EISDIR, m_home.file("datasources.ini.lock"))},
        {"DBN.dat cannot be staged", {}, m_home.file("DBN.dat"),
         "파일을 쓸 수 없습니다.\n디스크 공간이 부족합니다.\n(" + m_home.file("DBN.dat").string() + ")"},
        {"DBN.dat cannot be replaced after the two others were", m_home.file("DBN.dat"), {},
         "파일을 쓸 수 없습니다.\n같은 이름의 폴더가 있습니다.\n(" + m_home.file("DBN.dat").string() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.blocker.empty()) {
            fs::remove(c.blocker);
            fs::create_directories(c.blocker);
        }
        if (!c.full.empty()) velt::testing::refuseNewFilesFor(c.full, ENOSPC);
        const orbinal::test::DatabaseRecord before = CurrentDatabaseRecord();
        m_script->clearRecords();
        m_script->chooseFile(other.string());
        Frame().OnOpenDatabase();
        ASSERT_EQ(m_script->messages().size(), 1u);
        EXPECT_EQ(m_script->messages()[0].prompt, c.message);
        EXPECT_EQ(CurrentDatabaseRecord(), before);
        EXPECT_EQ(Frame().m_strDbName, QStringLiteral("VELT 2.1"));
        // No new file is left beside the working folder's files.
        for (const auto& entry : fs::directory_iterator(m_home.path()))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
        if (!c.blocker.empty()) fs::remove_all(c.blocker);
        if (!c.full.empty()) velt::testing::refuseNewFilesFor(c.full, 0);
    }
    // With nothing in the way the same switch goes through.
    m_script->clearRecords();
    m_script->chooseFile(other.string());
    Frame().OnOpenDatabase();
    EXPECT_EQ(velt::db::findDataSource("velt2"), other);
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "patents");
}

TEST_F(FrameCommandsTest, CancellingTheOpenDialogChangesNothing) {
    m_script->cancelFileDialog();
    Frame().OnOpenDatabase();
    EXPECT_TRUE(m_script->messages().empty());
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "VELT 2.1");
    EXPECT_EQ(Frame().m_strDbName, QStringLiteral("VELT 2.1"));
}

TEST_F(FrameCommandsTest, TheAnalysisTabIsRefusedWhileTheDatabaseItselfIsSelected) {
    CSizingTabCtrlBar* pane = Frame().m_wndLeftPane;
    QTabBar* tabs = pane->GetTabBar();
    Frame().show();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(pane->GetActiveTab(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    pane->OnTabSelChange(1);
    EXPECT_EQ(pane->GetActiveTab(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // With a subject chosen the analysis tree is rebuilt under its label and shown.
    ASSERT_NE(SelectNewSubject(5, "반도체"), nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(pane->GetActiveTab(), 1);
    auto* analysis = pane->GetView<CAnalysisView>();
    EXPECT_EQ(pane->GetActiveView(), analysis);
    ASSERT_NE(analysis->m_hRoot, nullptr);
    EXPECT_EQ(analysis->m_hRoot->text(0), QStringLiteral("반도체(3/5)"));
    EXPECT_EQ(analysis->m_hRoot->childCount(), 11);
    EXPECT_EQ(analysis->m_hRoot->child(9)->childCount(), 3);
    EXPECT_EQ(analysis->m_hRoot->child(9)->child(2)->text(0), QStringLiteral("저촉가능성예측"));

    // The bottom pane switches without any condition.
    CSizingTabCtrlBar* bottom = Frame().m_wndMessagePane;
    QTest::mouseClick(bottom->GetTabBar(), Qt::LeftButton, {}, bottom->GetTabBar()->tabRect(1).center());
    EXPECT_EQ(bottom->GetActiveTab(), 1);
}

// The groups the user opened in the analysis tree stay open when the user
// goes to the subject tab and back, while the subject stays the same; with
// another subject the tree starts closed again.
TEST_F(FrameCommandsTest, TheAnalysisTreeKeepsTheOpenedGroupsWhileTheSubjectStays) {
    CSizingTabCtrlBar* pane = Frame().m_wndLeftPane;
    QTabBar* tabs = pane->GetTabBar();
    Frame().show();
    ASSERT_NE(SelectNewSubject(5, "반도체"), nullptr);
    const auto toTab = [&](int tab) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center()); };
    const auto openGroups = [&] {
        auto* analysis = pane->GetView<CAnalysisView>();
        std::vector<int> open;
        for (int c = 0; c < analysis->m_hRoot->childCount(); ++c)
            if (analysis->m_hRoot->child(c)->isExpanded()) open.push_back(c);
        return open;
    };
    toTab(1);
    ASSERT_EQ(pane->GetActiveTab(), 1);
    auto* analysis = pane->GetView<CAnalysisView>();
    EXPECT_TRUE(analysis->m_hRoot->isExpanded());
    EXPECT_EQ(openGroups(), std::vector<int>{});
    analysis->m_hRoot->child(2)->setExpanded(true);
    analysis->m_hRoot->child(9)->setExpanded(true);

    toTab(0);
    toTab(1);
    ASSERT_EQ(pane->GetActiveTab(), 1);
    EXPECT_TRUE(analysis->m_hRoot->isExpanded());
    EXPECT_EQ(openGroups(), (std::vector<int>{2, 9}));
    EXPECT_EQ(analysis->m_hRoot->text(0), QStringLiteral("반도체(3/5)"));
    // A group closed again stays closed.
    analysis->m_hRoot->child(2)->setExpanded(false);
    toTab(0);
    toTab(1);
    EXPECT_EQ(openGroups(), std::vector<int>{9});

    toTab(0);
    ASSERT_NE(SelectNewSubject(6, "배터리"), nullptr);
    toTab(1);
    ASSERT_EQ(pane->GetActiveTab(), 1);
    EXPECT_EQ(analysis->m_hRoot->text(0), QStringLiteral("배터리(3/5)"));
    EXPECT_EQ(openGroups(), std::vector<int>{});
}

}  // namespace

namespace {

// The "홈페이지(&H)" menu: the seven sites in order with their separators;
// a site opens its address (a setting, or its default) with the desktop's
// browser; a site without an address, or with one that is no web address,
// says so and opens nothing.
TEST_F(FrameCommandsTest, SiteMenuOpensEachSitesAddressOrSaysWhyNot) {
    QMenu* sites = Frame().menuBar()->findChild<QMenu*>(QStringLiteral("siteMenu"));
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(sites->title(), QStringLiteral("홈페이지(&H)"));
    QStringList items;
    for (QAction* a : sites->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.join(u' '), QStringLiteral("할보른 - PELDOM KISTI WIPS - USPTO EPO DELPHION"));

    velt::win::regSetString(orbinal::kSiteKey, "할보른", "https://127.0.0.1/home");
    velt::win::regSetString(orbinal::kSiteKey, "WIPS", "file:///etc/passwd");
    velt::win::regSetString(orbinal::kSiteKey, "DELPHION", "calc.exe");
    struct Case {
        int id;
        const char* opened;   // the address opened, or null
        const char* message;  // the start of the message shown, or null
    } cases[] = {
        {CMainFrame::ID_SITE_AGENCY, "https://127.0.0.1/home", nullptr},
        {CMainFrame::ID_SITE_AGENCY + 2, "https://www.kisti.re.kr", nullptr},
        {CMainFrame::ID_SITE_AGENCY + 4, "https://www.uspto.gov", nullptr},
        {CMainFrame::ID_SITE_AGENCY + 1, nullptr, "PELDOM 사이트의 주소가 설정되어 있지 않습니다."},
        {CMainFrame::ID_SITE_AGENCY + 3, nullptr, "사이트를 열 수 없습니다.\nWIPS\nfile:///etc/passwd"},
        {CMainFrame::ID_SITE_DELPHION, nullptr, "사이트를 열 수 없습니다.\nDELPHION\ncalc.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_launches->requests.clear();
        m_script->clearRecords();
        QAction* action = Frame().CommandAction(c.id);
        ASSERT_NE(action, nullptr);
        action->trigger();
        if (c.opened) {
            ASSERT_EQ(m_launches->requests.size(), 1u);
            EXPECT_EQ(m_launches->requests[0].url, c.opened);
            EXPECT_TRUE(m_script->messages().empty());
        } else {
            EXPECT_TRUE(m_launches->requests.empty());
            ASSERT_EQ(m_script->messages().size(), 1u);
            EXPECT_EQ(m_script->messages()[0].prompt, c.message);
        }
    }
}

// No browser can be started for a site of the "홈페이지(&H)" menu: the box
// says so, with what to do and the address on a line of its own, both when
// no opener starts at all and when the desktop's opener starts and then
// finds no browser (it used to say nothing then).
TEST_F(FrameCommandsTest, ASiteSaysSoWhenNoBrowserCanBeStarted) {
    const QString kisti = QStringLiteral("KISTI 사이트를 열지 못했습니다.\n이 컴퓨터에서 웹 브라우저를 시작할 수 없습니다.\n"
                                         "웹 브라우저를 설치하여 기본 브라우저로 정한 뒤\n홈페이지 메뉴에서 다시 고르거나,\n"
                                         "아래 주소를 웹 브라우저의 주소 창에 입력하십시오.\n      https://www.kisti.re.kr");
    EXPECT_EQ(orbinal::NoBrowserText(QStringLiteral("KISTI"), QStringLiteral("https://www.kisti.re.kr")), kisti);

    // No opener starts.
    m_launches->answer = false;
    Frame().CommandAction(CMainFrame::ID_SITE_AGENCY + 2)->trigger();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(QString::fromStdString(m_script->messages()[0].prompt), kisti);

    // The desktop's opener starts and finds no browser, as xdg-open does
    // (status 3: no tool to open the address).
    m_launches.reset();
    const std::filesystem::path bin = m_home.file("bin");
    std::filesystem::create_directories(bin);
    WriteFile(bin / "xdg-open", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    m_script->clearRecords();
    Frame().CommandAction(CMainFrame::ID_SITE_AGENCY + 4)->trigger();
    EXPECT_TRUE(m_script->messages().empty()) << "the box comes when the opener has ended";
    const QDeadlineTimer deadline(20000);
    while (m_script->messages().empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qputenv("PATH", path);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(QString::fromStdString(m_script->messages()[0].prompt),
              orbinal::NoBrowserText(QStringLiteral("USPTO"), QStringLiteral("https://www.uspto.gov")));
}

}  // namespace
