/*
 * Translates Qt's keys, modifiers and mouse buttons into the numbers form handlers compare
 * against. The functions keep no state, and 0 means there is nothing to report. Key codes name the
 * key and character codes name what it types, so the two can differ for one press: Delete has key
 * code 46 but no character, while 46 as a character is the full stop.
 */
#include "platform/forms/VbKeys.h"

#include <QKeyEvent>

namespace velt::forms {

int vbKeyCode(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same numbers
    // Keypad 5 gives 96 + 5 = 101, the 5 of the main row 53.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    // Relies on Qt numbering the function keys without gaps: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Backtab; the Shift itself shows up in vbShiftState.
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Clear:
            return 12;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Hangul:
            return 21;
        case Qt::Key_Hangul_Hanja:
            return 25;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Print:
            return 44;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Meta:
            return 91;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_NumLock:
            return 144;
        case Qt::Key_ScrollLock:
            return 145;
        // Shifted digits keep the digit's key code.
        case Qt::Key_ParenRight:
            // Qt names a key by the character it produces, so these cases follow the US layout,
            // where the closing parenthesis is Shift+0.
            return '0';
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_Asterisk:
            // The keypad star is a key of its own, while the other star is Shift+8.
            return keypad ? 106 : '8';
        case Qt::Key_Plus:
            // Off the keypad, plus shares its key with the equals sign, hence 187 for both.
            return keypad ? 107 : 187;
        case Qt::Key_Minus:
            return keypad ? 109 : 189;
        case Qt::Key_Period:
            return keypad ? 110 : 190;
        case Qt::Key_Slash:
            return keypad ? 111 : 191;
        // Both characters of one key lead to the same code, whether or not Shift is held.
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return 186;
        case Qt::Key_Equal:
            return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return 188;
        case Qt::Key_Underscore:
            return 189;
        case Qt::Key_Greater:
            return 190;
        case Qt::Key_Question:
            return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 221;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return 222;
        default:
            return 0;
    }
}

// The bits add up, so Shift with Alt gives 1 + 4 = 5; other modifiers, such as the keypad flag,
// are left out.
int vbShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) shift |= 1;
    if (modifiers.testFlag(Qt::ControlModifier)) shift |= 2;
    if (modifiers.testFlag(Qt::AltModifier)) shift |= 4;
    return shift;
}

int vbKeyAscii(const QKeyEvent& event) {
    const int key = event.key();
    // These keys are settled before modifiers and text are looked at, so Ctrl+Enter still gives 13
    // and Tab gives 0 although its text is not empty.
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return 0;
        default:
            break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl with Alt is let through because AltGr can arrive as that pair, and it types ordinary
    // characters.
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)) {
        // Ctrl+C gives 67 - 65 + 1 = 3; Ctrl with a digit or sign gives 0.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
        return 0;
    }
    const QString text = event.text();
    if (text.isEmpty()) return 0;
    // Converting to UCS-4 first joins a surrogate pair into one code point. Only the first code
    // point of the text is reported.
    const char32_t code = text.toUcs4().value(0);
    // Drops the remaining control characters and DEL, which count as no character.
    if (code < 32 || code == 127) return 0;
    return static_cast<int>(code);
}

int vbMouseButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace velt::forms
