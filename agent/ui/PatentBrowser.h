#pragma once
// The patent browser: the agent's own small browser window in which a hit
// of the result list is read. One window serves every hit; closing it only
// hides it.

#include "platform/net/CancelToken.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <thread>

namespace velt::html {
class HtmlPage;
}

namespace velt::agent {
struct PageToShow;
}

namespace velt::agent::ui {

class CPatentBrowserFrame : public QWidget {
    Q_OBJECT
public:
    // With the embedded browser.
    CPatentBrowserFrame();
    // With a view of the caller's over `page` (tests: a fake page).
    CPatentBrowserFrame(QWidget* view, html::HtmlPage& page);
    ~CPatentBrowserFrame() override;

    // Shows the detail page at `url` of `site`. The page is fetched and
    // decoded as a download of the site decodes it (FetchPageToShow) and
    // handed to the browser as text, so that the browser shows what the
    // agent stores: the browser's own reading of a page in CP949 labelled
    // EUC-KR, or of one that declares nothing, loses the syllables beyond
    // EUC-KR. When no page comes (a failed fetch, an error status), the
    // browser goes to the address itself. A second call replaces the first.
    void Navigate(const std::string& url, const std::string& site);
    // The page's title changed (10000) / the document finished (10001).
    void OnTitleChanged(const QString& title);
    void OnDocumentComplete();

    QWidget* m_pView = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Init(QWidget* view, html::HtmlPage& page);
    void StopFetch();
    void ShowFetched(std::uint64_t ticket, const std::string& url, const PageToShow& page);

    html::HtmlPage* m_page = nullptr;
    // The fetch of the page asked for last, on a thread of its own; the
    // window joins it before the next one and when it goes.
    std::thread m_fetch;
    net::CancelToken m_cancel;
    std::uint64_t m_ticket = 0;
};

}  // namespace velt::agent::ui
