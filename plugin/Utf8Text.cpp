/*
 * Character-aware searching, counting, slicing and padding over UTF-8 bytes. CharLength and
 * IsCharBoundary decide where characters begin and end, and the other functions build on them.
 * Positions returned by FindText are byte offsets, while CharSlice and PadWithZeros take character
 * counts, so the two must not be mixed.
 */
#include "plugin/Utf8Text.h"

#include "platform/text/Utf8.h"

namespace velt::nolk {

namespace {
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::size_t CharLength(std::string_view text, std::size_t pos) {
    const velt::text::Utf8Step step = velt::text::readUtf8(text, pos);
    // An invalid byte still counts as 1, so loops that advance by this length make progress on any
    // input.
    return step.status == velt::text::Utf8Step::Status::Ok ? step.length : 1;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
    if (pos == 0 || pos >= text.size() || !IsContinuation(text[pos])) return true;
    // A continuation byte is inside a character only when a valid sequence
    // that starts at most three bytes before it covers it.
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        const std::size_t lead = pos - back;
        if (IsContinuation(text[lead])) continue;
        const velt::text::Utf8Step step = velt::text::readUtf8(text, lead);
        // For the three bytes of "년" at offset 0, position 2 finds its lead byte two steps back; 0
        // + 3 is greater than 2, so the position is inside the character.
        return !(step.status == velt::text::Utf8Step::Status::Ok && lead + step.length > pos);
    }
    return true;
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    // After a rejected hit the search resumes one byte later, not a needle's length later, since a
    // proper match may overlap the rejected one.
    for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        if (IsCharBoundary(text, at) && IsCharBoundary(text, at + needle.size())) return at;
    }
    return std::string_view::npos;
}

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) ++count;
    return count;
}

std::string_view CharSlice(std::string_view text, std::size_t first, std::size_t count) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < first && begin < text.size(); ++i) begin += CharLength(text, begin);
    std::size_t end = begin;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) end += CharLength(text, end);
    return text.substr(begin, end - begin);
}

std::string PadWithZeros(std::string_view text, std::size_t width) {
    const std::size_t count = CharCount(text);
    std::string padded(count < width ? width - count : 0, '0');
    padded += text;
    return padded;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t pos = 0;
    // The search continues behind the match and does not look at inserted text again, so four
    // blanks with "  " replaced by " " leave two. An empty search text would never advance.
    for (std::size_t hit; (hit = FindText(text, what, pos)) != std::string_view::npos; pos = hit + what.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(with);
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace velt::nolk
