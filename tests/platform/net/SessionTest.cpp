/*
 * Tests HTTP transfers through Session against servers on the loopback address: pages, caps,
 * redirects, time-outs, cancelling, proxy and TLS. Most cases share one handler, which picks its
 * behaviour by the request path, including answers that stall or break off; others bring a handler
 * of their own that reads variables of the test. A test sends a request, checks the Response, and
 * often checks the server's list of requests too, to prove what did or did not go out. Many then
 * use the same session again, since a failed transfer must not spoil the next one.
 */
#include "platform/net/Session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "TestHttpServer.h"
#include "platform/net/Testing.h"

using namespace std::chrono_literals;
using velt::net::ErrorKind;
using velt::net::RequestOptions;
using velt::net::Response;
using velt::net::Session;
using velt::net::SessionOptions;
using velt::net::Stage;
using velt::test::HttpExchange;
using velt::test::HttpRequest;
using velt::test::TestHttpServer;

namespace {

// Time-outs short enough that the stall cases end quickly.
SessionOptions quick() {
    // A case that expects success must also finish within this second, so large bodies and cases
    // with cancelling use patient() instead.
    SessionOptions o;
    o.connectTimeout = 1000ms;
    o.totalTimeout = 1000ms;
    return o;
}

// Time-outs long enough never to end a case that should end another way.
SessionOptions patient() {
    SessionOptions o;
    o.connectTimeout = 30s;
    o.totalTimeout = 60s;
    return o;
}

// Bytes 0..250 repeated, so that a shifted or dropped byte shows.
std::string patternBytes(std::size_t size) {
    // 251 is prime and so does not line up with block sizes: byte 4096 is 80, not 0, and a lost or
    // repeated block breaks the run.
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

std::string describe(const Response& r) {
    return std::string(velt::net::errorKindName(r.error.kind)) + ": " + r.error.message;
}

// The pages the tests fetch, by path.
void site(const HttpRequest& req, HttpExchange& ex) {
    const std::string& t = req.target;
    if (t == "/page") {
        ex.reply(200, "<html>hello</html>", {{"Content-Type", "text/html; charset=EUC-KR"}});
    } else if (t == "/missing") {
        ex.reply(404, "<html>not here</html>", {{"Content-Type", "text/html"}});
    } else if (t == "/nul") {
        // The length is given because the text holds NUL bytes; without it the string would end
        // after "abc".
        ex.reply(200, std::string("abc\0def\0", 8));
    } else if (t == "/stall") {
        ex.stall();
    } else if (t == "/stall-body") {
        // Promises 100 bytes and sends 10, then keeps the connection waiting, so the client has a
        // status and part of a body when its time runs out.
        ex.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nfirst part");
        ex.stall();
    } else if (t == "/cut-short") {
        // The handler returns after 9 of the 100 promised bytes, which the client must notice as a
        // broken transfer rather than a short page.
        ex.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly this");
    } else if (t == "/echo") {
        ex.reply(200, req.method + " " + req.body, {{"Content-Type", "text/plain"}});
    } else if (t == "/post-then-see-other") {
        ex.reply(303, "", {{"Location", "/echo"}});
    } else if (t.starts_with("/size/")) {
        // The 6 skips "/size/", just as the 9 below skips "/chunked/"; the rest of the path is the
        // number of bytes.
        ex.reply(200, patternBytes(std::strtoul(t.c_str() + 6, nullptr, 10)));
    } else if (t.starts_with("/chunked/")) {
        std::string body = patternBytes(std::strtoul(t.c_str() + 9, nullptr, 10));
        ex.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // 5000 bytes go out as seven chunks of 700 and one of 100. The size line is in
        // hexadecimal, "2bc" for 700.
        for (std::size_t at = 0; at < body.size(); at += 700) {
            std::string piece = body.substr(at, 700);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            // A client that stops at its byte cap closes the connection, so a failed send ends the
            // handler quietly.
            if (!ex.send(size) || !ex.send(piece) || !ex.send("\r\n")) return;
        }
        // The chunk of size zero ends the body; without it the client could not tell that the page
        // is complete.
        ex.send("0\r\n\r\n");
    } else {
        // A mistyped path in a test shows up as status 500 with the path in the page.
        ex.reply(500, "unexpected " + t);
    }
}

}  // namespace

TEST(Session, PageStatusAndDeclaredCharset) {
    TestHttpServer server(site);
    Session session(quick());
    Response r = session.get(server.url("/page"));
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.body, "<html>hello</html>");
    EXPECT_EQ(r.contentType, "text/html; charset=EUC-KR");
    // The charset comes back in lower case, while contentType keeps the server's spelling.
    EXPECT_EQ(r.charset, "euc-kr");
    EXPECT_EQ(r.header("content-type"), r.contentType);
    EXPECT_EQ(r.url, server.url("/page"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "VELT");
}

// ok() speaks of the transfer, not of the status: a 404 that arrived whole is a success with a
// page.
TEST(Session, ErrorStatusStillReturnsItsPage) {
    TestHttpServer server(site);
    Response r = Session(quick()).get(server.url("/missing"));
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.body, "<html>not here</html>");
}

