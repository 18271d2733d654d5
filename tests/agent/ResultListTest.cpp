// The search result list: the chain of first pages over the chosen sites,
// paging, the download manners and ranges, the download and the patent
// browser.

#include "agent/engine/PageDecoding.h"
#include "agent/ui/PatentBrowser.h"
#include "agent/ui/ResultListView.h"
#include "agent/ui/SearchPages.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/MsgBox.h"
#include "platform/html/FakeHtmlPage.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "platform/win/Shell.h"
#include "tests/agent/DownloadFixture.h"
#include "tests/support/FormPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

// A site whose result list links each hit's detail page: its markers of the
// patent number in a link, and the link of a number ("{n}"), after the host.
struct LinkShape {
    const char* name;
    const char* site;
    const char* pre;
    const char* post;
    const char* link;
};
const LinkShape kLinkShapes[] = {
    {"a parameter after the number", "SHAPEQ", "pn=", "&", "SHAPEQ/detail?pn={n}&x=1"},
    {"the link ends with the number", "SHAPEEND", "/detail/pn/", "", "SHAPEEND/detail/pn/{n}"},
    {"the path ends with the number, a query follows", "SHAPEPATH", "/detail/", "?", "SHAPEPATH/detail/{n}?lang=ko"},
    {"no end marker, a parameter follows", "SHAPEOPEN", "pn=", "", "SHAPEOPEN/view?pn={n}"},
};
// The patent number of hit k of a shape site, as the sites number.
std::string ShapeNumber(int hit) {
    char number[16];
    std::snprintf(number, sizeof number, "1020200000%03d", hit);
    return number;
}
const LinkShape* FindShape(const std::string& site) {
    for (const LinkShape& shape : kLinkShapes)
        if (site == shape.site) return &shape;
    return nullptr;
}

