// The gist pages in the real browser engine, offscreen: the first page loads
// from the window's own folder, its ">" link leads to the next page, and a
// value holding markup shows as text.
#include "main/views/CPatentAbs2View.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/html/Engine.h"
#include "platform/html/HtmlPage.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace orbinal::views::test {
namespace {

// The engine is readied before the test program's QApplication exists.
[[maybe_unused]] const bool g_engineReady = (velt::html::prepareEngine(), true);

// A generous bound on waits for the browser; nothing here measures time.
constexpr int kWaitMs = 60000;

// Runs the event loop until `done` holds or the bound passes (the engine
// works in many small steps of the event loop).
bool WaitUntil(const std::function<bool()>& done) {
    if (done()) return true;
    QDeadlineTimer deadline(kWaitMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    check.start(5);
    loop.exec();
    return done();
}

QVariant RunScript(velt::html::HtmlPage& page, const QString& script) {
    QVariant result;
    bool answered = false;
    page.runScript(script, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return answered; })) << script.toStdString();
    return result;
}

TEST(ReportEngineTest, AGistPageLoadsItsNextPageThroughItsLinkAndShowsMarkupAsText) {
    orbinal::test::TempVeltHome home;
    const std::filesystem::path database = home.file("charts.db");
    {
        velt::db::Connection db(database, velt::db::OpenMode::CreateIfMissing);
        db.executeScript(
            "CREATE TABLE CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT, i TEXT, j TEXT,"
            " k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT);"
            "INSERT INTO CHT043 (a, e, p) VALUES ('반도체 <b>소자</b>', 'KR1', '<script>document.title=\"run\"</script>');"
            "INSERT INTO CHT043 (a, e, p) VALUES ('메모리 & 셀', 'KR2', '둘째 초록');");
    }
    velt::db::registerDataSource("velt2", database);
    for (const char* folder : {"PFM", "CPM", "PAL", "AM", "FAL", "IML"}) std::filesystem::create_directories(home.file(folder));
    orbinal::test::TestViewContext context;
    context.chartName = QStringLiteral("특허요지리스트");
    context.reportRoot = QString::fromStdString(home.path().string());

    std::unique_ptr<CPatentAbs2View> view(CreateReportView<CPatentAbs2View>(context, 42));
    ASSERT_NE(view->Browser(), nullptr);
    view->resize(800, 600);
    view->show();
    velt::html::HtmlPage& page = view->Page();
    std::vector<velt::html::LoadResult> loads;
    QObject::connect(&page, &velt::html::HtmlPage::loadFinished,
                     [&](const velt::html::LoadResult& result) { loads.push_back(result); });
    const QUrl first = QUrl::fromLocalFile(view->ShownPath(QStringLiteral("pal0.html")));
    ASSERT_TRUE(WaitUntil([&] { return !loads.empty() && loads.back().url == first; }));
    EXPECT_TRUE(loads.back().ok);

    const QString text = RunScript(page, QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("반도체 <b>소자</b>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<script>document.title=\"run\"</script>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1/2")));
    EXPECT_EQ(RunScript(page, QStringLiteral("document.scripts.length")).toInt(), 0);
    EXPECT_EQ(page.title(), QStringLiteral("특허요지리스트"));

    // ">" is the first link of the first page.
    RunScript(page, QStringLiteral("document.links[0].click(); true"));
    const QUrl second = QUrl::fromLocalFile(view->ShownPath(QStringLiteral("pal1.html")));
    ASSERT_TRUE(WaitUntil([&] { return loads.back().url == second; })) << loads.back().url.toString().toStdString();
    EXPECT_TRUE(loads.back().ok);
    const QString next = RunScript(page, QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(next.contains(QStringLiteral("2/2"))) << next.toStdString();
    EXPECT_TRUE(next.contains(QStringLiteral("메모리 & 셀")));
}

}  // namespace
}  // namespace orbinal::views::test
