// The paid-site browser without the browser engine: its decisions on the
// browser's navigations (played on a fake page), the repeated log-in and
// search against the paid test site, the download and reservation requests
// it makes, the view's session, and the window around it.

#include "agent/engine/CReservationWnd.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/CReservationDlg.h"
#include "agent/ui/PaidSiteBrowser.h"
#include "agent/ui/ResultListView.h"
#include "platform/html/FakeHtmlPage.h"
#include "platform/net/Session.h"
#include "platform/net/Testing.h"
#include "platform/text/AsciiText.h"
#include "tests/agent/PaidSiteFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::PaidSiteFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

// Tests compare this with the recorded prompt as a whole string, so the wording and the line break
// in the middle must match what the view shows exactly.
constexpr const char* kLoginFailed =
    "자료를 다운 받기 위한 세션이 로그인에 실패했습니다.\n다시한번 로그인을 시도해보시기 바랍니다.";
constexpr const char* kSearchFailed =
    "자료를 다운받기 위한 세션이 자료 검색에 실패했습니다.\n다시한번 자료 검색을 하시기 바랍니다.";

// What the browser handed to the job queue and the reservations.
struct RecordedDownload {
    // Tells the two calls apart: QueueJob records false and Reserve true. Both fill the struct by
    // position, so the order of these fields must match the braces in RecordingDownloads.
    bool reserved = false;
    std::int32_t jobId = 0;
    std::int32_t subjectId = 0;
    Strings names;
    Strings templates;
    std::vector<CDownloadRequest> requests;
    // Stays empty for a reservation, because Reserve receives no log-in address at all.
    std::string login;
    bool formEnabled = true;  // the form view while the reservation dialog ran
};

// Takes the place of the agent's job queue and reservations. It starts no job and opens no dialog.
// It keeps the arguments of every call in order, so a test can check afterwards what the view
// asked for.
class RecordingDownloads : public IPaidSiteDownloads {
public:
    // Takes a reference to the pointer, not the pointer itself: the fixture builds this object
    // before the form view exists and fills the pointer in later.
    explicit RecordingDownloads(QWidget*& form) : m_form(form) {}
    std::int32_t GetJobID(std::int32_t nSubjectId) override {
        m_askedSubjects.push_back(nSubjectId);
        // The subject is pushed first, so the size already counts this call: the first id is 101,
        // the second 102. Tests match a recorded job to its request by this number.
        return 100 + static_cast<std::int32_t>(m_askedSubjects.size());
    }
    void QueueJob(std::int32_t nJobId, std::int32_t nSubjectId, const Strings& names, const Strings& templates,
                  const std::vector<CDownloadRequest>& requests, const std::string& login) override {
        // The last value is a fixed true, since a queued job runs no dialog and the form's state
        // is not sampled here.
        m_done.push_back({false, nJobId, nSubjectId, names, templates, requests, login, true});
    }
    void Reserve(std::int32_t nJobId, std::int32_t nSubjectId, const Strings& names, const Strings& templates,
                 const std::vector<CDownloadRequest>& requests) override {
        // Reads the form's state during the call, which is when the real dialog would be up.
        // Reading it after the click would be too late, as the form is enabled again by then.
        m_done.push_back({true, nJobId, nSubjectId, names, templates, requests, {}, m_form->isEnabled()});
    }
    std::vector<std::int32_t> m_askedSubjects;
    std::vector<RecordedDownload> m_done;

private:
    QWidget*& m_form;
};

class PaidSiteBrowserTest : public PaidSiteFixture {
protected:
    // The base fixture has already loaded the site list with DELPHION when this runs. The form
    // view needs that, because it opens the site's home page while it is being constructed.
    PaidSiteBrowserTest() : m_downloads(m_formWidget) {
        m_form = std::make_unique<COmbrenBrowserFView>(new QWidget, m_page);
        // Completes the reference m_downloads holds. Reserve dereferences it without a null check,
        // so this must happen before a test makes a reservation.
        m_formWidget = m_form.get();
        View().SetEngine(&m_paidEngine);
        View().SetDownloads(&m_downloads);
        View().SetSubjectId(m_subjectId);
    }