// Besides the download sites: EMPTY (no hits), T35 (35 hits), MAX2 (35 hits,
// two pages at most), BIG (1,234 hits) and BROKEN (a server error), served
// by a second server, the sites of kLinkShapes (3 hits, each linked), and
// NOURL, whose plug-in makes no search address.
class ResultListTest : public DownloadFixture {
protected:
    ResultListTest()
        : m_pages([this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) { Pages(request, ex); }) {
        const std::string host = m_pages.url("/");
        std::string urls, lists, details;
        for (const char* id : {"EMPTY", "T35", "MAX2", "BIG", "BROKEN"}) {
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
        // Sites whose result lists link each hit's detail page, in the
        // shapes of kLinkShapes.
        for (const LinkShape& shape : kLinkShapes) {
            urls += std::string("#\nDB_ID:") + shape.site + "\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host + shape.site +
                    "/quick\nVAR_LIST:PAGE:page;QUERY:q;\nPATENT_NUM_PRE:" + shape.pre +
                    "\nPATENT_NUM_POST:" + shape.post + "\n";
            lists += std::string("#\nDB_ID:") + shape.site +
                     ";LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;LIST_POS_PRE:[목록];"
                     "LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;NUM_PER_PAGE:10;"
                     "LINK_NUM_TYPE:PN;LINK_PRE:[link];LINK_POST:[/link];\n";
            details += std::string("#\nDB_ID:") + shape.site + "%DESCRIPTION:" + shape.site +
                       "%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]&Title|[명칭]$[/]%\n";
            m_folder.AddPlugin(shape.site, SEARCH_PLUGIN);
        }
        // NOURL's plug-in makes no search address: it is NOLK's, which cuts
        // detail pages only and answers the search entry with success.
        urls += "#\nDB_ID:NOURL\nHOME_PAGE_URL:" + host + "NOURL\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" + host +
                "NOURL/quick\nVAR_LIST:PAGE:page;QUERY:q;\nPATENT_NUM_PRE:pn=\nPATENT_NUM_POST:&\n";
        lists += "#\nDB_ID:NOURL;LIST_TYPE:TABLE;REMOVE_TAG:NO;NUM_PER_PAGE:10;\n";
        details += "#\nDB_ID:NOURL%DESCRIPTION:NOURL%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]%\n";
        m_folder.AddPlugin("NOURL", NOLK_PLUGIN_DIR "/libNOLK.so");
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
            return m_browserStarts;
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
    bool m_browserStarts = true;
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
        if (const LinkShape* shape = FindShape(site)) {
            ServeShape(*shape, target, ex);
            return;
        }
        if (site == "BROKEN") {
            ex.reply(500, "<html>Internal Server Error</html>", {{"Content-Type", "text/html"}});
            return;
        }
        const int total = site == "EMPTY" ? 0 : site == "BIG" ? 1234 : 35;
        std::string body = "<p>총 " + std::to_string(total) + "건</p>[목록]";
        for (int hit = (page - 1) * 10 + 1; hit <= std::min(page * 10, total); ++hit)
            body += site + std::to_string(hit) + "/title " + std::to_string(hit) + "|";
        body += "[끝]";
        ex.reply(200, body, {{"Content-Type", "text/html; charset=utf-8"}});
    }

    // A shape site's list of three linked hits, and the detail page of each
    // hit at exactly its link.
    void ServeShape(const LinkShape& shape, const std::string& target, velt::test::HttpExchange& ex) {
        if (target.rfind(std::string("/") + shape.site + "/quick", 0) == 0) {
            std::string list = "<p>총 3건</p>[목록]", links;
            for (int hit = 1; hit <= 3; ++hit) {
                list += ShapeNumber(hit) + "/title " + std::to_string(hit) + "|";
                links += "[link]" + ShapeLink(shape, hit) + "[/link]";
            }
            ex.reply(200, list + "[끝]" + links, {{"Content-Type", "text/html; charset=utf-8"}});
            return;
        }
        for (int hit = 1; hit <= 3; ++hit) {
            if (m_pages.url("/") + target.substr(1) != ShapeLink(shape, hit)) continue;
            ex.reply(200, "[출원번호]" + ShapeNumber(hit) + "[/][명칭]patent " + std::to_string(hit) + "[/]",
                     {{"Content-Type", "text/html; charset=utf-8"}});
            return;
        }
        ex.reply(404, "no page");
    }

public:
    std::string ShapeLink(const LinkShape& shape, int hit) const {
        std::string link = m_pages.url("/") + shape.link;
        velt::text::replaceAll(link, "{n}", ShapeNumber(hit));
        return link;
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

// A search over two sites where the second failed: it stays ticked, its
// range the 1 to 1 every site starts with, but the download takes only the
// hits the sites really listed. No hit of the failed site is tried, counted
// as failed or offered again (it used to count one: "2건 중 1건", and the
// retry failed the same way).
TEST_F(ResultListTest, ASiteWhoseSearchFailedBringsNoHitToTheDownload) {
    m_script.answers({velt::forms::vbNo});
    Search({"A", "BROKEN"}, {"laser%20printer", "q"});
    ASSERT_EQ(m_view.m_siteList->topLevelItem(1)->checkState(0), Qt::Checked);
    m_view.m_hitLists[0]->m_strDetailTemplate = Template("A");
    m_view.OnSiteClick(0);
    m_view.m_from->setText(QStringLiteral("1"));
    m_view.m_to->setText(QStringLiteral("2"));
    const auto broken = [&] {
        std::size_t n = 0;
        for (const auto& request : m_pages.requests()) n += request.target.rfind("/BROKEN", 0) == 0 ? 1 : 0;
        return n;
    };
    const std::size_t brokenBefore = broken();
    m_view.m_download->click();
    ASSERT_TRUE(PumpUntil([&] { return !m_main.Messages().empty(); }));
    EXPECT_EQ(m_main.Messages(), (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE}));
    EXPECT_EQ(Targets("/a/detail"), (Strings{"/a/detail?pn=A001", "/a/detail?pn=A002"}));
    EXPECT_EQ(broken(), brokenBefore) << "nothing asked of the site that failed";
    EXPECT_TRUE(m_dialogs.Errors().empty()) << "no failed hit to offer again";
    EXPECT_EQ(Count("SELECT collected_qty FROM ArcJobLog WHERE subject_id = ? AND collected_qty IS NOT NULL",
                    {m_subjectId}),
              2);
}

TEST_F(ResultListTest, TheRangeLabelIsThatOfTheSiteInViewAndAFailedSearchLeavesNone) {
    const std::string range35 = "내려받기 가능 범위 : 1 ~ 35";
    m_script.answers({velt::forms::vbNo});
    Search({"T35", "EMPTY"}, {"q", "q"});
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), range35);
    m_view.OnSiteClick(0);
    ASSERT_TRUE(m_view.m_next->isEnabled());
    m_view.OnSiteClick(1);
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "") << "EMPTY has no hits to download";
    m_view.OnSiteClick(0);
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), range35);
    m_view.OnSiteClick(-1);
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "");
    m_view.OnSiteClick(0);

    // The next search fails: nothing of the search before stays.
    m_script.answers({velt::forms::vbNo});
    Search({"BROKEN"}, {"q"});
    ASSERT_EQ(Prompts().back(), "검색 중 오류가 발생하였습니다.\n사이트의 검색 결과 페이지를 직접 여시겠습니까?");
    EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "");
    EXPECT_EQ(m_view.m_siteLabel->text().toStdString(), "DB : ");
    EXPECT_FALSE(m_view.m_next->isEnabled()) << "no next page of the search before";
}

