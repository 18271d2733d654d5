#pragma once
// Inside the html layer only: the engine's page with our hooks.
#include "platform/html/Navigation.h"
#include "platform/html/PostPairing.h"

#include <QWebEnginePage>

class QWebEngineProfile;

namespace velt::html {

// The profile every page uses (the engine's default one, kept in memory).
QWebEngineProfile* browserProfile();

// A page that announces every navigation it is about to make, carrying the
// body of a POST form submission (from the report script it injects into
// every frame), follows requests for a new window in itself, and keeps the
// report script's console messages out of the log.
class EnginePage final : public QWebEnginePage {
    Q_OBJECT
public:
    explicit EnginePage(QObject* parent = nullptr);

signals:
    // Raised from inside the engine's navigation callback: receivers must
    // not block or open dialogs (HtmlView queues it on).
    void navigationStarting(const velt::html::Navigation& navigation);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override;

private:
    QString m_token;
    PostPairing m_pairing;
};

}  // namespace velt::html
