// Starting and closing the main program in its working folder.
#include "datamgr/core/db/Database.h"
#include "main/shell/CAnalysisView.h"
#include "main/shell/CMessagePaneViews.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/forms/Form.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "support/FrameFixture.h"
#include "tests/support/KilledSaveAs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QToolBar>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using orbinal::test::ReadFile;
using orbinal::test::WriteFile;

namespace {

// A dialog of the data manager's kind shown modal over the frame: its close
// box asks (counted in `asked`) and stays while `stay` holds, as the record
// editor does with work not yet in the subject.
struct ModalDialog : velt::forms::Form {
    bool stay = true;
    int asked = 0;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        if (UnloadMode != velt::forms::vbFormControlMenu) return;
        ++asked;
        if (stay) Cancel = 1;
    }
    void open() {
        Show(velt::forms::vbModeless);
        setWindowModality(Qt::ApplicationModal);
        hide();
        show();
    }
};

class FrameStartTest : public orbinal::test::FrameFixture {
protected:
    std::string Home() const { return m_home.path().string(); }
    std::string FirstStartDsn() const {
        return "DSN=velt2\"Description=New Access Data source\"FileType=Access\"DataDirectory=" + Home() +
               "\"DBQ=" + Home() + "/velt21.db\"MaxScanRows=20\"";
    }
    static QStringList Tabs(const CSizingTabCtrlBar* pane) {
        QStringList out;
        for (int i = 0; i < pane->GetTabBar()->count(); ++i) out << pane->GetTabBar()->tabText(i);
        return out;
    }
};

TEST_F(FrameStartTest, FirstStartInAnEmptyFolderMakesFoldersFilesDatabaseAndFrame) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    EXPECT_TRUE(m_script->messages().empty()) << m_script->messages()[0].prompt;

    for (const char* folder : {"Ch", "PFM", "CPM", "PAL", "AM", "FAL", "IML"})
        EXPECT_TRUE(fs::is_directory(m_home.file(folder))) << folder;
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), Home() + "/velt21.db");
    EXPECT_EQ(ReadFile(m_home.file("dsn.dat")), FirstStartDsn());
    // The display name the root shows, for the starts that follow.
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "VELT 2.1");
    EXPECT_EQ(frame.m_nDbState, CMainFrame::kFirstStart);

    // The database comes with the data manager's schema and the data source names it.
    ASSERT_TRUE(fs::exists(m_home.file("velt21.db")));
    EXPECT_EQ(velt::db::findDataSource("velt2"), m_home.file("velt21.db"));
    velt::db::Connection db(m_home.file("velt21.db"), velt::db::OpenMode::MustExist);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = 1").toInt64(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM MessageTable").toInt64(), 0);

    // The frame, its panes and its caption.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("VELT 2"));
    EXPECT_FALSE(frame.m_bCreating);
    EXPECT_EQ(Tabs(frame.m_wndLeftPane), (QStringList{QStringLiteral("주제"), QStringLiteral("분석")}));
    EXPECT_EQ(Tabs(frame.m_wndMessagePane), (QStringList{QStringLiteral("Error"), QStringLiteral("History")}));
    EXPECT_NE(frame.m_wndLeftPane->GetView<CSubjectView>(), nullptr);
    EXPECT_NE(frame.m_wndLeftPane->GetView<CAnalysisView>(), nullptr);
    EXPECT_NE(qobject_cast<CErrorMesView*>(frame.m_wndMessagePane->GetView(0)), nullptr);
    EXPECT_NE(qobject_cast<CHistoryMesView*>(frame.m_wndMessagePane->GetView(1)), nullptr);
    EXPECT_TRUE(frame.m_bMessagePane);
    EXPECT_FALSE(frame.m_wndMessagePane->isHidden());
    EXPECT_EQ(frame.m_wndLeftPane->GetActiveTab(), 0);
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndLeftPane), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndMessagePane), Qt::BottomDockWidgetArea);

    // The subject tree's root is the database's display name; no subject is chosen.
    EXPECT_EQ(frame.m_strDbName, QStringLiteral("VELT 2.1"));
    EXPECT_EQ(frame.m_wndLeftPane->GetView<CSubjectView>()->m_strSelText, QStringLiteral("VELT 2.1"));
    EXPECT_FALSE(frame.OnUpdateSubjectOnly());
    EXPECT_FALSE(frame.CommandAction(CMainFrame::ID_VALUE_PROGRAM)->isEnabled());
    EXPECT_FALSE(frame.CommandAction(CMainFrame::ID_CLOSE_ALL)->isEnabled());

    // Toolbar: open, save as, Excel, separator, HTML, separator, help.
    QStringList toolbar;
    for (QAction* a : frame.m_wndToolBar->actions())
        toolbar << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(toolbar, (QStringList{QStringLiteral("command32802"), QStringLiteral("command32826"),
                                    QStringLiteral("command32795"), QStringLiteral("-"), QStringLiteral("command32796"),
                                    QStringLiteral("-"), QStringLiteral("command57664")}));

    // Other programs find the frame; the agent was started.
    EXPECT_TRUE(velt::win::FindWindow(velt::kMainWindowClass));
    ASSERT_EQ(m_launches->requests.size(), 1u);
    EXPECT_EQ(m_launches->requests[0].kind, velt::win::LaunchRequest::Kind::Program);
    EXPECT_TRUE(QString::fromStdString(m_launches->requests[0].program).endsWith(QStringLiteral("veltagent")));
    EXPECT_TRUE(m_launches->requests[0].arguments.empty());
}

