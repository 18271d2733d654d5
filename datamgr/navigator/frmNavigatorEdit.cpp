// The navigator's editing: cell writes, the in-place editor, typing through
// the long-text box, the grid's keys (Delete, Ctrl+C, Ctrl+V), deleting
// records, and the Save, revert and Close buttons.

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/MsgBox.h"
#include "shared/PatentFields.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace velt::mgr::navigator {

namespace {

constexpr int kLastColumn = velt::fields::kPatentFieldCount;
constexpr int kKeyC = 67;
constexpr int kKeyV = 86;
constexpr const char* kJobType = "Edit(Multi)";

void inform(int stringId) {
    velt::forms::MsgBox(LoadResString(stringId), velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

}  // namespace

// ------------------------------------------------------------------ helpers

frmNavigator::Selection frmNavigator::selection() const {
    return {std::min(msgGrid->Row(), msgGrid->RowSel()), std::min(msgGrid->Col(), msgGrid->ColSel()),
            std::max(msgGrid->Row(), msgGrid->RowSel()), std::max(msgGrid->Col(), msgGrid->ColSel())};
}

bool frmNavigator::isDataCell(int row, int col) const {
    return row >= 1 && row <= m_rowCount && row < msgGrid->Rows() && col >= 1 && col < msgGrid->Cols();
}

std::string frmNavigator::keyOfRow(int row) const {
    return msgGrid->TextMatrix(row, 1);
}

void frmNavigator::showContent(const std::string& text) {
    const bool before = m_settingContent;
    m_settingContent = true;
    try {
        txtContent->setText(text);
    } catch (...) {
        m_settingContent = before;
        throw;
    }
    m_settingContent = before;
}

void frmNavigator::showFailure(const std::exception& error) {
    CloseProgress();
    ShowDefaultPointer();
    velt::forms::MsgBox(std::string("변경 내용을 적용하지 못했습니다.\n") + error.what(),
                        velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

bool frmNavigator::runEdit(const std::function<void(std::vector<CellBefore>&)>& action) {
    std::vector<CellBefore> before;
    const int countBefore = m_editCount;
    try {
        if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 변경할 수 없습니다.");
        EditUnit unit;
        action(before);
        unit.commit();
        return true;
    } catch (const std::exception& e) {
        // The unit has undone the writes; the grid and the counter follow.
        for (auto it = before.rbegin(); it != before.rend(); ++it) msgGrid->setTextMatrix(it->row, it->col, it->text);
        m_editCount = countBefore;
        showFailure(e);
        return false;
    }
}

// ------------------------------------------------------------------ writes

void frmNavigator::UpdateCell(int row, int column, const std::string& text) {
    if (!isDataCell(row, column) || column == 1) return;
    m_writtenRows.insert(row);
    writeCell(lngSubjectId, column, keyOfRow(row), text);
}

void frmNavigator::writeSelectedCells(const std::string& text, bool onlyChanged) {
    const Selection s = selection();
    const bool done = runEdit([&](std::vector<CellBefore>& before) {
        for (int r = std::max(s.row1, 1); r <= s.row2; ++r) {
            for (int c = std::max(s.col1, 2); c <= s.col2; ++c) {
                if (!isDataCell(r, c)) continue;
                const std::string old = msgGrid->TextMatrix(r, c);
                if (onlyChanged && old == text) continue;
                before.push_back({r, c, old});
                msgGrid->setTextMatrix(r, c, text);
                ++m_editCount;
                UpdateCell(r, c, text);
            }
        }
    });
    if (!done && isDataCell(msgGrid->Row(), msgGrid->Col())) showContent(msgGrid->Text());
}

// ------------------------------------------------------------ in-place editor

void frmNavigator::openCellEditor() {
    finishCellEdit();
    const int row = msgGrid->Row();
    const int col = msgGrid->Col();
    if (!isDataCell(row, col)) return;
    const std::string text = msgGrid->Text();
    txtCell->Move(msgGrid->Left() + msgGrid->CellLeft(), msgGrid->Top() + msgGrid->CellTop(), msgGrid->CellWidth(),
                  msgGrid->CellHeight());
    txtCell->setLocked(col == 1);
    m_textAtFocus = text;
    txtCell->setText(text);
    txtCell->setSelStart(0);
    txtCell->setSelLength(static_cast<int>(QString::fromStdString(text).size()));
    m_cellEditing = true;
    txtCell->setVisible(true);
    txtCell->ZOrder(0);
    txtCell->SetFocus();
}

void frmNavigator::finishCellEdit() {
    if (!m_cellEditing) return;
    m_cellEditing = false;
    const std::string text = txtCell->Text();
    txtCell->setVisible(false);
    if (text == m_textAtFocus || !isDataCell(m_editRow, m_editCol) || m_editCol == 1) return;
    const int row = m_editRow;
    const int col = m_editCol;
    const std::string old = m_textAtFocus;
    runEdit([&](std::vector<CellBefore>& before) {
        before.push_back({row, col, old});
        ++m_editCount;
        UpdateCell(row, col, text);
    });
}

void frmNavigator::txtCell_GotFocus() {
    txtCell->setLocked(msgGrid->Col() == 1);
    m_textAtFocus = txtCell->Text();
}

void frmNavigator::txtCell_Change() {
    m_editRow = msgGrid->Row();
    m_editCol = msgGrid->Col();
    showContent(txtCell->Text());
}

void frmNavigator::txtCell_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == velt::forms::vbKeyReturn) {
        KeyCode = 0;
        if (msgGrid->Row() < msgGrid->Rows() - 1) msgGrid->setRow(msgGrid->Row() + 1);
        // The grid taking the focus ends the edit; the call below ends it
        // when the window has no focus to move (and does nothing otherwise).
        msgGrid->SetFocus();
        finishCellEdit();
    } else if (KeyCode == velt::forms::vbKeyEscape) {
        KeyCode = 0;
        m_cellEditing = false;
        txtCell->setText(m_textAtFocus);
        txtCell->setVisible(false);
        msgGrid->SetFocus();
    }
}

void frmNavigator::txtCell_LostFocus() {
    finishCellEdit();
}

void frmNavigator::msgGrid_Scroll() {
    finishCellEdit();
}

void frmNavigator::msgGrid_MouseDown(int Button, int Shift, float X, float Y) {
    (void)Button;
    (void)Shift;
    (void)X;
    (void)Y;
    if (m_cellEditing && isDataCell(m_editRow, m_editCol) && msgGrid->TextMatrix(m_editRow, m_editCol) != txtCell->Text())
        msgGrid->setTextMatrix(m_editRow, m_editCol, txtCell->Text());
}

// ------------------------------------------------------------ long-text box

void frmNavigator::txtContent_GotFocus() {
    txtContent->setLocked(msgGrid->Col() == 1);
}

void frmNavigator::txtContent_Change() {
    const std::string text = txtContent->Text();
    if (m_settingContent || txtContent->Locked()) {
        if (isDataCell(msgGrid->Row(), msgGrid->Col())) msgGrid->setText(text);
        return;
    }
    // The analyst typed: every selected data cell outside column 1 (the
    // current one among them) takes the text.
    writeSelectedCells(text, false);
}

// ------------------------------------------------------------------- keys

void frmNavigator::msgGrid_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == velt::forms::vbKeyReturn) msgGrid_DblClick();
    if (KeyCode == velt::forms::vbKeyDelete) DeleteSelection();
    // Ctrl+V and Ctrl+C: the key just before was Ctrl.
    if (m_ctrlFlag) {
        if (KeyCode == kKeyV)
            PasteIntoSelection();
        else if (KeyCode == kKeyC)
            velt::forms::Clipboard.SetText(msgGrid->Text());
    }
    m_ctrlFlag = KeyCode == velt::forms::vbKeyControl;
    if (!m_cellEditing) txtCell->setText(msgGrid->Text());
    showContent(msgGrid->Text());
}