TEST(Session, CharsetParameterOfContentType) {
    struct Case {
        const char* name;
        const char* contentType;  // null: no Content-Type field
        const char* charset;
    };
    const Case cases[] = {
        {"plain", "text/html; charset=utf-8", "utf-8"},
        {"quoted and upper case", "text/html;charset=\"UTF-8\"", "utf-8"},
        {"after another parameter", "text/html; foo=bar; Charset = Shift_JIS", "shift_jis"},
        {"none declared", "text/plain", ""},
        {"no content type", nullptr, ""},
    };
    // The handler and the loop below share this index, so the server answers with the row under
    // test. It moves on only after get() has returned.
    std::size_t index = 0;
    TestHttpServer server([&](const HttpRequest&, HttpExchange& ex) {
        const Case& c = cases[index];
        if (c.contentType)
            ex.reply(200, "x", {{"Content-Type", c.contentType}});
        else
            ex.reply(200, "x");
    });
    Session session(quick());
    for (index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        Response r = session.get(server.url("/"));
        ASSERT_TRUE(r.ok()) << c.name << " " << describe(r);
        EXPECT_EQ(r.charset, c.charset) << c.name;
        EXPECT_EQ(r.contentType, c.contentType ? c.contentType : "") << c.name;
    }
}

TEST(Session, BodyWithNulBytesComesBackWhole) {
    TestHttpServer server(site);
    Response r = Session(quick()).get(server.url("/nul"));
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.body, std::string("abc\0def\0", 8));
}

// The cap counts body bytes, however they are framed. A body of exactly the cap is complete; one
// byte more makes it CutAtCap, with the first cap bytes kept.
TEST(Session, ByteCap) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t size;
        std::size_t cap;
    };
    const Case cases[] = {
        {"under the cap", "/size/999", 999, 1000},
        {"exactly at the cap", "/size/1000", 1000, 1000},
        {"one byte past the cap", "/size/1001", 1001, 1000},
        {"far past the cap", "/size/300000", 300000, 4096},
        {"chunked past the cap", "/chunked/5000", 5000, 1000},
        {"chunked exactly at the cap", "/chunked/2100", 2100, 2100},
        {"a page of 1,024,000 bytes", "/size/1024000", 1024000, 1024000},
        {"a page of 1,024,001 bytes", "/size/1024001", 1024001, 1024000},
        {"empty body", "/size/0", 0, 10},
    };
    TestHttpServer server(site);
    Session session(patient());
    for (const Case& c : cases) {
        RequestOptions req;
        req.maxBytes = c.cap;
        Response r = session.get(server.url(c.path), req);
        // For 300000 bytes under a cap of 4096 this is the first 4096 bytes of the pattern; for
        // 999 under 1000 it is the whole page.
        std::string expected = patternBytes(std::min(c.size, c.cap));
        if (c.size > c.cap) {
            EXPECT_EQ(r.error.kind, ErrorKind::CutAtCap) << c.name << " " << describe(r);
            // A page cut at the cap still counts as a page, unlike one whose connection broke.
            EXPECT_TRUE(r.hasPage()) << c.name;
        } else {
            EXPECT_TRUE(r.ok()) << c.name << " " << describe(r);
        }
        EXPECT_EQ(r.status, 200) << c.name;
        // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not up to a megabyte
        // of bytes twice.
        EXPECT_TRUE(r.body == expected) << c.name << ": " << r.body.size() << " bytes, expected " << expected.size();
    }
}

