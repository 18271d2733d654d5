#pragma once
#include <Qt>

namespace velt::grid {

// Key codes and shift states as the form handlers expect them in KeyDown and
// MouseDown: the virtual key numbers of the original platform (Enter 13,
// Ctrl 17, Delete 46, 'A'..'Z' 65..90, ...) and the shift mask (1 Shift,
// 2 Ctrl, 4 Alt). Handlers compare against these numbers, so the mapping
// must stay exact.

// The key code of a Qt key, or 0 for a key that has no code there.
// `modifiers` tells keypad keys from the main block (keypad '0' is 96).
int vbKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// 1 Shift + 2 Ctrl + 4 Alt.
int vbShiftState(Qt::KeyboardModifiers modifiers);

// 1 left, 2 right, 4 middle; 0 for other buttons.
int vbMouseButton(Qt::MouseButton button);

}  // namespace velt::grid
