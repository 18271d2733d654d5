#pragma once
// Representative names of applicants: for the top-level subject above the
// subject it is opened on, the analyst gathers spellings of one applicant
// (the names of the subject's working table ApplAssignee, rebuilt when the
// dialog opens) under one representative name, which every applicant chart
// then counts in their place. Left: the names not yet unified (a hidden
// sorted list and the visible list filtered by the search box); centre: the
// names chosen for the representative being edited; right: the
// representatives.
//
// Other programs. ApplAssignee is shared by every program on the file, and
// another one may rebuild it for its own subject between the dialog's
// rebuild and its reading. The opening's rebuild and reading and the
// reloading at a change of tab run on the table held steady
// (WorkTableUse.h): the names are never read from another subject's rows
// (the reading is done again, the table rebuilt for the subject first, the
// last time under the file's write lock). The other handlers read only
// RefAssignee.
//
// Save and Delete each write in one transaction; when a statement fails the
// user is told why, and the table and the lists stay as they were. The
// inventor mode of the original dialog is not offered (nothing opens it).
//
// Opened modally by the tree-menu dispatcher (menu index 6) with
// lngSubjectId and intTabIndex 1; sets no dialog outcome. GUI thread.

#include "datamgr/codes/RepNames.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "shared/KeptEdits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::codes {

class frmRep : public velt::forms::Form, public velt::kept::Holder {
public:
    frmRep();

    // Set by the opener.
    std::int32_t lngSubjectId = 0;
    std::int16_t intTabIndex = 1;

    void InitRepForm();
    void LoadRepTab(std::int16_t tab);
    void FilterLeftList();

    void TabStrip1_Click();
    void txtSearch_Change();
    void lstLeftVisible_Click();
    void lstCenter_Click();
    void lstRight_Click();
    void lstLeftVisible_DblClick();
    void lstCenter_DblClick();
    void lstRight_DblClick();
    void cmdClear_Click();
    void cmdOk_Click();
    void cmdDelete_Click();
    // Asks first when a representative is being put together and not saved
    // (ConfirmDropRepresentative).
    void cmdClose_Click();

    // Whether the representative being put together (its name, the names
    // chosen for it) is neither empty nor what the dialog last showed of a
    // stored one: typed or chosen, not saved.
    bool hasUnsavedRepresentative() const;
    // Before the dialog drops it (닫기, the close box, the program's end):
    // asks whether to close without saving it (default: no, stay). True
    // when the dialog may close.
    bool ConfirmDropRepresentative();
    // The unsaved representative, kept when the program is ended from
    // outside.
    std::optional<velt::kept::Edits> editsToKeep() override;

    std::string strSubjectName;
    std::int32_t lngRootId = 0;

    // Every name not yet unified, sorted (the hidden list).
    SortedNameList lstLeft;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* fraLeft = nullptr;
    velt::forms::Label* lblSearch = nullptr;
    velt::forms::TextBox* txtSearch = nullptr;
    velt::forms::ListBox* lstLeftVisible = nullptr;
    velt::forms::Frame* fraCenter = nullptr;
    velt::forms::ListBox* lstCenter = nullptr;
    velt::forms::Frame* Frame4 = nullptr;
    velt::forms::Label* Label1 = nullptr;
    velt::forms::Label* Label2 = nullptr;
    velt::forms::Label* Label3 = nullptr;
    velt::forms::Label* Label4 = nullptr;
    velt::forms::Frame* fraRight = nullptr;
    velt::forms::TextBox* txtInput = nullptr;
    velt::forms::ListBox* lstRight = nullptr;
    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::TextBox* txtSelected = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;
    velt::forms::CommandButton* cmdClear = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdDelete = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

protected:
    void Form_Load() override;
    // The close box, and the program's end: ConfirmDropRepresentative.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

private:
    // The name and the chosen names as the dialog last put them there.
    void noteShownRepresentative();
    std::string m_shownName;
    std::vector<std::string> m_shownNames;

    // Runs a reading of the names (with the rebuild before it at opening)
    // on the working table held steady against other programs.
    void onSteadyWorkTable(const std::function<void()>& read);
    std::vector<std::string> centerItems() const;
    void setRightList(const std::vector<std::string>& names);
    // The names of `names` that are neither in lstLeft nor in lstCenter.
    std::vector<std::string> notListed(const std::vector<std::string>& names) const;
    // Step one of Clear on lists computed apart: the centre's names that
    // belong to no representative (variants) and are not in lstLeft.
    std::vector<std::string> unsavedCenterNames(const std::vector<std::string>& variants) const;

    // The build of ApplAssignee the names were read from.
    charts::WorkTableUse m_workTables;
};

}  // namespace velt::mgr::codes