// The path is /start, then /hop on the same server, then /final on the other one: two redirects,
// two requests to the first server. The relative and the absolute form of Location are both
// covered.
TEST(Session, FollowsRedirectsAcrossPorts) {
    TestHttpServer target([](const HttpRequest& req, HttpExchange& ex) {
        ex.reply(200, "final " + req.target, {{"Content-Type", "text/html; charset=utf-8"}});
    });
    TestHttpServer first([&](const HttpRequest& req, HttpExchange& ex) {
        if (req.target == "/start")
            ex.reply(302, "moving", {{"Location", "/hop"}, {"Content-Type", "text/plain; charset=latin1"}});
        else
            ex.reply(301, "moved", {{"Location", target.url("/final")}});
    });
    std::vector<Stage> stages;
    RequestOptions req;
    req.onStatus = [&](Stage s) { stages.push_back(s); };
    Response r = Session(quick()).get(first.url("/start"), req);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "final /final");
    EXPECT_EQ(r.url, target.url("/final"));
    EXPECT_EQ(r.redirects, 2);
    EXPECT_EQ(r.charset, "utf-8");  // the final answer's, not a redirect's
    EXPECT_EQ(first.requests().size(), 2u);
    // The stage is reported once for each redirect followed.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), Stage::Redirect), 2);
}

TEST(Session, PostSendsItsBodyAndFollowsSeeOtherAsGet) {
    TestHttpServer server(site);
    Session session(quick());
    // Already encoded by the caller; the server must see these very characters, with nothing
    // encoded a second time.
    const std::string form = "id=analyst&q=%ED%95%9C+a";
    Response r = session.post(server.url("/echo"), form);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.body, "POST " + form);
    ASSERT_EQ(server.requests().size(), 1u);
    HttpRequest seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, form);
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");

    // Holds a NUL and a line end, and so needs its length given. It must arrive unchanged, with
    // the caller's content type in place of the form default.
    const std::string binary("a\0b\r\n", 5);
    r = session.post(server.url("/echo"), binary, {}, "application/octet-stream");
    EXPECT_EQ(r.body, "POST " + binary);
    EXPECT_EQ(server.requests()[1].header("Content-Type"), "application/octet-stream");

    // An empty body still goes out as a POST; the echo is then the method and a blank.
    r = session.post(server.url("/echo"), "");
    EXPECT_EQ(r.body, "POST ");

    r = session.post(server.url("/post-then-see-other"), form);
    ASSERT_TRUE(r.ok()) << describe(r);
    // After a 303 the client asks for the new address with GET and drops the form, so the echo has
    // nothing after the blank.
    EXPECT_EQ(r.body, "GET ");
    EXPECT_EQ(server.requests().back().method, "GET");
}

