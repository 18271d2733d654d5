#pragma once
// The paid-site browser: the user logs in and searches on the paid service's
// own pages in an embedded browser; the browser logic watches the form
// submissions, repeats the log-in and the search with the agent's own HTTP
// client (in the same cookie session), learns how many hits there are, and
// turns all hits or a range into a download job or a reservation.
//
// Three classes: the frame COmbrenBrowserWnd holds the form view
// COmbrenBrowserFView (the download controls, the status line, an animation
// and the browser below them), which makes the browser logic
// COmbrenBrowserView over the browser's page. The logic talks to the page
// only through html::HtmlPage, so tests drive it with a fake page.

#include "agent/engine/CDownloadRequest.h"
#include "agent/ui/AgentWindows.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace velt::html {
class HtmlPage;
struct Navigation;
}  // namespace velt::html

namespace velt::net {
class Session;
struct Response;
}  // namespace velt::net

namespace velt::agent {
class CJobMangerWnd;
class CReservationWnd;
class CSearchEngine;
}  // namespace velt::agent

namespace velt::agent::ui {

class COmbrenBrowserFView;

// Commands of the browser logic to its form view, and of the form view to
// its frame; the status codes of the view's session (30 ... 100) go the
// same way.
inline constexpr int ID_BROWSER_TITLE = 10000;
inline constexpr int ID_DOWNLOAD_ENABLE = 15001;
inline constexpr int ID_DOWNLOAD_DISABLE = 15002;
inline constexpr int ID_ANIMATION_START = 16001;
inline constexpr int ID_ANIMATION_STOP = 16002;

// The answer of a fetch through the view's own session: the text the caller
// sees (the body; "timeout", "canceled" or "error" when the address could
// not be opened, the empty text when it is no address we open; "canceled" or
// "error" after the part of the body that came before a failure), and
// whether the request went through. A reply with an empty body went
// through.
struct SessionReply {
    std::string text;
    bool ok = false;
};
SessionReply SessionReplyOf(const net::Response& response);

// Where the browser's downloads go: new job ids, the job queue and the
// reservations. CPaidSiteDownloads is the agent's; tests record.
class IPaidSiteDownloads {
public:
    virtual ~IPaidSiteDownloads() = default;
    virtual std::int32_t GetJobID(std::int32_t nSubjectId) = 0;
    // Queues the download with the log-in address and shows the job-state
    // window.
    virtual void QueueJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                          const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests,
                          const std::string& strLoginUrl) = 0;
    // Runs the reservation dialog in new mode, modally.
    virtual void Reserve(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                         const std::vector<std::string>& urlTemplates,
                         const std::vector<CDownloadRequest>& requests) = 0;
};

// The agent's: the job manager and reservations given, else the agent's
// own (g_JobManager, g_ReservationWnd); nothing happens without them.
class CPaidSiteDownloads final : public IPaidSiteDownloads {
public:
    explicit CPaidSiteDownloads(CJobMangerWnd* pManager = nullptr, CReservationWnd* pReservations = nullptr)
        : m_pManager(pManager), m_pReservations(pReservations) {}
    std::int32_t GetJobID(std::int32_t nSubjectId) override;
    void QueueJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                  const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests,
                  const std::string& strLoginUrl) override;
    void Reserve(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                 const std::vector<std::string>& urlTemplates, const std::vector<CDownloadRequest>& requests) override;

private:
    CJobMangerWnd* m_pManager;
    CReservationWnd* m_pReservations;
};

// The browser logic. Everything runs on the user-interface thread; the
// repeated log-in and search block it while they run.
class COmbrenBrowserView {
public:
    COmbrenBrowserView(html::HtmlPage& page, COmbrenBrowserFView& formView);
    ~COmbrenBrowserView();
    COmbrenBrowserView(const COmbrenBrowserView&) = delete;
    COmbrenBrowserView& operator=(const COmbrenBrowserView&) = delete;

    // Stores the site and opens the home page of its quick search rule.
    void SetSite(const std::string& strSiteName);
    void SetSubjectId(std::int32_t nSubjectId) { m_nSubjectId = nSubjectId; }

    // Fetches an address through the view's own session, the form view's
    // status line following it. Only http and https addresses are opened;
    // redirects between the two are followed.
    SessionReply FetchInSession(const std::string& url);

    // All hits or a range (from, to as given) into a download job, or into a
    // reservation; nothing while no search is ready.
    void QueueDownload(int nFrom, int nTo);
    void ReserveDownload(int nFrom, int nTo);

    // The browser's events.
    void OnBeforeNavigate2(const html::Navigation& navigation);
    void OnNavigateComplete2();
    void OnTitleChange(const QString& title);

