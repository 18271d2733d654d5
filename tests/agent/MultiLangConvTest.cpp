// Code pages, URL coding, full-width letters and the text cutter of the
// agent.

#include "agent/engine/CMultiLangConv.h"
#include "platform/text/Convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::agent;
using velt::text::Encoding;

namespace {

// Checks the byte-level behaviour of CMultiLangConv and of the free functions UrlDecode and
// ExtractBetween, mostly from tables of cases. The buffer forms are given a size that counts the
// terminating NUL and must leave the byte just past it alone. The string forms have no such limit
// and are compared whole. Non-ASCII input is often built with velt::text, so a fault in that
// conversion shows up here as well.
struct EncodeCase {
    const char* name;
    std::string source;
    int size;
    std::string expected;
};

TEST(MultiLangConv, UrlEncodeKeepsLettersDigitsAndSlashAndStopsWhenFull) {
    const std::string hangul = velt::text::fromUtf8("한", Encoding::Cp949);  // two bytes
    // The size counts the terminator. With "a b/c" and size 4, "a" leaves three bytes, but "%20"
    // and the NUL need four, so output ends at "a". Size 5 holds exactly "a%20" and the NUL. An
    // escape is written whole or not at all.
    const std::vector<EncodeCase> cases = {
        {"blank", "a b/c", 100, "a%20b/c"},
        {"encoded blank does not fit", "a b/c", 4, "a"},
        {"encoded blank just fits", "a b/c", 5, "a%20"},
        {"only the terminator fits", "abc", 1, ""},
        {"punctuation", "x+y&z=1.0-_~", 100, "x%2By%26z%3D1%2E0%2D%5F%7E"},
        {"hangul byte by byte", hangul, 100, "%C7%D1"},
        {"half a character when the second does not fit", hangul, 6, "%C7"},
        {"a NUL ends the source", std::string("ab\0cd", 5), 100, "ab"},
    };
    CMultiLangConv conv;
    for (const EncodeCase& c : cases) {
        // The vector starts without any NUL, so reading it back as a C string works only if
        // UrlEncode wrote the terminator, even for an empty result. The eight extra bytes keep the
        // check at index size inside the vector.
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, 'X');
        const int written = conv.UrlEncode(c.source, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.name;
        EXPECT_EQ(written, static_cast<int>(c.expected.size())) << c.name;
        // Nothing past the buffer.
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], 'X') << c.name;
    }
    // Size 0 leaves no room even for the terminator, so the byte must stay as it was.
    char none = 'X';
    EXPECT_EQ(conv.UrlEncode("abc", &none, 0), 0);
    EXPECT_EQ(none, 'X');
}

TEST(MultiLangConv, UrlEncodeInTheSitesCodePage) {
    CMultiLangConv conv;
    // This form takes UTF-8 and converts it to the given code page before escaping; the buffer
    // form escapes the bytes as they come.
    EXPECT_EQ(conv.UrlEncode("한 글", Encoding::Cp949), "%C7%D1%20%B1%DB");
    EXPECT_EQ(conv.UrlEncode("特許", Encoding::EucJp), "%C6%C3%B5%F6");
    EXPECT_EQ(conv.UrlEncode("laser printer", Encoding::Cp949), "laser%20printer");
    // A character the code page lacks is sent as "?", nothing is dropped.
    EXPECT_EQ(conv.UrlEncode("a😀b", Encoding::EucKr), "a%3Fb");
}

struct DecodeCase {
    const char* name;
    std::string source;
    int size;
    std::string expected;
};

TEST(MultiLangConv, UrlDecodeStopsAtTheEndOfSourceAndBuffer) {
    // An escape takes three source bytes but one output byte: with size 3, "a%41%42" gives "a" and
    // "A", and the last byte goes to the NUL. A percent sign without two hexadecimal digits is
    // copied as it stands.
    const std::vector<DecodeCase> cases = {
        {"plus and percent", "a+b%41", 100, "a bA"},
        {"lower-case digits", "%c7%d1", 100, "\xC7\xD1"},
        {"percent at the end", "ab%", 100, "ab%"},
        {"percent and one character at the end", "ab%4", 100, "ab%4"},
        {"percent without hexadecimal digits", "%zz1", 100, "%zz1"},
        {"buffer full", "abcdef", 4, "abc"},
        {"buffer full inside an escape", "a%41%42", 3, "aA"},
        {"only the terminator fits", "abc", 1, ""},
    };
    for (const DecodeCase& c : cases) {
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, 'X');
        const int written = UrlDecode(c.source, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.name;
        EXPECT_EQ(written, static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], 'X') << c.name;
    }
    // Decoding yields the sender's raw bytes, here CP949, so the caller must convert them before
    // using them as UTF-8.
    EXPECT_EQ(velt::text::toUtf8(UrlDecode("%C7%D1+%B1%DB"), Encoding::Cp949), "한 글");
}

