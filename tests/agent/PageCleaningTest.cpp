// The pairs of trans_tags.cfg and the cleaning of pages for the plug-ins.

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/DelimitedRemoval.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace velt::agent;
using Strings = std::vector<std::string>;

namespace {

// Checks how CHttpFetchWnd reduces a downloaded page to text, with and without the replacement
// pairs of trans_tags.cfg. Each test that uses the window first makes a TestHome, since Create
// reads the pairs from there and later changes need ReloadTransTags. RemoveDelimited, which strips
// comments and tags, is compared with the slow LiteralRemoval, and whole pages with LiteralClean.
// The random inputs use fixed seeds, so a failure can be repeated. ReplaceAll and Unescape have
// their own tests at the end.
struct Case {
    const char* name;
    std::string page;
    std::string expected;
};

// Binary mode keeps the line ends and code-page bytes exactly as given. The stream closes on
// return, so the file is complete before the window reads it.
void WriteTransTags(const velt::testsupport::TestHome& home, const std::string& bytes) {
    std::ofstream out(home.file(CHttpFetchWnd::kTransTagsFile), std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(CleanPage, WithoutPairsRemovesLineEndsEntityRunsCommentsAndTags) {
    velt::testsupport::TestHome home;  // no trans_tags.cfg
    CHttpFetchWnd fetch;
    fetch.Create();
    EXPECT_EQ(fetch.GetTagCount(), 0);
    // Entities go in groups of four, so a run of five leaves one. In "<<a>b>" the tag runs from
    // the first "<" to the first ">", which leaves "b>".
    const std::vector<Case> cases = {
        {"comment and tags around words", "<p>one<!-- a note -->two</p><b>three</b>", "onetwothree"},
        {"line ends", "a\r\nb\nc\rd", "abcd"},
        {"one and two entities stay", "a&#160;b&#160;&#160;c", "a&#160;b&#160;&#160;c"},
        {"four in a row go", "a&#160;&#160;&#160;&#160;b", "ab"},
        {"five leave one", "a&#160;&#160;&#160;&#160;&#160;b", "a&#160;b"},
        {"comment start without end, no tag end either", "x<!-- open", "x<!-- open"},
        {"tag start without end keeps the rest", "a<b>c<d", "ac<d"},
        {"equal tags all go at once", "a<td>b<td>c<TD>d", "abcd"},
        {"a tag holding a tag start", "<<a>b>", "b>"},
        {"a removed comment joins another", "<!<!--x-->--y-->z", "z"},
        {"a comment text elsewhere goes with it", "<!--c-->a<!--c-->b", "ab"},
        {"korean text", "<td>출원번호</td><td>10-2003-0001</td>", "출원번호10-2003-0001"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fetch.CleanPage(c.page), c.expected) << c.name;
}

TEST(CleanPage, PairsApplyInFileOrderIgnoringCaseBeforeTagsGo) {
    velt::testsupport::TestHome home;
    // Lines may end in CR LF, LF or CR alone, and each is split at its first colon: "x:a:b" gives
    // "x" and "a:b". Lines without a colon or with nothing before it are dropped, so five of the
    // eight remain. The blank after "PARA" is kept.
    WriteTransTags(home,
                   "<br>:\\n\r\n"
                   "\r\n"
                   "<P>:PARA \n"
                   "a line without a colon\n"
                   ":empty search text\n"
                   "</td>:\\t\n"
                   "x:a:b\r"
                   "\\Q<hr>:\\R\n");
    CHttpFetchWnd fetch;
    fetch.Create();
    // Both sides are stored in small letters with their escapes still unresolved. That turns "\R"
    // into the known escape "\r", while "\q" resolves to nothing, so the search text becomes
    // "<hr>".
    EXPECT_EQ(fetch.GetTagsFrom(), (Strings{"<br>", "<p>", "</td>", "x", "\\q<hr>"}));
    EXPECT_EQ(fetch.GetTagsTo(), (Strings{"\\n", "para ", "\\t", "a:b", "\\r"}));
    // Line ends put in by a pair survive, because those of the page itself are removed before the
    // pairs apply. Tags go last, or "<br>" would be gone before its pair could match.
    const std::vector<Case> cases = {
        {"a lower-case pair replaces a capital tag", "one<BR>two<br>three", "one\ntwo\nthree"},
        {"a pair written in capitals replaces with lower case", "<p>y", "para y"},
        {"escapes in the replacement", "<td>a</td><td>b</TD>", "a\tb\t"},
        {"more colons belong to the replacement", "x", "a:b"},
        {"an unknown escape stands for nothing, capitals for small letters", "1<HR>2", "1\r2"},
    };
    for (const Case& c : cases) EXPECT_EQ(fetch.CleanPage(c.page), c.expected) << c.name;
}

TEST(CleanPage, ReadsAPairsFileWrittenInCp949) {
    velt::testsupport::TestHome home;
    WriteTransTags(home, velt::text::fromUtf8("<b>출원:번호 \r\n", velt::text::Encoding::Cp949));
    CHttpFetchWnd fetch;
    fetch.Create();
    // The file is CP949 and the page UTF-8, so the pair matches only if it was converted on
    // reading. Of the two blanks, one comes from the end of the replacement and one from the page.
    EXPECT_EQ(fetch.CleanPage("<B>출원</B> 1"), "번호  1");
}

TEST(CleanPage, PairsAreReadOnlyWhenAsked) {
    velt::testsupport::TestHome home;
    WriteTransTags(home, "a:b\n");
    CHttpFetchWnd fetch;
    EXPECT_EQ(fetch.GetTagCount(), 0);
    fetch.Create();
    EXPECT_EQ(fetch.GetTagCount(), 1);
    WriteTransTags(home, "a:b\nc:d\n");
    // The pairs are held in memory, so rewriting the file changes nothing until ReloadTransTags.
    EXPECT_EQ(fetch.GetTagCount(), 1);
    fetch.ReloadTransTags();
    EXPECT_EQ(fetch.GetTagCount(), 2);
}

// --- comments and tags in one pass -----------------------------------------------

// The removal as it was first written: each piece found removed by a
// replacement over the rest of the page. Quadratic, and the reference the
// one-pass removal must match byte for byte.
std::string LiteralRemoval(std::string text, std::string_view open, std::string_view close) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(open, from);
        if (at == std::string::npos) break;
        // The search starts behind the whole opening, so the two dashes of "<!--" cannot also
        // serve the close: in "<!-->a-->b" the piece is "<!-->a-->".
        const std::size_t end = text.find(close, at + open.size());
        // With no close after this opening, no later opening can have one either, so the scan ends
        // and the rest stays.
        if (end == std::string::npos) break;
        const std::string piece = text.substr(at, end + close.size() - at);
        // Removes every further copy of the piece from here on, which can change what a later
        // opening reaches.
        velt::text::replaceAll(text, piece, "", at);
        // A removal can join the characters around it into a new opening, so the search steps back
        // by one less than the opening's length. In "<!<!--x-->--y-->z" the removal at 2 leaves
        // "<!--y-->z", whose opening starts at 0. The test keeps the unsigned position from
        // wrapping below zero.
        from = at >= open.size() - 1 ? at - (open.size() - 1) : 0;
    }
    return text;
}

// CleanPage without pairs, with the literal removal.
std::string LiteralClean(const std::string& page) {
    std::string text;
    // Line ends go first, so that an entity run or a delimiter broken across lines is whole for
    // the steps below.
    for (char c : page)
        if (c != '\r' && c != '\n') text += c;
    velt::text::replaceAll(text, "&#160;&#160;&#160;&#160;", "");
    // Comments must go before tags. Otherwise a ">" inside a comment would end the piece early and
    // leave the rest of the comment as text.
    return LiteralRemoval(LiteralRemoval(text, "<!--", "-->"), "<", ">");
}

// Gives an empty string when the file cannot be opened; the caller checks for that.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(CleanPage, OnePassGivesWhatTheLiteralRemovalGave) {
    // Texts where a removal elsewhere changes what a later opening reaches:
    // a tag removed inside a script's comparison, nested and joined
    // comments, openings made by a removal, closes overlapping openings.
    const std::vector<std::string> texts = {
        "if (a<b) { x = '<br>'; }</script><br>",
        "<br>if (a<b) { x = '<br>'; }</script>tail",
        "<x>A<<x>y>",
        "<!--a--> <!-- x <!--a--> y -->z",
        "<!<!--x-->--y-->z",
        "<!-->a-->b<!-->a-->c",
        "<!--->x-->y<!--->x-->",
        "a--<!--x-->>b-->c",
        "<!-<!--q-->-z-->w<!--q-->",
        "<a<b>c<a<b>d",
        "<td>1</td><td>2</td><TD>3</TD>",
        "<<<<a>>>><a>",
        "x<!--",
        "<!---->",
        "<!-- a --><!-- a -->-->",
    };
    for (const std::string& t : texts) {
        EXPECT_EQ(RemoveDelimited(t, "<!--", "-->"), LiteralRemoval(t, "<!--", "-->")) << t;
        EXPECT_EQ(RemoveDelimited(t, "<", ">"), LiteralRemoval(t, "<", ">")) << t;
    }

    // Random texts over the characters that matter, many of them short
    // enough for every overlap to occur.
    std::mt19937 random(53);
    // "<", ">" and "-" appear twice, so each is drawn about twice as often as the other characters
    // and delimiters form more readily.
    const std::string alphabet = "<<>>!--ab ";
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 39, so the empty text is covered too.
        std::string t(random() % 40, ' ');
        for (char& c : t) c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(RemoveDelimited(t, "<!--", "-->"), LiteralRemoval(t, "<!--", "-->")) << t;
        ASSERT_EQ(RemoveDelimited(t, "<", ">"), LiteralRemoval(t, "<", ">")) << t;
    }
}