// The first start's database, and its log and index once a program has
// opened it and written, have the mode any new file of the user has (0666
// less the umask): shared with cp or mv into a team folder, it opens for
// those the umask lets read it. It was 0600 whatever the umask.
TEST_F(FrameStartTest, TheFirstStartsDatabaseHasTheModeTheUmaskGives) {
    const auto modeOf = [](const fs::path& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t{01000};
    };
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        for (const char* name : {"velt21.db", "Veltpath.dat", "dsn.dat", "DBN.dat"}) fs::remove(m_home.file(name));
        const mode_t before = ::umask(mask);
        const bool started = Start();
        const fs::path file = m_home.file("velt21.db");
        if (started) {
            EXPECT_EQ(Frame().m_nDbState, CMainFrame::kFirstStart);
            velt::db::Connection db(file, velt::db::OpenMode::MustExist);
            db.execute("INSERT INTO MessageTable (message) VALUES ('written')");
            EXPECT_EQ(modeOf(velt::db::databaseSideFile(file, "-wal")), 0666 & ~mask);
            EXPECT_EQ(modeOf(velt::db::databaseSideFile(file, "-shm")), 0666 & ~mask);
        }
        ::umask(before);
        ASSERT_TRUE(started);
        EXPECT_EQ(modeOf(file), 0666 & ~mask);
        Close();
    }
}

TEST_F(FrameStartTest, ClosingTellsTheAgentDeletesChAndUnregisters) {
    ASSERT_TRUE(Start());
    struct Received {
        velt::win::UINT msg;
        velt::win::WPARAM w;
        velt::win::LPARAM l;
    };
    std::vector<Received> received;
    auto agent = velt::win::registerWindowClass(velt::kAgentWindowClass,
                                                [&](velt::win::UINT m, velt::win::WPARAM w, velt::win::LPARAM l) {
                                                    received.push_back({m, w, l});
                                                    return velt::win::LRESULT(0);
                                                });
    ASSERT_NE(agent, nullptr);
    WriteFile(m_home.file("Ch") / "12345.bmp", "picture");
    Close();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, velt::WM_VELT_AGENT_SHUTDOWN);
    EXPECT_EQ(received[0].w, 0u);
    EXPECT_EQ(received[0].l, 0);
    EXPECT_FALSE(fs::exists(m_home.file("Ch")));
    for (const char* folder : {"PFM", "CPM", "PAL", "AM", "FAL", "IML"})
        EXPECT_TRUE(fs::is_directory(m_home.file(folder)));
    EXPECT_FALSE(velt::win::FindWindow(velt::kMainWindowClass));
}

TEST_F(FrameStartTest, AWindowClassThatCannotBeRegisteredIsToldInABox) {
    // Another copy of the main program holds the class.
    auto other = velt::win::registerWindowClass(
        velt::kMainWindowClass,
        [](velt::win::UINT, velt::win::WPARAM, velt::win::LPARAM) { return velt::win::LRESULT(7); });
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "다른 프로그램이 이 창을 찾을 수 없습니다.\n검색 Agent의 작업 완료와 데이터 관리자의 메시지가 이 창에 "
              "전달되지 않습니다.");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
    // The program works on; the other copy keeps its class.
    EXPECT_NE(Frame().m_wndLeftPane, nullptr);
    Close();
    EXPECT_EQ(velt::win::SendMessage(velt::win::FindWindow(velt::kMainWindowClass), 1, 0, 0), 7);
}

