/*
 * Checks conversion between UTF-8, UTF-16LE and the Korean and Japanese encodings against fixed
 * bytes, so that an error made the same way in both directions still shows. One table of bad
 * inputs feeds two tests: throwing mode must report the kind and place of the first error, and
 * replacing mode must mark every bad place and keep the text around it. Further tests cover long
 * output, calls that follow a failed one, and several threads converting at once.
 */
#include "platform/text/Convert.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

using velt::text::convert;
using velt::text::Encoding;
using velt::text::fromUtf8;
using velt::text::OnError;
using velt::text::TextError;
using velt::text::toUtf8;

namespace {

// Takes unsigned values so that bytes above 0x7F need no cast, and keeps zero bytes, which a C
// string would end at; the UTF-16 cases depend on that.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// U+FFFD, the replacement character, in UTF-8.
const std::string kFFFD = "\xEF\xBF\xBD";

struct RoundTripCase {
    const char* name;
    std::string utf8;
    Encoding encoding;
    std::string encoded;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, EncodesToKnownBytesAndBack) {
    const RoundTripCase& c = GetParam();
    // Each direction is compared with the table and not with the other's result, so a failure
    // shows which one is wrong.
    EXPECT_EQ(fromUtf8(c.utf8, c.encoding), c.encoded);
    EXPECT_EQ(toUtf8(c.encoded, c.encoding), c.utf8);
}

// In UTF-16LE the low byte comes first, so U+AC00 is 00 AC. The emoji U+1F600 needs a surrogate
// pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
// give DE00, stored as 3D D8 00 DE. The case names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTrip,
    testing::Values(RoundTripCase{"KoreanCp949", "특허 검색", Encoding::Cp949,
                                  bytes({0xC6, 0xAF, 0xC7, 0xE3, ' ', 0xB0, 0xCB, 0xBB, 0xF6})},
                    RoundTripCase{"KoreanEucKr", "특허 검색", Encoding::EucKr,
                                  bytes({0xC6, 0xAF, 0xC7, 0xE3, ' ', 0xB0, 0xCB, 0xBB, 0xF6})},
                    // A syllable outside KS X 1001 that only the extended code page holds.
                    RoundTripCase{"ExtendedHangulCp949", "똠A", Encoding::Cp949, bytes({0x8C, 0x63, 'A'})},
                    RoundTripCase{"HanjaCp949", "分析", Encoding::Cp949, bytes({0xDD, 0xC2, 0xE0, 0xB0})},
                    RoundTripCase{"JapaneseCp932", "特許", Encoding::Cp932, bytes({0x93, 0xC1, 0x8B, 0x96})},
                    RoundTripCase{"JapaneseEucJp", "特許", Encoding::EucJp, bytes({0xC6, 0xC3, 0xB5, 0xF6})},
                    RoundTripCase{"HalfWidthKanaCp932", "ｱ", Encoding::Cp932, bytes({0xB1})},
                    RoundTripCase{"HalfWidthKanaEucJp", "ｱ", Encoding::EucJp, bytes({0x8E, 0xB1})},
                    // Backslash stays a backslash in code page 932 (not a yen sign).
                    RoundTripCase{"BackslashCp932", "a\\b~", Encoding::Cp932, "a\\b~"},
                    RoundTripCase{"KoreanUtf16", "가A", Encoding::Utf16LE, bytes({0x00, 0xAC, 'A', 0x00})},
                    RoundTripCase{"EmojiUtf16", "😀", Encoding::Utf16LE, bytes({0x3D, 0xD8, 0x00, 0xDE})},
                    RoundTripCase{"Utf8Itself", "특허😀", Encoding::Utf8, "특허😀"},
                    RoundTripCase{"Empty", "", Encoding::Cp949, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Convert, ShiftJisToEucJpKeepsVendorCharacters) {
    // The agent turns Shift_JIS search texts into EUC-JP for a Japanese site and
    // that site's pages back; the wave dash, circled digits and full-width forms
    // must survive both ways.
    const std::string sjis = bytes({0x93, 0xC1, 0x81, 0x60, 0x87, 0x40, 0x82, 0x50, 0x82, 0x60});  // 特～①１Ａ
    // Each pair stands for the pair at the same place in sjis: the wave dash 81 60 becomes A1 C1
    // and the circled one 87 40 becomes AD A1. The wave dash is delicate because conversion tables
    // differ on whether it is U+301C or U+FF5E; if the two directions or encodings disagreed, it
    // would be lost on the way.
    const std::string euc = bytes({0xC6, 0xC3, 0xA1, 0xC1, 0xAD, 0xA1, 0xA3, 0xB1, 0xA3, 0xC1});
    EXPECT_EQ(convert(sjis, Encoding::Cp932, Encoding::EucJp), euc);
    EXPECT_EQ(convert(euc, Encoding::EucJp, Encoding::Cp932), sjis);
}

// One row serves both modes: kind and offset describe the error that is thrown, and replaced is
// the full output when bad places are marked instead.
struct BadInputCase {
    const char* name;
    std::string input;
    Encoding from;
    Encoding to;
    TextError::Kind kind;
    // Counted from zero in bytes of the source, not in characters: an error right after one Hangul
    // syllable is at 3 in UTF-8 but at 2 in CP949.
    std::size_t offset;
    std::string replaced;  // the output in Replace mode
};
void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, ThrowModeNamesTheOffset) {
    const BadInputCase& c = GetParam();
    try {
        convert(c.input, c.from, c.to, OnError::Throw);
        // FAIL returns from the test, so the handler below is reached only by a thrown TextError.
        // An exception of another type is not caught here and fails the test as well.
        FAIL() << "no error for " << c.name;
    } catch (const TextError& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.offset(), c.offset);
        EXPECT_EQ(e.from(), c.from);
        EXPECT_EQ(e.to(), c.to);
        // The message must also contain the offset as a decimal number, so that a logged error is
        // enough to find the place.
        EXPECT_NE(std::string(e.what()).find(std::to_string(c.offset)), std::string::npos) << e.what();
    }
}

