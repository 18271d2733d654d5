#pragma once
// The patent data navigator: one subject's records in one grid, a row per
// patent and the 27 fields of the field table (shared/PatentFields.h) as
// columns, filtered or all, sorted by any column. The analyst reads the long
// text of the current cell, looks up the root's codes, and changes many
// records at once: overwrites a cell in place, types into every selected
// cell through the long-text box, pastes, empties a range, deletes records;
// then saves all changes together (SaveGridEdits, job type "Edit(Multi)"),
// reverts to the stored data, or closes.
//
// The dialog works on a private working copy (PrivateWorkingCopy.h): made
// when it loads, dropped when it unloads, so that another program's refill
// of ApplMainTemp cannot mix into what it shows or saves. The copy holds the
// records the analyst changed, nothing else: every change goes at once into
// it and marks its record (state 1 edited, -1 deleted); only Save carries
// the marks into the subject and every copy of the patent under the
// subject's root. The grid holds no record either: it reads the rows it
// draws through NavigatorRows, in the order of the order list that each
// fill makes (sorting and filtering are the database's), so a subject of any
// size opens in the memory of a window of rows.
//
// The tree-menu dispatcher (menu index 1) sets lngSubjectId and shows the
// form modally; the outcome goes to gintDialogResult (1: the grid was
// refreshed, or saved, during this opening; -1 otherwise; see cmdClose_Click).
//
// The handlers are public member functions, named after their control and
// event, so that tests drive them directly. A statement that fails shows
// its reason in a message box and leaves the grid, the working copy and the
// edit counter as they were before the action. GUI thread only.

#include "datamgr/core/tree/TreeMenuDialog.h"
#include "datamgr/navigator/NavigatorRecords.h"
#include "datamgr/navigator/NavigatorRows.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/grid/FlexGrid.h"
#include "shared/KeptEdits.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr {
class PrivateWorkingCopy;
}

namespace velt::mgr::navigator {

class frmNavigator : public velt::forms::Form, public TreeMenuDialog, public velt::kept::Holder {
public:
    frmNavigator();
    ~frmNavigator() override;

    // Set before Show: the subject whose records are shown.
    std::int32_t lngSubjectId = 0;
    // The subject's name, read by the Load.
    std::string strSubjectName;

    // TreeMenuDialog: the dispatcher's way in.
    void setSubjectId(std::int32_t subjectId) override { lngSubjectId = subjectId; }
    void show(int modal) override { Show(modal); }

    // Controls -----------------------------------------------------------
    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::grid::FlexGrid* msgGrid = nullptr;
    velt::forms::TextBox* txtContent = nullptr;  // the current cell's whole text
    velt::forms::TextBox* txtCell = nullptr;     // in-place editor, hidden
    velt::forms::Frame* fraView = nullptr;       // "대상선택"
    velt::forms::OptionButton* optFilter = nullptr;
    velt::forms::OptionButton* optAll = nullptr;
    velt::forms::Frame* fraCode = nullptr;  // "코드조회"
    velt::forms::ComboBox* cboCode = nullptr;
    velt::forms::ListBox* lstCode = nullptr;
    velt::forms::CommandButton* cmdDelete = nullptr;
    velt::forms::CommandButton* cmdApply = nullptr;
    velt::forms::CommandButton* cmdCancel = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;    // hidden by the Load
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden by the Load; no action

    // Loading and display ------------------------------------------------
    // Copies the subject into the working copy again, clears the edit
    // counter and fills the grid in the view and order; the current cell
    // becomes column 2 of row 1 (of row 0 without records). Throws.
    void LoadGrid(const std::string& direction);
    // Fills the grid again from the working copy, without the records marked
    // deleted, and sets the refreshed flag; the current cell becomes the
    // top-left fixed cell. Throws (the grid is left empty). With
    // `listStands` the order list still holds the view's records in their
    // order (followSavedEdits): only their shown rows are read again.
    void RefreshGrid(bool listStands = false);

