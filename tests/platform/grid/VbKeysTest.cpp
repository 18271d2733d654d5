/*
 * Checks the translation of Qt key, modifier and mouse button values into the numbers the form
 * handlers expect. The functions are called directly with Qt constants, so no window or key event
 * is needed. Key codes depend on the key and its modifiers together, while shift state and mouse
 * buttons are small bit values.
 */
#include "platform/forms/VbKeys.h"

#include <gtest/gtest.h>

#include <vector>

using velt::forms::vbKeyCode;
using velt::forms::vbMouseButton;
using velt::forms::vbShiftState;

// The form handlers compare key codes with fixed numbers (Enter 13, Ctrl 17,
// Delete 46, V 86, ...), so every key they test must map exactly.
TEST(VbKeys, KeyCodes) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // The keypad modifier picks another range for the same Qt key: 9 gives 48 + 9 = 57 on the main
    // row but 96 + 9 = 105 on the keypad. Qt names a shifted key by its character, so the
    // exclamation mark must be led back to the digit 1, code 49. An asterisk is 56 with Shift and
    // 106 on the keypad. Keys without a code give 0.
    const std::vector<Case> cases = {
        {"Return", Qt::Key_Return, {}, 13},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
        {"Escape", Qt::Key_Escape, {}, 27},
        {"Delete", Qt::Key_Delete, {}, 46},
        {"Backspace", Qt::Key_Backspace, {}, 8},
        {"Ctrl itself", Qt::Key_Control, Qt::ControlModifier, 17},
        {"Shift itself", Qt::Key_Shift, Qt::ShiftModifier, 16},
        {"Alt itself", Qt::Key_Alt, Qt::AltModifier, 18},
        {"V with Ctrl", Qt::Key_V, Qt::ControlModifier, 86},
        {"C", Qt::Key_C, {}, 67},
        {"A", Qt::Key_A, {}, 65},
        {"Z", Qt::Key_Z, {}, 90},
        {"digit 0", Qt::Key_0, {}, 48},
        {"digit 9", Qt::Key_9, {}, 57},
        {"keypad 0", Qt::Key_0, Qt::KeypadModifier, 96},
        {"keypad 9", Qt::Key_9, Qt::KeypadModifier, 105},
        {"Left", Qt::Key_Left, {}, 37},
        {"Up", Qt::Key_Up, {}, 38},
        {"Right", Qt::Key_Right, {}, 39},
        {"Down", Qt::Key_Down, {}, 40},
        {"PageUp", Qt::Key_PageUp, {}, 33},
        {"PageDown", Qt::Key_PageDown, {}, 34},
        {"Home", Qt::Key_Home, {}, 36},
        {"End", Qt::Key_End, {}, 35},
        {"Insert", Qt::Key_Insert, {}, 45},
        {"Space", Qt::Key_Space, {}, 32},
        {"Tab", Qt::Key_Tab, {}, 9},
        {"F1", Qt::Key_F1, {}, 112},
        {"F12", Qt::Key_F12, {}, 123},
        {"Hangul", Qt::Key_Hangul, {}, 21},
        {"Hanja", Qt::Key_Hangul_Hanja, {}, 25},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 109},
        {"minus", Qt::Key_Minus, {}, 189},
        {"comma", Qt::Key_Comma, {}, 188},
        {"shifted 1 keeps the digit's code", Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {"shifted 8", Qt::Key_Asterisk, Qt::ShiftModifier, 56},
        {"keypad asterisk", Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {"colon is the semicolon key", Qt::Key_Colon, Qt::ShiftModifier, 186},
        {"a key without a code", Qt::Key_LaunchMail, {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vbKeyCode(c.key, c.modifiers), c.expected) << c.name;
}

TEST(VbKeys, ShiftStateAndMouseButtons) {
    EXPECT_EQ(vbShiftState({}), 0);
    EXPECT_EQ(vbShiftState(Qt::ShiftModifier), 1);
    EXPECT_EQ(vbShiftState(Qt::ControlModifier), 2);
    EXPECT_EQ(vbShiftState(Qt::AltModifier), 4);
    // Shift 1 and Ctrl 2 add up to 3; the keypad flag is not part of the state and must add
    // nothing.
    EXPECT_EQ(vbShiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);

    EXPECT_EQ(vbMouseButton(Qt::LeftButton), 1);
    EXPECT_EQ(vbMouseButton(Qt::RightButton), 2);
    EXPECT_EQ(vbMouseButton(Qt::MiddleButton), 4);
    // A button outside the three known ones gives 0 rather than a bit of its own.
    EXPECT_EQ(vbMouseButton(Qt::BackButton), 0);
}
