#pragma once
// The duplicate-policy dialog (tree-menu index 501): shows the policy stored
// in Options 'merge_type' and stores the one chosen. The policy decides what
// a merge or an import does with an incoming patent whose number the
// subject's tree already holds: keep the stored record (optCon1, "CUR"),
// take the incoming one (optCon2, "NEW"), or fill the stored record's empty
// fields from it (optCon3, "MRG").
//
// A stored value other than "CUR" and "MRG" (none at all included) shows
// optCon2, the policy the merge engine applies for it. OK stores the choice
// (adding the row when the database lacks it) and closes; Close stores
// nothing. The outcome is -1 either way: no patent changes here.
//
// The handlers are public member functions named after their control and
// event, so that tests drive them directly. GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>

namespace velt::mgr::exchange {

class frmOptions : public velt::forms::Form {
public:
    frmOptions();

    // Set by the dispatcher; the dialog does not use it.
    std::int32_t lngSubjectId = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame2 = nullptr;
    velt::forms::Label* Label1 = nullptr;
    velt::forms::OptionButton* optCon1 = nullptr;
    velt::forms::Label* Label2 = nullptr;
    velt::forms::OptionButton* optCon2 = nullptr;
    velt::forms::Label* Label3 = nullptr;
    velt::forms::OptionButton* optCon3 = nullptr;
    velt::forms::Label* Label5 = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden at load; no action

    void cmdOk_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::exchange
