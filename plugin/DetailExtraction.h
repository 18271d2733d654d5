#pragma once
// Cutting one field out of a detail page by one rule item: the text between a
// start and an end marker, optionally read as a list, each piece cut down by
// a cut text and a cut selector. Texts are UTF-8; every search works on whole
// characters and "trim" removes the six ASCII white-space characters at both
// ends. Nothing here fails: a miss gives the empty value.

#include <cstdint>
#include <string>
#include <string_view>

namespace velt::nolk {

// The value of a field:
// - a start marker with the other four texts empty is a constant: the value is
//   the start marker itself, whatever the page;
// - otherwise the text after the first start marker up to the next end marker
//   (empty when either is missing; an empty end marker ends the text at once),
//   trimmed;
// - without a list separator, that text cut by CutValue and trimmed;
// - with one, the text read as a list (CTokenReader; the separator's first
//   character is kept when the separator is longer than one character and
//   starts with ")"), up to the first empty token; each token cut and trimmed,
//   the pieces joined with "$"; when the first token is already empty, the
//   trimmed text uncut.
std::string ExtractField(std::string_view page, std::string_view listSeparator, std::string_view startMark,
                         std::string_view endMark, std::string_view cutText, std::string_view cutSelector);

// Cuts a value:
// - empty cut text: the value unchanged;
// - a selector that is a positive number n: the value trimmed and split at
//   every character that occurs in the cut text (runs give no empty tokens);
//   the n-th token (untrimmed), or the whole trimmed value when there are
//   fewer;
// - an empty selector: from the first occurrence of the cut text to the end,
//   or the value unchanged when it does not occur;
// - any other selector ("0" too) is an end text: from the first occurrence of
//   the cut text up to the next occurrence of the selector at or after it;
//   empty when either is missing.
std::string CutValue(std::string_view value, std::string_view cutText, std::string_view cutSelector);

// The selector's number when every character is an ASCII digit (the empty
// selector gives 0; a number beyond the 32-bit range gives the largest); -1
// otherwise.
std::int32_t SelectorCount(std::string_view cutSelector);

}  // namespace velt::nolk
