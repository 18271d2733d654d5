// The browser view in the real engine, offscreen: local report pages, live
// pages from a loopback server, POST form reports, cookies and printing.
#include "LoopbackServer.h"

#include "platform/html/CookieStore.h"
#include "platform/html/Engine.h"
#include "platform/html/HtmlView.h"
#include "platform/html/PageText.h"
#include "platform/text/Convert.h"
#include "tests/support/FormPicture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velt::html {
namespace {

// Generous bounds on waits for the browser; nothing here measures time.
constexpr int kWaitMs = 60000;

// Runs the event loop until `done` holds or the bound passes. The engine
// does its work in many small steps through the event loop, so the loop
// sleeps on events rather than in fixed slices (as QTest::qWaitFor does).
bool waitUntil(const std::function<bool()>& done, int bound = kWaitMs) {
    // A condition that already holds may have no further event coming, so it is tested before the
    // loop starts. `done` runs many times and must bear being repeated.
    if (done()) return true;
    QDeadlineTimer deadline(bound);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    // The tick only sets how soon a true condition is noticed, at most about 5 ms late. All other
    // events are handled as they arrive.
    check.start(5);
    loop.exec();
    // Asked once more, so that the answer is the state of the condition itself and not the reason
    // why the loop ended.
    return done();
}

// What a page reported, in order (while the recorder lives).
struct PageRecorder {
    // Make the recorder before starting a navigation, since signals sent earlier are lost. The
    // lambdas hold `this`, and `context` is the receiver of each connection: when the recorder
    // dies, so does `context`, and Qt drops the connections before a late signal can reach a dead
    // object.
    explicit PageRecorder(HtmlPage& page) {
        QObject::connect(&page, &HtmlPage::beforeNavigate, &context,
                         [this](const Navigation& navigation) { navigations.push_back(navigation); });
        QObject::connect(&page, &HtmlPage::titleChanged, &context, [this](const QString& title) { titles << title; });
        QObject::connect(&page, &HtmlPage::loadFinished, &context,
                         [this](const LoadResult& result) { loads.push_back(result); });
    }
    // Waits for the next `count` finished loads and gives the last.
    LoadResult waitLoads(size_t count = 1) {
        // Counted from the loads present at the call: with one load recorded and a count of 1 the
        // target is 2. A page that finished before the call therefore does not satisfy the wait.
        const size_t target = loads.size() + count;
        EXPECT_TRUE(waitUntil([&] { return loads.size() >= target; })) << "no page finished loading";
        // EXPECT_TRUE does not leave the function, so after a timeout the list may still be empty,
        // and back() would be undefined.
        return loads.empty() ? LoadResult{} : loads.back();
    }
    std::vector<const Navigation*> navigationsTo(const QUrl& url) const {
        // The pointers lead into `navigations` and hold only until the next navigation is
        // recorded, because push_back may move the elements. Use them before the event loop runs
        // again.
        std::vector<const Navigation*> found;
        for (const Navigation& navigation : navigations)
            if (navigation.url == url) found.push_back(&navigation);
        return found;
    }

    QObject context;
    std::vector<Navigation> navigations;
    QStringList titles;
    std::vector<LoadResult> loads;
};

// ASSERT needs a function returning void and leaves only this helper, so the calling test goes on
// after a failure here. The file is flushed and closed when `file` goes out of scope, before a
// page can be loaded from it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QVariant runScript(HtmlPage& page, const QString& script) {
    // An optional, because a script without a result may answer with an invalid QVariant, which
    // must still be told apart from no answer yet.
    std::optional<QVariant> result;
    page.runScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, kWaitMs)) << "script gave no answer";
    return result.value_or(QVariant());
}

// The picture of the view once the page is drawn (the engine draws after it
// reports the load): waits until the given area holds some dark pixels.
QImage waitForDrawing(QWidget& view, const QRect& area) {
    QImage image;
    const bool drawn = waitUntil(
        [&] {
            // Each try takes a new picture and keeps it, so the image returned is the very one on
            // which the last decision was made.
            image = view.grab().toImage();
            int dark = 0;
            for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
                for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) ++dark;
            // Grey values run from 0 to 255, so below 128 is the darker half. More than 20 such
            // pixels are asked for, so that a few stray ones do not pass for a drawn page.
            return dark > 20;
        },
        kWaitMs);
    EXPECT_TRUE(drawn) << "the page was never drawn";
    return image;
}

