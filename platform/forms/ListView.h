#pragma once
#include "platform/forms/Control.h"

#include <QTreeWidget>

namespace velt::forms {

class ListView;

// One row of a list view (a handle; valid while the row exists).
class ListItem {
public:
    ListItem() = default;
    ListItem(ListView* view, QTreeWidgetItem* item) : m_view(view), m_item(item) {}
    bool isNull() const { return m_item == nullptr; }
    int Index() const;  // from 1
    std::string Text() const;
    void setText(const std::string& text);
    // Text of column i + 1 (SubItems(1) is the second column).
    std::string SubItems(int index) const;
    void setSubItems(int index, const std::string& text);
    bool Selected() const;
    void setSelected(bool selected);

private:
    ListView* m_view = nullptr;
    QTreeWidgetItem* m_item = nullptr;
};

// The rows of a list view, indexed from 1.
class ListItemCollection {
public:
    explicit ListItemCollection(ListView* view) : m_view(view) {}
    int Count() const;
    // Adds a row at index (1..Count+1; 0 appends).
    ListItem Add(int index = 0, const std::string& text = {});
    ListItem Add(const std::string& text) { return Add(0, text); }
    void Remove(int index);
    void Clear();
    ListItem Item(int index) const;

private:
    ListView* m_view;
};

// The column headers of a list view, indexed from 1.
class ColumnHeaderCollection {
public:
    explicit ColumnHeaderCollection(ListView* view) : m_view(view) {}
    int Count() const;
    // Adds a column; width in twips (0: a default width), alignment
    // lvwColumnLeft, lvwColumnRight or lvwColumnCenter. Returns its index.
    int Add(const std::string& text, int width = 0, int alignment = lvwColumnLeft);
    void Clear();
    std::string Text(int index) const;
    int Width(int index) const;

private:
    ListView* m_view;
};

// A list view in report mode: column headers over rows of texts, the first
// column being the row's Text and the others its SubItems. Indexes outside
// the collections throw FormsError 381.
//
// Events: Click and DblClick on a row, ItemClick(Index) when a row is
// clicked, ColumnClick(Index) when a header is clicked.
class ListView : public Control<QTreeWidget> {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    ColumnHeaderCollection ColumnHeaders() { return ColumnHeaderCollection(this); }
    ListItemCollection ListItems() { return ListItemCollection(this); }
    // The current row, or a null handle.
    ListItem SelectedItem();
    bool FullRowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
    void setFullRowSelect(bool on);

signals:
    void Click();
    void DblClick();
    void ItemClick(int Index);
    void ColumnClick(int Index);

private:
    friend class ListItem;
    friend class ListItemCollection;
    friend class ColumnHeaderCollection;
    void ensureColumns(int columns);

    int m_headers = 0;
};

}  // namespace velt::forms
