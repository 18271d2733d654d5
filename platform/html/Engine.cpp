#include "platform/html/Engine.h"

#include "platform/html/CookieJarSync.h"
#include "platform/html/CookieStore.h"
#include "platform/html/EnginePage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <unistd.h>

namespace velt::html {
namespace {

bool runsOffscreen() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::platformName() == u"offscreen";
    return qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

void addChromiumFlag(QByteArray& flags, const QByteArray& flag) {
    if (flags.split(' ').contains(flag)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
}

// The profile's store as our CookieStore; owned by the profile.
class EngineCookieStore final : public CookieStore {
public:
    explicit EngineCookieStore(QWebEngineProfile* profile) : CookieStore(profile), m_store(profile->cookieStore()) {
        connect(m_store, &QWebEngineCookieStore::cookieAdded, this, &CookieStore::cookieAdded);
        connect(m_store, &QWebEngineCookieStore::cookieRemoved, this, &CookieStore::cookieRemoved);
    }
    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override { m_store->setCookie(cookie, origin); }
    void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) override {
        m_store->deleteCookie(cookie, origin);
    }

private:
    QWebEngineCookieStore* m_store;
};

}  // namespace

void prepareEngine() {
    if (geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    addChromiumFlag(flags, "--disable-background-networking");
    if (runsOffscreen()) addChromiumFlag(flags, "--disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

CookieStore& browserCookies() {
    static QPointer<EngineCookieStore> store;
    if (!store) {
        prepareEngine();
        store = new EngineCookieStore(browserProfile());
    }
    return *store;
}

void shareCookiesWithJar() {
    static QPointer<CookieJarSync> sync;
    if (!sync) {
        CookieStore& store = browserCookies();
        sync = new CookieJarSync(store, &store);
    }
}

void readyWindowForPages(QWidget* window) {
    if (!window || runsOffscreen()) return;
    // A widget drawn through the surface, never shown: the window counts
    // it from now on and is made with the surface the page views need.
    auto* surface = new QOpenGLWidget(window);
    surface->setObjectName(QStringLiteral("pageSurface"));
    surface->setAttribute(Qt::WA_DontShowOnScreen);
    surface->hide();
}

}  // namespace velt::html
