// The patent browser with the real browser engine: two pages of a server on
// 127.0.0.1 in one window whose title follows each.

#include "agent/ui/PatentBrowser.h"
#include "platform/html/Engine.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlView.h"
#include "platform/text/Convert.h"
#include "tests/agent/JobDoubles.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

namespace velt::agent::ui::test {

namespace {

// The engine is readied before the test program's QApplication.
[[maybe_unused]] const bool g_engineReady = (velt::html::prepareEngine(), true);

TEST(PatentBrowserEngine, TwoPagesInOneWindowWhoseTitleFollowsEach) {
    velt::test::TestHttpServer server([](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        const std::string title = request.target == "/one" ? "첫 번째 특허" : "두 번째 특허";
        ex.reply(200, "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>",
                 {{"Content-Type", "text/html; charset=utf-8"}});
    });
    CPatentBrowserFrame frame;
    frame.show();
    frame.Navigate(server.url("/one"), "A");
    EXPECT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("첫 번째 특허"); }));
    frame.Navigate(server.url("/two"), "A");
    EXPECT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("두 번째 특허"); }));
}

// What the browser shows of a page in CP949, labelled EUC-KR or declaring
// nothing, is the text the agent decodes and stores: the syllables beyond
// EUC-KR (똠, 뷁) included. The page's relative links still lead to its site.
TEST(PatentBrowserEngine, ACp949PageShowsTheTextTheAgentStores) {
    const std::string body =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
        "<title>똠 특허</title></head><body><p id=\"abs\">뷁 장치와 똠 방법</p>"
        "<a id=\"next\" href=\"next?n=2\">다음</a></body></html>";
    const std::string cp949 = velt::text::fromUtf8(body, velt::text::Encoding::Cp949);
    velt::test::TestHttpServer server([&](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        if (request.target.rfind("/next", 0) == 0)
            ex.reply(200, "<html><head><title>next</title></head></html>", {{"Content-Type", "text/html"}});
        else if (request.target == "/labelled")
            ex.reply(200, cp949, {{"Content-Type", "text/html; charset=euc-kr"}});
        else
            ex.reply(200, cp949, {{"Content-Type", "text/html"}});
    });
    CPatentBrowserFrame frame;
    frame.show();
    auto* view = dynamic_cast<velt::html::HtmlView*>(frame.m_pView);
    ASSERT_NE(view, nullptr);
    for (const char* path : {"/labelled", "/undeclared"}) {
        frame.Navigate(server.url(path), "A");
        ASSERT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("똠 특허"); }))
            << path << ": " << frame.windowTitle().toStdString();
        QVariant text;
        view->page().runScript(QStringLiteral("document.getElementById('abs').textContent"),
                               [&](const QVariant& value) { text = value; });
        ASSERT_TRUE(velt::agent::test::PumpUntil([&] { return text.isValid(); })) << path;
        EXPECT_EQ(text.toString().toStdString(), "뷁 장치와 똠 방법") << path;
        view->page().runScript(QStringLiteral("document.getElementById('next').click()"));
        EXPECT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("next"); }))
            << path << ": the relative link leads to the site";
    }
}

}  // namespace

}  // namespace velt::agent::ui::test
