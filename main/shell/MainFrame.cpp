#include "main/shell/MainFrame.h"

#include "main/shell/CAnalysisView.h"
#include "main/shell/CChartRecordset.h"
#include "main/shell/CMdiClientTabWnd.h"
#include "main/shell/CMessagePaneViews.h"
#include "main/shell/CProgressStatusBar.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/Programs.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/Connection.h"
#include "platform/forms/BlockedCloseBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/html/Engine.h"
#include "platform/win/HandedOffFiles.h"
#include "platform/win/Messages.h"
#include "shared/KeptEdits.h"
#include "shared/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <exception>

CMainFrame* g_pMainFrame = nullptr;

CMainFrame::CMainFrame() {
    FillTextTable();
}

CMainFrame::~CMainFrame() {
    // The views go first, while the frame and their windows are still whole:
    // a view that is destroyed gives its snapshot back, and nothing of the
    // frame may be half gone by then. Each view is deleted before its window,
    // so that no window is asked for its view while it is being destroyed.
    // Windows closed a moment ago, whose deletion is still pending, are no
    // longer listed by the client area but hold their views all the same.
    m_bTearingDown = true;
    if (m_pMdiClient) {
        QList<QPointer<QMdiSubWindow>> windows;
        for (QMdiSubWindow* w : m_pMdiClient->findChildren<QMdiSubWindow*>()) windows << w;
        for (const QPointer<QMdiSubWindow>& w : windows) {
            if (!w) continue;  // went with a window deleted before it
            delete w->widget();
            delete w.data();
        }
    }
    m_arrSnapshots.clear();
    m_nSnapshotCount = m_nCurSnapshot = 0;
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

bool CMainFrame::LoadFrame() {
    PreCreateWindow();
    return OnCreate();
}

void CMainFrame::PreCreateWindow() {
    // The report views show pages: the frame is made for them before it is
    // shown, so that the first one opened does not make it anew (restored
    // from maximised).
    velt::html::readyWindowForPages(this);
    // The data manager, loaded in this process, finds the frame by this name to
    // parent its progress window.
    setObjectName(QString::fromLatin1(velt::kMainWindowClass));
    // Other programs find the frame by this class. When it cannot be
    // registered (a main program of another working folder of the user runs,
    // the runtime folder is refused), this copy works on but hears nothing
    // from the agent or the data manager of another program: the user is told
    // (the reason goes to the log). A second start on this working folder
    // never gets here: it hands over to the running one (SingleInstance.h).
    m_registration = velt::win::registerWindowClass(
        velt::kMainWindowClass,
        [this](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) { return WindowProc(msg, w, l); });
    if (!m_registration)
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_WINDOW_NOT_REGISTERED), orbinal::kAppTitle);
}

bool CMainFrame::OnCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restoreCursor;

    g_pMainFrame = this;
    try {
        m_strWorkDir = QString::fromStdString(velt::workingFolder().string());
    } catch (const std::exception&) {
        return false;
    }
    LoadViewSetting();
    CreateWorkFolders();

    ReadDatabaseFiles();
    RemoveInterruptedSaveAs();
    if (m_nDbState == kFirstStart) {
        RegisterFirstStart();
    } else if (m_nDbState == kFromDsnFile) {
        ConfigDataSource(m_pszDsnAttributes);
    } else {
        OnOpenDatabase();
    }

    // The client area of the analysis windows.
    m_pMdiClient = new QMdiArea(this);
    m_pMdiClient->setObjectName(QStringLiteral("mdiClient"));
    m_wndMdiTabs = new CMdiClientTabWnd(m_pMdiClient, this);
    setCentralWidget(m_wndMdiTabs);
    connect(m_pMdiClient, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    CreateMenusAndToolBar();

    m_wndStatusBar = new CProgressStatusBar(this);
    setStatusBar(m_wndStatusBar);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    CreatePanes();

    setWindowTitle(QStringLiteral("VELT 2"));
    velt::forms::onBlockedCloseBox(this, [this] { OnCloseBoxWhileBlocked(); });
    StartAgent();

    OnMessageWindow();
    m_bCreating = false;
    UpdateCommandUI();
    TellKeptEdits();
    return true;
}

void CMainFrame::CreateWorkFolders() {
    const QDir work(m_strWorkDir);
    struct Folder {
        QString* member;
        const char* name;
    } folders[] = {
        {&m_strChartDir, "Ch"}, {&m_strPfmDir, "PFM"}, {&m_strCpmDir, "CPM"}, {&m_strPalDir, "PAL"},
        {&m_strAmDir, "AM"},    {&m_strFalDir, "FAL"}, {&m_strImlDir, "IML"},
    };
    for (const Folder& f : folders) {
        *f.member = work.filePath(QString::fromLatin1(f.name));
        work.mkpath(*f.member);  // an existing folder is fine; a failure shows later
    }
    m_strChartRootDir = m_strChartDir;
    CreateChartFolder();
}