void frmNavigator::PasteIntoSelection() {
    writeSelectedCells(velt::forms::Clipboard.GetText(), true);
}

// --------------------------------------------------------------- deletion

void frmNavigator::deleteRecords(const std::function<void()>& mark) {
    // A deletion could never be saved to a file that can only be read:
    // said at once, and the records stay in the view.
    if (RefuseWriteOnReadOnlyDatabase()) return;
    ShowProgress(windowHandleOf(this));
    const bool done = runEdit([&](std::vector<CellBefore>&) {
        ++m_editCount;
        mark();
    });
    if (done) {
        StepProgress();
        try {
            RefreshGrid();
        } catch (const std::exception& e) {
            showFailure(e);
        }
    }
    CloseProgress();
}

void frmNavigator::DeleteSelection() {
    m_editRow = 0;
    m_editCol = 0;
    const Selection s = selection();
    if (m_rowCount > 0 && s.row1 == 1 && s.row2 == m_rowCount && s.col1 == 2 && s.col2 == kLastColumn) {
        // Every record of the view, without the key column: the view's
        // records only, never those the filtered view hides.
        deleteRecords([this] { markShownDeleted(lngSubjectId); });
    } else if (s.col1 == 1 && s.col2 == kLastColumn) {
        deleteRecords([&] {
            for (int r = std::max(s.row1, 1); r <= s.row2 && r <= m_rowCount; ++r)
                markRecordDeleted(lngSubjectId, keyOfRow(r));
        });
    } else if (s.col1 == 1) {
        inform(1325);
    } else if (s.col1 > 1) {
        runEdit([&](std::vector<CellBefore>& before) {
            for (int r = std::max(s.row1, 1); r <= s.row2; ++r) {
                for (int c = s.col1; c <= s.col2; ++c) {
                    if (!isDataCell(r, c)) continue;
                    const std::string old = msgGrid->TextMatrix(r, c);
                    if (old.empty()) continue;
                    before.push_back({r, c, old});
                    msgGrid->setTextMatrix(r, c, "");
                    ++m_editCount;
                    UpdateCell(r, c, "");
                }
            }
        });
    }
}