// Only the title is plain text, turned into UTF-8 here. The links and the text go in as markup, so
// callers escape what should be shown literally, as in &lt;b&gt;.
QByteArray gistPage(const QString& title, const QByteArray& links, const QByteArray& text) {
    return "<html><head><meta charset=\"utf-8\"><title>" + title.toUtf8() + "</title></head><body><h1>특허 요지</h1>" +
           links + "<p>" + text + "</p></body></html>";
}

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Korean letters and a blank in the folder name, so that each local path has to survive
        // the change into a URL and back.
        m_folder = m_dir.filePath(QStringLiteral("보고서 폴더"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_view.resize(800, 600);
        m_view.show();
    }

    // Declared before the view, so it is destroyed after it, and the files outlast the page that
    // shows them.
    QTemporaryDir m_dir;
    QString m_folder;
    HtmlView m_view;
};

TEST_F(HtmlViewTest, LocalPagesFollowRelativeLinks) {
    // A second page larger than the engine takes as inline content: pages are
    // always loaded from their files.
    QByteArray big;
    for (int i = 0; i < 12000; ++i)
        big += "<br>청구항 " + QByteArray::number(i) +
               ": 발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명 "
               "발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명 발명의 상세한 설명";
    // A line takes 285 bytes of UTF-8 plus its number, so 12000 lines come to about 3.47 million
    // bytes, above the 3145728 asked for. The check keeps the page from shrinking unnoticed when
    // its text is edited.
    ASSERT_GT(big.size(), 3 * 1024 * 1024);
    const QString first = m_folder + QStringLiteral("/pal0.html");
    const QString second = m_folder + QStringLiteral("/pal1.html");
    writeFile(first, gistPage(QStringLiteral("요지 1/2"), "<a id=\"next\" href=\"pal1.html\">&gt;</a>",
                              "발명의 명칭&nbsp: 차량용 &lt;b&gt;제동&lt;/b&gt; 장치"));
    writeFile(second, gistPage(QStringLiteral("요지 2/2"), "<a id=\"back\" href=\"pal0.html\">&lt;</a>", big));

    PageRecorder recorder(m_view.page());
    m_view.openFile(first);
    LoadResult load = recorder.waitLoads();
    EXPECT_TRUE(load.ok) << load.errorText.toStdString();
    EXPECT_EQ(load.url, QUrl::fromLocalFile(first));
    EXPECT_EQ(m_view.page().title(), QStringLiteral("요지 1/2"));
    // Only the last title is compared, so others reported on the way do no harm.
    EXPECT_EQ(recorder.titles.value(recorder.titles.size() - 1), QStringLiteral("요지 1/2"));
    // Escaped markup in a value is text, not markup.
    EXPECT_EQ(runScript(m_view.page(), QStringLiteral("document.querySelector('p').textContent")).toString(),
              QStringLiteral("발명의 명칭\u00a0: 차량용 <b>제동</b> 장치"));

    // The heading stands at the top left, so dark pixels in this area mean that text was drawn and
    // not just an empty page.
    const QImage picture = waitForDrawing(m_view, QRect(0, 0, 400, 60));
    velt::testsupport::savePicture(picture, "velt_html_local_page");

    m_view.page().runScript(QStringLiteral("document.getElementById('next').click()"));
    load = recorder.waitLoads();
    EXPECT_TRUE(load.ok) << load.errorText.toStdString();
    EXPECT_EQ(load.url, QUrl::fromLocalFile(second));
    EXPECT_EQ(m_view.page().title(), QStringLiteral("요지 2/2"));
    EXPECT_EQ(m_view.page().url(), QUrl::fromLocalFile(second));
    const auto toSecond = recorder.navigationsTo(QUrl::fromLocalFile(second));
    // One click must give one report. A plain link carries no body, so postData has to stay empty
    // and not merely hold an empty array.
    ASSERT_EQ(toSecond.size(), 1u);
    EXPECT_FALSE(toSecond[0]->postData.has_value());
    EXPECT_TRUE(toSecond[0]->mainFrame);
}

