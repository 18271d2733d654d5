/*
 * Stores a colour with each list item and paints the item from it. AddItem puts the colour under
 * the item's user role, and GetItemData reads it back. The delegate installed by the constructor
 * sends Qt's paint calls to DrawItem and takes the item height from MeasureItem, so the look and
 * height of items are decided in the list class.
 */
#include "main/views/CColorListBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>

namespace {

constexpr int kColourRole = Qt::UserRole;

// Hands the list's drawing and measuring to the list itself.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's QObject parent, so the delegate is deleted with it and
    // m_list is not owned here.
    explicit ColorItemDelegate(CColorListBox* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list->DrawItem(painter, option, index.isValid() ? index.row() : -1);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_list->MeasureItem()};
    }

private:
    CColorListBox* m_list;
};

}  // namespace

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ColorItemDelegate(this));
    // Lets the view reuse one measured size for all items. The height allows this because
    // MeasureItem does not depend on the item.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Red sits in the lowest byte, so 0x000000FF gives QColor(255, 0, 0). The top byte is ignored.
QColor CColorListBox::ToColor(std::uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

std::uint32_t CColorListBox::Inverse(std::uint32_t colour) {
    // Flips the three colour bytes and keeps the top one: red 0x000000FF becomes cyan 0x00FFFF00.
    return (colour & 0xFF000000u) | (~colour & 0x00FFFFFFu);
}

int CColorListBox::AddItem(const QString& text, std::uint32_t colour) {
    if (count() == INT_MAX) return LB_ERRSPACE;
    auto* item = new QListWidgetItem(text);
    item->setData(kColourRole, QVariant::fromValue(quint32(colour)));
    // The colour is stored before the item joins the list, which owns the item from here on.
    addItem(item);
    return row(item);
}

std::uint32_t CColorListBox::GetItemData(int index) const {
    const QListWidgetItem* it = item(index);
    // Since 0 is also a valid stored colour, the result alone does not reveal a bad index.
    return it ? it->data(kColourRole).value<quint32>() : 0;
}

int CColorListBox::MeasureItem() const {
    // With an indicator of 13 pixels and a font height of 18, items are 18 high.
    return std::max(style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this), fontMetrics().height());
}

void CColorListBox::DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int index) const {
    if (index < 0 || index >= count()) return;
    const std::uint32_t c = GetItemData(index);
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    const QPalette& pal = option.palette;

    // The view uses the same painter for its other items, so the pen and font set below must be
    // undone by restore().
    painter->save();
    painter->fillRect(option.rect, selected ? ToColor(c) : pal.color(QPalette::Active, QPalette::Base));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = selected ? ToColor(c) : pal.color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }

    QColor textColour;
    // In both branches selection is tested before the disabled state, so a selected item in a
    // disabled list keeps its selected colours.
    if (c == 0) {
        if (selected)
            textColour = pal.color(QPalette::Active, QPalette::HighlightedText);
        else if (!enabled)
            textColour = pal.color(QPalette::Disabled, QPalette::Text);
        else
            textColour = pal.color(QPalette::Active, QPalette::Text);
    } else {
        if (selected)
            textColour = ToColor(Inverse(c));
        else if (!enabled)
            textColour = pal.color(QPalette::Disabled, QPalette::Text);
        else
            textColour = ToColor(c);
    }
    painter->setPen(textColour);
    painter->setFont(option.font);
    // One line, centred in the item's height, from its left edge.
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                      item(index)->text());
    painter->restore();
}
