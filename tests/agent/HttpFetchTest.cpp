// Fetching pages over HTTP: the failure texts of both fetch modes, the
// watchdog, cancelling from another thread, the byte cap, NUL bytes,
// decoding to UTF-8 and the status codes on the user-interface thread.

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/GuiThread.h"
#include "agent/engine/IFetchStatusWnd.h"
#include "agent/engine/PageDecoding.h"
#include "platform/net/Session.h"
#include "platform/net/Testing.h"
#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"
#include "platform/win/Registry.h"
#include "tests/support/TestHome.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace velt::agent;
using velt::test::HttpExchange;
using velt::test::HttpRequest;
using velt::test::TestHttpServer;
using velt::text::Encoding;

namespace {

constexpr std::size_t kCap = CHttpFetchWnd::kMaxPageBytes;

std::string Pattern(std::size_t size) {
    std::string s(size, 'a');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// The pages the fetch cases read.
void ServePages(const HttpRequest& request, HttpExchange& ex) {
    const std::string& path = request.target;
    const std::string cp949 = velt::text::fromUtf8("특허 공보", Encoding::Cp949);
    if (path == "/missing") {
        ex.reply(404, "<html>no such page</html>", {{"Content-Type", "text/html"}});
    } else if (path == "/busy") {
        ex.reply(500, "<html>Internal Server Error</html>", {{"Content-Type", "text/html"}});
    } else if (path == "/teapot") {
        ex.reply(418, "", {{"Content-Type", "text/html"}});
    } else if (path == "/moved") {
        ex.reply(302, "", {{"Location", "/missing"}});
    } else if (path == "/stall") {
        ex.stall();
    } else if (path == "/stallbody") {
        ex.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<html>partial");
        ex.stall();
    } else if (path == "/exact") {
        ex.reply(200, Pattern(kCap));
    } else if (path == "/over") {
        ex.reply(200, Pattern(kCap + 1));
    } else if (path == "/nul") {
        ex.reply(200, std::string("abc\0def", 7));
    } else if (path == "/empty") {
        ex.reply(200, "");
    } else if (path == "/euckr") {
        ex.reply(200, cp949, {{"Content-Type", "text/html; charset=EUC-KR"}});
    } else if (path == "/meta") {
        ex.reply(200, "<html><head><meta charset=\"utf-8\"></head>특허 공보</html>", {{"Content-Type", "text/html"}});
    } else if (path == "/plain") {
        ex.reply(200, cp949, {{"Content-Type", "text/html"}});
    } else if (path == "/eucjp") {
        ex.reply(200, velt::text::fromUtf8("特許公報", Encoding::EucJp));
    } else if (path == "/mislabelled") {
        ex.reply(200, cp949, {{"Content-Type", "text/html; charset=utf-8"}});
    } else {
        ex.reply(200, "<html>page</html>", {{"Content-Type", "text/html"}});
    }
}

// A fetch window whose settings come from a private working folder.
class FetchTest : public ::testing::Test {
protected:
    void UseWatchdog(std::uint32_t ms) {
        velt::win::regSetDword(velt::win::kVeltRegistryKey, CHttpFetchWnd::kWatchdogSetting, ms);
        m_fetch.Create();
    }

    // Fetches on a thread of its own while this thread, the user-interface
    // thread, handles the calls posted to it.
    std::string Fetch(const std::string& url, bool direct, Encoding fallback = Encoding::Cp949) {
        velt::net::Session callerSession;
        std::string result;
        QEventLoop loop;
        std::thread worker([&] {
            result = m_fetch.FetchUrl(url, direct ? &callerSession : nullptr, fallback);
            PostToGuiThread([&loop] { loop.quit(); });
        });
        loop.exec();
        worker.join();
        return result;
    }

    velt::testsupport::TestHome m_home;
    CHttpFetchWnd m_fetch;
};

struct FetchCase {
    const char* name;
    std::string url;
    std::string session;  // result of a session fetch
    std::string direct;   // result of a direct fetch
};

TEST_F(FetchTest, FailureTextsAndPagesOfBothModes) {
    UseWatchdog(1000);
    TestHttpServer server(ServePages);
    velt::test::TlsIdentity identity = velt::test::makeSelfSignedIdentity();
    TestHttpServer tlsServer(ServePages, &identity);
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(velt::test::unusedPort()) + "/";
    const std::vector<FetchCase> cases = {
        {"unreachable", unreachable, "error", "NotFound"},
        {"not http", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", "error", "NotFound"},
        {"a file", "file:///etc/hostname", "error", "NotFound"},
        {"no address", "", "error", "NotFound"},
        {"untrusted self-signed https", tlsServer.url("/page"), "error", "NotFound"},
        // An error status is a failed fetch, whatever page comes with it.
        {"404", server.url("/missing"), "error", "error"},
        {"500", server.url("/busy"), "error", "error"},
        {"an error status without a page", server.url("/teapot"), "error", "error"},
        {"redirected to an error", server.url("/moved"), "error", "error"},
        {"stall before the answer: watchdog", server.url("/stall"), "timeout", "NotFound"},
        {"stall inside the body: watchdog", server.url("/stallbody"), "timeout", "timeout"},
        {"exactly the cap", server.url("/exact"), Pattern(kCap), Pattern(kCap)},
        {"one byte more is cut", server.url("/over"), Pattern(kCap), Pattern(kCap)},
        {"a NUL inside is dropped", server.url("/nul"), "abcdef", "abcdef"},
        {"no content", server.url("/empty"), "", ""},
        {"charset of the header", server.url("/euckr"), "특허 공보", "특허 공보"},
        {"charset of a meta tag", server.url("/meta"), "<html><head><meta charset=\"utf-8\"></head>특허 공보</html>",
         "<html><head><meta charset=\"utf-8\"></head>특허 공보</html>"},
        {"no charset: CP949", server.url("/plain"), "특허 공보", "특허 공보"},
    };
    for (const FetchCase& c : cases) {
        // Only the stalls wait for the watchdog; a refusal that is merely slow
        // (a TLS handshake on a loaded machine) must not be taken for one.
        UseWatchdog(std::string_view(c.name).starts_with("stall") ? 1000 : 60000);
        const std::string session = Fetch(c.url, false);
        EXPECT_EQ(session.size(), c.session.size()) << c.name << " (session fetch)";
        EXPECT_TRUE(session == c.session) << c.name << " (session fetch): " << session.substr(0, 80);
        const std::string direct = Fetch(c.url, true);
        EXPECT_EQ(direct.size(), c.direct.size()) << c.name << " (direct fetch)";
        EXPECT_TRUE(direct == c.direct) << c.name << " (direct fetch): " << direct.substr(0, 80);
    }
    // The watchdog's mark stays until the next fetch starts.
    UseWatchdog(1000);
    EXPECT_EQ(Fetch(server.url("/stall"), false), "timeout");
    EXPECT_TRUE(m_fetch.IsTimedOut());
    EXPECT_EQ(Fetch(server.url("/page"), false), "<html>page</html>");
    EXPECT_FALSE(m_fetch.IsTimedOut());

    // The same https server once trusted.
    velt::net::testing::setTrustedCaFile(identity.certificateFile);
    EXPECT_EQ(Fetch(tlsServer.url("/page"), false), "<html>page</html>");
    velt::net::testing::setTrustedCaFile("");
}

TEST_F(FetchTest, FallbackEncodingAndMislabelledPages) {
    TestHttpServer server(ServePages);
    EXPECT_EQ(Fetch(server.url("/eucjp"), false, Encoding::EucJp), "特許公報");
    EXPECT_EQ(Fetch(server.url("/eucjp"), true, Encoding::EucJp), "特許公報");
    // Bytes that are not what the page declares become replacement
    // characters; nothing is dropped and nothing fails.
    const std::string mislabelled = Fetch(server.url("/mislabelled"), false);
    EXPECT_NE(mislabelled.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(mislabelled.find(' '), std::string::npos);
}

TEST_F(FetchTest, CancelFromAnotherThreadWhileOpening) {
    UseWatchdog(60000);
    TestHttpServer server(ServePages);
    for (bool direct : {false, true}) {
        const std::size_t before = server.requests().size();
        std::string result;
        velt::net::Session callerSession;
        std::thread worker([&] { result = m_fetch.FetchUrl(server.url("/stall"), direct ? &callerSession : nullptr); });
        ASSERT_TRUE(server.waitForRequests(before + 1));
        m_fetch.Cancel();
        worker.join();
        EXPECT_EQ(result, direct ? "NotFound" : "canceled");
        EXPECT_FALSE(m_fetch.IsTimedOut());
    }
    // A cancel with no fetch running changes nothing for the next one.
    m_fetch.Cancel();
    EXPECT_EQ(Fetch(server.url("/page"), false), "<html>page</html>");
}

// Records the status codes it receives and the thread they come on.
class StatusRecorder : public IFetchStatusWnd {
public:
    void OnFetchStatus(int nStatusCode) override {
        m_codes.push_back(nStatusCode);
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) m_offGuiThread = true;
        if (m_onCode) m_onCode(nStatusCode);
    }
    std::vector<int> m_codes;
    bool m_offGuiThread = false;
    std::function<void(int)> m_onCode;
};

bool InOrder(const std::vector<int>& codes, const std::vector<int>& wanted) {
    auto at = codes.begin();
    for (int code : wanted) {
        at = std::find(at, codes.end(), code);
        if (at == codes.end()) return false;
        ++at;
    }
    return true;
}

TEST_F(FetchTest, StatusCodesReachTheStatusWindowOnTheGuiThread) {
    TestHttpServer server(ServePages);
    StatusRecorder status;
    m_fetch.SetStatusWnd(&status);
    EXPECT_EQ(Fetch(server.url("/page"), false), "<html>page</html>");
    EXPECT_FALSE(status.m_offGuiThread);
    // The test server closes every connection after its answer.
    EXPECT_TRUE(InOrder(status.m_codes, {30, 31, 40, 41, 50, 51, 100, 70})) << ::testing::PrintToString(status.m_codes);
    ASSERT_FALSE(status.m_codes.empty());
    EXPECT_EQ(status.m_codes.back(), 70);

    // A direct fetch reports nothing; neither does a fetch without a window.
    status.m_codes.clear();
    EXPECT_EQ(Fetch(server.url("/page"), true), "<html>page</html>");
    EXPECT_TRUE(status.m_codes.empty());
    m_fetch.SetStatusWnd(nullptr);
    EXPECT_EQ(Fetch(server.url("/page"), false), "<html>page</html>");
    EXPECT_TRUE(status.m_codes.empty());
}

TEST_F(FetchTest, CancelFromTheStatusWindowWhileReading) {
    UseWatchdog(60000);
    TestHttpServer server(ServePages);
    StatusRecorder status;
    // The answer's headers have arrived: the fetch is reading the body.
    status.m_onCode = [this](int code) {
        if (code == 41) m_fetch.Cancel();
    };
    m_fetch.SetStatusWnd(&status);
    EXPECT_EQ(Fetch(server.url("/stallbody"), false), "canceled");
    EXPECT_FALSE(m_fetch.IsTimedOut());
    EXPECT_TRUE(InOrder(status.m_codes, {30, 31, 40, 41, 70})) << ::testing::PrintToString(status.m_codes);
    m_fetch.SetStatusWnd(nullptr);
}

TEST(PageDecoding, CharsetOfHeaderThenMetaThenFallback) {
    const std::string cp949 = velt::text::fromUtf8("특허", Encoding::Cp949);
    const std::string eucjp = velt::text::fromUtf8("特許", Encoding::EucJp);
    EXPECT_EQ(DecodePage(cp949, "euc-kr", Encoding::EucJp), "특허");
    EXPECT_EQ(DecodePage(eucjp, "", Encoding::EucJp), "特許");
    EXPECT_EQ(DecodePage(cp949, "", Encoding::Cp949), "특허");
    // An unknown label falls through to the page's meta tag, then to the fallback.
    EXPECT_EQ(DecodePage(cp949, "x-unknown", Encoding::Cp949), "특허");
    const std::string metaPage = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=EUC-JP\">" + eucjp;
    EXPECT_EQ(DecodePage(metaPage, "", Encoding::Cp949).substr(metaPage.size() - eucjp.size()), "特許");
    EXPECT_EQ(MetaCharset("<meta charset='Shift_JIS'/>"), Encoding::Cp932);
    EXPECT_EQ(MetaCharset("<meta name=\"x\" content=\"y\"><meta charset = utf-8>"), Encoding::Utf8);
    EXPECT_EQ(MetaCharset("<p>charset=utf-8</p>"), std::nullopt);
    EXPECT_EQ(MetaCharset("<meta charset=\"koi8-r\">"), std::nullopt);
    // A NUL of a text page is dropped before decoding; the text after it
    // stays. A page with a NUL after every byte (16-bit text, an image) is
    // no text page: it ends at its first NUL, as do the other mostly binary
    // pages.
    EXPECT_EQ(DecodePage(std::string("ab\0\xC6\xAF", 5), "", Encoding::Cp949), "ab특");
    EXPECT_EQ(DecodePage(std::string("<\0p\0>\0\xC6\0\xAF\0", 10), "", Encoding::Cp949), "<");
    EXPECT_EQ(DecodePage(std::string("<\0p\0>\0\xC6\0\xAF\0", 10), "utf-16le", Encoding::Cp949), "<");
    EXPECT_FALSE(LooksBinary(std::string(100, 'a') + std::string(4, '\0')));
    EXPECT_TRUE(LooksBinary(std::string(100, 'a') + std::string(6, '\0')));
    EXPECT_TRUE(LooksBinary(std::string("\x89PNG\r\n\x1A\n\x01\x02\x03", 11)));
    EXPECT_FALSE(LooksBinary("\x1B$B<ehQ\x1B(B\tline\r\n\f"));
    EXPECT_FALSE(LooksBinary(std::string("a\0", 2))) << "one stray byte";
    // A page that says UTF-8 reaches the plug-ins as valid UTF-8, whatever it
    // holds: code points above U+10FFFF and the old five- and six-byte forms
    // become U+FFFD, byte by byte.
    std::ifstream saved(std::string(VELT_TEST_DATA_DIR) + "/agent/pages/declared_utf8_not_utf8.html", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const std::string decoded = DecodePage(bytes, "", Encoding::Cp949);
    EXPECT_TRUE(velt::text::isValidUtf8(decoded));
    EXPECT_NE(decoded.find("<td>가\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</td>"), std::string::npos) << decoded;
    EXPECT_EQ(DecodePage("a\xF4\x90\x80\x80\xF8z", "utf-8", Encoding::Cp949),
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
    // A character cut off by the end becomes one replacement character.
    EXPECT_EQ(DecodePage("ab\xC6", "", Encoding::Cp949), "ab\xEF\xBF\xBD");
}

}  // namespace
