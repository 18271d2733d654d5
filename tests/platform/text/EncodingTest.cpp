/*
 * Checks the lookups that turn a Windows code page number or a declared label into an encoding,
 * and the way back from encoding to number. Both tests walk a table and print the number or label
 * that failed. Input that names no supported encoding has to give an empty optional.
 */
#include "platform/text/Encoding.h"

#include <gtest/gtest.h>

#include <string>

using velt::text::codePageOf;
using velt::text::Encoding;
using velt::text::encodingFromCodePage;
using velt::text::encodingFromLabel;

namespace {

TEST(Encoding, CodePageNumbersBothWays) {
    const std::pair<int, Encoding> pages[] = {{65001, Encoding::Utf8},  {949, Encoding::Cp949},
                                              {51949, Encoding::EucKr}, {932, Encoding::Cp932},
                                              {51932, Encoding::EucJp}, {1200, Encoding::Utf16LE}};
    // Going both ways keeps 949 and 51949 two distinct encodings, although the label EUC-KR below
    // maps to the first.
    for (const auto& [number, encoding] : pages) {
        EXPECT_EQ(encodingFromCodePage(number), encoding) << number;
        EXPECT_EQ(codePageOf(encoding), number) << number;
    }
    EXPECT_EQ(encodingFromCodePage(1252), std::nullopt);
    EXPECT_EQ(encodingFromCodePage(0), std::nullopt);
}

TEST(Encoding, DeclaredLabels) {
    const std::pair<const char*, std::optional<Encoding>> labels[] = {
        {"UTF-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        // Pages labelled EUC-KR use the extended Hangul of code page 949.
        {"EUC-KR", Encoding::Cp949},
        {"ks_c_5601-1987", Encoding::Cp949},
        {" euc-kr ", Encoding::Cp949},
        {"Shift_JIS", Encoding::Cp932},
        {"x-sjis", Encoding::Cp932},
        {"EUC-JP", Encoding::EucJp},
        {"iso-8859-1", std::nullopt},
        {"", std::nullopt},
        {"euc-kr2", std::nullopt},
    };
    // The whole label has to match, apart from blanks around it: " euc-kr " is found, "euc-kr2" is
    // not.
    for (const auto& [label, expected] : labels) EXPECT_EQ(encodingFromLabel(label), expected) << '"' << label << '"';
}

}  // namespace
