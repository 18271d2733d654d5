// The search result list: the chain of first pages over the chosen sites,
// paging, the download manners and ranges, the download and the patent
// browser.

#include "agent/ui/PatentBrowser.h"
#include "agent/ui/ResultListView.h"
#include "agent/ui/SearchPages.h"
#include "platform/forms/MsgBox.h"
#include "platform/html/FakeHtmlPage.h"
#include "platform/win/Shell.h"
#include "tests/agent/DownloadFixture.h"
#include "tests/support/FormPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

// Besides the download sites: EMPTY (no hits), T35 (35 hits), MAX2 (35 hits,
// two pages at most) and BIG (1,234 hits), served by a second server.
class ResultListTest : public DownloadFixture {
protected:
    ResultListTest()
        : m_pages([this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) { Pages(request, ex); }) {
        const std::string host = m_pages.url("/");
        std::string urls, lists, details;
        for (const char* id : {"EMPTY", "T35", "MAX2", "BIG"}) {
            urls += std::string("#\nDB_ID:") + id + "\nHOME_PAGE_URL:" + host + id + "\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" +
                    host + id + "/quick\nVAR_LIST:PAGE:page;QUERY:q;\nPATENT_NUM_PRE:pn=\nPATENT_NUM_POST:&\n";
            lists += std::string("#\nDB_ID:") + id +
                     ";LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;LIST_POS_PRE:[목록];"
                     "LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;NUM_PER_PAGE:10;"
                     "LINK_NUM_TYPE:PN;" +
                     (std::string(id) == "MAX2" ? "MAX_PAGE:2;" : "") + "\n";
            details += std::string("#\nDB_ID:") + id + "%DESCRIPTION:" + id +
                       "%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]%\n";
            m_folder.AddPlugin(id, SEARCH_PLUGIN);
        }
        // T35 has a number search too.
        urls += "#\nDB_ID:T35\nSEARCH_TYPE:NUMBER\nURL_TEMPLATE:" + host +
                "T35/number\nVAR_LIST:PAGE:page;QUERY:q;\nPATENT_NUM_PRE:pn=\nPATENT_NUM_POST:&\n";
        Append("search_url.cfg", urls);
        Append("patent_list.cfg", lists);
        Append("detail_patent.cfg", details);
        SetAgentSiteList(nullptr);
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());

        m_view.SetEngine(&m_engine);
        m_view.SetJobManager(&m_manager);
        m_view.SetReservationWnd(&m_reservations);
        m_view.SetBrowserOpener([this](const std::string& url) { m_browsed.push_back(url); });
        SetMainFrameSink([this](int id) { m_commands.push_back(id); });
        m_launches = velt::win::setLaunchHook([this](const velt::win::LaunchRequest& request) {
            m_opened.push_back(request.url);
            return true;
        });
    }
    ~ResultListTest() override {
        velt::win::setLaunchHook(m_launches);
        SetMainFrameSink({});
    }

    void Append(const std::string& file, const std::string& more) {
        std::ifstream in(m_folder.ConfigFolder() / file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_folder.Write(file, text + more);
    }

    void Search(const Strings& names, const Strings& queries) {
        m_view.StartSearch(m_subjectId, names, queries, false);
        ASSERT_TRUE(PumpUntil([&] { return !m_view.IsSearching(); }));
    }
    void NextPage() {
        m_view.m_next->click();
        ASSERT_TRUE(PumpUntil([&] { return !m_view.IsSearching(); }));
    }
    Strings Column(const QTreeWidget& list, int column) const {
        Strings out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) out.push_back(list.topLevelItem(i)->text(column).toStdString());
        return out;
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (const auto& message : m_script.messages()) out.push_back(message.prompt);
        return out;
    }

    velt::test::TestHttpServer m_pages;
    CSearchResultListView m_view;
    std::vector<int> m_commands;
    Strings m_opened, m_browsed;
    velt::win::LaunchHook m_launches;
    std::mutex m_stallMutex;
    bool m_stallT35 = false;

