#pragma once
// Character-wise text operations on UTF-8 for the detail-page parser: a match
// never starts or ends inside a character, and positions counted in
// characters. A byte that starts no valid UTF-8 character counts as a
// character of its own, so invalid input is handled, never misread.

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::nolk {

// The byte length of the character at `pos` (1 for an invalid byte).
std::size_t CharLength(std::string_view text, std::size_t pos);

// True when `pos` does not fall inside a character (0 and the end are
// boundaries).
bool IsCharBoundary(std::string_view text, std::size_t pos);

// The first occurrence of `needle` at or after byte `from` that starts and
// ends on character boundaries; npos when there is none. An empty needle
// matches at `from`.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0);

// The number of characters.
std::size_t CharCount(std::string_view text);

// `count` characters from character `first` (fewer at the end of the text).
std::string_view CharSlice(std::string_view text, std::size_t first, std::size_t count);

// The text with "0" put in front until it is `width` characters long.
std::string PadWithZeros(std::string_view text, std::size_t width);

// Replaces every occurrence of `what` (non-empty), left to right without
// overlap.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

}  // namespace velt::nolk
