/*
 * Cuts UTF-8 text into whole characters and joins a range of them again.
 */
#include "datamgr/core/intake/Utf8Chars.h"

#include "platform/text/Utf8.h"

namespace velt::mgr::intake {

std::vector<std::string_view> utf8Characters(std::string_view text) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> chars;
    chars.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const velt::text::Utf8Step step = velt::text::readUtf8(text, pos);
        chars.push_back(text.substr(pos, step.length));
        pos += step.length;
    }
    return chars;
}

std::string joinCharacters(const std::vector<std::string_view>& chars, std::size_t first, std::size_t count) {
    std::string out;
    // Comparing i - first with count avoids the overflow that first + count could have.
    for (std::size_t i = first; i < chars.size() && (count == std::string::npos || i - first < count); ++i)
        out += chars[i];
    return out;
}

}  // namespace velt::mgr::intake
