#include "agent/ui/CSystemTray.h"

#include "agent/engine/AgentStrings.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace velt::agent::ui {

namespace {
std::atomic<bool> s_toldNoTray{false};

// The agent's window without a notification area: closing it would leave
// the commands out of reach again, so its close box minimises it.
class StandInWindow : public QWidget {
public:
    StandInWindow()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the window alive; accepting it would hide the window and the
        // commands with it.
        event->ignore();
        showMinimized();
    }
};

QAction* AddCommand(QMenu& menu, const QString& text, int id) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}
}  // namespace

CSystemTray::CSystemTray(CMainFrame* pMainFrame) : CSystemTray(pMainFrame, QSystemTrayIcon::isSystemTrayAvailable()) {}

CSystemTray::CSystemTray(CMainFrame* pMainFrame, bool bTrayAvailable)
    : m_pMainFrame(pMainFrame), m_menu(std::make_unique<QMenu>()) {
    m_menu->setTitle(QStringLiteral("traymenu"));
    AddCommand(*m_menu, QStringLiteral("작업 현황 보기."), static_cast<int>(CMainFrame::ID_SHOW_JOB_STATE));
    AddCommand(*m_menu, QStringLiteral("예약 현황 보기"), static_cast<int>(CMainFrame::ID_SHOW_RESERVATIONS));
    m_menu->addSeparator();
    AddCommand(*m_menu, QStringLiteral("VELT 정보(&A)..."), static_cast<int>(CMainFrame::ID_APP_ABOUT));
    m_menu->addSeparator();
    AddCommand(*m_menu, QStringLiteral("종료."), static_cast<int>(CMainFrame::ID_APP_EXIT_NOW));
    QObject::connect(m_menu.get(), &QMenu::triggered, this, [this](QAction* action) {
        // Queued: the menu closes first, and a command that ends the agent
        // does not delete the menu inside its own signal.
        RunCommand(action->data().toInt());
    });

    if (!bTrayAvailable) {
        // exchange returns the previous value, so only the first tray object in the process that
        // finds no notification area prints the message.
        if (!s_toldNoTray.exchange(true))
            std::fputs("veltagent: no notification area; the agent shows its window instead of a tray icon\n", stderr);
        ShowStandInWindow();
        // From here m_icon stays null and m_bIconAdded false; DeleteIcon tests the flag first and
        // so never touches the null pointer.
        return;
    }
    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    m_icon->setToolTip(QStringLiteral("VELT2"));
    // The icon does not take ownership of the menu, which stays with m_menu; the icon itself is a
    // child of this object and is deleted by the QObject base.
    m_icon->setContextMenu(m_menu.get());
    QObject::connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only the double-click is passed on; the right click is served by the context menu set
        // above.
        if (reason == QSystemTrayIcon::DoubleClick) HandleCallback(kIconId, WM_LBUTTONDBLCLK);
    });
    m_icon->show();
    m_bIconAdded = true;
}

CSystemTray::~CSystemTray() {
    DeleteIcon();
}

void CSystemTray::RunCommand(int nId) {
    // Queued: a menu closes first, and a command that ends the agent does not
    // delete the menu or the window inside its own signal.
    const auto id = static_cast<velt::win::WPARAM>(nId);
    // With this object as the context, a call still queued when the tray object is destroyed is
    // dropped rather than run on a dead pointer.
    QMetaObject::invokeMethod(
        this, [this, id] { if (m_pMainFrame) m_pMainFrame->OnCommand(id); }, Qt::QueuedConnection);
}

void CSystemTray::ShowStandInWindow() {
    m_standIn = std::make_unique<StandInWindow>();
    m_standIn->setObjectName(QStringLiteral("trayStandIn"));
    m_standIn->setWindowTitle(QString::fromStdString(LoadResString(142)));
    m_standIn->setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    m_standIn->setFont(AgentDialogFont());
    auto* layout = new QVBoxLayout(m_standIn.get());
    for (QAction* action : m_menu->actions()) {
        // The menu's six actions include two separators, so the window gets four buttons, in menu
        // order.
        if (action->isSeparator()) continue;
        auto* button = new QPushButton(action->text(), m_standIn.get());
        button->setObjectName(QString::number(action->data().toInt()));
        const int id = action->data().toInt();
        QObject::connect(button, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
        layout->addWidget(button);
    }
    m_standIn->adjustSize();
    // Wide enough for its title beside the title bar's buttons.
    const int titleWidth = QFontMetrics(m_standIn->font()).horizontalAdvance(m_standIn->windowTitle()) + 200;
    // The largest of three widths wins. A layout 180 wide with a title of 90 gives max(180, 290,
    // 260) = 290; with a title of 40 the sum is 240 and the floor of 260 applies. The height stays
    // as adjustSize left it.
    m_standIn->setFixedSize(std::max({m_standIn->width(), titleWidth, 260}), m_standIn->height());
    PlaceInWorkArea(m_standIn.get(), Qt::TopRightCorner, 0);
    m_standIn->show();
}

int CSystemTray::HandleCallback(int nIconId, int nMouseMessage) {
    if (nIconId != kIconId) return 0;
    // The id was this icon's, so the message counts as handled even without a main frame to act on
    // it.
    if (!m_pMainFrame) return 1;
    if (nMouseMessage == WM_RBUTTONUP) {
        m_menu->popup(QCursor::pos());
    } else if (nMouseMessage == WM_LBUTTONDBLCLK) {
        m_pMainFrame->OnCommand(CMainFrame::ID_TRAY_DBLCLK);
    }
    return 1;
}

void CSystemTray::DeleteIcon() {
    // Makes repeated calls harmless: the destructor calls this again after an explicit DeleteIcon.
    if (!m_bIconAdded) return;
    m_icon->hide();
    m_bIconAdded = false;
}

}  // namespace velt::agent::ui
