#pragma once
// The main program's only top-level window: a multi-document frame with the
// toolbar, the status bar, the left pane (subject and analysis trees) and the
// bottom pane (Error and History messages). It registers the window class
// "VELT2_MAIN_" so that the other programs find it, fixes the working folders,
// registers the data source of the analysis database and starts the search
// agent. It holds the state that every part of the main program shares: the
// current subject, the texts of the current analysis, the chart snapshots,
// the open chart record set, the text table and the folder paths.
//
// The frame's work is split by feature:
//   MainFrame.cpp            construction, creation and destruction
//   MainFrameDatabase.cpp    working-folder files, data source, opening a database
//   MainFrameCommands.cpp    menus, toolbar and the frame's own commands
//   MainFrameMessages.cpp    the window messages of the other programs
//   MainFrameSnapshots.cpp   chart snapshots and the Excel export
//   MainFrameRecordsets.cpp  the chart record set of a request
//   MainFrameViews.cpp       the analysis windows
//   TextTable.cpp            the text table
//
// Threading: UI thread only.

#include "main/shell/CChartSnapshot.h"
#include "main/views/ViewContext.h"
#include "platform/win/MessageTypes.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLockFile;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QToolBar;
class CChartRecordset;
class CMdiClientTabWnd;
class CProgressStatusBar;
class CSizingTabCtrlBar;

namespace velt::db {
class Connection;
}
namespace velt::win {
class WindowClassRegistration;
}

class CMainFrame : public QMainWindow, public orbinal::views::ViewContext {
    Q_OBJECT

public:
    // Command ids of the menus and the toolbar.
    enum Command {
        ID_APP_ABOUT_HELP = 57664,  // the toolbar's last button: the help file
        ID_HELP_FILE = 32776,
        ID_SAVE_EXCEL = 32795,
        ID_SAVE_HTML = 32796,
        ID_SAVE_ALL_EXCEL = 32797,
        ID_OPEN_DATABASE = 32802,
        ID_SAVE_REVIEW = 32812,
        ID_MESSAGE_WINDOW = 32813,
        ID_CLOSE_ALL = 32817,
        ID_SITE_AGENCY = 32818,  // to ID_SITE_DELPHION: the "홈페이지(&H)" menu
        ID_SITE_DELPHION = 32824,
        ID_FILE_PRINT = 57607,  // the print commands of the views that print
        ID_FILE_PRINT_DIRECT = 57608,
        ID_FILE_PRINT_PREVIEW = 57609,
        ID_SAVE_DATABASE_AS = 32826,
        ID_WIZARD = 32832,
        ID_VALUE_PROGRAM = 32833,
        ID_LIBRARY_WINDOW = 32836,
        ID_APP_ABOUT = 32838,
        ID_ZAFI = 32839,
    };

    // Outcome of reading the working folder's files at creation.
    enum DbState { kFirstStart = 0, kFromDsnFile = 1, kDatabaseMissing = 3 };

    // Builds the members with their start values and fills the text table.
    // Nothing that can fail happens here.
    CMainFrame();
    ~CMainFrame() override;

    // Registers the window class and creates the frame's parts (OnCreate).
    // False when the frame cannot be made; the program then ends.
    bool LoadFrame();

    // ---- text table (TextTable.cpp) ----
    void FillTextTable();
    // Entry `position` (0 to 169) across the six arrays.
    const QString& TextAt(int position) const override;
    static constexpr int kTextCount = 170;

    std::array<QString, 11> m_astrCategory;         // positions 0-10
    std::array<QString, 46> m_astrChartName;        // 11-56, by analysis index
    std::array<QString, 24> m_astrGridCaption;      // 57-80
    std::array<QString, 44> m_astrMessage;          // 81-124
    std::array<QString, 10> m_astrCitationCaption;  // 125-134
    std::array<QString, 35> m_astrWizardText;       // 135-169

