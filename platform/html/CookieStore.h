#pragma once
#include <QNetworkCookie>
#include <QObject>
#include <QUrl>

namespace velt::html {

// The browser's cookies, as the code that keeps another cookie jar in step
// with them sees them: what the browser adds or drops is reported, and
// cookies can be set in or deleted. browserCookies() (Engine.h) gives the
// store of the browser every view uses; tests of the jar's side use
// FakeCookieStore.
//
// Domains follow the browser's convention: a cookie sent to the hosts under
// its domain too (one set with a Domain attribute) has a domain with a
// leading dot (".example.com"); a cookie for one host alone has the plain
// host name ("example.com"). To set a host-only cookie in, leave its domain
// empty and give the host as `origin`.
//
// GUI thread only. Every change is reported, including those made through
// setCookie and deleteCookie themselves (they come back as cookieAdded and
// cookieRemoved once the browser has stored them), so a jar that copies what
// it is told must ignore a cookie it already holds. A cookie replaced by one
// of the same name, domain and path is reported as removed, then added.
class CookieStore : public QObject {
    Q_OBJECT
public:
    explicit CookieStore(QObject* parent = nullptr) : QObject(parent) {}
    ~CookieStore() override = default;

    // Stores a cookie, as if a response from `origin` had set it. A cookie
    // without a domain is bound to the host of `origin` alone; `origin` may
    // be empty when the cookie names its domain.
    virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin = {}) = 0;
    // Deletes the cookie with the same name, domain and path.
    virtual void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin = {}) = 0;

signals:
    void cookieAdded(const QNetworkCookie& cookie);
    void cookieRemoved(const QNetworkCookie& cookie);
};

}  // namespace velt::html
