#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velt::html {

// The engine shows no request bodies, so a script of ours, injected into
// every frame when its document is created, reports each POST form
// submission: the address it posts to and the body as the browser posts it.
// It runs in a world of its own, where the page's scripts can neither see
// nor change it, and writes its report to the console prefixed by a secret
// token, so that a page cannot forge one.
struct FormReport {
    QUrl url;
    QByteArray body;
};

// A new random token for one page.
QString newReportToken();

// The report script for a page whose token is `token`.
QString formReportScript(const QString& token);

// The report in a console message, or nothing when the message is not a
// well-formed report carrying `token`.
std::optional<FormReport> readFormReport(const QString& message, const QString& token);

}  // namespace velt::html
