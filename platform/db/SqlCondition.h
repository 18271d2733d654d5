#pragma once
#include <string_view>

namespace velt::db {

// True when `text` can stand as one expression inside parentheses in a
// statement: it is not blank, its parentheses balance without ever closing
// one it did not open, its quoted texts and names ('...', "...", `...`,
// [...]) are closed, and outside them it holds no ";" and no comment ("--",
// "/*"). So "(" text ")" cannot end early, run on into the rest of the
// statement or hide it. Only the text's form is checked; preparing the
// statement tells whether it is a valid expression.
bool isOneExpression(std::string_view text);

}  // namespace velt::db
