/*
 * Checks the plain text helpers, which work on their arguments alone and need no database. The
 * splitters and the query tokenizer fill an array the caller supplies and report how many slots
 * count; what lies behind those slots stays as it was, so a caller must go by the count. The
 * others trim blanks, round, read a typed number and find a place to break a line of text.
 */
#include "datamgr/core/global/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SplitCase {
    const char* name;
    std::string text;
    char separator;
    int count;
    std::vector<std::string> items;
};

class SplitItemsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitItemsTest, GivesItemsAndCount) {
    const SplitCase& c = GetParam();
    // 101 slots with a marker leave room behind the longest case, so a write past the last item
    // shows.
    std::vector<std::string> items(101, "old");
    const int count = splitItems(items, c.text, c.separator);
    EXPECT_EQ(count, c.count);
    for (std::size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(items[i], c.items[i]) << "item " << i;
    // Entries past the items written keep what they held.
    EXPECT_EQ(items[c.items.size()], "old");
}

// Text that is empty or only blanks has no items. Otherwise there is one item more than
// separators: a||b has two bars and gives three items, the middle one empty, and a| ends with an
// empty one. Only the given separator splits, and the items keep their blanks.
INSTANTIATE_TEST_SUITE_P(
    Splitters, SplitItemsTest,
    ::testing::Values(SplitCase{"Empty", "", '|', 0, {}}, SplitCase{"Blanks", "   ", '|', 0, {}},
                      SplitCase{"OneWord", "abc", '|', 1, {"abc"}}, SplitCase{"TwoItems", "a|b", '|', 2, {"a", "b"}},
                      SplitCase{"LeadingBar", "|a", '|', 2, {"", "a"}},
                      SplitCase{"DoubleBar", "a||b", '|', 3, {"a", "", "b"}},
                      SplitCase{"TrailingBar", "a|", '|', 2, {"a", ""}},
                      SplitCase{"BlanksStayInItems", " a | b ", '|', 2, {" a ", " b "}},
                      SplitCase{"Dollar", "x$y$z", '$', 3, {"x", "y", "z"}},
                      SplitCase{"Comma", "x,y", ',', 2, {"x", "y"}},
                      SplitCase{"TwoBlanksGiveEmptyItem", "a  b", ' ', 3, {"a", "", "b"}},
                      SplitCase{"KoreanItems", "삼성전자|엘지전자", '|', 2, {"삼성전자", "엘지전자"}},
                      SplitCase{"OtherSeparatorIsText", "a|b", '$', 1, {"a|b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitItems, StopsAt99Items) {
    std::string text;
    for (int i = 0; i < 150; ++i) {
        if (i > 0) text += '|';
        text += "i" + std::to_string(i);
    }
    std::vector<std::string> items(101, "old");
    // Of the 150 items the last 51 are dropped without an error. The last one kept is i98 alone,
    // not i98 with the rest of the text behind it.
    EXPECT_EQ(splitItems(items, text, '|'), 99);
    EXPECT_EQ(items[0], "i0");
    EXPECT_EQ(items[98], "i98");  // the text between the 98th and 99th bar
    EXPECT_EQ(items[99], "old");
}

TEST(SplitItems, GrowsAShortArray) {
    // An array without slots is allowed: the splitter enlarges it, so a caller need not size it
    // first.
    std::vector<std::string> items;
    EXPECT_EQ(splitItems(items, "a|b|c", '|'), 3);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[2], "c");
}

// Only the space character goes. A tab or line break stays and also shields the blanks behind it.
TEST(VbTrim, RemovesBlanksOnly) {
    EXPECT_EQ(vbTrim("  ab c  "), "ab c");
    EXPECT_EQ(vbTrim("\tab\t"), "\tab\t");
    EXPECT_EQ(vbTrim("   "), "");
    EXPECT_EQ(vbTrim(" \n"), "\n");
}

// Only an exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5001 gives 3.
// The sign makes no difference, so -2.5 gives -2.
TEST(RoundHalfEven, HalvesGoToEven) {
    const struct {
        double in;
        double out;
    } cases[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4},   {0.5, 0},    {1.5, 2},
                 {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {300.0, 300}, {299.5, 300}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(ReadTypedNumber, AcceptsWhatVbReadsAsANumber) {
    // Blanks may stand around the number and after its sign, but not between digits. A comma
    // groups digits, and D works as an exponent letter like E, so 2.5D-1 is 0.25. At least one
    // digit is required, and another after an exponent letter, so a lone point, a lone sign and 1e
    // are refused.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},
        {" 1234567", true, 1234567},
        {"-1234567", true, -1234567},
        {"+5", true, 5},
        {"2.5", true, 2.5},
        {"1,234", true, 1234},
        {"1e3", true, 1000},
        {"1E+2", true, 100},
        {"2.5D-1", true, 0.25},
        {" 7 ", true, 7},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"- 3", true, -3},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"12a", false, 0},
        {"1e", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1 2", false, 0},
        {"일이삼", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(readTypedNumber(c.text, v), c.ok) << '"' << c.text << '"';
        // The value is compared only on success; after a refusal go by the result and not by the
        // output.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(LastSeparatorPos, FindsTheLastBlankOrComma) {
    // Positions start at 1, so 0 is free to mean that there is none. Here the comma is character 6
    // and the blank 7, and the later one wins.
    EXPECT_EQ(LastSeparatorPos("abcde, fghij"), 7);
    EXPECT_EQ(LastSeparatorPos("abcdefghij"), 0);
    EXPECT_EQ(LastSeparatorPos("abc,"), 4);
    EXPECT_EQ(LastSeparatorPos(""), 0);
    EXPECT_EQ(LastSeparatorPos("a,b c"), 4);
    // Positions count characters, not bytes.
    EXPECT_EQ(LastSeparatorPos("특허 검색"), 3);
    EXPECT_EQ(LastSeparatorPos("대한민국, 서울특별시"), 6);
    EXPECT_EQ(LastSeparatorPos("서울,"), 3);
    // The two bytes begin a three-byte character whose last byte is missing. Together they count
    // as character 1, which puts the blank at 2.
    EXPECT_EQ(LastSeparatorPos("\xEA\xB0 x"), 2) << "a broken character counts as one";
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

class TokenizeQueryTest : public ::testing::TestWithParam<TokenCase> {};

// Operands stand at the even indexes and operators at the odd ones. Where an operand is missing,
// an empty text holds its place, so the count is 0 or an odd number.
TEST_P(TokenizeQueryTest, AlternatesOperandsAndOperators) {
    const TokenCase& c = GetParam();
    std::vector<std::string> tokens(201, "old");
    int count = -1;
    TokenizeQuery(tokens, c.text, count);
    // The loop and the check of the next slot use this count as an index, so a wrong one ends the
    // test here.
    ASSERT_EQ(count, static_cast<int>(c.tokens.size()));
    for (int i = 0; i < count; ++i) EXPECT_EQ(tokens[i], c.tokens[i]) << "token " << i;
    EXPECT_EQ(tokens[count], "old");
}

// AND NOT gives five tokens, with an empty operand between the two operators. An operator is
// recognised in either case and keeps its spelling, but a word standing alone is an operand even
// if it is AND. Quotes and brackets group nothing, and blanks inside an operand stay.
INSTANTIATE_TEST_SUITE_P(
    Criteria, TokenizeQueryTest,
    ::testing::Values(TokenCase{"Empty", "", {}}, TokenCase{"Blank", "   ", {}},
                      TokenCase{"OneWord", "battery", {"battery"}},
                      TokenCase{"OneOperatorWordIsAnOperand", "AND", {"AND"}},
                      TokenCase{"LowerCaseOperatorKeepsItsCase", "cell and battery", {"cell", "and", "battery"}},
                      TokenCase{"LeadingNot", "NOT needle", {"", "NOT", "needle"}},
                      TokenCase{"AndNot", "syringe AND NOT needle", {"syringe", "AND", "", "NOT", "needle"}},
                      TokenCase{"TrailingOr", "phone OR", {"phone", "OR", ""}},
                      TokenCase{"BlanksInsideOperandStay", "low  noise OR quiet", {"low  noise", "OR", "quiet"}},
                      TokenCase{
                          "OperandOfSeveralWords", "mobile phone or cell phone", {"mobile phone", "or", "cell phone"}},
                      TokenCase{"QuotesAreOrdinary", "\"a b\" Or (c)", {"\"a b\"", "Or", "(c)"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velt::mgr::test
