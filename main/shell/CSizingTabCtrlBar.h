#pragma once
// The frame's docking panes: a resizable bar docked at a side of the frame
// (the left pane with the subject and analysis trees, the bottom pane with
// the message views), hosting one view per tab with the tabs at the bottom.
// Dragging the edge, docking and floating are the dock widget's own.

#include <QDockWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QStackedWidget;
class QTabBar;

// The bar itself: remembers the size it was given and keeps the smallest
// docked size of 32 x 32 pixels.
class CSizingControlBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMinSize = 32;

    explicit CSizingControlBar(QWidget* parent = nullptr);
    // Sets the default size (used for the docked width or height) and the id.
    bool Create(QWidget* pParentWnd, QSize sizeDefault, int nID);

    QSize m_szHorz{200, 200};  // docked at the top or bottom: the height counts
    QSize m_szVert{200, 200};  // docked at the left or right: the width counts
    QSize m_szFloat{200, 200};
    int m_nID = 0;
};

// One tab of a pane.
struct CTabViewItem {
    QWidget* m_pView = nullptr;
    std::string m_szLabel;  // the label, cut to 31 bytes (the tab shows it whole)
};

class CSizingTabCtrlBar : public CSizingControlBar {
    Q_OBJECT
public:
    // Longest label kept in a tab record, in code-page-949 bytes (Cp949Text.h).
    static constexpr int kMaxLabelBytes = 31;

    explicit CSizingTabCtrlBar(QWidget* parent = nullptr);
    ~CSizingTabCtrlBar() override;

    // Creates the tab's view with `create` (parent: the pane) and appends the
    // tab. The first view stays shown, later ones are disabled and hidden.
    // False (no tab) when `create` gives no view or throws.
    bool AddView(const QString& lpszLabel, const std::function<QWidget*(QWidget* parent)>& create);

    // Shows the view of tab nTab and gives it the focus; nothing for -1 or for
    // the tab already shown.
    void SetActiveTab(int nTab);
    QWidget* GetActiveView() const { return m_pActiveView; }
    int GetActiveTab() const { return m_nActiveTab; }
    // The view of a tab; null for -1 and for an index outside the tabs.
    QWidget* GetView(int nTab) const;
    // The first view, in tab order, of class T (or derived from it); null when none.
    template <class T>
    T* GetView() const {
        for (const auto& item : m_views)
            if (auto* v = qobject_cast<T*>(item->m_pView)) return v;
        return nullptr;
    }
    int GetTabCount() const { return int(m_views.size()); }
    const CTabViewItem& GetTabItem(int nTab) const { return *m_views.at(size_t(nTab)); }
    QTabBar* GetTabBar() const { return m_tabctrl; }

    // The user chose another tab.
    void OnTabSelChange(int nTab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A click on the analysis tab of the left pane is refused while the root
    // of the subject tree (the database itself) is selected.
    bool IsRefusedTab(int nTab) const;

    QTabBar* m_tabctrl = nullptr;
    QStackedWidget* m_stack = nullptr;
    int m_nActiveTab = 0;
    QWidget* m_pActiveView = nullptr;
    std::vector<std::unique_ptr<CTabViewItem>> m_views;
};
