// The search engine against a test server and the test plug-in: search
// addresses, result lists, result codes, detail pages, and the sites "IPDL"
// and "DELPHION".

#include "agent/engine/CSearchEngine.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "platform/text/Convert.h"
#include "tests/agent/SearchSites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

using namespace velt::agent;
using velt::agent::test::SearchSites;
using velt::text::Encoding;
using Strings = std::vector<std::string>;

namespace {

// The literals here are UTF-8, while the test server must answer with the bytes a site would send.
// A page for TESTSITE therefore goes through this conversion, and a page for IPDL through EucJp;
// text handed straight to a parsing method stays UTF-8.
std::string Cp949(const std::string& utf8) {
    return velt::text::fromUtf8(utf8, Encoding::Cp949);
}
std::string EucJp(const std::string& utf8) {
    return velt::text::fromUtf8(utf8, Encoding::EucJp);
}

// A TESTSITE result page: total 7, two hits with detail links.
const std::string kResultPage =
    "<html><body><p>총 <b>7</b>건</p>\r\n"
    "[목록]<a href=\"http://d/101\">101/레이저 프린터</a>|\r\n<a href=\"http://d/102\">102/광학 장치</a>|[끝]"
    "</body></html>";

// Field buffers as the download job passes them: 27 of 10240 bytes, the
// claims of 102400.
struct FieldBuffers {
    // The claims buffer is enlarged before the loop takes the addresses: assign() to 102400 bytes
    // reallocates, and a pointer taken earlier would dangle. For the same reason the vectors in
    // storage must not be resized afterwards, and a copy of this struct would still point into the
    // buffers of the original.
    FieldBuffers() : storage(27, std::vector<char>(10240, '\0')) {
        storage[VELT_FIELD_ClamimScope].assign(102400, '\0');
        for (auto& s : storage) {
            pointers.push_back(s.data());
            sizes.push_back(static_cast<std::int32_t>(s.size()));
        }
    }
    // Reads up to the first zero byte. The buffers start zeroed, so a field that was not written
    // reads as an empty string.
    std::string operator[](int i) const { return storage[static_cast<std::size_t>(i)].data(); }
    std::vector<std::vector<char>> storage;
    std::vector<char*> pointers;
    std::vector<std::int32_t> sizes;
};

class SearchEngineTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration, so the site list and the server
    // stand before the engine and outlive it. The fetch windows are created here because the tests
    // fetch without further preparation.
    explicit SearchEngineTest(std::uint32_t watchdogMs = 60000) : m_sites(watchdogMs) { m_engine.CreateFetchWindows(); }

    SearchSites m_sites;
    CSearchEngine m_engine;
    // No test expects this total, so a search that leaves it alone cannot pass the check for 7.
    int m_total = -99;
    Strings m_numbers, m_titles, m_links;
};