TEST(Session, RefusesAddressesThatAreNotHttp) {
    TestHttpServer server(site);
    const std::string port = std::to_string(server.port());
    // Several rows carry the port of the running server, so an address that was wrongly mended or
    // accepted would show up in its list of requests.
    const std::string addresses[] = {
        "ftp://127.0.0.1:" + port + "/page",
        "file:///etc/passwd",
        "gopher://127.0.0.1:" + port + "/",
        "mailto:someone@example.com",
        "javascript:alert(1)",
        "127.0.0.1:" + port + "/page",  // no scheme: nothing is guessed
        "//127.0.0.1:" + port + "/page",
        "http://",
        "",
        "http://127.0.0.1 :" + port + "/page",  // a blank in the host is not mended
        "http:// 127.0.0.1:" + port + "/page",
    };
    Session session(quick());
    for (const std::string& address : addresses) {
        Response r = session.get(address);
        EXPECT_EQ(r.error.kind, ErrorKind::CannotOpenAddress) << address << " " << describe(r);
        EXPECT_FALSE(r.opened) << address;
        EXPECT_TRUE(r.body.empty()) << address;
        r = session.post(address, "a=1");
        EXPECT_EQ(r.error.kind, ErrorKind::CannotOpenAddress) << address;
    }
    // Must come before the last line of the test, which does reach the server.
    EXPECT_TRUE(server.requests().empty());
    // Scheme names ignore case.
    EXPECT_TRUE(session.get("HTTP://127.0.0.1:" + port + "/page").ok());
}

// Addresses are filled from templates with what the user typed: after the
// host, whatever may not stand in an address goes out percent-encoded, and
// what is encoded already goes out as it is.
TEST(Session, AddressesGoOutCanonical) {
    std::vector<std::string> targets;
    // Guards the list, which the handler fills while a request is served and the test reads.
    std::mutex mutex;
    TestHttpServer server([&](const HttpRequest& req, HttpExchange& ex) {
        {
            std::lock_guard lock(mutex);
            targets.push_back(req.target);
        }
        // Had the line break in an address reached the wire as it is, the text after it would have
        // become a header field and the page would say "injected".
        ex.reply(200, req.header("X-Injected").empty() ? "clean" : "injected", {{"Content-Type", "text/plain"}});
    });
    // Ends in a slash, so the paths below start without one, and substr(1) drops the slash of the
    // expected target before joining: "/q" becomes host + "q".
    const std::string host = server.url("/");
    const struct {
        std::string path;  // after the host
        std::string sent;  // the request target the server saw
    } cases[] = {
        {"number?pn=1020030045678 1020030045679", "/number?pn=1020030045678%201020030045679"},
        {"number?pn=5,146,634 D339,456 PP8,901&page=1", "/number?pn=5,146,634%20D339,456%20PP8,901&page=1"},
        {"number?pn=US4148102\r\nEP54596\nWO9802986", "/number?pn=US4148102%0D%0AEP54596%0AWO9802986"},
        {"page\r\nX-Injected: 1", "/page%0D%0AX-Injected:%201"},
        {"q?q=%B9%DD%B5%B5 a%20b%zz", "/q?q=%B9%DD%B5%B5%20a%20b%zz"},
        {"q?q=\xB9\xDD\t\x7F", "/q?q=%B9%DD%09%7F"},
        {"a\"b<c>d\\e^f`g{h|i}", "/a%22b%3Cc%3Ed%5Ce%5Ef%60g%7Bh%7Ci%7D"},
        {"a-b_c.d~e!$&'()*+,;=:@/x?y=a/b?c", "/a-b_c.d~e!$&'()*+,;=:@/x?y=a/b?c"},
        {"?only=a query", "/?only=a%20query"},
    };
    Session session(patient());
    for (const auto& c : cases) {
        // Checked at two levels: the address function on its own here, and below what the server
        // received and what the response gives as its address.
        EXPECT_EQ(velt::net::canonicalAddress(host + c.path), host + c.sent.substr(1)) << c.path;
        const Response r = session.get(host + c.path);
        ASSERT_TRUE(r.ok()) << c.path << " " << describe(r);
        EXPECT_EQ(r.body, "clean") << c.path;
        EXPECT_EQ(r.url, host + c.sent.substr(1)) << c.path;
        // Locked only after get() has returned. The handler takes the same mutex, so holding it
        // during the request would block the answer.
        std::lock_guard lock(mutex);
        ASSERT_FALSE(targets.empty());
        EXPECT_EQ(targets.back(), c.sent) << c.path;
    }
    const Response posted = session.post(host + "number?pn=1 2", "a=1");
    EXPECT_TRUE(posted.ok()) << describe(posted);
    EXPECT_EQ(targets.back(), "/number?pn=1%202");

    // The scheme and the host stay as written; a text without a host is
    // mended as a whole, and refused all the same.
    EXPECT_EQ(velt::net::canonicalAddress("HTTP://127.0.0.1:80"), "HTTP://127.0.0.1:80");
    // The blank in the host stays, so the address can still be refused; only the one in the path
    // is encoded.
    EXPECT_EQ(velt::net::canonicalAddress("http://a b/c d"), "http://a b/c%20d");
    EXPECT_EQ(velt::net::canonicalAddress("a b"), "a%20b");
    EXPECT_EQ(velt::net::canonicalAddress(""), "");
}

