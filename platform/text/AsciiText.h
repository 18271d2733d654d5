#pragma once
#include <cstdint>
#include <string_view>

namespace velt::text {

// The six ASCII white-space characters of the C library's isspace in the C
// locale: space, tab, line feed, vertical tab, form feed, carriage return.
// No byte of a multi-byte UTF-8 character is white space.
constexpr bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without ASCII white space at either end.
std::string_view trimAsciiSpace(std::string_view text);

// A decimal number at the start of a text, as the C library's atoi reads it:
// leading ASCII white space is skipped, one optional sign is taken, and digits
// are read up to the first other character; a text without digits gives 0. A
// number beyond the 32-bit range gives the nearest 32-bit value.
std::int32_t parseLeadingInt(std::string_view text);

}  // namespace velt::text