TEST(CleanPage, OnePassGivesWhatTheLiteralRemovalGaveOnPages) {
    velt::testsupport::TestHome home;  // no trans_tags.cfg
    CHttpFetchWnd fetch;
    fetch.Create();
    const std::filesystem::path data(VELT_TEST_DATA_DIR);
    for (const char* name : {"agent/nolk_detail.html", "plugin/detail_ep.html", "plugin/detail_kr.html",
                             "plugin/detail_wo.html"}) {
        const std::string page = ReadFile(data / name);
        // An empty page would pass the comparison without testing anything.
        ASSERT_FALSE(page.empty()) << name;
        EXPECT_EQ(fetch.CleanPage(page), LiteralClean(page)) << name;
    }
    // Generated pages: distinct tags, scripts comparing with "<", comments
    // inside comments, repeated and joined pieces.
    std::mt19937 random(7);
    std::string page = "<html><head><script>for (i = 0; i<n; i++) { s += '<b>' + i; }</script></head><body>";
    for (int row = 0; row < 3000; ++row) {
        // With 500 classes and 50 comment texts over 3000 rows, many pieces recur far apart, which
        // exercises the removal of equal pieces further on.
        page += "<tr><td class=\"c" + std::to_string(random() % 500) + "\">출원번호 " + std::to_string(row) +
                "</td><!-- row " + std::to_string(random() % 50) + " -->";
        // The first "-->" ends the outer comment, so " still -->" remains as text, and "<b <br>"
        // then goes as one tag.
        if (row % 7 == 0) page += "<!-- outer <!-- row 3 --> still --> a<b <br> c>";
        if (row % 11 == 0) page += "<b>굵게</b> 1 < 2 and 3 > 2";
    }
    page += "</body></html>";
    EXPECT_EQ(fetch.CleanPage(page), LiteralClean(page));
}

