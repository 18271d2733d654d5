/*
 * Both checks run a shared mask over the box, tell the user when the typed character is refused,
 * and hand the resulting caret position back to the caller. They differ only in the mask and the
 * message.
 */
#include "value/ui/DataHandler.h"

#include "platform/forms/MsgBox.h"
#include "shared/EntryMaskBox.h"
#include "value/ui/ValueStrings.h"

namespace velt::value {

std::int16_t CheckApplNumInput(velt::forms::TextBox& box, bool& flag) {
    const velt::masks::MaskResult result = velt::masks::runMaskOnBox(box, velt::masks::checkApplNum);
    // Written on either outcome, so a true left from an earlier call is cleared.
    flag = result.refused;
    if (result.refused)
        velt::forms::MsgBox(LoadResString(1269) + "\n" + LoadResString(1270),
                            velt::forms::vbInformation + velt::forms::vbOKOnly);
    return static_cast<std::int16_t>(result.position);
}

std::int16_t CheckDateInput(velt::forms::TextBox& box, bool& flag) {
    const velt::masks::MaskResult result = velt::masks::runMaskOnBox(box, velt::masks::checkDate);
    flag = result.refused;
    if (result.refused) velt::forms::MsgBox("잘못 입력하였습니다.", velt::forms::vbInformation + velt::forms::vbOKOnly);
    return static_cast<std::int16_t>(result.position);
}

}  // namespace velt::value
