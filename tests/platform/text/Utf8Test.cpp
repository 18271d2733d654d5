/*
 * Checks validation and cutting of UTF-8 text and its conversion to and from UTF-16. Two tables
 * drive isValidUtf8 and truncateUtf8. Plain tests then convert good text both ways and bad text in
 * both error modes: a TextError with kind and offset by default, U+FFFD with OnError::Replace. The
 * last test compares the UTF-16 converters with a simple loop of its own.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velt::text::appendUtf8;
using velt::text::isValidUtf8;
using velt::text::OnError;
using velt::text::TextError;
using velt::text::truncateUtf8;
using velt::text::utf16ToUtf8;
using velt::text::utf16ToUtf8UpToNul;
using velt::text::utf8ToUtf16;

namespace {

struct ValidityCase {
    const char* name;
    std::string text;
    bool valid;
    // Offset of the byte where the first bad sequence starts: in CutAtEnd the syllable fills bytes
    // 0 to 2, so the unfinished sequence after it starts at 3. It is compared only when valid is
    // false.
    std::size_t badOffset;
};
void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Validity : public testing::TestWithParam<ValidityCase> {};

TEST_P(Utf8Validity, FindsTheFirstBadByte) {
    const ValidityCase& c = GetParam();
    // A value that no case expects. Several bad texts fail at offset 0, so a start value of 0
    // would hide an offset that was never written.
    std::size_t offset = 12345;
    EXPECT_EQ(isValidUtf8(c.text, &offset), c.valid);
    if (!c.valid) {
        EXPECT_EQ(offset, c.badOffset);
    }
}

// F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be the one after it, so the
// two cases pin the upper limit. C0 AF would decode to a slash and ED A0 80 to the surrogate
// U+D800: their bytes have the right shape, and only the value makes them invalid.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Validity,
                         testing::Values(ValidityCase{"Empty", "", true, 0}, ValidityCase{"Ascii", "AppNum", true, 0},
                                         ValidityCase{"KoreanAndEmoji", "출원번호 😀", true, 0},
                                         ValidityCase{"HighestScalar", "\xF4\x8F\xBF\xBF", true, 0},
                                         ValidityCase{"Cp949Bytes", "ab\xB0\xA1", false, 2},
                                         ValidityCase{"LoneContinuation", "a\x80", false, 1},
                                         ValidityCase{"OverlongSlash", "x\xC0\xAF", false, 1},
                                         ValidityCase{"OverlongThreeByte", "\xE0\x80\xAF", false, 0},
                                         ValidityCase{"EncodedSurrogate", "\xED\xA0\x80", false, 0},
                                         ValidityCase{"AboveUnicode", "\xF4\x90\x80\x80", false, 0},
                                         ValidityCase{"FiveByteForm", "\xF8\x88\x80\x80\x80", false, 0},
                                         ValidityCase{"CutAtEnd", "가\xEB\x82", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    std::string text;
    // Counts bytes, not characters: a limit of 5 keeps one Hangul syllable of three bytes, since
    // the second would end at 6.
    std::size_t maxBytes;
    std::string expected;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8Cut, NeverSplitsACharacter) {
    const CutCase& c = GetParam();
    EXPECT_EQ(truncateUtf8(c.text, c.maxBytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Cut,
    testing::Values(CutCase{"Zero", "가나다", 0, ""}, CutCase{"InsideFirst", "가나다", 2, ""},
                    CutCase{"AtFirstBoundary", "가나다", 3, "가"}, CutCase{"InsideSecond", "가나다", 5, "가"},
                    CutCase{"AtSecondBoundary", "가나다", 6, "가나"}, CutCase{"OneShortOfAll", "가나다", 8, "가나"},
                    CutCase{"ExactLength", "가나다", 9, "가나다"}, CutCase{"LongerThanText", "가나다", 255, "가나다"},
                    CutCase{"MixedAscii", "ab가c", 4, "ab"}, CutCase{"MixedAsciiAfter", "ab가c", 5, "ab가"},
                    CutCase{"EmojiInside", "a😀b", 4, "a"}, CutCase{"EmojiWhole", "a😀b", 5, "a😀"},
                    // Bad bytes are units of their own and may be cut between.
                    CutCase{"BadBytes", "a\xB0\xA1\xB0", 2, "a\xB0"},
                    CutCase{"CutSequenceAtEnd", "a\xEA\xB0", 2, "a\xEA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16, KoreanAndSupplementaryRoundTrip) {
    const std::string text = "특허 분석 😀 AppNum";
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide, u"특허 분석 😀 AppNum");
    EXPECT_EQ(wide.size(), 15u);  // the emoji takes two code units
    EXPECT_EQ(utf16ToUtf8(wide), text);
}

TEST(Utf16, BadUtf8ThrowsWithOffsetOrIsReplaced) {
    try {
        // The syllable takes bytes 0 to 2, which puts the bad byte at offset 3. FAIL() is reached
        // only if nothing was thrown.
        utf8ToUtf16("가\xFF나");
        FAIL();
    } catch (const TextError& e) {
        EXPECT_EQ(e.kind(), TextError::Kind::InvalidInput);
        EXPECT_EQ(e.offset(), 3u);
    }
    try {
        // EB 82 is a correct start of a three-byte character that the text ends too early, hence a
        // kind of its own. The offset is that of the lead byte, not of the end.
        utf8ToUtf16("가\xEB\x82");
        FAIL();
    } catch (const TextError& e) {
        EXPECT_EQ(e.kind(), TextError::Kind::TruncatedInput);
        EXPECT_EQ(e.offset(), 3u);
    }
    EXPECT_EQ(utf8ToUtf16("가\xFF나", OnError::Replace), u"가\uFFFD나");
    // The two bytes of the unfinished character give one U+FFFD together, not one each.
    EXPECT_EQ(utf8ToUtf16("가\xEB\x82", OnError::Replace), u"가\uFFFD");
}

TEST(Utf16, LoneSurrogatesThrowWithIndexOrAreReplaced) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    const std::u16string lowAlone =
        u"a\xDC00"
        u"b";
    try {
        utf16ToUtf8(lowAlone);
        FAIL();
    } catch (const TextError& e) {
        EXPECT_EQ(e.kind(), TextError::Kind::InvalidInput);
        EXPECT_EQ(e.offset(), 1u);
    }
    // A high surrogate at the very end could still be completed by a further unit, so it counts as
    // truncated, unlike the lone low one above. Offsets here count UTF-16 units.
    const std::u16string highLast = u"ab\xD83D";
    try {
        utf16ToUtf8(highLast);
        FAIL();
    } catch (const TextError& e) {
        EXPECT_EQ(e.kind(), TextError::Kind::TruncatedInput);
        EXPECT_EQ(e.offset(), 2u);
    }
    // Only the unpaired surrogate may be replaced; the letter after it has to survive.
    const std::u16string highThenLetter =
        u"\xD83D"
        u"x";
    EXPECT_EQ(utf16ToUtf8(lowAlone, OnError::Replace),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16ToUtf8(highThenLetter, OnError::Replace),
              "\xEF\xBF\xBD"
              "x");
}

// The conversion takes runs of ASCII several units at a time: every kind of
// unit at every place of a run, and a NUL anywhere, give what a conversion
// unit by unit gives.
TEST(Utf16, EveryUnitAtEveryPlaceOfAnAsciiRunConvertsAsAlone) {
    // The reference conversion: it joins a high surrogate with a low one right after it and turns
    // any other surrogate into U+FFFD. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // With nulEnds it stops before the first NUL.
    const auto byUnit = [](std::u16string_view text, bool nulEnds) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t cp = text[i];
            if (cp == 0 && nulEnds) break;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            appendUtf8(out, cp);
        }
        return out;
    };
    // Single units of every kind, and long runs of wide ones: the output's
    // room grows at the first unit that is not ASCII.
    const std::u16string kinds[] = {u"\x7F", u"\x80", u"가",           u"\xFFFF",
                                    u"😀",   u"\xDC00", u"\xD83D",      u"\x01",
                                    u"가나다라마바사아자차카타파하", u"😀😀😀😀😀😀😀😀😀",
                                    u"\xD83D\xD83D\xD83D\xD83D\xD83D\xD83D\xD83D\xD83D"};
    // Longer than two of the widest steps, with some left over.
    const std::u16string run = u"abcdefghijklmnopqrstu";
    for (const std::u16string& kind : kinds) {
        // The upper bound is included, so the unit is also tried after the last letter of the run.
        for (std::size_t at = 0; at <= run.size(); ++at) {
            std::u16string text = run;
            text.insert(at, kind);
            SCOPED_TRACE(testing::Message() << "unit " << static_cast<unsigned>(kind[0]) << " at " << at);
            EXPECT_EQ(utf16ToUtf8(text, OnError::Replace), byUnit(text, false));
            // No NUL is in the text yet, so this form has to convert all of it too.
            EXPECT_EQ(utf16ToUtf8UpToNul(text, OnError::Replace), byUnit(text, true));
            for (std::size_t nul = 0; nul <= text.size(); ++nul) {
                std::u16string cut = text;
                // The NUL may land between the halves of a surrogate pair. Up to the NUL that
                // leaves a high surrogate alone at the end; in the full conversion both halves are
                // alone, and each becomes U+FFFD.
                cut.insert(nul, 1, u'\0');
                EXPECT_EQ(utf16ToUtf8UpToNul(cut, OnError::Replace), byUnit(text.substr(0, nul), false));
                EXPECT_EQ(utf16ToUtf8(cut, OnError::Replace), byUnit(cut, false));
            }
        }
    }
}

}  // namespace
