#include "platform/html/CookieJarSync.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/net/Cookies.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace velt::html {
namespace {

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// Everything the two sides may differ in but the key.
std::string stateOf(const net::Cookie& c) {
    return (c.secure ? "s" : "-") + std::string(c.httpOnly ? "h" : "-") + std::to_string(c.expires) + '\t' + c.value;
}
VELT_GCC12_FALSE_ALARMS_END

const net::Cookie* findIn(const std::vector<net::Cookie>& jar, const net::Cookie& like) {
    const auto it = std::find_if(jar.begin(), jar.end(), [&](const net::Cookie& c) {
        return c.domain == like.domain && c.includeSubdomains == like.includeSubdomains && c.path == like.path &&
               c.name == like.name;
    });
    return it == jar.end() ? nullptr : &*it;
}

}  // namespace

net::Cookie jarCookie(const QNetworkCookie& cookie) {
    net::Cookie c;
    QString domain = cookie.domain();
    if (domain.startsWith(u'.')) {
        c.includeSubdomains = true;
        domain.remove(0, 1);
    }
    c.domain = domain.toStdString();
    c.path = cookie.path().isEmpty() ? std::string("/") : cookie.path().toStdString();
    c.secure = cookie.isSecure();
    c.httpOnly = cookie.isHttpOnly();
    c.expires = cookie.isSessionCookie() ? 0 : std::max<qint64>(1, cookie.expirationDate().toSecsSinceEpoch());
    c.name = cookie.name().toStdString();
    c.value = cookie.value().toStdString();
    return c;
}

QNetworkCookie browserCookie(const net::Cookie& c, QUrl* origin) {
    QNetworkCookie cookie(QByteArray::fromStdString(c.name), QByteArray::fromStdString(c.value));
    const QString host = QString::fromStdString(c.domain);
    if (c.includeSubdomains) cookie.setDomain(u'.' + host);
    cookie.setPath(QString::fromStdString(c.path));
    cookie.setSecure(c.secure);
    cookie.setHttpOnly(c.httpOnly);
    if (c.expires != 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(c.expires, Qt::UTC));
    if (origin) {
        origin->clear();
        origin->setScheme(c.secure ? QStringLiteral("https") : QStringLiteral("http"));
        origin->setHost(host);
        origin->setPath(QString::fromStdString(c.path));
    }
    return cookie;
}

CookieJarSync::CookieJarSync(CookieStore& store, QObject* parent) : QObject(parent), m_store(store) {
    connect(&m_store, &CookieStore::cookieAdded, this, &CookieJarSync::onBrowserAdded);
    connect(&m_store, &CookieStore::cookieRemoved, this, &CookieJarSync::onBrowserRemoved);
    // Called on the transfer's thread: the copy runs later on ours. An event
    // still queued when this object goes is dropped with it.
    net::setCookieListener([this] { QMetaObject::invokeMethod(this, &CookieJarSync::pushJar, Qt::QueuedConnection); });
    pushJar();
}

CookieJarSync::~CookieJarSync() {
    net::setCookieListener({});
}

CookieJarSync::Key CookieJarSync::keyOf(const net::Cookie& c) {
    return {c.domain, c.includeSubdomains, c.path, c.name};
}

void CookieJarSync::pushJar() {
    std::map<Key, std::string> now;
    for (const net::Cookie& c : net::exportCookies()) {
        const Key key = keyOf(c);
        const std::string state = stateOf(c);
        now[key] = state;
        const auto held = m_browser.find(key);
        if (held != m_browser.end() && held->second == state) continue;
        QUrl origin;
        m_store.setCookie(browserCookie(c, &origin), origin);
    }
    for (const auto& [key, state] : m_jar) {
        if (now.count(key) || !m_browser.count(key)) continue;
        net::Cookie gone;
        std::tie(gone.domain, gone.includeSubdomains, gone.path, gone.name) = key;
        QUrl origin;
        m_store.deleteCookie(browserCookie(gone, &origin), origin);
    }
    m_jar = std::move(now);
}

void CookieJarSync::onBrowserAdded(const QNetworkCookie& cookie) {
    const net::Cookie c = jarCookie(cookie);
    if (c.domain.empty()) return;
    const Key key = keyOf(c);
    m_browser[key] = stateOf(c);
    const std::vector<net::Cookie> jar = net::exportCookies();
    const net::Cookie* held = findIn(jar, c);
    if (!held || stateOf(*held) != stateOf(c)) net::importCookie(c);
    m_jar[key] = stateOf(c);
}

void CookieJarSync::onBrowserRemoved(const QNetworkCookie& cookie) {
    const net::Cookie c = jarCookie(cookie);
    if (c.domain.empty()) return;
    const Key key = keyOf(c);
    m_browser.erase(key);
    // A cookie the browser replaced with the jar's newer value stays.
    const std::vector<net::Cookie> jar = net::exportCookies();
    const net::Cookie* held = findIn(jar, c);
    if (held && held->value == c.value) {
        net::removeCookie(c.domain, c.path, c.name);
        m_jar.erase(key);
    }
}

}  // namespace velt::html
