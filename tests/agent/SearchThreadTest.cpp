// Search threads: a search of each mode on its own thread, its outcome
// handed to the owner on the user-interface thread, and the seconds counter.

#include "agent/engine/CSearchMsgThread.h"
#include "agent/engine/CSearchResultThread.h"
#include "platform/text/Convert.h"
#include "tests/agent/SearchSites.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velt::agent;
using velt::agent::test::SearchSites;
using Strings = std::vector<std::string>;

namespace {

// Needs a live QCoreApplication, because instance() is dereferenced; the user-interface thread is
// the one that object belongs to.
bool OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A result list that records the outcomes it is told.
class Owner : public ISearchResultOwner {
public:
    SearchResultData& GetSearchData() override { return m_data; }
    void OnSearchResult(int nOutcome) override {
        // The outcome is stored first, so it is on record when the hook runs, even if the hook
        // destroys m_thread. m_offGuiThread is set here and not cleared again, so one check at the
        // end of a test covers all its searches.
        m_outcomes.push_back(nOutcome);
        if (!OnGuiThread()) m_offGuiThread = true;
        if (m_onResult) m_onResult();
        m_loop.quit();
    }

    // Starts a search of `mode` and handles calls until its outcome arrives;
    // `whileRunning` runs on this thread right after the start.
    int Search(CSearchEngine& engine, int mode, const std::function<void()>& whileRunning = {}) {
        // Held in a member, not a local, so that an m_onResult hook can destroy it during the
        // handover; the reset() after the loop then finds it empty and does nothing.
        m_thread = std::make_unique<CSearchResultThread>(this, mode, engine);
        m_thread->Start();
        if (whileRunning) whileRunning();
        // A quit() that comes before exec() is lost, so `whileRunning` must not process events: an
        // outcome delivered there would leave this loop waiting.
        m_loop.exec();
        m_thread.reset();
        // Outcomes of earlier searches stay in the list, so the last one is this search's; -99
        // lies outside the outcomes 0 to 4 and means none was recorded.
        return m_outcomes.empty() ? -99 : m_outcomes.back();
    }

    SearchResultData m_data;
    std::vector<int> m_outcomes;
    bool m_offGuiThread = false;
    std::function<void()> m_onResult;
    std::unique_ptr<CSearchResultThread> m_thread;
    QEventLoop m_loop;
};

const std::string kResultPage = velt::text::fromUtf8(
    "<p>총 7건</p>[목록]<a href=\"http://d/101\">101/레이저 프린터</a>|[끝]", velt::text::Encoding::Cp949);

class SearchThreadTest : public ::testing::Test {
protected:
    explicit SearchThreadTest(std::uint32_t watchdogMs = 60000) : m_sites(watchdogMs) {
        m_engine.CreateFetchWindows();
        m_owner.m_data.m_nPage = 1;
        // One text for each of the twelve variable slots of a search rule, in slot order: page,
        // query, title and so on.
        m_owner.m_data.m_astrFields.assign(12, "");
    }
    // The order of these members matters. The sites register the site list and settings before the
    // engine is built, and on the way out the owner, with any thread it still holds, goes before
    // the engine and the server.
    SearchSites m_sites;
    CSearchEngine m_engine;
    Owner m_owner;
};

TEST_F(SearchThreadTest, EachModeRunsItsSearchAndHandsOverTheResults) {
    // Pages are keyed by the exact path and query, so an address built differently gets a 404
    // instead of this page.
    m_sites.SetPage("/quick?page=1&q=laser", kResultPage);
    m_sites.SetPage("/number?page=1&pn=101", kResultPage);
    m_sites.SetPage("/advanced?page=1&f1=1&v1=rotor&op2=&f2=&v2=", kResultPage);
    m_owner.m_data.m_strDbName = "TESTSITE";
    m_owner.m_data.m_strQuery = "laser";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchGeneral), 0);
    EXPECT_EQ(m_owner.m_data.m_nResult, 1);
    EXPECT_EQ(m_owner.m_data.m_nTotal, 7);
    // Three entries because the rule has NUM_PER_PAGE:3; the places without a hit stay empty.
    EXPECT_EQ(m_owner.m_data.m_astrNumbers, (Strings{"101", "", ""}));
    EXPECT_EQ(m_owner.m_data.m_astrTitles[0], "레이저 프린터");
    EXPECT_EQ(m_owner.m_data.m_astrLinks[0], "http://d/101");

    // This also clears the page number and the twelve fields from the fixture, so each search
    // below sets again what it needs.
    m_owner.m_data = {};
    m_owner.m_data.m_strDbName = "TESTSITE";
    m_owner.m_data.m_strQuery = "101";
    m_owner.m_data.m_nPage = 1;
    EXPECT_EQ(m_owner.Search(m_engine, kSearchNumber), 0);
    EXPECT_EQ(m_owner.m_data.m_nResult, 1);

    m_owner.m_data.m_astrFields = {"", "1", "rotor", "", "", "", "", "", "", "", "", ""};
    // Zeroed so that the 7 expected below must come from this search and not from the number
    // search before it.
    m_owner.m_data.m_nTotal = 0;
    EXPECT_EQ(m_owner.Search(m_engine, kSearchField), 0);
    EXPECT_EQ(m_owner.m_data.m_nResult, 1);
    EXPECT_EQ(m_owner.m_data.m_nTotal, 7);
    // The address carries page=1 from m_nPage, yet the page slot of the owner's own fields is left
    // as it was.
    EXPECT_EQ(m_owner.m_data.m_astrFields[0], "");
    EXPECT_FALSE(m_owner.m_offGuiThread);
    EXPECT_EQ(m_sites.Targets(), (Strings{"/quick?page=1&q=laser", "/number?page=1&pn=101",
                                          "/advanced?page=1&f1=1&v1=rotor&op2=&f2=&v2="}));
}

