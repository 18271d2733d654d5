#pragma once
// The list of saved evaluations to restore: those of the patents of the
// subject chosen last in the evaluation window, "subject(number)" each.
// OK or a double click puts the chosen one back on the evaluation window
// (RestoreData) and closes the dialog; Close restores nothing. Loaded
// afresh for every opening, so it lists the tables as they are then.
// GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::value {

class frmValueEvaluation;

class frmRestore : public velt::forms::Form {
public:
    frmRestore();

    // Set before Show: the window that receives the chosen evaluation.
    frmValueEvaluation* frmEvaluation = nullptr;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::ListBox* lstData = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    // Parallel to the entries of lstData.
    std::vector<std::int32_t> alngSubjectIds;
    std::vector<std::string> astrApplNums;
    std::vector<std::string> astrSubjectNames;
    int intCount = 0;

    void cmdOk_Click();
    void cmdClose_Click();
    void lstData_DblClick();

protected:
    void Form_Load() override;
};

}  // namespace velt::value