TEST(ReplaceAll, IgnoresAsciiCaseAndCountsReplacements) {
    struct ReplaceCase {
        const char* name;
        std::string text, search, replacement, expected;
        int count;
    };
    // The search goes on behind each replacement: "aaa" becomes "ba" with one hit, and replacing
    // "a" by "aa" ends after one step instead of finding its own output again.
    const std::vector<ReplaceCase> cases = {
        {"mixed case", "<Br>a<BR>b<br>", "<br>", "|", "|a|b|", 3},
        {"no match", "abc", "x", "y", "abc", 0},
        {"empty search text replaces nothing", "abc", "", "y", "abc", 0},
        {"no overlap", "aaa", "aa", "b", "ba", 1},
        {"replacement holding the search text", "ab", "a", "aa", "aab", 1},
        {"korean beside ascii", "특허A특허a", "A", "-", "특허-특허-", 2},
        {"korean search text", "출원번호 출원일", "출원", "X", "X번호 X일", 2},
        {"only ascii letters fold", "ÄÄ", "ä", "x", "ÄÄ", 0},
    };
    for (const ReplaceCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceAll(text, c.search, c.replacement), c.count) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(Unescape, ReplacesTheThreeEscapesAndDropsOtherPairs) {
    EXPECT_EQ(CHttpFetchWnd::Unescape("a\\nb\\rc\\td"), "a\nb\rc\td");
    EXPECT_EQ(CHttpFetchWnd::Unescape("a\\qb"), "ab");
    // The text is a, two backslashes, n, b. The two backslashes form an unknown pair and vanish,
    // so the "n" is an ordinary letter and no line feed results.
    EXPECT_EQ(CHttpFetchWnd::Unescape("a\\\\nb"), "anb");
    EXPECT_EQ(CHttpFetchWnd::Unescape("end\\"), "end");
    // The character dropped after the backslash is the whole three-byte UTF-8 character, so no
    // broken bytes are left behind.
    EXPECT_EQ(CHttpFetchWnd::Unescape("\\한글"), "글");
}

}  // namespace
