// The patent browser with the real browser engine: two pages of a server on
// 127.0.0.1 in one window whose title follows each.

#include "agent/ui/PatentBrowser.h"
#include "platform/html/Engine.h"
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
    frame.Navigate(server.url("/one"));
    EXPECT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("첫 번째 특허"); }));
    frame.Navigate(server.url("/two"));
    EXPECT_TRUE(velt::agent::test::PumpUntil([&] { return frame.windowTitle() == QStringLiteral("두 번째 특허"); }));
}

}  // namespace

}  // namespace velt::agent::ui::test
