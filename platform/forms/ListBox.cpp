/*
 * Turns a Qt list widget into a list control that reports user actions as Click, DblClick and
 * ItemCheck, with plain or check-box entries behind one interface. Qt's signals reach handlers
 * connected in the constructor, which drop them while m_quiet is above zero and otherwise pass
 * them on through runUserHandler. Methods that change entries from code raise m_quiet around the
 * change and, where an event is due, emit it themselves afterwards. The mouse overrides note the
 * state before Qt acts, so that a click on the current entry can be told from one that moves it.
 */
#include "platform/forms/ListBox.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace velt::forms {

namespace {
constexpr int kDataRole = Qt::UserRole;
constexpr int kMarkRole = Qt::UserRole + 1;  // the check state last reported

// Draws the entries as the style does, at least a given height each.
class LineHeightDelegate : public QStyledItemDelegate {
public:
    LineHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), m_height(height) {}
    // Only ever raises the height: with a minimum of 20, an entry the style makes 16 high becomes
    // 20 and one of 24 stays 24.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), m_height));
        return size;
    }

private:
    int m_height;
};
}  // namespace

ListBox::ListBox(QWidget* parent, int style) : Control<QListWidget>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    setFocusPolicy(Qt::StrongFocus);
    // Qt measures one entry and reuses its size for the rest, so a changed height needs a new
    // layout (see setLineHeight).
    setUniformItemSizes(true);
    setStyle(style);

    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_quiet == 0) runUserHandler([this] { emit Click(); });
    });
    // Covers the click that moves nothing. With row 2 current, pressing row 5 has already fired
    // Click through currentRowChanged, and 5 differs from the noted 2, so no second one follows;
    // pressing row 2 again fires it here.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_quiet != 0) return;
        if (m_doubleClicked) {
            m_doubleClicked = false;
            return;
        }
        if (row(item) == m_rowAtPress) runUserHandler([this] { emit Click(); });
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (m_quiet == 0) runUserHandler([this] { emit DblClick(); });
    });
    // itemChanged also fires for texts and other data, so the box is compared with the state kept
    // under kMarkRole and only a difference counts as a check.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_quiet != 0 || m_style != vbListBoxCheckbox) return;
        const bool checked = item->checkState() == Qt::Checked;
        if (item->data(kMarkRole).toBool() == checked) return;
        // Storing the mark fires itemChanged again from inside this handler; m_quiet keeps that
        // nested call out.
        ++m_quiet;
        item->setData(kMarkRole, checked);
        --m_quiet;
        const int index = row(item);
        runUserHandler([this, index] { emit ItemCheck(index); });
    });
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // Read before the base class call, which may already make the pressed entry current.
    m_rowAtPress = currentRow();
    // A flag left over from an earlier double click would swallow the click that starts here.
    m_doubleClicked = false;
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    m_doubleClicked = true;
    QListWidget::mouseDoubleClickEvent(event);
}

QString ListBox::CutEntryText(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {};
    // Entries share one height and are as wide as the list: an entry whose
    // check box, margins and text need more room is drawn cut.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    // Clipped to the viewport, as an entry can reach past the visible part: needing 180 pixels
    // with 150 in view returns the text, needing 150 returns nothing.
    const int shown = visualRect(index).intersected(viewport()->rect()).width();
    if (needed <= shown) return {};
    return index.data(Qt::DisplayRole).toString();
}

bool ListBox::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return Control<QListWidget>::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString whole = CutEntryText(help->pos());
    // Elsewhere the list's own tooltip, if it has one.
    if (whole.isEmpty()) return Control<QListWidget>::viewportEvent(event);
    const QModelIndex index = indexAt(help->pos());
    // The rectangle makes Qt hide the tip once the pointer leaves this entry.
    QToolTip::showText(help->globalPos(), whole, viewport(), visualRect(index));
    return true;
}

void ListBox::setLineHeight(int pixels) {
    m_lineHeight = std::max(0, pixels);
    // setItemDelegate neither owns nor deletes delegates, so the old one is fetched first and
    // freed below, but only if this list is its parent.
    QAbstractItemDelegate* before = itemDelegate();
    setItemDelegate(m_lineHeight > 0 ? new LineHeightDelegate(this, m_lineHeight) : new QStyledItemDelegate(this));
    if (before && before->parent() == this) before->deleteLater();
    // Entries of one height: the first one's is taken again.
    doItemsLayout();
}

void ListBox::setStyle(int style) {
    m_style = style;
    ++m_quiet;
    for (int i = 0; i < count(); ++i) prepareItem(item(i));
    --m_quiet;
    applySelectionMode();
}

void ListBox::setMultiSelect(int multiSelect) {
    m_multiSelect = multiSelect;
    applySelectionMode();
}