void frmNavigator::cmdDelete_Click() {
    m_editRow = 0;
    m_editCol = 0;
    const Selection s = selection();
    if (s.col1 == 1 && s.col2 == kLastColumn) {
        deleteRecords([&] {
            for (int r = std::max(s.row1, 1); r <= s.row2 && r <= m_rowCount; ++r)
                markRecordDeleted(lngSubjectId, keyOfRow(r));
        });
    } else {
        inform(1322);
    }
}

// ---------------------------------------------------------------- buttons

void frmNavigator::cmdApply_Click() {
    // Edits cannot reach a file that can only be read: they stay in the
    // working copy, and the analyst is told why.
    if (m_editCount > 0 && RefuseWriteOnReadOnlyDatabase()) return;
    ShowProgress(windowHandleOf(this));
    m_editRow = 0;
    m_editCol = 0;
    ShowHourglass();
    try {
        if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 저장할 수 없습니다.");
        bool listStands = false;
        std::optional<std::int64_t> stored;
        if (m_editCount > 0) {
            // One transaction: a failure leaves the subject, the working
            // copy and its marks as they were, for another try. Saved, the
            // copy holds no change any more.
            const EditsToSave edits = editsToSave(lngSubjectId);
            SaveGridEdits(lngSubjectId, kJobType, CopyAfterSave::Emptied);
            stored = edits.records;
            m_editCount = 0;
            const std::set<int> written = std::move(m_writtenRows);
            m_writtenRows.clear();
            gintDialogResult = 1;
            // Edits that leave the view's records and their order as they
            // were need no new order list, whatever the subject's size; when
            // that cannot be told, the list is filled again as before.
            try {
                listStands = followSavedEdits(lngSubjectId, m_sortColumn, edits, written);
            } catch (const std::exception&) {
                listStands = false;
            }
        }
        RefreshGrid(listStands);
        StepProgress();
        ShowDefaultPointer();
        CloseProgress();
        // As the record editor's 저장 tells what it stored.
        if (stored)
            velt::forms::MsgBox(std::to_string(*stored) + "건의 자료를 저장하였습니다.", velt::forms::vbOKOnly);
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

void frmNavigator::cmdOk_Click() {
    cmdApply_Click();
    gintDialogResult = 1;
    Unload();
}

void frmNavigator::cmdCancel_Click() {
    m_editRow = 0;
    m_editCol = 0;
    if (velt::forms::MsgBox(strSubjectName + LoadResString(1132), velt::forms::vbYesNo) == velt::forms::vbYes) {
        ShowProgress(windowHandleOf(this));
        try {
            LoadGrid(m_sortDirection);
        } catch (const std::exception& e) {
            showFailure(e);
        }
        CloseProgress();
    }
    gintDialogResult = -1;
}

void frmNavigator::cmdClose_Click() {
    if (m_editCount > 0 && velt::forms::MsgBox(LoadResString(1327), velt::forms::vbYesNo + velt::forms::vbQuestion,
                                               kMessageTitle) != velt::forms::vbYes)
        return;
    BeginBusy();
    gintDialogResult = m_refreshed ? 1 : -1;
    Unload();
    EndBusy();
}

}  // namespace velt::mgr::navigator
