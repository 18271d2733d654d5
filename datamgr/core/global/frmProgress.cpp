/*
 * Builds a fixed dialog without title bar buttons, holding a bar inside a frame, and centres it on
 * the screen as it loads.
 */
#include "datamgr/core/global/frmProgress.h"

#include "platform/forms/Screen.h"

namespace velt::mgr {

frmProgress::frmProgress() {
    setBorderStyle(velt::forms::vbFixedDialog);
    setControlBox(false);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setWidth(7380);
    setHeight(585);
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(60, 0, 7260, 525);
    pbrCtrl = new velt::forms::ProgressBar(Frame1);
    pbrCtrl->Move(120, 180, 7020, 255);
    pbrCtrl->setTextVisible(false);
}

void frmProgress::Form_Load() {
    // Half of the space left over goes before the form: on a screen 19200 wide, (19200 - 7380) / 2
    // = 5910.
    Move((velt::forms::Screen.Width() - Width()) / 2, (velt::forms::Screen.Height() - Height()) / 2);
    // Topmost and shown, without taking the focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

}  // namespace velt::mgr
