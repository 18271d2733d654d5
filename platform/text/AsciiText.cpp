/*
 * Trims white space and reads leading integers by plain byte tests, with no allocation and no
 * dependence on the locale.
 */
#include "platform/text/AsciiText.h"

#include <limits>

namespace velt::text {

std::string_view trimAsciiSpace(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isAsciiSpace(text[begin])) ++begin;
    while (end > begin && isAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::int32_t parseLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && isAsciiSpace(text[pos])) ++pos;
    bool negative = false;
    // Either sign is stepped over here, but a second one ends the number: "+-5" gives 0.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // The cap is one above the largest 32-bit value because its negation is still valid:
        // "-2147483648" comes out exact, while "2147483648" is lowered to 2147483647 below.
        if (value > kMax + 1) value = kMax + 1;  // stays saturated, never overflows
    }
    if (negative) value = -value;
    if (value > kMax) return static_cast<std::int32_t>(kMax);
    if (value < kMin) return static_cast<std::int32_t>(kMin);
    return static_cast<std::int32_t>(value);
}

}  // namespace velt::text
