#pragma once
// The tab strip under the analysis windows: one tab per visible analysis
// window, in the order the windows were first seen, with the window's small
// icon and title. Clicking a tab activates its window (and so its snapshot),
// double-clicking maximises or restores it, dragging anything over a tab
// brings its window to the front and nothing can be dropped on the strip.
// Titles are polled every 500 ms; a closed window's tab goes at once. Two
// windows of one analysis for different subjects are told apart by the
// subject's name on the tab, and every tab's tooltip names its subject. The
// same object draws the client area's background picture, stretched.
//
// CMdiClientTabWnd holds the client area and the strip in one widget that
// the frame makes its central widget. UI thread only.

#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class CMdiClientTabWnd;

// One tab: the window's title and its window. pKey is the same window as a
// plain object address, so the tab can be found while the window is being
// destroyed, when it is no longer a sub-window and pWnd must not be read.
// strSubject is the name of the window's subject (empty when not known).
struct MdiTabEntry {
    QString strTitle;
    QPointer<QMdiSubWindow> pWnd;
    const QObject* pKey = nullptr;
    QString strSubject;
};

class CMdiTabCtrl : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;

    explicit CMdiTabCtrl(CMdiClientTabWnd* owner, QWidget* parent = nullptr);

    // The refresh pass: adds the tabs of windows shown since, removes those
    // of hidden windows, updates changed titles, selects the active window's
    // tab.
    void UpdateTabs();
    int FindTab(const QMdiSubWindow* window) const;
    bool AddTab(QMdiSubWindow* window);
    bool RemoveTab(const QMdiSubWindow* window);
    // The tab of a window being destroyed (called from its destroyed signal).
    void RemoveGoneTab(const QObject* gone);
    static QString GetChildTitle(const QMdiSubWindow* window);
    // The tab's text: the window's title, followed by " - " and its
    // subject's name while another tab carries the same title for another
    // subject. Its tooltip names the subject always.
    QString TabTextAt(int index) const;
    QMdiSubWindow* WindowAt(int index) const;
    const std::vector<MdiTabEntry>& Tabs() const { return m_aTabs; }

    // The user picked a tab: its window becomes the active one.
    void OnSelChange(int index);
    // Double click: maximise, or restore the maximised active window.
    void OnDoubleClick(int index);
    // Something is dragged over a point of the strip.
    void OnDragOver(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Sets every tab's text and tooltip from the entries.
    void RefreshTexts();

    CMdiClientTabWnd* m_pOwner;
    std::vector<MdiTabEntry> m_aTabs;
    QTimer* m_timer = nullptr;
    bool m_bUpdating = false;
};

class CMdiClientTabWnd : public QWidget {
    Q_OBJECT
public:
    // Takes the client area into this widget, the strip below it.
    explicit CMdiClientTabWnd(QMdiArea* client, QWidget* parent = nullptr);

    QMdiArea* Client() const { return m_pClient; }
    CMdiTabCtrl* TabCtrl() const { return m_wndTabs; }
    // The background picture of the client area (800 x 600).
    static QPixmap BackgroundPicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* m_pClient;
    CMdiTabCtrl* m_wndTabs;
    QPixmap m_bmpBackground;
};