namespace {
// A lock file that a running program holds: never taken for stale by its age,
// only when its program no longer runs.
std::unique_ptr<QLockFile> ChartFolderLock(const QString& file) {
    auto lock = std::make_unique<QLockFile>(file);
    lock->setStaleLockTime(0);
    return lock;
}
const QString kLockSuffix = QStringLiteral(".lock");
}  // namespace

void CMainFrame::CreateChartFolder() {
    // Several main programs may run on one working folder; each keeps its
    // pictures in a folder of its own, named after the process (and a
    // number, for a second frame in one process or a name left by an ended
    // program whose process id came back).
    static int s_frames = 0;
    const QDir root(m_strChartRootDir);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 100 && !m_pChartFolderLock; ++attempt) {
        const QString name = pid + u'-' + QString::number(++s_frames);
        root.mkpath(QStringLiteral("."));  // another program's end may have removed it meanwhile
        auto lock = ChartFolderLock(root.filePath(name + kLockSuffix));
        if (!lock->tryLock(0)) continue;
        m_pChartFolderLock = std::move(lock);
        m_strChartDir = root.filePath(name);
    }
    // Without a lock (no folder can be made there) the pictures go to "Ch"
    // itself and their writes report the reason.
    root.mkpath(m_strChartDir);
}

void CMainFrame::RemoveChartFolder() {
    if (m_strChartRootDir.isEmpty()) return;
    if (m_strChartDir != m_strChartRootDir) QDir(m_strChartDir).removeRecursively();
    if (m_pChartFolderLock) m_pChartFolderLock->unlock();
    m_pChartFolderLock.reset();
    QDir root(m_strChartRootDir);
    bool othersRun = false;
    const QStringList locks = root.entryList({QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& file : locks) {
        std::unique_ptr<QLockFile> lock = ChartFolderLock(root.filePath(file));
        if (!lock->tryLock(0)) {
            othersRun = true;  // a running program's pictures stay
            continue;
        }
        // Its program ended without removing its folder.
        QDir(root.filePath(file.chopped(kLockSuffix.size()))).removeRecursively();
        lock->unlock();
    }
    if (!othersRun) root.removeRecursively();
}

QString CMainFrame::ReportDir(orbinal::views::ReportFolder folder) const {
    using orbinal::views::ReportFolder;
    switch (folder) {
        case ReportFolder::Pfm:
            return m_strPfmDir;
        case ReportFolder::Cpm:
            return m_strCpmDir;
        case ReportFolder::Pal:
            return m_strPalDir;
        case ReportFolder::Am:
            return m_strAmDir;
        case ReportFolder::Fal:
            return m_strFalDir;
        case ReportFolder::Iml:
            return m_strImlDir;
    }
    return {};
}

void CMainFrame::CreatePanes() {
    m_wndMessagePane = new CSizingTabCtrlBar(this);
    m_wndMessagePane->Create(this, QSize(250, 100), 111111);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndMessagePane);
    m_wndMessagePane->AddView(QStringLiteral("Error"), [](QWidget* p) { return new CErrorMesView(p); });
    m_wndMessagePane->AddView(QStringLiteral("History"), [](QWidget* p) { return new CHistoryMesView(p); });
    m_wndMessagePane->hide();  // shown by OnMessageWindow at the end of the creation

    m_wndLeftPane = new CSizingTabCtrlBar(this);
    m_wndLeftPane->Create(this, QSize(250, 100), 101);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndLeftPane);
    m_wndLeftPane->AddView(TextAt(111), [](QWidget* p) { return new CSubjectView(p); });
    m_wndLeftPane->AddView(TextAt(112), [](QWidget* p) { return new CAnalysisView(p); });
    resizeDocks({m_wndLeftPane}, {250}, Qt::Horizontal);
    resizeDocks({m_wndMessagePane}, {100}, Qt::Vertical);
}

void CMainFrame::StartAgent() {
    // On every start; a second agent ends itself, and a missing one is started
    // again by the requests that need it.
    orbinal::StartSystemProgram(QStringLiteral("veltagent"), QStringLiteral("agent"), m_strWorkDir);
}

bool CMainFrame::CloseModalForms() {
    // Top first: each close may ask (the record editor, the navigator, the
    // code tables about edits not saved) and the user may stay. A box or a
    // dialog of another kind on top waits for its answer: the frame never
    // goes from under it.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* form = qobject_cast<velt::forms::Form*>(modal);
        if (!form) return false;
        if (!form->close() || QApplication::activeModalWidget() == modal) return false;
    }
    return true;
}