TEST_P(BadInput, ReplaceModeMarksThePlaceAndKeepsTheRest) {
    const BadInputCase& c = GetParam();
    EXPECT_EQ(convert(c.input, c.from, c.to, OnError::Replace), c.replaced);
}

using Kind = TextError::Kind;

// The number of marks depends on how far a sequence was valid. EA B0 is a correct beginning, so
// together it gives one mark, and the A after it survives. ED A0 can never begin a character,
// since after ED only 80 to 9F may follow, so ED, A0 and 80 each get a mark. In UTF-16LE a mark is
// the two bytes FD FF. Literals such as "a\x80" "b" are split because a hex escape would otherwise
// take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Invalid, BadInput,
    testing::Values(BadInputCase{"Cp949StrayByte",
                                 "a\x80"
                                 "b",
                                 Encoding::Cp949, Encoding::Utf8, Kind::InvalidInput, 1, "a" + kFFFD + "b"},
                    BadInputCase{"Cp949BadLeadAfterSyllable", bytes({0xB0, 0xA1, 0xFF, 'A'}), Encoding::Cp949,
                                 Encoding::Utf8, Kind::InvalidInput, 2, "가" + kFFFD + "A"},
                    // A lead byte followed by a blank: the blank is a character of its own.
                    BadInputCase{"Cp949LeadThenBlank", bytes({0xB0, ' ', 'x'}), Encoding::Cp949, Encoding::Utf8,
                                 Kind::InvalidInput, 0, kFFFD + " x"},
                    BadInputCase{"Cp932LeadThenBlank", bytes({'a', 0x81, ' '}), Encoding::Cp932, Encoding::Utf8,
                                 Kind::InvalidInput, 1, "a" + kFFFD + " "},
                    BadInputCase{"Cp932UndefinedByte", bytes({0x93, 0xC1, 0xA0}), Encoding::Cp932, Encoding::Utf8,
                                 Kind::InvalidInput, 2, "特" + kFFFD},
                    // The target has no U+FFFD, so the mark is a question mark.
                    BadInputCase{"BadUtf8ToCp949",
                                 "a\xFF"
                                 "b",
                                 Encoding::Utf8, Encoding::Cp949, Kind::InvalidInput, 1, "a?b"},
                    // A broken three-byte sequence is one bad place, not two.
                    BadInputCase{"BrokenUtf8SequenceToCp949",
                                 "\xEA\xB0"
                                 "A",
                                 Encoding::Utf8, Encoding::Cp949, Kind::InvalidInput, 0, "?A"},
                    BadInputCase{"OverlongUtf8ToUtf16", "A\xC0\x80", Encoding::Utf8, Encoding::Utf16LE,
                                 Kind::InvalidInput, 1, bytes({'A', 0, 0xFD, 0xFF, 0xFD, 0xFF})},
                    BadInputCase{"EncodedSurrogateUtf8",
                                 "\xED\xA0\x80"
                                 "A",
                                 Encoding::Utf8, Encoding::Utf8, Kind::InvalidInput, 0, kFFFD + kFFFD + kFFFD + "A"},
                    // Lead bytes F4 90 and up (above U+10FFFF), F5 to F7, and
                    // the old five- and six-byte forms are no UTF-8: each byte
                    // of them is a bad place of its own.
                    BadInputCase{"AboveUnicodeUtf8", "A\xF4\x90\x80\x80", Encoding::Utf8, Encoding::Utf8,
                                 Kind::InvalidInput, 1, "A" + kFFFD + kFFFD + kFFFD + kFFFD},
                    BadInputCase{"LeadF7Utf8",
                                 "\xF7\xBF\xBF\xBF"
                                 "b",
                                 Encoding::Utf8, Encoding::Utf8, Kind::InvalidInput, 0,
                                 kFFFD + kFFFD + kFFFD + kFFFD + "b"},
                    BadInputCase{"FiveByteFormUtf8", "\xF8\x88\x80\x80\x80", Encoding::Utf8, Encoding::Utf8,
                                 Kind::InvalidInput, 0, kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
                    BadInputCase{"SixByteFormUtf8", "x\xFD\xBF\xBF\xBF\xBF\xBF", Encoding::Utf8, Encoding::Utf8,
                                 Kind::InvalidInput, 1, "x" + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
                    BadInputCase{"AboveUnicodeUtf8ToUtf16", "\xF4\x90\x80\x80", Encoding::Utf8, Encoding::Utf16LE,
                                 Kind::InvalidInput, 0, bytes({0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF})},
                    BadInputCase{"CutUtf8AfterHangul", "가\xEA\xB0", Encoding::Utf8, Encoding::Utf8,
                                 Kind::TruncatedInput, 3, "가" + kFFFD},
                    BadInputCase{"LoneSurrogateUtf16", bytes({0x00, 0xDC, 'A', 0x00}), Encoding::Utf16LE,
                                 Encoding::Utf8, Kind::InvalidInput, 0, kFFFD + "A"},
                    BadInputCase{"BadCp949ToEucJp", bytes({'a', 0x80, 'b'}), Encoding::Cp949, Encoding::EucJp,
                                 Kind::InvalidInput, 1, "a?b"},
                    // 0x80 to 0x9F are no EUC-KR bytes, not control characters.
                    BadInputCase{"EucKrByte80", bytes({'a', 0x80, 'b'}), Encoding::EucKr, Encoding::Utf8,
                                 Kind::InvalidInput, 1, "a" + kFFFD + "b"},
                    BadInputCase{"EucKrByte9FAfterSyllable", bytes({0xB0, 0xA1, 0x9F, 'A'}), Encoding::EucKr,
                                 Encoding::Utf8, Kind::InvalidInput, 2, "가" + kFFFD + "A"},
                    BadInputCase{"EucKrByte85AsTrailByte", bytes({'x', 0xB0, 0x85, 0xB0, 0xA1}), Encoding::EucKr,
                                 Encoding::Utf8, Kind::InvalidInput, 1, "x" + kFFFD + kFFFD + "가"},
                    BadInputCase{"EucKrByte8AToUtf16", bytes({'A', 0x8A}), Encoding::EucKr, Encoding::Utf16LE,
                                 Kind::InvalidInput, 1, bytes({'A', 0, 0xFD, 0xFF})},
                    BadInputCase{"EucKrByte90ToCp949", bytes({0x90, 'z'}), Encoding::EucKr, Encoding::Cp949,
                                 Kind::InvalidInput, 0, "?z"}),
    [](const auto& info) { return std::string(info.param.name); });

// These inputs are well formed, but the target has no code for one of their characters. The whole
// character becomes a single question mark, however many bytes it had: the four bytes of the emoji
// give one, and so do the two bytes 8C 63. The offset points at its first byte, so in the UTF-8
// text of three syllables the middle one is at 3.
INSTANTIATE_TEST_SUITE_P(
    Unrepresentable, BadInput,
    testing::Values(BadInputCase{"EmojiToCp949", "a😀b", Encoding::Utf8, Encoding::Cp949, Kind::Unrepresentable, 1,
                                 "a?b"},
                    BadInputCase{"EmojiToEucKr", "검😀", Encoding::Utf8, Encoding::EucKr, Kind::Unrepresentable, 3,
                                 bytes({0xB0, 0xCB, '?'})},
                    BadInputCase{"ExtendedHangulToEucKr", "가똠나", Encoding::Utf8, Encoding::EucKr,
                                 Kind::Unrepresentable, 3, bytes({0xB0, 0xA1, '?', 0xB3, 0xAA})},
                    BadInputCase{"HangulToCp932", "特한", Encoding::Utf8, Encoding::Cp932, Kind::Unrepresentable, 3,
                                 bytes({0x93, 0xC1, '?'})},
                    // Between two legacy code pages the offset is in the source bytes.
                    BadInputCase{"Cp949HangulToEucJp", bytes({'x', 0xB0, 0xA1, 'y'}), Encoding::Cp949, Encoding::EucJp,
                                 Kind::Unrepresentable, 1, "x?y"},
                    BadInputCase{"Cp949ExtendedToEucKr", bytes({0x8C, 0x63, 'A'}), Encoding::Cp949, Encoding::EucKr,
                                 Kind::Unrepresentable, 0, "?A"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the input ends inside a character, which is reported apart from InvalidInput because more
// bytes could have completed it: a final B0 is truncated, while B0 followed by a blank is invalid.
// The offset is where the unfinished character starts, so 'a' 8F B0 reports 1, and all its bytes
// together give one mark.
INSTANTIATE_TEST_SUITE_P(
    Truncated, BadInput,
    testing::Values(BadInputCase{"Cp949LastLeadByte", bytes({0xB0, 0xA1, 0xB0}), Encoding::Cp949, Encoding::Utf8,
                                 Kind::TruncatedInput, 2, "가" + kFFFD},
                    BadInputCase{"Cp932LastLeadByte", bytes({'a', 0x93}), Encoding::Cp932, Encoding::Utf8,
                                 Kind::TruncatedInput, 1, "a" + kFFFD},
                    BadInputCase{"EucJpThreeByteCutShort", bytes({'a', 0x8F, 0xB0}), Encoding::EucJp, Encoding::Utf8,
                                 Kind::TruncatedInput, 1, "a" + kFFFD},
                    BadInputCase{"Utf8CutShortToCp949", "가\xEA\xB0", Encoding::Utf8, Encoding::Cp949,
                                 Kind::TruncatedInput, 3, bytes({0xB0, 0xA1, '?'})},
                    BadInputCase{"Utf16OddByte", bytes({'A', 0x00, 'B'}), Encoding::Utf16LE, Encoding::Utf8,
                                 Kind::TruncatedInput, 2, "A" + kFFFD},
                    BadInputCase{"Utf16HighSurrogateLast", bytes({'A', 0x00, 0x3D, 0xD8}), Encoding::Utf16LE,
                                 Encoding::Utf8, Kind::TruncatedInput, 2, "A" + kFFFD}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Convert, OutputMuchLongerThanInputIsComplete) {
    // Half-width kana take one byte in CP932 and three in UTF-8, and each bad
    // byte becomes three bytes of U+FFFD: the output outgrows any first guess
    // and must still come out whole.
    std::string sjis, expected;
    // The 5000 rounds add two kana each, and every hundredth one, from 0 to 4900, adds a bad byte,
    // 50 in all. With the last kana that makes 10051 bytes of input and 30153 of output: 30000 for
    // the pairs, 150 for the marks and 3 for the end.
    for (int i = 0; i < 5000; ++i) {
        sjis += "\xB1\xB2";
        expected += "ｱｲ";
        if (i % 100 == 0) {
            sjis += '\xA0';
            expected += kFFFD;
        }
    }
    // A valid character at the very end shows whether the tail is dropped when the output has
    // grown.
    sjis += "\xB3";
    expected += "ｳ";
    EXPECT_EQ(convert(sjis, Encoding::Cp932, Encoding::Utf8, OnError::Replace), expected);
}

TEST(Convert, AFailedCallLeavesNothingBehindForTheNext) {
    // The input is one whole syllable and a lone lead byte, so the call fails at its very end,
    // with half a character pending. Without a mode given, an error throws.
    EXPECT_THROW(toUtf8(bytes({0xB0, 0xA1, 0xB0}), Encoding::Cp949), TextError);
    // The lead byte left over from the failed call must not join this input.
    EXPECT_EQ(toUtf8(bytes({0xA1}), Encoding::Cp949, OnError::Replace), kFFFD);
    // The call before this one ended on a lone A1. If that byte were still pending, it would pair
    // with B3 and the syllable would come out wrong.
    EXPECT_EQ(toUtf8(bytes({0xB3, 0xAA}), Encoding::Cp949), "나");
}

// Four threads switch between Korean, Japanese and replacing conversions, so state shared between
// calls or threads would be likely to mix up the results.
TEST(Convert, ThreadsConvertAtTheSameTime) {
    const std::string korean = "특허 분석 보고서 가나다라마바사";
    const std::string japanese = "公開特許公報 (公開、公表、再公表)";
    // Each thread changes only its own element, so the counters need no lock.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop variable goes on changing while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (toUtf8(fromUtf8(korean, Encoding::Cp949), Encoding::Cp949) != korean) ++failures[t];
                if (toUtf8(fromUtf8(japanese, Encoding::EucJp), Encoding::EucJp) != japanese) ++failures[t];
                if (convert("a\x80"
                            "b",
                            Encoding::Cp949, Encoding::Utf8, OnError::Replace) != "a" + kFFFD + "b")
                    ++failures[t];
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
