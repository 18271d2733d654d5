#pragma once
// Three small text helpers of the search engine's text replacement. Lengths
// and positions are code-page-949 widths (an ASCII character 1, any other
// character 2), as the site rules count them; a cut never splits a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::agent {

// The text with its ASCII letters upper-cased; every other character stays.
std::string MakeUpperCopy(std::string_view text);

// The start of the text of width at most `n` (the whole text when it is
// narrower). A character that does not fit whole stays out.
std::string LeftOf(std::string_view text, std::size_t n);

// The rest of the text after LeftOf(text, n): LeftOf and MidOf of one `n`
// always join to the whole text. Empty when `n` is at or past its width.
std::string MidOf(std::string_view text, std::size_t n);

}  // namespace velt::agent
