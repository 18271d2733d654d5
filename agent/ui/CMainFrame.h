#pragma once
// The agent's main window: never shown, found by other programs as
// VELT2_AGENT_. It answers the main program's requests, owns the agent's
// long-lived windows and ends the agent, directly or after compacting the
// database when the main program closes.

#include "agent/ui/AgentWindows.h"
#include "platform/win/Messages.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velt::agent {
class CHttpFetchWnd;
class CJobMangerWnd;
class CReservationWnd;
class CSearchSiteList;
}  // namespace velt::agent

namespace velt::agent::ui {

class AgentJobDialogs;
class CJobStateHostWnd;
class CSystemTray;

// The agent's long-lived objects, built in this order when the program
// starts and destroyed in the reverse order when it ends (the engines and
// the database adapter are the engine's own globals): the job manager with
// its queue and worker, the reservations (whose end writes
// reservation.sav), the file-import folder.
struct AgentGlobals {
    AgentGlobals();
    ~AgentGlobals();
    AgentGlobals(const AgentGlobals&) = delete;
    AgentGlobals& operator=(const AgentGlobals&) = delete;

    std::unique_ptr<CJobMangerWnd> m_jobManager;
    std::unique_ptr<CReservationWnd> m_reservations;
};

extern CJobMangerWnd* g_JobManager;
extern CReservationWnd* g_ReservationWnd;
extern std::string g_strFileImportFolderPath;

class CMainFrame;
extern CMainFrame* g_pMainFrame;
extern CSearchSiteList* g_pSiteList;
extern CHttpFetchWnd* g_pFetchWnd;

class CMainFrame : public QWidget {
public:
    // Commands between the agent's windows.
    static constexpr velt::win::WPARAM ID_SHOW_RESULTS_GENERAL = 5001;
    static constexpr velt::win::WPARAM ID_SHOW_RESULTS_FIELD = 5002;
    static constexpr velt::win::WPARAM ID_SHOW_SEARCH_PAGES = 5003;
    static constexpr velt::win::WPARAM ID_TRAY_DBLCLK = 70000;
    // Menu commands.
    static constexpr velt::win::WPARAM ID_FREE_SEARCH = 32777;
    static constexpr velt::win::WPARAM ID_SHOW_JOB_STATE_MENU = 32778;
    static constexpr velt::win::WPARAM ID_APP_EXIT_NOW = 32780;
    static constexpr velt::win::WPARAM ID_FILE_CONVERT = 32783;
    static constexpr velt::win::WPARAM ID_SHOW_JOB_STATE = 32784;
    static constexpr velt::win::WPARAM ID_SHOW_RESERVATIONS = 32787;
    static constexpr velt::win::WPARAM ID_APP_ABOUT = 57664;
    // Window messages handled besides the agent's own.
    static constexpr velt::win::UINT WM_CLOSE = 0x0010;
    static constexpr velt::win::UINT WM_COMMAND = 0x0111;
    static constexpr velt::win::UINT WM_SYSCOMMAND = 0x0112;
    static constexpr velt::win::WPARAM SC_CLOSE = 0xF060;

    static constexpr const char* kCreateTitle = "VELTAGENT 2.0";
    // The database file when Veltpath.dat is missing or empty.
    static constexpr const char* kDefaultDatabase = "velt21.db";

    explicit CMainFrame(AgentGlobals& globals);
    ~CMainFrame() override;

    // Registers VELT2_AGENT_ and creates the agent's windows. False when the
    // class cannot be registered (another agent holds it); the reason goes
    // to *error.
    bool Create(std::string* error = nullptr);

    // Every message of the window class; 0 for each one handled.
    velt::win::LRESULT WindowProc(velt::win::UINT msg, velt::win::WPARAM wParam, velt::win::LPARAM lParam);
    // The commands of the agent's windows and menus; false for others.
    bool OnCommand(velt::win::WPARAM nId);

