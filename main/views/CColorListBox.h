#pragma once
// A list whose every item carries its own text colour: the citation view
// lists a patent whose state is 0 in red and every other one in the list's
// ordinary colours. Each item holds its text and one colour, a Windows
// colour value 0x00BBGGRR; 0 stands for the system's list colours, not for
// black. It knows nothing of patents or charts.
//
// Drawing of one item (DrawItem):
//   selected        a bar of the item's colour (black for colour 0), the text
//                   in the colour's inverse (the highlight-text colour for 0);
//                   a red item thus shows a red bar with cyan text
//   not selected    the window colour, the text in the item's colour (the
//                   window-text colour for 0); a disabled list shows every
//                   unselected item in the grey-text colour
//   focus           the focus frame over the item
// Every item has the same height (MeasureItem). UI thread only.

#include <QListWidget>

#include <cstdint>

class QPainter;
class QStyleOptionViewItem;

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    // The list box's error answers.
    static constexpr int LB_ERR = -1;
    static constexpr int LB_ERRSPACE = -2;

    explicit CColorListBox(QWidget* parent = nullptr);

    // Adds the text at the end with its colour; returns its index, or
    // LB_ERRSPACE (no colour stored) when the list cannot take more items.
    int AddItem(const QString& text, std::uint32_t colour);
    // The item's colour (0 for an index outside the list).
    std::uint32_t GetItemData(int index) const;

    // Draws item `index` into option.rect as described above; a negative
    // index (an empty list given the focus) draws nothing.
    void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int index) const;
    // The height of every item: that of a menu check mark, and never less
    // than a line of the list's font, so Korean text stays whole.
    int MeasureItem() const;

    // A Windows colour value as a colour, and its inverse (each of red,
    // green and blue replaced by 255 minus its value).
    static QColor ToColor(std::uint32_t colour);
    static std::uint32_t Inverse(std::uint32_t colour);
};