private:
    void Pages(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        const std::string& target = request.target;
        const std::string site = target.substr(1, target.find('/', 1) - 1);
        const std::size_t at = target.find("page=");
        const int page = at == std::string::npos ? 1 : std::atoi(target.c_str() + at + 5);
        {
            std::lock_guard lock(m_stallMutex);
            if (m_stallT35 && site == "T35") {
                ex.stall();
                return;
            }
        }
        const int total = site == "EMPTY" ? 0 : site == "BIG" ? 1234 : 35;
        std::string body = "<p>총 " + std::to_string(total) + "건</p>[목록]";
        for (int hit = (page - 1) * 10 + 1; hit <= std::min(page * 10, total); ++hit)
            body += site + std::to_string(hit) + "/title " + std::to_string(hit) + "|";
        body += "[끝]";
        ex.reply(200, body, {{"Content-Type", "text/html; charset=utf-8"}});
    }
};

TEST_F(ResultListTest, ChainSearchesEverySiteAndASiteWithoutHitsAsksAndShowsZero) {
    m_script.answers({velt::forms::vbNo});
    Search({"A", "EMPTY", "B"}, {"laser%20printer", "x", "optic"});
    EXPECT_EQ(Prompts(), (Strings{"이 DB에서 검색된 특허가 없습니다.\n사이트의 검색 결과 페이지를 직접 여시겠습니까?"}));
    EXPECT_EQ(Column(*m_view.m_siteList, 1), (Strings{"25", "0", "4"}));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(m_view.m_siteList->topLevelItem(row)->checkState(0), Qt::Checked);
    EXPECT_EQ(Column(*m_view.m_hitLists[0], 1).size(), 10u);
    EXPECT_EQ(Column(*m_view.m_hitLists[2], 1), (Strings{"B001", "B002", "B003", "B004"}));
    EXPECT_FALSE(m_view.m_bReturnOnFail);
    EXPECT_TRUE(m_opened.empty()) << "No: the result page is not opened";
    EXPECT_TRUE(m_commands.empty());
    EXPECT_TRUE(m_view.isEnabled());

    // The site without hits, its range 1~1 as every request starts, does not
    // hold the user back.
    m_view.OnSiteClick(1);
    m_view.OnSiteClick(0);
    EXPECT_EQ(m_view.m_nCurrentRow, 0);
    EXPECT_EQ(m_script.messages().size(), 1u);
}

TEST_F(ResultListTest, PagesAddRowsBelowUntilTheTotalOrThePageLimit) {
    Search({"T35"}, {"q"});
    EXPECT_TRUE(m_view.m_next->isEnabled());
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "내려받기 가능 범위 : 1 ~ 35");
    EXPECT_EQ(m_view.m_siteLabel->text().toStdString(), "DB : T35");
    for (int page = 2; page <= 4; ++page) NextPage();
    Strings numbers;
    for (int i = 1; i <= 35; ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(Column(*m_view.m_hitLists[0], 0), numbers);
    EXPECT_EQ(m_view.m_hitLists[0]->topLevelItem(34)->text(1).toStdString(), "T3535");
    EXPECT_FALSE(m_view.m_next->isEnabled());

    Search({"MAX2"}, {"q"});
    NextPage();
    EXPECT_EQ(m_view.m_hitLists[0]->topLevelItemCount(), 20);
    EXPECT_FALSE(m_view.m_next->isEnabled()) << "the page limit";
    EXPECT_EQ(m_view.m_nCurrentPage, 2);
}

