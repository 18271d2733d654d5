#include "agent/ui/PatentBrowser.h"

#include "agent/ui/AgentUi.h"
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

CPatentBrowserFrame::~CPatentBrowserFrame() = default;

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

void CPatentBrowserFrame::Navigate(const std::string& url) {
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
