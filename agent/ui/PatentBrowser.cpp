/*
 * Shows one detail page at a time in a window of its own. Navigate starts a worker thread that
 * fetches the page; the result comes back through the window's event queue to ShowFetched, which
 * hands the text to the browser or, when the fetch failed, sends the browser to the address. The
 * cancel token and the ticket keep an older fetch from showing over a newer one.
 */
#include "agent/ui/PatentBrowser.h"

#include "agent/engine/PageToShow.h"
#include "agent/ui/AgentUi.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlView.h"

#include <QCloseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace velt::agent::ui {

CPatentBrowserFrame::CPatentBrowserFrame() {
    auto* view = new html::HtmlView;
    Init(view, view->page());
}

CPatentBrowserFrame::CPatentBrowserFrame(QWidget* view, html::HtmlPage& page) {
    Init(view, page);
}

CPatentBrowserFrame::~CPatentBrowserFrame() {
    StopFetch();
}

void CPatentBrowserFrame::Init(QWidget* view, html::HtmlPage& page) {
    setObjectName(QStringLiteral("_VELTNOLK_PATENT_BROWSER"));
    setWindowFlags(Qt::Window);
    setWindowTitle(ResText(158));
    resize(800, 600);
    // The page fills the client area whatever its size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(this);
    layout->addWidget(view);
    m_pView = view;
    m_page = &page;
    connect(m_page, &html::HtmlPage::titleChanged, this, &CPatentBrowserFrame::OnTitleChanged);
    connect(m_page, &html::HtmlPage::loadFinished, this, [this] { OnDocumentComplete(); });
}

void CPatentBrowserFrame::Navigate(const std::string& url, const std::string& site) {
    StopFetch();
    // Only after StopFetch has joined the old thread: both fetches use this one token, and
    // resetting it earlier would let the old one run on as if nobody had cancelled it.
    m_cancel.reset();
    // The join does not take back a result already queued: the page of ticket 1 can still arrive
    // when m_ticket is 2, and ShowFetched then drops it.
    const std::uint64_t ticket = ++m_ticket;
    m_fetch = std::thread([this, ticket, url, site] {
        const PageToShow page = FetchPageToShow(url, site, &m_cancel);
        // Queued to the window, which joins this thread before it goes: a
        // window gone meanwhile gets nothing.
        QMetaObject::invokeMethod(
            this, [this, ticket, url, page] { ShowFetched(ticket, url, page); }, Qt::QueuedConnection);
    });
}

void CPatentBrowserFrame::StopFetch() {
    m_cancel.cancel();
    if (m_fetch.joinable()) m_fetch.join();
}

void CPatentBrowserFrame::ShowFetched(std::uint64_t ticket, const std::string& url, const PageToShow& page) {
    // Only the page asked for last.
    if (ticket != m_ticket) return;
    if (page.ok)
        m_page->showPage(QByteArray::fromStdString(page.text), QUrl(QString::fromStdString(page.url)));
    else if (!m_cancel.isCancelled())
        m_page->navigate(QUrl(QString::fromStdString(url)));
}

void CPatentBrowserFrame::OnTitleChanged(const QString& title) {
    setWindowTitle(title);
}

void CPatentBrowserFrame::OnDocumentComplete() {}

void CPatentBrowserFrame::closeEvent(QCloseEvent* event) {
    // Only hidden: the next opened hit shows the same window.
    event->ignore();
    hide();
}

}  // namespace velt::agent::ui
