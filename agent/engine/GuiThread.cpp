/*
 * Queues the functor with the application object as context, so Qt runs it from the event loop of
 * that object's thread.
 */
#include "agent/engine/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace velt::agent {

void PostToGuiThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        call();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

}  // namespace velt::agent
