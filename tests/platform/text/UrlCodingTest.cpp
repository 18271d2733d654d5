/*
 * Checks percent-encoding and decoding of URL text in several code pages. Tables cover urlEncode,
 * which converts UTF-8 to a code page and escapes the resulting bytes, and the form of urlDecode
 * that gives back plain bytes. Single tests cover encoding raw bytes, decoding into UTF-8, and how
 * OnError chooses between throwing and replacing when a conversion fails.
 */
#include "platform/text/UrlCoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velt::text::Encoding;
using velt::text::OnError;
using velt::text::SpaceEncoding;
using velt::text::TextError;
using velt::text::urlDecode;
using velt::text::urlEncode;
using velt::text::UrlEncodeOptions;

namespace {

struct EncodeCase {
    const char* name;
    std::string utf8;
    Encoding codePage;
    // Holds the characters to keep, then the form of a blank. With {} a slash stays raw, as in
    // a%20b/c; with "-." as the kept set it becomes %2F.
    UrlEncodeOptions options;
    std::string expected;
};
// GoogleTest finds PrintTo through the argument's namespace and shows the case name instead of a
// dump of the struct's bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncode, EncodesTheCodePageBytes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(urlEncode(c.utf8, c.codePage, c.options), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, UrlEncode,
    testing::Values(
        EncodeCase{"BlankAsPercent20", "a b/c", Encoding::Cp949, {}, "a%20b/c"},
        EncodeCase{"BlankAsPlus", "a b/c", Encoding::Cp949, {"/", SpaceEncoding::Plus}, "a+b/c"},
        // Two groups per Hangul syllable, upper-case digits.
        EncodeCase{"KoreanInCp949", "검색", Encoding::Cp949, {}, "%B0%CB%BB%F6"},
        EncodeCase{"KoreanQueryInCp949",
                   "특허 (검색)",
                   Encoding::Cp949,
                   {"/", SpaceEncoding::Plus},
                   "%C6%AF%C7%E3+%28%B0%CB%BB%F6%29"},
        EncodeCase{"KoreanInUtf8", "가", Encoding::Utf8, {}, "%EA%B0%80"},
        EncodeCase{"JapaneseInEucJp", "特許", Encoding::EucJp, {}, "%C6%C3%B5%F6"},
        EncodeCase{"ReservedBytes", "a&b=c%d+e?", Encoding::Cp949, {}, "a%26b%3Dc%25d%2Be%3F"},
        EncodeCase{
            "SlashEncodedWhenNotKept", "a/b-c.d", Encoding::Cp949, {"-.", SpaceEncoding::Percent20}, "a%2Fb-c.d"},
        // The blank rule wins even when a blank is listed as kept.
        EncodeCase{"BlankNeverKeptRaw", "a b", Encoding::Cp949, {" ", SpaceEncoding::Percent20}, "a%20b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlEncodeBytes, EncodesEveryByteAsItStands) {
    // The explicit length keeps the NUL and the byte after it; a string built from the literal
    // alone would end after two bytes.
    EXPECT_EQ(urlEncode(std::string("\xB0\xA1\x00\xFF", 4)), "%B0%A1%00%FF");
}

TEST(UrlEncodeCodePage, TextTheCodePageLacksFollowsOnError) {
    EXPECT_THROW(urlEncode("검색😀", Encoding::Cp949), TextError);
    // CP949 has no emoji, so a question mark takes its place, and that is escaped in turn to %3F.
    EXPECT_EQ(urlEncode("검색😀", Encoding::Cp949, {}, OnError::Replace), "%B0%CB%BB%F6%3F");
}

struct DecodeCase {
    const char* name;
    std::string encoded;
    // Decides whether a raw + becomes a blank: a+b%41 gives "a bA" with true and "a+bA" with
    // false.
    bool plusIsSpace;
    std::string expected;
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecode, GivesTheBytes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(urlDecode(c.encoded, c.plusIsSpace), c.expected);
}

// An escape without two hex digits passes through as it stands, so 100%, a%4 and %G1%4Z come back
// unchanged. The last case gives its expected text a length of 3 because the literal alone would
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(Texts, UrlDecode,
                         testing::Values(DecodeCase{"PlusAndPercent", "a+b%41", true, "a bA"},
                                         DecodeCase{"PlusKept", "a+b%41", false, "a+bA"},
                                         DecodeCase{"LowerCaseDigits", "%b0%a1", true, "\xB0\xA1"},
                                         DecodeCase{"Percent20", "laser%20printer", true, "laser printer"},
                                         DecodeCase{"PercentAtEnd", "100%", true, "100%"},
                                         DecodeCase{"OneDigitAtEnd", "a%4", true, "a%4"},
                                         DecodeCase{"NotHex", "%G1%4Z", true, "%G1%4Z"},
                                         DecodeCase{"EncodedPercent", "%25%41", true, "%A"},
                                         DecodeCase{"NulByte", "a%00b", true, std::string("a\0b", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlDecodeCodePage, ReadsTheBytesInTheCodePage) {
    EXPECT_EQ(urlDecode("%C6%AF%C7%E3+%B0%CB%BB%F6", Encoding::Cp949), "특허 검색");
    EXPECT_EQ(
        urlEncode(urlDecode("%C6%AF%C7%E3+%B0%CB%BB%F6", Encoding::Cp949), Encoding::Cp949, {"/", SpaceEncoding::Plus}),
        "%C6%AF%C7%E3+%B0%CB%BB%F6");
    // B0 opens a two-byte CP949 character whose second byte is absent. That throws by default and
    // becomes U+FFFD, EF BF BD in UTF-8, with Replace.
    EXPECT_THROW(urlDecode("%B0", Encoding::Cp949), TextError);
    EXPECT_EQ(urlDecode("%B0", Encoding::Cp949, true, OnError::Replace), "\xEF\xBF\xBD");
}

}  // namespace
