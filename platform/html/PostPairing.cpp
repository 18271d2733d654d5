/*
 * Holds reports until a form submission claims the newest one for its address; other navigations
 * leave them waiting.
 */
#include "platform/html/PostPairing.h"

#include <utility>

namespace velt::html {

void PostPairing::addReport(FormReport report) {
    // With 16 waiting, the oldest makes room.
    if (m_pending.size() == kMaxPending) m_pending.erase(m_pending.begin());
    m_pending.push_back(std::move(report));
}

std::optional<QByteArray> PostPairing::takeBody(const QUrl& url, bool formSubmission) {
    if (!formSubmission) return std::nullopt;
    const QUrl target = url.adjusted(QUrl::RemoveFragment);
    std::optional<QByteArray> body;
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
        if (it->url.adjusted(QUrl::RemoveFragment) == target) {
            body = std::move(it->body);
            break;
        }
    }
    // Cleared even without a match, so a stale body can't attach to a later submission.
    m_pending.clear();
    return body;
}

}  // namespace velt::html
