#pragma once
// Module DataHandler of the value program: the entry checks that its build
// of the record editor calls from the Change of the application-number box
// and of the four date boxes. The patterns are the data manager's
// (shared/EntryMasks.h); the messages are the program's own.
//
// Each returns the position from which the editor selects the box's text;
// flag comes back true when the character just typed was refused (the
// message shown, the character left in place). A "-" that the pattern asks
// for is appended with the caret after it.

#include <cstdint>

namespace velt::forms {
class TextBox;
}

namespace velt::value {

// "KR1999-1234567": refused -> "잘못 입력하셨습니다." and the example on a
// second line (information icon, the program's title).
std::int16_t CheckApplNumInput(velt::forms::TextBox& box, bool& flag);

// "2001-02-23", a real date: refused -> "잘못 입력하였습니다." (information
// icon, the program's title); an impossible whole date gives position 0.
std::int16_t CheckDateInput(velt::forms::TextBox& box, bool& flag);

}  // namespace velt::value
