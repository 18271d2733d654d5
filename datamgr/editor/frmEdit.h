#pragma once
// The record editor: one subject's patents one record at a time, all of
// them or only those that pass the subject's stored filter. The analyst
// reads and changes the fields, the codes, the four long texts behind one
// text area and twelve lists (the patent's own lists and the four "My
// Patent" lists of notes), and on moving to another record is asked whether
// to store the changes in the editor's working copy.
//
// The editor works on a private working copy of the subject's records and
// its own edit list (PrivateWorkingCopy.h), made at the Load and dropped at
// the Unload, so that another program's editor or navigator rebuilding
// ApplMainTemp or TempEdit cannot mix into what it shows or stores. Stored
// records reach the subject only through Save All; the My Patent lists have
// no working copy and are written at once.
//
// The tree-menu dispatcher (menu index 30) sets lngSubjectId and shows the
// form modally; the outcome goes to gintDialogResult.
//
// The value program's build (made with the program's services,
// shared/ValueRecordEditor.h) is a viewer shown modeless: its two frames of
// command buttons are hidden and a close button cmdCloseValue stands in
// their place, it offers the four patent kinds only, starts on all patents,
// calls the program's progress, busy, quoting and entry-check procedures
// instead of the data manager's, shows no message when its Load fails, and
// stores a changed record only into its working copy (not the My Patent
// lists, which have none).
//
// The handlers are public member functions, named after their control and
// event, so that tests drive them directly. A failing statement shows its
// reason and leaves the form usable. GUI thread only.

#include "datamgr/core/tree/TreeMenuDialog.h"
#include "datamgr/editor/EditRecords.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/HScrollBar.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "shared/KeptEdits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct VeltValueEditorServices;

namespace velt::mgr {
class PrivateWorkingCopy;
}

namespace velt::mgr::editor {

class frmEdit : public velt::forms::Form, public TreeMenuDialog, public velt::kept::Holder {
public:
    // services: the value program's build; null for the data manager's.
    explicit frmEdit(const VeltValueEditorServices* services = nullptr);
    ~frmEdit() override;

    // Set before Show: the subject whose patents are edited.
    std::int32_t lngSubjectId = 0;
    // The value program's build: the patent chosen in the evaluation window.
    // Held, not read: the editor starts at the subject's first patent.
    std::string strApplNum;
    bool isValueBuild() const { return m_value != nullptr; }
    // The subject's name, read by the Load.
    std::string strSubjectName;

    void setSubjectId(std::int32_t subjectId) override { lngSubjectId = subjectId; }
    void show(int modal) override { Show(modal); }

    // Controls -----------------------------------------------------------
    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Label* Label1 = nullptr;  // "주 제 명"
    velt::forms::TextBox* txtSubject = nullptr;
    velt::forms::Label* Label18 = nullptr;  // "대상건수(필터/전체) - "
    velt::forms::Label* lblCount = nullptr;
    velt::forms::Frame* Frame1 = nullptr;  // "대상선택"
    velt::forms::OptionButton* optFilter = nullptr;
    velt::forms::OptionButton* optAll = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // "데이터선택"
    velt::forms::HScrollBar* hsbEdit = nullptr;
    velt::forms::Label* lblHsb = nullptr;

    velt::forms::Label* lblTitle = nullptr;
    velt::forms::TextBox* txtTitle = nullptr;
    velt::forms::Label *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    velt::forms::TextBox* txtApplNum = nullptr;
    velt::forms::TextBox* txtApplDate = nullptr;
    velt::forms::ComboBox* cboApplNation = nullptr;
    velt::forms::Label *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    velt::forms::TextBox* txtPublicNum = nullptr;
    velt::forms::TextBox* txtPublicDate = nullptr;
    velt::forms::ComboBox* cboPublicNation = nullptr;
    velt::forms::Label *Label11 = nullptr, *Label10 = nullptr, *Label9 = nullptr;
    velt::forms::TextBox* txtAnnoNum = nullptr;
    velt::forms::TextBox* txtAnnoDate = nullptr;
    velt::forms::ComboBox* cboAnnoNation = nullptr;
    velt::forms::Label *Label13 = nullptr, *Label12 = nullptr, *Label8 = nullptr;
    velt::forms::TextBox* txtRegNum = nullptr;
    velt::forms::TextBox* txtRegDate = nullptr;
    velt::forms::ComboBox* cboRegNation = nullptr;