    // WM_VELT_AGENT_SHUTDOWN: refused while a download is listed or a
    // reservation waits; otherwise, once, compact-and-close starts, and the
    // window class goes at once (GiveUpWindowClass).
    void OnShutdownRequest();
    // Ends the agent, whatever windows are open: gives up the window class,
    // writes the folder setting,
    // stops the queue taking jobs and cancels the running download, ends
    // every modal dialog as its Escape does, hides every window and calls
    // the closed handler (which ends the event loops). The reservations are
    // written when AgentGlobals goes.
    void OnClose();

    // While an import runs the main program's requests (searches, imports,
    // the shutdown) wait: they run, in their order, when it has ended. The
    // job-state window is disabled meanwhile.
    void BeginImport();
    void EndImport();
    bool IsImportRunning() const { return m_nImportDepth > 0; }

    // What ends the agent (the program quits its event loop).
    void SetClosedHandler(std::function<void()> handler) { m_onClosed = std::move(handler); }
    // Tests: the wait before compaction and the compaction itself.
    void SetCompactDelay(std::chrono::milliseconds delay) { m_compactDelay = delay; }
    void SetCompactor(std::function<void(const std::string& path, const std::string& connect)> compactor) {
        m_compactor = std::move(compactor);
    }
    // The compaction thread has ended (tests).
    void WaitForCompaction();

    // The end has begun: the agent's window class goes (a new main
    // program's agent start then starts an agent that runs, rather than
    // find this one, which is about to end), and the class of an ending
    // agent is held in its place (kEndingAgentWindowClass). Once only.
    void GiveUpWindowClass();
    // The ending agent's class, for the program to hold until its last
    // write is done (null when the end never began or it could not be had).
    std::unique_ptr<velt::win::WindowClassRegistration> TakeEndingRegistration() {
        return std::move(m_endingRegistration);
    }

    // The database path of the compaction: the whole of Veltpath.dat in the
    // working folder, else velt21.db there.
    static std::string CompactionPath();

    CJobStateHostWnd* GetJobStateHost() const { return m_pJobStateHost.get(); }
    CSystemTray* GetTrayIcon() const { return m_pTrayIcon.get(); }

    std::unique_ptr<ISearchWnd> m_pSearchWnd;
    std::unique_ptr<CSystemTray> m_pTrayIcon;
    std::unique_ptr<IPaidSiteBrowser> m_pPaidSiteBrowser;
    std::unique_ptr<ISiteSelectDlg> m_pFileImportDlg;
    std::unique_ptr<ISiteSelectDlg> m_pZunoImportDlg;
    std::int32_t m_nCurrentJobId = 0;
    bool m_bNoSearchYet = true;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();
    void CreateSiteTable();
    void CreateSearchWindow();
    void OnFreeSearch(std::int32_t nJobId, std::int32_t nSubjectId);
    void OnPaidSearch(std::int32_t nSubjectId);
    void OnSiteSelect(int nMode, std::int32_t nJobId, std::int32_t nSubjectId);
    void OnStartJob(std::int32_t nJobId);
    void OnShowReservations();
    void OnAbout();
    void CompactAndClose();
    void CloseAllWindows();
    static void ShowMissingWindow(const char* name);

    AgentGlobals& m_globals;
    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
    std::unique_ptr<velt::win::WindowClassRegistration> m_endingRegistration;
    std::unique_ptr<CJobStateHostWnd> m_pJobStateHost;
    std::unique_ptr<AgentJobDialogs> m_pJobDialogs;
    std::unique_ptr<CSearchSiteList> m_pSiteList;
    std::unique_ptr<CHttpFetchWnd> m_pFetchWnd;
    std::function<void()> m_onClosed;
    std::chrono::milliseconds m_compactDelay{2000};
    std::function<void(const std::string&, const std::string&)> m_compactor;
    std::atomic<bool> m_bCompacting{false};
    std::thread m_compactThread;
    bool m_bClosed = false;
    struct HeldMessage {
        velt::win::UINT msg;
        velt::win::WPARAM wParam;
        velt::win::LPARAM lParam;
    };
    int m_nImportDepth = 0;
    std::vector<HeldMessage> m_heldMessages;
};

}  // namespace velt::agent::ui