// A page the program decoded itself is shown as the page of its address,
// read as UTF-8 whatever it declares, at any size: its relative links lead
// to its site, and a page too big to go inline loses nothing.
TEST_F(HtmlViewTest, APageShownAsTextIsReadAsUtf8AndKeepsItsAddressAtAnySize) {
    LoopbackServer server;
    server.route("/patent/next", "<html><head><title>다음 쪽</title></head><body>다음</body></html>");
    QByteArray big;
    for (int i = 0; i < 18000; ++i) big += "<br>청구항 " + QByteArray::number(i) + ": 똠 발명의 상세한 설명 뷁";
    // Makes sure that the second case really leaves the inline way; if `big` fitted, both cases
    // would test the same thing.
    ASSERT_FALSE(fitsInline(big));
    struct Case {
        const char* name;
        QByteArray filler;
    };
    for (const Case& c : {Case{"inline", "짧은 요약"}, Case{"through a file", big}}) {
        SCOPED_TRACE(c.name);
        // The bytes are UTF-8 although the page declares euc-kr, so the title and the paragraph
        // come out garbled if the declaration is followed. The head tag is in capitals, which HTML
        // reads like small letters.
        const QByteArray page =
            "<!DOCTYPE html><html><HEAD><meta charset=\"euc-kr\"><title>똠 특허</title></HEAD><body>"
            "<p id=\"abs\">뷁 장치</p><a id=\"next\" href=\"next?n=2\">&gt;</a><p id=\"tail\">" +
            c.filler + "끝</p></body></html>";
        PageRecorder recorder(m_view.page());
        const QUrl address = server.url("/patent/detail?pn=1020200000001&x=1");
        m_view.page().showPage(page, address);
        const LoadResult load = recorder.waitLoads();
        EXPECT_TRUE(load.ok) << load.errorText.toStdString();
        EXPECT_EQ(m_view.page().title(), QStringLiteral("똠 특허"));
        EXPECT_EQ(runScript(m_view.page(), QStringLiteral("document.getElementById('abs').textContent")).toString(),
                  QStringLiteral("뷁 장치"));
        // textContent leaves out the tags, so the expected text is the filler without its <br>.
        // The closing word shows that the very end of the page arrived.
        EXPECT_EQ(runScript(m_view.page(), QStringLiteral("document.getElementById('tail').textContent")).toString(),
                  QString::fromUtf8(c.filler + "끝").replace(QStringLiteral("<br>"), QString()))
            << "nothing lost";
        // The link is relative: next?n=2 on a page at /patent/detail resolves to /patent/next?n=2.
        // It would lead elsewhere if the page were known by the address of a temporary file.
        EXPECT_EQ(runScript(m_view.page(), QStringLiteral("document.getElementById('next').href")).toString(),
                  server.url("/patent/next?n=2").toString());
        m_view.page().runScript(QStringLiteral("document.getElementById('next').click()"));
        EXPECT_TRUE(waitUntil([&] { return m_view.page().title() == QStringLiteral("다음 쪽"); }));
    }
    // One request for each of the two cases. requestsFor is asked by path alone, so the query n=2
    // of the link does not matter.
    EXPECT_EQ(server.requestsFor("/patent/next").size(), 2);
    EXPECT_TRUE(server.requestsFor("/patent/detail").isEmpty()) << "the page came from the program";
}

TEST(PageText, APageFileNamesItsAddressAtTheStartOfItsHead) {
    const QUrl address(QStringLiteral("http://h/d/page?pn=1&x=\"2\""));
    // A byte order mark outranks any charset the page declares, so a file that starts with it is
    // read as UTF-8.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray base = "<base href=\"http://h/d/page?pn=1&amp;x=%222%22\">";
    // The address lands inside a quoted attribute: its quotes become %22 and its & becomes &amp;,
    // so the value cannot end early. The base goes right behind the head's start tag, ahead of
    // anything that could use a relative address. Without a head it follows the doctype, and
    // without either it comes first. A <header> must not be mistaken for a head.
    EXPECT_EQ(pageFileBytes("<html><head lang=ko><title>t</title></head></html>", address),
              bom + "<html><head lang=ko>" + base + "<title>t</title></head></html>");
    EXPECT_EQ(pageFileBytes("<!doctype html><p>특허", address), bom + "<!doctype html>" + base + "<p>특허");
    EXPECT_EQ(pageFileBytes("<p>특허", address), bom + base + "<p>특허");
    EXPECT_EQ(pageFileBytes("<header>x</header>", address), bom + base + "<header>x</header>") << "no head";
    // The page's own base, as the page meant it.
    EXPECT_EQ(pageFileBytes("<head><base href='../img/'></head>", address),
              bom + "<head><base href=\"http://h/img/\"><base href='../img/'></head>");
    // The limit applies to the escaped length. A letter stays one character but a blank becomes
    // the three of %20, so a third of the limit plus one blank is already too much: for a limit of
    // 100 that is 34 blanks, or 102 characters.
    EXPECT_TRUE(fitsInline(QByteArray(kInlineLimit, 'a')));
    EXPECT_FALSE(fitsInline(QByteArray(kInlineLimit / 3 + 1, ' ')));
}