    velt::forms::Label *Label22 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr;
    velt::forms::ComboBox* cboPatentClass = nullptr;
    velt::forms::ComboBox* cboImportance = nullptr;
    velt::forms::ComboBox* cboTech = nullptr;
    velt::forms::ComboBox* cboValue = nullptr;

    velt::forms::OptionButton* optAbstract = nullptr;
    velt::forms::OptionButton* optReview = nullptr;
    velt::forms::OptionButton* optClaimScope = nullptr;
    velt::forms::OptionButton* optKeyword = nullptr;
    velt::forms::TextBox* txtOther = nullptr;
    velt::forms::Label* Label20 = nullptr;  // "예상권리만료년도"
    velt::forms::TextBox* txtYear = nullptr;
    velt::forms::Label* Label17 = nullptr;  // "대표도면"
    velt::forms::TextBox* txtDrawing = nullptr;
    velt::forms::CommandButton* cmdFileSelect = nullptr;  // "▼"

    velt::forms::Frame* fraList1 = nullptr;
    velt::forms::Frame* fraList2 = nullptr;
    velt::forms::Frame* fraList3 = nullptr;  // "내 특허 관리"
    velt::grid::FlexGrid *msgInventor = nullptr, *msgAssignee = nullptr, *msgPriority = nullptr, *msgFamily = nullptr;
    velt::grid::FlexGrid *msgIpc = nullptr, *msgFi = nullptr, *msgUscode = nullptr, *msgCitation = nullptr;
    velt::grid::FlexGrid *msgCost = nullptr, *msgStatus = nullptr, *msgAgent = nullptr, *msgEtc = nullptr;
    velt::forms::TextBox* txtCell = nullptr;  // the lists' overlay editor

    velt::forms::Frame* fraCommand = nullptr;
    velt::forms::CommandButton *cmdNew = nullptr, *cmdChange = nullptr, *cmdDelete = nullptr, *cmdCancel = nullptr;
    velt::forms::Frame* fraCommandAll = nullptr;
    velt::forms::CommandButton *cmdSaveAll = nullptr, *cmdCancelAll = nullptr, *cmdHelp = nullptr;
    // "닫기", the value program's build only (null in the data manager's).
    velt::forms::CommandButton* cmdCloseValue = nullptr;

    // State (read by tests) ----------------------------------------------
    std::int32_t intCurPos = 0;
    std::int32_t intTotalCount = 0;
    std::int32_t intFilterCount = 0;
    std::int32_t intChangeCount = 0;
    std::string strEditMode = "Edit";
    std::string strFocusField;
    std::string strFilterWhere;
    std::int32_t lngSubjectRootId = 0;
    std::vector<std::string> strNationCodes, strClassCodes, strImportanceCodes, strTechCodes, strValueCodes;
    std::string strAbstract, strReview, strClaimScope, strKeyword;
    bool hasWorkingCopy() const;

    // Field controls -----------------------------------------------------
    void FillNationCombos();
    void FillCodeCombos();
    // Chooses the entry of the code; a code the list lacks is shown in the
    // combo's text and kept for the write unless the analyst chooses an
    // entry.
    void SelectNationCombo(const std::string& kind, const std::string& code);
    void SelectCodeCombo(const std::string& kind, const std::string& code);
    // The code a combo stands for: the chosen entry's, or the kept one.
    std::string comboCode(const std::string& kind) const;
    // Change tracking of the field of that focus name ("Title", "ApplDate",
    // ..., "Other", "Year", "Drawing").
    void Field_GotFocus(const std::string& name);
    void Field_LostFocus(const std::string& name);
    void optText_Click();  // the four text-area options
    void txtApplNum_KeyPress(int& KeyAscii);

    // Lists --------------------------------------------------------------
    // A click on a list: the overlay editor over its current cell.
    void List_Click(velt::grid::FlexGrid* grid);
    void List_Scroll();
    void txtCell_GotFocus();
    void txtCell_LostFocus();
    velt::grid::FlexGrid* listNamed(const std::string& name) const;

    // Display ------------------------------------------------------------
    void ClearRecord();
    void LoadRecord();

    // Navigation ---------------------------------------------------------
    void hsbEdit_Change();
    void hsbEdit_Scroll();
    void optView_Click();  // optAll and optFilter

    // The write of the shown record. False when it was refused (a list row
    // without its entry) or failed; the reason has been shown.
    bool StoreRecord();