void CMainFrame::OnTerminationSignal() {
    if (m_bDestroyed) return;
    if (m_bEndingFromOutside) {
        // A question of the first signal waits; its edits are kept.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
        return;
    }
    m_bEndingFromOutside = true;
    {
        // The edits first; a question of a dialog whose edits could not be
        // kept says so.
        velt::kept::EndFromOutside ending;
        if (QApplication::activeModalWidget())
            OnCloseBoxWhileBlocked();
        else
            close();
        // A message box or a dialog of another kind waits on top (over the
        // frame, or over a dialog that is closing): the end goes on once it
        // is answered, without a second signal.
        if (!m_bDestroyed)
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<velt::forms::Form*>(modal))
                velt::forms::endAgainOnceAnswered(modal);
    }
    m_bEndingFromOutside = false;
}

QString CMainFrame::KeptEditsText(const std::vector<std::filesystem::path>& files) {
    // What each kind of kept file holds, by the title its name carries after
    // the day and time: the records of the record editor and the grid
    // editor come back through the workbook import; the other inputs only
    // by typing them again.
    bool records = false, tables = false, value = false;
    QStringList paths;
    for (const std::filesystem::path& file : files) {
        paths << QString::fromStdString(file.string());
        const QString name = QString::fromStdString(file.filename().string());
        const QString title = name.section(u' ', 1);
        if (title.startsWith(QStringLiteral("개별편집 ")) || title.startsWith(QStringLiteral("일괄편집 ")))
            records = true;
        else if (title.startsWith(QStringLiteral("가치평가 ")))
            value = true;
        else
            tables = true;
    }
    // Short lines, each whole in the box; each file on a line of its own,
    // so that no path breaks inside its name.
    QString text = QStringLiteral("지난번 프로그램이 저장하지 않은 편집을 남긴 채 끝나,\n"
                                  "그 편집을 다음 파일에 보관해 두었습니다:\n") +
                   paths.join(u'\n') + u'\n';
    if (records)
        text += QStringLiteral("특허 자료(\"Sheet1\" 시트)는 주제(J) → Excel 불러오기(I)에서\n"
                               "중복해결방식을 엑셀 데이터 중심으로 하여 다시 넣을 수 있습니다.\n"
                               "삭제하려던 특허의 번호는 \"삭제\" 시트에 있습니다.\n");
    if (tables) text += QStringLiteral("코드와 대표명 입력은 그 이름의 시트에 있습니다.\n");
    if (value)
        text += QStringLiteral("가치평가 입력(\"가치평가\" 시트)은 불러올 수 없어,\n"
                               "파일을 보며 가치평가 프로그램에 다시 입력해야 합니다.\n");
    return text + QStringLiteral("필요 없으면 파일을 지우십시오.");
}

void CMainFrame::TellKeptEdits() {
    const std::vector<std::filesystem::path> files = velt::kept::takeUntoldKept();
    if (files.empty()) return;
    // Titled as the main window is.
    QueueMessageBox(KeptEditsText(files), QStringLiteral("VELT 2"));
}

void CMainFrame::OnCloseBoxWhileBlocked() {
    if (m_bDestroyed) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
        modal->raise();
        modal->activateWindow();
        if (!qobject_cast<velt::forms::Form*>(modal)) return;
    }
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The program ends (a request from outside closes the frame) while a
    // dialog of the data manager is open over it: the dialog closes first,
    // as its close box would, so that nothing it holds goes without a word.
    if (!m_bDestroyed && !CloseModalForms()) {
        event->ignore();
        return;
    }
    if (!m_bDestroyed) {
        // The analysis windows go first, each taking its snapshot with it.
        if (m_pMdiClient) m_pMdiClient->closeAllSubWindows();
        DestroyWindow();
        OnDestroy();
    }
    event->accept();
}

void CMainFrame::DestroyWindow() {
    if (velt::win::HWND agent = velt::win::FindWindow(velt::kAgentWindowClass))
        velt::win::SendMessage(agent, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0);
}

void CMainFrame::OnDestroy() {
    m_bDestroyed = true;
    emit ended();
    // Every dialog's question was answered: what a signal kept is not
    // needed any more.
    velt::kept::forgetKeptThisRun();
    m_afterMessage.clear();
    m_jobEndBoxes.clear();
    m_registration.reset();
    RemoveChartFolder();
    // The workbooks handed to the spreadsheet program in the temporary
    // folder go with the program, unless the user saved over one there.
    velt::win::removeHandedOffFiles();
}
