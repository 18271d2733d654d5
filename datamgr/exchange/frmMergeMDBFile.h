#pragma once
// The merge of a subject of another database file into the current subject
// (tree-menu index 33). The user chooses the file (a database of this
// system, or a legacy Access file of the old system's layouts V21, V20 and
// V10), which OpenDatabaseFile opens read-only on gConnSource and tells the
// layout of; then one of its subjects (ArcSubjectTree, or for V10 the codes
// of TBJUJE), and all of its patents or only the filtered ones. Preview
// shows the counts in frmMergeInfoFile (frmMergeInfoFileVer1 for V10). OK
// reads the subject with the reader of the layout (SourceReaders.h) and
// only then, in one unit of writes, stages the rows in ApplMainTemp and
// merges them with the kind "OUTER" and the description path + "(" +
// version + ")". A failed read or merge merges nothing, shows why and ends
// with -1; a merge ends with 1. The file stays open on gConnSource after
// the dialog, until another file is chosen.
//
// GUI thread only.

#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::exchange {

class frmMergeMDBFile : public velt::forms::Form {
public:
    frmMergeMDBFile();

    // Set before Show: the subject that receives the patents.
    std::int32_t lngSubjectId = 0;

    std::string strSubjectName;
    // Each row of cboSubject: a subject_id of the file's ArcSubjectTree, or
    // the number of a V10 code (0012 is held as 12).
    std::vector<std::int32_t> lngSubjectIds;
    std::int32_t intSubjectCount = 0;
    std::int32_t lngMergeSubjectId = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* fraFile = nullptr;
    velt::forms::TextBox* txtFileName = nullptr;
    velt::forms::CommandButton* cmdFileSelect = nullptr;
    velt::forms::CommonDialog* dlgFileSelect = nullptr;
    velt::forms::Frame* fraTech = nullptr;
    velt::forms::ComboBox* cboSubject = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::OptionButton* optTotal = nullptr;
    velt::forms::OptionButton* optFilter = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden at load; no action
    velt::forms::CommandButton* cmdPreview = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    // Fills cboSubject from the file on gConnSource; false (with the list
    // empty) when the list cannot be read, after telling the user.
    bool LoadSourceSubjectList();
    void cmdFileSelect_Click();
    void cmdPreview_Click();
    void cmdOk_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr::exchange
