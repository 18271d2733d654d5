#pragma once
#include "platform/html/Navigation.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace velt::html {

// What the code that writes pages or reacts to them sees of a browser view:
// navigation, scripts and the browser's events. It names no engine, so that
// views and browser logic are tested against FakeHtmlPage; HtmlView gives
// the real one.
//
// Everything runs on the GUI thread. Signals are raised in the order the
// browser does things: beforeNavigate for a navigation, then titleChanged
// and loadFinished of the page it leads to. A handler may call back into the
// page (navigate, runScript) and may open a modal dialog: signals are never
// raised from inside the engine's own callbacks.
class HtmlPage : public QObject {
    Q_OBJECT
public:
    using ScriptResult = std::function<void(const QVariant& result)>;

    explicit HtmlPage(QObject* parent = nullptr) : QObject(parent) {}
    ~HtmlPage() override = default;

    // Starts loading an address (http, https or file) in the main frame.
    virtual void navigate(const QUrl& url) = 0;
    // Loads a page file and everything its relative links reach. The path may
    // be relative to the current folder; any size of page is fine.
    void openFile(const QString& path);

    // Shows a page whose text the caller has already decoded (UTF-8), as the
    // page of `address`: its relative links, pictures and scripts resolve
    // against the address, and whatever charset the text declares, the
    // browser reads it as UTF-8. For a page fetched and decoded by the
    // program, so that the browser shows the same text the program read.
    // Any size of page is fine.
    virtual void showPage(const QByteArray& utf8Html, const QUrl& address) = 0;

    // Runs a script in the page's own context (it sees the page's variables
    // and functions). `done`, if given, receives the value of the script's
    // last expression (null when the script failed or gave nothing that
    // converts); it is not called when the page goes away first.
    virtual void runScript(const QString& script, ScriptResult done = {}) = 0;

    // The address and title of the page shown (empty before the first load).
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

signals:
    void beforeNavigate(const velt::html::Navigation& navigation);
    void titleChanged(const QString& title);
    void loadFinished(const velt::html::LoadResult& result);
};

}  // namespace velt::html
