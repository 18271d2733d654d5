/*
 * Translates encodings to and from code page numbers, charset labels and readable names. Two
 * constant tables are searched from the top. kCodePages serves both directions, so a number or an
 * encoding may stand in it only once; kLabels is read one way, with several labels leading to one
 * encoding.
 */
#include "platform/text/Encoding.h"

#include <array>
#include <utility>

#include "platform/text/AsciiCase.h"

namespace velt::text {

// For messages only: convert opens its converters under names of its own, which differ for EucJp.
const char* encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Cp949:
            return "CP949";
        case Encoding::EucKr:
            return "EUC-KR";
        case Encoding::Cp932:
            return "CP932";
        case Encoding::EucJp:
            return "EUC-JP";
        case Encoding::Utf16LE:
            return "UTF-16LE";
    }
    return "?";
}

namespace {
// The size must match the rows: a spare row would be zero-filled and turn code page 0 into Utf8.
constexpr std::array<std::pair<int, Encoding>, 6> kCodePages{{
    {65001, Encoding::Utf8},
    {949, Encoding::Cp949},
    {51949, Encoding::EucKr},
    {932, Encoding::Cp932},
    {51932, Encoding::EucJp},
    {1200, Encoding::Utf16LE},
}};

// No label leads to EucKr, which is reached through code page 51949. A spare row here would have
// an empty name and match an empty label.
constexpr std::array<std::pair<std::string_view, Encoding>, 19> kLabels{{
    {"utf-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"unicode-1-1-utf-8", Encoding::Utf8},
    {"euc-kr", Encoding::Cp949},
    {"cp949", Encoding::Cp949},
    {"windows-949", Encoding::Cp949},
    {"x-windows-949", Encoding::Cp949},
    {"ks_c_5601-1987", Encoding::Cp949},
    {"ksc5601", Encoding::Cp949},
    {"uhc", Encoding::Cp949},
    {"shift_jis", Encoding::Cp932},
    {"shift-jis", Encoding::Cp932},
    {"sjis", Encoding::Cp932},
    {"x-sjis", Encoding::Cp932},
    {"windows-31j", Encoding::Cp932},
    {"cp932", Encoding::Cp932},
    {"euc-jp", Encoding::EucJp},
    {"x-euc-jp", Encoding::EucJp},
    {"utf-16le", Encoding::Utf16LE},
}};
}  // namespace

std::optional<Encoding> encodingFromCodePage(int codePage) {
    for (const auto& [number, encoding] : kCodePages)
        if (number == codePage) return encoding;
    return std::nullopt;
}

int codePageOf(Encoding encoding) {
    for (const auto& [number, e] : kCodePages)
        if (e == encoding) return number;
    // Not reached while each enumerator has a row in kCodePages.
    return 0;
}

std::optional<Encoding> encodingFromLabel(std::string_view label) {
    // Header values arrive with blanks around them ("text/html; charset= EUC-KR").
    while (!label.empty() && (label.front() == ' ' || label.front() == '\t')) label.remove_prefix(1);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.remove_suffix(1);
    // A label that was empty or all blanks matches no row, since every name has a length above
    // zero.
    for (const auto& [name, encoding] : kLabels)
        if (equalsIgnoreAsciiCase(name, label)) return encoding;
    return std::nullopt;
}

}  // namespace velt::text