TEST(Session, RefusesRedirectsToOtherSchemes) {
    const std::string locations[] = {"ftp://127.0.0.1/file", "file:///etc/passwd", "gopher://127.0.0.1/",
                                     "javascript:alert(1)", "dict://127.0.0.1:11211/stat"};
    // The handler reads this by reference, so each round sets it before asking.
    std::string location;
    TestHttpServer server([&](const HttpRequest&, HttpExchange& ex) { ex.reply(302, "go", {{"Location", location}}); });
    Session session(quick());
    std::size_t seen = 0;
    for (const std::string& l : locations) {
        location = l;
        Response r = session.get(server.url("/redirect"));
        EXPECT_FALSE(r.ok()) << l;
        EXPECT_EQ(r.error.kind, ErrorKind::CannotOpenAddress) << l << " " << describe(r);
        // The server did answer, with a 302, yet a refused redirect does not count as opened.
        EXPECT_FALSE(r.opened) << l;
        // Each round adds one request, the one that got the redirect.
        EXPECT_EQ(server.requests().size(), ++seen) << l;  // nothing more was requested
    }
}

// Whether the response counts as opened depends on how far it came: not without a status, but yes
// once the header fields are in. Body bytes received before the time-out are kept.
TEST(Session, StallEndsInTimeout) {
    struct Case {
        const char* name;
        const char* path;
        bool opened;
        const char* bodySoFar;
    };
    const Case cases[] = {
        {"no answer at all", "/stall", false, ""},
        {"stall in the middle of the body", "/stall-body", true, "first part"},
    };
    TestHttpServer server(site);
    Session session(quick());
    for (const Case& c : cases) {
        Response r = session.get(server.url(c.path));
        EXPECT_EQ(r.error.kind, ErrorKind::Timeout) << c.name << " " << describe(r);
        EXPECT_EQ(r.opened, c.opened) << c.name;
        EXPECT_EQ(r.body, c.bodySoFar) << c.name;
    }
    // The session is still usable afterwards.
    EXPECT_TRUE(session.get(server.url("/page")).ok());
}

// Cancels a request from another thread as soon as the request reports
// `stage`, and keeps the stages it saw.
class CancelAtStage {
public:
    // The status callback only raises a flag; the helper thread does the cancelling, so the token
    // is set from a thread other than the one that reported the stage. Both lambdas hold this
    // object's address, so it must stay alive until the request has returned.
    explicit CancelAtStage(Stage stage) : m_stage(stage) {
        options.cancel = &m_token;
        options.onStatus = [this](Stage s) {
            stages.push_back(s);
            if (s != m_stage) return;
            std::lock_guard lock(m_mutex);
            m_reached = true;
            m_changed.notify_all();
        };
        // Started last, once the callback is in place.
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            // The condition is tested before waiting, so a stage reached before this thread got
            // here is not missed.
            m_changed.wait(lock, [this] { return m_reached || m_done; });
            // If only m_done is set, the stage never came and nothing is cancelled.
            if (m_reached) m_token.cancel();
        });
    }
    ~CancelAtStage() {
        {
            std::lock_guard lock(m_mutex);
            // Lets the helper thread end even when the stage was never reached; otherwise the join
            // below would wait forever.
            m_done = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }

    // Pass this to the request to be cancelled; it carries the token and the callback of this
    // object.
    RequestOptions options;
    std::vector<Stage> stages;

private:
    Stage m_stage;
    velt::net::CancelToken m_token;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // This flag and the next are read and written under m_mutex only.
    bool m_reached = false;
    bool m_done = false;
    std::thread m_thread;
};