    COmbrenBrowserView& View() { return *m_form->m_pBrowserView; }
    // A POST form submission of the paid site's page to `path`.
    void Submit(const std::string& path, const char* body) {
        // The view reacts within this call, so tests can check its state on the next line without
        // pumping events. The page is fake and sends nothing to the server itself.
        m_page.simulateNavigation(QUrl(QString::fromStdString(PaidHost() + path)), QByteArray(body));
    }
    // Logs the agent's session in as the browser's log-in would.
    void LogIn() { Submit("/login", "user=kim&password=s3cret"); }
    // Not the opposite of ButtonsDisabled: with one button on and the other off, both functions
    // return false. That is why tests check the two separately.
    bool ButtonsEnabled() const { return m_form->m_btnDownload->isEnabled() && m_form->m_btnReserve->isEnabled(); }
    bool ButtonsDisabled() const { return !m_form->m_btnDownload->isEnabled() && !m_form->m_btnReserve->isEnabled(); }
    Strings Prompts() const {
        Strings out;
        for (const auto& message : m_script.messages()) out.push_back(message.prompt);
        return out;
    }
    // Lists what reached the paid test server, in order. The browser page is fake, so these
    // requests come from the agent's own session and not from the browser.
    Strings Agent(const std::string& prefix) const {
        Strings out;
        for (const auto& request : PaidRequests(prefix)) out.push_back(request.target);
        return out;
    }

    // Members are destroyed in reverse order, so the form view goes first, while the page and the
    // downloads object it refers to still exist. Keep m_form last.
    velt::html::FakeHtmlPage m_page;
    QWidget* m_formWidget = nullptr;
    RecordingDownloads m_downloads;
    std::unique_ptr<COmbrenBrowserFView> m_form;
};

TEST_F(PaidSiteBrowserTest, OpensTheSitesHomePageWithButtonsDisabledAndNoMannerChosen) {
    ASSERT_EQ(m_page.navigated.size(), 1u);
    EXPECT_EQ(m_page.navigated[0].toString().toStdString(), PaidHost() + "/");
    EXPECT_EQ(View().m_strSiteName, "DELPHION");
    EXPECT_TRUE(ButtonsDisabled());
    EXPECT_FALSE(m_form->m_radioAll->isChecked());
    EXPECT_FALSE(m_form->m_radioRange->isChecked());
    // The range fields start enabled even though no manner is chosen; choosing "all" is what
    // disables them.
    EXPECT_TRUE(m_form->m_editFrom->isEnabled());
    EXPECT_EQ(m_form->m_radioAll->text().toStdString(), "전체");
    EXPECT_EQ(m_form->m_radioRange->text().toStdString(), "범위");
    EXPECT_EQ(m_form->m_mannerBox->title().toStdString(), "내려받기 방법");
    EXPECT_EQ(m_form->m_btnDownload->text().toStdString(), "내려받기");
    EXPECT_EQ(m_form->m_btnReserve->text().toStdString(), "내려받기 예약");
}

