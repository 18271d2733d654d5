#pragma once
// Subject information: a subject's name, owner and comment in locked boxes
// and its job history (searches, merges, imports, edits recorded in
// ArcJobLog), newest first, without the agency jobs and without rows that
// recorded nothing. Only reads. Opened modally by the tree-menu dispatcher
// (menu index 10); sets no dialog outcome. GUI thread.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <cstdint>
#include <string>

namespace velt::mgr::tools {

// A stored date and time ("YYYY-MM-DD HH:MM:SS", or a date alone) as the
// history shows it: "YY-MM-DD HH:MM". Another text is shown as it is.
std::string jobDateText(const std::string& stored);

class frmTreeInfo : public velt::forms::Form {
public:
    frmTreeInfo();

    // Set by the opener.
    std::int32_t lngSubjectId = 0;
    // The subject's name as read at load.
    std::string strSubjectName;

    void FillJobHistory();
    void cmdOk_Click();
    void cmdClose_Click();

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::Label* lblSubject = nullptr;
    velt::forms::Label* lblOwner = nullptr;
    velt::forms::Label* lblDesc = nullptr;
    velt::forms::TextBox* txtSubject = nullptr;
    velt::forms::TextBox* txtOwner = nullptr;
    velt::forms::TextBox* txtDesc = nullptr;
    velt::grid::FlexGrid* msgFG1 = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::tools
