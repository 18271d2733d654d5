#pragma once
// Text helpers of the data manager that need no database: VB's blank-only
// Trim, half-to-even rounding, the reading of a typed number, the splitters of
// multi-valued fields and the cutting of a typed filter criterion.
//
// Texts are UTF-8. The separators are ASCII, so a split never cuts a
// character. Positions are 1-based byte positions; for ASCII text they are the
// character positions.

#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr {

// The splitters write at most this many items.
inline constexpr int kMaxSplitItems = 99;
// TokenizeQuery writes at most this many entries (99 operands, 98 operators;
// the longest possible result of 99 words).
inline constexpr int kMaxQueryTokens = 199;

// Removes leading and trailing blanks (the space character only; tabs and
// line breaks stay), as VB's Trim does.
std::string vbTrim(std::string_view text);

// Nearest integer, halves to the even one (VB's CLng, CInt and Round).
double roundHalfEven(double value);

// Number of characters (code points) of a UTF-8 text.
std::size_t utf8Length(std::string_view text);

// Reads a typed number as VB's IsNumeric does for the texts a user types:
// blanks around it, an optional sign, digits with group separators (","),
// an optional decimal point and fraction, an optional exponent (E or D with
// an optional sign). At least one digit. Gives false for anything else,
// the empty text included.
bool readTypedNumber(std::string_view text, double& value);

// One splitter, four separators: see SplitByBar in Global.h. Writes the items
// into `items` from index 0 (growing the vector when it is shorter; entries
// beyond the items written keep what they held) and returns the count.
// A blank text gives 0 and leaves `items` untouched.
int splitItems(std::vector<std::string>& items, std::string_view text, char separator);

// 1-based character position of the last blank or comma, 0 when there is
// none.
int LastSeparatorPos(std::string_view text);

// Cuts a typed criterion into operands and the operators AND, OR and NOT:
// the entries alternate operand, operator, ..., operand. `count` is 0 for a
// blank text. Entries are written from index 0 as the splitters do.
void TokenizeQuery(std::vector<std::string>& tokens, std::string_view text, int& count);

}  // namespace velt::mgr
