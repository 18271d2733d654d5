/*
 * Checks trimming of ASCII white space and reading of a leading integer, including text without a
 * number and values out of range.
 */
#include "platform/text/AsciiText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace velt::text;

namespace {

TEST(AsciiText, TrimsTheSixAsciiSpacesOnly) {
    EXPECT_EQ(trimAsciiSpace(" \t\n\v\f\r 출원 번호 \r\n"), "출원 번호");
    EXPECT_EQ(trimAsciiSpace("   "), "");
    EXPECT_EQ(trimAsciiSpace(""), "");
    // A no-break space (U+00A0) and an ideographic space (U+3000) are kept:
    // their bytes are no ASCII white space.
    EXPECT_EQ(trimAsciiSpace("\xC2\xA0x\xE3\x80\x80"), "\xC2\xA0x\xE3\x80\x80");
}

TEST(AsciiText, ReadsLeadingNumbersLikeAtoi) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Reading stops at the first character that does not fit, so "12.9" gives 12, and numbers
    // beyond 32 bits stop at the nearest limit. The minimum is written as a subtraction because
    // 2147483648 does not fit in an int.
    const Case cases[] = {
        {"20", 20},
        {"  20  ", 20},
        {"\t-7x", -7},
        {"+15", 15},
        {"0042", 42},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {".5", 0},
        {"12.9", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(parseLeadingInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
