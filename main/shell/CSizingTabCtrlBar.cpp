/*
 * Hosts one view per tab in a dock pane and keeps the tab bar, the stack that shows the view and
 * the views' enabled state in step. AddView fills the pane; a tab change by the user arrives in
 * OnTabSelChange, which may turn it back and otherwise passes it to SetActiveTab. Code here that
 * moves the tab bar blocks its signals, so that OnTabSelChange is not entered again.
 */
#include "main/shell/CSizingTabCtrlBar.h"

#include "main/shell/CAnalysisView.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/Cp949Text.h"
#include "main/shell/MainFrame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CSizingControlBar::CSizingControlBar(QWidget* parent) : QDockWidget(parent) {
    setMinimumSize(kMinSize, kMinSize);
    // Without DockWidgetClosable the user can move and float the pane but gets no close button.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

bool CSizingControlBar::Create(QWidget* pParentWnd, QSize sizeDefault, int nID) {
    if (pParentWnd && parentWidget() != pParentWnd) setParent(pParentWnd);
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    m_nID = nID;
    // QMainWindow saves and restores docks by object name, so each bar needs its own id.
    setObjectName(QStringLiteral("bar%1").arg(nID));
    return true;
}

CSizingTabCtrlBar::CSizingTabCtrlBar(QWidget* parent) : CSizingControlBar(parent) {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(body);
    m_tabctrl = new QTabBar(body);
    m_tabctrl->setShape(QTabBar::RoundedSouth);
    m_tabctrl->setExpanding(false);
    m_tabctrl->setDrawBase(false);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabctrl, 0);
    setWidget(body);
    m_tabctrl->installEventFilter(this);
    connect(m_tabctrl, &QTabBar::currentChanged, this, &CSizingTabCtrlBar::OnTabSelChange);
}

CSizingTabCtrlBar::~CSizingTabCtrlBar() = default;

bool CSizingTabCtrlBar::AddView(const QString& lpszLabel, const std::function<QWidget*(QWidget*)>& create) {
    QWidget* view = nullptr;
    try {
        view = create ? create(m_stack) : nullptr;
    } catch (...) {
        view = nullptr;
    }
    if (!view) return false;

    auto item = std::make_unique<CTabViewItem>();
    item->m_pView = view;
    // The limit counts code-page-949 bytes, two for a Hangul syllable, so 31 hold 15 syllables;
    // the kept string is UTF-8, where those take 45.
    item->m_szLabel = orbinal::CutToCp949Width(lpszLabel, kMaxLabelBytes).toStdString();
    const bool first = m_views.empty();
    m_views.push_back(std::move(item));
    m_stack->addWidget(view);
    if (first) {
        m_pActiveView = view;
        m_stack->setCurrentWidget(view);
    } else {
        view->setEnabled(false);
    }
    // QTabBar makes the first tab added current and signals it; unblocked, that would run
    // OnTabSelChange during filling.
    const QSignalBlocker block(m_tabctrl);
    m_tabctrl->addTab(lpszLabel);
    m_tabctrl->setCurrentIndex(m_nActiveTab);
    // A hidden tab bar does not tell its layout that it has grown.
    m_tabctrl->updateGeometry();
    return true;
}

QWidget* CSizingTabCtrlBar::GetView(int nTab) const {
    if (nTab < 0 || nTab >= int(m_views.size())) return nullptr;
    return m_views[size_t(nTab)]->m_pView;
}

// Does not ask IsRefusedTab, so calling code can open a tab that the user is refused.
void CSizingTabCtrlBar::SetActiveTab(int nTab) {
    if (nTab == -1 || nTab == m_nActiveTab) return;
    QWidget* next = GetView(nTab);
    if (!next) return;
    if (m_pActiveView) m_pActiveView->setEnabled(false);
    // Enabling comes before setFocus, as a disabled widget cannot take the focus.
    next->setEnabled(true);
    m_stack->setCurrentWidget(next);
    next->setFocus();
    m_pActiveView = next;
    m_nActiveTab = nTab;
    const QSignalBlocker block(m_tabctrl);
    m_tabctrl->setCurrentIndex(nTab);
}

bool CSizingTabCtrlBar::IsRefusedTab(int nTab) const {
    if (nTab != 1 || !g_pMainFrame) return false;
    auto* subject = qobject_cast<CSubjectView*>(GetView(0));
    return subject && subject->IsRootSelected();
}

void CSizingTabCtrlBar::OnTabSelChange(int nTab) {
    if (m_pActiveView) m_pActiveView->update();
    const bool leftPane = qobject_cast<CAnalysisView*>(m_pActiveView) || qobject_cast<CSubjectView*>(m_pActiveView);
    if (nTab == 1 && leftPane) {
        if (auto* analysis = GetView<CAnalysisView>()) {
            analysis->BuildTree();
            analysis->update();
        }
        if (IsRefusedTab(nTab)) {
            // The root (the database itself) is selected: stay on the subject tree.
            const QSignalBlocker block(m_tabctrl);
            // SetActiveTab has not run yet, so the stack still shows the old view and only the tab
            // bar goes back.
            m_tabctrl->setCurrentIndex(0);
            if (QWidget* subject = GetView(0)) subject->update();
            return;
        }
    }
    SetActiveTab(nTab);
}

// Stops the press before the tab bar changes tabs. Keys can change the tab without a press, so
// OnTabSelChange tests again. Beside the tabs tabAt gives -1, which is not refused.
bool CSizingTabCtrlBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabctrl && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && IsRefusedTab(m_tabctrl->tabAt(mouse->position().toPoint())))
            return true;  // the click does nothing
    }
    return CSizingControlBar::eventFilter(watched, event);
}
