#pragma once
// The code-table editor: the code tables of the top-level subject above the
// subject it is opened for, one tab per table (countries, technology codes
// in four levels, technology characteristics, importance grades, technology
// component terms with their synonyms), the entry fields of the tab filled
// from the entry clicked, the technology-code lookup while a code is typed,
// Save and Delete, and the copy dialog (frmCodeCopy).
//
// Every value goes into its statement bound. Save and Delete each run as one
// transaction: when a statement fails, the user is told why and the tables,
// the tab's list and its entry fields stay as they were.
//
// A typed entry stays in its tab's fields when the analyst changes to
// another tab and back, and the dialog's closing asks about the typed
// entries of every tab.
//
// The window's texts are set before anything is read, so that a read that
// fails leaves a whole window and says why. Reading writes nothing of the
// file (the tree walk stages its steps in the connection's private scratch
// tables): on a file that can only be read here the tables are shown whole,
// and Save, Delete and the copy are refused with the read-only sentence.
//
// Opened modally by the tree-menu dispatcher (menu index 5) with
// lngSubjectId and intTabIndex 1; sets no dialog outcome. GUI thread.

#include "datamgr/codes/CodeTables.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "shared/KeptEdits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::codes {

class frmCodeMgmt : public velt::forms::Form, public velt::kept::Holder {
public:
    frmCodeMgmt();

    // Written by the opener before the window loads. intTabIndex names the
    // tab last loaded afterwards.
    std::int32_t lngSubjectId = 0;
    std::int16_t intTabIndex = 1;

    // Reloads the tab last loaded (the copy dialog calls it after a copy).
    void ReloadCodeMgmt();
    void RefreshCodeTab();
    // Shows the tab, fills its list or grid from its table and sets its entry
    // fields by the tab's remembered code. A failing read ends the busy state,
    // says why ("코드 목록을 읽지 못했습니다." and the reason) and leaves what
    // was filled.
    void LoadCodeTab(std::int16_t tab);

    // Event handlers, public so that tests drive them as the user would.
    void TabStrip1_Click();
    void lstCountry_Click();
    void lstValue_Click();
    void lstImp_Click();
    void msgGrid_Click();
    void msgGrid1_Click();
    void txtTechCode_KeyPress(int& KeyAscii);
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCodeCopy_Click();
    // Asks first when the tab's entry fields hold what was typed and not
    // saved (ConfirmDropEntry).
    void cmdClose_Click();

    // Whether the entry fields of a tab differ from what the dialog last put
    // there (an entry taken from the list, the fields emptied after a save,
    // ...): a code typed, a name changed, not saved. Each tab keeps its
    // typed entry while another tab is on view and when it is shown again.
    bool hasUnsavedEntry(std::int16_t tab) const;
    // Whether any tab holds such an entry.
    bool hasUnsavedEntry() const;
    // Before the dialog drops such entries (닫기, the close box, the
    // program's end): asks whether to close without saving them (default:
    // no, stay). True when the dialog may close.
    bool ConfirmDropEntry();
    // The unsaved entries, kept when the program is ended from outside.
    std::optional<velt::kept::Edits> editsToKeep() override;

    std::string strSubjectName;
    std::int32_t lngRootId = 0;

    // The rows of the last load of each list tab, in list order; one element
    // more than the count, the last one empty. NULL names as empty texts.
    std::vector<std::string> strCountryCodes, strCountryNames, strCountryNamesEn;
    int intCountryCount = 0;
    std::vector<std::string> strValueCodes;
    int intValueCount = 0;
    std::vector<std::string> strImpCodes, strImpNames;
    int intImpCount = 0;

    // The code last saved on each tab (trimmed), or empty.
    std::string strSavedCountryCode, strSavedTechCode, strSavedValueCode, strSavedImpCode, strSavedTCode;

    velt::forms::TabStrip* TabStrip1 = nullptr;

    velt::forms::Frame* FraCountry = nullptr;
    velt::forms::Label* lblCountryCode = nullptr;
    velt::forms::Label* lblCountryName = nullptr;
    velt::forms::Label* lblCountryNameEn = nullptr;
    velt::forms::TextBox* txtCountryCode = nullptr;
    velt::forms::TextBox* txtCountryName = nullptr;
    velt::forms::TextBox* txtCountryNameEn = nullptr;
    velt::forms::ListBox* lstCountry = nullptr;

    velt::forms::Frame* fraTech = nullptr;
    velt::forms::Label* lblTechCode = nullptr;
    velt::forms::Label* lblTech1 = nullptr;
    velt::forms::Label* lblTech2 = nullptr;
    velt::forms::Label* lblTech3 = nullptr;
    velt::forms::Label* lblTech4 = nullptr;
    velt::forms::TextBox* txtTechCode = nullptr;
    velt::forms::TextBox* txtTech1 = nullptr;
    velt::forms::TextBox* txtTech2 = nullptr;
    velt::forms::TextBox* txtTech3 = nullptr;
    velt::forms::TextBox* txtTech4 = nullptr;
    velt::grid::FlexGrid* msgGrid = nullptr;

    velt::forms::Frame* fraValue = nullptr;
    velt::forms::Label* lblValueCode = nullptr;
    velt::forms::TextBox* txtValueCode = nullptr;
    velt::forms::ListBox* lstValue = nullptr;

    velt::forms::Frame* fraImp = nullptr;
    velt::forms::Label* lblImpCode = nullptr;
    velt::forms::Label* lblImpName = nullptr;
    velt::forms::TextBox* txtImpCode = nullptr;
    velt::forms::TextBox* txtImpName = nullptr;
    velt::forms::ListBox* lstImp = nullptr;

    velt::forms::Frame* fraT = nullptr;
    velt::forms::Label* lblT1 = nullptr;
    velt::forms::Label* lblT2 = nullptr;
    velt::forms::TextBox* txtT1 = nullptr;
    velt::forms::TextBox* txtT2 = nullptr;
    velt::grid::FlexGrid* msgGrid1 = nullptr;

    velt::forms::CommandButton* cmdHelp = nullptr;
    velt::forms::CommandButton* cmdSave = nullptr;
    velt::forms::CommandButton* cmdDelete = nullptr;
    velt::forms::CommandButton* cmdCodeCopy = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

protected:
    void Form_Load() override;
    // The close box, and the program's end: ConfirmDropEntry.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

private:
    struct EntryField {
        velt::forms::Label* label;
        velt::forms::TextBox* box;
    };
    std::vector<EntryField> entryFields(std::int16_t tab) const;
    std::vector<std::string> entryTexts(std::int16_t tab) const;
    // What the dialog put into the entry fields of the tab on view last.
    void noteShownEntry();
    // By tab (from 1); nothing for a tab never shown.
    std::array<std::optional<std::vector<std::string>>, 6> m_shownEntries;
    // The tabs holding an unsaved entry, in their order.
    std::vector<std::int16_t> tabsWithUnsavedEntries() const;

    void fillTab(std::int16_t tab);
    void setFieldsAfterLoad(std::int16_t tab);
    void clearEntryFields(std::int16_t tab);
    void takeTechRow(int row);
    void takeTermRow(int row);
    std::int16_t selectedTab();

    bool m_switchingTab = false;
};

}  // namespace velt::mgr::codes
