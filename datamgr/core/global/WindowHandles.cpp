/*
 * Hands out integer handles for widgets and finds the widget again by its handle. One process-wide
 * table, guarded by a mutex, holds the pairs; its counter only moves up, so the handle of a
 * destroyed widget is not given to another.
 */
#include "datamgr/core/global/WindowHandles.h"

#include "shared/WindowMessages.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <map>
#include <mutex>

namespace velt::mgr {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::int32_t next = 0x100;
    std::map<std::int32_t, QPointer<QWidget>> widgets;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

}  // namespace

std::int32_t windowHandleOf(QWidget* widget) {
    if (!widget) return 0;
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    // Entries whose widget is gone are erased on the way to a match; QPointer turns null when its
    // widget is destroyed.
    for (auto it = t.widgets.begin(); it != t.widgets.end();) {
        if (it->second.isNull()) {
            it = t.widgets.erase(it);
            continue;
        }
        if (it->second.data() == widget) return it->first;
        ++it;
    }
    const std::int32_t handle = t.next++;
    t.widgets.emplace(handle, QPointer<QWidget>(widget));
    return handle;
}

QWidget* widgetOfHandle(std::int32_t handle) {
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.widgets.find(handle);
    if (it == t.widgets.end()) return nullptr;
    return it->second.data();
}

// Takes a number from the same counter, so it cannot equal a widget's handle. Nothing is stored,
// and widgetOfHandle gives nullptr for it.
std::int32_t allocateWindowHandle() {
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.next++;
}

QWidget* mainWindowWidget() {
    if (!qApp) return nullptr;
    const QString name = QString::fromLatin1(velt::kMainWindowClass);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) return w;
    }
    return nullptr;
}

}  // namespace velt::mgr
