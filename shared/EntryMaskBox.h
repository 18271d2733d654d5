#pragma once
// An entry mask (EntryMasks.h) run over a text box: the "-" the pattern asks
// for appended with the caret after it. The record editor of the data
// manager and the value program's checks call it and show their own
// message when the character was refused.

#include "platform/forms/TextBox.h"
#include "shared/EntryMasks.h"

#include <QString>

namespace velt::masks {

// The result of the check of the box's text; when it asks for a "-", the
// "-" has been appended (that change passes through the box's Change in
// turn, and is accepted there).
template <typename Check>
MaskResult runMaskOnBox(velt::forms::TextBox& box, Check check) {
    const MaskResult result = check(box.Text());
    if (!result.refused && result.appendDash) {
        box.setText(box.Text() + "-");
        box.setSelStart(static_cast<int>(QString::fromStdString(box.Text()).size()));
    }
    return result;
}

}  // namespace velt::masks
