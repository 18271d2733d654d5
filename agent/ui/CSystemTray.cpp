#include "agent/ui/CSystemTray.h"

#include "agent/ui/CMainFrame.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include <atomic>
#include <cstdio>

namespace velt::agent::ui {

namespace {
std::atomic<bool> s_toldNoTray{false};

QAction* AddCommand(QMenu& menu, const QString& text, int id) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}
}  // namespace

CSystemTray::CSystemTray(CMainFrame* pMainFrame) : m_pMainFrame(pMainFrame), m_menu(std::make_unique<QMenu>()) {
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
        const auto id = static_cast<velt::win::WPARAM>(action->data().toInt());
        QMetaObject::invokeMethod(
            this, [this, id] { if (m_pMainFrame) m_pMainFrame->OnCommand(id); }, Qt::QueuedConnection);
    });

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!s_toldNoTray.exchange(true))
            std::fputs("veltagent: no notification area; the agent runs without its tray icon\n", stderr);
        return;
    }
    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    m_icon->setToolTip(QStringLiteral("VELT2"));
    m_icon->setContextMenu(m_menu.get());
    QObject::connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) HandleCallback(kIconId, WM_LBUTTONDBLCLK);
    });
    m_icon->show();
    m_bIconAdded = true;
}

CSystemTray::~CSystemTray() {
    DeleteIcon();
}

int CSystemTray::HandleCallback(int nIconId, int nMouseMessage) {
    if (nIconId != kIconId) return 0;
    if (!m_pMainFrame) return 1;
    if (nMouseMessage == WM_RBUTTONUP) {
        m_menu->popup(QCursor::pos());
    } else if (nMouseMessage == WM_LBUTTONDBLCLK) {
        m_pMainFrame->OnCommand(CMainFrame::ID_TRAY_DBLCLK);
    }
    return 1;
}

void CSystemTray::DeleteIcon() {
    if (!m_bIconAdded) return;
    m_icon->hide();
    m_bIconAdded = false;
}

}  // namespace velt::agent::ui