// A dialog of the data manager open over the frame when the program is
// ended: it is closed first as its close box closes it (the record editor
// asks there about work not yet in the subject); when its user stays, the
// program goes on, frame and all.
TEST_F(FrameStartTest, EndingWithAModalDialogOpenClosesItFirstAndStaysWhenItStays) {
    ASSERT_TRUE(Start());
    Frame().show();
    ModalDialog dialog;
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    WriteFile(m_home.file("Ch") / "12345.bmp", "picture");

    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(dialog.Loaded());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(fs::exists(m_home.file("Ch")));
    EXPECT_TRUE(velt::win::FindWindow(velt::kMainWindowClass));

    dialog.stay = false;
    Close();
    EXPECT_EQ(dialog.asked, 2);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_FALSE(fs::exists(m_home.file("Ch")));
}

// The frame's close box while a dialog of the data manager is open over it
// (Qt drops that request: the frame is blocked): the dialog is closed as its
// close box closes it (the record editor asks there); staying keeps
// everything, closing ends the program as ending it from outside does. A
// box or a dialog of another kind on top is left to its answer. (That each
// comes forward first is seen on a real screen: the offscreen platform
// activates no window.)
TEST_F(FrameStartTest, TheCloseBoxWithAModalDialogOpenBringsItForwardWithItsQuestion) {
    ASSERT_TRUE(Start());
    Frame().show();
    ModalDialog dialog;
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    {
        // A question box of the dialog's, open over it: it waits.
        QDialog box(&dialog);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &box);
        Frame().OnCloseBoxWhileBlocked();
        EXPECT_EQ(dialog.asked, 0);
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(Frame().isVisible());
    }
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    Frame().OnCloseBoxWhileBlocked();
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(dialog.Loaded());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(velt::win::FindWindow(velt::kMainWindowClass));

    dialog.stay = false;
    Frame().OnCloseBoxWhileBlocked();
    EXPECT_EQ(dialog.asked, 2);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_FALSE(Frame().isVisible()) << "the program ends";
    EXPECT_FALSE(fs::exists(m_home.file("Ch")));
}

TEST_F(FrameStartTest, ClosingWithoutAnAgentSendsNothingAndStillDeletesCh) {
    ASSERT_TRUE(Start());
    Close();
    EXPECT_FALSE(fs::exists(m_home.file("Ch")));
}

TEST_F(FrameStartTest, TheNextStartRegistersFromTheRecordAndReadsTheDisplayName) {
    ASSERT_TRUE(Start());
    Close();
    // The registration is repaired from dsn.dat.
    velt::db::removeDataSource("velt2");
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    EXPECT_TRUE(m_script->messages().empty());
    EXPECT_EQ(frame.m_nDbState, CMainFrame::kFromDsnFile);
    EXPECT_EQ(velt::db::findDataSource("velt2"), m_home.file("velt21.db"));
    // The root keeps the name it showed on the first start.
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "VELT 2.1");
    EXPECT_EQ(frame.m_strDbName, QStringLiteral("VELT 2.1"));
    EXPECT_EQ(frame.m_wndLeftPane->GetView<CSubjectView>()->m_hRoot->text(0), QStringLiteral("VELT 2.1"));
    ASSERT_EQ(frame.m_pszDsnAttributes.size(), 6u);
    EXPECT_EQ(frame.m_pszDsnAttributes[4], QString::fromStdString("DBQ=" + Home() + "/velt21.db"));
    EXPECT_EQ(ReadFile(m_home.file("dsn.dat")), FirstStartDsn());
    EXPECT_EQ(m_launches->requests.size(), 2u) << "the agent is started on every start";
}