// Several numbers typed on the number page as its help and its examples
// write them (blanks between numbers, commas inside them, one number a line)
// reach the site in one address, with the blanks encoded, and list its hits.
TEST_F(ResultListTest, ANumberSearchOfSeveralNumbersReachesTheSite) {
    CNumberSearchDlg page;
    page.SetResultView(&m_view);
    page.SetTarget(NewJob(), m_subjectId);
    int row = -1;
    for (int r = 0; r < page.m_list->GetItemCount(); ++r)
        if (page.m_list->GetItemText(r, 0) == "T35") row = r;
    ASSERT_GE(row, 0);
    page.m_list->SetCheck(row, true);
    page.m_list->m_nClickedRow = row;
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"1020030045678 1020030045679", "/T35/number?page=1&q=1020030045678%201020030045679"},
        {"5,146,634  D339,456 PP8,901 ", "/T35/number?page=1&q=5,146,634%20D339,456%20PP8,901"},
        {"US4148102\nEP54596\nWO9802986\n", "/T35/number?page=1&q=US4148102%20EP54596%20WO9802986"},
        {"JP10028092\r\nJP2001219799", "/T35/number?page=1&q=JP10028092%20JP2001219799"},
    };
    for (const auto& c : cases) {
        page.m_queryEdit->setPlainText(QString::fromUtf8(c.typed));
        page.OnSearch();
        ASSERT_TRUE(PumpUntil([&] { return !m_view.IsSearching(); }));
        EXPECT_EQ(Prompts(), Strings{}) << c.typed;
        ASSERT_FALSE(m_pages.requests().empty());
        EXPECT_EQ(m_pages.requests().back().target, c.sent) << c.typed;
        EXPECT_EQ(Column(*m_view.m_siteList, 1), (Strings{"35"})) << c.typed;
        EXPECT_EQ(m_view.m_hitLists[0]->topLevelItemCount(), 10) << c.typed;
    }
}

TEST_F(ResultListTest, RangesAreCheckedAgainstTheSiteTotal) {
    Search({"BIG", "T35"}, {"q", "q"});
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "내려받기 가능 범위 : 1 ~ 35");
    m_view.OnSiteClick(0);
    EXPECT_EQ(m_view.m_nCurrentRow, 0);
    EXPECT_EQ(m_view.m_hitLists[0]->m_nTotal, 1234);
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        const char* message;
    };
    const Case cases[] = {{"600", "700", true, nullptr},
                          {"700", "600", false, "내려받기 범위설정이 잘못 되어 있습니다."},
                          {"0", "5", false, "내려받기 범위설정이 잘못 되어 있습니다."},
                          {"1", "1300", false, "내려받기 범위설정이 잘못 되어 있습니다."},
                          {"", "5", false, "내려받기 범위가 설정되어 있지 않습니다."},
                          {"5", "", false, "내려받기 범위가 설정되어 있지 않습니다."}};
    for (const Case& c : cases) {
        const std::size_t before = m_script.messages().size();
        m_view.m_from->setText(QString::fromUtf8(c.from));
        m_view.m_to->setText(QString::fromUtf8(c.to));
        EXPECT_EQ(m_view.SaveManner(0), c.ok) << c.from << "~" << c.to;
        if (c.message) {
            ASSERT_EQ(m_script.messages().size(), before + 1);
            EXPECT_EQ(m_script.messages().back().prompt, c.message);
        }
    }
    // A bad range keeps the site in view.
    m_view.OnSiteClick(1);
    EXPECT_EQ(m_view.m_nCurrentRow, 0);
    m_view.m_from->setText(QStringLiteral("600"));
    m_view.m_to->setText(QStringLiteral("700"));
    EXPECT_EQ(m_view.m_siteList->topLevelItem(0)->text(2).toStdString(), "범위 (600~700)");
    m_view.m_radioAll->click();
    EXPECT_EQ(m_view.m_siteList->topLevelItem(0)->text(2).toStdString(), "전체");
    m_view.m_to->setText(QStringLiteral("800"));
    EXPECT_TRUE(m_view.m_radioRange->isChecked()) << "typing makes the manner a range";
    EXPECT_EQ(m_view.m_nManner, 3);
}

TEST_F(ResultListTest, DownloadQueuesAJobWithEachTickedSitesRequest) {
    Search({"A", "B"}, {"laser%20printer", "optic"});
    // These sites list no links: their detail addresses come from the fixture.
    m_view.m_hitLists[0]->m_strDetailTemplate = Template("A");
    m_view.m_hitLists[1]->m_strDetailTemplate = Template("B");
    m_view.OnSiteClick(0);
    m_view.m_from->setText(QStringLiteral("2"));
    m_view.m_to->setText(QStringLiteral("3"));
    m_view.OnSiteClick(1);
    m_view.m_radioChosen->click();
    m_view.m_hitLists[1]->topLevelItem(3)->setCheckState(0, Qt::Checked);
    m_view.m_download->click();
    ASSERT_TRUE(PumpUntil([&] { return Targets("/b/detail").size() == 1 && Targets("/a/detail").size() == 2; }));
    EXPECT_EQ(Targets("/a/detail"), (Strings{"/a/detail?pn=A002", "/a/detail?pn=A003"}));
    EXPECT_EQ(Targets("/b/detail"), (Strings{"/b/detail?pn=B004"}));
}

