#pragma once
// How the value program reads and writes the numbers of its boxes: scores,
// weights, group scores, the total and its ratio. Numbers live in the boxes
// as texts; a computation reads them, and its results go back as texts by
// one rule, so that what is shown, saved and restored is the same text.

#include "platform/db/Variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace velt::value {

// A number as typed into a score or weight box: blanks around it, an
// optional sign, digits with at most one decimal point ("." as in the Korean
// number settings), at least one digit, an optional exponent (E or e, an
// optional sign, digits). Group separators and a decimal comma are refused
// rather than guessed at ("1,5" could be 1.5 or 15), and so is any value
// that is not finite. Nothing for the empty text.
std::optional<double> readNumber(std::string_view text);

// The text of a number: at most 15 significant digits, no trailing zeros, a
// zero before the point below 1 ("0.5"), a minus sign for negative values
// ("-0.25"), the exponent form only for very large or small magnitudes.
std::string numberText(double value);

// Two decimal places: the number times 100 rounded to the nearest whole
// number, an exact half to the even one, divided by 100 (1.625 -> 1.62,
// 1.875 -> 1.88).
double roundTwoPlaces(double value);

// A quotient "formed through text": written with 15 significant digits,
// read back, then rounded to two places, so that it rounds as the shown
// digits do.
double roundThroughText(double value);

// The caption of the ratio label for a total: "(" + the total as a
// percentage of the full score, rounded to two places + "%)": 2.87 gives
// "(57.4%)", 5 gives "(100%)".
std::string ratioText(double total);

// The score check of the score boxes: the empty text and every number up to
// 5 pass (0, fractions and negative numbers among them); a number above 5 or
// a text that is no number is refused.
bool scoreTextAcceptable(std::string_view text);

// The value to store for a text field: Null for Empty, Null or the empty
// text; otherwise the text without leading and trailing blanks, so that a
// text of blanks only is stored as the empty text. Quotes stay as typed:
// the value is bound, never spliced into a statement.
velt::db::Variant SqlQuoteValue(const velt::db::Variant& value);

// The default when the value is the empty text; otherwise the value itself
// (a Null stays Null, a blank stays a blank).
velt::db::Variant EmptyToDefault(const velt::db::Variant& value, const velt::db::Variant& defaultValue);

// The text of a stored number as the boxes show it: "4" for 4 or 4.0, "4.5",
// the empty text for Null or Empty; a stored text stays as it is.
std::string storedNumberText(const velt::db::Variant& value);

}  // namespace velt::value