TEST_F(HtmlViewTest, MissingFileReportsFailure) {
    PageRecorder recorder(m_view.page());
    const QString missing = m_folder + QStringLiteral("/없는 쪽.html");
    m_view.openFile(missing);
    const LoadResult load = recorder.waitLoads();
    EXPECT_FALSE(load.ok);
    EXPECT_FALSE(load.errorText.isEmpty());
    // A failed load is reported through loadFinished as well, with the address that was asked for,
    // so a caller can name the missing file.
    EXPECT_EQ(load.url, QUrl::fromLocalFile(missing));
}

TEST_F(HtmlViewTest, LiveSiteTitlesFollowEachPage) {
    LoopbackServer server;
    server.route("/one",
                 "<html><head><title>첫째 쪽</title></head><body>"
                 "<a id=\"more\" target=\"_blank\" href=\"/two\">다음</a></body></html>");
    server.route("/two", "<html><head><title>둘째 쪽</title></head><body>둘째</body></html>");
    PageRecorder recorder(m_view.page());

    m_view.navigate(server.url("/one"));
    LoadResult load = recorder.waitLoads();
    EXPECT_TRUE(load.ok) << load.errorText.toStdString();
    EXPECT_EQ(load.url, server.url("/one"));
    EXPECT_EQ(recorder.titles.value(recorder.titles.size() - 1), QStringLiteral("첫째 쪽"));
    ASSERT_EQ(recorder.navigationsTo(server.url("/one")).size(), 1u);

    // A link aimed at a new window opens in the same view.
    m_view.page().runScript(QStringLiteral("document.getElementById('more').click()"));
    ASSERT_TRUE(waitUntil([&] { return recorder.titles.contains(QStringLiteral("둘째 쪽")); }));
    load = recorder.waitLoads();
    EXPECT_TRUE(load.ok) << load.errorText.toStdString();
    EXPECT_EQ(load.url, server.url("/two"));
    EXPECT_EQ(m_view.page().title(), QStringLiteral("둘째 쪽"));
    EXPECT_EQ(m_view.page().url(), server.url("/two"));
    // A second request would mean that the page was fetched once for the new window and again for
    // the view.
    EXPECT_EQ(server.requestsFor("/two").size(), 1);
}

// The form pages of the POST tests: a log-in form posting to an address with
// a query (in this window or in a new one), a GET search form, and a handler
// of the page's own that adds a field while the browser builds the list.
QByteArray formPage(const char* charset, const char* target = "_self") {
    // Each field tests one rule. The password holds the characters that need escaping, the memo a
    // line feed and a character outside Cp949, and the unchecked `skip` must be missing from the
    // body. `go` is sent only if the button itself submits. `added` comes from the formdata
    // handler, so it appears only if the body is read after that handler ran. The bytes returned
    // are UTF-8 whatever charset is named; the caller converts them.
    return QByteArray("<html><head><meta charset=\"") + charset +
           "\"><title>로그인</title></head><body>"
           "<form id=\"login\" method=\"post\" action=\"/login?step=1\" target=\"" +
           target +
           "\">"
           "<input name=\"user\" value=\"홍 길동\">"
           "<input type=\"password\" name=\"password\" value=\"a&amp;b=c+d 100%\">"
           "<textarea name=\"memo\">첫 줄\n둘째 줄 &#128512;</textarea>"
           "<input type=\"checkbox\" name=\"keep\" value=\"예\" checked>"
           "<input type=\"checkbox\" name=\"skip\" value=\"no\">"
           "<button id=\"go\" name=\"go\" value=\"로그인\">로그인</button></form>"
           "<form id=\"search\" method=\"get\" action=\"/search\"><input name=\"q\" value=\"특허 검색\"></form>"
           "<script>document.getElementById('login').addEventListener('formdata', function (event) {"
           "  event.formData.append('added', '더함'); });</script>"
           "</body></html>";
}

