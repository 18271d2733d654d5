/*
 * Converts text between code pages, narrows full-width characters, codes and decodes URL text and
 * cuts out the part between two marks. The methods keep no state between calls. The forms that
 * write to a caller's buffer shorten the result to fit, always end it with a NUL and return the
 * length without it.
 */
#include "agent/engine/CMultiLangConv.h"

#include "platform/text/Convert.h"
#include "platform/text/UrlCoding.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace velt::agent {

namespace {

// The code pages the agent converts, in the order the listing shows them.
constexpr int kCodePages[] = {949, 51949, 932, 51932, 65001, 1200};

}  // namespace

// A code page unknown to the library gives an empty text, which looks the same as the result of an
// empty input.
std::string CMultiLangConv::Convert(std::string_view text, int from, int to) const {
    const std::optional<text::Encoding> source = text::encodingFromCodePage(from);
    const std::optional<text::Encoding> target = text::encodingFromCodePage(to);
    if (!source || !target) return {};
    return text::convert(text, *source, *target, text::OnError::Replace);
}

std::string CMultiLangConv::FullToHalf(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const text::Utf8Step step = text::readUtf8(text, pos);
        if (step.status == text::Utf8Step::Status::Ok) {
            const char32_t c = step.codePoint;
            // Each range is contiguous, so the offset from its first character carries over:
            // U+FF15 is 5 past U+FF10 and becomes '5'.
            if (c >= U'\uFF10' && c <= U'\uFF19') {
                out += static_cast<char>('0' + (c - U'\uFF10'));
                pos += step.length;
                continue;
            }
            if (c >= U'\uFF21' && c <= U'\uFF3A') {
                out += static_cast<char>('A' + (c - U'\uFF21'));
                pos += step.length;
                continue;
            }
        }
        // Everything else is copied byte for byte, including malformed input and full-width small
        // letters. The loop ends only because each step is at least one byte long.
        out.append(text.substr(pos, step.length));
        pos += step.length;
    }
    return out;
}

int CMultiLangConv::UrlEncode(std::string_view source, char* target, int size) const {
    if (target == nullptr || size < 1) return 0;
    // A NUL ends the source, as it ends a C text.
    source = source.substr(0, std::min(source.size(), source.find('\0')));
    // One byte is held back for the closing NUL.
    std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t written = 0;
    for (char c : source) {
        // Coded one byte at a time so that the buffer never ends inside an escape: with 2 bytes of
        // room left, a piece of 3 is dropped whole and the loop stops.
        const std::string piece = text::urlEncode(std::string_view(&c, 1));
        if (piece.size() > room) break;
        std::memcpy(target + written, piece.data(), piece.size());
        written += piece.size();
        room -= piece.size();
    }
    target[written] = '\0';
    return static_cast<int>(written);
}

std::string CMultiLangConv::UrlEncode(std::string_view utf8, text::Encoding codePage) const {
    return text::urlEncode(utf8, codePage, {}, text::OnError::Replace);
}

std::string CMultiLangConv::ListCodePages() {
    std::string out;
    for (int number : kCodePages) {
        // Dereferenced unchecked, so every number in kCodePages must be one that
        // encodingFromCodePage knows.
        out += text::encodingName(*text::encodingFromCodePage(number));
        out += " : ";
        out += std::to_string(number);
        out += '\n';
    }
    return out;
}

int UrlDecode(std::string_view source, char* target, int size) {
    if (target == nullptr || size < 1) return 0;
    source = source.substr(0, std::min(source.size(), source.find('\0')));
    const std::string decoded = text::urlDecode(source);
    // The cut is made after decoding, so size limits the decoded bytes: "hello" with size 4 gives
    // "hel" and returns 3.
    const std::size_t written = std::min(decoded.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(target, decoded.data(), written);
    target[written] = '\0';
    return static_cast<int>(written);
}

std::string UrlDecode(std::string_view source) {
    return text::urlDecode(source);
}

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
    const std::size_t from = text.find(start);
    if (from == std::string_view::npos) return {};
    const std::size_t begin = from + start.size();
    // The search starts behind the start mark, so both marks may be the same text. In "a[b]c" with
    // "[" and "]", begin is 2 and to is 3, which gives "b". A missing mark gives an empty text, as
    // do two marks with nothing between them.
    const std::size_t to = text.find(end, begin);
    if (to == std::string_view::npos) return {};
    return std::string(text.substr(begin, to - begin));
}

}  // namespace velt::agent