TEST_F(ResultListTest, CancelOnTheFirstPageReturnsToThePagesButOnALaterPageStays) {
    Search({"T35"}, {"q"});
    {
        std::lock_guard lock(m_stallMutex);
        m_stallT35 = true;
    }
    std::size_t before = m_pages.requests().size();
    m_view.m_next->click();
    ASSERT_TRUE(PumpUntil([&] { return m_pages.requests().size() > before; })) << "the fetch is under way";
    m_view.m_progress->OnCancel();
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsSearching(); }));
    EXPECT_TRUE(m_commands.empty()) << "a later page stays";
    EXPECT_EQ(m_view.m_nCurrentPage, 1);
    EXPECT_EQ(m_view.m_hitLists[0]->topLevelItemCount(), 10);

    before = m_pages.requests().size();
    m_view.StartSearch(m_subjectId, {"T35"}, {"q"}, false);
    ASSERT_TRUE(PumpUntil([&] { return m_pages.requests().size() > before; }));
    m_view.m_progress->OnCancel();
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsSearching(); }));
    EXPECT_EQ(m_commands, (std::vector<int>{5003})) << "back to the search pages";
}

TEST_F(ResultListTest, OpeningAHitAndTheDetailTemplate) {
    Search({"T35"}, {"q"});
    EXPECT_EQ(m_view.m_hitLists[0]->m_strDetailTemplate, "");
    m_view.m_hitLists[0]->m_strDetailTemplate = m_pages.url("/T35/detail?pn=%%PatentNum%%&x=1");
    m_view.m_hitLists[0]->m_nClickedRow = 2;
    m_view.m_hitLists[0]->OnOpenHit();
    EXPECT_EQ(m_browsed, (Strings{m_pages.url("/T35/detail?pn=T353&x=1")}));
    m_view.m_hitLists[0]->m_nClickedRow = -1;
    m_view.m_hitLists[0]->OnOpenHit();
    EXPECT_EQ(m_browsed.size(), 1u);

    m_view.m_strCurrentSite = "T35";
    EXPECT_EQ(m_view.MakeDetailTemplate("http://h/d?pn=US123&y=2"), "http://h/d?pn=%%PatentNum%%&y=2");
    EXPECT_EQ(m_view.MakeDetailTemplate("http://h/d?n=US123"), "") << "no start marker";
    EXPECT_EQ(m_view.MakeDetailTemplate("http://h/d?pn=US123"), "") << "no end marker";
    m_view.m_strCurrentSite = "NOSUCH";
    EXPECT_EQ(m_view.MakeDetailTemplate("http://h/d?pn=US123&"), "");
}

TEST_F(ResultListTest, PictureOfTheResultList) {
    m_script.answers({velt::forms::vbNo});
    m_view.resize(644, 516);
    Search({"T35", "EMPTY"}, {"q", "q"});
    m_view.OnSiteClick(0);
    m_view.show();
    velt::testsupport::savePicture(m_view.grab().toImage(), "search_results");
    for (QPushButton* button : m_view.findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width() - 10) << button->text().toStdString();
}

TEST(PatentBrowser, OneWindowFollowsTheTitleAndOnlyHides) {
    velt::html::FakeHtmlPage page;
    auto* view = new QWidget;
    CPatentBrowserFrame frame(view, page);
    EXPECT_EQ(frame.size(), QSize(800, 600));
    EXPECT_EQ(frame.windowTitle().toStdString(), "특허정보 인터넷 검색");
    frame.show();
    frame.Navigate("http://127.0.0.1:9/one");
    page.simulateTitle(QStringLiteral("첫 특허"));
    EXPECT_EQ(frame.windowTitle().toStdString(), "첫 특허");
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    frame.resize(500, 400);
    frame.show();
    EXPECT_EQ(view->size(), frame.size()) << "the page fills the window";
    ASSERT_EQ(page.navigated.size(), 1u);
}

}  // namespace

}  // namespace velt::agent::ui::test
