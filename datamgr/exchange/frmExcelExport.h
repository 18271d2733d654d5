#pragma once
// The export of a subject to a workbook (tree-menu index 201): all of the
// subject's patents or only those that pass its filter, with the counts
// stored for the subject in ArcSubjectTree, go into a new workbook in the
// layout of the exchange sheet, which the desktop then opens.
//
// OK refuses a choice whose count is 0 ("Export할 데이터가 없습니다.") and
// stays open. Otherwise it stages the patents in a working copy private to
// its connection (PrivateWorkingCopy.h: the file is only read, so a file
// that can only be read here is exported too, and the file's own
// ApplMainTemp stays as it was), names their kinds and writes the workbook
// from them, then opens it (or says why it could not: the patents not read,
// or the workbook not written) and closes. The outcome is -1 after every
// export and after Close: no stored patent changes.
//
// GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>

namespace velt::mgr::exchange {

class frmExcelExport : public velt::forms::Form {
public:
    frmExcelExport();

    // Set before Show: the subject to export.
    std::int32_t lngSubjectId = 0;

    // Read by the load: the subject's name and its stored counts (0 when
    // never stored).
    std::string strSubjectName;
    std::int32_t lngTotalCount = 0;
    std::int32_t lngFilterCount = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::OptionButton* optTotal = nullptr;
    velt::forms::OptionButton* optFilter = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden at load; no action

    void cmdOk_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::exchange
