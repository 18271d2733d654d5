#pragma once
#include "platform/html/CookieStore.h"

#include <QObject>

#include <map>
#include <string>
#include <tuple>

namespace velt::net {
struct Cookie;
}

namespace velt::html {

// Keeps the browser's cookie store and the process's cookie jar of
// platform/net in step both ways, so that a session the user opens in the
// browser is the one the program's own requests carry on, and a session the
// program's requests open reaches the browser:
// - every cookie the browser adds or drops is copied into the jar or
//   removed from it at once;
// - after any transfer whose answers changed the jar (on any thread), the
//   jar's cookies are copied into the browser from the GUI thread's event
//   loop, and the cookies the jar dropped since are deleted there. pushJar()
//   does the same at once.
// Cookies are matched by domain (with whether it covers the hosts under
// it), path and name. A cookie the other side holds already with the same
// value and attributes is not copied again, so nothing echoes back and forth.
//
// One at a time per process (it holds the jar's change listener); GUI thread
// only. Made, the jar's present cookies go to the browser.
class CookieJarSync : public QObject {
public:
    explicit CookieJarSync(CookieStore& store, QObject* parent = nullptr);
    ~CookieJarSync() override;

    void pushJar();

private:
    using Key = std::tuple<std::string, bool, std::string, std::string>;
    static Key keyOf(const net::Cookie& cookie);
    void onBrowserAdded(const QNetworkCookie& cookie);
    void onBrowserRemoved(const QNetworkCookie& cookie);

    CookieStore& m_store;
    // What each side held when we last looked, by key: the cookie's text in
    // the jar's own line form, to tell a changed value from the same.
    std::map<Key, std::string> m_browser;
    std::map<Key, std::string> m_jar;
};

// The jar's form of a browser cookie, and the browser's of a jar cookie (a
// cookie for one host alone gets no domain, the origin names the host).
net::Cookie jarCookie(const QNetworkCookie& cookie);
QNetworkCookie browserCookie(const net::Cookie& cookie, QUrl* origin);

}  // namespace velt::html