struct SubmitCase {
    const char* name;
    const char* page;    // path of the form page
    const char* script;  // how the form is submitted; nullptr: the user clicks the button
    const char* target;  // where it goes
    // The exact body expected, or nullptr for a GET form (no body).
    const char* body;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FormSubmission : public HtmlViewTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(FormSubmission, ReportsOneNavigationWithTheBodyTheServerGot) {
    const SubmitCase& c = GetParam();
    LoopbackServer server;
    server.route("/form", formPage("utf-8"));
    server.route("/form-blank", formPage("utf-8", "_blank"));
    // The text is converted so that its bytes fit the euc-kr named in both the page and the
    // header. The emoji is written as a reference, so the conversion loses nothing.
    server.route("/form-euckr",
                 QByteArray::fromStdString(text::fromUtf8(formPage("euc-kr").toStdString(), text::Encoding::Cp949)),
                 "text/html; charset=euc-kr");
    const QByteArray done = "<html><head><title>완료</title></head><body>완료</body></html>";
    server.route("/login", done);
    server.route("/search", done);
    PageRecorder recorder(m_view.page());
    m_view.navigate(server.url(c.page));
    ASSERT_TRUE(recorder.waitLoads().ok);

    if (c.script) {
        // No answer is asked for, because the script makes the page navigate away.
        m_view.page().runScript(QString::fromUtf8(c.script));
    } else {
        // The user's own click, as mouse events on the page's widget.
        const QVariantList box =
            runScript(m_view.page(), QStringLiteral("(function () { var r = document.getElementById('go')"
                                                    ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                                    "r.y + r.height / 2]; })()"))
                .toList();
        ASSERT_EQ(box.size(), 2);
        // Mouse events have to reach the widget that takes the page's input, which lies two focus
        // proxies below the view.
        QWidget* surface = m_view.focusProxy() ? m_view.focusProxy()->focusProxy() : nullptr;
        ASSERT_NE(surface, nullptr);
        // The script gives the button's centre in CSS pixels from the corner of the visible page.
        // They serve unchanged as widget coordinates, which holds at a zoom factor of 1.
        const QPoint at(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    }
    // The form page's own load was already waited for above, so the next one to finish is the page
    // that answers the submission.
    const LoadResult load = recorder.waitLoads();
    ASSERT_TRUE(load.ok) << load.errorText.toStdString();
    EXPECT_EQ(m_view.page().title(), QStringLiteral("완료"));

    const auto requests = server.requestsFor(c.body ? "/login" : "/search");
    ASSERT_EQ(requests.size(), 1);
    // Built from the request the server received, query included, so the reported navigation is
    // measured against what really went out.
    const QUrl target = server.url(requests[0].target);
    const auto reported = recorder.navigationsTo(target);
    ASSERT_EQ(reported.size(), 1u) << "navigations to " << target.toString().toStdString();
    // Counted over all navigations, the form page's own included, so a body attached to the wrong
    // one is noticed too.
    int withBody = 0;
    for (const Navigation& navigation : recorder.navigations) withBody += navigation.postData.has_value();

    if (c.body) {
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, c.target);
        ASSERT_TRUE(reported[0]->postData.has_value());
        // The first comparison ties the report to what the browser sent. The second fixes both to
        // known bytes, so that they cannot be wrong in the same way.
        EXPECT_EQ(reported[0]->postData->toStdString(), requests[0].body.toStdString());
        EXPECT_EQ(reported[0]->postData->toStdString(), c.body);
        EXPECT_EQ(withBody, 1);
    } else {
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_FALSE(reported[0]->postData.has_value());
        EXPECT_EQ(withBody, 0);
    }
}

// The bodies as the browser posts them (each checked against the server too).
#define USER "user=%ED%99%8D+%EA%B8%B8%EB%8F%99&password=a%26b%3Dc%2Bd+100%25"
// The pieces are joined as adjacent string literals, in the order of the form's fields. The line
// feed of the memo goes out as %0D%0A and the emoji as its four UTF-8 bytes.
#define MEMO_UTF8 "&memo=%EC%B2%AB+%EC%A4%84%0D%0A%EB%91%98%EC%A7%B8+%EC%A4%84+%F0%9F%98%80&keep=%EC%98%88"
#define GO_UTF8 "&go=%EB%A1%9C%EA%B7%B8%EC%9D%B8"
#define ADDED_UTF8 "&added=%EB%8D%94%ED%95%A8"

// The rows with a click carry `go`; submit() and a requestSubmit() without an argument name no
// button, so it is absent there. In the EUC-KR row the emoji goes out as the reference &#128512;
// in escaped form. The GET form puts its field into the query and has no body.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormSubmission,
    ::testing::Values(SubmitCase{"UserClick", "/form", nullptr, "/login?step=1", USER MEMO_UTF8 GO_UTF8 ADDED_UTF8},
                      SubmitCase{"ScriptClick", "/form", "document.getElementById('go').click()", "/login?step=1",
                                 USER MEMO_UTF8 GO_UTF8 ADDED_UTF8},
                      SubmitCase{"ScriptSubmit", "/form", "document.getElementById('login').submit()", "/login?step=1",
                                 USER MEMO_UTF8 ADDED_UTF8},
                      SubmitCase{"RequestSubmit", "/form", "document.getElementById('login').requestSubmit()",
                                 "/login?step=1", USER MEMO_UTF8 ADDED_UTF8},
                      SubmitCase{"NewWindowUserClick", "/form-blank", nullptr, "/login?step=1",
                                 USER MEMO_UTF8 GO_UTF8 ADDED_UTF8},
                      SubmitCase{"NewWindowScriptSubmit", "/form-blank", "document.getElementById('login').submit()",
                                 "/login?step=1", USER MEMO_UTF8 ADDED_UTF8},
                      SubmitCase{"EucKrPage", "/form-euckr", "document.getElementById('go').click()", "/login?step=1",
                                 "user=%C8%AB+%B1%E6%B5%BF&password=a%26b%3Dc%2Bd+100%25"
                                 "&memo=%C3%B9+%C1%D9%0D%0A%B5%D1%C2%B0+%C1%D9+%26%23128512%3B&keep=%BF%B9"
                                 "&go=%B7%CE%B1%D7%C0%CE&added=%B4%F5%C7%D4"},
                      SubmitCase{"GetForm", "/form", "document.getElementById('search').submit()",
                                 "/search?q=%ED%8A%B9%ED%97%88+%EA%B2%80%EC%83%89", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Listens to the one cookie store that browserCookies() gives every caller. It may report cookies
// a test did not set, so the tests look cookies up by name. As in PageRecorder, `context` ends the
// connections with the recorder.
struct CookieRecorder {
    CookieRecorder() {
        QObject::connect(&browserCookies(), &CookieStore::cookieAdded, &context,
                         [this](const QNetworkCookie& cookie) { added << cookie; });
        QObject::connect(&browserCookies(), &CookieStore::cookieRemoved, &context,
                         [this](const QNetworkCookie& cookie) { removed << cookie; });
    }
    static bool has(const QList<QNetworkCookie>& list, const QByteArray& name) {
        for (const QNetworkCookie& cookie : list)
            if (cookie.name() == name) return true;
        return false;
    }
    QObject context;
    QList<QNetworkCookie> added;
    QList<QNetworkCookie> removed;
};

TEST_F(HtmlViewTest, CookiesGoOutAndComeIn) {
    LoopbackServer server;
    const QByteArray page = "<html><head><title>쿠키</title></head><body>쿠키</body></html>";
    server.route("/set", page, "text/html; charset=utf-8", {"Set-Cookie: sid=abc123; Path=/; HttpOnly"});
    server.route("/check", page);
    server.route("/renew", page, "text/html; charset=utf-8", {"Set-Cookie: sid=def456; Path=/; HttpOnly"});
    CookieRecorder cookies;
    PageRecorder recorder(m_view.page());

    m_view.navigate(server.url("/set"));
    ASSERT_TRUE(recorder.waitLoads().ok);
    // The cookie is reported apart from the end of the load and may come later, so it gets a wait
    // of its own.
    ASSERT_TRUE(waitUntil([&] { return CookieRecorder::has(cookies.added, "sid"); }));
    for (const QNetworkCookie& cookie : cookies.added) {
        if (cookie.name() != "sid") continue;
        EXPECT_EQ(cookie.value(), "abc123");
        EXPECT_EQ(cookie.domain(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cookie.path(), QStringLiteral("/"));
        EXPECT_TRUE(cookie.isHttpOnly());
    }

    // A cookie set in from outside (another jar) goes with the next request,
    // and comes back as added like any other.
    QNetworkCookie pushed("pushed", "42");
    pushed.setPath(QStringLiteral("/"));
    // The cookie names no domain, so the address passed with it is what ties it to the server.
    browserCookies().setCookie(pushed, server.url("/"));
    // Setting a cookie is finished only once it is reported. Navigating before that could send the
    // request without it.
    ASSERT_TRUE(waitUntil([&] { return CookieRecorder::has(cookies.added, "pushed"); }));
    m_view.navigate(server.url("/check"));
    ASSERT_TRUE(recorder.waitLoads().ok);
    ASSERT_EQ(server.requestsFor("/check").size(), 1);
    const QByteArray sent = server.requestsFor("/check")[0].headers.value("cookie");
    EXPECT_TRUE(sent.contains("pushed=42")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("sid=abc123")) << sent.toStdString();

    browserCookies().deleteCookie(pushed, server.url("/"));
    ASSERT_TRUE(waitUntil([&] { return CookieRecorder::has(cookies.removed, "pushed"); }));
    // The query makes this a new address, while requestsFor still counts it under /check, so it is
    // the second entry there.
    m_view.navigate(server.url("/check?again"));
    ASSERT_TRUE(recorder.waitLoads().ok);
    ASSERT_EQ(server.requestsFor("/check").size(), 2);
    const QByteArray after = server.requestsFor("/check")[1].headers.value("cookie");
    EXPECT_FALSE(after.contains("pushed")) << after.toStdString();
    // Deleting one cookie must leave the others of the same site in place.
    EXPECT_TRUE(after.contains("sid=abc123")) << after.toStdString();

    // A page replacing its cookie: the old one is reported removed, the new
    // one added.
    cookies.added.clear();
    // Both lists are emptied first: the sid recorded at the start would otherwise satisfy the wait
    // below at once, and `pushed` would still stand among the removed.
    cookies.removed.clear();
    m_view.navigate(server.url("/renew"));
    ASSERT_TRUE(recorder.waitLoads().ok);
    ASSERT_TRUE(waitUntil([&] { return CookieRecorder::has(cookies.added, "sid"); }));
    // Asserted without a wait: by the time the new value is reported, the removal of the old one
    // must have been reported too.
    ASSERT_TRUE(CookieRecorder::has(cookies.removed, "sid"));
    for (const QNetworkCookie& cookie : cookies.removed) {
        if (cookie.name() == "sid") {
            EXPECT_EQ(cookie.value(), "abc123");
        }
    }
    for (const QNetworkCookie& cookie : cookies.added) {
        if (cookie.name() == "sid") {
            EXPECT_EQ(cookie.value(), "def456");
        }
    }
}

TEST_F(HtmlViewTest, PrintsThePage) {
    const QString pagePath = m_folder + QStringLiteral("/fal.html");
    writeFile(pagePath, gistPage(QStringLiteral("필드지정리스트"), "", "출원번호 10-2001-0012345"));
    PageRecorder recorder(m_view.page());
    m_view.openFile(pagePath);
    ASSERT_TRUE(recorder.waitLoads().ok);

    // Each PDF starts with these five bytes, so a missing, empty or foreign file fails the check.
    auto printed = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
    };

    std::optional<bool> pdfDone;
    const QString pdf = m_dir.filePath(QStringLiteral("쪽.pdf"));
    m_view.printToPdf(pdf, [&](bool ok) { pdfDone = ok; });
    // One job at a time.
    std::optional<bool> second;
    // Started while the first job is still running, so it must be refused. The event loop does not
    // run before the check, so the callback has to come from within the call itself. An optional
    // still without a value does not equal false and would fail.
    m_view.printToPdf(m_dir.filePath(QStringLiteral("second.pdf")), [&](bool ok) { second = ok; });
    EXPECT_EQ(second, false);
    ASSERT_TRUE(waitUntil([&] { return pdfDone.has_value(); }));
    EXPECT_TRUE(*pdfDone);
    EXPECT_TRUE(printed(pdf));

    QPrinter printer(QPrinter::ScreenResolution);
    // Printing goes to a PDF file, so the test needs no real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printerFile = m_dir.filePath(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(printerFile);
    std::optional<bool> printDone;
    m_view.print(&printer, [&](bool ok) { printDone = ok; });
    // The job reports its end through the callback, and the printer, passed by pointer, has to
    // stay alive until then.
    ASSERT_TRUE(waitUntil([&] { return printDone.has_value(); }));
    EXPECT_TRUE(*printDone);
    EXPECT_TRUE(printed(printerFile));
}

}  // namespace
}  // namespace velt::html
