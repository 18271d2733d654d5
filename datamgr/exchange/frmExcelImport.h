#pragma once
// The import of a workbook into a subject (tree-menu index 202): the user
// picks a .xlsx or .xls file and the duplicate policy for this import; OK
// stores the policy (as the policy dialog does), reads the sheet "Sheet1"
// into ApplMainTemp and merges it into the subject (MergeTempIntoSubject,
// kind "EXCEL", job type "Merge", the workbook's path as the job's
// description).
//
// Reading and merging are one unit of writes: a workbook that cannot be
// read, or a merge that fails, leaves the working copy and the subject as
// they were. The reader's and the merge's messages are shown after that
// unit has ended. The dialog closes after every OK that had a file to read;
// the outcome is 1 only when rows were merged, else -1.
//
// The handlers are public member functions named after their control and
// event, so that tests drive them directly. GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"

#include <cstdint>
#include <string>

namespace velt::mgr::exchange {

class frmExcelImport : public velt::forms::Form {
public:
    frmExcelImport();

    // Set before Show: the subject that receives the patents.
    std::int32_t lngSubjectId = 0;

    // Read by the load.
    std::string strSubjectName;
    // The path of the workbook, taken from txtFileName at OK.
    std::string strFileName;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::TextBox* txtFileName = nullptr;
    velt::forms::CommandButton* cmdFileSelect = nullptr;
    velt::forms::CommonDialog* dlgFileSelect = nullptr;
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

    void cmdFileSelect_Click();
    void cmdOk_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::exchange
