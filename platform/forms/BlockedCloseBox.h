#pragma once
// The close box of a window that a modal window blocks. Qt drops the window
// manager's close request for such a window without a word, so that its
// user sees nothing happen; a program that wants to answer it (bring the
// modal window forward, close as its user would) asks for it here. Watched
// on X11 (the window manager's WM_DELETE_WINDOW); elsewhere nothing is.
#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidget;

namespace velt::forms {

// Runs `action` in the event loop, after the request, whenever the window
// manager asks `window` to close while a modal window of the program blocks
// it. The watch ends with the window.
void onBlockedCloseBox(QWidget* window, std::function<void()> action);

// The watch itself: the window manager's messages are X11 client messages
// of type WM_PROTOCOLS whose first value is WM_DELETE_WINDOW, atoms of the
// display (tests give numbers of their own). A request it answers is taken
// from Qt; every other message goes on as before.
class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    BlockedCloseFilter(QWidget* window, std::uint32_t wmProtocols, std::uint32_t wmDeleteWindow,
                       std::function<void()> action);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::uint32_t m_wmProtocols;
    std::uint32_t m_wmDeleteWindow;
    std::function<void()> m_action;
};

}  // namespace velt::forms