TEST_F(SearchEngineTest, GeneralFieldAndNumberSearchesGiveHitsLinksAndTotals) {
    // The key is the whole request target. The page is answered only if the engine builds exactly
    // this address, with the page number and the encoded query in it.
    m_sites.SetPage("/quick?page=2&q=laser%20printer", Cp949(kResultPage));
    m_sites.SetPage("/advanced?page=1&f1=0&v1=rotor&op2=AND&f2=1&v2=blade", Cp949(kResultPage));
    m_sites.SetPage("/number?page=1&pn=1020030045678", Cp949(kResultPage));

    EXPECT_EQ(m_engine.SearchQuick("TESTSITE", m_engine.EncodeQuery("TESTSITE", "laser printer"), 2, m_total, m_numbers,
                                   m_titles, m_links),
              2);
    EXPECT_EQ(m_total, 7);
    // Three entries for two hits: entries without a hit are empty. The number of hits is the
    // return value, not the size of the list.
    EXPECT_EQ(m_numbers, (Strings{"101", "102", ""}));
    EXPECT_EQ(m_titles, (Strings{"레이저 프린터", "광학 장치", ""}));
    // Links were cut before the page lost its tags; one per hit of a page.
    EXPECT_EQ(m_links, (Strings{"http://d/101", "http://d/102", ""}));

    const Strings fields = {"", "0", "rotor", "AND", "1", "blade", "", "", "", "", "", ""};
    // Set back so that the 7 checked below has to come from this search and not from the one
    // before.
    m_total = 0;
    EXPECT_EQ(m_engine.SearchAdvanced("TESTSITE", fields, 1, m_total, m_numbers, m_titles, m_links), 2);
    EXPECT_EQ(m_total, 7);
    EXPECT_EQ(fields[0], "");  // the caller's field texts stay as they were

    m_total = 0;
    EXPECT_EQ(m_engine.SearchNumber("NUMBER", "TESTSITE", "1020030045678", 1, m_total, m_numbers, m_titles, m_links),
              2);
    EXPECT_EQ(m_total, 7);
    // Compares the complete list of requests, so an additional fetch or another order would fail
    // as well.
    EXPECT_EQ(m_sites.Targets(),
              (Strings{"/quick?page=2&q=laser%20printer", "/advanced?page=1&f1=0&v1=rotor&op2=AND&f2=1&v2=blade",
                       "/number?page=1&pn=1020030045678"}));
}

TEST_F(SearchEngineTest, KoreanQueriesAreSentInTheSitesCodePage) {
    // SearchQuick puts the query into the address as it gets it, so the caller has to encode it
    // first. The two syllables take two bytes each in CP949 and give four %XX groups; UTF-8 would
    // give six.
    const std::string query = m_engine.EncodeQuery("TESTSITE", "특허");
    EXPECT_EQ(query, "%C6%AF%C7%E3");
    m_sites.SetPage("/quick?page=1&q=%C6%AF%C7%E3", Cp949(kResultPage));
    EXPECT_EQ(m_engine.SearchQuick("TESTSITE", query, 1, m_total, m_numbers, m_titles, m_links), 2);
    // The same call for IPDL encodes in EUC-JP: the code page comes from the site, not from the
    // text.
    EXPECT_EQ(m_engine.EncodeQuery("IPDL", "特許"), "%C6%C3%B5%F6");
}

struct CodeCase {
    const char* name;
    std::string site;
    std::string page;  // what the server answers the quick search of TESTSITE
    int expected;
};

TEST_F(SearchEngineTest, FailuresBecomeResultCodes) {
    // An empty answer counts as a page without hits and gives 0, unlike the address "missing", for
    // which no page is set and which fails with an error status.
    m_sites.SetPage("/quick?page=1&q=empty", "");
    m_sites.SetPage("/quick?page=1&q=none", Cp949("<p>총 0건</p>[목록][끝]"));
    const std::vector<CodeCase> cases = {
        {"failure", "DEADSITE", "", CSearchEngine::kFailed},
        {"empty page", "TESTSITE", "empty", 0},
        {"no hits", "TESTSITE", "none", 0},
        // An error status fails the search, whatever page comes with it.
        {"404 page", "TESTSITE", "missing", CSearchEngine::kFailed},
        // No address from the plug-in: said apart from a failed fetch, and
        // nothing is fetched.
        {"plug-in writes nothing", "BLANKSITE", "", CSearchEngine::kNoSearchUrl},
        // A site missing from the site list fails, fetching nothing either.
        {"unknown site", "NOSUCHSITE", "", CSearchEngine::kFailed},
    };
    for (const CodeCase& c : cases) {
        m_numbers.assign(1, "untouched");
        // The list of requests grows from case to case, so the count is taken anew before each
        // search.
        const std::size_t before = m_sites.Targets().size();
        EXPECT_EQ(m_engine.SearchQuick(c.site, c.page, 1, m_total, m_numbers, m_titles, m_links), c.expected) << c.name;
        if (c.site == "BLANKSITE" || c.site == "NOSUCHSITE") {
            EXPECT_EQ(m_sites.Targets().size(), before) << c.name << ": no address, no request";
        }
    }
    // A field search of a site missing from the list fetches nothing.
    const std::size_t requests = m_sites.Targets().size();
    // SearchQuick answers this site with kFailed, but the field search gives 0, the same value as
    // a search without hits.
    EXPECT_EQ(m_engine.SearchAdvanced("NOSUCHSITE", Strings(12), 1, m_total, m_numbers, m_titles, m_links), 0);
    EXPECT_EQ(m_sites.Targets().size(), requests);
    std::string url = "left";
    CSearchEngine::Values values;
    // The return value says whether the site is known, not whether there is an address: 0 for the
    // missing site, 1 for a known one even when the address comes back empty. A caller has to look
    // at the address too. The text "left" shows that the old content is replaced.
    EXPECT_EQ(m_engine.MakeSearchUrl("NOSUCHSITE", "QUICK", values, url), 0);
    EXPECT_EQ(m_engine.MakeSearchUrl("BLANKSITE", "QUICK", values, url), 1);
    EXPECT_EQ(url, "");
    EXPECT_EQ(m_engine.MakeSearchUrl("TESTSITE", "OTHER", values, url), 1);
    EXPECT_EQ(url, "");
}

