/*
 * Presents a Qt tree widget as a flat table whose rows and columns are numbered from 1. ListItem
 * and the two collections are thin handles that keep no data: they turn each index into Qt's
 * zero-based one and work directly on the view. Besides the widget's own contents the only state
 * is m_headers, the number of headers added, which can differ from the widget's column count.
 * Clicks on rows and headers come back as events with indexes from 1.
 */
#include "platform/forms/ListView.h"

#include <QHeaderView>

namespace velt::forms {

namespace {
void requireIndex(int index, int count) {
    if (index < 1 || index > count) throw FormsError(kErrInvalidIndex, "index out of bounds: " + std::to_string(index));
}

Qt::Alignment alignmentOf(int alignment) {
    if (alignment == lvwColumnRight) return Qt::AlignRight | Qt::AlignVCenter;
    if (alignment == lvwColumnCenter) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

// A row that is not in the tree gives 0, since Qt answers -1. Like the other methods it uses the
// pointers unchecked, so test isNull() first on a handle from SelectedItem().
int ListItem::Index() const {
    return m_view->indexOfTopLevelItem(m_item) + 1;
}
std::string ListItem::Text() const {
    return m_item->text(0).toStdString();
}
void ListItem::setText(const std::string& text) {
    m_item->setText(0, QString::fromStdString(text));
}

std::string ListItem::SubItems(int index) const {
    if (index < 1) throw FormsError(kErrInvalidIndex, "invalid sub-item index");
    return m_item->text(index).toStdString();
}

void ListItem::setSubItems(int index, const std::string& text) {
    if (index < 1) throw FormsError(kErrInvalidIndex, "invalid sub-item index");
    // Sub-item 3 sits in Qt column 3 and needs 4 columns. Columns made this way do not count as
    // headers.
    m_view->ensureColumns(index + 1);
    m_item->setText(index, QString::fromStdString(text));
    // The alignment is copied when the text is written, so a header added later does not realign
    // cells already filled.
    m_item->setTextAlignment(index, Qt::Alignment::fromInt(m_view->headerItem()->textAlignment(index)));
}

bool ListItem::Selected() const {
    return m_item->isSelected();
}
void ListItem::setSelected(bool selected) {
    m_item->setSelected(selected);
    // SelectedItem() reads the current item, so selecting must also make the row current.
    if (selected) m_view->setCurrentItem(m_item);
}

int ListItemCollection::Count() const {
    return m_view->topLevelItemCount();
}

ListItem ListItemCollection::Add(int index, const std::string& text) {
    // Checked before the row is allocated. With 3 rows, 2 inserts at Qt position 1, while 4 and 0
    // both append at position 3.
    if (index != 0) requireIndex(index, Count() + 1);
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    m_view->insertTopLevelItem(index == 0 ? Count() : index - 1, item);
    return ListItem(m_view, item);
}

void ListItemCollection::Remove(int index) {
    requireIndex(index, Count());
    // Taking the row passes its ownership here; handles to it are dangling once it is deleted.
    delete m_view->takeTopLevelItem(index - 1);
}

void ListItemCollection::Clear() {
    m_view->clear();
}

ListItem ListItemCollection::Item(int index) const {
    requireIndex(index, Count());
    return ListItem(m_view, m_view->topLevelItem(index - 1));
}

int ColumnHeaderCollection::Count() const {
    return m_view->m_headers;
}

int ColumnHeaderCollection::Add(const std::string& text, int width, int alignment) {
    // The widget starts with one untitled column, so the first header fills column 0 instead of
    // adding one, and 1 is returned.
    const int column = m_view->m_headers++;
    m_view->ensureColumns(m_view->m_headers);
    QTreeWidgetItem* header = m_view->headerItem();
    header->setText(column, QString::fromStdString(text));
    header->setTextAlignment(column, alignmentOf(alignment));
    m_view->setColumnWidth(column, twipsToPixels(width > 0 ? width : 1440));
    return column + 1;
}

void ColumnHeaderCollection::Clear() {
    // Back to the constructor's single untitled column; the rows themselves stay.
    m_view->m_headers = 0;
    m_view->setColumnCount(1);
    m_view->headerItem()->setText(0, QString());
}

std::string ColumnHeaderCollection::Text(int index) const {
    requireIndex(index, Count());
    return m_view->headerItem()->text(index - 1).toStdString();
}

int ColumnHeaderCollection::Width(int index) const {
    requireIndex(index, Count());
    return pixelsToTwips(m_view->columnWidth(index - 1));
}

ListView::ListView(QWidget* parent) : Control<QTreeWidget>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(1);
    headerItem()->setText(0, QString());
    // Otherwise the last column would fill the remaining space and ignore the width given to it.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const int index = indexOfTopLevelItem(item) + 1;
        runUserHandler([&] {
            emit ItemClick(index);
            emit Click();
        });
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { runUserHandler([this] { emit DblClick(); }); });
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int section) { runUserHandler([&] { emit ColumnClick(section + 1); }); });
}

void ListView::ensureColumns(int columns) {
    // Only grows, so writing a low sub-item never drops columns to its right.
    if (columnCount() < columns) setColumnCount(columns);
}

ListItem ListView::SelectedItem() {
    QTreeWidgetItem* item = currentItem();
    return item ? ListItem(this, item) : ListItem();
}

void ListView::setFullRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

}  // namespace velt::forms
