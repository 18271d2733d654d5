/*
 * Checks the two steps that bring a form's POST body from the page to the navigation it belongs
 * to. First readFormReport turns a message, the token followed by JSON, into an address and an
 * encoded body, or into nothing. PostPairing then keeps reports until a form navigation to the
 * same address takes one. The pairing tests build their reports directly, so they do not depend on
 * the parser.
 */
#include "platform/html/FormReport.h"
#include "platform/html/PostPairing.h"

#include <gtest/gtest.h>

namespace velt::html {
namespace {

// The colon belongs to the token, so the JSON starts right behind it.
const QString kToken = QStringLiteral("velt-form-0123456789abcdef0123456789abcdef:");

struct ReadCase {
    const char* name;
    const char* message;  // "@" stands for the token
    bool valid;
    const char* url;
    const char* body;
};

class ReadFormReport : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFormReport, AcceptsOnlyWellFormedReportsWithTheToken) {
    const ReadCase& c = GetParam();
    // Every "@" is replaced, so the JSON of a case must not hold one of its own, for example in a
    // mail address.
    const auto report = readFormReport(QString::fromUtf8(c.message).replace(u'@', kToken), kToken);
    ASSERT_EQ(report.has_value(), c.valid);
    // Both sides agree here, so an invalid case has no report, and reading through the empty
    // optional below would be undefined.
    if (!c.valid) return;
    EXPECT_EQ(report->url, QUrl(QString::fromUtf8(c.url)));
    EXPECT_EQ(report->body.toStdString(), c.body);
}

// EUC-KR bytes come out either because the page is EUC-KR or because the form accepts euc-kr on a
// UTF-8 page. The list acceptCharsets may be left out, as in NoFields. OtherToken carries a
// complete report, so only its prefix can be the cause of the refusal. One malformed entry is
// enough to refuse the whole message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFormReport,
    ::testing::Values(ReadCase{"Utf8Page",
                               "@"
                               R"({"url":"http://127.0.0.1:8080/login?x=1","acceptCharsets":[],"charset":"UTF-8",)"
                               R"("entries":[["user","홍 길동"],["go","1"]]})",
                               true, "http://127.0.0.1:8080/login?x=1", "user=%ED%99%8D+%EA%B8%B8%EB%8F%99&go=1"},
                      ReadCase{"EucKrPage",
                               "@"
                               R"({"url":"http://127.0.0.1/s","acceptCharsets":[],"charset":"EUC-KR",)"
                               R"("entries":[["q","홍길동"]]})",
                               true, "http://127.0.0.1/s", "q=%C8%AB%B1%E6%B5%BF"},
                      ReadCase{"AcceptCharsetOfTheForm",
                               "@"
                               R"({"url":"http://127.0.0.1/s","acceptCharsets":["euc-kr"],"charset":"UTF-8",)"
                               R"("entries":[["q","예"]]})",
                               true, "http://127.0.0.1/s", "q=%BF%B9"},
                      ReadCase{"NoFields",
                               "@"
                               R"({"url":"https://example.test/a","charset":"UTF-8","entries":[]})",
                               true, "https://example.test/a", ""},
                      ReadCase{"PageMessage", "hello from the page", false, "", ""},
                      ReadCase{"OtherToken",
                               "velt-form-ffffffffffffffffffffffffffffffff:"
                               R"({"url":"http://127.0.0.1/s","charset":"UTF-8","entries":[]})",
                               false, "", ""},
                      ReadCase{"BrokenJson", "@{\"url\":", false, "", ""},
                      ReadCase{"RelativeUrl",
                               "@"
                               R"({"url":"/login","charset":"UTF-8","entries":[]})",
                               false, "", ""},
                      ReadCase{"EntryNotAPair",
                               "@"
                               R"({"url":"http://127.0.0.1/s","charset":"UTF-8","entries":[["a"]]})",
                               false, "", ""},
                      ReadCase{"EntryNotText",
                               "@"
                               R"({"url":"http://127.0.0.1/s","charset":"UTF-8","entries":[["a",1]]})",
                               false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormReportScript, CarriesItsTokenAndEveryPageGetsItsOwn) {
    const QString first = newReportToken();
    const QString second = newReportToken();
    EXPECT_NE(first, second);
    EXPECT_GE(first.size(), 32);
    const QString script = formReportScript(first);
    EXPECT_TRUE(script.contains(first));
    // A placeholder left over would mean that the token was not filled in everywhere.
    EXPECT_FALSE(script.contains(QStringLiteral("@TOKEN@")));
}

FormReport report(const char* url, const char* body) {
    return FormReport{QUrl(QString::fromUtf8(url)), QByteArray(body)};
}

// The first call takes the report out, so a repeated navigation to the same address finds no body.
TEST(PostPairing, FormSubmissionTakesTheReportToItsAddressOnce) {
    PostPairing pairing;
    pairing.addReport(report("http://127.0.0.1/login?x=1", "user=a"));
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login?x=1")), true), QByteArray("user=a"));
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login?x=1")), true), std::nullopt);
}

// QUrl compares fragments too, so /login and /login#top match only if the pairing leaves the
// fragment out.
TEST(PostPairing, FragmentDoesNotMatter) {
    PostPairing pairing;
    pairing.addReport(report("http://127.0.0.1/login", "a=1"));
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login#top")), true), QByteArray("a=1"));
}

// The second argument of takeBody tells whether a form caused the navigation. With false the call
// gives nothing and keeps the report, so the submission that follows still gets a=1.
TEST(PostPairing, OtherNavigationsLeaveTheReport) {
    PostPairing pairing;
    pairing.addReport(report("http://127.0.0.1/login", "a=1"));
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login")), false), std::nullopt);
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login")), true), QByteArray("a=1"));
}

// Two reports to one address with no navigation between them: the earlier body must not go out
// with the later submission.
TEST(PostPairing, CancelledSubmissionIsReplacedByTheLaterOne) {
    PostPairing pairing;
    pairing.addReport(report("http://127.0.0.1/login", "try=1"));
    pairing.addReport(report("http://127.0.0.1/login", "try=2"));
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/login")), true), QByteArray("try=2"));
}

TEST(PostPairing, SubmissionElsewhereDropsUnmatchedReports) {
    PostPairing pairing;
    pairing.addReport(report("http://127.0.0.1/cancelled", "a=1"));
    // A GET form (no report) or a form posting elsewhere.
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/search?q=x")), true), std::nullopt);
    // The search submission also emptied the store, so even the report's own address finds nothing
    // now. Otherwise a stale a=1 could be attached to a later submission there.
    EXPECT_EQ(pairing.takeBody(QUrl(QStringLiteral("http://127.0.0.1/cancelled")), true), std::nullopt);
}

}  // namespace
}  // namespace velt::html
