/*
 * Keeps a strip of tabs below an MDI area in step with that area's sub-windows, and paints the
 * area's background. Tab i of the bar and m_aTabs[i] stand for the same window, so insertions and
 * removals change both together. Window changes arrive through a timer, activation, close events
 * and destroyed signals, and RefreshTexts then recomputes the captions. In the other direction, a
 * click, double click or drag over a tab activates its window.
 */
#include "main/shell/CMdiClientTabWnd.h"

#include "main/shell/CChildFrame.h"

#include <QDragMoveEvent>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CMdiTabCtrl::CMdiTabCtrl(CMdiClientTabWnd* owner, QWidget* parent) : QTabBar(parent), m_pOwner(owner) {
    setObjectName(QStringLiteral("mdiTabs"));
    setShape(QTabBar::RoundedSouth);
    setFocusPolicy(Qt::NoFocus);
    setExpanding(false);
    setDrawBase(true);
    setAcceptDrops(true);
    setIconSize(QSize(16, 16));
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &CMdiTabCtrl::UpdateTabs);
    m_timer->start();
    // tabBarClicked also reports a press beside the tabs, with index -1, which WindowAt turns into
    // null.
    connect(this, &QTabBar::tabBarClicked, this, &CMdiTabCtrl::OnSelChange);
    connect(this, &QTabBar::tabBarDoubleClicked, this, &CMdiTabCtrl::OnDoubleClick);
}

QString CMdiTabCtrl::GetChildTitle(const QMdiSubWindow* window) {
    if (!window) return {};
    const QWidget* view = window->widget();
    if (view && !view->windowTitle().isEmpty()) return view->windowTitle();
    return window->windowTitle();
}

int CMdiTabCtrl::FindTab(const QMdiSubWindow* window) const {
    // Entries whose window was destroyed hold a null pointer, so a null argument would otherwise
    // match one of them.
    if (!window) return -1;
    for (size_t i = 0; i < m_aTabs.size(); ++i)
        if (m_aTabs[i].pWnd == window) return int(i);
    return -1;
}

QMdiSubWindow* CMdiTabCtrl::WindowAt(int index) const {
    if (index < 0 || index >= int(m_aTabs.size())) return nullptr;
    return m_aTabs[size_t(index)].pWnd;
}

bool CMdiTabCtrl::AddTab(QMdiSubWindow* window) {
    // isVisibleTo asks whether the window would show if the area did, so tabs can be added while
    // the main window itself is still hidden.
    if (!window || !window->isVisibleTo(m_pOwner->Client())) return false;
    const QString title = GetChildTitle(window);
    QIcon icon = window->windowIcon();
    if (icon.isNull() && window->widget()) icon = window->widget()->windowIcon();
    const QSignalBlocker block(this);
    addTab(icon, title);
    const auto* child = qobject_cast<const CChildFrame*>(window);
    // The window is stored twice: pWnd becomes null when it is destroyed, while pKey keeps the
    // bare address for RemoveGoneTab. The subject is copied only here, so it has to be set on the
    // child window before its tab is made; titles are followed later by UpdateTabs.
    m_aTabs.push_back({title, window, window, child ? child->m_strSubjectName : QString()});
    RefreshTexts();
    // A window that closes or goes loses its tab at once.
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &CMdiTabCtrl::RemoveGoneTab);
    return true;
}

void CMdiTabCtrl::RemoveGoneTab(const QObject* gone) {
    // The window's own destructor has already run: compare addresses only,
    // never through the sub-window type.
    for (size_t i = 0; i < m_aTabs.size(); ++i) {
        // pWnd is null by the time destroyed is emitted, so only pKey can still identify the
        // entry.
        if (m_aTabs[i].pKey == gone) {
            const QSignalBlocker block(this);
            removeTab(int(i));
            m_aTabs.erase(m_aTabs.begin() + std::ptrdiff_t(i));
            RefreshTexts();
            return;
        }
    }
}

