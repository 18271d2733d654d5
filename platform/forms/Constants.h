#pragma once
// The numbers that form code passes to and gets back from the forms runtime,
// with the names and values the form code was written against.

namespace velt::forms {

// "Keep the current value" for the optional arguments of Move.
inline constexpr int kKeep = -2147483647 - 1;

// MsgBox: button sets (low 4 bits).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// MsgBox: icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// MsgBox: default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// MsgBox: modality (every box is modal to the application here).
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;
// MsgBox: answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Form.Show
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// UnloadMode of Form_QueryUnload.
inline constexpr int vbFormControlMenu = 0;  // the window's close box
inline constexpr int vbFormCode = 1;         // Unload from code
inline constexpr int vbAppWindows = 2;       // the session ends

// Form.BorderStyle
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;
inline constexpr int vbSizable = 2;
inline constexpr int vbFixedDialog = 3;

// MousePointer
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbCrosshair = 2;
inline constexpr int vbIbeam = 3;
inline constexpr int vbSizeAll = 15;
inline constexpr int vbHourglass = 11;
inline constexpr int vbArrowHourglass = 13;

// CheckBox.Value
inline constexpr int vbUnchecked = 0;
inline constexpr int vbChecked = 1;
inline constexpr int vbGrayed = 2;

// ListBox.Style and ListBox.MultiSelect
inline constexpr int vbListBoxStandard = 0;
inline constexpr int vbListBoxCheckbox = 1;
inline constexpr int vbMultiSelectNone = 0;
inline constexpr int vbMultiSelectSimple = 1;
inline constexpr int vbMultiSelectExtended = 2;

// ComboBox.Style
inline constexpr int vbComboDropdown = 0;      // edit field and list
inline constexpr int vbComboDropdownList = 2;  // list only

// TextBox.ScrollBars
inline constexpr int vbSBNone = 0;
inline constexpr int vbHorizontal = 1;
inline constexpr int vbVertical = 2;
inline constexpr int vbBoth = 3;

// Alignment of labels and text boxes
inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;

// Shift argument of KeyDown and MouseDown
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// Key codes of KeyDown (the letters and digits are their upper-case ASCII codes)
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyF1 = 112;

// ListView
inline constexpr int lvwReport = 3;
inline constexpr int lvwColumnLeft = 0;
inline constexpr int lvwColumnRight = 1;
inline constexpr int lvwColumnCenter = 2;

// CommonDialog.Flags (the ones honoured here)
inline constexpr int cdlOFNOverwritePrompt = 2;

// Colours are 0x00BBGGRR, as form code writes them; 0x800000nn names a
// colour of the desktop's scheme.
inline constexpr long vbBlack = 0x000000;
inline constexpr long vbRed = 0x0000FF;
inline constexpr long vbGreen = 0x00FF00;
inline constexpr long vbYellow = 0x00FFFF;
inline constexpr long vbBlue = 0xFF0000;
inline constexpr long vbWhite = 0xFFFFFF;
inline constexpr long vbButtonFace = 0x8000000FL;
inline constexpr long vbWindowBackground = 0x80000005L;
inline constexpr long vbWindowText = 0x80000008L;
inline constexpr long vbButtonText = 0x80000012L;

constexpr long RGB(int red, int green, int blue) {
    return static_cast<long>(red & 0xFF) | (static_cast<long>(green & 0xFF) << 8) |
           (static_cast<long>(blue & 0xFF) << 16);
}

}  // namespace velt::forms
