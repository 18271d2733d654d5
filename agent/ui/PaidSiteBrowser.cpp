/*
 * Runs a browser window for one paid search site and offers its search results for download. The
 * frame holds the form view, which owns the controls and the browser logic; that logic watches the
 * page's navigations and reports back through OnCommand. A posted log-in is repeated in the
 * program's own session, and a posted search is fetched again there and its result list read. Only
 * a search with hits enables the two buttons, which hand the chosen range, the search address and
 * the stored result page to the job manager or the reservation box.
 */
#include "agent/ui/PaidSiteBrowser.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/CSiteQuery.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/CReservationDlg.h"
#include "agent/ui/ResultListView.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/html/Engine.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlView.h"
#include "platform/net/Session.h"
#include "platform/text/AsciiText.h"
#include "platform/win/Registry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace velt::agent::ui {

namespace {

// Init opens this site, and OnBeforeNavigate2 acts on posted forms only while it is the current
// one.
constexpr const char* kPaidSite = "DELPHION";

// Sizes below these are ignored by the frame and the form view.
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 400;
// The controls' band at the top and where the browser starts below it.
constexpr int kBandHeight = 60;
constexpr int kBrowserTop = 80;

// Gives null both when there is no site list and when the name is not in it, so callers need a
// single check.
const CSearchSite* FindSite(const std::string& name) {
    const CSearchSiteList* sites = AgentSiteList();
    return sites ? sites->FindSite(name) : nullptr;
}

// The status line's text of a session status code; null for codes it
// does not show.
const char* StatusText(int nCode) {
    // The codes are the net::Stage values that FetchInSession passes on as plain numbers.
    // OnCommand tries its own command ids first, so an id equal to one of these codes would hide
    // that text.
    switch (nCode) {
        case 30: return "검색 요청중";
        case 31: return "Request Sent";
        case 40: return "응답 수신중";
        case 41: return "응답 수신";
        case 50: return "Closing Connection";
        case 51: return "Connection Closed";
        case 70: return "연결 종료중";
        case 100: return "Request Complete";
        default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- session replies

SessionReply SessionReplyOf(const net::Response& response) {
    // Nothing was received in this case, so the text is just the marker of the failure, or empty
    // when the address itself could not be opened.
    if (!response.opened) {
        switch (response.error.kind) {
            case net::ErrorKind::Timeout: return {CHttpFetchWnd::kTimeout, false};
            case net::ErrorKind::Cancelled: return {CHttpFetchWnd::kCanceled, false};
            case net::ErrorKind::CannotOpenAddress: return {std::string(), false};
            default: return {CHttpFetchWnd::kError, false};
        }
    }
    // A reply that broke off keeps what had arrived, with the marker added at the end: "abc" cut
    // short by a cancel becomes "abc" followed by kCanceled. Here a timeout gets kError, unlike
    // one before the opening.
    if (response.ok()) return {response.body, true};
    return {response.body +
                (response.error.kind == net::ErrorKind::Cancelled ? CHttpFetchWnd::kCanceled : CHttpFetchWnd::kError),
            false};
}

// ---------------------------------------------------------------- the agent's downloads

std::int32_t CPaidSiteDownloads::GetJobID(std::int32_t nSubjectId) {
    return CJobMangerWnd::GetJobID(nSubjectId);
}

void CPaidSiteDownloads::QueueJob(std::int32_t nJobId, std::int32_t nSubjectId,
                                  const std::vector<std::string>& siteNames,
                                  const std::vector<std::string>& urlTemplates,
                                  const std::vector<CDownloadRequest>& requests, const std::string& strLoginUrl) {
    // A manager set on this object goes before the program's global one. With neither, the request
    // is dropped without a message.
    CJobMangerWnd* manager = m_pManager ? m_pManager : g_JobManager;
    if (!manager) return;
    manager->AddReservedJob(nJobId, nSubjectId, siteNames, urlTemplates, requests, strLoginUrl);
    manager->ShowJobState(true);
}

void CPaidSiteDownloads::Reserve(std::int32_t nJobId, std::int32_t nSubjectId,
                                 const std::vector<std::string>& siteNames,
                                 const std::vector<std::string>& urlTemplates,
                                 const std::vector<CDownloadRequest>& requests) {
    // Chosen in the same way as the manager in QueueJob: the object's own first, then the global
    // one, else nothing happens.
    CReservationWnd* reservations = m_pReservations ? m_pReservations : g_ReservationWnd;
    if (!reservations) return;
    CReservationDlg dialog(*reservations, nJobId, nSubjectId, siteNames, urlTemplates, requests, nullptr);
    // Returns only when the box is closed, so the caller's vectors outlive the dialog that was
    // given them.
    forms::RunModal(dialog);
}

// ---------------------------------------------------------------- browser logic

COmbrenBrowserView::COmbrenBrowserView(html::HtmlPage& page, COmbrenBrowserFView& formView)
    : m_page(page), m_formView(formView) {
    // One session serves the log-in and the searches after it, so that the site sees them as
    // belonging together.
    net::SessionOptions options;
    options.userAgent = "VELT";
    options.connectTimeout = FetchSettingMs(CHttpFetchWnd::kConnectTimeoutSetting, CHttpFetchWnd::kDefaultConnectTimeout);
    // The user-interface thread waits for the reply: a server that never
    // answers must not hold it for good.
    options.totalTimeout = FetchSettingMs(CHttpFetchWnd::kWatchdogSetting, CHttpFetchWnd::kDefaultWatchdog);
    m_pSession = std::make_unique<net::Session>(options);

    // The form view, not this object, is the context of these connections, yet the handlers use
    // `this`. Qt will not cut them when this object goes, so they are kept for the destructor to
    // do it.
    m_connections = {
        QObject::connect(&m_page, &html::HtmlPage::beforeNavigate, &m_formView,
                         [this](const html::Navigation& navigation) { OnBeforeNavigate2(navigation); }),
        QObject::connect(&m_page, &html::HtmlPage::loadFinished, &m_formView,
                         [this](const html::LoadResult&) { OnNavigateComplete2(); }),
        QObject::connect(&m_page, &html::HtmlPage::titleChanged, &m_formView,
                         [this](const QString& title) { OnTitleChange(title); }),
    };
}

COmbrenBrowserView::~COmbrenBrowserView() {
    for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
}

CSearchEngine& COmbrenBrowserView::Engine() const {
    return m_pEngine ? *m_pEngine : g_enginePaid;
}

// An object set from outside is used if there is one. Otherwise the default is made at the first
// call and kept for the later ones.
IPaidSiteDownloads& COmbrenBrowserView::Downloads() {
    if (m_pDownloads) return *m_pDownloads;
    if (!m_pAgentDownloads) m_pAgentDownloads = std::make_unique<CPaidSiteDownloads>();
    return *m_pAgentDownloads;
}

// The name is stored even if the site is unknown or has no home page; then no page is loaded. The
// address comes from the site's quick search rule.
void COmbrenBrowserView::SetSite(const std::string& strSiteName) {
    m_strSiteName = strSiteName;
    const CSearchSite* site = FindSite(strSiteName);
    if (!site) return;
    const std::string& home = site->GetRuleQuick().Values().m_strHomePageUrl;
    if (!home.empty()) m_page.navigate(QUrl(QString::fromStdString(home)));
}

SessionReply COmbrenBrowserView::FetchInSession(const std::string& url) {
    net::RequestOptions request;
    // The stages are reported while get() is still running, so the status line follows the request
    // although this thread is busy with it.
    request.onStatus = [this](net::Stage stage) { m_formView.OnCommand(static_cast<int>(stage)); };
    return SessionReplyOf(m_pSession->get(url, request));
}

// Runs however the load ended, so the animation also stops after a failed one.
void COmbrenBrowserView::OnNavigateComplete2() {
    m_formView.OnCommand(ID_ANIMATION_STOP);
}

void COmbrenBrowserView::OnTitleChange(const QString& title) {
    m_formView.OnBrowserTitle(title);
}

// Looks at each navigation before it starts and picks out the posted forms; nothing here cancels
// it, so the page carries on by itself. A form with a password field counts as the log-in, one
// containing "-l" as a search, and after any other the last search is no longer offered.
void COmbrenBrowserView::OnBeforeNavigate2(const html::Navigation& navigation) {
    // Only the main frame's loads end the animation, so only they start it.
    if (navigation.mainFrame) m_formView.OnCommand(ID_ANIMATION_START);
    if (!navigation.postData) return;
    std::string data = navigation.postData->toStdString();
    while (!data.empty() && text::isAsciiSpace(data.back())) data.pop_back();
    // Line ends after the data have been cut off by now, so "a=1\r\n" sent to "/find" gives
    // "/find?a=1", and a form of blanks alone is ignored.
    if (data.empty()) return;
    // The form's fields become the query of a GET request.
    std::string url = navigation.url.toEncoded().toStdString() + "?" + data;
    if (m_strSiteName != kPaidSite) return;

    // Tested before the search mark, so a form that has both is handled as a log-in.
    if (data.find("password=") != std::string::npos) {
        // Kept because QueueDownload gives it to the job along with the requests. It is stored
        // before the fetch and stays even when the fetch fails.
        m_strLoginUrl = url;
        const SessionReply reply = m_loginFetch ? m_loginFetch(url) : FetchInSession(url);
        if (!reply.ok) forms::MsgBox(LoadResString(152));
        return;
    }
    if (data.find("-l") != std::string::npos) {
        RepeatSearch(std::move(url));
        return;
    }
    // The user has moved on to another form. The flag makes QueueDownload and ReserveDownload
    // refuse, and the command greys their buttons.
    m_bSearchReady = false;
    m_formView.OnCommand(ID_DOWNLOAD_DISABLE);
}

// Fetches the user's search again in the program's own session to learn how many hits it has. The
// result page is kept, as BuildDownload reads it again, and the success or failure sets
// m_bSearchReady and the buttons together.
void COmbrenBrowserView::RepeatSearch(std::string url) {
    constexpr std::string_view kType = "ft_type=";
    // Everything after the first "ft_type=" goes, the later fields included:
    // "/find?a=1&ft_type=x&b=2" becomes "/find?a=1&ft_type=". An address without it stays whole.
    if (const std::size_t at = url.find(kType); at != std::string::npos) url.resize(at + kType.size());
    m_strSearchUrl = url;
    CSearchEngine& engine = Engine();
    m_strResultPage = engine.FetchUrl(url, m_pSession.get(), CSearchEngine::SiteCodePage(m_strSiteName));
    int total = 0;
    CSearchEngine::Texts numbers, titles, links;
    engine.FetchResultList(m_strSiteName, m_strResultPage, total, numbers, titles, &links);
    m_nTotalHits = total;
    // At least one hit is needed; GetRange uses this total as the end of the range when all hits
    // are wanted.
    if (m_nTotalHits >= 1) {
        m_bSearchReady = true;
        m_formView.OnCommand(ID_DOWNLOAD_ENABLE);
        return;
    }
    m_bSearchReady = false;
    forms::MsgBox(LoadResString(153));
    m_formView.OnCommand(ID_DOWNLOAD_DISABLE);
}

// Fills the three lists with one entry each, which belong together by index. The texts come from
// the page stored by RepeatSearch, so no request is sent, but a search must have succeeded before.
void COmbrenBrowserView::BuildDownload(int nFrom, int nTo, std::vector<std::string>& names,
                                       std::vector<std::string>& templates, std::vector<CDownloadRequest>& requests) {
    const CSearchSite* site = FindSite(m_strSiteName);
    // An unknown site gives 0 here instead of stopping the download.
    const std::int32_t perPage = site ? site->GetRuleList().Values().m_nNumPerPage : 0;
    CDownloadRequest request;
    request.m_nDownloadType = CDownloadRequest::kDownloadRange;
    request.m_nDetailNumType = CDownloadRequest::kDetailByList;
    request.m_nFromIndex = nFrom;
    request.m_nToIndex = nTo;
    request.m_pSiteQuery = std::make_unique<CSiteQuery>(perPage);
    CSiteQuery& query = *request.m_pSiteQuery;
    query.m_strCurDbName = m_strSiteName;
    query.m_strCurQuery = m_strSearchUrl;
    query.m_nPage = 1;
    query.m_nSearchType = 0;
    int total = 0;
    // The return value is the number of entries on this one page, while `total` receives the
    // number of hits of the whole search.
    query.m_nCount =
        Engine().FetchResultList(m_strSiteName, m_strResultPage, total, query.m_pNumbers, query.m_pTitles, &query.m_pLinks);
    query.m_nTotal = total;
    names = {m_strSiteName};
    // The first link of the page serves as the pattern for the others; with no links an empty text
    // is passed.
    templates = {CSearchResultListView::MakeLinkTemplate(m_strSiteName, true,
                                                         query.m_pLinks.empty() ? std::string() : query.m_pLinks[0])};
    requests.clear();
    // Moved, because the request owns its site query through a pointer. `query` and `request` must
    // not be used after this line.
    requests.push_back(std::move(request));
}

void COmbrenBrowserView::QueueDownload(int nFrom, int nTo) {
    // Checked here too and not only through the greyed buttons, since the stored page and address
    // may belong to a search that no longer counts.
    if (!m_bSearchReady) return;
    std::vector<std::string> names, templates;
    std::vector<CDownloadRequest> requests;
    BuildDownload(nFrom, nTo, names, templates, requests);
    IPaidSiteDownloads& downloads = Downloads();
    const std::int32_t jobId = downloads.GetJobID(m_nSubjectId);
    downloads.QueueJob(jobId, m_nSubjectId, names, templates, requests, m_strLoginUrl);
}

// Takes the same steps as QueueDownload, but the result goes to the reservation box instead of
// straight to the job manager.
void COmbrenBrowserView::ReserveDownload(int nFrom, int nTo) {
    if (!m_bSearchReady) return;
    std::vector<std::string> names, templates;
    std::vector<CDownloadRequest> requests;
    BuildDownload(nFrom, nTo, names, templates, requests);
    IPaidSiteDownloads& downloads = Downloads();
    const std::int32_t jobId = downloads.GetJobID(m_nSubjectId);
    // No log-in address goes into a reservation.
    m_formView.setEnabled(false);
    // The box is opened without a parent window, so the form view is disabled by hand around this
    // call. Reserve comes back only when the box has been closed.
    downloads.Reserve(jobId, m_nSubjectId, names, templates, requests);
    m_formView.setEnabled(true);
}

// ---------------------------------------------------------------- animation

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    // Eight frames of 100 ms make one round in 0.8 seconds.
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        m_nFrame = (m_nFrame + 1) % 8;
        update();
    });
}