    // Commands -----------------------------------------------------------
    void cmdNew_Click();
    void cmdChange_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdSaveAll_Click();
    // Closes without Save All; asks first when work would be dropped
    // (ConfirmClose).
    void cmdCancelAll_Click();
    // The value program's build: unloads the editor; nothing is saved. Asks
    // first when changes would be dropped (ConfirmClose).
    void cmdCloseValue_Click();
    // Before the editor closes without Save All (Cancel All, the value
    // build's close button, the close box, the program ending): when the
    // edit list holds records stored, added or deleted that were not handed
    // to the subject, or the shown record holds typed changes, the analyst
    // is asked whether to write them (Yes: Save All, then close), drop them
    // (No) or stay (Cancel). The value program's build cannot hand anything
    // on: it says that the changes go and asks whether to close. Nor can a
    // file that can only be read here: it says so and asks whether to close
    // without saving (Yes) or stay (No). True when the editor may close.
    bool ConfirmClose();
    // What ConfirmClose asks about (the records stored, added or deleted in
    // the edit list, the shown record's typed changes), kept when the
    // program is ended from outside. The value program's build keeps
    // nothing: its changes go with the window, as its question says.
    std::optional<velt::kept::Edits> editsToKeep() override;
    // What became of a typed record: added, dropped as asked (No), or kept
    // on screen in New mode (Cancel, a refused check, a failed add).
    enum class AddOutcome { Added, Dropped, Kept };
    // The checks of a typed record and the add question.
    AddOutcome ConfirmAddRecord();
    // Stores the typed record: true when it was added (all of it), false
    // when the number is held already or the add failed (nothing stored).
    bool AddNewRecord();

    // Drawing and masks --------------------------------------------------
    void cmdFileSelect_Click();
    void txtApplNum_Change();
    void txtDate_Change(velt::forms::TextBox* box);

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

private:
    struct TrackedField {
        std::function<std::string()> value;
        QWidget* control;
    };
    struct CodeCombo {
        velt::forms::ComboBox* combo;
        std::vector<std::string>* codes;
        std::string kept;  // a stored code the list lacks
    };
    struct ListSpec {
        velt::grid::FlexGrid* grid;
        const char* name;
        velt::forms::Frame* frame;
        bool ownList;  // a list of the working copy's row (not a My Patent list)
    };

    // Save All without the unload: true when everything reached the subject.
    bool saveAll();
    void buildControls();
    void buildLists();
    void layoutLists();
    void wireEvents();
    void setCaptions();
    void fillCodeCombo(velt::forms::ComboBox* combo, std::vector<std::string>& codes, const std::string& sql,
                       int nameColumns);
    CodeCombo* codeCombo(const std::string& kind);
    const CodeCombo* codeCombo(const std::string& kind) const;
    void selectCombo(CodeCombo& combo, const std::string& code);
    std::string* slotOfChosenOption();
    const ListSpec* listSpecOf(const velt::grid::FlexGrid* grid) const;
    GridRows gridRows(const velt::grid::FlexGrid* grid) const;
    void fillList(velt::grid::FlexGrid* grid, const std::vector<std::string>& first,
                  const std::vector<std::string>* second);
    void fillSideList(velt::grid::FlexGrid* grid, const GridRows& rows, bool twoColumns);
    RecordValues recordValues() const;
    MyPatentLists myPatentLists() const;
    // The focused field's pending change, as a move takes it.
    void settlePendingEdit();
    void hideCell();
    void setEditMode();
    void showDrawing(const std::string& path);
    void showFailure(const std::string& head, const std::exception& error);
    // The build's own progress and busy procedures.
    void progressShow();
    void progressStep();
    void progressClose();
    void busyEnd();

    const VeltValueEditorServices* m_value = nullptr;

    std::unique_ptr<PrivateWorkingCopy> m_copy;
    std::map<std::string, TrackedField> m_fields;
    std::map<std::string, CodeCombo> m_combos;
    std::vector<ListSpec> m_lists;
    bool m_loading = false;
    std::string m_oldValue;
    std::string m_cellGrid;
    int m_cellRow = 0;
    int m_cellCol = 0;
    bool m_settingScroll = false;
    bool m_masking = false;
    // The close that follows has been asked about (or needs no question).
    bool m_closeConfirmed = false;
    // Save All has handed the work to the subject in this opening.
    bool m_savedAll = false;
    // The slot whose text txtOther shows: a typed text goes back into it.
    std::string* m_shownSlot = nullptr;
};

// The entry masks of the number and date boxes (shared/EntryMasks.h) with
// the data manager's messages: a "-" appended where the pattern has one, a
// refused character told and the position to select from returned.
int MaskApplNum(velt::forms::TextBox& box, bool& rejected);
int MaskDate(velt::forms::TextBox& box, bool& rejected);

}  // namespace velt::mgr::editor