    // ---- shared state ----
    bool m_bCreating = true;
    int m_nWizardPurpose = 0;
    int m_nWizardQuestion = 0;
    int m_nWizardChart = 0;
    bool m_bMessagePane = false;
    QString m_strTableSel = QStringLiteral("A");
    QString m_strPfmDir, m_strCpmDir, m_strPalDir, m_strAmDir, m_strFalDir, m_strImlDir;
    QString m_strChartName = QStringLiteral("VELT 2");
    QString m_strSubjectLabel = QStringLiteral("VELT 2");
    std::int32_t m_nSubjectId = 1;
    // The current subject is the root of the subject tree (the database
    // itself, subject 1). Set with m_nSubjectId by the subject tree, from the
    // item chosen, never from its text: the display name may be empty or
    // equal a subject's label.
    bool m_bRootSubject = true;
    int m_nSnapshotCount = 0;
    int m_nCurSnapshot = 0;
    QString m_strReviewText;
    QString m_strFilterText = QStringLiteral("No Connection....");
    QString m_strConditionText = QStringLiteral("No Connection....");
    std::vector<std::unique_ptr<CChartSnapshot>> m_arrSnapshots;  // opening order
    int m_nDbState = kFirstStart;
    std::int32_t m_nShowSubjectId = 0;
    // The saved evaluations the value program named for its next value
    // chart (WM_VELT_MAIN_VALUE_CHART_EVALUATION), in chart order, until the
    // chart's view takes them.
    std::vector<std::int64_t> m_valueChartEvaluations;
    // The tag of the file the evaluations named are of (shared/RequestFile.h).
    std::uint32_t m_valueChartFileTag = 0;
    static constexpr std::size_t kMaxValueChartEvaluations = 10000;
    // The subject of the chart request whose view is being created (the one
    // named by another program's request, else m_nSubjectId); set only while
    // the view is created.
    std::optional<std::int32_t> m_nOpeningSubjectId;
    bool m_bLibraryWindow = false;
    QString m_strDbName;
    bool m_bBusy = false;
    QString m_strWorkDir;
    QString m_strSubjectName;
    // The data-source record read from dsn.dat: its key=value pairs in order.
    std::vector<QString> m_pszDsnAttributes;
    // This program's chart pictures: its own folder inside "Ch" of the working
    // folder, which every main program started on that folder shares. Another
    // program's end never removes it (see RemoveChartFolder).
    QString m_strChartDir;
    // "Ch" of the working folder.
    QString m_strChartRootDir;

    // ---- parts of the window ----
    QMdiArea* m_pMdiClient = nullptr;
    // The client area with the tab strip of the analysis windows below it.
    CMdiClientTabWnd* m_wndMdiTabs = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CProgressStatusBar* m_wndStatusBar = nullptr;
    CSizingTabCtrlBar* m_wndLeftPane = nullptr;
    CSizingTabCtrlBar* m_wndMessagePane = nullptr;

    // ---- working-folder files and the database (MainFrameDatabase.cpp) ----
    // Writes the path as the whole content of Veltpath.dat.
    void SaveDatabasePath(const QString& path);
    void ReadDatabaseFiles();
    // Removes what an interrupted 다른 이름으로 저장 of this user left, as
    // the record of save-as files lists it, and nothing else.
    void RemoveInterruptedSaveAs();
    // Registers the data source for velt21.db in the working folder, creating
    // the database with the full schema when the file does not exist, and
    // writes Veltpath.dat, dsn.dat and DBN.dat ("VELT 2.1").
    void RegisterFirstStart();
    // Registers the data source "velt2" from key=value pairs (DSN and DBQ).
    // False, after a box that names the file and says why, when the pairs
    // do not name a data source and a database file (a damaged dsn.dat) or
    // the registry of data sources cannot be written.
    bool ConfigDataSource(const std::vector<QString>& attributes);
    // The data-source record of a database file, pairs in their order.
    static std::vector<QString> MakeDsnAttributes(const QString& databasePath);
    // The open-database command: choose a file (the dialog starts in the
    // working folder), CheckDatabaseFile, SwitchDatabase, then rebuild the
    // subject tree (not while the frame is being created).
    void OnOpenDatabase();
    // Asks the data manager whether the file is an analysis database of the
    // current version. False, with the message shown, when it is not (a text
    // file, a missing, truncated or older database, a folder) or when the
    // check cannot run.
    bool CheckDatabaseFile(const QString& path);
    // What the new file of a switch is to the file open before it.
    enum class SwitchedTo {
        AnotherFile,  // DB 열기: the analysis windows stay with the file they show
        ACopy,        // 다른 이름으로 저장: a copy just made; the windows of the file copied go over to it
    };
    // Switches the whole system to another analysis database: registers the
    // data source velt2 for it, then writes Veltpath.dat, dsn.dat and, with a
    // display name, DBN.dat together, and takes the name as m_strDbName. True
    // when done. On any failure the message is shown and the data source,
    // the files and m_strDbName are as they were. Checks nothing: callers
    // run CheckDatabaseFile first where the file may be of any kind. The data
    // manager's connections follow the data source by themselves; the
    // windows that stay open are told (FollowSwitch).
    bool SwitchDatabase(const QString& path, const QString* displayName, SwitchedTo switchedTo);
    // The file the data source velt2 names now ("" when none is registered).
    static QString CurrentDatabaseFile();
    // After a switch from `left` to `now`: a copy takes over the analysis
    // windows of the file copied (their file becomes the copy), and every
    // running value program is told (WM_VELT_VALUE_DATABASE_SWITCHED, posted:
    // the switch never waits for another program).
    void FollowSwitch(const QString& left, const QString& now, SwitchedTo switchedTo);

