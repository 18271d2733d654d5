/*
 * Tests the cookie jar that all sessions of the process share, from both sides: what a server sets
 * and sees in requests, and what the import, export, remove and clear calls do. A local site turns
 * the query of /set into a Set-Cookie field and echoes the Cookie field of each request as the
 * page, so a test reads what was sent from the response body. Because the jar outlives a test, the
 * fixture empties it before and after each one.
 */
#include "platform/net/Cookies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include "TestHttpServer.h"
#include "platform/net/Session.h"

using namespace std::chrono_literals;
using velt::net::Cookie;
using velt::net::Response;
using velt::net::Session;
using velt::test::HttpExchange;
using velt::test::HttpRequest;
using velt::test::TestHttpServer;

namespace {

// /set?<Set-Cookie value, blanks as "+"> sets that cookie; every page
// answers with the Cookie field the request carried.
void cookieSite(const HttpRequest& req, HttpExchange& ex) {
    velt::test::HeaderList headers;
    if (req.target.starts_with("/set?")) {
        std::string value = req.target.substr(5);
        // "/set?sid=1;+Path=/" thus sets "sid=1; Path=/". A plus sign cannot be part of a cookie
        // set this way.
        std::replace(value.begin(), value.end(), '+', ' ');
        headers.emplace_back("Set-Cookie", value);
    }
    ex.reply(200, req.header("Cookie"), headers);
}

// Matches by name alone and returns the first hit, or null. The pointer leads into the given
// vector, so the vector must stay alive and unchanged while it is used.
const Cookie* find(const std::vector<Cookie>& cookies, const std::string& name) {
    auto it = std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& c) { return c.name == name; });
    return it == cookies.end() ? nullptr : &*it;
}

class Cookies : public ::testing::Test {
protected:
    void SetUp() override { velt::net::clearCookies(); }
    void TearDown() override { velt::net::clearCookies(); }

    // The Cookie field of a request to `path`, its cookies sorted.
    std::string cookiesSent(const std::string& path = "/look") {
        // A new session for each look: whatever is sent must come from the shared jar, not from
        // state of an earlier session.
        Response r = Session().get(server.url(path));
        EXPECT_TRUE(r.ok()) << r.error.message;
        std::vector<std::string> parts;
        // Splits at "; ". "b=2; a=1" gives "b=2" and "a=1", and comes back as "a=1; b=2". The last
        // part has no separator, so the position jumps to the end and stops the loop; an empty
        // body gives an empty string.
        for (std::size_t at = 0; at < r.body.size();) {
            std::size_t end = r.body.find("; ", at);
            parts.push_back(r.body.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? r.body.size() : end + 2;
        }
        std::sort(parts.begin(), parts.end());
        std::string out;
        for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
        return out;
    }

    TestHttpServer server{cookieSite};
};

}  // namespace

TEST_F(Cookies, SetByOneSessionSentByAnotherOnAnotherThread) {
    Response r = Session().get(server.url("/set?sid=abc123;+Path=/;+HttpOnly"));
    ASSERT_TRUE(r.ok()) << r.error.message;
    EXPECT_TRUE(r.cookiesChanged);
    // The flag belongs to a single transfer: a request that sets nothing does not report the
    // earlier change.
    EXPECT_FALSE(Session().get(server.url("/look")).cookiesChanged);

    std::string seen;
    std::thread other([&] { seen = cookiesSent(); });
    other.join();
    EXPECT_EQ(seen, "sid=abc123");

    std::vector<Cookie> jar = velt::net::exportCookies();
    ASSERT_EQ(jar.size(), 1u);
    EXPECT_EQ(jar[0].domain, "127.0.0.1");
    // The server named no Domain, so the cookie is for this exact host only.
    EXPECT_FALSE(jar[0].includeSubdomains);
    EXPECT_EQ(jar[0].path, "/");
    EXPECT_EQ(jar[0].name, "sid");
    EXPECT_EQ(jar[0].value, "abc123");
    EXPECT_TRUE(jar[0].httpOnly);
    EXPECT_FALSE(jar[0].secure);
    // Without Expires or Max-Age it is a session cookie, which the export shows as 0.
    EXPECT_EQ(jar[0].expires, 0);
}

