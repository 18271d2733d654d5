/*
 * Keeps one progress bar per calling thread in gPbr and moves it through showing, stepping and
 * closing. ShowProgress finds the parent window, centres the bar and creates its control. The step
 * functions share advance(), which wraps around instead of reaching the end. Failed bar calls pass
 * through check() and leave as VbError, while stepping or closing without a bar does nothing.
 */
#include "datamgr/core/global/Progress.h"

#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/global/PumpEvents.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/global/WindowHandles.h"
#include "platform/forms/FormsRuntime.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace velt::mgr {

namespace {

// gPbr and the last rectangle read from the parent window, per thread.
thread_local std::unique_ptr<ProgressBarControl> gPbr;
thread_local QRect tParentRect;
thread_local std::int32_t tBarLeft = 0;
thread_local std::int32_t tBarTop = 0;

constexpr std::int32_t kBarWidth = 400;
constexpr std::int32_t kBarHeight = 30;
constexpr std::int32_t kRange = 1000;
constexpr std::int32_t kStep = kRange / 10;

// A failed call of the bar becomes the error of the procedure.
void check(const BarStatus& status) {
    if (status.failed()) throw VbError(status.code, status.description, kPbrErrorSource);
}

std::int32_t barValue() {
    return gPbr->get_Value();
}

void advance(std::int32_t amount) {
    if (!gPbr) return;
    const std::int32_t v = barValue();
    // The test leaves room for one more step below 900. At 700 a step of 100 gives 1000 - 100 -
    // 800 = 100, so the bar moves to 800. At 800 it gives 0, so the bar drops to 0 and is swept in
    // tens up to 200, from where later steps go on.
    if (kRange - kStep - (v + amount) > 0) {
        check(gPbr->Add(amount, -1));
        return;
    }
    check(gPbr->put_Value(0));
    for (std::int32_t p = 10; p <= 200; p += 10) check(gPbr->put_Value(p));
}

}  // namespace

void SetProgressText(const std::string& text) {
    if (gPbr) gPbr->put_Text(text);
}

void ShowProgress(std::int32_t windowHandle) {
    if (gPbr) return;
    gPbr = std::make_unique<ProgressBarControl>();

    std::int32_t parent = windowHandle;
    bool ownWindow = false;
    if (velt::forms::hasGui()) {
        velt::forms::runOnGuiThread([&] {
            if (parent <= 0) {
                parent = windowHandleOf(mainWindowWidget());
                ownWindow = parent == 0;
            }
            // The rectangle read here is also the base of the centring below, so it must be set
            // before the bar's position is computed.
            if (ownWindow) {
                // The main program's window is not in this process: centre
                // the bar's own window on the screen.
                if (QScreen* screen = QGuiApplication::primaryScreen()) tParentRect = screen->availableGeometry();
            } else if (QWidget* w = widgetOfHandle(parent)) {
                tParentRect = w->frameGeometry();
            }
        });
    } else if (parent <= 0) {
        parent = 0;
        ownWindow = true;
    }

    // A child is placed relative to its parent, so half the spare width is enough: a parent 1000
    // wide gives (1000 - 400) / 2 = 300.
    tBarLeft = static_cast<std::int32_t>(roundHalfEven((tParentRect.width() - kBarWidth) / 2.0));
    tBarTop = static_cast<std::int32_t>(roundHalfEven((tParentRect.height() - kBarHeight) / 2.0));
    std::int32_t left = tBarLeft;
    std::int32_t top = tBarTop;
    // A window of its own is placed in screen coordinates, so the offset of the screen's usable
    // area has to be added.
    if (ownWindow) {
        left += tParentRect.left();
        top += tParentRect.top();
    }
    check(gPbr->Create(parent, left, top, kBarWidth, kBarHeight, 0, kRange, -1, 0));
    check(gPbr->put_Value(kStep));
}

void StepProgress() {
    advance(kStep);
}

void StepProgressBy(std::int32_t amount) {
    advance(amount);
}

void CloseProgress() {
    if (!gPbr) return;
    // The fill and the pump come before the release, so that the bar can be painted at 900 before
    // it goes.
    check(gPbr->put_Value(kRange - kStep));
    PumpEvents();
    std::int32_t handle = 0;
    check(gPbr->get_hWnd(handle));
    gPbr.reset();
}

ProgressBarControl* currentProgressBar() {
    return gPbr.get();
}

ProgressBarControl& replaceProgressBar() {
    gPbr = std::make_unique<ProgressBarControl>();
    return *gPbr;
}

void discardProgress() {
    gPbr.reset();
}

}  // namespace velt::mgr