void ListBox::applySelectionMode() {
    if (m_style == vbListBoxCheckbox || m_multiSelect == vbMultiSelectNone)
        setSelectionMode(QAbstractItemView::SingleSelection);
    else if (m_multiSelect == vbMultiSelectSimple)
        setSelectionMode(QAbstractItemView::MultiSelection);
    else
        setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Brings an entry in line with the style, for AddItem and setStyle alike; callers hold m_quiet. A
// check state already present is kept, and the mark is set to match it so that the next toggle is
// seen as a change.
void ListBox::prepareItem(QListWidgetItem* entry) const {
    if (m_style == vbListBoxCheckbox) {
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        if (entry->data(Qt::CheckStateRole).isNull()) entry->setCheckState(Qt::Unchecked);
        entry->setData(kMarkRole, entry->checkState() == Qt::Checked);
    } else {
        entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
        // Qt draws a box for a stored Unchecked too, so the value is removed altogether. Switching
        // back to check boxes therefore starts unchecked.
        entry->setData(Qt::CheckStateRole, QVariant());
    }
}

QListWidgetItem* ListBox::itemAt(int index, int errorNumber) const {
    if (index < 0 || index >= count()) throw FormsError(errorNumber, "invalid list index " + std::to_string(index));
    return item(index);
}

void ListBox::AddItem(const std::string& text, int index) {
    if (index < -1 || index > count()) throw FormsError(kErrInvalidCall, "invalid index for AddItem");
    // With 3 entries, 0 to 3 are accepted, and both 3 and -1 append at row 3.
    const int at = index == -1 ? count() : index;
    auto* entry = new QListWidgetItem(QString::fromStdString(text));
    entry->setData(kDataRole, QVariant::fromValue<qlonglong>(0));
    ++m_quiet;
    prepareItem(entry);
    insertItem(at, entry);
    --m_quiet;
    m_newIndex = at;
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) throw FormsError(kErrInvalidCall, "invalid index for RemoveItem");
    // Asked before the removal, because Qt then makes a neighbour current; that choice is undone
    // below.
    const bool wasCurrent = index == currentRow();
    ++m_quiet;
    delete takeItem(index);
    if (wasCurrent) {
        setCurrentRow(-1);
        clearSelection();
    }
    --m_quiet;
}

void ListBox::Clear() {
    ++m_quiet;
    clear();
    --m_quiet;
    m_newIndex = -1;
}

std::string ListBox::List(int index) const {
    if (index < 0 || index >= count()) return {};
    return item(index)->text().toStdString();
}

void ListBox::setList(int index, const std::string& text) {
    QListWidgetItem* entry = itemAt(index, kErrInvalidIndex);
    ++m_quiet;
    entry->setText(QString::fromStdString(text));
    --m_quiet;
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= count()) throw FormsError(kErrInvalidValue, "invalid property value: ListIndex");
    if (index == currentRow()) return;
    ++m_quiet;
    if (index == -1) {
        setCurrentRow(-1);
        // With multiple selection the marks do not depend on the current entry, so they stay.
        if (m_style == vbListBoxCheckbox || m_multiSelect == vbMultiSelectNone) clearSelection();
    } else if (m_style == vbListBoxCheckbox || m_multiSelect == vbMultiSelectNone) {
        setCurrentRow(index);
    } else {
        // NoUpdate moves the current entry without touching the marks.
        setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
    --m_quiet;
    emit Click();
}

bool ListBox::Selected(int index) const {
    QListWidgetItem* entry = itemAt(index, kErrInvalidIndex);
    if (m_style == vbListBoxCheckbox) return entry->checkState() == Qt::Checked;
    return entry->isSelected();
}

void ListBox::setSelected(int index, bool selected) {
    QListWidgetItem* entry = itemAt(index, kErrInvalidIndex);
    if (m_style == vbListBoxCheckbox) {
        if ((entry->checkState() == Qt::Checked) == selected) return;
        ++m_quiet;
        entry->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        // Were the mark left false after a check from code, the user's uncheck would compare false
        // with false and fire no ItemCheck.
        entry->setData(kMarkRole, selected);
        --m_quiet;
        emit ItemCheck(index);
        return;
    }
    // Goes through setListIndex, so Click fires as for ListIndex; unselecting an entry that is not
    // current does nothing.
    if (m_multiSelect == vbMultiSelectNone) {
        if (selected)
            setListIndex(index);
        else if (index == currentRow())
            setListIndex(-1);
        return;
    }
    ++m_quiet;
    entry->setSelected(selected);
    --m_quiet;
}

long ListBox::ItemData(int index) const {
    return static_cast<long>(itemAt(index, kErrInvalidIndex)->data(kDataRole).toLongLong());
}

void ListBox::setItemData(int index, long data) {
    QListWidgetItem* entry = itemAt(index, kErrInvalidIndex);
    ++m_quiet;
    entry->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
    --m_quiet;
}

int ListBox::SelCount() const {
    int marked = 0;
    for (int i = 0; i < count(); ++i) marked += Selected(i) ? 1 : 0;
    return marked;
}

std::string ListBox::Text() const {
    // Without a current entry the row is -1, which List answers with the empty text.
    return List(currentRow());
}

}  // namespace velt::forms
