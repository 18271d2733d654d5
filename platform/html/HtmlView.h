#pragma once
#include "platform/html/HtmlPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineView;

namespace velt::html {

class EnginePage;
class ViewPage;

// The browser view: shows a page file written by a report view, or a live
// site, in a widget that fills its parent as it is laid out. All views share
// one engine and one in-memory profile (cookies included: browserCookies()).
// Code that writes or reacts to pages talks to page() only.
//
// The first view starts the engine (Chromium's processes, about a second);
// call prepareEngine() at the start of main(). GUI thread only.
class HtmlView : public QWidget {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);
    ~HtmlView() override;

    HtmlPage& page();

    // Shorthands for page().openFile() and page().navigate().
    void openFile(const QString& path);
    void navigate(const QUrl& url);

    // Printing of the page shown. `done` receives whether the job succeeded.
    // One print job at a time per view: a second one before the first is done
    // fails at once. `printer` is configured by the caller (a print dialog, or
    // PDF output) and must live until `done` is called.
    using PrintDone = std::function<void(bool ok)>;
    void print(QPrinter* printer, PrintDone done = {});
    void printToPdf(const QString& filePath, PrintDone done = {});

    QSize sizeHint() const override;

private:
    void finishPrint(bool ok);

    QWebEngineView* m_view = nullptr;
    EnginePage* m_engine = nullptr;
    ViewPage* m_page = nullptr;
    PrintDone m_printDone;
    bool m_printing = false;
};

}  // namespace velt::html
