#include "platform/html/EnginePage.h"

#include "platform/html/FormReport.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace velt::html {

QWebEngineProfile* browserProfile() {
    return QWebEngineProfile::defaultProfile();
}

EnginePage::EnginePage(QObject* parent) : QWebEnginePage(browserProfile(), parent), m_token(newReportToken()) {
    QWebEngineScript script;
    script.setName(QStringLiteral("velt-form-report"));
    script.setSourceCode(formReportScript(m_token));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);

    // A link or form aimed at a new window (target="_blank", window.open)
    // opens in this view: the user stays in the program's own browser, with
    // its session.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { request.openIn(this); });
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A server's redirect continues the navigation already announced.
    if (type != NavigationTypeRedirect) {
        Navigation navigation{url, isMainFrame, m_pairing.takeBody(url, type == NavigationTypeFormSubmitted)};
        emit navigationStarting(navigation);
    }
    return true;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                          const QString& sourceId) {
    if (message.startsWith(m_token)) {
        if (auto report = readFormReport(message, m_token)) m_pairing.addReport(std::move(*report));
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

}  // namespace velt::html
