#pragma once
#include <Qt>

class QKeyEvent;

namespace velt::forms {

// Key codes and shift states as form handlers expect them in KeyDown and
// KeyPress: the virtual key numbers of the original platform (Enter 13,
// Ctrl 17, Delete 46, 'A'..'Z' 65..90, keypad '0' 96, F1 112, ...) and the
// shift mask (1 Shift, 2 Ctrl, 4 Alt). Handlers compare against these
// numbers, so the mapping must stay exact.

// The key code of a Qt key, or 0 for a key that has none.
int vbKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// 1 Shift + 2 Ctrl + 4 Alt.
int vbShiftState(Qt::KeyboardModifiers modifiers);

// The character code KeyPress reports for a key event, or 0 when the key
// types no character (arrows, Delete, function keys, Tab). Backspace is 8,
// Enter 13, Escape 27, Ctrl+A..Ctrl+Z are 1..26, other characters their
// Unicode code point.
int vbKeyAscii(const QKeyEvent& event);

// 1 left, 2 right, 4 middle; 0 for other buttons.
int vbMouseButton(Qt::MouseButton button);

}  // namespace velt::forms