// A null argument removes the first entry whose window is gone, which the queued check in
// eventFilter makes use of.
bool CMdiTabCtrl::RemoveTab(const QMdiSubWindow* window) {
    for (size_t i = 0; i < m_aTabs.size(); ++i) {
        // A destroyed window's pointer is already null: match it by position
        // through the entries whose window is gone.
        if (m_aTabs[i].pWnd == window || (!m_aTabs[i].pWnd && window)) {
            const QSignalBlocker block(this);
            removeTab(int(i));
            m_aTabs.erase(m_aTabs.begin() + std::ptrdiff_t(i));
            RefreshTexts();
            return true;
        }
    }
    return false;
}

QString CMdiTabCtrl::TabTextAt(int index) const {
    if (index < 0 || index >= int(m_aTabs.size())) return {};
    const MdiTabEntry& tab = m_aTabs[size_t(index)];
    if (tab.strSubject.isEmpty()) return tab.strTitle;
    // Two windows titled "Trend" for subjects A and B become "Trend - A" and "Trend - B". If both
    // have subject A they keep the plain title, as the suffix would not tell them apart.
    const bool sameTitleElsewhere = std::any_of(m_aTabs.begin(), m_aTabs.end(), [&tab](const MdiTabEntry& other) {
        return &other != &tab && other.strTitle == tab.strTitle && other.strSubject != tab.strSubject;
    });
    return sameTitleElsewhere ? tab.strTitle + QStringLiteral(" - ") + tab.strSubject : tab.strTitle;
}

// One tab's caption depends on the titles of the others, so all are recomputed after a change.
void CMdiTabCtrl::RefreshTexts() {
    const QSignalBlocker block(this);
    for (int i = 0; i < int(m_aTabs.size()) && i < count(); ++i) {
        const QString text = TabTextAt(i);
        // Set only when different, because this runs on each timer tick and setting a text makes
        // the bar lay itself out again.
        if (tabText(i) != text) setTabText(i, text);
        const MdiTabEntry& tab = m_aTabs[size_t(i)];
        const QString tip =
            tab.strSubject.isEmpty() ? tab.strTitle : tab.strTitle + QStringLiteral("\n주제: ") + tab.strSubject;
        if (tabToolTip(i) != tip) setTabToolTip(i, tip);
    }
}

void CMdiTabCtrl::UpdateTabs() {
    // The flag stops a nested call from changing m_aTabs while the loops below are walking it.
    if (m_bUpdating || !m_pOwner) return;
    m_bUpdating = true;
    QMdiArea* client = m_pOwner->Client();
    // Entries whose window went meanwhile.
    for (size_t i = m_aTabs.size(); i-- > 0;) {
        if (!m_aTabs[i].pWnd) {
            const QSignalBlocker block(this);
            removeTab(int(i));
            m_aTabs.erase(m_aTabs.begin() + std::ptrdiff_t(i));
        }
    }
    // currentSubWindow still names the window when the application has lost the focus, where
    // activeSubWindow would give null.
    QMdiSubWindow* active = client->currentSubWindow();
    int activeIndex = -1;
    for (QMdiSubWindow* window : client->subWindowList(QMdiArea::CreationOrder)) {
        const int index = FindTab(window);
        const bool visible = window->isVisibleTo(client) && !window->isHidden();
        if (index >= 0 && visible) {
            if (window == active) activeIndex = index;
            const QString title = GetChildTitle(window);
            // New titles are noticed here by comparison, so a renamed view shows on its tab at the
            // next update.
            if (m_aTabs[size_t(index)].strTitle != title) {
                m_aTabs[size_t(index)].strTitle = title;
                RefreshTexts();
            }
        } else if (index >= 0) {
            RemoveTab(window);
        } else if (visible && AddTab(window) && window == active) {
            activeIndex = int(m_aTabs.size()) - 1;
        }
    }
    if (activeIndex >= 0 && activeIndex != currentIndex()) {
        const QSignalBlocker block(this);
        setCurrentIndex(activeIndex);
    }
    // Windows that went may leave a title no longer shared.
    RefreshTexts();
    m_bUpdating = false;
}

