/*
 * Pulls one field out of page text. ExtractField finds the text between two marks, CutValue
 * narrows it, and a list separator makes a CTokenReader split it first, with the cut pieces joined
 * by '$'. A start mark given with no other setting is itself the result, whatever the page holds;
 * a mark that isn't found gives an empty text.
 */
#include "plugin/DetailExtraction.h"

#include "platform/text/AsciiText.h"
#include "plugin/CTokenReader.h"
#include "plugin/Utf8Text.h"

#include <limits>
#include <vector>

namespace velt::nolk {

namespace {

using velt::text::trimAsciiSpace;

bool IsCharOf(std::string_view set, std::string_view character) {
    for (std::size_t pos = 0; pos < set.size();) {
        const std::size_t length = CharLength(set, pos);
        if (set.substr(pos, length) == character) return true;
        pos += length;
    }
    return false;
}

}  // namespace

// Gives -1 for a selector with a non-digit and 0 for an empty one, so CutValue treats neither as a
// token number. Clamping at each digit keeps long digit strings from overflowing the 64-bit value.
std::int32_t SelectorCount(std::string_view cutSelector) {
    std::int64_t value = 0;
    for (const char c : cutSelector) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::string CutValue(std::string_view value, std::string_view cutText, std::string_view cutSelector) {
    if (cutText.empty()) return std::string(value);
    const std::int32_t n = SelectorCount(cutSelector);
    // Each character of cutText separates on its own and empty tokens are dropped: "a, b" cut by
    // ", " with selector "2" gives "b". With selector "3" the whole trimmed value comes back.
    if (n > 0) {
        const std::string_view trimmed = trimAsciiSpace(value);
        std::vector<std::string_view> tokens;
        std::size_t tokenStart = 0;
        for (std::size_t pos = 0; pos < trimmed.size();) {
            const std::size_t length = CharLength(trimmed, pos);
            if (IsCharOf(cutText, trimmed.substr(pos, length))) {
                if (pos > tokenStart) tokens.push_back(trimmed.substr(tokenStart, pos - tokenStart));
                tokenStart = pos + length;
            }
            pos += length;
        }
        if (trimmed.size() > tokenStart) tokens.push_back(trimmed.substr(tokenStart));
        if (tokens.size() >= static_cast<std::size_t>(n)) return std::string(tokens[static_cast<std::size_t>(n) - 1]);
        return std::string(trimmed);
    }
    // Here the selector is an end text. The result keeps cutText but not the selector: "id=7;x"
    // with "id=" and ";" gives "id=7".
    const std::size_t at = FindText(value, cutText);
    if (cutSelector.empty()) return std::string(at == std::string_view::npos ? value : value.substr(at));
    if (at == std::string_view::npos) return {};
    const std::size_t end = FindText(value, cutSelector, at);
    if (end == std::string_view::npos) return {};
    return std::string(value.substr(at, end - at));
}

std::string ExtractField(std::string_view page, std::string_view listSeparator, std::string_view startMark,
                         std::string_view endMark, std::string_view cutText, std::string_view cutSelector) {
    if (!startMark.empty() && endMark.empty() && cutText.empty() && cutSelector.empty()) return std::string(startMark);
    if (page.empty() || startMark.empty()) return {};
    const std::size_t start = FindText(page, startMark);
    if (start == std::string_view::npos) return {};
    const std::size_t from = start + startMark.size();
    const std::size_t end = FindText(page, endMark, from);
    if (end == std::string_view::npos) return {};
    const std::string_view text = trimAsciiSpace(page.substr(from, end - from));

    if (listSeparator.empty()) return std::string(trimAsciiSpace(CutValue(text, cutText, cutSelector)));

    // The bracket belongs to the piece: "f(1),f(2)" split by ")," gives "f(1)$f(2)".
    const int keep = (CharCount(listSeparator) > 1 && listSeparator.front() == ')') ? 1 : -1;
    CTokenReader reader{std::string(text)};
    std::string pieces;
    // An empty token ends the list, even between two adjacent separators.
    for (std::string token; !(token = reader.Next(listSeparator, keep)).empty();) {
        pieces += trimAsciiSpace(CutValue(token, cutText, cutSelector));
        pieces += '$';
    }
    // Every token adds at least a '$', so this is empty only when the first token was.
    if (pieces.empty()) return std::string(text);
    pieces.pop_back();
    return std::string(trimAsciiSpace(pieces));
}

}  // namespace velt::nolk