TEST_F(SearchEngineTest, CancelGivesMinusOne) {
    m_sites.SetPage("/quick?page=1&q=slow", "STALL");
    int result = 0;
    // SearchQuick returns only when the search has ended, so it runs on a thread of its own while
    // this one cancels. The thread writes result and the fixture's members by reference; they must
    // not be read before join().
    std::thread search(
        [&] { result = m_engine.SearchQuick("TESTSITE", "slow", 1, m_total, m_numbers, m_titles, m_links); });
    // The cancel has to meet a running fetch, so the test waits until the request has reached the
    // server.
    ASSERT_TRUE(m_sites.Server().waitForRequests(1));
    m_engine.CancelDetailFetch();  // the other window: no effect on this search
    m_engine.CancelFetch();
    search.join();
    EXPECT_EQ(result, CSearchEngine::kCanceled);
}

class SearchEngineTimeoutTest : public SearchEngineTest {
protected:
    // One second instead of sixty. The time goes through the base constructor because m_sites
    // takes it when it is built.
    SearchEngineTimeoutTest() : SearchEngineTest(1000) {}
};

TEST_F(SearchEngineTimeoutTest, WatchdogGivesMinusThree) {
    m_sites.SetPage("/quick?page=1&q=slow", "STALL");
    // Nobody cancels here; the stalled fetch is ended by the watchdog, and the code differs from
    // that of a cancel so that a caller can tell them apart.
    EXPECT_EQ(m_engine.SearchQuick("TESTSITE", "slow", 1, m_total, m_numbers, m_titles, m_links),
              CSearchEngine::kTimedOut);
}

