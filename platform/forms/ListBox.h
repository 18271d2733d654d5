#pragma once
#include "platform/forms/Control.h"

#include <QListWidget>

namespace velt::forms {

// A list box, plain (Style vbListBoxStandard) or with a check box on every
// entry (vbListBoxCheckbox). Indexes count from 0; ListIndex -1 means no
// current entry.
//
// Selected(i) is the entry's mark: its check box in a check-box list, its
// selection in a plain list (for MultiSelect lists any number of entries).
//
// Events:
//  - Click: the current entry changed by the user (mouse or keys) or by
//    setting ListIndex from code to another entry; a click on the current
//    entry fires it too. Setting Selected in a plain single-select list
//    sets ListIndex and fires it the same way.
//  - ItemCheck(Item): an entry's check box changed, by the user or by
//    setting Selected from code (only when the mark changes).
//  - DblClick, GotFocus, LostFocus, KeyDown, KeyPress.
// AddItem, RemoveItem and Clear fire nothing. Removing the current entry
// leaves no current entry.
//
// An entry too wide for the list is drawn cut with "…"; resting the
// pointer on it shows its whole text in a tooltip (CutEntryText).
//
// Errors: reading List out of range gives the empty text; writing List,
// reading or writing ItemData or Selected out of range throws FormsError
// 381; AddItem or RemoveItem at a bad index 5; ListIndex out of -1..count-1
// 380.
class ListBox : public Control<QListWidget> {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr, int style = vbListBoxStandard);

    int Style() const { return m_style; }
    void setStyle(int style);
    // vbMultiSelectNone, vbMultiSelectSimple, vbMultiSelectExtended (plain lists).
    int MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(int multiSelect);

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    std::string List(int index) const;
    void setList(int index, const std::string& text);
    int ListCount() const { return count(); }
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    bool Selected(int index) const;
    void setSelected(int index, bool selected);
    long ItemData(int index) const;
    void setItemData(int index, long data);
    // Index of the entry added last.
    int NewIndex() const { return m_newIndex; }
    // Number of marked entries.
    int SelCount() const;
    // Text of the current entry.
    std::string Text() const;
    // The whole text of the entry at `pos` (viewport coordinates) when the
    // list draws it cut; empty for an entry shown whole or no entry.
    QString CutEntryText(const QPoint& pos) const;
    // Entries at least `pixels` high, their text in the middle (0: as high
    // as the style makes them). A form whose font draws its letters over its
    // whole line spacing gives its lists lettersLineHeight(font()).
    void setLineHeight(int pixels);
    int LineHeight() const { return m_lineHeight; }

signals:
    void Click();
    void DblClick();
    void ItemCheck(int Item);
    void GotFocus();
    void LostFocus();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);

protected:
    void vbGotFocus() override { emit GotFocus(); }
    void vbLostFocus() override { emit LostFocus(); }
    void vbKeyDown(int& keyCode, int shift) override { emit KeyDown(keyCode, shift); }
    void vbKeyPress(int& keyAscii) override { emit KeyPress(keyAscii); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QListWidgetItem* itemAt(int index, int errorNumber) const;
    void prepareItem(QListWidgetItem* item) const;
    void applySelectionMode();

    int m_style = vbListBoxStandard;
    int m_multiSelect = vbMultiSelectNone;
    int m_newIndex = -1;
    int m_quiet = 0;  // > 0 while code changes the list: Qt's signals are not events
    int m_rowAtPress = -1;
    bool m_doubleClicked = false;
    int m_lineHeight = 0;
};

}  // namespace velt::forms