TEST_F(Cookies, ImportedCookiesAreSentAndExportedAsGiven) {
    Cookie lang;
    lang.domain = "127.0.0.1";
    lang.name = "lang";
    lang.value = "ko";
    lang.expires = static_cast<std::int64_t>(std::time(nullptr)) + 3600;
    ASSERT_TRUE(velt::net::importCookie(lang));
    Cookie scoped = lang;
    scoped.name = "scoped";
    scoped.path = "/only";
    // Zero makes this a session cookie, while the others last an hour; both kinds must survive the
    // export unchanged.
    scoped.expires = 0;
    ASSERT_TRUE(velt::net::importCookie(scoped));
    Cookie elsewhere = lang;
    elsewhere.domain = "other.example";
    elsewhere.includeSubdomains = true;
    elsewhere.secure = true;
    elsewhere.name = "far";
    ASSERT_TRUE(velt::net::importCookie(elsewhere));

    EXPECT_EQ(cookiesSent("/look"), "lang=ko");
    // The path /only covers /only/page but not /look, so the scoped cookie appears here alone. The
    // cookie for the other domain is in the jar but is sent in neither case.
    EXPECT_EQ(cookiesSent("/only/page"), "lang=ko; scoped=ko");

    std::vector<Cookie> jar = velt::net::exportCookies();
    EXPECT_EQ(jar.size(), 3u);
    ASSERT_TRUE(find(jar, "lang"));
    EXPECT_EQ(*find(jar, "lang"), lang);
    ASSERT_TRUE(find(jar, "scoped"));
    EXPECT_EQ(*find(jar, "scoped"), scoped);
    ASSERT_TRUE(find(jar, "far"));
    EXPECT_EQ(*find(jar, "far"), elsewhere);

    // The same domain, path and name replaces the value.
    lang.value = "en";
    ASSERT_TRUE(velt::net::importCookie(lang));
    EXPECT_EQ(cookiesSent("/look"), "lang=en");
    EXPECT_EQ(velt::net::exportCookies().size(), 3u);
}

TEST_F(Cookies, RemovedOrExpiredCookiesAreNeitherSentNorExported) {
    ASSERT_TRUE(Session().get(server.url("/set?sid=1;+Path=/")).ok());
    ASSERT_TRUE(Session().get(server.url("/set?keep=2;+Path=/")).ok());
    ASSERT_TRUE(Session().get(server.url("/set?gone=3;+Path=/")).ok());

    // Domain, path and name together pick the cookie; the other two share the first two and must
    // stay.
    velt::net::removeCookie("127.0.0.1", "/", "sid");
    EXPECT_EQ(cookiesSent(), "gone=3; keep=2");

    // The server deletes one.
    Response r = Session().get(server.url("/set?gone=;+Path=/;+Max-Age=0"));
    EXPECT_TRUE(r.cookiesChanged);
    EXPECT_EQ(cookiesSent(), "keep=2");

    // An import with an expiry in the past removes too.
    Cookie keep;
    keep.domain = "127.0.0.1";
    keep.name = "keep";
    // One second after the epoch, so long past. Zero would not do, as it marks a session cookie.
    keep.expires = 1;
    ASSERT_TRUE(velt::net::importCookie(keep));
    EXPECT_EQ(cookiesSent(), "");
    EXPECT_TRUE(velt::net::exportCookies().empty());
}

TEST_F(Cookies, ClearEmptiesTheJar) {
    ASSERT_TRUE(Session().get(server.url("/set?sid=1")).ok());
    velt::net::clearCookies();
    EXPECT_EQ(cookiesSent(), "");
    EXPECT_TRUE(velt::net::exportCookies().empty());
}

