#include "platform/forms/WindowActivation.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace velt::forms {

namespace {

// The desktop conventions' source of a request that a user's own action made
// (a pager, a task bar): window managers follow it across workspaces, where
// they refuse an application's own request.
constexpr std::uint32_t kSourcePager = 2;
// _NET_WM_DESKTOP of a window shown on every workspace.
constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFF;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::optional<std::uint32_t> Cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::uint32_t> value;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(connection, window);
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, nullptr);
    if (!reply) return XCB_WINDOW_NONE;
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

// A request to the window manager: a client message to the root window.
void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                      std::uint32_t first, std::uint32_t second = XCB_CURRENT_TIME, std::uint32_t third = 0) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    event.data.data32[2] = third;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Tells the window manager as a pager does: the window's workspace is shown,
// then the window is activated (which also brings it back from minimised).
void AskAsAPager(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->windowHandle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = RootOf(connection, id);
    const xcb_atom_t active = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || active == XCB_ATOM_NONE) return;
    const xcb_atom_t current = Atom(connection, "_NET_CURRENT_DESKTOP");
    const std::optional<std::uint32_t> shown = Cardinal(connection, root, current);
    const std::optional<std::uint32_t> its = Cardinal(connection, id, Atom(connection, "_NET_WM_DESKTOP"));
    if (shown && its && *its != kEveryDesktop && *its != *shown)
        AskWindowManager(connection, root, root, current, *its);
    AskWindowManager(connection, root, id, active, kSourcePager);
    xcb_flush(connection);
}

void Bring(QWidget* window) {
    // Back to the size it had before it was minimised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    AskAsAPager(window);
}

}  // namespace

void bringToUser(QWidget* window) {
    if (!window) return;
    Bring(window);
    // What waits for the user there comes up with it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) Bring(modal);
}

}  // namespace velt::forms
