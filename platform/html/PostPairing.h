#pragma once
#include "platform/html/FormReport.h"

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <vector>

namespace velt::html {

// Pairs the report script's reports with the navigations the engine makes,
// so that a POST form submission reaches the browser logic as one navigation
// that carries its body. A report comes in just before the navigation of its
// submission (the engine keeps that order); a report whose navigation never
// comes (the page cancelled it) is dropped at the next form submission.
class PostPairing {
public:
    void addReport(FormReport report);

    // The body posted by the navigation to `url` that the engine is about to
    // make, when it is a form submission with a report; nothing otherwise.
    // A form submission takes the latest report to its address (a fragment
    // aside) and drops every other one.
    std::optional<QByteArray> takeBody(const QUrl& url, bool formSubmission);

private:
    static constexpr size_t kMaxPending = 16;
    std::vector<FormReport> m_pending;
};

}  // namespace velt::html