// Goes on from the current frame, so a second start during a load does not throw the dots back to
// the beginning; only Stop does that.
void CBusyAnimation::Play() {
    m_timer->start();
}

void CBusyAnimation::Stop() {
    m_timer->stop();
    m_nFrame = 0;
    update();
}

bool CBusyAnimation::IsPlaying() const {
    return m_timer->isActive();
}

void CBusyAnimation::paintEvent(QPaintEvent*) {
    // Eight dots on a circle; while playing, a bright dot runs round with a
    // fading tail. Stopped, all dots are alike.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 4.0;
    const double dot = std::max(2.0, radius / 3.5);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Sine for x and minus cosine for y put dot 0 at the top and count clockwise: dot 2 is at
        // the right, dot 4 at the bottom.
        const double angle = i * M_PI / 4.0;
        const QPointF at(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
        int shade = 200;
        // The dot numbered m_nFrame gets 60, and each step behind it adds 30. In frame 2, dot 2
        // has 60, dot 1 has 90 and dot 3, just ahead, has 270. The added 8 keeps the left side of
        // % from going negative.
        if (IsPlaying()) shade = 60 + 30 * ((m_nFrame - i + 8) % 8);
        // The limit is needed because a shade of 270 would give a blue of 310, above the 255 that
        // QColor accepts.
        painter.setBrush(QColor(shade / 3, shade / 2 + 40, std::min(255, shade + 40)));
        painter.drawEllipse(at, dot, dot);
    }
}