    void optAll_Click();
    void optFilter_Click();
    void cboCode_Click();
    void msgGrid_EnterCell();
    void msgGrid_Click();
    // On the header row: the sort question; on a data row: the editor.
    void msgGrid_DblClick();
    void msgGrid_KeyDown(int& KeyCode, int Shift);
    void msgGrid_MouseDown(int Button, int Shift, float X, float Y);
    void msgGrid_Scroll();

    // Editing ------------------------------------------------------------
    // Writes the text of data cell (row, column) into its record of the
    // working copy (the grid is not touched). Throws.
    void UpdateCell(int row, int column, const std::string& text);
    // The Delete key on the selection.
    void DeleteSelection();
    // Ctrl+V: the clipboard's text into every data cell of the selection
    // outside column 1.
    void PasteIntoSelection();

    void txtCell_GotFocus();
    void txtCell_Change();
    void txtCell_KeyDown(int& KeyCode, int Shift);
    void txtCell_LostFocus();
    void txtContent_GotFocus();
    void txtContent_Change();

    void cmdDelete_Click();
    void cmdApply_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdClose_Click();

    // State, for tests and the outcome -----------------------------------
    int editCount() const { return m_editCount; }
    bool refreshed() const { return m_refreshed; }
    int rowCount() const { return m_rowCount; }
    std::string sortDirection() const { return m_sortDirection; }
    int sortColumn() const { return m_sortColumn; }
    bool hasWorkingCopy() const;

    // The edits not saved (the records edited and marked deleted in the
    // working copy, an edit in place still open), kept when the program is
    // ended from outside.
    std::optional<velt::kept::Edits> editsToKeep() override;

protected:
    void Form_Load() override;
    void Form_Resize() override;
    // The close box, and the program's end, which closes the window as the
    // close box does: with edits not saved it asks as 닫기 asks (1327) and
    // stays on No; without them it closes and sets no outcome.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

private:
    struct Selection {
        int row1, col1, row2, col2;
    };
    Selection selection() const;
    View currentView() const;
    bool isDataCell(int row, int col) const;
    std::string keyOfRow(int row) const;
    std::string columnCaption(int column) const;

    // Lists the view's records in the order asked (before any cell is
    // touched, so that a refused statement leaves the grid as it was) and
    // shows them.
    void fillGrid(const std::string& direction, bool listStands = false);
    void showHeads();
    // After a failed fill: the heads alone.
    void showHeadsOnly();
    void wireEvents();
    void setCaptions();
    // Shows a text in txtContent without it counting as the analyst's typing.
    void showContent(const std::string& text);
    void openCellEditor();
    // Ends an in-place edit: writes the editor's text when it changed.
    void finishCellEdit();
    // Runs one action's writes as a unit; on a failure undoes them, gives
    // the listed cells their earlier texts back and shows the reason.
    struct CellBefore {
        int row, col;
        std::string text;
    };
    bool runEdit(const std::function<void(std::vector<CellBefore>&)>& action);
    void writeSelectedCells(const std::string& text, bool onlyChanged);
    void deleteRecords(const std::function<void()>& mark);
    void showFailure(const std::exception& error);

    std::unique_ptr<PrivateWorkingCopy> m_copy;
    NavigatorRows m_records;
    std::int32_t m_rootId = 0;
    int m_sortColumn = 1;
    std::string m_sortDirection = kAscending;
    bool m_loading = false;
    bool m_refreshed = false;
    int m_rowCount = 0;
    int m_editCount = 0;
    // The order list's positions where cells were written since the copy
    // was last emptied (some may have been undone; after a new fill of the
    // list some may name other records): the rows a save looks at.
    std::set<int> m_writtenRows;
    int m_editRow = 0;
    int m_editCol = 0;
    std::string m_textAtFocus;
    bool m_ctrlFlag = false;
    bool m_cellEditing = false;
    bool m_settingContent = false;
};

}  // namespace velt::mgr::navigator
