// The paid-site browser in the real browser engine (offscreen) on the paid
// test site: the user's log-in and search in the browser are repeated by
// the agent in the browser's own cookie session, and the download job that
// follows fetches the hits in that session and stores them.

#include "agent/ui/PaidSiteBrowser.h"
#include "platform/html/Engine.h"
#include "platform/html/HtmlPage.h"
#include "tests/agent/PaidSiteFixture.h"
#include "tests/support/FormPicture.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::PaidSiteFixture;
using velt::agent::test::PumpUntil;

// The engine is readied before the test program's QApplication.
[[maybe_unused]] const bool g_engineReady = (velt::html::prepareEngine(), true);

// The agent's own downloads, noting the job id they queue under.
class NotingDownloads : public IPaidSiteDownloads {
public:
    NotingDownloads(CJobMangerWnd& manager, CReservationWnd& reservations) : m_agent(&manager, &reservations) {}
    std::int32_t GetJobID(std::int32_t nSubjectId) override { return m_nJobId = m_agent.GetJobID(nSubjectId); }
    void QueueJob(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& names,
                  const std::vector<std::string>& templates, const std::vector<CDownloadRequest>& requests,
                  const std::string& login) override {
        m_agent.QueueJob(nJobId, nSubjectId, names, templates, requests, login);
    }
    void Reserve(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& names,
                 const std::vector<std::string>& templates, const std::vector<CDownloadRequest>& requests) override {
        m_agent.Reserve(nJobId, nSubjectId, names, templates, requests);
    }
    std::int32_t m_nJobId = 0;

private:
    CPaidSiteDownloads m_agent;
};

bool JarHoldsSession() {
    for (const velt::net::Cookie& cookie : velt::net::exportCookies())
        if (cookie.name == "SID") return true;
    return false;
}

using PaidSiteBrowserEngineTest = PaidSiteFixture;

TEST_F(PaidSiteBrowserEngineTest, TheBrowsersLogInAndSearchCarryOnIntoTheDownload) {
    NotingDownloads downloads(m_manager, m_reservations);
    COmbrenBrowserWnd window;
    COmbrenBrowserFView& form = *window.m_pFormView;
    COmbrenBrowserView& view = *form.m_pBrowserView;
    view.SetEngine(&m_paidEngine);
    view.SetDownloads(&downloads);
    window.SetSubjectId(m_subjectId);
    window.ShowBrowser(true);
    velt::html::HtmlPage& page = view.GetPage();

    // The home page hands the browser its session, which reaches the jar.
    ASSERT_TRUE(PumpUntil([&] { return page.title() == QStringLiteral("유료 특허 서비스") && JarHoldsSession(); }));
    ASSERT_TRUE(PumpUntil([&] { return !form.m_animation->IsPlaying(); })) << "the load's end stops the animation";

    page.runScript(QStringLiteral("document.getElementById('login').submit()"));
    ASSERT_TRUE(PumpUntil([&] { return page.title() == QStringLiteral("로그인 완료"); }));
    EXPECT_EQ(view.m_strLoginUrl, PaidHost() + "/login?user=kim&password=s3cret") << "the script reported the body";
    EXPECT_TRUE(m_script.messages().empty());

    page.runScript(QStringLiteral("document.getElementById('search').submit()"));
    ASSERT_TRUE(PumpUntil([&] { return view.m_bSearchReady && page.title() == QStringLiteral("검색 결과"); }));
    EXPECT_EQ(view.m_nTotalHits, 3);
    EXPECT_TRUE(form.m_btnDownload->isEnabled());
    EXPECT_TRUE(form.m_btnReserve->isEnabled());

    // The browser's session and the one the agent's search carried.
    std::string browserSession, agentSession;
    for (const auto& request : PaidRequests("/search")) {
        if (request.method == "POST") browserSession = SessionOf(request.header("Cookie"));
        if (request.method == "GET") {
            EXPECT_EQ(request.target, "/search?q=short&ft_type=");
            EXPECT_EQ(request.header("User-Agent"), "VELT");
            agentSession = SessionOf(request.header("Cookie"));
        }
    }
    ASSERT_FALSE(browserSession.empty());
    EXPECT_EQ(agentSession, browserSession);

    // The result page loaded and drawn.
    ASSERT_TRUE(PumpUntil([&] {
        if (form.m_animation->IsPlaying()) return false;
        const QImage shot = form.m_pBrowser->grab().toImage();
        return shot.pixel(2, shot.height() - 3) == kResultBackground;
    }));
    velt::testsupport::savePicture(window.grab().toImage(), "paid_site_browser");

    form.m_radioAll->click();
    form.m_btnDownload->click();
    ASSERT_GT(downloads.m_nJobId, 0);
    WaitDone(downloads.m_nJobId);
    const auto details = PaidRequests("/detail");
    ASSERT_EQ(details.size(), 3u);
    for (const auto& request : details) EXPECT_EQ(SessionOf(request.header("Cookie")), browserSession) << request.target;
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
}

}  // namespace

}  // namespace velt::agent::ui::test