TEST(MultiLangConv, FullToHalfMapsDigitsAndCapitalsAndKeepsEverythingElse) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The neighbours lie one code point outside the two ranges: U+FF0F and U+FF1A around the
    // digits, U+FF20 and U+FF3B around the capitals. They catch a bound that is off by one.
    const std::vector<Case> cases = {
        {"digits and capitals", "１２Ａ", "12A"},
        {"range ends", "０９ＡＺ", "09AZ"},
        {"neighbours stay", "＠［／：", "＠［／："},
        {"small letters stay", "ａｂｃ", "ａｂｃ"},
        {"hiragana and hangul stay", "とっきょ 특허", "とっきょ 특허"},
        {"mixed", "제Ｎ０１호", "제N01호"},
        {"bytes that are not UTF-8 stay",
         "A\x82\x4F"
         "B",
         "A\x82\x4F"
         "B"},
        {"empty", "", ""},
    };
    CMultiLangConv conv;
    for (const Case& c : cases) EXPECT_EQ(conv.FullToHalf(c.text), c.expected) << c.name;
}

TEST(MultiLangConv, ConvertNeverCutsItsResult) {
    CMultiLangConv conv;
    // Each syllable takes two bytes in CP949 and three in UTF-8, so a result buffer sized by the
    // input would lose the last one.
    const std::string cp949 = velt::text::fromUtf8("특허청", Encoding::Cp949);  // 6 bytes
    const std::string utf8 = conv.Convert(cp949, 949, 65001);                   // 9 bytes
    EXPECT_EQ(utf8, "특허청");
    EXPECT_EQ(conv.Convert(utf8, 65001, 949), cp949);
    // Half-width katakana: one byte in Shift_JIS, two in EUC-JP.
    const std::string sjis = velt::text::fromUtf8("ｱｲｳ", Encoding::Cp932);
    ASSERT_EQ(sjis.size(), 3u);
    // EUC-JP puts a lead byte before each half-width katakana, which doubles the three bytes to
    // six.
    EXPECT_EQ(conv.Convert(sjis, 932, 51932).size(), 6u);
    EXPECT_EQ(conv.Convert(conv.Convert(sjis, 932, 51932), 51932, 65001), "ｱｲｳ");
}

TEST(MultiLangConv, ConvertReplacesWhatItCannotCarryAndKnowsItsCodePages) {
    CMultiLangConv conv;
    // 0xFF never occurs in valid UTF-8 and becomes U+FFFD, even though source and target page are
    // the same. The literal is split because "b" would otherwise be read as part of the
    // hexadecimal escape.
    EXPECT_EQ(conv.Convert("a\xFF"
                           "b",
                           65001, 65001),
              "a\xEF\xBF\xBD"
              "b");
    // The old six-byte form is six bad bytes, not a character.
    std::string sixMarks;
    for (int i = 0; i < 6; ++i) sixMarks += "\xEF\xBF\xBD";
    EXPECT_EQ(conv.Convert("\xFC\x84\x80\x80\x80\x80", 65001, 65001), sixMarks);
    EXPECT_EQ(conv.Convert("a😀b", 65001, 51949), "a?b");
    // An unsupported page, as target or as source, gives an empty string, not the unconverted
    // text.
    EXPECT_EQ(conv.Convert("abc", 65001, 1252), "");
    EXPECT_EQ(conv.Convert("abc", 437, 65001), "");
    const std::string list = CMultiLangConv::ListCodePages();
    for (const char* line : {"CP949 : 949\n", "EUC-KR : 51949\n", "CP932 : 932\n", "EUC-JP : 51932\n",
                             "UTF-8 : 65001\n", "UTF-16LE : 1200\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line;
}

TEST(MultiLangConv, ExtractBetweenCutsAfterTheStartUpToTheNextEnd) {
    struct Case {
        const char* name;
        std::string text, start, end, expected;
    };
    // The end marker counts only after the start marker, so the line end in front of "JOB_ID : "
    // does not help the third case. An empty result can mean a missing marker or an empty value,
    // as in "[]x]"; the caller cannot tell them apart.
    const std::vector<Case> cases = {
        {"job id line", "JOB_ID : 123\r\nSUBJECT : 4\r\n", "JOB_ID : ", "\r\n", "123"},
        {"start missing", "JOB_ID : 123\r\n", "TOTAL : ", "\r\n", ""},
        {"end missing after the start", "\r\nJOB_ID : 123", "JOB_ID : ", "\r\n", ""},
        {"first start, next end", "<b>1</b><b>2</b>", "<b>", "</b>", "1"},
        {"end right after the start", "[]x]", "[", "]", ""},
        {"korean markers", "출원번호: 10-2003-0001 공개", "출원번호: ", " ", "10-2003-0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected) << c.name;
}

}  // namespace