TEST_F(PaidSiteBrowserTest, PlainNavigationsAndEmptyPostsOnlyRunTheAnimation) {
    m_page.simulateNavigation(QUrl(QString::fromStdString(PaidHost() + "/help")));
    EXPECT_TRUE(m_form->m_animation->IsPlaying());
    m_page.simulateLoad(QUrl(QString::fromStdString(PaidHost() + "/help")));
    EXPECT_FALSE(m_form->m_animation->IsPlaying());
    // A body of nothing but white space counts as no form submission, so it is neither repeated as
    // a search nor does it touch the view's addresses.
    Submit("/search", " \r\n\t");
    EXPECT_TRUE(m_form->m_animation->IsPlaying());
    EXPECT_TRUE(m_paid.requests().empty());
    EXPECT_TRUE(View().m_strLoginUrl.empty());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(PaidSiteBrowserTest, ALogInIsRepeatedInTheViewsSessionWithTheStatusShown) {
    // The line end at the end of the body is trimmed, and the rest is appended to the address
    // after a question mark. The posted fields thus become the query of the agent's own request.
    Submit("/login", "user=kim&password=s3cret\r\n");
    const std::string login = PaidHost() + "/login?user=kim&password=s3cret";
    EXPECT_EQ(View().m_strLoginUrl, login);
    EXPECT_EQ(Agent("/login"), (Strings{"/login?user=kim&password=s3cret"}));
    EXPECT_EQ(PaidRequests("/login")[0].header("User-Agent"), "VELT");
    EXPECT_EQ(m_form->m_status->text().toStdString(), "연결 종료중") << "the last state of the request";
    EXPECT_TRUE(m_script.messages().empty());

    // Both markers: a log-in only.
    Submit("/login", "user=kim&password=s3cret&lang-l=ko");
    // The extra lang-l field does not turn the submission into a search as well: there is a second
    // log-in request and still no search request, and the buttons stay disabled.
    EXPECT_EQ(Agent("/login").size(), 2u);
    EXPECT_TRUE(Agent("/search").empty());
    EXPECT_EQ(View().m_strLoginUrl, login + "&lang-l=ko");
    EXPECT_TRUE(ButtonsDisabled());
}

TEST_F(PaidSiteBrowserTest, EveryFailedLogInShowsItsMessageAndChangesNothingElse) {
    LogIn();
    // A successful search comes first, so that there is a ready state and enabled buttons which a
    // failed log-in could wrongly take away.
    Submit("/search", "q=laser&ft_type=pat&scope-l=all");
    ASSERT_TRUE(View().m_bSearchReady);
    struct Case {
        const char* name;
        SessionReply reply;
        bool failed;
    };
    // The ok flag decides whether the message appears, not the text: the cut-off row holds the
    // start of a page and still counts as failed.
    const Case cases[] = {
        {"NotAnAddressWeOpen", {"", false}, true},
        {"Error", {"error", false}, true},
        {"Timeout", {"timeout", false}, true},
        {"Canceled", {"canceled", false}, true},
        {"CutOffWhileReading", {"<html>error", false}, true},
        {"EmptyBody", {"", true}, false},
        {"Page", {"<html>ok</html>", true}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        // Replaces the real fetch, so each reply can be chosen without a server. The lambda refers
        // to this pass's own variables, therefore every pass must install a new one before it
        // submits.
        View().SetLoginFetch([&](const std::string& url) {
            asked.push_back(url);
            return c.reply;
        });
        // The script keeps messages from earlier passes, so the test compares the growth in this
        // pass and not the total.
        const std::size_t before = m_script.messages().size();
        Submit("/login", "user=kim&password=other");
        ASSERT_EQ(asked.size(), 1u) << c.name;
        // The new address replaces the old one even when the log-in fails; it is not rolled back
        // to the last address that worked.
        EXPECT_EQ(View().m_strLoginUrl, PaidHost() + "/login?user=kim&password=other") << c.name;
        EXPECT_EQ(m_script.messages().size(), before + (c.failed ? 1 : 0)) << c.name;
        if (c.failed) {
            EXPECT_EQ(m_script.messages().back().prompt, kLoginFailed) << c.name;
        }
        EXPECT_TRUE(View().m_bSearchReady) << c.name << ": the search stays ready";
        EXPECT_TRUE(ButtonsEnabled()) << c.name;
    }
}

TEST_F(PaidSiteBrowserTest, ASearchIsRepeatedAndItsHitsDecideTheButtons) {
    LogIn();
    struct Case {
        const char* name;
        const char* body;
        const char* agentTarget;  // what the agent fetched; null: nothing
        // The expected total after the row, not the number found by it. The last row makes no
        // search and so keeps the 25 of the row before, while the ready flag still drops.
        int hits;
        bool ready;
        const char* message;
    };
    // The rows share one view and depend on their order. The agent's address is cut right after
    // "ft_type=", so "q=laser&ft_type=pat&scope-l=all" becomes "q=laser&ft_type="; without that
    // field the body stays whole. The test site answers 25 hits for laser, 3 for short, 0 for none
    // and no number for junk, which the view also counts as 0.
    const Case cases[] = {
        {"CutAfterTheType", "q=laser&ft_type=pat&scope-l=all", "/search?q=laser&ft_type=", 25, true, nullptr},
        {"NoTypeStaysWhole", "q=laser&scope-l=all", "/search?q=laser&scope-l=all", 25, true, nullptr},
        {"NoHitsAfterASuccess", "q=none&ft_type=pat&scope-l=all", "/search?q=none&ft_type=", 0, false, kSearchFailed},
        {"HitsAgain", "q=short&ft_type=&scope-l=all", "/search?q=short&ft_type=", 3, true, nullptr},
        {"PageWithoutANumber", "q=junk&ft_type=pat&scope-l=all", "/search?q=junk&ft_type=", 0, false, kSearchFailed},
        {"HitsOnceMore", "q=laser&ft_type=pat&scope-l=all", "/search?q=laser&ft_type=", 25, true, nullptr},
        {"AnyOtherPost", "name=value&page=2", nullptr, 25, false, nullptr},
    };
    for (const Case& c : cases) {
        const std::size_t fetched = Agent("/search").size();
        const std::size_t shown = m_script.messages().size();
        // The last row posts to this same path, yet its body has none of the search fields and it
        // is not repeated. The path alone does not make a search.
        Submit("/search", c.body);
        if (c.agentTarget) {
            ASSERT_EQ(Agent("/search").size(), fetched + 1) << c.name;
            EXPECT_EQ(Agent("/search").back(), c.agentTarget) << c.name;
            EXPECT_EQ(View().m_strSearchUrl, PaidHost() + c.agentTarget) << c.name;
        } else {
            EXPECT_EQ(Agent("/search").size(), fetched) << c.name;
        }
        EXPECT_EQ(View().m_nTotalHits, c.hits) << c.name;
        EXPECT_EQ(View().m_bSearchReady, c.ready) << c.name;
        EXPECT_EQ(ButtonsEnabled(), c.ready) << c.name;
        EXPECT_EQ(ButtonsDisabled(), !c.ready) << c.name;
        EXPECT_EQ(m_script.messages().size(), shown + (c.message ? 1 : 0)) << c.name;
        if (c.message) {
            EXPECT_EQ(m_script.messages().back().prompt, c.message) << c.name;
        }
    }
}

TEST_F(PaidSiteBrowserTest, AnotherSiteOnlyRunsTheAnimation) {
    // Changes the name after the form view was built, so the bodies below, which would log in and
    // search on DELPHION, must now be left alone.
    View().m_strSiteName = "OTHER";
    Submit("/login", "user=kim&password=s3cret");
    Submit("/search", "q=laser&ft_type=pat&scope-l=all");
    Submit("/other", "name=value");
    EXPECT_TRUE(m_paid.requests().empty());
    EXPECT_TRUE(View().m_strLoginUrl.empty());
    EXPECT_TRUE(ButtonsDisabled());
    EXPECT_TRUE(m_form->m_animation->IsPlaying());
}

TEST_F(PaidSiteBrowserTest, DownloadsFollowTheMannerAndTheSubject) {
    m_form->m_radioAll->click();
    // Calls the handler directly, because click() does nothing on a disabled button and would not
    // show that the handler itself refuses.
    m_form->OnDownload();
    EXPECT_TRUE(m_downloads.m_done.empty()) << "no search ready";

    LogIn();
    Submit("/search", "q=laser&ft_type=pat&scope-l=all");
    ASSERT_TRUE(ButtonsEnabled());
    // No manner chosen yet in a new form view: nothing.
    {
        QWidget* page = new QWidget;
        velt::html::FakeHtmlPage other;
        COmbrenBrowserFView fresh(page, other);
        fresh.m_pBrowserView->SetDownloads(&m_downloads);
        // Sets by hand what a successful search would leave behind. The missing manner is then the
        // one reason left for both handlers to do nothing.
        fresh.m_pBrowserView->m_bSearchReady = true;
        fresh.m_pBrowserView->m_nTotalHits = 25;
        fresh.OnDownload();
        fresh.OnReserve();
        EXPECT_TRUE(m_downloads.m_done.empty());
    }

    // The "all" manner turns into the range 1 to the total hits, here 1 to 25, and locks the two
    // fields it does not use.
    m_form->m_radioAll->click();
    EXPECT_FALSE(m_form->m_editFrom->isEnabled());
    EXPECT_FALSE(m_form->m_editTo->isEnabled());
    m_form->m_btnDownload->click();
    m_form->m_radioRange->click();
    EXPECT_TRUE(m_form->m_editFrom->isEnabled());
    // The range is passed on as typed: 30 to 10 is neither swapped nor limited to the 25 hits.
    m_form->m_editFrom->setText(QStringLiteral("30"));
    m_form->m_editTo->setText(QStringLiteral("10"));
    m_form->m_btnDownload->click();
    // An empty start field is read as 0, while the end field keeps its 10; the reservation below
    // is therefore expected to run from 0 to 10.
    m_form->m_editFrom->clear();
    // Changed between two clicks, to show that the view uses the subject set at the time of the
    // request and not the one from the search.
    View().SetSubjectId(m_subjectId + 7);
    m_form->m_btnReserve->click();

    ASSERT_EQ(m_downloads.m_done.size(), 3u);
    // Exactly three subjects were asked for, so the refused attempts above took no job id either.
    EXPECT_EQ(m_downloads.m_askedSubjects, (std::vector<std::int32_t>{m_subjectId, m_subjectId, m_subjectId + 7}));
    const std::string login = PaidHost() + "/login?user=kim&password=s3cret";
    struct Expected {
        bool reserved;
        int from, to;
        std::int32_t subject;
        std::string login;
    };
    const Expected expected[] = {{false, 1, 25, m_subjectId, login},
                                 {false, 30, 10, m_subjectId, login},
                                 {true, 0, 10, m_subjectId + 7, ""}};
    for (std::size_t i = 0; i < 3; ++i) {
        const RecordedDownload& d = m_downloads.m_done[i];
        const Expected& e = expected[i];
        EXPECT_EQ(d.reserved, e.reserved) << i;
        // Ids start at 101 and rise by one for each request, in the order of the clicks.
        EXPECT_EQ(d.jobId, 101 + static_cast<std::int32_t>(i)) << i;
        EXPECT_EQ(d.subjectId, e.subject) << i;
        EXPECT_EQ(d.login, e.login) << i;
        EXPECT_EQ(d.names, (Strings{"DELPHION"})) << i;
        EXPECT_EQ(d.templates, (Strings{CSearchResultListView::MakeLinkTemplate("DELPHION", true, "detail?pn=P001")}))
            << i;
        ASSERT_EQ(d.requests.size(), 1u);
        const CDownloadRequest& r = d.requests[0];
        EXPECT_EQ(r.m_nDownloadType, CDownloadRequest::kDownloadRange) << i;
        EXPECT_EQ(r.m_nDetailNumType, CDownloadRequest::kDetailByList) << i;
        EXPECT_EQ(r.m_nFromIndex, e.from) << i;
        EXPECT_EQ(r.m_nToIndex, e.to) << i;
        EXPECT_TRUE(r.m_strLoginQuery.empty()) << i << ": the log-in goes with the job, not the request";
        // Must stop the test when null, since the checks below dereference the pointer.
        ASSERT_NE(r.m_pSiteQuery, nullptr);
        EXPECT_EQ(r.m_pSiteQuery->m_strCurDbName, "DELPHION") << i;
        EXPECT_EQ(r.m_pSiteQuery->m_strCurQuery, PaidHost() + "/search?q=laser&ft_type=") << i;
        // Comes from NUM_PER_PAGE in the site's list settings, which the fixture writes.
        EXPECT_EQ(r.m_pSiteQuery->m_nNumPerPage, 10) << i;
        EXPECT_EQ(r.m_pSiteQuery->m_nSearchType, 0) << i;
        // Ten links out of 25 hits: the request carries the first result page, the one the
        // repeated search fetched.
        ASSERT_EQ(r.m_pSiteQuery->m_pLinks.size(), 10u) << i << ": the links of the kept result page";
        EXPECT_EQ(r.m_pSiteQuery->m_pLinks[0], "detail?pn=P001") << i;
    }
    EXPECT_FALSE(m_downloads.m_done[2].formEnabled) << "the form view is disabled while the dialog runs";
    EXPECT_TRUE(m_form->isEnabled()) << "and enabled again after";

    // A search without hits takes the buttons' work away again.
    Submit("/search", "q=none&ft_type=pat&scope-l=all");
    // Calls the view directly with a valid range, past the disabled buttons. The view checks for
    // itself that a search is ready, so the count stays at three.
    View().QueueDownload(1, 5);
    View().ReserveDownload(1, 5);
    EXPECT_EQ(m_downloads.m_done.size(), 3u);
}

TEST_F(PaidSiteBrowserTest, AReservationThroughTheDialogKeepsNoLogIn) {
    // Uses the real downloads object with the fixture's manager and reservations, so the click
    // goes through the dialog into a reservation that can be saved and read back.
    CPaidSiteDownloads agent(&m_manager, &m_reservations);
    View().SetDownloads(&agent);
    LogIn();
    Submit("/search", "q=short&ft_type=pat&scope-l=all");
    ASSERT_TRUE(View().m_bSearchReady);
    // Must be set before the click, because the dialog runs inside it. The cast to a reference
    // throws if some other dialog appears.
    m_script.onDialogRun([](QDialog& dialog) {
        auto& reservation = dynamic_cast<CReservationDlg&>(dialog);
        ASSERT_TRUE(reservation.IsNewMode());
        // A day ahead, so the chosen time is still in the future when the reservation is made.
        reservation.SetChosenTime(std::time(nullptr) + 24 * 3600);
        reservation.OnReserve();
    });
    m_form->m_radioAll->click();
    m_form->m_btnReserve->click();
    ASSERT_EQ(m_reservations.GetCount(), 1);
    // Writes the reservations to their file, so the test can search the saved text itself and not
    // just the objects in memory.
    m_reservations.SaveReservations();
    std::ifstream in(m_reservations.GetFilePath(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finds a "key : value" line and trims the value. The offset skips the line break and the
    // three characters of " : ", so for "_TO_INDEX" the value starts 9 + 4 = 13 characters after
    // the match. "(none)" keeps a missing key apart from a key without a value.
    const auto value = [&](const std::string& key) {
        const std::size_t at = saved.find("\n" + key + " : ");
        if (at == std::string::npos) return std::string("(none)");
        const std::size_t from = at + key.size() + 4;
        return std::string(velt::text::trimAsciiSpace(saved.substr(from, saved.find('\n', from) - from)));
    };
    EXPECT_EQ(value("_LOGIN_QUERY"), "");
    EXPECT_EQ(saved.find("s3cret"), std::string::npos) << "the password is in no reservation";
    EXPECT_EQ(value("_FROM_INDEX"), "1");
    // The search for "short" has 3 hits, so the "all" manner is saved as 1 to 3.
    EXPECT_EQ(value("_TO_INDEX"), "3");
}

// ---------------------------------------------------------------- the view's session

TEST(PaidSiteSession, RepliesSayWhetherTheRequestWentThrough) {
    struct Case {
        const char* name;
        // Separates a failure while opening from one while reading; the same error kind can give a
        // different text in the two phases.
        bool opened;
        velt::net::ErrorKind kind;
        const char* body;
        const char* text;
        bool ok;
    };
    using K = velt::net::ErrorKind;
    // A failure while opening gives a bare word, or no text for an address that cannot be opened.
    // A failure while reading appends the word to what had arrived, so "<p>o" becomes "<p>oerror".
    // A timeout while reading is reported as "error", not as "timeout".
    const Case cases[] = {
        {"Page", true, K::None, "<p>ok</p>", "<p>ok</p>", true},
        {"EmptyBody", true, K::None, "", "", true},
        {"NotAnAddressWeOpen", false, K::CannotOpenAddress, "", "", false},
        {"TimeoutOpening", false, K::Timeout, "", "timeout", false},
        {"CancelledOpening", false, K::Cancelled, "", "canceled", false},
        {"Unreachable", false, K::CannotConnect, "", "error", false},
        {"UntrustedCertificate", false, K::Tls, "", "error", false},
        {"CancelledReading", true, K::Cancelled, "<p>o", "<p>ocanceled", false},
        {"LostReading", true, K::Other, "<p>o", "<p>oerror", false},
        {"TimeoutReading", true, K::Timeout, "<p>o", "<p>oerror", false},
    };
    for (const Case& c : cases) {
        velt::net::Response response;
        response.opened = c.opened;
        response.error.kind = c.kind;
        response.body = c.body;
        const SessionReply reply = SessionReplyOf(response);
        EXPECT_EQ(reply.text, c.text) << c.name;
        EXPECT_EQ(reply.ok, c.ok) << c.name;
    }
}

TEST_F(PaidSiteBrowserTest, TheSessionFollowsRedirectsBetweenHttpAndHttpsAndOpensNothingElse) {
    velt::test::TlsIdentity identity = velt::test::makeSelfSignedIdentity();
    // The trusted certificate file is a global setting of the network layer. The destructor resets
    // it however the test ends, so later tests do not inherit it.
    struct Trusted {
        explicit Trusted(const std::string& file) { velt::net::testing::setTrustedCaFile(file); }
        ~Trusted() { velt::net::testing::setTrustedCaFile({}); }
    } trusted(identity.certificateFile);
    // Each server needs the other's address. The secure server's handler captures this string by
    // reference, and it is filled once the plain server exists, before the first request.
    std::string back;
    velt::test::TestHttpServer secure(
        [&](const velt::test::HttpRequest&, velt::test::HttpExchange& ex) { ex.reply(302, "", {{"Location", back}}); },
        &identity);
    velt::test::TestHttpServer plain([&](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        if (request.target == "/start")
            ex.reply(302, "", {{"Location", secure.url("/login")}});
        else
            ex.reply(200, request.target == "/empty" ? "" : "welcome");
    });
    back = plain.url("/done");
    // Goes from http to https and back: /start leads to the secure server, which leads to /done,
    // and the text of that last page is the reply.
    const SessionReply followed = View().FetchInSession(plain.url("/start"));
    EXPECT_TRUE(followed.ok);
    EXPECT_EQ(followed.text, "welcome");
    const SessionReply empty = View().FetchInSession(plain.url("/empty"));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "");
    // An address of another scheme fails without any text, unlike the port below where nobody
    // listens, which gives "error".
    const SessionReply file = View().FetchInSession("file:///etc/passwd");
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.text, "");
    const SessionReply nobody =
        View().FetchInSession("http://127.0.0.1:" + std::to_string(velt::test::unusedPort()) + "/");
    EXPECT_FALSE(nobody.ok);
    EXPECT_EQ(nobody.text, "error");
}

// ---------------------------------------------------------------- the window

TEST(PaidSiteWindow, OneFixedSizeWindowThatOnlyHidesAndIgnoresSmallSizes) {
    velt::forms::testing::Script script;
    velt::html::FakeHtmlPage page;
    auto* browser = new QWidget;
    COmbrenBrowserWnd frame(browser, page);
    EXPECT_EQ(frame.objectName().toStdString(), "_VELTNOLK_COmbrenBrowserWnd");
    EXPECT_EQ(frame.windowTitle().toStdString(), "VELT2 - 유료 사이트 검색");
    EXPECT_EQ(frame.size(), QSize(800, 600));
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame.m_pFormView->size(), QSize(800, 600));
    // The browser fills what is left below an 80 pixel strip: 600 - 80 = 520. The frame inside
    // that strip is 20 pixels narrower than the window, 800 - 20 = 780.
    EXPECT_EQ(browser->geometry(), QRect(0, 80, 800, 520));
    EXPECT_EQ(frame.m_pFormView->m_frame->geometry(), QRect(10, 0, 780, 60));

    frame.SetSubjectId(9);
    frame.ShowBrowser(true);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.m_pFormView->m_pBrowserView->m_nSubjectId, 9);
    page.simulateTitle(QStringLiteral("다른 제목"));
    EXPECT_EQ(frame.windowTitle().toStdString(), "VELT2 - 유료 사이트 검색") << "the title changes nothing";

    frame.resize(900, 700);
    EXPECT_EQ(browser->geometry(), QRect(0, 80, 900, 620));
    EXPECT_EQ(frame.m_pFormView->m_frame->geometry(), QRect(10, 0, 880, 60));
    // The position follows the frame's width: 839 + 40 = 879, one pixel short of the frame's 880.
    EXPECT_EQ(frame.m_pFormView->m_animation->geometry(), QRect(839, 15, 40, 35)) << "at the frame's right end";
    // Each of the two sizes is too small in one direction, with the other large enough, so either
    // one alone must stop the layout. The form view keeps its last accepted size.
    frame.resize(590, 700);
    frame.resize(900, 390);
    EXPECT_EQ(frame.m_pFormView->size(), QSize(900, 700)) << "too small: nothing moves";

    frame.m_pFormView->m_pBrowserView->m_strLoginUrl = "http://x/login?password=p";
    // Closing hides the window and does not destroy it; the same object is shown again below with
    // its view and log-in address intact.
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    frame.SetSubjectId(10);
    frame.ShowBrowser(true);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.m_pFormView->m_pBrowserView->m_nSubjectId, 10);
    EXPECT_EQ(frame.m_pFormView->m_pBrowserView->m_strLoginUrl, "http://x/login?password=p") << "kept while hidden";
    // This test has no fixture that loads a site list, so the view finds no home page to open.
    EXPECT_EQ(page.navigated.size(), 0u) << "no site list: no page";
    frame.ShowBrowser(false);
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace

}  // namespace velt::agent::ui::test