// ---------------------------------------------------------------- form view

COmbrenBrowserFView::COmbrenBrowserFView(QWidget* parent) : QWidget(parent) {
    // Made without a parent, since Init puts it under this widget, which then deletes it. The
    // cookies must be shared before Init, which already starts loading the site.
    auto* view = new html::HtmlView;
    // The browser's log-in is the session of the agent's own requests.
    html::shareCookiesWithJar();
    Init(view, view->page());
}

COmbrenBrowserFView::COmbrenBrowserFView(QWidget* browser, html::HtmlPage& page, QWidget* parent) : QWidget(parent) {
    // Uses a browser and page made by the caller. The widget is still put under this one in Init
    // and so is deleted with it.
    Init(browser, page);
}

COmbrenBrowserFView::~COmbrenBrowserFView() {
    // Done here, before the QWidget destructor removes the child widgets, so the page's signals
    // are cut off while the controls they act on still exist.
    delete m_pBrowserView;
}

// The order matters. Loading a page calls OnCommand, which uses the buttons, the status line and
// the animation, so all of them are made first, and SetSite, which starts the first load, comes
// last. Layout needs m_pBrowser to be set.
void COmbrenBrowserFView::Init(QWidget* browser, html::HtmlPage& page) {
    setObjectName(QStringLiteral("COmbrenBrowserFView"));
    setFont(AgentDialogFont());
    resize(800, 600);

    m_frame = new QGroupBox(this);
    m_mannerBox = new QGroupBox(ResText(169), this);
    m_radioAll = new QRadioButton(ResText(161), m_mannerBox);
    m_radioRange = new QRadioButton(ResText(163), m_mannerBox);
    // Lets digits through and also an empty field, but sets no limit to the length or value.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    m_editFrom = new QLineEdit(m_mannerBox);
    m_editFrom->setValidator(digits);
    m_tilde = new QLabel(QStringLiteral("~"), m_mannerBox);
    m_editTo = new QLineEdit(m_mannerBox);
    m_editTo->setValidator(digits);
    m_btnDownload = new QPushButton(ResText(173), this);
    m_btnReserve = new QPushButton(ResText(191), this);
    m_status = new QLabel(this);
    m_animation = new CBusyAnimation(this);
    m_btnDownload->setEnabled(false);
    m_btnReserve->setEnabled(false);

    QObject::connect(m_radioAll, &QRadioButton::clicked, this, [this] { OnRadioAll(); });
    QObject::connect(m_radioRange, &QRadioButton::clicked, this, [this] { OnRadioRange(); });
    QObject::connect(m_btnDownload, &QPushButton::clicked, this, [this] { OnDownload(); });
    QObject::connect(m_btnReserve, &QPushButton::clicked, this, [this] { OnReserve(); });

    m_pBrowser = browser;
    browser->setParent(this);
    m_pBrowserView = new COmbrenBrowserView(page, *this);
    Layout();
    browser->show();
    m_pBrowserView->SetSite(kPaidSite);
}

