#pragma once
// Copying codes from another top-level subject into the code table of the
// editor's tab (technology codes, characteristics, importance grades or
// technology component terms): the other top-level subjects to choose from,
// the chosen one's rows with a tick box each, "전체" to tick or clear them
// all, and OK, which replaces the target's rows of the same codes with the
// ticked rows in one transaction, reports the number copied, reloads the
// editor and closes. A failed copy is shown and changes nothing; the dialog
// then stays open with its list and ticks. GUI thread.

#include "datamgr/codes/CodeTables.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::codes {

class frmCodeMgmt;

class frmCodeCopy : public velt::forms::Form {
public:
    frmCodeCopy();

    // Set by the opener.
    std::int32_t lngSubjectId = 0;
    std::string strSubjectName;
    std::int16_t intTabIndex = 0;
    // The editor reloaded after a copy (null: none).
    frmCodeMgmt* editor = nullptr;

    void FillSourceSubjects();

    void cboSubject_Click();
    void chkCodeCopy_Click();
    void cmdOk_Click();
    void cmdClose_Click();

    std::int32_t lngRootId = 0;
    // The subjects of cboSubject, in list order, and the one chosen (0: none).
    std::vector<std::int32_t> subjectIds;
    std::int32_t sourceRootId = 0;
    // The rows of lstCodeCopy, in list order.
    std::vector<CopiedRow> rows;
    // The number of codes the last copy wrote.
    int copiedCount = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* fraTech = nullptr;
    velt::forms::Label* Label4 = nullptr;
    velt::forms::ComboBox* cboSubject = nullptr;
    velt::forms::Label* lblCodeCopy = nullptr;
    velt::forms::ListBox* lstCodeCopy = nullptr;
    velt::forms::CheckBox* chkCodeCopy = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::codes