    // ---- commands (MainFrameCommands.cpp) ----
    void OnMessageWindow() override;
    void OnInitMenu();
    void OnCloseAll();
    void OnHelpFile();
    void OnLibraryWindow();
    void LoadViewSetting();
    // A subject, not the root, is current (the wizard, the value program).
    bool OnUpdateSubjectOnly() const;
    void OnValueProgram();
    void OnZafi();
    void OnAppAbout();
    QAction* CommandAction(int id) const;
    // Updates the enabled and checked state of every command.
    void UpdateCommandUI();

    // ---- window messages (MainFrameMessages.cpp) ----
    // Answers at once and never runs an event loop of its own: what would
    // (a message box, a chart request) is handed to RunAfterMessage.
    velt::win::LRESULT WindowProc(velt::win::UINT message, velt::win::WPARAM wParam, velt::win::LPARAM lParam);
    // The text of a MessageTable row; a failed read queues its box.
    QString GetMessageText(int nId);
    // Queues work that may open a modal window (a message box, a dialog) to
    // run after the current message handler has returned. Queued work runs
    // one item at a time in the order queued: items queued while one is
    // running (its box open) wait for it, so a flood of messages never nests
    // one modal loop inside another. Dropped once the frame is destroyed.
    void RunAfterMessage(std::function<void()> work);
    // A message box (caption, OK button) shown through RunAfterMessage.
    void QueueMessageBox(const QString& text, const QString& caption);
    // The box of how an agent's job ended: shown as QueueMessageBox does when
    // the frame is the active window, else kept until the user makes it so
    // (the frame brings nothing forward the user did not ask for). In order.
    void QueueJobEndBox(const QString& text);
    // Job-end boxes waiting for the frame to become active.
    std::size_t PendingJobEndBoxes() const { return m_jobEndBoxes.size(); }
    // Work waiting in RunAfterMessage's queue.
    std::size_t PendingAfterMessage() const { return m_afterMessage.size(); }
    // The cursor that the frame and the windows inside it show.
    void OnSetCursor();
    // A request to the data manager has returned: the busy state ends, also
    // when the data manager left before telling it.
    void EndBusyCursor();

    // ---- snapshots and Excel (MainFrameSnapshots.cpp) ----
    // Appends a view's snapshot and makes it current.
    void AddSnapshot(std::unique_ptr<CChartSnapshot> snapshot, const void* owner) override;
    void RemoveCurrentSnapshot();
    // Removes the snapshot of one view (the view that closes).
    void RemoveSnapshotOf(const void* owner) override;
    // Makes the snapshot of a view current; false when it has none.
    bool SelectSnapshotOf(const void* owner);
    const CChartSnapshot* SnapshotOf(const void* owner) const override;
    void ExportToExcel(int nUnused) override;
    void ExportSnapshotToExcel(const void* owner) override;
    void ExportAllToExcel() override;
    static bool IsDbcsBoundary(const QString& strText);
    static bool IsNumericText(const QString& strText);

    // ---- chart record sets (MainFrameRecordsets.cpp) ----
    // Opens the record set of an analysis index on a new connection to the
    // data source. False, with the database's message shown and nothing left
    // open, when the connection or the query fails.
    bool OpenChartRecordset(int nIndex);
    void CloseChartRecordsets();
    // The set opened by the last OpenChartRecordset, or null.
    CChartRecordset* GetOpenChartSet() const { return m_pChartSet.get(); }
    template <class T>
    T* ChartSet() const {
        return dynamic_cast<T*>(m_pChartSet.get());
    }
    std::unique_ptr<velt::db::Connection> m_database;  // open only during a request
    std::unique_ptr<CChartRecordset> m_pChartSet;
    int m_nOpenChartIndex = -1;

    // ---- analysis windows (MainFrameViews.cpp) ----
    // Creates the view of an analysis through its template, inside a maximised
    // child window. Null when the index has no template.
    QWidget* OpenAnalysisView(int nIndex);
    // The view of the active analysis window, or null.
    QWidget* ActiveAnalysisView() const;
    // Saves m_strReviewText (first set to reviewText) as the comment of the
    // chart for the subject (the data manager's chart menu, index 2): the
    // subject the view was opened for, which need not be the one selected
    // now. "CoCreateInstance Failed." or "VeltMgrDll Failed." when the data
    // manager cannot be reached; nothing is shown on success.
    void SaveReviewComment(const QString& reviewText, const QString& chartId, std::int32_t subjectId) override;
    // The file of the view's analysis window against the file open now; the
    // refusal names both (ShellStrings: IDS_REVIEW_OF_ANOTHER_FILE ...).
    bool ViewFileIsOpen(const QWidget* view, orbinal::views::ViewWrite write) override;

