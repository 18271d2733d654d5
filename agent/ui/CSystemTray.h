#pragma once
// The agent's icon in the notification area: tooltip "VELT2", the menu of
// the job state, the reservations, the about box and the end; a double-click
// brings the search window back. A desktop without a notification area gets
// a small window of the agent instead, with the menu's commands as buttons.

#include <QObject>

#include <memory>

class QMenu;
class QWidget;
class QSystemTrayIcon;

namespace velt::agent::ui {

class CMainFrame;

class CSystemTray : public QObject {
public:
    static constexpr int kIconId = 144;  // also the menu's id
    // Mouse messages of the icon's callback.
    static constexpr int WM_LBUTTONDBLCLK = 0x0203;
    static constexpr int WM_RBUTTONUP = 0x0205;

    // Adds the icon. Without a notification area there is none: the agent
    // says so once on its error output and shows its stand-in window, at the
    // top right of the desktop's work area, so that the menu's commands stay
    // within reach. `bTrayAvailable` is the desktop's answer; tests choose.
    explicit CSystemTray(CMainFrame* pMainFrame);
    CSystemTray(CMainFrame* pMainFrame, bool bTrayAvailable);
    ~CSystemTray() override;

    // True while the icon is in the notification area.
    bool IsIconAdded() const { return m_bIconAdded; }
    // The icon's mouse message: a right button released opens the menu at
    // the cursor, a double-click sends command 70000 to the main window.
    // 0 for another icon id, else 1.
    int HandleCallback(int nIconId, int nMouseMessage);
    void DeleteIcon();

    // Menu 144: its items' command ids in order (0 for a separator).
    QMenu* GetMenu() const { return m_menu.get(); }
    // The window shown in place of the icon, or null while there is an
    // icon. Its buttons are the menu's items in order; its close box only
    // minimises it, as nothing else would bring it back.
    QWidget* GetStandInWindow() const { return m_standIn.get(); }

private:
    void RunCommand(int nId);
    void ShowStandInWindow();

    CMainFrame* m_pMainFrame;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<QWidget> m_standIn;
    bool m_bIconAdded = false;
};

}  // namespace velt::agent::ui