TEST_F(SearchEngineTest, DetailPagesByNumberByHitAndByAddress) {
    // The number stands between "[출원번호]" and "[/]", with tags in between. The tags must not reach
    // the field: the expected value further down is the bare "10-2003-0001".
    const std::string page = Cp949("<html><td>[출원번호]</td><td>10-2003-0001[/]</td>\r\n<td>[명칭]특허 장치[/]</td>");
    // The quotes go out percent-encoded, as every character that may not
    // stand in an address.
    m_sites.SetPage("/detail?pn=%22101%22", page);
    m_sites.SetPage("/detail?hit=7", page);
    const std::string host = m_sites.Host();

    // MakeDetailUrl turns &quot; into a quote and puts the number in the place of %%PatentNum%%.
    // The quotes are still plain here; they become %22 when the address is sent, which is why the
    // page above is stored under pn=%22101%22.
    EXPECT_EQ(m_engine.MakeDetailUrl("TESTSITE", host + "/detail?pn=&quot;%%PatentNum%%&quot;", "101"),
              host + "/detail?pn=\"101\"");
    EXPECT_EQ(m_engine.MakeDetailUrl("NOSUCHSITE", host + "/detail?pn=%%PatentNum%%", "101"), "");
    const std::string byNumber = m_engine.FetchDetail("TESTSITE", host + "/detail?pn=&quot;%%PatentNum%%&quot;", "101");
    // A fetched detail page comes back converted to UTF-8 but with its tags; cleaning belongs to
    // ParseDetailPatent.
    EXPECT_EQ(byNumber, velt::text::toUtf8(page, Encoding::Cp949));
    // The hit number goes into the same placeholder as a patent number would: 7 gives hit=7.
    EXPECT_EQ(m_engine.FetchDetailByHit("TESTSITE", host + "/detail?hit=%%PatentNum%%", 7), byNumber);
    EXPECT_EQ(m_engine.FetchDetailByHit("NOSUCHSITE", host + "/detail?hit=%%PatentNum%%", 7), "");
    EXPECT_EQ(m_engine.FetchDetailUrl("TESTSITE", host + "/detail?hit=7"), byNumber);

    FieldBuffers fields;
    EXPECT_EQ(m_engine.ParseDetailPatent("TESTSITE", byNumber, fields.pointers.data(), fields.sizes.data()), 1);
    EXPECT_EQ(fields[VELT_FIELD_AppNum], "10-2003-0001");
    EXPECT_EQ(fields[VELT_FIELD_Title], "특허 장치");
    // Fresh buffers, because the first set still holds the fields of the successful call and could
    // not show that an unknown site writes nothing.
    FieldBuffers none;
    EXPECT_EQ(m_engine.ParseDetailPatent("NOSUCHSITE", byNumber, none.pointers.data(), none.sizes.data()), 0);
    EXPECT_EQ(none[VELT_FIELD_AppNum], "");
}

TEST_F(SearchEngineTest, FetchResultListOfAnErrorPageAndWithoutLinks) {
    // The second argument is the text of a page, not an address.
    EXPECT_EQ(m_engine.FetchResultList("TESTSITE", "error", m_total, m_numbers, m_titles, &m_links), 0);
    EXPECT_EQ(m_engine.FetchResultList("NOSUCHSITE", kResultPage, m_total, m_numbers, m_titles, &m_links), 0);
    // A null pointer says that no links are wanted. The hits are still counted, and the list from
    // before must stay as it is.
    m_links = {"kept"};
    EXPECT_EQ(m_engine.FetchResultList("TESTSITE", kResultPage, m_total, m_numbers, m_titles, nullptr), 2);
    EXPECT_EQ(m_links, Strings{"kept"});
    // "NotFound" is a page to the parser, which finds nothing in it.
    EXPECT_EQ(m_engine.FetchResultList("TESTSITE", "NotFound", m_total, m_numbers, m_titles, &m_links), 0);
    // A page without hits still replaces the old links, here "kept", with empty entries, so no
    // link of an earlier page stays behind.
    EXPECT_EQ(m_links, (Strings{"", "", ""}));
}

// ---- DELPHION --------------------------------------------------------------

TEST_F(SearchEngineTest, DelphionGeneralSearchGoesThroughItsSpecialRule) {
    const std::string host = m_sites.Host();
    // The result is not checked, as no page is set for this address; what counts is the request
    // that went out. It nests two addresses: the plug-in's quick address, with mode still empty,
    // is the query of the second one, which ends in mode=SPECIAL.
    m_engine.SearchQuick("DELPHION", "laser", 1, m_total, m_numbers, m_titles, m_links);
    const std::string quick = host + "/dsearch?q=laser&mode=";
    // The quick address becomes the query of the SPECIAL address.
    EXPECT_EQ(m_sites.Targets().back(), "/dsearch?q=" + quick + "&mode=SPECIAL");

    // A query that is an address already is used unchanged.
    m_engine.SearchQuick("DELPHION", "http://x/y", 1, m_total, m_numbers, m_titles, m_links);
    // The text already begins like an address, so the first step is skipped and it appears
    // directly after q=.
    EXPECT_EQ(m_sites.Targets().back(), "/dsearch?q=http://x/y&mode=SPECIAL");
}