TEST_F(Cookies, RefusesCookiesItCannotStore) {
    struct Case {
        const char* name;
        // Changes one field of a cookie that is otherwise filled in properly, so each row tests a
        // single reason for refusal.
        void (*spoil)(Cookie&);
    };
    const Case cases[] = {
        {"empty domain", [](Cookie& c) { c.domain.clear(); }},
        {"domain with a leading dot", [](Cookie& c) { c.domain = ".example.com"; }},
        {"domain with a blank", [](Cookie& c) { c.domain = "exa mple.com"; }},
        {"domain with a tab", [](Cookie& c) { c.domain = "example.com\tTRUE"; }},
        {"empty name", [](Cookie& c) { c.name.clear(); }},
        {"name with =", [](Cookie& c) { c.name = "a=b"; }},
        {"value with a tab", [](Cookie& c) { c.value = "a\tb"; }},
        {"value with a line feed", [](Cookie& c) { c.value = "a\nb"; }},
        {"path with a carriage return", [](Cookie& c) { c.path = "/a\r"; }},
        {"negative expiry", [](Cookie& c) { c.expires = -5; }},
    };
    for (const Case& k : cases) {
        Cookie c{.domain = "example.com", .name = "n", .value = "v"};
        k.spoil(c);
        EXPECT_FALSE(velt::net::importCookie(c)) << k.name;
    }
    // A refused cookie must leave nothing behind in the jar.
    EXPECT_TRUE(velt::net::exportCookies().empty());
}

TEST_F(Cookies, JarIsSafeWhileSeveralThreadsFetch) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread writes two names of its own, such as t2 by way of the server and i2 by
        // import, so no thread overwrites another's value. The counter is captured by value
        // because the loop moves on.
        threads.emplace_back([&, i] {
            Session session;
            const std::string index = std::to_string(i);
            for (int j = 0; j < 10; ++j) {
                const std::string value = std::to_string(j);
                session.get(server.url("/set?t" + index + "=" + value));
                velt::net::importCookie(Cookie{.domain = "127.0.0.1", .name = "i" + index, .value = value});
                velt::net::exportCookies();
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<Cookie> jar = velt::net::exportCookies();
    // Four threads with two names each give 8 cookies; ten rounds replace values and add no
    // entries.
    EXPECT_EQ(jar.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        for (const char* prefix : {"t", "i"}) {
            const Cookie* c = find(jar, prefix + std::to_string(i));
            ASSERT_TRUE(c) << prefix << i;
            // The rounds run from 0 to 9, so the last value written must have won.
            EXPECT_EQ(c->value, "9") << prefix << i;
        }
    }
}

TEST_F(Cookies, TheListenerHearsOfTransfersThatChangedTheJarOnTheirThread) {
    std::vector<std::string> heard;  // what the jar held when the listener ran
    std::thread::id thread;
    velt::net::setCookieListener([&] {
        thread = std::this_thread::get_id();
        // Reading the jar inside the listener shows that the change is already in it when the
        // listener is called.
        const std::vector<Cookie> jar = velt::net::exportCookies();
        const Cookie* sid = find(jar, "sid");
        heard.push_back(sid ? sid->value : "(none)");
    });
    std::thread worker([&] {
        Session session;
        session.get(server.url("/set?sid=one;+Path=/"));
        session.get(server.url("/look"));                  // sets nothing: not heard
        session.post(server.url("/set?sid=two;+Path=/"), "a=1");
        session.get(server.url("/set?sid=gone;+Path=/;+Max-Age=0"));
    });
    // Taken before join(), after which the thread object no longer has the id.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    // The deletion is heard as well, and by then the cookie is gone, hence "(none)".
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two", "(none)"}));
    EXPECT_EQ(thread, workerId);

    velt::net::importCookie({.domain = "127.0.0.1", .name = "lang", .value = "ko"});
    velt::net::clearCookies();
    // An empty function removes the listener. It holds references to locals of this test, so it
    // must not stay set after the test returns.
    velt::net::setCookieListener({});
    Session().get(server.url("/set?sid=three;+Path=/"));
    EXPECT_EQ(heard.size(), 3u) << "changes made by the caller and after removal are not reported";
}