    // ---- what the views read (orbinal::views::ViewContext) ----
    QString ChartName() const override { return m_strChartName; }
    std::int32_t SubjectId() const override { return m_nOpeningSubjectId.value_or(m_nSubjectId); }
    QString SubjectName() const override { return m_strSubjectName; }
    QString ReviewText() const override { return m_strReviewText; }
    QString FilterText() const override { return m_strFilterText; }
    QString ConditionText() const override { return m_strConditionText; }
    CChartRecordset* ChartSet(int nIndex) const override {
        return m_nOpenChartIndex == nIndex ? m_pChartSet.get() : nullptr;
    }
    QString TableSel() const override { return m_strTableSel; }
    std::vector<std::int64_t> TakeValueChartEvaluations() override { return std::exchange(m_valueChartEvaluations, {}); }
    QString WorkDir() const override { return m_strWorkDir; }
    QString ChartDir() const override { return m_strChartDir; }
    QString ReportDir(orbinal::views::ReportFolder folder) const override;
    QString DatabaseName() const override { return m_strDbName; }
    QObject* Alive() override { return this; }

    // The frame's close box pressed while a modal dialog blocks the frame
    // (Qt drops that request): the dialog comes forward; one of the data
    // manager's forms is then closed as the frame's end closes it (its close
    // box, with the record editor's question about work not yet in the
    // subject), and the program ends unless its user stays. Another dialog
    // or a message box only comes forward: it waits for its answer.
    void OnCloseBoxWhileBlocked();
    // The program is ended from outside (SIGTERM, SIGINT, SIGHUP: the
    // session ends, kill): it ends the way the close box ends it, each data
    // manager's dialog asking about edits its closing would drop, and stays
    // while a person may answer. Nobody may be there, and the end that
    // follows cannot be caught: so those edits are first kept in workbooks
    // of the working folder (shared/KeptEdits.h), which go again when the
    // program ends the ordinary way; a dialog whose edits could not be kept
    // says so in its question. A signal while a question of an earlier one
    // waits brings the question forward and does nothing else; one that
    // finds a message box (or a dialog of another kind) on top goes on
    // once that is answered.
    void OnTerminationSignal();
    // Kept files that an earlier run left (it was ended before anyone
    // answered): told once, with where they are and how to bring their
    // records back.
    void TellKeptEdits();
    // The text of that box for the kept files: where they are, and for each
    // kind what brings its edits back (the records through the workbook
    // import; the code tables', representative names' and evaluation's
    // input by typing it again).
    static QString KeptEditsText(const std::vector<std::filesystem::path>& files);

signals:
    // The frame's close went through (every question was answered): the
    // program ends. It may end in the middle of other work (the close came
    // in the events a long preparation let through), which then goes on to
    // its end unwatched.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Closes the modal forms open over the frame, top first, as their close
    // boxes would; false when one stays open (its user chose to stay), or
    // when a message box or a dialog of another kind waits on top for its
    // answer.
    bool CloseModalForms();

private:
    // Creation steps.
    void PreCreateWindow();
    bool OnCreate();
    void CreateWorkFolders();
    // Takes a folder of this program's own inside "Ch" (held by a lock file
    // beside it while the program runs) and makes it m_strChartDir.
    void CreateChartFolder();
    // At the end: removes this program's chart folder, the folders of
    // programs that ended without removing theirs, and "Ch" itself when no
    // other program on the working folder still runs.
    void RemoveChartFolder();
    void CreateMenusAndToolBar();
    QMenu* CreateSubjectMenu();
    void CreatePanes();
    void StartAgent();
    // Closing steps: tell the agent, then delete the chart-picture folder.
    void DestroyWindow();
    void OnDestroy();

    void OnSubWindowActivated(QMdiSubWindow* window);
    void RunQueuedAfterMessage();
    // Runs a command on the active analysis view when it has a handler.
    bool RouteToActiveView(const char* handler);

    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
    std::unique_ptr<QLockFile> m_pChartFolderLock;
    std::vector<std::pair<int, QAction*>> m_commands;
    // The help menu's first item while an analysis window is active.
    QAction* m_pAnalysisHelpItem = nullptr;
    bool m_bDestroyed = false;
    bool m_bTearingDown = false;  // the destructor runs
    bool m_bEndingFromOutside = false;  // OnTerminationSignal is running its close
    std::deque<std::function<void()>> m_afterMessage;
    std::vector<QString> m_jobEndBoxes;  // waiting for the frame to become active
    bool m_bAfterMessageScheduled = false;
    bool m_bRunningAfterMessage = false;
};

// The one frame; set first thing in OnCreate, so that the panes' views find
// it while the frame is still being created.
extern CMainFrame* g_pMainFrame;
