#pragma once
// The look that the code-table dialogs and the subject tools share: a fixed
// window without minimise and maximise boxes and without a task-bar entry,
// the font 굴림체 9 points, the caption "VELT 2.1 - " and the subject's
// name, and a place in the middle of the screen. GUI thread.

#include "platform/forms/Constants.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Screen.h"

#include <string>

namespace velt::mgr {

// Sets the border (vbFixedDialog or vbFixedSingle), the boxes, the font and
// the size in twips; the form's constructor calls it.
inline void setSubjectDialogLook(velt::forms::Form& form, int widthTwips, int heightTwips,
                                 int borderStyle = velt::forms::vbFixedDialog) {
    form.setBorderStyle(borderStyle);
    form.setMinButton(false);
    form.setMaxButton(false);
    form.setShowInTaskbar(false);
    form.setFont(velt::forms::vbFont("굴림체", 9));
    form.setWidth(widthTwips);
    form.setHeight(heightTwips);
}

// The caption of a subject's dialog.
inline std::string subjectDialogCaption(const std::string& subjectName) {
    return "VELT 2.1 - " + subjectName;
}

// Places the form in the middle of the screen at its size.
inline void centreOnScreen(velt::forms::Form& form) {
    form.Move((velt::forms::Screen.Width() - form.Width()) / 2, (velt::forms::Screen.Height() - form.Height()) / 2);
}

}  // namespace velt::mgr