// A site whose plug-in makes no search address (and answers success): no
// request goes out, and the box says so, naming the plug-in's file, with
// nothing to open, as there is no address; a double click on the site's row,
// which opens its result page otherwise, says the same.
TEST_F(ResultListTest, APluginThatMakesNoAddressIsNamedAndNothingIsSentOrOffered) {
    const std::size_t before = m_pages.requests().size();
    Search({"T35", "NOURL"}, {"q", "q"});
    EXPECT_EQ(m_pages.requests().size(), before + 1) << "T35's first page only";
    ASSERT_EQ(m_script.messages().size(), 1u);
    const velt::forms::testing::ShownMessage box = m_script.messages()[0];
    EXPECT_EQ(box.buttonSet(), velt::forms::vbOKOnly) << "nothing to say yes to";
    EXPECT_EQ(box.icon(), velt::forms::vbExclamation);
    const std::string plugin = (m_folder.PluginFolder() / "libNOURL.so").lexically_normal().string();
    EXPECT_EQ(box.prompt, "사이트 NOURL: 플러그인이 검색 주소를 만들지 않았습니다.\n      " + plugin +
                              "\n주소가 없어 이 사이트는 검색할 수 없고,\n결과 페이지도 열 수 없습니다.\n"
                              "search_url.cfg에 적은 이 사이트의 항목과\n플러그인을 확인하십시오.");
    EXPECT_EQ(box.prompt, NoSearchUrlText("NOURL"));
    EXPECT_TRUE(m_opened.empty());

    m_script.clearRecords();
    // A double click chooses the row first.
    m_view.OnSiteClick(1);
    emit m_view.m_siteList->itemDoubleClicked(m_view.m_siteList->topLevelItem(1), 0);
    ASSERT_EQ(Prompts(), (Strings{NoSearchUrlText("NOURL")}));
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(m_pages.requests().size(), before + 1);
}

