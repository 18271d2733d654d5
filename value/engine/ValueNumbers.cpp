/*
 * Number texts from the boxes come in through readNumber and go out through numberText. The score
 * check, the ratio caption and roundThroughText build on that pair, so a change to either reaches
 * them too. The last three functions settle how Null, Empty and blank values pass between the
 * boxes and the database. Nothing here keeps state between calls.
 */
#include "value/engine/ValueNumbers.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "shared/ValueCriteria.h"

#include <charconv>
#include <cmath>

namespace velt::value {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips the space character only; a tab stays and makes readNumber refuse the text. The result is
// a view into the caller's text and must not outlive it.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
    const std::string_view s = trimBlanks(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" are
    // refused.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // Leftover characters refuse the whole text: "1,5" stops the scan at index 1 of 3.
    if (i != s.size()) return std::nullopt;
    // from_chars takes no leading plus sign.
    std::string_view number = s;
    if (number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // "1e999" has the right form but is out of range for a double, so it is refused here.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value == 0 ? 0.0 : value;  // no "-0"
}

std::string numberText(double value) {
    if (value == 0) value = 0;  // -0 prints as 0
    return velt::db::Variant(value).toString();
}

double roundTwoPlaces(double value) {
    return std::nearbyint(value * 100) / 100;
}

double roundThroughText(double value) {
    // A quotient of 0.37499999999999994 is written "0.375" and rounds to 0.38; rounded directly it
    // would give 0.37. The value itself is used when its text cannot be read back.
    const std::optional<double> shown = readNumber(numberText(value));
    return roundTwoPlaces(shown ? *shown : value);
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string ratioText(double total) {
    return "(" + numberText(roundTwoPlaces(total / kFullScore * 100)) + "%)";
}
VELT_GCC12_FALSE_ALARMS_END

bool scoreTextAcceptable(std::string_view text) {
    if (text.empty()) return true;
    const std::optional<double> value = readNumber(text);
    return value && *value <= 5;
}

velt::db::Variant SqlQuoteValue(const velt::db::Variant& value) {
    if (value.isEmpty() || value.isNull()) return velt::db::Variant::null();
    const std::string text = value.toString();
    // Tested before trimming; the other way round, a text of blanks would become Null.
    if (text.empty()) return velt::db::Variant::null();
    return velt::db::Variant(std::string(trimBlanks(text)));
}

velt::db::Variant EmptyToDefault(const velt::db::Variant& value, const velt::db::Variant& defaultValue) {
    if (value.isEmpty() || (value.isText() && value.asText().empty())) return defaultValue;
    return value;
}

std::string storedNumberText(const velt::db::Variant& value) {
    if (value.isNull() || value.isEmpty()) return {};
    return value.toString();
}

}  // namespace velt::value