TEST(Session, ConnectionLostInTheMiddleOfTheBody) {
    TestHttpServer server(site);
    Response r = Session(patient()).get(server.url("/cut-short"));
    EXPECT_EQ(r.error.kind, ErrorKind::Other) << describe(r);
    // The bytes that came are kept in the body for a look, but a broken transfer does not count as
    // a page.
    EXPECT_FALSE(r.hasPage());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "only this");
}

TEST(Session, CancelFromAnotherThread) {
    struct Case {
        const char* name;
        const char* path;
        Stage stage;
        bool opened;
    };
    // The two rows differ in what had arrived: nothing in the first, the header fields and 10
    // bytes of body in the second, hence the different value of opened.
    const Case cases[] = {
        {"while waiting for the answer", "/stall", Stage::ReceivingResponse, false},
        {"while reading the body", "/stall-body", Stage::ResponseReceived, true},
    };
    TestHttpServer server(site);
    Session session(patient());
    for (const Case& c : cases) {
        // A new one for each row, since a token stays cancelled until it is reset.
        CancelAtStage cancel(c.stage);
        Response r = session.get(server.url(c.path), cancel.options);
        EXPECT_EQ(r.error.kind, ErrorKind::Cancelled) << c.name << " " << describe(r);
        EXPECT_EQ(r.opened, c.opened) << c.name;
        ASSERT_FALSE(cancel.stages.empty());
        EXPECT_EQ(cancel.stages.back(), Stage::HandleClosing) << c.name;
        // A cancelled transfer closes its handle but never reports completion.
        EXPECT_EQ(std::count(cancel.stages.begin(), cancel.stages.end(), Stage::RequestComplete), 0) << c.name;
    }
    // The session goes on with the next request.
    EXPECT_TRUE(session.get(server.url("/page")).ok());
}

// The token is looked at before connecting, for GET and POST alike, so the server sees no request.
// After reset() the same token and options work again.
TEST(Session, TokenSetBeforeTheStartConnectsNowhereUntilReset) {
    TestHttpServer server(site);
    Session session(quick());
    velt::net::CancelToken token;
    token.cancel();
    RequestOptions req;
    req.cancel = &token;
    EXPECT_EQ(session.get(server.url("/page"), req).error.kind, ErrorKind::Cancelled);
    EXPECT_EQ(session.post(server.url("/echo"), "a", req).error.kind, ErrorKind::Cancelled);
    EXPECT_TRUE(server.requests().empty());
    token.reset();
    EXPECT_TRUE(session.get(server.url("/page"), req).ok());
}

TEST(Session, NobodyListeningCannotConnect) {
    Response r = Session(quick()).get("http://127.0.0.1:" + std::to_string(velt::test::unusedPort()) + "/page");
    EXPECT_EQ(r.error.kind, ErrorKind::CannotConnect) << describe(r);
    EXPECT_FALSE(r.opened);
    // Zero stands for no answer at all.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.message.empty());
}