TEST_F(SearchThreadTest, FailuresBecomeOutcomes) {
    // Failed: nobody listens.
    m_owner.m_data.m_strDbName = "DEADSITE";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchGeneral), 2);
    EXPECT_EQ(m_owner.m_data.m_nResult, -2);
    // A field search of a site missing from the site list: no failure.
    m_owner.m_data.m_strDbName = "NOSUCHSITE";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchField), 0);
    EXPECT_EQ(m_owner.m_data.m_nResult, 0);
    // An "IPDL" search with more hits than one page holds.
    m_sites.SetPage("/ipdl/search?p=1&a=&b=&c=",
                    velt::text::fromUtf8("<FONT COLOR=\"blue\">9</FONT>", velt::text::Encoding::EucJp));
    // The page reports 9 hits while the IPDL list rule allows 5 per page. The result is -1, the
    // same as for a cancelled search, so the outcome alone does not tell the two apart.
    m_owner.m_data.m_strDbName = "IPDL";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchField), 1);
    EXPECT_EQ(m_owner.m_data.m_nResult, -1);
    EXPECT_FALSE(m_owner.m_offGuiThread);
}

TEST_F(SearchThreadTest, CancelFromTheUserInterfaceThreadReportsOne) {
    m_sites.SetPage("/quick?page=1&q=slow", "STALL");
    m_owner.m_data.m_strDbName = "TESTSITE";
    m_owner.m_data.m_strQuery = "slow";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchGeneral,
                             [&] {
                                 // Waiting for the request makes sure the cancel meets a fetch in
                                 // progress. A failed ASSERT leaves only this lambda; Search()
                                 // still goes on to wait for an outcome.
                                 ASSERT_TRUE(m_sites.Server().waitForRequests(1));
                                 m_engine.CancelFetch();
                             }),
              1);
    EXPECT_EQ(m_owner.m_data.m_nResult, -1);
}

class SearchThreadTimeoutTest : public SearchThreadTest {
protected:
    // The one-second watchdog is passed through the constructor so that it is in the registry
    // before the engine exists and its fetch windows are created.
    SearchThreadTimeoutTest() : SearchThreadTest(1000) {}
};

TEST_F(SearchThreadTimeoutTest, TimeOutReportsThree) {
    m_sites.SetPage("/quick?page=1&q=slow", "STALL");
    m_owner.m_data.m_strDbName = "TESTSITE";
    m_owner.m_data.m_strQuery = "slow";
    EXPECT_EQ(m_owner.Search(m_engine, kSearchGeneral), 3);
    EXPECT_EQ(m_owner.m_data.m_nResult, -3);
}