bool CMdiTabCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        // A close may be refused: look once the close has been handled. A
        // window that went or stays hidden loses its tab then.
        QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow*>(watched);
        // The filter runs before the window handles its close, so the outcome is not known yet.
        // The queued call looks afterwards, and the QPointer covers a window that has been deleted
        // by then.
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (!window || window->isHidden()) RemoveTab(window);
            },
            Qt::QueuedConnection);
    }
    return QTabBar::eventFilter(watched, event);
}

void CMdiTabCtrl::OnSelChange(int index) {
    QMdiSubWindow* window = WindowAt(index);
    if (!window) return;
    // Activating the window makes its own snapshot the current one.
    m_pOwner->Client()->setActiveSubWindow(window);
    const QSignalBlocker block(this);
    // A drag reaches this method without a mouse press, so the bar has not selected the tab
    // itself.
    setCurrentIndex(index);
}

void CMdiTabCtrl::OnDoubleClick(int index) {
    QMdiSubWindow* window = WindowAt(index);
    if (!window) return;
    // The first press of a double click normally makes the window current through OnSelChange, so
    // in practice this switches between maximised and normal size.
    if (window == m_pOwner->Client()->currentSubWindow() && window->isMaximized()) {
        window->showNormal();
    } else {
        m_pOwner->Client()->setActiveSubWindow(window);
        window->showMaximized();
    }
}

void CMdiTabCtrl::OnDragOver(const QPoint& pos) {
    const int index = tabAt(pos);
    QMdiSubWindow* window = WindowAt(index);
    if (!window) return;
    // Drag moves arrive continuously; the test avoids activating the same window again on each
    // one.
    if (m_pOwner->Client()->currentSubWindow() != window) OnSelChange(index);
}

void CMdiTabCtrl::dragEnterEvent(QDragEnterEvent* event) {
    // Taken only to follow the drag; nothing is ever dropped here.
    event->acceptProposedAction();
    OnDragOver(event->position().toPoint());
}

void CMdiTabCtrl::dragMoveEvent(QDragMoveEvent* event) {
    OnDragOver(event->position().toPoint());
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void CMdiTabCtrl::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

CMdiClientTabWnd::CMdiClientTabWnd(QMdiArea* client, QWidget* parent)
    : QWidget(parent), m_pClient(client), m_bmpBackground(BackgroundPicture()) {
    setObjectName(QStringLiteral("mdiClientTabWnd"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client->setParent(this);
    layout->addWidget(client, 1);
    m_wndTabs = new CMdiTabCtrl(this, this);
    layout->addWidget(m_wndTabs);
    // QMdiArea is a scroll area and paints its background on the viewport, so the filter has to
    // sit there.
    client->viewport()->installEventFilter(this);
    // A change of the windows shows on the strip without waiting for the
    // next tick.
    connect(client, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A window that is new has no tab yet and gives -1, as does null when no window is active;
        // the update queued below then brings the strip in line.
        const int index = m_wndTabs->FindTab(window);
        if (index >= 0) {
            const QSignalBlocker block(m_wndTabs);
            m_wndTabs->setCurrentIndex(index);
        }
        QTimer::singleShot(0, m_wndTabs, &CMdiTabCtrl::UpdateTabs);
    });
}

bool CMdiClientTabWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pClient->viewport() && event->type() == QEvent::Paint) {
        QPainter painter(m_pClient->viewport());
        painter.drawPixmap(m_pClient->viewport()->rect(), m_bmpBackground);
        // Returning true keeps QMdiArea from painting its own background over the picture.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap CMdiClientTabWnd::BackgroundPicture() {
    // Our own picture: a quiet blue gradient with the program's name.
    QPixmap picture(800, 600);
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0.0, QColor(0x2B, 0x4C, 0x7E));
    gradient.setColorAt(1.0, QColor(0x8F, 0xAE, 0xD6));
    p.fillRect(picture.rect(), gradient);
    QFont font = p.font();
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 60));
    // The inset puts the right edge of the text at 760 and its bottom at 570 of the 800 by 600
    // picture. The paint filter stretches the whole picture to the viewport, so the text is scaled
    // with it.
    p.drawText(picture.rect().adjusted(0, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("VELT 2.1"));
    return picture;
}
