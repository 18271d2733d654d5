#pragma once
#include <cstddef>
#include <string_view>

namespace velt::text {

// Lengths as code page 949 counts them. Texts that rules measure or cut by
// bytes were measured in CP949, where an ASCII character takes one byte and a
// Hangul syllable or any other character two. The programs keep text in UTF-8,
// so those rules count this width instead, and keep the lengths they meant for
// Korean texts.
//
// Width: 1 for each ASCII character (U+0000 to U+007F), 2 for each other
// character, whether or not CP949 can hold it. Each byte of malformed UTF-8
// counts as a character of its own, of width 2.

// The width of the whole text.
std::size_t cp949Width(std::string_view utf8);

// The longest start of `utf8` whose width is at most `maxWidth`. A character
// that does not fit whole is left out, so a cut never splits a character: a
// Hangul syllable at an odd limit stays out, and the result may be one short
// of the limit.
std::string_view cutToCp949Width(std::string_view utf8, std::size_t maxWidth);

}  // namespace velt::text