TEST_F(SearchEngineTest, DelphionDetailAddressesArePadded) {
    struct Case {
        const char* name;
        std::string urlTemplate, number, expected;
    };
    // Numbers shorter than twelve characters are filled up with underscores: US1234567 has nine
    // and gets three. Longer ones are not cut. Whatever follows the placeholder is dropped, so
    // &x=1 is gone even where no padding was needed.
    const std::vector<Case> cases = {
        {"nine characters, text after the placeholder", "http://d/details?pn=%%PatentNum%%&x=1", "US1234567",
         "http://d/details?pn=US1234567___"},
        {"twelve characters", "http://d/details?pn=%%PatentNum%%&x=1", "US1234567890",
         "http://d/details?pn=US1234567890"},
        {"longer", "http://d/details?pn=%%PatentNum%%", "US1234567890B2", "http://d/details?pn=US1234567890B2"},
        {"no placeholder", "http://d/details", "EP1", "http://d/details"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_engine.MakeDetailUrl("DELPHION", c.urlTemplate, c.number), c.expected) << c.name;
}

TEST_F(SearchEngineTest, DelphionDetailPagesAreRewrittenBeforeCleaning) {
    // Holds one sample of each rewriting: a closing STRONG becomes "+", line breaks vanish, both
    // anchors named "1" become "_claim_start_:", the comment is removed, and the label "Other
    // Abstract Info" turns into "Background / Summary". This has to happen before the tags are
    // removed, since STRONG and the anchors are tags themselves.
    const std::string page =
        "<html>Inventor(s): <STRONG>Kim, Chul</STRONG>; <STRONG>Lee, Young</STRONG>\r\n"
        "Applicant/Assignee: <STRONG>ACME Corp.</STRONG>\r\n"
        "Issued/Filed Dates: 2003-01-02 <A NAME=\"1\">Claims</A> 1. A printer. <A NAME=\"1\">2. Its drum."
        "<!-- note --> Other Abstract Info: none</html>";
    FieldBuffers fields;
    ASSERT_EQ(m_engine.ParseDetailPatent("DELPHION", page, fields.pointers.data(), fields.sizes.data()), 1);
    // The test plug-in hands back the page it received.
    EXPECT_EQ(fields[VELT_FIELD_Abstract],
              "Inventor(s): Kim, Chul+; Lee, Young+Applicant/Assignee: ACME Corp.+Issued/Filed Dates: 2003-01-02 "
              "_claim_start_:Claims 1. A printer. _claim_start_:2. Its drum. Background / Summary: none");

    // Without the numbered anchor only the first empty one marks the claims.
    const std::string other = "a<A NAME=\"\">b<A NAME=\"\">c Inventor(s): <STRONG>X</STRONG>";
    FieldBuffers second;
    ASSERT_EQ(m_engine.ParseDetailPatent("DELPHION", other, second.pointers.data(), second.sizes.data()), 1);
    // The second empty anchor is removed like an ordinary tag, so b and c stand together. The
    // single name gets no "+" here.
    EXPECT_EQ(second[VELT_FIELD_Abstract], "a_claim_start_:bc Inventor(s): X");
}

// ---- IPDL --------------------------------------------------------------------

// An IPDL result page (EUC-JP): total, the result form, the session key.
std::string IpdlResultPage(const std::string& total) {
    // The total stands between the blue FONT tag and its end. N0133, N0136 and N0137 are left out
    // of the form on purpose of the address checks, and N0001 stands behind </FORM>, so it is
    // found only by a search of the whole page.
    return "<HTML><FONT SIZE=\"2\" COLOR=\"blue\">" + total +
           "</FONT> 件<FORM NAME=\"form3\" METHOD=\"POST\" ACTION=\"tjktk.ipdl\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0130\" VALUE=\"abc\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0131\" VALUE=\"\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0132\" VALUE=\"from the form\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0134\" VALUE=\"v4\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0135\" VALUE=\"x\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0138\" VALUE=\"x\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0139\" VALUE=\"x y\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0100\" VALUE=\"a\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0107\" VALUE=\"b\">"
           "<INPUT TYPE=\"hidden\" NAME=\"N0110\" VALUE=\"c\">"
           "</FORM><INPUT TYPE=\"hidden\" NAME=\"N0001\" VALUE=\"sess1\"></HTML>";
}

TEST_F(SearchEngineTest, IpdlFieldSearchFollowsTheResultFormAndItsFrame) {
    const std::string host = m_sites.Host();
    const std::string t1 = "%C6%C3%B5%F6";  // 特許 in EUC-JP
    // The form's values for N0132, N0135 and N0138 are replaced by the three stored texts of the
    // search: "from the form" by 特許, "x" by ABC, and "x" by nothing, as the third text is empty. A
    // key missing from the form leaves just its ampersand, hence && for N0133 and &&& for N0136
    // and N0137. N0000=210 is added by the engine.
    const std::string formTarget = "/Tokujitu/tjktk.ipdl?N0130=abc&N0131=&N0132=" + t1 +
                                   "&&N0134=v4&N0135=ABC&&&N0138=&N0139=x%20y&N0000=210&N0100=a&N0107=b&N0110=c"
                                   "&N0001=sess1";
    // Three pages in a row: the search answers with the total and the form, the form's address
    // with a frameset, and the frame's SRC with the hits. The last one is in EUC-JP like the
    // first.
    m_sites.SetPage("/ipdl/search?p=1&a=" + t1 + "&b=ABC&c=", EucJp(IpdlResultPage("3")));
    m_sites.SetPage(formTarget, "<FRAMESET><FRAME NAME=\"tjktpatent\" SRC=\"/ipdl/frame1\"></FRAMESET>");
    m_sites.SetPage("/ipdl/frame1", EucJp("[一覧]2003-123/特許装置|2003-124/印刷機|[終]"));

    Strings fields(12);
    fields[VELT_VAR_IVN] = "特許";
    fields[VELT_VAR_USRP] = "ABC";
    EXPECT_EQ(m_engine.SearchAdvanced("IPDL", fields, 1, m_total, m_numbers, m_titles, m_links), 2);
    // The total comes from the first page and the return value from the rows found in the frame,
    // so 3 and 2 do not contradict each other.
    EXPECT_EQ(m_total, 3);
    EXPECT_EQ(m_numbers, (Strings{"2003-123", "2003-124", "", "", ""}));
    EXPECT_EQ(m_titles, (Strings{"特許装置", "印刷機", "", "", ""}));
    // The stored texts of the search lead the links.
    EXPECT_EQ(m_links, (Strings{t1, "ABC", "", "", ""}));
    // The text is kept encoded, in the form in which it went into the address.
    EXPECT_EQ(m_engine.GetIpdlText(0), t1);
    EXPECT_EQ(m_sites.Targets(), (Strings{"/ipdl/search?p=1&a=" + t1 + "&b=ABC&c=", formTarget, "/ipdl/frame1"}));
    // The encoding works on a copy; the caller's fields keep what was typed. MakeSearchUrl, by
    // contrast, changes the values it is given.
    EXPECT_EQ(fields[VELT_VAR_IVN], "特許");
}

TEST_F(SearchEngineTest, IpdlResultPagesThatDoNotFitOnePage) {
    struct Case {
        const char* name;
        std::string page;
        int expected;
    };
    // Only a total of 0 counts as a search without hits. The other pages give kCanceled although
    // nobody canceled, so that code alone does not prove a cancel. The page with 6 hits has a
    // complete form, yet it is not followed.
    const std::vector<Case> cases = {
        {"total 0", IpdlResultPage("0"), 0},
        {"more than NUM_PER_PAGE", IpdlResultPage("6"), CSearchEngine::kCanceled},
        {"no total marker", "<HTML>no hits</HTML>", CSearchEngine::kCanceled},
        {"total marker without end", "<FONT COLOR=\"blue\">3", CSearchEngine::kCanceled},
        {"no result form", "<FONT COLOR=\"blue\">3</FONT>", CSearchEngine::kCanceled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_engine.FetchResultList("IPDL", c.page, m_total, m_numbers, m_titles, &m_links), c.expected)
            << c.name;
    // The decision falls on the page alone: the form's address is not requested in any of these
    // cases.
    EXPECT_TRUE(m_sites.Targets().empty());
}

// In the empty form, the ten ampersands before N0000=210 belong to N0130 to N0139, and the four
// after it to N0100, N0107, N0110 and N0001. A key that is present with an empty value is
// different: it keeps its name, as in N0131=.
TEST_F(SearchEngineTest, IpdlFormAddressKeepsTheAmpersandsOfMissingKeys) {
    EXPECT_EQ(m_engine.BuildIpdlFormUrl("<HTML>no form</HTML>"), "");
    // The form must also be closed: without </FORM> there is no address.
    EXPECT_EQ(m_engine.BuildIpdlFormUrl("<FORM NAME=\"form3\" METHOD=\"POST\" ACTION=\"tjktk.ipdl\">"), "");
    // An empty form: every key loses its text, N0000 stays.
    EXPECT_EQ(m_engine.BuildIpdlFormUrl("<FORM NAME=\"form3\" METHOD=\"POST\" ACTION=\"tjktk.ipdl\"></FORM>"),
              m_sites.Host() + "/Tokujitu/tjktk.ipdl?&&&&&&&&&&N0000=210&&&&");
    // N0001 is looked for in the whole page, the others in the form only.
    EXPECT_EQ(m_engine.BuildIpdlFormUrl("\"N0130\" VALUE=\"out\"<FORM NAME=\"form3\" METHOD=\"POST\" "
                                        "ACTION=\"tjktk.ipdl\"></FORM>\"N0001\" VALUE=\"k\""),
              m_sites.Host() + "/Tokujitu/tjktk.ipdl?&&&&&&&&&&N0000=210&&&&N0001=k");
}

TEST_F(SearchEngineTest, IpdlStoredTextsFillNoMoreBuffersThanThereAre) {
    // One hit per page: one link buffer, which takes the first stored text
    // cut to the buffer.
    m_sites.Folder().Write("patent_list.cfg", "#\nDB_ID:IPDL;LIST_TYPE:TABLE;REMOVE_TAG:NO;NUM_PER_PAGE:1;\n#\n");
    // The engine works with this list through a plain pointer, and the list lives only as long as
    // this test. The fixture's list is therefore put back at the end.
    const auto list = m_sites.Folder().Load();
    SetAgentSiteList(list.get());
    CSearchEngine::Values values;
    values[VELT_VAR_IVN] = std::string(400, '#');
    values[VELT_VAR_USRP] = "B";
    std::string url;
    // This call stores the texts that FetchResultList later puts into the links, so it has to come
    // first.
    m_engine.MakeSearchUrl("IPDL", "ADVANCED", values, url);
    ASSERT_EQ(m_engine.GetIpdlText(0).size(), 1200u);          // "%23" for each "#"
    EXPECT_EQ(values[VELT_VAR_IVN], m_engine.GetIpdlText(0));  // the value itself is encoded too

    // (The result form is then fetched; what its page holds does not matter
    // here, as long as it comes.)
    const std::string formUrl = m_engine.BuildIpdlFormUrl(IpdlResultPage("1"));
    // The server knows its pages by path and query, so the host is cut off the front of the
    // address.
    m_sites.SetPage(formUrl.substr(m_sites.Host().size()), "<HTML></HTML>");
    m_engine.FetchResultList("IPDL", IpdlResultPage("1"), m_total, m_numbers, m_titles, &m_links);
    EXPECT_EQ(m_total, 1);
    // One byte of the link buffer is left for the closing zero. The second text, "B", finds no
    // buffer and is left out.
    EXPECT_EQ(m_links, Strings{m_engine.GetIpdlText(0).substr(0, CSearchEngine::kLinkSize - 1)});
    SetAgentSiteList(&m_sites.List());
}

}  // namespace

namespace {

#ifdef NOLK_PLUGIN_DIR
// The shipped site files and page-cleaning pairs with the shipped plug-in: a
// detail page fetched in CP949, cleaned (its line structure kept by the
// pairs) and cut into the fields.
TEST(ShippedDetailSite, NolkCutsAFetchedHtmlPage) {
    // This test has no fixture, so it sets up the folder, the site list and the server itself. The
    // site files and the plug-in are put in place before Load() reads the folder.
    velt::agent::test::SiteFolder folder;
    InstallShippedSiteFiles(folder.ConfigFolder());
    folder.AddPlugin("NOLK", std::string(NOLK_PLUGIN_DIR) + "/libNOLK.so");
    const auto list = folder.Load();
    SetAgentSiteList(list.get());

    std::ifstream in(std::string(VELT_TEST_DATA_DIR) + "/agent/nolk_detail.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Answers whatever is requested with the same page, so the address sent is not checked here.
    velt::test::TestHttpServer server([&](const velt::test::HttpRequest&, velt::test::HttpExchange& ex) {
        ex.reply(200, Cp949(page), {{"Content-Type", "text/html"}});
    });
    CSearchEngine engine;
    engine.CreateFetchWindows();
    // Stops early if the shipped cleaning pairs were not loaded, as the field checks below depend
    // on them.
    ASSERT_EQ(engine.GetDetailFetch().GetTagCount(), 17);

    const std::string fetched = engine.FetchDetail("NOLK", server.url("/detail?pn=%%PatentNum%%"), "1020030045678");
    // The page goes from UTF-8 to CP949 and back, so the test file may hold only characters that
    // CP949 has.
    EXPECT_EQ(fetched, page);
    FieldBuffers fields;
    ASSERT_EQ(engine.ParseDetailPatent("NOLK", fetched, fields.pointers.data(), fields.sizes.data()), 1);
    // Values with several parts are joined by "$": two inventors by one, while in the IPC "$"
    // splits a code, as in B62K$15/00, and "$$" separates two codes.
    const std::map<int, std::string> expected = {
        {VELT_FIELD_AppNum, "KR2003-0045678"},
        {VELT_FIELD_AppDate, "2003-07-15"},
        {VELT_FIELD_PriorityNum, "JP2002-123456"},
        {VELT_FIELD_PriorityDate, "2002-07-10"},
        {VELT_FIELD_CountryCode, "KR"},
        {VELT_FIELD_PatentClass, "A"},
        {VELT_FIELD_Title, "접이식 자전거 바퀴"},
        {VELT_FIELD_Inventor, "홍길동$김영수"},
        {VELT_FIELD_Assignee, "다라마 주식회사"},
        {VELT_FIELD_IPC, "B62K$15/00$$B60B$1/00"},
        {VELT_FIELD_PublicNum, "KR2005-0001234"},
        {VELT_FIELD_PublicDate, "2005-01-03"},
        {VELT_FIELD_RegNum, "10-0654321"},
        {VELT_FIELD_RegDate, "2006-02-01"},
        {VELT_FIELD_Abstract, "접을 수 있는 바퀴를 가진 자전거."},
        {VELT_FIELD_ClamimScope, "1. 접이식 바퀴.\n2. 제1항에 있어서, 잠금 장치를 더 포함하는 바퀴."},
    };
    // Goes through all 27 buffers, and a field missing from the map must be empty. A value cut
    // into the wrong field is noticed that way too.
    for (int i = 0; i < 27; ++i) {
        const auto it = expected.find(i);
        EXPECT_EQ(fields[i], it == expected.end() ? "" : it->second) << "field " << i;
    }
    // The list is a local of this test, so the global pointer is cleared before the list is
    // destroyed.
    SetAgentSiteList(nullptr);
}
#endif

}  // namespace