// A listener whose queue of waiting connections is full: the kernel drops
// further connection attempts, so a client's connect hangs.
class FullListener {
public:
    FullListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero so that the system picks one, which is read back below for the
        // test's address.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Nobody accepts, so these connections use up the small queue. They are non-blocking
        // because the later ones would otherwise hang here themselves.
        for (int i = 0; i < 4; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // Kept open until the destructor, since the queue must stay full while the test runs.
            m_fillers.push_back(c);
        }
    }
    ~FullListener() {
        for (int c : m_fillers) ::close(c);
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

TEST(Session, ConnectionThatNeverCompletesTimesOut) {
    // With this kernel setting on, a full queue answers with a reset, and the client would see a
    // refusal instead of silence. If the file cannot be read, the value stays 0 and the test runs.
    int abortOnOverflow = 0;
    std::ifstream("/proc/sys/net/ipv4/tcp_abort_on_overflow") >> abortOnOverflow;
    if (abortOnOverflow) GTEST_SKIP() << "this kernel refuses instead of dropping connections to a full listener";
    FullListener listener;
    SessionOptions o;
    o.connectTimeout = 1000ms;
    o.totalTimeout = 60s;  // only the connect time-out can end it
    Response r = Session(o).get("http://127.0.0.1:" + std::to_string(listener.port()) + "/");
    EXPECT_EQ(r.error.kind, ErrorKind::Timeout) << describe(r);
    EXPECT_FALSE(r.opened);
}

// The connect attempt gets no reply and the time-outs are long, so only the cancel can end this
// request soon.
TEST(Session, CancelWhileConnecting) {
    FullListener listener;
    CancelAtStage cancel(Stage::Connecting);
    Response r = Session(patient()).get("http://127.0.0.1:" + std::to_string(listener.port()) + "/", cancel.options);
    EXPECT_EQ(r.error.kind, ErrorKind::Cancelled) << describe(r);
    EXPECT_FALSE(r.opened);
}

TEST(Session, ReportsTheStagesOfATransferInOrder) {
    TestHttpServer server(site);
    std::vector<Stage> stages;
    RequestOptions req;
    req.onStatus = [&](Stage s) { stages.push_back(s); };
    ASSERT_TRUE(Session(quick()).get(server.url("/page"), req).ok());
    // The server closes each connection, so the close stages come too.
    const Stage expected[] = {Stage::Resolving,         Stage::Resolved,         Stage::Connecting,
                              Stage::Connected,         Stage::SendingRequest,   Stage::RequestSent,
                              Stage::ReceivingResponse, Stage::ResponseReceived, Stage::ClosingConnection,
                              Stage::ConnectionClosed,  Stage::RequestComplete,  Stage::HandleClosing};
    // Each search starts at the previous hit, so the stages must come in this order, while others
    // may come in between or repeat.
    auto at = stages.begin();
    for (Stage s : expected) {
        at = std::find(at, stages.end(), s);
        ASSERT_NE(at, stages.end()) << "stage " << static_cast<int>(s) << " missing or out of order";
    }
    EXPECT_EQ(stages.back(), Stage::HandleClosing);

    stages.clear();
    // A failed connect must still close the handle as its last stage, without sending a request or
    // reporting completion.
    Session(quick()).get("http://127.0.0.1:" + std::to_string(velt::test::unusedPort()) + "/", req);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), Stage::HandleClosing);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), Stage::RequestComplete), 0);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), Stage::SendingRequest), 0);
}

// The exception leaves the callback in the middle of a transfer and must reach the caller of
// get(). The page never answers, so nothing but the exception can end the wait early, and the
// session must work afterwards.
TEST(Session, ExceptionFromTheStatusCallbackEndsTheTransferAndIsRethrown) {
    TestHttpServer server(site);
    Session session(patient());
    RequestOptions req;
    req.onStatus = [](Stage s) {
        if (s == Stage::ReceivingResponse) throw std::runtime_error("status window gone");
    };
    EXPECT_THROW(session.get(server.url("/stall"), req), std::runtime_error);
    EXPECT_TRUE(session.get(server.url("/page")).ok());
}

TEST(Session, UsesTheProxyOfTheEnvironment) {
    TestHttpServer proxy([](const HttpRequest& req, HttpExchange& ex) { ex.reply(200, "via proxy " + req.target); });
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    // A proxy is sent the full address as its target, which the page repeats. The host name need
    // not exist, as the client does not look it up. The variable is removed before the first
    // ASSERT, which could leave the function and pass the setting on to later tests.
    Response r = Session(quick()).get("http://velt-site.example/list?page=2");
    ::unsetenv("http_proxy");
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.body, "via proxy http://velt-site.example/list?page=2");
}