// Places everything by hand from the current size. Inside the manner box `x` runs along the row
// and ends as the width of the box; outside it `left` runs on from the box's right edge, so a
// longer caption pushes what follows to the right.
void COmbrenBrowserFView::Layout() {
    const int w = width();
    const int h = height();
    m_frame->setGeometry(10, 0, w - 20, kBandHeight);

    // The manner box: its two radios, then the range edits.
    const int edit = std::max(56, m_editFrom->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    const int line = std::max(20, m_editFrom->sizeHint().height());
    int x = 10;
    const int row = 18;
    m_radioAll->setGeometry(x, row, m_radioAll->sizeHint().width(), line);
    x += m_radioAll->width() + 8;
    m_radioRange->setGeometry(x, row, m_radioRange->sizeHint().width(), line);
    x += m_radioRange->width() + 6;
    m_editFrom->setGeometry(x, row, edit, line);
    x += edit + 4;
    m_tilde->setGeometry(x, row, m_tilde->sizeHint().width(), line);
    x += m_tilde->width() + 4;
    m_editTo->setGeometry(x, row, edit, line);
    x += edit + 10;
    m_mannerBox->setGeometry(20, 4, x, row + line + 8);

    // The buttons beside it, the status line up to the animation.
    int left = m_mannerBox->geometry().right() + 12;
    const int buttonHeight = std::max(26, m_btnDownload->sizeHint().height());
    // Centres the buttons in the band and moves them 2 pixels down: a height of 26 gives (60 - 26)
    // / 2 + 2 = 19.
    const int top = (kBandHeight - buttonHeight) / 2 + 2;
    for (QPushButton* button : {m_btnDownload, m_btnReserve}) {
        const int width = std::max(80, button->sizeHint().width() + 12);
        button->setGeometry(left, top, width, buttonHeight);
        left += width + 6;
    }
    const QRect r = m_frame->geometry();
    m_animation->setGeometry(r.right() - 50, r.top() + 15, 40, r.height() - 25);
    left += 6;
    // The status line takes what is left before the animation. With wide captions that can be less
    // than nothing, so the width stops at 0.
    m_status->setGeometry(left, top, std::max(0, m_animation->x() - 10 - left), buttonHeight);

    m_pBrowser->setGeometry(0, kBrowserTop, w, std::max(0, h - kBrowserTop));
}

void COmbrenBrowserFView::resizeEvent(QResizeEvent* event) {
    // Too small a size changes nothing.
    if (event->size().width() < kMinWidth || event->size().height() < kMinHeight) return;
    Layout();
}

void COmbrenBrowserFView::SetSubjectId(std::int32_t nSubjectId) {
    if (m_pBrowserView) m_pBrowserView->SetSubjectId(nSubjectId);
}

// The one way in which the browser logic changes the controls. Command ids switch the buttons or
// the animation; other numbers are taken as session stages, and one without a text leaves the
// status line as it was.
void COmbrenBrowserFView::OnCommand(int nCommand) {
    switch (nCommand) {
        case ID_DOWNLOAD_ENABLE:
        case ID_DOWNLOAD_DISABLE:
            m_btnDownload->setEnabled(nCommand == ID_DOWNLOAD_ENABLE);
            m_btnReserve->setEnabled(nCommand == ID_DOWNLOAD_ENABLE);
            return;
        case ID_ANIMATION_START:
            m_animation->Play();
            return;
        case ID_ANIMATION_STOP:
            m_animation->Stop();
            return;
        default:
            break;
    }
    if (const char* text = StatusText(nCommand)) {
        m_status->setText(QString::fromUtf8(text));
        // The fetch holds this thread: show the state now.
        m_status->repaint();
    }
}

void COmbrenBrowserFView::OnBrowserTitle(const QString& title) {
    // The frame sets the sink only after this view has been built, so a title that came earlier
    // would be dropped.
    if (m_titleSink) m_titleSink(title);
}

void COmbrenBrowserFView::OnRadioAll() {
    // 1 stands for all hits and 2 for a range, and GetRange goes by this number, not by the radio
    // buttons.
    m_nDownloadManner = 1;
    m_editFrom->setEnabled(false);
    m_editTo->setEnabled(false);
}

void COmbrenBrowserFView::OnRadioRange() {
    m_nDownloadManner = 2;
    m_editFrom->setEnabled(true);
    m_editTo->setEnabled(true);
}

// Gives false, and the buttons then do nothing, when neither manner is chosen or when all hits are
// wanted but the last search had none. The two numbers are not to be used in that case.
bool COmbrenBrowserFView::GetRange(int& nFrom, int& nTo) const {
    if (m_nDownloadManner == 1) {
        if (!m_pBrowserView || m_pBrowserView->m_nTotalHits < 1) return false;
        nFrom = 1;
        nTo = m_pBrowserView->m_nTotalHits;
        return true;
    }
    if (m_nDownloadManner == 2) {
        // As typed: the job decides what it can download.
        nFrom = text::parseLeadingInt(m_editFrom->text().toStdString());
        nTo = text::parseLeadingInt(m_editTo->text().toStdString());
        return true;
    }
    return false;
}

void COmbrenBrowserFView::OnDownload() {
    int from = 0, to = 0;
    if (GetRange(from, to)) m_pBrowserView->QueueDownload(from, to);
}

void COmbrenBrowserFView::OnReserve() {
    int from = 0, to = 0;
    if (GetRange(from, to)) m_pBrowserView->ReserveDownload(from, to);
}

// ---------------------------------------------------------------- frame

COmbrenBrowserWnd::COmbrenBrowserWnd() {
    // The frame is the parent, so Qt deletes the form view with it and the destructor has nothing
    // to do. Init uses the view and must follow.
    m_pFormView = new COmbrenBrowserFView(this);
    Init();
}

COmbrenBrowserWnd::COmbrenBrowserWnd(QWidget* browser, html::HtmlPage& page) {
    m_pFormView = new COmbrenBrowserFView(browser, page, this);
    Init();
}

COmbrenBrowserWnd::~COmbrenBrowserWnd() = default;

void COmbrenBrowserWnd::Init() {
    setObjectName(QStringLiteral("_VELTNOLK_COmbrenBrowserWnd"));
    // A popup window without sizing frame or maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ResText(184));
    // The handler keeps `this`, which holds because the form view is a child of the frame and goes
    // with it.
    m_pFormView->SetTitleSink([this](const QString& title) { OnBrowserTitle(title); });
    resize(800, 600);
    m_pFormView->setGeometry(rect());
    CentreOnDesktop(this);
}

void COmbrenBrowserWnd::SetSubjectId(std::int32_t nSubjectId) {
    m_pFormView->SetSubjectId(nSubjectId);
}

// Only shows or hides the window. Nothing is loaded again, so the page is as the user left it.
void COmbrenBrowserWnd::ShowBrowser(bool bShow) {
    if (!bShow) {
        hide();
        return;
    }
    m_pFormView->show();
    RaiseWindow(this);
}

void COmbrenBrowserWnd::resizeEvent(QResizeEvent* event) {
    // Below the smallest size the form view keeps its last geometry, and its controls are not
    // squeezed together.
    if (event->size().width() < kMinWidth || event->size().height() < kMinHeight) return;
    m_pFormView->setGeometry(rect());
}

void COmbrenBrowserWnd::closeEvent(QCloseEvent* event) {
    // Only hidden: the page, the log-in and the last search stay.
    event->ignore();
    hide();
}

}  // namespace velt::agent::ui
