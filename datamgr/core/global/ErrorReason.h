#pragma once
// The reason of a failure as a user reads it in a message box: a Korean
// sentence, then on a line of its own the technical text (the database's or
// a reader's own words) in parentheses. Any thread; shows nothing.

#include <exception>
#include <string>
#include <string_view>

namespace velt::mgr {

// For an exception caught around database or file work. A text that is
// Korean already (the readers of other files say why in Korean) stays as it
// is; the database's errors are told by their kind ("no such table: X" as a
// missing table X); anything else gets a general sentence.
std::string ErrorReason(const std::exception& e);

// The same for a reason kept as text (a merge's or a reader's outcome).
std::string ErrorReason(std::string_view technical);

}  // namespace velt::mgr
