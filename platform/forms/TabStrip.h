#pragma once
#include "platform/forms/Control.h"

#include <QTabWidget>

namespace velt::forms {

class TabStrip;

// One tab of a tab strip (a handle; valid while the tab exists).
class Tab {
public:
    Tab(TabStrip* strip, int index) : m_strip(strip), m_index(index) {}
    int Index() const { return m_index; }  // from 1
    std::string Caption() const;
    void setCaption(const std::string& caption);

private:
    TabStrip* m_strip;
    int m_index;
};

// The tabs of a tab strip, indexed from 1.
class TabCollection {
public:
    explicit TabCollection(TabStrip* strip) : m_strip(strip) {}
    int Count() const;
    Tab Add(const std::string& caption = {});
    void Remove(int index);
    void Clear();
    Tab Item(int index) const;

private:
    TabStrip* m_strip;
};

// A tab strip: a row of tabs over a framed panel. The controls of a tab
// strip are not its children: they lie on the form (or frame) over the
// panel, so the strip keeps itself below its siblings. A new strip has one
// tab with an empty caption.
//
// Click fires when the chosen tab changes, by the user or by
// setSelectedItem. A tab index outside 1..Count throws FormsError 381.
class TabStrip : public Control<QTabWidget> {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    TabCollection Tabs() { return TabCollection(this); }
    Tab Tabs(int index);
    Tab SelectedItem();
    void setSelectedItem(int index);

signals:
    void Click();

private:
    friend class Tab;
    friend class TabCollection;
    void checkTab(int index) const;

    int m_quiet = 0;
};

}  // namespace velt::forms
