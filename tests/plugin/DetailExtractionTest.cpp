// The extraction vocabulary of the detail rules: selectors, cuts, the token
// reader and whole fields, on ASCII and Korean text, with the character rules
// (no match inside a character, cut texts as sets of characters).

#include "plugin/CTokenReader.h"
#include "plugin/DetailExtraction.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace velt::nolk;

namespace {

// An empty selector counts as 0, just like "0", and -1 marks text that is no number. Signs, blanks
// and the full-width digit "２" all make it text, while a number too large for the type stops at
// INT_MAX instead of wrapping.
TEST(SelectorCount, DigitsGiveTheirNumberAnythingElseMinusOne) {
    struct Case {
        const char* selector;
        std::int32_t count;
    };
    const Case cases[] = {
        {"", 0},    {"0", 0},   {"3", 3},   {"007", 7}, {"12a", -1},
        {"-1", -1}, {" 2", -1}, {"２", -1}, {")", -1},  {"99999999999", INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectorCount(c.selector), c.count) << '"' << c.selector << '"';
}

// The selector picks the mode. From 1 up, the cut text is a set of separator characters and the
// selector counts tokens: " x, y, z " with "," and "2" gives " y". Otherwise the cut text is one
// string, and the result runs from its first occurrence, included, up to the selector text or,
// without a selector, to the end.
TEST(CutValue, SelectsTokensOrCutsBetweenTexts) {
    struct Case {
        const char* name;
        const char* value;
        const char* cut;
        const char* selector;
        const char* result;
    };
    // The end text is sought from the cut text onwards: in "x0y[a0b" the first 0 lies before "[",
    // so the second ends the result, "[a". With "[" as both texts the end is found at the start
    // itself, which leaves nothing. The pair "\x80\xEB" spans the boundary between 가 and 나, so it
    // counts as absent.
    const Case cases[] = {
        {"no cut text keeps the value", "  v ", "", "2", "  v "},
        {"second token, untrimmed", " x, y, z ", ",", "2", " y"},
        {"too few tokens give the trimmed value", " x, y, z ", ",", "5", "x, y, z"},
        {"the cut text is a set; runs give no empty tokens", "a,,b;;c", ",;", "3", "c"},
        {"second of a set", "a,,b;;c", ";,", "2", "b"},
        {"from the cut text to the end", "A [B] C", "[", "", "[B] C"},
        {"absent cut text keeps the value", "A [B] C", "#", "", "A [B] C"},
        {"between cut text and selector", "A [B] C", "[", "]", "[B"},
        {"absent cut text gives empty", "A [B] C", "#", "]", ""},
        {"absent selector gives empty", "A [B C", "[", "]", ""},
        {"selector 0 is an end text", "x0y[a0b", "[", "0", "[a"},
        {"selector starting at the cut text gives empty", "ab[[c", "[", "[", ""},
        {"Korean separators as a set", "서울·부산、대구", "·、", "2", "부산"},
        {"Korean token", "  출원인: 가나다 주식회사 ", " :", "2", "가나다"},
        {"a byte of a character is no member of the set", "가나", "\xEA", "1", "가나"},
        {"a cut text never starts inside a character", "가나다", "\x80\xEB", "", "가나다"},
        {"Korean cut and end text", "명칭【바퀴】끝", "【", "】", "【바퀴"},
    };
    for (const Case& c : cases) EXPECT_EQ(CutValue(c.value, c.cut, c.selector), c.result) << c.name;
}

// Collects tokens up to and including the first empty one, so a trailing "" in the expected lists
// shows where reading stopped. An empty token looks the same whether two delimiters met or the
// text ran out.
std::vector<std::string> ReadAll(const std::string& text, const std::string& delimiter, int keep) {
    CTokenReader reader(text);
    std::vector<std::string> tokens;
    // The cap of ten rounds ends the loop even if the reader never returns an empty token.
    for (int i = 0; i < 10; ++i) {
        std::string token = reader.Next(delimiter, keep);
        tokens.push_back(token);
        if (token.empty()) break;
    }
    return tokens;
}

TEST(CTokenReader, ReadsTokensUpToTheFirstEmptyOne) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ReadAll("A, B,,C", ",", -1), (V{"A", " B", ""}));
    EXPECT_EQ(ReadAll(",A,B", ",", -1), (V{""}));
    EXPECT_EQ(ReadAll("A,B,", ",", -1), (V{"A", "B", ""}));
    // With keep 1 the delimiter's first character stays in the token: "),"  matches after "KR",
    // the token ends with ")" and the next starts after the comma. With -1 the whole delimiter is
    // dropped.
    EXPECT_EQ(ReadAll("Kim (KR), Lee (US)", "),", 1), (V{"Kim (KR)", " Lee (US)", ""}));
    EXPECT_EQ(ReadAll("가、나、다", "、", -1), (V{"가", "나", "다", ""}));
    // Keep mode with a two-character Korean delimiter: its first character
    // stays with the token, and reading goes on after its second.
    EXPECT_EQ(ReadAll("가」、나」、다", "」、", 1), (V{"가」", "나」", "다", ""}));
    // A delimiter whose bytes occur across a character boundary only does not
    // split the text.
    EXPECT_EQ(ReadAll("가나", "\x80\xEB", -1), (V{"가나", ""}));
}

