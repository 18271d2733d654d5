#pragma once
// The entry masks of the application-number and date boxes, without
// widgets: given a box's text after a change, whether its last character
// fits the pattern, whether a "-" is to be appended, and the position from
// which a refused text is selected. The record editor of the data manager
// and the value program's build of it show their own messages around the
// same checks.
//
// Number: two non-digits (the country), four digits (the year), "-", seven
// digits, and an optional fifteenth character of any kind ("KR1999-1234567").
// Date: "2001-02-23", a real calendar date. Only the last character is
// tested (a pasted text is judged by its end), except that a whole date is
// checked once it has ten characters. Lengths count characters (UTF-8 text).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velt::masks {

struct MaskResult {
    bool refused = false;
    // Refused: the position from which the text is selected; accepted: the
    // text's length (before a "-" is appended).
    int position = 0;
    // Accepted, and a "-" follows here: the caller appends it and puts the
    // caret after it.
    bool appendDash = false;
};

namespace detail {

// The characters of a UTF-8 text (a byte that starts no sequence counts as
// one character).
inline std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        char32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

inline bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

inline int number(const std::vector<char32_t>& chars, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!isDigit(chars[i])) return -1;
        value = value * 10 + static_cast<int>(chars[i] - U'0');
    }
    return value;
}

}  // namespace detail

// "YYYY-MM-DD" naming a day of the calendar (years 1 to 9999).
inline bool isCalendarDate(std::string_view text) {
    const std::vector<char32_t> chars = detail::characters(text);
    if (chars.size() != 10 || chars[4] != U'-' || chars[7] != U'-') return false;
    const int year = detail::number(chars, 0, 4);
    const int month = detail::number(chars, 5, 2);
    const int day = detail::number(chars, 8, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= last;
}

inline MaskResult checkApplNum(std::string_view text) {
    const std::vector<char32_t> chars = detail::characters(text);
    const int n = static_cast<int>(chars.size());
    MaskResult result{false, n, false};
    if (n == 0 || n >= 15) return result;
    const char32_t last = chars[n - 1];
    bool fits = true;
    if (n <= 2)
        fits = !detail::isDigit(last);
    else if (n <= 6)
        fits = detail::isDigit(last);
    else if (n == 7)
        fits = last == U'-';
    else
        fits = detail::isDigit(last);
    if (!fits) return {true, n - 1, false};
    result.appendDash = n == 6;
    return result;
}

inline MaskResult checkDate(std::string_view text) {
    const std::vector<char32_t> chars = detail::characters(text);
    const int n = static_cast<int>(chars.size());
    MaskResult result{false, n, false};
    if (n == 0 || n > 10) return result;
    const char32_t last = chars[n - 1];
    const bool fits = n == 5 || n == 8 ? last == U'-' : detail::isDigit(last);
    if (!fits) return {true, n - 1, false};
    if (n == 10 && !isCalendarDate(text)) return {true, 0, false};
    result.appendDash = n == 4 || n == 7;
    return result;
}

}  // namespace velt::masks
