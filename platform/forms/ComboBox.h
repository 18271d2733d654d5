#pragma once
#include "platform/forms/Control.h"

#include <QComboBox>

namespace velt::forms {

// A combo box: a drop-down combo with an edit field (Style vbComboDropdown,
// the default) or a drop-down list (vbComboDropdownList). Indexes count from
// 0; ListIndex -1 means no entry chosen.
//
// The edit field and the choice are kept apart: choosing an entry (by the
// user or by ListIndex) puts its text into the field; typing into the field
// or setting Text leaves no entry chosen (ListIndex -1).
//
// Events:
//  - Click: the user chose an entry from the list (mouse or arrow keys), or
//    code set ListIndex to another value (-1 included).
//  - Change: the text of the edit field changed by typing or by setting
//    Text; choosing an entry fires Click only.
//  - GotFocus, LostFocus, KeyDown, KeyPress.
// AddItem, RemoveItem and Clear fire nothing; Clear also empties the text.
//
// Errors as ListBox. Setting Text of a drop-down list chooses the entry with
// that text (Click) and throws FormsError 383 when there is none.
class ComboBox : public Control<QComboBox> {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr, int style = vbComboDropdown);

    int Style() const { return m_style; }
    void setStyle(int style);

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    std::string List(int index) const;
    void setList(int index, const std::string& text);
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);
    long ItemData(int index) const;
    void setItemData(int index, long data);
    int NewIndex() const { return m_newIndex; }
    std::string Text() const;
    void setText(const std::string& text);

signals:
    void Click();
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

private:
    void checkIndex(int index, int errorNumber) const;
    void setupEditor();
    // Qt makes the first entry current when one is added to an empty list;
    // form code expects the choice unchanged.
    void keepChoice(int index, const QString& text);

    int m_style = vbComboDropdown;
    int m_newIndex = -1;
    int m_quiet = 0;
};

}  // namespace velt::forms