TEST(CTokenReader, KeepsTheLastNonEmptyDelimiter) {
    CTokenReader reader("a;b|c");
    EXPECT_EQ(reader.Next(";", -1), "a");
    EXPECT_EQ(reader.GetDelimiter(), ";");
    EXPECT_EQ(reader.Next("|", -1), "b");
    EXPECT_EQ(reader.GetDelimiter(), "|");
    // An empty delimiter matches at once: an empty token, nothing consumed.
    EXPECT_EQ(reader.Next("", -1), "");
    EXPECT_EQ(reader.GetDelimiter(), "|");
    // Getting "c" here proves that the read with the empty delimiter left the position alone.
    EXPECT_EQ(reader.Next("|", -1), "c");
    EXPECT_EQ(reader.Next("|", -1), "");
}

// The page is searched for the start marker, then for the end marker behind it, and the text
// between is trimmed. With a separator that text is split, each piece goes through the cut and the
// pieces are joined with "$". A start marker with no end marker and no cut text is a constant,
// returned as it stands even for an empty page.
TEST(ExtractField, CutsFieldsBetweenMarkers) {
    struct Case {
        const char* name;
        std::string page;
        const char* separator;
        const char* start;
        const char* end;
        const char* cut;
        const char* selector;
        const char* value;
    };
    // In the "),"  case the pieces are "Kim (KR)" and "Lee (US)"; cutting from "(" to ")" gives
    // "(KR" and "(US". It works only because keep mode leaves the first piece its ")", since an
    // absent end text would give an empty piece. Pieces cut to nothing still count, so three of
    // them leave the two joining signs "$$".
    const Case cases[] = {
        {"constant rule", "", "", "KR", "", "", "", "KR"},
        {"constant rule on any page", "abc", "", "[PNK]", "", "", "", "[PNK]"},
        {"empty page", "", "", "X:", ";", "", "", ""},
        {"empty start marker", "X:abc;", "", "", ";", "", "", ""},
        {"absent start marker", "abc;", "", "X:", ";", "", "", ""},
        {"absent end marker", "X: abc", "", "X:", ";", "", "", ""},
        {"end marker only before the start", "; X: abc", "", "X:", ";", "", "", ""},
        {"empty end marker ends at once", "X:abc;", "", "X:", "", "c", "", ""},
        {"trimmed between markers", "<b>Title:</b>  Wheel  <br>", "", "Title:</b>", "<br>", "", "", "Wheel"},
        {"first occurrences", "X:1;X:2;", "", "X:", ";", "", "", "1"},
        {"cut after the markers", "<td> 10-2001-0012345 </td>", "", "<td>", "</td>", "-", "3", "0012345"},
        {"list up to the first empty token", "<i>A, B,,C</i>", ",", "<i>", "</i>", "", "", "A$B"},
        {"list starting empty keeps the text", "<i>,A,B</i>", ",", "<i>", "</i>", "", "", ",A,B"},
        {"keep mode for ),", "<i>Kim (KR), Lee (US)</i>", "),", "<i>", "</i>", "(", ")", "(KR$(US"},
        {"pieces cut to nothing", "<i>a,b,c</i>", ",", "<i>", "</i>", "#", ")", "$$"},
        {"list pieces cut by token", "<td>A01B 1/00; C07D 2/00</td>", ";", "<td>", "</td>", " ", "1", "A01B$C07D"},
        {"Korean markers", "<th>발명의 명칭</th><td> 회전 바퀴 </td>", "", "발명의 명칭</th><td>", "</td>", "", "",
         "회전 바퀴"},
        {"Korean list separator", "발명자: 김철수、이영희、박민수\n", "、", "발명자:", "\n", "", "",
         "김철수$이영희$박민수"},
        // 나 is EB 82 98 and 다 is EB 8B A4: the marker's bytes occur only
        // from inside 나.
        {"no start match inside a character", "가나다:값;", "", "\x82\x98다:", ";", "", "", ""},
        // 가 is EA B0 80: "\xB0\x80;" occurs only from inside 가.
        {"no end match inside a character", "X:값가;", "", "X:", "\xB0\x80;", "", "", ""},
        {"invalid bytes pass through",
         "X:\xFF\xFE"
         "ab;",
         "", "X:", ";", "", "",
         "\xFF\xFE"
         "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractField(c.page, c.separator, c.start, c.end, c.cut, c.selector), c.value) << c.name;
}

}  // namespace
