/*
 * Runs the agent as a hidden window that takes requests as window messages and turns them into
 * searches, imports, job starts and shutdown. Create registers the window class and only then
 * builds the windows and tables; from then on requests come in through WindowProc. While an import
 * runs they are parked, then replayed in order. Two routes lead to OnClose: a direct close, or a
 * shutdown request that first compacts the database on a second thread. The raw global pointers
 * own nothing and are cleared as their objects go.
 */
#include "agent/ui/CMainFrame.h"

#include "agent/engine/AgentSettings.h"
#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/HeldNotes.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "agent/ui/AgentJobDialogs.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CAboutDlg.h"
#include "agent/ui/CJobStateWnd.h"
#include "agent/ui/CReservationDlg.h"
#include "agent/ui/CSystemTray.h"
#include "agent/ui/SearchPages.h"
#include "platform/base/WorkingFolder.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"
#include "shared/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>

#include <fstream>
#include <iterator>

namespace velt::agent::ui {

CJobMangerWnd* g_JobManager = nullptr;
CReservationWnd* g_ReservationWnd = nullptr;
std::string g_strFileImportFolderPath;
CMainFrame* g_pMainFrame = nullptr;
CSearchSiteList* g_pSiteList = nullptr;
CHttpFetchWnd* g_pFetchWnd = nullptr;

AgentGlobals::AgentGlobals() {
    m_jobManager = std::make_unique<CJobMangerWnd>();
    m_reservations = std::make_unique<CReservationWnd>();
    // Set only once both objects exist, so neither constructor can reach the other object through
    // these globals.
    g_JobManager = m_jobManager.get();
    g_ReservationWnd = m_reservations.get();
    g_strFileImportFolderPath.clear();
}

AgentGlobals::~AgentGlobals() {
    // The reverse order: the reservations are written, then the queue ends.
    m_reservations.reset();
    // Cleared after the reset, so the pointer keeps its value while the reservations are being
    // written.
    g_ReservationWnd = nullptr;
    m_jobManager.reset();
    g_JobManager = nullptr;
}

CMainFrame::CMainFrame(AgentGlobals& globals) : QWidget(nullptr, Qt::Window), m_globals(globals) {
    // Never shown: off every screen, at a fixed size.
    setGeometry(10000, 10000, 650, 560);
    setAttribute(Qt::WA_DontShowOnScreen, true);
    // The default goes through the shared database adapter and runs on the compaction thread, not
    // on the thread of the windows.
    m_compactor = [](const std::string& path, const std::string& connect) { g_dbAdapter.CompactDB(path, connect); };
}

CMainFrame::~CMainFrame() {
    // The compaction thread uses this object's members, and destroying a std::thread that is still
    // joinable ends the program, so it is joined before anything is torn down.
    WaitForCompaction();
    // The downloads end before the site list they read goes.
    if (m_globals.m_jobManager) {
        m_globals.m_jobManager->m_queue.Stop();
        // The job manager was given a plain pointer to the job dialogs and one to the search
        // window's target; both are taken back before the owners are reset below.
        m_globals.m_jobManager->SetJobDialogs(nullptr);
    }
    CJobMangerWnd::SetSearchTargetWnd(nullptr);
    m_pFileImportDlg.reset();
    m_pZunoImportDlg.reset();
    m_pPaidSiteBrowser.reset();
    m_pSearchWnd.reset();
    m_pTrayIcon.reset();
    m_pJobDialogs.reset();
    m_pJobStateHost.reset();
    SetAgentSiteList(nullptr);
    g_pSiteList = nullptr;
    m_pSiteList.reset();
    g_pFetchWnd = nullptr;
    m_pFetchWnd.reset();
    // Tested first, so that destroying a window that never reached OnCreate leaves another one's
    // entry alone.
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

bool CMainFrame::Create(std::string* error) {
    setObjectName(QString::fromLatin1(velt::kAgentWindowClass));
    m_registration = velt::win::registerWindowClass(
        velt::kAgentWindowClass,
        [this](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) { return WindowProc(msg, w, l); },
        error);
    if (!m_registration) return false;
    OnCreate();
    return true;
}

void CMainFrame::OnCreate() {
    g_strFileImportFolderPath = ReadFileImportFolderPath();
    setWindowTitle(QString::fromUtf8(kCreateTitle));
    g_pMainFrame = this;

    // The job manager's window: the job-state window, and the dialogs a
    // download asks with about its failed hits.
    CJobMangerWnd& manager = *m_globals.m_jobManager;
    // The host comes before the job dialogs because they are built on its view; the destructor
    // releases them in the opposite order.
    m_pJobStateHost.reset(CreateJobStateWindow(manager));
    m_pJobDialogs = std::make_unique<AgentJobDialogs>(*m_globals.m_reservations, m_pJobStateHost->m_pView);
    manager.SetReservationWnd(m_globals.m_reservations.get());
    manager.SetJobDialogs(m_pJobDialogs.get());

    CreateSiteTable();
    CreateSearchWindow();
    m_pTrayIcon = std::make_unique<CSystemTray>(this);

    m_globals.m_reservations->SetJobManager(&manager);
    m_globals.m_reservations->OnCreate();

    g_engineSearch.CreateFetchWindows();
    g_engineDownload.CreateFetchWindows();
    g_enginePaid.CreateFetchWindows();

    // Hits an earlier run of the agent collected and could not store are
    // stored now, before any new job.
    manager.m_queue.StorePendingJobs();
    // What the last end kept from being shown, now.
    for (const HeldNote& note : TakeHeldNotes()) TellUserLater(note.text, note.buttons);
}

void CMainFrame::CreateSiteTable() {
    try {
        InstallShippedSiteFiles(velt::workingFolder());
    } catch (const std::exception&) {
        // The list below tells which files it cannot read.
    }
    m_pSiteList = std::make_unique<CSearchSiteList>();
    // Set before LoadAll, so that notices about unreadable files reach the user during the load.
    m_pSiteList->SetNoticeHandler([](const std::string& text) { velt::forms::MsgBox(text); });
    m_pSiteList->LoadAll();
    g_pSiteList = m_pSiteList.get();
    SetAgentSiteList(m_pSiteList.get());
    m_pFetchWnd = std::make_unique<CHttpFetchWnd>();
    m_pFetchWnd->Create();
    g_pFetchWnd = m_pFetchWnd.get();
}

// A missing maker and a maker that returns null both leave m_pSearchWnd empty, which the search
// requests test before they use it.
void CMainFrame::CreateSearchWindow() {
    const AgentWindowMakers& makers = AgentWindows();
    if (!makers.searchWnd) return;
    m_pSearchWnd = makers.searchWnd();
    if (m_pSearchWnd) CJobMangerWnd::SetSearchTargetWnd(m_pSearchWnd->GetSearchTarget());
}

void CMainFrame::ShowMissingWindow(const char* name) {
    std::string text = kMissingWindowText;
    velt::text::replaceAll(text, "%s", name);
    velt::forms::MsgBox(text, velt::forms::vbOKOnly | velt::forms::vbInformation);
}

velt::win::LRESULT CMainFrame::WindowProc(velt::win::UINT msg, velt::win::WPARAM wParam, velt::win::LPARAM lParam) {
    // Keeps the low 32 bits as a signed id: 0x100000005 becomes 5, and -1 widened to 64 bits comes
    // back as -1.
    const auto id32 = [](auto v) { return static_cast<std::int32_t>(v); };
    // The end has begun: no request opens anything any more.
    if (m_bClosed) return 0;
    // The listed requests are stored with their parameters and answered 0 at once, so a sender
    // cannot tell a held request from a handled one. WM_CLOSE and WM_COMMAND still pass, and the
    // agent can be closed during an import.
    if (m_nImportDepth > 0) {
        switch (msg) {
        case velt::WM_VELT_AGENT_FREE_SEARCH:
        case velt::WM_VELT_AGENT_PAID_SEARCH:
        case velt::WM_VELT_AGENT_FILE_IMPORT:
        case velt::WM_VELT_AGENT_ZUNO_IMPORT:
        case velt::WM_VELT_AGENT_SHUTDOWN:
        case velt::WM_VELT_AGENT_START_JOB:
            m_heldMessages.push_back({msg, wParam, lParam});
            return 0;
        default:
            break;
        }
    }
    velt::forms::runUserHandler([&] {
        switch (msg) {
        case WM_SYSCOMMAND:
            // The low four bits of this parameter belong to the system and are masked off: 0xF063
            // & 0xFFF0 gives 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) hide();
            break;
        case WM_CLOSE:
            OnClose();
            break;
        case WM_COMMAND:
            OnCommand(wParam);
            break;
        case velt::WM_VELT_AGENT_FREE_SEARCH:
            OnFreeSearch(id32(wParam), id32(lParam));
            break;
        case velt::WM_VELT_AGENT_PAID_SEARCH:
            OnPaidSearch(id32(lParam));
            break;
        case velt::WM_VELT_AGENT_FILE_IMPORT:
            OnSiteSelect(0, id32(wParam), id32(lParam));
            break;
        case velt::WM_VELT_AGENT_ZUNO_IMPORT:
            OnSiteSelect(1, id32(wParam), id32(lParam));
            break;
        case velt::WM_VELT_AGENT_SHUTDOWN:
            OnShutdownRequest();
            break;
        case velt::WM_VELT_AGENT_START_JOB:
            OnStartJob(id32(wParam));
            break;
        default:
            break;
        }
    });
    return 0;
}

bool CMainFrame::OnCommand(velt::win::WPARAM nId) {
    switch (nId) {
    case ID_SHOW_RESULTS_GENERAL:
    case ID_SHOW_RESULTS_FIELD:
        if (m_pSearchWnd) m_pSearchWnd->ShowView(2, -1);
        return true;
    case ID_SHOW_SEARCH_PAGES:
        if (m_pSearchWnd) m_pSearchWnd->ShowView(1, -1);
        return true;
    case ID_TRAY_DBLCLK:
        if (!m_bNoSearchYet && m_pSearchWnd) m_pSearchWnd->ShowForeground();
        return true;
    case ID_SHOW_JOB_STATE:
    case ID_SHOW_JOB_STATE_MENU:
        m_globals.m_jobManager->ShowJobState(true);
        return true;
    case ID_SHOW_RESERVATIONS:
        OnShowReservations();
        return true;
    case ID_APP_EXIT_NOW:
        OnClose();
        return true;
    case ID_APP_ABOUT:
        OnAbout();
        return true;
    case ID_FREE_SEARCH:
        // Goes through WindowProc rather than straight to OnFreeSearch, so that an import holds it
        // like a request from outside. The job is the last one searched or started, 0 before the
        // first.
        WindowProc(velt::WM_VELT_AGENT_FREE_SEARCH, static_cast<velt::win::WPARAM>(m_nCurrentJobId), 0);
        return true;
    case ID_FILE_CONVERT:
        WindowProc(velt::WM_VELT_AGENT_FILE_IMPORT, 1, 1);
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnFreeSearch(std::int32_t nJobId, std::int32_t nSubjectId) {
    m_nCurrentJobId = nJobId;
    if (!m_pSearchWnd) {
        ShowMissingWindow(kSearchWndName);
        return;
    }
    m_pSearchWnd->ShowView(1, -1);
    CJobMangerWnd::SetSearchTarget(nJobId, nSubjectId);
    m_bNoSearchYet = false;
}

void CMainFrame::OnPaidSearch(std::int32_t nSubjectId) {
    const AgentWindowMakers& makers = AgentWindows();
    // A maker is needed only until the browser exists, as later requests reuse it. The maker can
    // still return null, hence the second test below.
    if (!m_pPaidSiteBrowser && !makers.paidSiteBrowser) {
        ShowMissingWindow(kPaidSiteBrowserName);
        return;
    }
    // Without the paid site the browser would open on no page, its buttons
    // disabled for good: say what is missing and where it goes instead.
    if (const std::string missing = PaidSiteMissingText(); !missing.empty()) {
        velt::forms::MsgBox(missing, velt::forms::vbExclamation);
        return;
    }
    if (!m_pPaidSiteBrowser) m_pPaidSiteBrowser = makers.paidSiteBrowser();
    if (!m_pPaidSiteBrowser) {
        ShowMissingWindow(kPaidSiteBrowserName);
        return;
    }
    m_pPaidSiteBrowser->SetSubjectId(nSubjectId);
    m_pPaidSiteBrowser->ShowBrowser(true);
}

// mine and other refer to the members themselves. Mode 0 destroys m_pZunoImportDlg, any other mode
// m_pFileImportDlg; an existing dialog of the wanted mode is kept and only gets the new target.
void CMainFrame::OnSiteSelect(int nMode, std::int32_t nJobId, std::int32_t nSubjectId) {
    // The two modes exclude each other.
    std::unique_ptr<ISiteSelectDlg>& mine = nMode == 0 ? m_pFileImportDlg : m_pZunoImportDlg;
    std::unique_ptr<ISiteSelectDlg>& other = nMode == 0 ? m_pZunoImportDlg : m_pFileImportDlg;
    other.reset();
    if (!mine) {
        const AgentWindowMakers& makers = AgentWindows();
        if (makers.siteSelectDlg) mine = makers.siteSelectDlg(nMode);
    }
    if (!mine) {
        ShowMissingWindow(kSiteSelectDlgName);
        return;
    }
    mine->SetTarget(nJobId, nSubjectId);
    mine->ShowRaised();
}

void CMainFrame::OnStartJob(std::int32_t nJobId) {
    m_nCurrentJobId = nJobId;
    if (!m_pSearchWnd) {
        ShowMissingWindow(kSearchWndName);
        return;
    }
    std::int32_t subjectId = 0;
    std::string description;
    if (g_dbAdapter.GetJobInfo(nJobId, subjectId, description)) {
        CJobMangerWnd::SetSearchTarget(nJobId, subjectId);
        m_pSearchWnd->SetJobText(description);
    }
    m_pSearchWnd->ShowView(1, -1);
    m_bNoSearchYet = false;
}

void CMainFrame::OnShowReservations() {
    CReservationDlg dialog(*m_globals.m_reservations);
    velt::forms::RunModal(dialog);
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog;
    velt::forms::RunModal(dialog);
}

void CMainFrame::OnShutdownRequest() {
    if (m_globals.m_jobManager->IsBusy() || m_globals.m_reservations->GetCount() > 0) return;
    // One compaction at a time: requests while one waits or runs are ignored.
    bool expected = false;
    // Nothing sets the flag back, so one window starts at most one compaction.
    if (!m_bCompacting.compare_exchange_strong(expected, true)) return;
    // A main program started again meanwhile starts an agent of its own.
    GiveUpWindowClass();
    if (m_compactThread.joinable()) m_compactThread.join();
    m_compactThread = std::thread([this] { CompactAndClose(); });
}

// The bytes of the file are used untrimmed, so it has to hold the path and nothing else, not even
// a line end. Without a working folder the bare name is returned, which is relative to the current
// directory.
std::string CMainFrame::CompactionPath() {
    std::filesystem::path folder;
    try {
        folder = velt::workingFolder();
    } catch (const std::exception&) {
        return kDefaultDatabase;
    }
    std::ifstream in(folder / "Veltpath.dat", std::ios::binary);
    std::string path;
    if (in) path.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (path.empty()) return (folder / kDefaultDatabase).string();
    return path;
}

// Runs on the compaction thread. OnClose touches widgets, which Qt allows only on the GUI thread,
// so it is queued there; it follows even when no compactor is set.
void CMainFrame::CompactAndClose() {
    std::this_thread::sleep_for(m_compactDelay);
    const std::string connect = ";pwd=" + DatabasePassword();
    if (m_compactor) m_compactor(CompactionPath(), connect);
    QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
}

void CMainFrame::WaitForCompaction() {
    if (m_compactThread.joinable()) m_compactThread.join();
}

// A null m_registration marks that this has run, so the call from OnClose after a shutdown request
// does nothing. The agent's class is released even if the ending class could not be had.
void CMainFrame::GiveUpWindowClass() {
    if (!m_registration) return;
    // The ending class first: a new agent finds one of the two throughout.
    m_endingRegistration = velt::win::registerWindowClass(
        velt::kEndingAgentWindowClass,
        [](velt::win::UINT, velt::win::WPARAM, velt::win::LPARAM) { return velt::win::LRESULT(0); });
    m_registration.reset();
}

void CMainFrame::OnClose() {
    if (m_bClosed) return;
    // Set first, because ending the dialogs lets their callers go on and may lead back here. From
    // now on WindowProc drops each message, replayed ones included.
    m_bClosed = true;
    GiveUpWindowClass();
    WriteFileImportFolderPath(g_strFileImportFolderPath);
    // No job asks anything any more, none starts, and the running one stops.
    if (m_pJobDialogs) m_pJobDialogs->SetEnding();
    if (m_globals.m_jobManager) m_globals.m_jobManager->m_queue.BeginStop();
    CloseAllWindows();
    if (m_onClosed) m_onClosed();
}

void CMainFrame::CloseAllWindows() {
    // Modal dialogs end as their Escape ends them (the callers go on as after
    // a cancel), the innermost first; a dialog that does not end stops this
    // walk, and the walk below hides it.
    while (QWidget* active = QApplication::activeModalWidget()) {
        // reject() may destroy the dialog, so the guarded pointer, null once its object is gone,
        // is tested before each later use. The break stops an endless loop on a widget that stays
        // the active modal one.
        const QPointer<QWidget> modal(active);
        if (auto* dialog = qobject_cast<QDialog*>(active)) dialog->reject();
        if (modal && modal->isVisible()) modal->hide();
        if (modal && QApplication::activeModalWidget() == modal.data()) break;
    }
    // Every other window, whatever its close box would do (most only hide,
    // and one that refuses to close must not keep the agent alive).
    std::vector<QPointer<QWidget>> windows;
    // Copied into guarded pointers first, since ending one window can destroy another in the list.
    for (QWidget* widget : QApplication::topLevelWidgets()) windows.emplace_back(widget);
    for (const QPointer<QWidget>& widget : windows) {
        if (!widget || !widget->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget.data())) dialog->reject();
        if (widget && widget->isVisible()) widget->hide();
    }
}

// Imports may nest: with two running the depth is 2, the first EndImport brings it to 1 and
// returns, the second to 0 and replays the requests. Each BeginImport needs its EndImport, or they
// stay held.
void CMainFrame::BeginImport() {
    if (m_nImportDepth++ == 0 && m_pJobStateHost) m_pJobStateHost->setEnabled(false);
}

void CMainFrame::EndImport() {
    // The test for 0 comes first, so a surplus call cannot take the depth below zero.
    if (m_nImportDepth == 0 || --m_nImportDepth > 0) return;
    if (m_pJobStateHost) m_pJobStateHost->setEnabled(true);
    // The held requests run in their order once this handler has returned.
    std::vector<HeldMessage> held;
    // Emptied before the replay: if a replayed request starts a new import, WindowProc holds the
    // remaining ones again, in their order.
    held.swap(m_heldMessages);
    for (const HeldMessage& m : held)
        QMetaObject::invokeMethod(this, [this, m] { WindowProc(m.msg, m.wParam, m.lParam); }, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The window never closes by its close box: it only hides.
    event->ignore();
    hide();
}

}  // namespace velt::agent::ui