// A search over two sites where one plug-in makes no address: after the
// box's OK the hits of the site that answered stay in the result list (they
// used to go, the window going back to the search pages); only a search
// where no site answered goes back to the pages.
TEST_F(ResultListTest, ASiteWithoutAnAddressKeepsTheHitsOfTheSitesThatAnswered) {
    struct Case {
        Strings sites;
        int hits;        // of the first site's list
        bool backToPages;
    } cases[] = {{{"T35", "NOURL"}, 10, false}, {{"NOURL", "T35"}, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sites[0]);
        m_commands.clear();
        m_script.clearRecords();
        Search(c.sites, {"q", "q"});
        ASSERT_EQ(Prompts(), (Strings{NoSearchUrlText("NOURL")}));
        EXPECT_EQ(m_view.m_hitLists[0]->topLevelItemCount(), c.hits);
        EXPECT_EQ(m_commands, c.backToPages ? std::vector<int>{5003} : std::vector<int>{});
        if (c.backToPages) continue;
        // The hits in view are those of the site that answered.
        EXPECT_EQ(m_view.m_nShownRow, 0);
        EXPECT_TRUE(m_view.m_hitLists[0]->isVisible());
        EXPECT_EQ(m_view.m_siteLabel->text().toStdString(), "DB : T35");
        EXPECT_EQ(m_view.m_rangeLabel->text().toStdString(), "내려받기 가능 범위 : 1 ~ 35");
    }
}

// "예" to open the site's result page when no desktop browser starts: a box
// says so and holds the address, ready to be copied.
TEST_F(ResultListTest, YesWithoutABrowserSaysSoAndShowsTheAddress) {
    m_browserStarts = false;
    m_script.answers({velt::forms::vbYes});
    std::string title, address;
    m_script.onDialogRun([&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("address"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->selectedText(), field->text()) << "selected, to be copied at once";
        address = field->text().toStdString();
    });
    Search({"BROKEN"}, {"q"});
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_script.dialogRuns(), (Strings{"웹 브라우저를 열 수 없습니다"}));
    EXPECT_EQ(title, "웹 브라우저를 열 수 없습니다");
    EXPECT_EQ(address, m_pages.url("/BROKEN/quick?page=1&q=q"));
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

TEST_F(ResultListTest, EveryLinkShapeGivesEachHitTheAddressOfItsOwnNumber) {
    for (const LinkShape& shape : kLinkShapes) {
        SCOPED_TRACE(shape.name);
        m_browsed.clear();
        Search({shape.site}, {"q"});
        CHitListCtrl& hits = *m_view.m_hitLists[0];
        ASSERT_EQ(hits.topLevelItemCount(), 3);
        for (int hit = 1; hit <= 3; ++hit) {
            hits.m_nClickedRow = hit - 1;
            hits.OnOpenHit();
            ASSERT_EQ(m_browsed.size(), static_cast<std::size_t>(hit));
            const std::string& address = m_browsed.back();
            const std::string number = ShapeNumber(hit);
            const std::size_t at = address.find(number);
            EXPECT_NE(at, std::string::npos) << address;
            EXPECT_EQ(address.find(number, at + 1), std::string::npos) << "the number once: " << address;
            EXPECT_EQ(address, ShapeLink(shape, hit));
        }
    }
    // A site with an end marker that the link lacks still gives no template.
    m_view.m_strCurrentSite = "SHAPEQ";
    EXPECT_EQ(m_view.MakeDetailTemplate("http://h/detail?pn=1020200000001"), "");
}

TEST_F(ResultListTest, ADownloadFromLinksEndingWithTheNumberStoresEachHitsOwnPatent) {
    const LinkShape& shape = *FindShape("SHAPEEND");
    Search({shape.site}, {"q"});
    m_view.m_to->setText(QStringLiteral("3"));
    m_view.m_download->click();
    ASSERT_TRUE(PumpUntil([&] {
        return Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}) == 3 &&
               m_manager.m_queue.GetRunningJobId() == 0;
    }));
    Strings details;
    for (const auto& request : m_pages.requests())
        if (request.target.find("/detail/") != std::string::npos) details.push_back(m_pages.url("/") + request.target.substr(1));
    EXPECT_EQ(details, (Strings{ShapeLink(shape, 1), ShapeLink(shape, 2), ShapeLink(shape, 3)}));
    Strings titles;
    velt::db::Recordset rs(*m_db, "SELECT title FROM ApplMain WHERE subject_id = ? ORDER BY title", {m_subjectId});
    for (; !rs.eof(); rs.moveNext()) titles.push_back(rs.field(0).toString());
    EXPECT_EQ(titles, (Strings{"patent 1", "patent 2", "patent 3"}));
}