TEST_F(SearchThreadTest, TheOwnerMayEndTheThreadWhenToldAndNothingReachesAGoneOwner) {
    m_sites.SetPage("/quick?page=1&q=laser", kResultPage);
    m_owner.m_data.m_strDbName = "TESTSITE";
    m_owner.m_data.m_strQuery = "laser";
    // Destroying the thread object inside the handler does not wait for
    // itself.
    m_owner.m_onResult = [&] { m_owner.m_thread.reset(); };
    EXPECT_EQ(m_owner.Search(m_engine, kSearchGeneral), 0);
    m_owner.m_onResult = nullptr;

    // A thread destroyed before its search ends tells nobody.
    m_sites.SetPage("/quick?page=1&q=slow", "STALL");
    m_owner.m_data.m_strQuery = "slow";
    // Drops the 0 of the first search, so that an empty list at the end proves silence.
    m_owner.m_outcomes.clear();
    {
        CSearchResultThread thread(&m_owner, kSearchGeneral, m_engine);
        thread.Start();
        // Counts from the start of the server: the "laser" request was the first, "slow" is the
        // second.
        ASSERT_TRUE(m_sites.Server().waitForRequests(2));
        m_engine.CancelFetch();
    }
    // Delivers whatever is still queued for this thread; without it the empty list would prove
    // nothing, since no event loop has run since the start.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_owner.m_outcomes.empty());
}

TEST(SearchResultThread, OutcomesOfResultCodes) {
    EXPECT_EQ(CSearchResultThread::OutcomeOf(-1), 1);
    EXPECT_EQ(CSearchResultThread::OutcomeOf(-2), 2);
    EXPECT_EQ(CSearchResultThread::OutcomeOf(-3), 3);
    EXPECT_EQ(CSearchResultThread::OutcomeOf(0), 0);
    // A count of hits is outcome 0 whatever its size, and so is a negative code without an outcome
    // of its own, such as -5 below.
    EXPECT_EQ(CSearchResultThread::OutcomeOf(25), 0);
    EXPECT_EQ(CSearchResultThread::OutcomeOf(CSearchEngine::kNoSearchUrl), 4);
    EXPECT_EQ(CSearchResultThread::OutcomeOf(-5), 0);
}

// A progress dialog that records its texts and its deletion.
class ProgressDlg : public ISearchProgressDlg {
public:
    // The counter owns the dialog and destroys it, so the records are references to the test's
    // locals, which must outlive the counter.
    ProgressDlg(std::vector<std::string>& texts, bool& deleted, QEventLoop& loop)
        : m_texts(texts), m_deleted(deleted), m_loop(loop) {}
    ~ProgressDlg() override { m_deleted = true; }
    void SetElapsedText(const std::string& text) override {
        EXPECT_TRUE(OnGuiThread());
        m_texts.push_back(text);
        m_loop.quit();
    }

private:
    std::vector<std::string>& m_texts;
    bool& m_deleted;
    QEventLoop& m_loop;
};

TEST(SearchMsgThread, CountsSecondsIntoItsDialogUntilStopped) {
    std::vector<std::string> texts;
    bool deleted = false;
    QEventLoop loop;
    {
        CSearchMsgThread counter;
        counter.SetProgressDlg(std::make_unique<ProgressDlg>(texts, deleted, loop));
        counter.Start();
        loop.exec();  // until the first text
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "경과시간 : 0 초");
        counter.Stop();
        // Taken after Stop(), so the check below fails if a text still queued at that moment
        // reaches the dialog.
        const std::size_t shown = texts.size();
        QCoreApplication::processEvents();
        EXPECT_EQ(texts.size(), shown);
        counter.Stop();  // again: nothing happens
        // Stopping keeps the dialog; it goes with the counter at the end of the block.
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);

    // Stopped before it starts, it never counts.
    CSearchMsgThread idle;
    // No dialog is set and nothing is checked: the test passes when Start() and the destructor
    // return.
    idle.Stop();
    idle.Start();
}

}  // namespace
