#pragma once
// Character positions in UTF-8 texts. The normalisation rules count and cut
// by characters (first four, last two, the fifth, ...); patent codes are
// ASCII, but a Korean or malformed item must never be cut inside a
// character. A malformed byte counts as one character of its own.

#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::intake {

// The text cut into its characters, in order.
std::vector<std::string_view> utf8Characters(std::string_view text);

// Characters [first, first + count) joined again (0-based, clipped).
std::string joinCharacters(const std::vector<std::string_view>& chars, std::size_t first,
                           std::size_t count = std::string::npos);

}  // namespace velt::mgr::intake