// The window was opened on subject 레이저 of this file; the main program
// then opened another file (DB 열기), whose first subject has the same
// number. 내려받기 makes the job in the window's own file and subject: the
// other file gets nothing. Where the window's file is gone, 내려받기 and 예약
// say so and make no job anywhere.
TEST_F(ResultListTest, ADownloadGoesToTheFileAndSubjectTheWindowWasOpenedOn) {
    const LinkShape& shape = *FindShape("SHAPEEND");
    const std::filesystem::path first = m_dbPath;
    m_view.SetJob(velt::testsupport::addJob(*m_db, m_subjectId), first.string());
    Search({shape.site}, {"q"});
    m_view.m_to->setText(QStringLiteral("3"));

    const std::filesystem::path other = m_dbPath.parent_path() / "other.db";
    velt::testsupport::newAnalysisDatabase(other);  // registers it: DB 열기
    {
        velt::db::Connection conn(other);
        ASSERT_EQ(velt::testsupport::addSubject(conn, "DRAM", 1), m_subjectId);
    }
    m_view.m_download->click();
    ASSERT_TRUE(PumpUntil([&] {
        return Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}) == 3 &&
               m_manager.m_queue.GetRunningJobId() == 0;
    }));
    EXPECT_EQ(Count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ? AND collected_qty = 3", {m_subjectId}), 1);
    {
        velt::db::Connection conn(other, velt::db::OpenMode::ReadOnly);
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM ApplMain").toInt64(), 0);
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM AgtSearchResult").toInt64(), 0);
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM ArcJobLog").toInt64(), 0) << "no job made in the other file";
    }

    // The window's file is gone (moved away): nothing is made anywhere.
    m_db.reset();
    std::filesystem::rename(first, m_dbPath.parent_path() / "moved.db");
    const std::size_t asked = m_pages.requests().size();
    std::string gone = CSearchResultListView::kSubjectFileGoneText;
    velt::text::replaceAll(gone, "%%subject%%", "레이저");
    velt::text::replaceAll(gone, "%%file%%", first.string());
    for (QPushButton* button : {m_view.m_download, m_view.m_reserve}) {
        m_script.clearRecords();
        button->click();
        EXPECT_EQ(Prompts(), (Strings{gone})) << button->text().toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pages.requests().size(), asked) << "nothing fetched";
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 0u);
    velt::db::Connection conn(other, velt::db::OpenMode::ReadOnly);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM ArcJobLog").toInt64(), 0);
    EXPECT_FALSE(std::filesystem::exists(first));
}

