#pragma once
#include "platform/html/CookieStore.h"

#include <QList>

namespace velt::html {

// A CookieStore without a browser, for tests of a jar kept in step with it.
// Like the browser's, it reports every change, its own setCookie and
// deleteCookie included; simulateSetByPage plays a page or a response that
// sets a cookie.
class FakeCookieStore final : public CookieStore {
public:
    using CookieStore::CookieStore;

    void setCookie(const QNetworkCookie& cookie, const QUrl& origin = {}) override {
        QNetworkCookie stored = cookie;
        if (stored.domain().isEmpty()) stored.setDomain(origin.host());
        if (stored.path().isEmpty()) stored.setPath(QStringLiteral("/"));
        removeSame(stored);
        m_cookies.append(stored);
        emit cookieAdded(stored);
    }
    void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin = {}) override {
        QNetworkCookie key = cookie;
        if (key.domain().isEmpty()) key.setDomain(origin.host());
        if (key.path().isEmpty()) key.setPath(QStringLiteral("/"));
        removeSame(key);
    }
    void simulateSetByPage(const QNetworkCookie& cookie, const QUrl& origin) { setCookie(cookie, origin); }

    const QList<QNetworkCookie>& cookies() const { return m_cookies; }

private:
    void removeSame(const QNetworkCookie& key) {
        for (qsizetype i = m_cookies.size() - 1; i >= 0; --i) {
            if (m_cookies[i].hasSameIdentifier(key)) {
                const QNetworkCookie removed = m_cookies.takeAt(i);
                emit cookieRemoved(removed);
            }
        }
    }

    QList<QNetworkCookie> m_cookies;
};

}  // namespace velt::html
