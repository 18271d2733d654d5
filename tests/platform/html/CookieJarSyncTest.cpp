// The browser's cookie store and platform/net's jar kept in step both ways,
// against the fake store: what a page sets reaches the program's requests,
// what an answer to them sets reaches the browser, nothing echoes.

#include "platform/html/CookieJarSync.h"
#include "platform/html/FakeCookieStore.h"
#include "platform/net/Cookies.h"
#include "platform/net/Session.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace velt::html::test {

namespace {

// /set?<Set-Cookie value, blanks as "+"> sets that cookie; every page answers
// with the Cookie field it got.
void cookieSite(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
    velt::test::HeaderList headers;
    if (request.target.starts_with("/set?")) {
        // Skips the five characters of "/set?".
        std::string value = request.target.substr(5);
        // A request target cannot contain blanks, hence the plus signs. A cookie value with a real
        // plus cannot be sent this way, as it would turn into a blank.
        std::replace(value.begin(), value.end(), '+', ' ');
        headers.emplace_back("Set-Cookie", value);
    }
    ex.reply(200, request.header("Cookie"), headers);
}

// Finds by name alone and returns a pointer into the given vector, or null. The vector must
// outlive the pointer, so callers keep the exported jar in a variable.
const net::Cookie* inJar(const std::vector<net::Cookie>& jar, const std::string& name) {
    const auto it = std::find_if(jar.begin(), jar.end(), [&](const net::Cookie& c) { return c.name == name; });
    return it == jar.end() ? nullptr : &*it;
}

// Domain and path are not compared, so the cookies within one test need different names.
const QNetworkCookie* inBrowser(const FakeCookieStore& store, const char* name) {
    for (const QNetworkCookie& c : store.cookies())
        if (c.name() == name) return &c;
    return nullptr;
}

// Runs this thread's event loop in turns of at most 20 ms until the condition holds. Changes made
// by a worker's transfer can then be delivered here. The condition is tested first, so one already
// met returns at once, and false after 60 seconds makes the caller's assertion fail instead of
// hanging.
bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A transfer on a thread of its own, as the program's workers make them.
std::string fetchOnWorker(const std::string& url) {
    std::string body;
    // The calling thread waits in join and handles no events meanwhile, which is why tests pump
    // afterwards. The join also makes reading body afterwards free of a race.
    std::thread worker([&] { body = net::Session().get(url).body; });
    worker.join();
    return body;
}

// The jar is shared by the whole process, so it is emptied before and after each test. The store
// is a member and the sync a local of the test body, so the sync goes first and its reference
// stays valid.
class CookieJarSyncTest : public ::testing::Test {
protected:
    CookieJarSyncTest() { net::clearCookies(); }
    ~CookieJarSyncTest() override { net::clearCookies(); }

