#pragma once
#include "platform/forms/Control.h"

#include <QString>

class QLineEdit;
class QTextEdit;

namespace velt::forms {

// A text box, single-line or multi-line.
//
// Text is kept exactly as set: code that sets a text reads the same text
// back. In a multi-line box line breaks read as CR LF (Enter types CR LF);
// CR, LF and CR LF set from code all show as a break and read back as set.
// SelStart and SelLength count characters of Text (CR LF counts two).
//
// Events, in the order of the original runtime:
//  - Change fires on every change of the text: typing, pasting, deleting,
//    and setting Text or SelText from code (not when the text set equals the
//    current text).
//  - GotFocus/LostFocus, KeyDown, KeyPress (see Control.h). KeyPress fires
//    also while the box is Locked.
//
// MaxLength (0: no limit) limits what the user types into a single-line box,
// counted in characters; text set from code is never cut. Locked makes the
// box read-only; Enabled = false greys it out.
class TextBox : public Control<QWidget> {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    std::string Text() const;
    void setText(const std::string& text);

    bool Locked() const { return m_locked; }
    void setLocked(bool locked);
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    // Multi-line boxes get a vertical scroll bar (ScrollBars = vbVertical)
    // unless ScrollBars says otherwise; without a horizontal scroll bar lines
    // wrap at word boundaries.
    bool MultiLine() const { return m_multi != nullptr; }
    void setMultiLine(bool multiLine);
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int scrollBars);
    // vbLeftJustify (default), vbRightJustify or vbCenter; a single-line box
    // shows its text centred in the box's height.
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);

    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    std::string SelText() const;
    void setSelText(const std::string& text);

    // The editing widget inside the box (for focus checks in tests).
    QWidget* editor() const;

signals:
    void Change();
    void GotFocus();
    void LostFocus();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);

protected:
    void vbGotFocus() override { emit GotFocus(); }
    void vbLostFocus() override { emit LostFocus(); }
    void vbKeyDown(int& keyCode, int shift) override { emit KeyDown(keyCode, shift); }
    void vbKeyPress(int& keyAscii) override { emit KeyPress(keyAscii); }
    void vbTypeCharacter(int keyAscii) override;
    void applyBackColor(const QColor& color) override;
    void applyForeColor(const QColor& color) override;

private:
    void buildEditor(bool multiLine);
    void applyScrollBars();
    void applyAlignment();
    // Shows m_text in the editor without raising Change.
    void showText();
    // The editor's text changed: take it over and raise Change if it differs.
    void takeEditorText();
    // Replaces the text from code and raises Change when it differs.
    void replaceText(const QString& text, int caret);
    int toDisplay(int position) const;
    int fromDisplay(int position) const;

    QLineEdit* m_line = nullptr;
    QTextEdit* m_multi = nullptr;  // plain text only
    QString m_text;
    bool m_showing = false;
    bool m_locked = false;
    int m_maxLength = 0;
    int m_scrollBars = vbSBNone;
    int m_alignment = vbLeftJustify;
    QColor m_back;
    QColor m_fore;
    bool m_backSet = false;
    bool m_foreSet = false;
};

}  // namespace velt::forms
