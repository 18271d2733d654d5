// libNOLK.so as the agent calls it: its exports, whole detail pages cut by
// site rules, the buffers' capacities, and calls from several threads.

#include "plugin/DetailPatentParser.h"
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using velt::nolk::test::DetailRule;
using velt::nolk::test::Nolk;
using velt::nolk::test::Outputs;
using velt::nolk::test::ReadFixture;

namespace {

// Every output of one call, by field index.
std::vector<std::string> AllFields(const Outputs& out) {
    std::vector<std::string> fields;
    // Reading a field stops at its first NUL, so whatever lies behind the terminator in a buffer
    // takes no part in comparisons made with this list.
    for (std::size_t i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) fields.push_back(out[i]);
    return fields;
}

// PriorityDate has no rule here, yet CutsAKoreanDetailPage expects two dates in it: the plug-in
// fills that field without a rule of its name. Inventor and Assignee carry a delimiter because
// their cells list several parties, which the expected values join with "$".
DetailRule KoreanSiteRule() {
    DetailRule rule;
    rule.Field("CountryCode", {"<th>국가</th><td>", "</td>", "", ""})
        .Field("AppNum", {"<th>출원번호</th><td>", "</td>", "-", "3"})
        .Field("AppDate", {"<th>출원일자</th><td>", "</td>", "", ""})
        .Field("PatentClass", {"<th>종류</th><td>", "</td>", "", ""})
        .Field("Title", {"<th>발명의 명칭</th><td>", "</td>", "", ""})
        .Field("Inventor", {"<th>발명자</th><td>", "</td>", "", ""}, ",")
        .Field("Assignee", {"<th>출원인</th><td>", "</td>", "", ""}, ";")
        .Field("IPC", {"<th>국제특허분류</th><td>", "</td>", "", ""})
        .Field("PriorityNum", {"<th>우선권</th><td>", "</td>", "", ""})
        .Field("PublicNum", {"<th>공개번호</th><td>", "</td>", "-", "3"})
        .Field("PublicDate", {"<th>공개일자</th><td>", "</td>", "", ""})
        .Field("RegNum", {"<th>등록번호</th><td>", "</td>", "", ""})
        .Field("RegDate", {"<th>등록일자</th><td>", "</td>", "", ""})
        .Field("Abstract", {"<h3>요약</h3><p>", "</p>", "", ""})
        .Field("ClamimScope", {"<h3>청구범위</h3><p>", "</p>", "", ""});
    // The rule is handed back before View() is called on it. A view points into the strings and
    // vectors of the object it was taken from, so one taken here would not follow the rule to the
    // caller.
    return rule;
}

// Inventors are parted at ";" because a comma belongs to the name, as in "Müller, Hans".
// Applicants are parted at the two characters "),", and the expected "Wheelworks GmbH (DE)$Roue SA
// (FR)" still has the first closing parenthesis.
DetailRule EuropeanSiteRule() {
    DetailRule rule;
    rule.Field("CountryCode", {"EP", "", "", ""})
        .Field("AppNum", {"<dt>Application number</dt><dd>", "</dd>", " ", "2"})
        .Field("AppDate", {"<dt>Filing date</dt><dd>", "</dd>", "", ""})
        .Field("PatentClass", {"<dt>Kind</dt><dd>", "</dd>", "", ""})
        .Field("Title", {"<dt>Title</dt><dd>", "</dd>", "", ""})
        .Field("Assignee", {"<dt>Applicants</dt><dd>", "</dd>", "", ""}, "),")
        .Field("Inventor", {"<dt>Inventors</dt><dd>", "</dd>", "", ""}, ";")
        .Field("IPC", {"<dt>IPC</dt><dd>", "</dd>", "", ""})
        .Field("PriorityNum", {"<dt>Priority</dt><dd>", "</dd>", "", ""})
        .Field("PublicNum", {"<dt>Publication</dt><dd>", "</dd>", "", ""})
        .Field("PublicDate", {"<dt>Publication date</dt><dd>", "</dd>", "", ""});
    return rule;
}

// The one site rule with a kind-2 field: its items are alternatives for a single value, tried in
// order, not parts of it.
DetailRule WipoSiteRule() {
    DetailRule rule;
    rule.Field("CountryCode", {"WO", "", "", ""})
        .Field("AppNum", {"Application: <b>", "</b>", "/", "3"})
        .Field("AppDate", {"Filed: <b>", "</b>", "", ""})
        .Field("PatentClass", {"Kind: <b>", "</b>", "", ""})
        // Two ways to find the title: the first yields nothing here.
        .Field("Title", 2, "", {{"명칭: <b>", "</b>", "", ""}, {"Title: <b>", "</b>", "", ""}});
    return rule;
}

TEST(NolkPlugin, ExportsItsFourEntriesAndTheLayoutVersion) {
    const Nolk& nolk = Nolk::Get();
    for (const char* name : {VELT_ENTRY_GENERATE_SEARCH_URL, VELT_ENTRY_PARSE_PATENT_LIST,
                             VELT_ENTRY_PARSE_PATENT_LINKS, VELT_ENTRY_PARSE_DETAIL_PATENT, VELT_ENTRY_LAYOUT_VERSION})
        EXPECT_NE(nolk.Symbol(name), nullptr) << name;
    // The shared header names this entry too, but the library must not export it, so the lookup
    // has to give null.
    EXPECT_EQ(nolk.Symbol(VELT_ENTRY_GET_BOOLEAN_FIELD), nullptr);
    const auto version = reinterpret_cast<VeltPluginLayoutVersionFn>(nolk.Symbol(VELT_ENTRY_LAYOUT_VERSION));
    EXPECT_EQ(version(), VELT_PLUGIN_LAYOUT_VERSION);
}

TEST(NolkPlugin, SearchAndListEntriesAnswerSuccessAndWriteNothing) {
    const Nolk& nolk = Nolk::Get();
    const std::string page = "<html>결과 목록 1건</html>";
    const std::string pageBefore = page;

    VeltSearchUrlRule urlRule{};
    const char* values[VELT_SEARCH_VAR_COUNT] = {};
    // The buffers and counters start with recognisable contents, so that even clearing a string or
    // zeroing a count would show as a change.
    char url[64] = "unchanged";
    const auto generate = reinterpret_cast<VeltGenerateSearchURLFn>(nolk.Symbol(VELT_ENTRY_GENERATE_SEARCH_URL));
    EXPECT_EQ(generate(&urlRule, values, url, sizeof url), 1);
    EXPECT_STREQ(url, "unchanged");

    VeltPatentListRule listRule{};
    // Two rows per page match the two buffers in each pointer array below; 20 and 500 in the call
    // are the capacities of those number and title buffers.
    listRule.m_nNumPerPage = 2;
    char number0[20] = "n0", number1[20] = "n1", title0[500] = "t0", title1[500] = "t1";
    char* numbers[] = {number0, number1};
    char* titles[] = {title0, title1};
    std::int32_t total = 7, count = 7;
    const auto list = reinterpret_cast<VeltParsePatentListFn>(nolk.Symbol(VELT_ENTRY_PARSE_PATENT_LIST));
    EXPECT_EQ(list(&listRule, page.data(), page.size(), numbers, titles, 20, 500, &total, &count), 1);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(number0, "n0");
    EXPECT_STREQ(title1, "t1");

    char link0[1000] = "l0", link1[1000] = "l1";
    char* links[] = {link0, link1};
    const auto linksFn = reinterpret_cast<VeltParsePatentLinksFn>(nolk.Symbol(VELT_ENTRY_PARSE_PATENT_LINKS));
    EXPECT_EQ(linksFn(&listRule, page.data(), page.size(), links, 1000, &count), 1);
    // The same counter went through the list call before, so 7 here means that neither entry wrote
    // it.
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(link0, "l0");
    EXPECT_STREQ(link1, "l1");

    EXPECT_EQ(page, pageBefore);
}

TEST(NolkPlugin, CutsAKoreanDetailPage) {
    const std::string page = ReadFixture("detail_kr.html");
    const std::string pageBefore = page;
    DetailRule rule = KoreanSiteRule();
    Outputs out;
    ASSERT_EQ(Nolk::Get().Parse(rule.View(), page, out), 1);
    // The guard is the byte just past each capacity; a changed one means that a value or its
    // terminator was written too far.
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_EQ(page, pageBefore);

    // Lists the fields that must hold text. The values are compared exactly, separators included:
    // the two priority dates stand in the order of the two priority numbers, and the doubled "$"
    // after B60B$19/00 counts as well.
    const std::map<int, std::string> expected = {
        {VELT_FIELD_AppNum, "KR2001-0012345"},
        {VELT_FIELD_AppDate, "2001-02-23"},
        {VELT_FIELD_PriorityNum, "US60/123456$JP0011-22"},
        {VELT_FIELD_PriorityDate, "1999-01-05$1999-03-01"},
        {VELT_FIELD_CountryCode, "KR"},
        {VELT_FIELD_PatentClass, "11"},
        {VELT_FIELD_Title, "회전식 바퀴 장치 및 그 제어 방법"},
        {VELT_FIELD_Inventor, "김철수 (KR)$이영희 (KR)$John Smith (US)"},
        {VELT_FIELD_Assignee, "가나다 주식회사$라마바 연구소"},
        {VELT_FIELD_IPC, "B60B$19/00$$B62D$7/02$G05D$1/02"},
        {VELT_FIELD_PublicNum, "KR2002-0054321"},
        {VELT_FIELD_PublicDate, "2002-07-04"},
        {VELT_FIELD_RegNum, "10-0456789"},
        {VELT_FIELD_RegDate, "2004-11-02"},
        {VELT_FIELD_Abstract, "바퀴의 회전 각도를 감지하여 조향 장치를 제어하는 방법."},
        {VELT_FIELD_ClamimScope, "1. 바퀴와 감지기를 포함하는 장치."},
    };
    // Goes through the whole output range and not just the map, so a field absent from the map
    // must be empty and a value written to the wrong index fails too.
    for (int i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) {
        const auto it = expected.find(i);
        EXPECT_EQ(out[static_cast<std::size_t>(i)], it == expected.end() ? "" : it->second)
            << velt::nolk::kFieldTable[static_cast<std::size_t>(i)];
    }
}

TEST(NolkPlugin, CutsEuropeanAndInternationalPages) {
    {
        DetailRule rule = EuropeanSiteRule();
        // Each block has its own buffers, so nothing cut from the European page can pass for a
        // result of the international one.
        Outputs out;
        ASSERT_EQ(Nolk::Get().Parse(rule.View(), ReadFixture("detail_ep.html"), out), 1);
        EXPECT_EQ(out[VELT_FIELD_AppNum], "EP1998-98123456");
        EXPECT_EQ(out[VELT_FIELD_AppDate], "1998-12-21");
        EXPECT_EQ(out[VELT_FIELD_PatentClass], "21");
        EXPECT_EQ(out[VELT_FIELD_Title], "Steering wheel assembly");
        EXPECT_EQ(out[VELT_FIELD_Assignee], "Wheelworks GmbH (DE)$Roue SA (FR)");
        EXPECT_EQ(out[VELT_FIELD_Inventor], "Müller, Hans$Dupont, Marie");
        EXPECT_EQ(out[VELT_FIELD_IPC], "B62D$1/04$B62D$1/06");
        EXPECT_EQ(out[VELT_FIELD_PriorityNum], "DE19756123");
        EXPECT_EQ(out[VELT_FIELD_PriorityDate], "1997-12-17");
        EXPECT_EQ(out[VELT_FIELD_PublicNum], "EP1999-1234567");
        EXPECT_EQ(out[VELT_FIELD_PublicDate], "1999-06-30");
    }
    {
        DetailRule rule = WipoSiteRule();
        Outputs out;
        ASSERT_EQ(Nolk::Get().Parse(rule.View(), ReadFixture("detail_wo.html"), out), 1);
        EXPECT_EQ(out[VELT_FIELD_AppNum], "WO2003-0001234");
        EXPECT_EQ(out[VELT_FIELD_AppDate], "2003-06-20");
        EXPECT_EQ(out[VELT_FIELD_PatentClass], "11");
        EXPECT_EQ(out[VELT_FIELD_Title], "휴대용 배터리 충전기");
    }
}

// The patent type alone decides here: the page does match the Title rule, but the call must return
// 0 and leave the prefilled text in every buffer.
TEST(NolkPlugin, SpecialSitesAreNotCut) {
    DetailRule rule("SPECIAL");
    rule.Field("Title", {"<p>", "</p>", "", ""});
    Outputs out;
    for (std::size_t i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) out.Set(i, "as given");
    EXPECT_EQ(Nolk::Get().Parse(rule.View(), "<p>Wheel</p>", out), 0);
    for (std::size_t i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) EXPECT_EQ(out[i], "as given");
}

TEST(NolkPlugin, FieldsWithoutRulesStayAsGivenAndNormalisationStillRuns) {
    DetailRule rule;
    rule.Field("Title", {"<t>", "</t>", "", ""}).Field("Abstract", {"<a>", "</a>", "", ""});
    Outputs out;
    ASSERT_EQ(Nolk::Get().Parse(rule.View(), "<t>Wheel</t><a>Round.</a>", out), 1);
    // Starts with every field empty and then names the exceptions, so the comparison below also
    // catches text in a field nobody expected.
    std::vector<std::string> expected(VELT_DETAIL_OUTPUT_COUNT);
    expected[VELT_FIELD_Title] = "Wheel";
    expected[VELT_FIELD_Abstract] = "Round.";
    // Normalising runs on empty numbers too: with nothing cut for either field, AppNum becomes a
    // hyphen and seven zeros, PublicNum seven zeros without the hyphen.
    expected[VELT_FIELD_AppNum] = "-0000000";
    expected[VELT_FIELD_PublicNum] = "0000000";
    EXPECT_EQ(AllFields(out), expected);

    // A page without any marker is no failure either.
    Outputs empty;
    EXPECT_EQ(Nolk::Get().Parse(rule.View(), "nothing here", empty), 1);
    EXPECT_EQ(empty[VELT_FIELD_Title], "");
}

// Rules are worked through in their given order. AppNum comes before the unknown kind 3 and is
// written; Title and the later Abstract are not, and the result is 0. The raw "12345" shows that
// the normalising step at the end was not reached.
TEST(NolkPlugin, AnUnknownKindStopsTheCallWithoutNormalising) {
    DetailRule rule;
    rule.Field("AppNum", {"<n>", "</n>", "", ""})
        .Field("Title", 3, "", {{"<t>", "</t>", "", ""}})
        .Field("Abstract", {"<a>", "</a>", "", ""});
    Outputs out;
    for (std::size_t i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i) out.Set(i, "untouched");
    EXPECT_EQ(Nolk::Get().Parse(rule.View(), "<n>12345</n><t>Wheel</t><a>Round.</a>", out), 0);
    EXPECT_EQ(out[VELT_FIELD_AppNum], "12345");  // written, not normalised
    // Starts at 1 because AppNum, the one field written, has index 0.
    for (std::size_t i = 1; i < VELT_DETAIL_OUTPUT_COUNT; ++i) EXPECT_EQ(out[i], "untouched") << i;
}

TEST(NolkPlugin, KindTwoTakesItsFirstItemThatYieldsAValue) {
    const std::string page = "<k>B1</k><b>Wheel</b>";
    DetailRule found;
    // The page has no <a>, so the second item gives "Wheel". The third would match as well and
    // give "B1", which shows that the search ends at the first hit.
    found.Field("PatentClass", {"<k>", "</k>", "", ""})
        .Field("Title", 2, "", {{"<a>", "</a>", "", ""}, {"<b>", "</b>", "", ""}, {"<k>", "</k>", "", ""}});
    Outputs out;
    ASSERT_EQ(Nolk::Get().Parse(found.View(), page, out), 1);
    EXPECT_EQ(out[VELT_FIELD_Title], "Wheel");

    // No item yields: the field is empty, never the previous field's value.
    DetailRule none;
    none.Field("PatentClass", {"<k>", "</k>", "", ""})
        .Field("Title", 2, "", {{"<a>", "</a>", "", ""}, {"<c>", "</c>", "", ""}});
    Outputs empty;
    // Old text in the buffer tells a field written as empty from one that was skipped. PatentClass
    // is cut just before it, so a value carried over would appear as "B1".
    empty.Set(VELT_FIELD_Title, "old");
    ASSERT_EQ(Nolk::Get().Parse(none.View(), page, empty), 1);
    EXPECT_EQ(empty[VELT_FIELD_PatentClass], "B1");
    EXPECT_EQ(empty[VELT_FIELD_Title], "");
}

TEST(NolkPlugin, TheFirstRuleOfANameWinsAndFiIsNoOutput) {
    DetailRule rule;
    rule.Field("Title", {"<a>", "</a>", "", ""})
        .Field("Title", {"<b>", "</b>", "", ""})
        .Field("FI", {"<b>", "</b>", "", ""});
    // The buffer count is given explicitly because VELT_FIELD_FI must index a buffer that exists;
    // Set and operator[] do not check the index.
    Outputs out(10240, 27);
    out.Set(VELT_FIELD_FI, "FI as given");
    ASSERT_EQ(Nolk::Get().Parse(rule.View(), "<a>first</a><b>second</b>", out), 1);
    EXPECT_EQ(out[VELT_FIELD_Title], "first");
    EXPECT_EQ(out[VELT_FIELD_FI], "FI as given");
}

TEST(NolkPlugin, ValuesAreCutToTheirBufferOnACharacterBoundary) {
    struct Case {
        const char* name;
        const char* value;
        std::int32_t capacity;
        const char* written;
    };
    // Capacity includes the terminator, and a Korean syllable takes three bytes in UTF-8. "가나다" is
    // 9 bytes and fits capacity 10. Capacity 9 leaves 8 bytes: two syllables use 6, a third would
    // need 9, so "가나" remains. "abcdefg가" needs 10, so it is cut back to its 7 letters.
    const Case cases[] = {
        {"capacity - 1 bytes stay whole", "abcdefgh", 9, "abcdefgh"},
        {"one byte more is cut", "abcdefghi", 9, "abcdefgh"},
        {"Korean of capacity - 1 bytes stays whole", "가나다", 10, "가나다"},
        {"a cut never splits a Korean character", "가나다", 9, "가나"},
        {"cut before the Korean character that does not fit", "abcdefg가", 9, "abcdefg"},
        {"capacity 1 holds the terminator only", "abc", 1, ""},
    };
    for (const Case& c : cases) {
        DetailRule rule;
        rule.Field("Title", {"<t>", "</t>", "", ""});
        Outputs out;
        // Resizing also moves the guard byte to the new capacity, so an overrun by a single byte
        // is noticed.
        out.Resize(VELT_FIELD_Title, c.capacity);
        ASSERT_EQ(Nolk::Get().Parse(rule.View(), std::string("<t>") + c.value + "</t>", out), 1) << c.name;
        EXPECT_EQ(out[VELT_FIELD_Title], c.written) << c.name;
        EXPECT_TRUE(out.GuardsIntact()) << c.name;
    }
}

TEST(NolkPlugin, ReadsThePageOnlyUpToItsLength) {
    // The page need not be terminated; nothing past its length is read.
    const std::string buffer = "<t>Wheel</t>";
    DetailRule rule;
    rule.Field("Title", {"<t>", "</t>", "", ""});
    Outputs out;
    // One byte less hides the final ">", leaving the end mark incomplete and the title empty. That
    // byte is still in memory, so a parser reading past the length would find "Wheel". The
    // function pointer is used directly because Parse passes the page's full size.
    ASSERT_EQ(Nolk::Get().ParseFn()(rule.View(), buffer.data(), buffer.size() - 1, out.Pointers(), out.Sizes()), 1);
    EXPECT_EQ(out[VELT_FIELD_Title], "");
    ASSERT_EQ(Nolk::Get().ParseFn()(rule.View(), buffer.data(), buffer.size(), out.Pointers(), out.Sizes()), 1);
    EXPECT_EQ(out[VELT_FIELD_Title], "Wheel");
}

TEST(NolkPlugin, MissingArgumentsGiveZero) {
    // A rule without fields is enough: its view has a null field list and a count of 0, so a
    // result of 0 below comes from the missing argument.
    DetailRule rule;
    Outputs out;
    const VeltParseDetailPatentFn parse = Nolk::Get().ParseFn();
    EXPECT_EQ(parse(nullptr, "x", 1, out.Pointers(), out.Sizes()), 0);
    EXPECT_EQ(parse(rule.View(), "x", 1, nullptr, out.Sizes()), 0);
    EXPECT_EQ(parse(rule.View(), "x", 1, out.Pointers(), nullptr), 0);
    // A missing page is an empty page.
    EXPECT_EQ(parse(rule.View(), nullptr, 0, out.Pointers(), out.Sizes()), 1);
}

TEST(NolkPlugin, ConcurrentCallsMatchSequentialOnes) {
    struct Job {
        DetailRule rule;
        std::string page;
    };
    std::vector<Job> jobs;
    jobs.push_back({KoreanSiteRule(), ReadFixture("detail_kr.html")});
    jobs.push_back({EuropeanSiteRule(), ReadFixture("detail_ep.html")});
    jobs.push_back({WipoSiteRule(), ReadFixture("detail_wo.html")});

    // The views are built once, before any thread reads them, as the agent
    // builds its records' views while it loads.
    std::vector<const VeltDetailPatentRule*> views;
    std::vector<std::vector<std::string>> sequential;
    // Taken by reference, after the last push_back: the views point into the rules inside the
    // vector, and a copied job or a later reallocation would leave them dangling.
    for (Job& job : jobs) {
        views.push_back(job.rule.View());
        Outputs out;
        EXPECT_EQ(Nolk::Get().Parse(views.back(), job.page, out), 1);
        sequential.push_back(AllFields(out));
    }

    constexpr int kThreads = 8, kRounds = 40;
    // One counter per thread, so the threads write to different elements and need no lock; the
    // counters are read after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Shifts the job by thread and round: with three jobs, thread 0 takes 0, 1, 2, 0
                // and thread 1 takes 1, 2, 0, 1. Different pages thus overlap, while threads 0 and
                // 3 read the same view.
                const std::size_t k = static_cast<std::size_t>(t + round) % jobs.size();
                Outputs out;
                const int result = Nolk::Get().ParseFn()(views[k], jobs[k].page.data(), jobs[k].page.size(),
                                                         out.Pointers(), out.Sizes());
                if (result != 1 || AllFields(out) != sequential[k]) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