    velt::test::TestHttpServer m_server{cookieSite};
    FakeCookieStore m_store;
};

TEST_F(CookieJarSyncTest, WhatThePageSetsTheProgramsRequestsCarryAndWhatItDropsTheyDoNot) {
    CookieJarSync sync(m_store);
    const QUrl origin(QString::fromStdString(m_server.url("/")));
    QNetworkCookie sid("sid", "abc123");
    sid.setHttpOnly(true);
    m_store.simulateSetByPage(sid, origin);
    QNetworkCookie wide("lang", "ko");
    // The leading dot marks a cookie for subdomains too. The jar is expected to keep that as
    // includeSubdomains and the domain without its dot.
    wide.setDomain(QStringLiteral(".example.com"));
    wide.setExpirationDate(QDateTime::fromSecsSinceEpoch(4102444800, Qt::UTC));
    m_store.simulateSetByPage(wide, {});

    std::vector<net::Cookie> jar = net::exportCookies();
    ASSERT_NE(inJar(jar, "sid"), nullptr);
    EXPECT_EQ(*inJar(jar, "sid"), (net::Cookie{.domain = "127.0.0.1", .httpOnly = true, .name = "sid", .value = "abc123"}));
    ASSERT_NE(inJar(jar, "lang"), nullptr);
    EXPECT_EQ(*inJar(jar, "lang"), (net::Cookie{.domain = "example.com", .includeSubdomains = true,
                                                .expires = 4102444800, .name = "lang", .value = "ko"}));
    // Only sid goes out: lang is in the same jar but belongs to another domain.
    EXPECT_EQ(fetchOnWorker(m_server.url("/look")), "sid=abc123");

    // The page renews its session, then logs out.
    QNetworkCookie renewed("sid", "def456");
    m_store.simulateSetByPage(renewed, origin);
    // The exact text shows that the new value replaced the old one; a second entry would put both
    // into the field.
    EXPECT_EQ(fetchOnWorker(m_server.url("/look")), "sid=def456");
    m_store.deleteCookie(renewed, origin);
    EXPECT_EQ(fetchOnWorker(m_server.url("/look")), "");
}

TEST_F(CookieJarSyncTest, WhatAnAnswerSetsOrDropsReachesTheBrowserOnceWithoutEcho) {
    // Put in before the sync exists, so that only the joining itself can carry it over.
    net::importCookie({.domain = "127.0.0.1", .name = "early", .value = "1"});
    CookieJarSync sync(m_store);
    ASSERT_NE(inBrowser(m_store, "early"), nullptr) << "the jar's cookies go over when the two are joined";

    // Counts how often tok is added on the browser side; an echo from the jar would raise it above
    // one.
    int added = 0;
    QObject::connect(&m_store, &CookieStore::cookieAdded, &sync, [&](const QNetworkCookie& c) {
        if (c.name() == "tok") ++added;
    });
    fetchOnWorker(m_server.url("/set?tok=t1;+Path=/;+HttpOnly"));
    ASSERT_TRUE(pumpUntil([&] { return inBrowser(m_store, "tok") != nullptr; }));
    const QNetworkCookie* tok = inBrowser(m_store, "tok");
    EXPECT_EQ(tok->value(), "t1");
    EXPECT_EQ(tok->domain(), QStringLiteral("127.0.0.1")) << "a cookie for one host stays one";
    EXPECT_TRUE(tok->isHttpOnly());
    // Another answer that changes nothing of it: nothing is set again.
    fetchOnWorker(m_server.url("/set?other=o;+Path=/"));
    // Waiting for the second cookie proves that a later round of syncing has been through.
    // Checking the count earlier could pass simply because nothing had arrived yet.
    ASSERT_TRUE(pumpUntil([&] { return inBrowser(m_store, "other") != nullptr; }));
    EXPECT_EQ(added, 1);
    const std::vector<net::Cookie> jar = net::exportCookies();
    EXPECT_EQ(std::count_if(jar.begin(), jar.end(), [](const net::Cookie& c) { return c.name == "tok"; }), 1);

    // Max-Age=0 makes the cookie expire at once, so the jar drops it and the browser must lose it
    // as well.
    fetchOnWorker(m_server.url("/set?tok=gone;+Path=/;+Max-Age=0"));
    ASSERT_TRUE(pumpUntil([&] { return inBrowser(m_store, "tok") == nullptr; }));
    EXPECT_NE(inBrowser(m_store, "other"), nullptr);
}

// Converts a jar cookie to the browser's form and back, and expects the same cookie, with expiry
// and flags intact.
TEST(CookieForms, EachSideReadsTheOthersCookie) {
    struct Case {
        const char* name;
        net::Cookie jar;
        const char* browserDomain;  // as the browser keeps it
        const char* origin;
    };
    const Case cases[] = {
        {"HostOnly", {.domain = "a.example", .name = "n", .value = "v"}, "", "http://a.example/"},
        {"Domain", {.domain = "example.com", .includeSubdomains = true, .path = "/x", .name = "n", .value = "v"},
         ".example.com", "http://example.com/x"},
        {"SecureWithExpiry",
         {.domain = "s.example", .secure = true, .httpOnly = true, .expires = 4102444800, .name = "n", .value = "v"},
         "", "https://s.example/"},
    };
    for (const Case& c : cases) {
        QUrl origin;
        // A host-only cookie has an empty domain in the browser's form, so its host travels in the
        // origin. Secure cookies get an https origin, and the path goes along.
        const QNetworkCookie cookie = browserCookie(c.jar, &origin);
        EXPECT_EQ(cookie.domain(), QString::fromUtf8(c.browserDomain)) << c.name;
        EXPECT_EQ(origin, QUrl(QString::fromUtf8(c.origin))) << c.name;
        // The browser names the host of a host-only cookie when it reports it.
        QNetworkCookie reported = cookie;
        // Without this the way back would have no host. Filled in as "a.example", with no leading
        // dot, it still reads as host-only, while ".example.com" is left as it is.
        if (reported.domain().isEmpty()) reported.setDomain(origin.host());
        EXPECT_EQ(jarCookie(reported), c.jar) << c.name;
    }
}

}  // namespace

}  // namespace velt::html::test
