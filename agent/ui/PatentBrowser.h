#pragma once
// The patent browser: the agent's own small browser window in which a hit
// of the result list is read. One window serves every hit; closing it only
// hides it.

#include <QWidget>

#include <string>

namespace velt::html {
class HtmlPage;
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

    void Navigate(const std::string& url);
    // The page's title changed (10000) / the document finished (10001).
    void OnTitleChanged(const QString& title);
    void OnDocumentComplete();

    QWidget* m_pView = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Init(QWidget* view, html::HtmlPage& page);
    html::HtmlPage* m_page = nullptr;
};

}  // namespace velt::agent::ui
