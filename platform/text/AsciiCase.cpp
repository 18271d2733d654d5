/*
 * Folds, compares and hashes text one byte at a time through the single-character asciiLower, so
 * that equality, order and hash agree on which keys are the same. The comparisons and the hash
 * work on the views directly; asciiLower and asciiUpper for whole texts return a changed copy.
 */
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <functional>

namespace velt::text {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

int compareIgnoreAsciiCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after all ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter sorts first: "ab" comes before "ABC".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t AsciiNoCaseHash::operator()(std::string_view text) const {
    // FNV-1a over the folded bytes: equal keys under AsciiNoCaseEqual hash alike.
    std::size_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(asciiLower(c));
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace velt::text
