#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velt::html {

// A navigation the browser is about to make: a followed link, an address
// given by code or typed, a form submission, a frame's own navigation. It is
// reported once, before the request goes out, and never cancelled.
struct Navigation {
    QUrl url;
    bool mainFrame = true;
    // The body of a POST form submission as the browser posts it
    // (application/x-www-form-urlencoded, in the form's character set).
    // Empty (no value) for every other navigation, GET forms included.
    std::optional<QByteArray> postData;
};

// The end of loading a page of the main frame.
struct LoadResult {
    QUrl url;
    bool ok = false;
    // Why the page could not be loaded ("net::ERR_FILE_NOT_FOUND", ...);
    // empty when ok.
    QString errorText;
};

}  // namespace velt::html