TEST(Session, SessionsOnSeveralThreadsAtOnce) {
    TestHttpServer server(site);
    constexpr int kThreads = 4;
    constexpr int kEach = 12;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Session session(patient());
            for (int j = 0; j < kEach; ++j) {
                // Thread and round are both in the form, so an answer that went to the wrong
                // session would not match.
                const std::string form = "thread=" + std::to_string(i) + "&n=" + std::to_string(j);
                Response r = j % 2 ? session.post(server.url("/echo"), form) : session.get(server.url("/size/70000"));
                // Threads only count their good answers; the single check after the joins expects
                // 4 x 12 = 48.
                if (r.ok() && r.body == (j % 2 ? "POST " + form : patternBytes(70000))) ++good;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, kThreads * kEach);
}

// The trusted certificate is a process-wide test setting; this restores it.
class TrustedCertificate {
public:
    // Construct this before the request that needs it. The destructor sets the file name back to
    // empty, whatever it was before.
    explicit TrustedCertificate(const std::string& file) { velt::net::testing::setTrustedCaFile(file); }
    ~TrustedCertificate() { velt::net::testing::setTrustedCaFile({}); }
};

TEST(SessionTls, RefusesAnUntrustedSelfSignedServer) {
    // Declared before the server, which is given a pointer to it, so that it is destroyed after
    // the server.
    velt::test::TlsIdentity identity = velt::test::makeSelfSignedIdentity();
    TestHttpServer server(site, &identity);
    Response r = Session(quick()).get(server.url("/page"));
    EXPECT_EQ(r.error.kind, ErrorKind::Tls) << describe(r);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.body.empty());
    // The handshake fails before any request is sent, so neither the address nor its query reaches
    // the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST(SessionTls, RefusesACertificateForAnotherHost) {
    velt::test::TlsIdentity identity = velt::test::makeSelfSignedIdentity();
    TrustedCertificate trusted(identity.certificateFile);
    TestHttpServer server(site, &identity);
    // Trusted, but issued for 127.0.0.1, not for "localhost".
    Response r = Session(quick()).get("https://localhost:" + std::to_string(server.port()) + "/page");
    // Trust in the certificate is not enough; the name in the address must match it as well.
    EXPECT_EQ(r.error.kind, ErrorKind::Tls) << describe(r);
    EXPECT_TRUE(server.requests().empty());
}

// The long chain goes from plain /to-tls to secure /back and on to plain /final, so it enters and
// leaves TLS in one transfer.
TEST(SessionTls, RedirectsMaySwitchBetweenHttpAndHttps) {
    velt::test::TlsIdentity identity = velt::test::makeSelfSignedIdentity();
    TrustedCertificate trusted(identity.certificateFile);
    // Each server needs the other's address, so this is filled in once both exist. The handler
    // reads it by reference, and no request goes out before it is set.
    std::string plainFinal;
    TestHttpServer secure(
        [&](const HttpRequest& req, HttpExchange& ex) {
            if (req.target == "/page")
                ex.reply(200, "secure page");
            else
                ex.reply(302, "", {{"Location", plainFinal}});
        },
        &identity);
    TestHttpServer plain([&](const HttpRequest& req, HttpExchange& ex) {
        if (req.target == "/to-tls")
            ex.reply(302, "", {{"Location", secure.url("/back")}});
        else
            ex.reply(200, "plain final");
    });
    plainFinal = plain.url("/final");

    Session session(quick());
    Response r = session.get(secure.url("/page"));
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.body, "secure page");

    r = session.get(plain.url("/to-tls"));
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.body, "plain final");
    EXPECT_EQ(r.url, plainFinal);
    EXPECT_EQ(r.redirects, 2);
    // One for /page and one for /back; the last step of the chain went to the plain server.
    EXPECT_EQ(secure.requests().size(), 2u);
}
