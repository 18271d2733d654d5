#pragma once
// The merge of another subject of this database into the current subject
// (tree-menu index 3): the other subjects by name (every subject but the
// root of all subjects and the current one), all of the chosen subject's
// patents or only those that pass its filter, Preview in frmMergeInfo, and
// OK, which stages the chosen patents in ApplMainTemp and merges them with
// the kind "INNER" under the stored duplicate policy, in one unit of
// writes. The outcome is 1 after a merge, -1 after Close and after a merge
// that failed (its reason shown, nothing changed).
//
// GUI thread only.

#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::exchange {

class frmMerge : public velt::forms::Form {
public:
    frmMerge();

    // Set before Show: the subject that receives the patents.
    std::int32_t lngSubjectId = 0;

    std::string strSubjectName;
    std::vector<std::int32_t> lngSubjectIds;  // subject_id of each row of cboSubject
    std::int32_t intSubjectCount = 0;
    std::int32_t lngMergeSubjectId = 0;  // the chosen subject at OK
    std::string strMergeSubjectName;     // its list text: the job description
    std::string strDataKind;             // "All" or "Filter"

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* fraTech = nullptr;
    velt::forms::ComboBox* cboSubject = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::OptionButton* optTotal = nullptr;
    velt::forms::OptionButton* optFilter = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden at load; no action
    velt::forms::CommandButton* cmdPreview = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    void LoadSubjectList();
    void cmdPreview_Click();
    void cmdOk_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::exchange
