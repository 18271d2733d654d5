#pragma once
// Messages understood by the helper program win_test_window.

#include "platform/win/MessageTypes.h"

namespace velt::win::test {

inline constexpr UINT kAdd = 0x0500 + 1;       // returns wParam + lParam
inline constexpr UINT kRemember = 0x0500 + 2;  // keeps lParam, prints "remembered <lParam>"
inline constexpr UINT kRecall = 0x0500 + 3;    // returns what was kept
inline constexpr UINT kBlock = 0x0500 + 4;     // keeps lParam, prints "blocking", waits for a line on stdin, returns 7
inline constexpr UINT kHang = 0x0500 + 5;      // prints "hanging" and never returns
inline constexpr UINT kQuit = 0x0500 + 6;      // ends the program after answering 99
inline constexpr UINT kUnregister = 0x0500 + 7;  // unregisters its class from inside the procedure, returns 5

}  // namespace velt::win::test