// The window's file may only be read here (a share, another user's file):
// 내려받기 and 예약 say so in one box, the sentence every refused write of
// the system says, and nothing follows it: no second box about a job
// number, no job, no job-state window, no reservation dialog, nothing
// fetched, and the file stays as it was. Tests run as root, whom no mode
// bit stops: the file is refused through what decides it for the
// programs.
TEST_F(ResultListTest, OnAFileThatMayOnlyBeReadADownloadSaysSoInOneBoxAndMakesNoJob) {
    const LinkShape& shape = *FindShape("SHAPEEND");
    const std::filesystem::path file = m_dbPath;
    m_view.SetJob(velt::testsupport::addJob(*m_db, m_subjectId), file.string());
    Search({shape.site}, {"q"});
    m_view.m_to->setText(QStringLiteral("3"));
    const auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The connections of this process go, so that the next ones open the
    // file as it is now: one that may only be read.
    m_db.reset();
    velt::mgr::resetModuleState();
    velt::db::testing::setFileWritable([file](const std::filesystem::path& f) {
        std::error_code error;
        return !std::filesystem::equivalent(f, file, error);
    });
    struct Writable {
        ~Writable() { velt::db::testing::setFileWritable({}); }
    } writableAgain;
    const std::string before = bytes();
    const std::size_t asked = m_pages.requests().size();
    for (QPushButton* button : {m_view.m_download, m_view.m_reserve}) {
        SCOPED_TRACE(button->text().toStdString());
        m_script.clearRecords();
        button->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(Prompts(), (Strings{std::string(velt::db::kReadOnlyDatabaseText)}));
        EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation) << "the icon of every read-only box";
        EXPECT_TRUE(m_script.dialogRuns().empty()) << "no reservation dialog";
    }
    EXPECT_TRUE(m_state.Rows().empty()) << "no job row";
    EXPECT_TRUE(m_state.Shown().empty()) << "no job-state window";
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 0u);
    EXPECT_EQ(m_manager.m_queue.GetRunningJobId(), 0);
    EXPECT_TRUE(m_main.Messages().empty());
    EXPECT_EQ(m_pages.requests().size(), asked) << "nothing fetched";
    EXPECT_TRUE(bytes() == before) << "the file changed";
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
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
    // No page comes from there: the browser goes to the address itself.
    frame.Navigate("http://127.0.0.1:9/one", "T35");
    ASSERT_TRUE(PumpUntil([&] { return !page.navigated.empty(); }));
    EXPECT_EQ(page.navigated[0], QUrl(QStringLiteral("http://127.0.0.1:9/one")));
    EXPECT_TRUE(page.shown.empty());
    page.simulateTitle(QStringLiteral("첫 특허"));
    EXPECT_EQ(frame.windowTitle().toStdString(), "첫 특허");
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    frame.resize(500, 400);
    frame.show();
    EXPECT_EQ(view->size(), frame.size()) << "the page fills the window";
    ASSERT_EQ(page.navigated.size(), 1u);
}

// The browser gets a hit's page as the agent decoded it: CP949 labelled
// EUC-KR, or declaring nothing, with syllables beyond EUC-KR (똠, 뷁), reaches
// it as the UTF-8 text a download stores; an error page goes to the browser
// by its address.
TEST(PatentBrowser, TheBrowserGetsThePageAsTheAgentDecodedIt) {
    const std::string body = "<html><head><title>똠방각하</title></head><body><p>뷁 특허</p></body></html>";
    const std::string cp949 = velt::text::fromUtf8(body, velt::text::Encoding::Cp949);
    velt::test::TestHttpServer server([&](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        if (request.target == "/labelled")
            ex.reply(200, cp949, {{"Content-Type", "text/html; charset=euc-kr"}});
        else if (request.target == "/undeclared")
            ex.reply(200, cp949, {{"Content-Type", "text/html"}});
        else if (request.target == "/moved")
            ex.reply(302, "", {{"Location", "/undeclared"}});
        else
            ex.reply(404, "<html>없음</html>", {{"Content-Type", "text/html; charset=utf-8"}});
    });
    velt::html::FakeHtmlPage page;
    CPatentBrowserFrame frame(new QWidget, page);
    for (const char* path : {"/labelled", "/undeclared", "/moved"}) {
        frame.Navigate(server.url(path), "T35");
        ASSERT_TRUE(PumpUntil([&] { return !page.shown.empty(); })) << path;
        EXPECT_EQ(page.shown.back().utf8Html.toStdString(), body) << path;
        EXPECT_EQ(page.shown.back().utf8Html.toStdString(), DecodePage(cp949, "", velt::text::Encoding::Cp949));
        EXPECT_EQ(page.shown.back().address, QUrl(QString::fromStdString(server.url(
                                                 std::string(path) == "/moved" ? "/undeclared" : path))))
            << "the page's own address, for its links";
        page.shown.clear();
    }
    EXPECT_TRUE(page.navigated.empty());
    frame.Navigate(server.url("/missing"), "T35");
    ASSERT_TRUE(PumpUntil([&] { return !page.navigated.empty(); }));
    EXPECT_EQ(page.navigated[0], QUrl(QString::fromStdString(server.url("/missing"))));
    EXPECT_TRUE(page.shown.empty());
}

}  // namespace

}  // namespace velt::agent::ui::test
