#pragma once
// Integer types of window messages, with the widths of a 64-bit Windows build
// so that a 16-bit id widened with its sign survives a round trip between
// programs unchanged.

#include <cstdint>
#include <functional>

namespace velt::win {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window procedure: called with the message number and its two parameters,
// returns the message result. Always called on the thread that registered
// the window class (the UI thread).
using WindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

}  // namespace velt::win
