#include "platform/html/HtmlView.h"

#include "platform/html/Engine.h"
#include "platform/html/EnginePage.h"
#include "platform/html/PageText.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <deque>
#include <memory>
#include <utility>

namespace velt::html {

// The HtmlPage of a view, over its engine page. Navigations are announced
// from the engine's own callback, where a receiver must not open a dialog or
// wait for the network (as the browser logic may); they are queued and
// raised from the event loop, always before the title and the end of the
// load they lead to.
class ViewPage final : public HtmlPage {
public:
    ViewPage(EnginePage* engine, QObject* parent) : HtmlPage(parent), m_engine(engine) {
        connect(engine, &EnginePage::navigationStarting, this, [this](const Navigation& navigation) {
            m_queued.push_back(navigation);
            QMetaObject::invokeMethod(this, &ViewPage::raiseQueued, Qt::QueuedConnection);
        });
        connect(engine, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
            raiseQueued();
            emit titleChanged(title);
        });
        connect(engine, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
            raiseQueued();
            const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            QString error;
            if (!ok) error = info.errorString().isEmpty() ? QStringLiteral("stopped") : info.errorString();
            emit loadFinished(LoadResult{info.url(), ok, error});
        });
    }

    void navigate(const QUrl& url) override {
        m_pageFile.reset();
        setRemoteFromFile(false);
        m_engine->load(url);
    }

    void showPage(const QByteArray& utf8Html, const QUrl& address) override {
        // Inline, the address is the page's own: its links, pictures and
        // scripts work as on the site. The engine takes no inline page
        // beyond 2 MB; a bigger one goes through a file that names the
        // address as its base.
        if (fitsInline(utf8Html)) {
            m_pageFile.reset();
            setRemoteFromFile(false);
            m_engine->setContent(utf8Html, QStringLiteral("text/html;charset=UTF-8"), address);
            return;
        }
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velt-page-XXXXXX.html"));
        if (!file->open() || file->write(pageFileBytes(utf8Html, address)) < 0 || !file->flush()) {
            // No room for the file: the browser reads the site itself.
            navigate(address);
            return;
        }
        file->close();
        const QUrl local = QUrl::fromLocalFile(file->fileName());
        m_pageFile = std::move(file);
        // The file stands for a page of the site: its links and pictures go
        // there. Only such a file gets this; the program's own report files
        // never do.
        setRemoteFromFile(true);
        m_engine->load(local);
    }

    void runScript(const QString& script, ScriptResult done) override {
        if (!done) {
            m_engine->runJavaScript(script, QWebEngineScript::MainWorld);
            return;
        }
        QPointer<ViewPage> alive(this);
        m_engine->runJavaScript(script, QWebEngineScript::MainWorld, [alive, done](const QVariant& result) {
            if (alive) done(result);
        });
    }

    QUrl url() const override { return m_engine->url(); }
    QString title() const override { return m_engine->title(); }

private:
    void setRemoteFromFile(bool allowed) {
        m_engine->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, allowed);
    }

    void raiseQueued() {
        while (!m_queued.empty()) {
            const Navigation navigation = std::move(m_queued.front());
            m_queued.pop_front();
            emit beforeNavigate(navigation);
        }
    }

    EnginePage* m_engine;
    std::deque<Navigation> m_queued;
    // The file of the page shown from one (showPage), removed with the next
    // page.
    std::unique_ptr<QTemporaryFile> m_pageFile;
};

HtmlView::HtmlView(QWidget* parent) : QWidget(parent) {
    prepareEngine();
    m_engine = new EnginePage(this);
    m_page = new ViewPage(m_engine, this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_engine);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_view, &QWebEngineView::printFinished, this, &HtmlView::finishPrint);
    connect(m_engine, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool ok) { finishPrint(ok); });
}

HtmlView::~HtmlView() {
    // The engine wants its view gone before its page.
    delete m_view;
    delete m_page;
    delete m_engine;
}

HtmlPage& HtmlView::page() {
    return *m_page;
}

void HtmlView::openFile(const QString& path) {
    m_page->openFile(path);
}

void HtmlView::navigate(const QUrl& url) {
    m_page->navigate(url);
}

void HtmlView::print(QPrinter* printer, PrintDone done) {
    if (m_printing || !printer) {
        if (done) done(false);
        return;
    }
    m_printing = true;
    m_printDone = std::move(done);
    m_view->print(printer);
}

void HtmlView::printToPdf(const QString& filePath, PrintDone done) {
    if (m_printing) {
        if (done) done(false);
        return;
    }
    m_printing = true;
    m_printDone = std::move(done);
    m_engine->printToPdf(filePath);
}

void HtmlView::finishPrint(bool ok) {
    if (!m_printing) return;
    m_printing = false;
    if (auto done = std::exchange(m_printDone, {})) done(ok);
}

QSize HtmlView::sizeHint() const {
    return m_view->sizeHint();
}

}  // namespace velt::html