    // Tests: the engine that fetches and parses the repeated search
    // (g_enginePaid unless set), where downloads go (the agent's job manager
    // and reservations unless set), and the fetch of the repeated log-in.
    void SetEngine(CSearchEngine* pEngine) { m_pEngine = pEngine; }
    void SetDownloads(IPaidSiteDownloads* pDownloads) { m_pDownloads = pDownloads; }
    void SetLoginFetch(std::function<SessionReply(const std::string&)> fetch) { m_loginFetch = std::move(fetch); }
    html::HtmlPage& GetPage() { return m_page; }

    std::int32_t m_nTotalHits = 0;
    std::string m_strSiteName;
    std::unique_ptr<net::Session> m_pSession;
    bool m_bSearchReady = false;
    std::string m_strSearchUrl;
    std::string m_strResultPage;
    // Holds the password: kept in memory only, never logged or shown.
    std::string m_strLoginUrl;
    std::int32_t m_nSubjectId = 0;

private:
    CSearchEngine& Engine() const;
    IPaidSiteDownloads& Downloads();
    void RepeatSearch(std::string url);
    // The request, names and templates of a download of hits from .. to.
    void BuildDownload(int nFrom, int nTo, std::vector<std::string>& names, std::vector<std::string>& templates,
                       std::vector<CDownloadRequest>& requests);

    html::HtmlPage& m_page;
    COmbrenBrowserFView& m_formView;
    CSearchEngine* m_pEngine = nullptr;
    IPaidSiteDownloads* m_pDownloads = nullptr;
    std::unique_ptr<IPaidSiteDownloads> m_pAgentDownloads;
    std::function<SessionReply(const std::string&)> m_loginFetch;
    std::vector<QMetaObject::Connection> m_connections;
};

// The small animation that runs while the browser loads a page.
class CBusyAnimation : public QWidget {
public:
    explicit CBusyAnimation(QWidget* parent = nullptr);
    // Plays endlessly / stops (still shown).
    void Play();
    void Stop();
    bool IsPlaying() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_nFrame = 0;
};

// The form view: the download controls above the browser.
class COmbrenBrowserFView : public QWidget {
public:
    static constexpr int IDC_FRAME = 1082;
    static constexpr int IDC_MANNER = 1074;
    static constexpr int IDC_ALL = 1025;
    static constexpr int IDC_RANGE = 1026;
    static constexpr int IDC_FROM = 1027;
    static constexpr int IDC_TO = 1028;
    static constexpr int IDC_DOWNLOAD = 1036;
    static constexpr int IDC_RESERVE = 1032;
    static constexpr int IDC_STATUS = 1056;

    // With the embedded browser (its cookies kept in step with the agent's
    // own requests).
    explicit COmbrenBrowserFView(QWidget* parent = nullptr);
    // With a view of the caller's over `page` (tests: a fake page).
    COmbrenBrowserFView(QWidget* browser, html::HtmlPage& page, QWidget* parent = nullptr);
    ~COmbrenBrowserFView() override;

    void SetSubjectId(std::int32_t nSubjectId);
    // The commands of the browser logic and the session's status codes.
    void OnCommand(int nCommand);
    void OnBrowserTitle(const QString& title);
    // Where the title goes (the frame).
    void SetTitleSink(std::function<void(const QString&)> sink) { m_titleSink = std::move(sink); }

    void OnRadioAll();
    void OnRadioRange();
    void OnDownload();
    void OnReserve();

    // The range the buttons act on; false in manner 0 or manner 1 without hits.
    bool GetRange(int& nFrom, int& nTo) const;

    COmbrenBrowserView* m_pBrowserView = nullptr;
    QWidget* m_pBrowser = nullptr;
    int m_nDownloadManner = 0;

    QGroupBox* m_frame = nullptr;       // 1082
    QGroupBox* m_mannerBox = nullptr;   // 1074
    QRadioButton* m_radioAll = nullptr;
    QRadioButton* m_radioRange = nullptr;
    QLineEdit* m_editFrom = nullptr;
    QLabel* m_tilde = nullptr;
    QLineEdit* m_editTo = nullptr;
    QPushButton* m_btnDownload = nullptr;
    QPushButton* m_btnReserve = nullptr;
    QLabel* m_status = nullptr;
    CBusyAnimation* m_animation = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init(QWidget* browser, html::HtmlPage& page);
    void Layout();

    std::function<void(const QString&)> m_titleSink;
};

// The frame: a popup window of 800 x 600 pixels holding the form view.
class COmbrenBrowserWnd : public QWidget, public IPaidSiteBrowser {
public:
    // With the embedded browser.
    COmbrenBrowserWnd();
    // With a view of the caller's over `page` (tests).
    COmbrenBrowserWnd(QWidget* browser, html::HtmlPage& page);
    ~COmbrenBrowserWnd() override;

    void SetSubjectId(std::int32_t nSubjectId) override;
    void ShowBrowser(bool bShow) override;
    // The page's title reaches the frame and changes nothing.
    void OnBrowserTitle(const QString&) {}

    COmbrenBrowserFView* m_pFormView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Init();
};

}  // namespace velt::agent::ui
