#include "datamgr/core/global/PumpEvents.h"

#include "datamgr/core/global/ModuleState.h"
#include "platform/forms/FormsRuntime.h"

#include <QCoreApplication>
#include <QEvent>

namespace velt::mgr {

namespace {

bool writeTransactionOpen() {
    return (gConn && gConn->inTransaction()) || (gConnSource && gConnSource->inTransaction());
}

}  // namespace

void PumpEvents() {
    if (!writeTransactionOpen()) {
        velt::forms::DoEvents();
        return;
    }
    RepaintWindows();
}

void RepaintWindows() {
    // Paint only: the posted repaint requests of this thread's windows.
    if (velt::forms::onGuiThread()) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

}  // namespace velt::mgr