// The root of the subject tree (the database itself) is no subject: the
// wizard, the value program and "기술평가" are off, the "분석" tab is refused
// and the root gets its own context menu, on the first start and on every
// start after it; a subject selected turns them all on.
TEST_F(FrameStartTest, TheRootIsRecognisedOnEveryStartAndASubjectIsNot) {
    velt::mgr::CreateAnalysisDatabase(m_home.file("velt21.db"));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_TRUE(Start());
        CMainFrame& frame = Frame();
        CSizingTabCtrlBar* pane = frame.m_wndLeftPane;
        CSubjectView* subjects = pane->GetView<CSubjectView>();
        ASSERT_EQ(subjects->currentItem(), subjects->m_hRoot);
        const auto guards = [&](bool subject) {
            EXPECT_EQ(frame.OnUpdateSubjectOnly(), subject);
            for (int id : {CMainFrame::ID_WIZARD, CMainFrame::ID_VALUE_PROGRAM, CMainFrame::ID_ZAFI})
                EXPECT_EQ(frame.CommandAction(id)->isEnabled(), subject) << id;
            for (int id : {CSubjectView::ID_SUBJECT_INFO, CSubjectView::ID_SUBJECT_DELETE, CSubjectView::ID_FILTERING})
                EXPECT_EQ(subjects->IsCommandEnabled(id), subject) << id;
            EXPECT_EQ(subjects->ContextMenuIndexOf(subjects->currentItem()), subject ? 1 : 2);
            // The analysis tab: refused for the root, shown for a subject.
            pane->OnTabSelChange(1);
            EXPECT_EQ(pane->GetActiveTab(), subject ? 1 : 0);
            pane->SetActiveTab(0);
        };
        guards(false);
        EXPECT_EQ(frame.m_nSubjectId, 1);

        QTreeWidgetItem* item = SelectNewSubject(100 + start, "반도체 " + std::to_string(start));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(frame.m_nSubjectId, 100 + start);
        guards(true);

        // Back on the root, whatever its text.
        subjects->setCurrentItem(subjects->m_hRoot);
        guards(false);
        Close();
    }
}

TEST_F(FrameStartTest, ADataSourceRecordThatNamesNoFileIsToldAndTheStartGoesOn) {
    ASSERT_TRUE(Start());
    Close();
    WriteFile(m_home.file("dsn.dat"), "DSN=velt2\"Description=x\"");
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "데이터베이스 파일을 현재 데이터베이스로 등록할 수 없습니다.\ndsn.dat에 데이터베이스 파일이 기록되어 "
              "있지 않습니다.\n(" +
                  Home() + "/dsn.dat)");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
    EXPECT_NE(Frame().m_wndLeftPane, nullptr);
}

TEST_F(FrameStartTest, AMissingDatabaseIsToldAndTheOpenDialogFollows) {
    struct Case {
        const char* why;
        std::string path;
    } cases[] = {
        {"a file that does not exist", (m_home.path() / "gone.db").string()},
        {"a path that ends with a line break", (m_home.path() / "velt21.db").string() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(Start());
        Close();
        WriteFile(m_home.file("Veltpath.dat"), c.path);
        m_script->clearRecords();
        m_script->cancelFileDialog();
        ASSERT_TRUE(Start());
        ASSERT_EQ(m_script->messages().size(), 1u);
        EXPECT_EQ(m_script->messages()[0].prompt,
                  "기존 데이터베이스 위치에 파일이 존재하지 않습니다.\n 새로운 데이터베이스를 선택하여 주십시오.");
        EXPECT_EQ(m_script->messages()[0].title, "VELT 2");
        ASSERT_EQ(m_script->fileDialogs().size(), 1u);
        EXPECT_EQ(m_script->fileDialogs()[0].filter, "db File(*.db)|*.db");
        EXPECT_EQ(m_script->fileDialogs()[0].initDir, Home()) << "the dialog starts in the working folder";
        EXPECT_EQ(Frame().m_nDbState, CMainFrame::kDatabaseMissing);
        // Cancelled: nothing written, the start goes on.
        EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), c.path);
        EXPECT_NE(Frame().m_wndMessagePane, nullptr);
        Close();
    }
}

TEST_F(FrameStartTest, ChoosingADatabaseAtStartRecordsItWithoutRebuildingTheTree) {
    const fs::path other = m_home.path() / "data" / "a.b.db";
    fs::create_directories(other.parent_path());
    velt::mgr::CreateAnalysisDatabase(other);
    WriteFile(m_home.file("Veltpath.dat"), (m_home.path() / "gone.db").string());
    m_script->chooseFile(other.string());
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    ASSERT_EQ(m_script->messages().size(), 1u) << "only the missing-database message";
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), other.string());
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "a.b");
    EXPECT_EQ(ReadFile(m_home.file("dsn.dat")),
              "DSN=velt2\"Description=New Access Data source\"FileType=Access\"DataDirectory=" +
                  other.parent_path().string() + "\"DBQ=" + other.string() + "\"MaxScanRows=20\"");
    EXPECT_EQ(velt::db::findDataSource("velt2"), other);
    EXPECT_EQ(frame.m_strDbName, QStringLiteral("a.b"));
    EXPECT_EQ(frame.m_wndLeftPane->GetView<CSubjectView>()->m_strSelText, QStringLiteral("a.b"));
}

