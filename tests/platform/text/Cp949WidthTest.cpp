#include "platform/text/Cp949Width.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velt::text::cp949Width;
using velt::text::cutToCp949Width;

namespace {

struct CutCase {
    const char* name;
    std::string text;
    std::size_t maxWidth;
    std::string kept;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class Cp949Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Cp949Cut, KeepsWholeCharactersWithinTheWidth) {
    const CutCase& c = GetParam();
    const std::string_view kept = cutToCp949Width(c.text, c.maxWidth);
    EXPECT_EQ(kept, c.kept);
    EXPECT_LE(cp949Width(kept), c.maxWidth);
    EXPECT_EQ(kept.data(), c.text.data()) << "a start of the text, not a copy";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp949Cut,
    testing::Values(CutCase{"AsciiShorterThanLimit", "KR1020", 10, "KR1020"},
                    CutCase{"AsciiExactly", "KR1020", 6, "KR1020"}, CutCase{"AsciiCut", "KR1020", 4, "KR10"},
                    CutCase{"HangulEvenLimit", "특허검색", 4, "특허"},
                    // A syllable takes two: at an odd limit the last one stays out whole.
                    CutCase{"HangulOddLimit", "특허검색", 5, "특허"}, CutCase{"HangulLimitOne", "특허", 1, ""},
                    CutCase{"MixedEndsOnAscii", "A특B허", 4, "A특B"},
                    CutCase{"MixedSyllableDoesNotFit", "AB특허", 3, "AB"},
                    CutCase{"MixedSyllableFitsExactly", "AB특허", 4, "AB특"},
                    // Characters outside CP949 count two as well; a four-byte emoji is one character.
                    CutCase{"HanjaAndEmoji", "特😀x", 4, "特😀"}, CutCase{"EmojiDoesNotFit", "a😀", 2, "a"},
                    CutCase{"ZeroWidth", "특허", 0, ""}, CutCase{"EmptyText", "", 5, ""},
                    // A malformed byte is a character of its own of width two.
                    CutCase{"MalformedByte",
                            "a\xFF"
                            "b",
                            3, "a\xFF"},
                    CutCase{"TruncatedSyllableAtEnd", "가\xEA\xB0", 3, "가"},
                    // Three-byte forms whose second byte is narrower than any
                    // continuation byte: a surrogate's and an overlong form
                    // are bad bytes, two wide each.
                    CutCase{"EncodedSurrogate", "\xED\xA0\x80" "a", 4, "\xED\xA0"},
                    CutCase{"OverlongThreeBytes", "\xE0\x80\x80", 5, "\xE0\x80"},
                    CutCase{"HighestHangulLead", "\xED\x9F\xBBx", 3, "\xED\x9F\xBBx"},
                    CutCase{"TwoByteLeadWithoutContinuation", "\xC3" "a\xC3\xA9", 5, "\xC3" "a\xC3\xA9"},
                    CutCase{"TwoByteCutAtEnd", "ab\xC3", 3, "ab"},
                    // Long enough that the width is counted, not assumed.
                    CutCase{"LongHangulCut", std::string(300, 'a') + "특허", 301, std::string(300, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp949Width, CountsOneForAsciiAndTwoForEveryOtherCharacter) {
    EXPECT_EQ(cp949Width(""), 0u);
    EXPECT_EQ(cp949Width("KR 10-2020"), 10u);
    EXPECT_EQ(cp949Width("특허 검색"), 9u);
    EXPECT_EQ(cp949Width("é特😀"), 6u);
    EXPECT_EQ(cp949Width("\xEA\xB0"), 4u) << "two stray bytes";
    EXPECT_EQ(cp949Width("\xED\xA0\x80"), 6u) << "a surrogate's form: three bad bytes";
    EXPECT_EQ(cp949Width("\xC3\xA9\xEF\xBF\xBD"), 4u);
}

}  // namespace
