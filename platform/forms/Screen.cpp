/*
 * Keeps the wanted mouse pointer in an atomic and mirrors it in at most one entry of Qt's
 * override-cursor stack; also reports the primary screen's size in twips. Setting the pointer
 * stores the value first, then applies it directly on the GUI thread or through a queued call from
 * another one. The applying step reads the stored value rather than receiving it, so late calls
 * settle on the newest.
 */
#include "platform/forms/Screen.h"

#include "platform/forms/Constants.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace velt::forms {

ScreenObject Screen;

namespace {

std::atomic<int> g_pointer{vbDefault};
bool g_overridden = false;  // GUI thread only: our entry is on the stack

QCursor cursorFor(int pointer) {
    switch (pointer) {
        case vbHourglass:
            return QCursor(Qt::WaitCursor);
        case vbArrowHourglass:
            return QCursor(Qt::BusyCursor);
        case vbCrosshair:
            return QCursor(Qt::CrossCursor);
        case vbIbeam:
            return QCursor(Qt::IBeamCursor);
        case vbSizeAll:
            return QCursor(Qt::SizeAllCursor);
        // Values without a case of their own get the arrow.
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

// Brings the override cursor in line with the latest value (GUI thread).
void applyPointer() {
    // A worker that sets vbHourglass and then vbDefault before the event loop runs queues two
    // calls; both read vbDefault and leave the stack alone.
    const int pointer = g_pointer.load();
    if (pointer == vbDefault) {
        if (g_overridden) {
            QApplication::restoreOverrideCursor();
            g_overridden = false;
        }
    } else if (g_overridden) {
        // Replaces the entry already pushed; a second push would outlast the single restore above.
        QApplication::changeOverrideCursor(cursorFor(pointer));
    } else {
        QApplication::setOverrideCursor(cursorFor(pointer));
        g_overridden = true;
    }
}

QSize screenPixels() {
    if (QGuiApplication::instance())
        if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
    return {1024, 768};
}

}  // namespace

int ScreenObject::MousePointer() const {
    return g_pointer.load();
}

void ScreenObject::setMousePointer(int pointer) {
    g_pointer.store(pointer);
    if (!hasGui()) return;
    if (onGuiThread())
        applyPointer();
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { applyPointer(); }, Qt::QueuedConnection);
}

int ScreenObject::Width() const {
    return pixelsToTwips(screenPixels().width());
}
int ScreenObject::Height() const {
    return pixelsToTwips(screenPixels().height());
}
int ScreenObject::TwipsPerPixelX() const {
    return kTwipsPerPixel;
}
int ScreenObject::TwipsPerPixelY() const {
    return kTwipsPerPixel;
}

}  // namespace velt::forms