TEST_F(FrameStartTest, AFileChosenAtStartThatIsNoCurrentDatabaseIsRefusedAfterAGoodOne) {
    const fs::path data = m_home.path() / "data";
    fs::create_directories(data);
    const fs::path good = data / "good.db";
    velt::mgr::CreateAnalysisDatabase(good);
    struct Case {
        const char* why;
        fs::path file;
    } cases[] = {
        {"a text file", data / "notes.db"},
        {"a missing file", data / "gone.db"},
        {"a truncated database", data / "cut.db"},
        {"a folder", data / "folder.db"},
    };
    WriteFile(cases[0].file, "이것은 데이터베이스가 아닙니다.\n");
    WriteFile(cases[2].file, ReadFile(good).substr(0, 1500));
    fs::create_directories(cases[3].file);
    const std::string missing = (m_home.path() / "moved-away.db").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A start whose recorded database is gone takes the good file.
        WriteFile(m_home.file("Veltpath.dat"), missing);
        m_script->chooseFile(good.string());
        ASSERT_TRUE(Start());
        ASSERT_EQ(velt::db::findDataSource("velt2"), good);
        Close();
        // The next such start is offered the bad file.
        WriteFile(m_home.file("Veltpath.dat"), missing);
        const orbinal::test::DatabaseRecord before = CurrentDatabaseRecord();
        m_script->clearRecords();
        m_script->chooseFile(c.file.string());
        ASSERT_TRUE(Start());
        ASSERT_GE(m_script->messages().size(), 2u);
        EXPECT_EQ(m_script->messages().front().prompt,
                  "기존 데이터베이스 위치에 파일이 존재하지 않습니다.\n 새로운 데이터베이스를 선택하여 주십시오.");
        EXPECT_EQ(m_script->messages().back().prompt,
                  "MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요.\n");
        EXPECT_EQ(CurrentDatabaseRecord(), before) << "files, data source and name as they were";
        EXPECT_NE(Frame().m_wndLeftPane, nullptr) << "the start goes on";
        Close();
    }
}

TEST_F(FrameStartTest, AMissingRecordWithAValidPathRegistersTheDefaultDatabaseAgain) {
    ASSERT_TRUE(Start());
    Close();
    const fs::path other = m_home.path() / "other.db";
    velt::mgr::CreateAnalysisDatabase(other);
    WriteFile(m_home.file("Veltpath.dat"), other.string());
    fs::remove(m_home.file("dsn.dat"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().m_nDbState, CMainFrame::kFirstStart);
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), Home() + "/velt21.db");
    EXPECT_EQ(velt::db::findDataSource("velt2"), m_home.file("velt21.db"));
    EXPECT_TRUE(m_script->messages().empty());
}

// A start removes what save-as runs of this user that were killed left,
// as their record lists it: here one into the working folder, where the
// file dialog opens, and one beside the recorded database (the copy a
// save-as switched to). The user's files under like names stay: databases
// named as the earlier save-as's files were, and a text.
TEST_F(FrameStartTest, AStartRemovesWhatAnInterruptedSaveAsLeft) {
    ASSERT_TRUE(Start());
    Close();
    const fs::path data = m_home.path() / "data";
    fs::create_directory(data);
    const fs::path current = data / "analysis.db";
    velt::mgr::CreateAnalysisDatabase(current);
    WriteFile(m_home.file("Veltpath.dat"), current.string());
    WriteFile(m_home.file("dsn.dat"), "DSN=velt2\"Description=New Access Data source\"FileType=Access\"DataDirectory=" +
                                          data.string() + "\"DBQ=" + current.string() + "\"MaxScanRows=20\"");
    ASSERT_EQ(velt::testsupport::killSaveAsAt(velt::db::CopyStep::Copied, current, m_home.file("copy.db")), "");
    ASSERT_EQ(velt::testsupport::killSaveAsAt(velt::db::CopyStep::Checking, current, data / "copy.db"), "");
    std::vector<fs::path> left;
    for (const fs::path& folder : {m_home.path(), data})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("copy.db.", 0) == 0) left.push_back(e.path());
    ASSERT_GE(left.size(), 2u) << "each left its copy's file";
    const fs::path users[] = {m_home.file("copy.db__"), data / "copy.db.0a1b2c3d__pages", m_home.file("notes__")};
    for (const fs::path& file : users) {
        if (file.filename() == "notes__")
            WriteFile(file, "the user's");
        else
            fs::copy_file(current, file);
    }

    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_script->messages().empty());
    for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : users) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(current));
}

}  // namespace
