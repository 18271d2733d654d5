/*
 * Answers close requests that would otherwise be lost while a modal window blocks their target.
 * onBlockedCloseBox looks up the two atoms once and installs a filter that sees the application's
 * native events. The filter lets a message pass unless it is a close request for its own window
 * and another window is modal; then it queues the action and swallows the message.
 */
#include "platform/forms/BlockedCloseBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace velt::forms {

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, std::string_view name) {
    // The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE here
    // means a failed request.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const std::uint32_t atom = reply->atom;
    // XCB allocates the reply with malloc and leaves freeing it to the caller.
    std::free(reply);
    return atom;
}

}  // namespace

BlockedCloseFilter::BlockedCloseFilter(QWidget* window, std::uint32_t wmProtocols, std::uint32_t wmDeleteWindow,
                                       std::function<void()> action)
    : m_window(window), m_wmProtocols(wmProtocols), m_wmDeleteWindow(wmDeleteWindow), m_action(std::move(action)) {}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message || !m_window) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client (the window manager).
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // The format is tested first because data32 is meaningful only for messages of 32-bit values.
    if (client->format != 32 || client->type != m_wmProtocols || client->data.data32[0] != m_wmDeleteWindow)
        return false;
    QWidget* window = m_window->window();
    // The request names the top-level window, so a child widget is compared through its window().
    // internalWinId() only reads the id, where winId() could create a native window.
    if (client->window != static_cast<xcb_window_t>(window->internalWinId())) return false;
    // Not blocked: Qt delivers the close as ever.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->window() == window) return false;
    // After the event: the action may run a modal loop (a question).
    QMetaObject::invokeMethod(window, m_action, Qt::QueuedConnection);
    return true;
}

void onBlockedCloseBox(QWidget* window, std::function<void()> action) {
    if (!window || !action) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const std::uint32_t protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
    const std::uint32_t deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return;
    auto* filter = new BlockedCloseFilter(window, protocols, deleteWindow, std::move(action));
    qApp->installNativeEventFilter(filter);
    // The filter has no owner of its own, so the window's destruction removes and deletes it. Each
    // call installs a separate filter, and several on one window end independently.
    QObject::connect(window, &QObject::destroyed, qApp, [filter] {
        qApp->removeNativeEventFilter(filter);
        delete filter;
    });
}

}  // namespace velt::forms
