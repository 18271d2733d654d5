// The record editor's commands: New, Change (store or add), Cancel, Delete,
// Save All and Cancel All; the checks and the question before an add; the
// drawing file; the entry masks of the number and date boxes.

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/editor/EditListChanges.h"
#include "datamgr/editor/frmDrawing.h"
#include "datamgr/editor/frmEdit.h"
#include "datamgr/exchange/KeptRecords.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/FileIdentity.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "shared/EntryMaskBox.h"
#include "shared/ValueRecordEditor.h"

#include <QString>

#include <filesystem>

namespace velt::mgr::editor {

namespace {

using velt::forms::MsgBox;

std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// The message texts of the table hold LF CR as a line break: one break.
std::string lines(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += "\n";
        out += part;
    }
    return out;
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int characterCount(const std::string& text) {
    return static_cast<int>(QString::fromStdString(text).size());
}

// Runs a mask over a box (the "-" it asks for appended), shows the refusal
// and gives the position to select from.
template <typename Check>
int runMask(velt::forms::TextBox& box, bool& rejected, Check check, int exampleId) {
    const velt::masks::MaskResult result = velt::masks::runMaskOnBox(box, check);
    rejected = result.refused;
    if (result.refused)
        MsgBox(lines({LoadResString(1269), LoadResString(exampleId)}), velt::forms::vbInformation + velt::forms::vbOKOnly,
               kMessageTitle);
    return result.position;
}

}  // namespace

int MaskApplNum(velt::forms::TextBox& box, bool& rejected) {
    return runMask(box, rejected, velt::masks::checkApplNum, 1270);
}

int MaskDate(velt::forms::TextBox& box, bool& rejected) {
    return runMask(box, rejected, velt::masks::checkDate, 1338);
}

// ------------------------------------------------------------------ masks

void frmEdit::txtApplNum_Change() {
    if (strEditMode != "New" || m_masking) return;
    m_masking = true;
    bool rejected = false;
    const int position = m_value ? m_value->checkApplNum(*txtApplNum, rejected) : MaskApplNum(*txtApplNum, rejected);
    m_masking = false;
    if (!rejected) return;
    txtApplNum->setSelStart(position);
    txtApplNum->setSelLength(characterCount(txtApplNum->Text()) - position);
}

void frmEdit::txtDate_Change(velt::forms::TextBox* box) {
    if (m_masking) return;
    m_masking = true;
    bool rejected = false;
    const int position = std::max(0, m_value ? m_value->checkDate(*box, rejected) : MaskDate(*box, rejected));
    m_masking = false;
    if (!rejected) return;
    box->setSelStart(position);
    box->setSelLength(characterCount(box->Text()) - position);
}

// --------------------------------------------------------------- commands

void frmEdit::cmdCloseValue_Click() {
    if (!ConfirmClose()) return;
    Unload();
}

bool frmEdit::ConfirmClose() {
    if (m_closeConfirmed || !hasWorkingCopy()) return true;
    settlePendingEdit();
    hideCell();
    PendingEdits pending;
    try {
        pending = readPendingEdits(lngSubjectId);
    } catch (const std::exception& e) {
        // Unknown: the analyst decides with the reason in front of them.
        const int answer = MsgBox("편집한 내용을 확인하지 못했습니다. 그래도 닫으시겠습니까?\n" + ErrorReason(e),
                                  velt::forms::vbYesNo + velt::forms::vbExclamation + velt::forms::vbDefaultButton2,
                                  LoadResString(1262));
        return answer == velt::forms::vbYes;
    }
    const bool adding = strEditMode == "New";
    const std::int32_t typed = intChangeCount > 0 ? intChangeCount : 0;
    if (!pending.any() && typed == 0) return true;

    std::vector<std::string> parts;
    if (pending.stored > 0) parts.push_back("수정 " + std::to_string(pending.stored) + "건");
    if (pending.added > 0) parts.push_back("추가 " + std::to_string(pending.added) + "건");
    if (pending.deleted > 0) parts.push_back("삭제 " + std::to_string(pending.deleted) + "건");
    if (typed > 0) parts.push_back(adding ? "입력 중인 새 자료" : "화면에서 고친 항목 " + std::to_string(typed) + "건");
    std::string list;
    for (const std::string& part : parts) list += (list.empty() ? "" : ", ") + part;

    if (m_value) {
        // This build hands nothing on: the analyst learns that the changes
        // go with the window, and where they can be made to stay.
        const int answer =
            MsgBox(lines({"이 창에서 고친 자료(" + list + ")는 가치평가 프로그램에서 주제에 반영되지 않으며, 창을 "
                          "닫으면 없어집니다.",
                          "주제의 자료를 고치려면 주 프로그램의 개별편집을 쓰십시오.", "창을 닫으시겠습니까?"}),
                   velt::forms::vbYesNo + velt::forms::vbQuestion + velt::forms::vbDefaultButton2, LoadResString(1262));
        if (answer != velt::forms::vbYes) return false;
        m_closeConfirmed = true;
        return true;
    }
    if (SharedDatabaseIsReadOnly()) {
        // Save All can only be refused on a file that can only be read: the
        // question offers what can be done, closing without saving or
        // staying.
        const int answer = MsgBox(lines({"이 데이터베이스 파일은 읽기 전용이라 편집한 내용을 주제에 저장할 수 없습니다:",
                                         list + ".", "창을 닫으면 편집한 내용은 없어집니다.",
                                         "저장하지 않고 닫으시겠습니까?", "예: 저장하지 않고 닫기",
                                         "아니요: 계속 편집"}),
                                  velt::forms::vbYesNo + velt::forms::vbExclamation + velt::forms::vbDefaultButton2,
                                  LoadResString(1262));
        if (answer != velt::forms::vbYes) return false;
        m_closeConfirmed = true;
        return true;
    }
    // The list and each answer on a line of their own: run on after the
    // sentence, the box broke them and left a last word ("1건.", "편집)")
    // alone on a line.
    const int answer = MsgBox(lines({"전체 저장을 하지 않아 주제에 반영되지 않은 편집이 있습니다:", list + ".",
                                     "지금 전체 저장을 하시겠습니까?",
                                     "예: 전체 저장 후 닫기", "아니요: 저장하지 않고 닫기", "취소: 계속 편집"}) +
                                  velt::kept::notKeptNote(*this),
                              velt::forms::vbYesNoCancel + velt::forms::vbQuestion, LoadResString(1262));
    if (answer == velt::forms::vbNo) {
        m_closeConfirmed = true;
        return true;
    }
    if (answer != velt::forms::vbYes) return false;
    // Save All decides: a refused check, a Cancel in its add question or a
    // failure keeps the editor open with the work.
    if (!saveAll()) return false;
    m_closeConfirmed = true;
    return true;
}

std::optional<velt::kept::Edits> frmEdit::editsToKeep() {
    if (m_value || m_closeConfirmed || !Loaded() || !hasWorkingCopy()) return std::nullopt;
    settlePendingEdit();
    const PendingEdits pending = readPendingEdits(lngSubjectId);
    const bool typed = intChangeCount > 0;
    if (!pending.any() && !typed) return std::nullopt;
    std::vector<exchange::HeldRecord> held;
    if (typed) {
        const RecordValues record = recordValues();
        exchange::HeldRecord row{{"appl_num", record.applNum}};
        for (std::size_t k = 0; k < kRecordColumns.size(); ++k) row[kRecordColumns[k]] = record.values[k];
        held.push_back(std::move(row));
    }
    // Deleted: the numbers marked in the edit list that the subject still
    // holds, as ConfirmClose counts them.
    return exchange::keptRecords(
        "개별편집 " + strSubjectName, "appl_num IN (SELECT appl_num FROM TempEdit WHERE state > 0)",
        "SELECT t.appl_num FROM TempEdit t WHERE t.state = -1 AND EXISTS (SELECT 1 FROM ApplMain a WHERE "
        "a.subject_id = " +
            std::to_string(lngSubjectId) + " AND a.appl_num = t.appl_num) ORDER BY t.appl_num",
        held);
}

void frmEdit::setEditMode() {
    strEditMode = "Edit";
    cmdNew->setEnabled(true);
    cmdDelete->setEnabled(true);
    txtApplNum->setLocked(true);
}

void frmEdit::cmdNew_Click() {
    settlePendingEdit();
    // A new record could never be saved to a file that can only be read:
    // said at once, as for a deletion, and the record shown stays.
    if (RefuseWriteOnReadOnlyDatabase()) return;
    cmdNew->setEnabled(false);
    cmdDelete->setEnabled(false);
    strEditMode = "New";
    txtApplNum->setLocked(false);
    txtCell->setText("");
    intChangeCount = 0;
    ClearRecord();
}

bool frmEdit::AddNewRecord() {
    const std::string key = txtApplNum->Text();
    try {
        if (workingCopyHolds(key)) {
            MsgBox(LoadResString(1279), velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
            return false;
        }
        EditPositions at{intTotalCount, intFilterCount, intCurPos};
        InsertNewRecord(lngSubjectRootId, lngSubjectId, recordValues(), myPatentLists(), strFilterWhere,
                        optAll->Value(), at);
        intTotalCount = at.total;
        intFilterCount = at.filtered;
        intCurPos = at.current;
        return true;
    } catch (const std::exception& e) {
        // Nothing was stored: the counts and the position are as before.
        EndBusy();
        showFailure("자료를 추가하지 못했습니다.", e);
        return false;
    }
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
frmEdit::AddOutcome frmEdit::ConfirmAddRecord() {
    auto refuse = [this](const std::string& text, velt::forms::TextBox* box) {
        MsgBox(text, velt::forms::vbOKOnly);
        box->SetFocus();
        return AddOutcome::Kept;
    };
    const std::string number = txtApplNum->Text();
    if (number.empty()) return refuse(replaceFirst(LoadResString(1271), "%s", LoadResString(1083)), txtApplNum);
    const int length = characterCount(number);
    if (length != 14 && length != 15) return refuse(lines({LoadResString(1272), LoadResString(1270)}), txtApplNum);
    m_masking = true;
    txtApplNum->setText(upperAscii(number));
    m_masking = false;
    if (txtTitle->Text().empty()) return refuse(replaceFirst(LoadResString(1271), "%s", LoadResString(1036)), txtTitle);
    if (txtApplDate->Text().empty())
        return refuse(replaceFirst(LoadResString(1271), "%s", LoadResString(1088)), txtApplDate);
    const std::string question = lines({LoadResString(1274), LoadResString(1275), "(" + LoadResString(1276),
                                        " " + LoadResString(1277), " " + LoadResString(1278) + ")"});
    const int answer =
        MsgBox(question, velt::forms::vbYesNoCancel + velt::forms::vbQuestion, LoadResString(1273));
    if (answer == velt::forms::vbYes) {
        if (!AddNewRecord()) return AddOutcome::Kept;
        cmdNew->setEnabled(true);
        return AddOutcome::Added;
    }
    if (answer == velt::forms::vbNo) {
        setEditMode();
        LoadRecord();
        return AddOutcome::Dropped;
    }
    return AddOutcome::Kept;
}
VELT_GCC12_FALSE_ALARMS_END

void frmEdit::cmdChange_Click() {
    settlePendingEdit();
    if (strEditMode == "New") {
        if (ConfirmAddRecord() == AddOutcome::Added) {
            setEditMode();
            LoadRecord();
        }
        intChangeCount = 0;
        return;
    }
    if (intChangeCount > 0) {
        if (!StoreRecord()) return;  // refused or failed: the changes stay counted for another try
        MsgBox(replaceFirst(LoadResString(1266), "%s", std::to_string(intChangeCount)), velt::forms::vbOKOnly);
    } else {
        MsgBox(LoadResString(1267), velt::forms::vbOKOnly);
    }
    intChangeCount = 0;
}

void frmEdit::cmdCancel_Click() {
    settlePendingEdit();
    const bool adding = strEditMode == "New";
    if (!adding && intChangeCount <= 0) return;
    if (intChangeCount > 0) {
        const std::string question =
            replaceFirst(LoadResString(adding ? 1282 : 1281), "%s", std::to_string(intChangeCount)) +
            "\n취소하시겠습니까?";
        if (MsgBox(question, velt::forms::vbYesNo + velt::forms::vbQuestion) != velt::forms::vbYes) return;
    }
    intChangeCount = 0;
    txtCell->setText("");
    if (adding) {
        hideCell();
        setEditMode();
    }
    LoadRecord();
}

void frmEdit::cmdDelete_Click() {
    settlePendingEdit();
    if (strEditMode == "New") {
        // The typed record is dropped.
        intChangeCount = 0;
        setEditMode();
        LoadRecord();
        return;
    }
    // A deletion could never be saved to a file that can only be read:
    // said at once, and the record stays in the list.
    if (RefuseWriteOnReadOnlyDatabase()) return;
    try {
        EditPositions at{intTotalCount, intFilterCount, intCurPos};
        DeleteFromEditList(txtApplNum->Text(), at);
        intTotalCount = at.total;
        intFilterCount = at.filtered;
    } catch (const std::exception& e) {
        showFailure("자료를 삭제하지 못했습니다.", e);
        return;
    }
    // The deleted record's pending changes go with it: the next move asks
    // nothing about the record shown now.
    intChangeCount = 0;
    LoadRecord();
}

void frmEdit::cmdSaveAll_Click() {
    if (!saveAll()) return;
    m_closeConfirmed = true;
    Unload();
}

bool frmEdit::saveAll() {
    settlePendingEdit();
    // Nothing can reach a file that can only be read: the work stays in the
    // editor, and the analyst is told why.
    if (RefuseWriteOnReadOnlyDatabase()) return false;
    ShowProgress(windowHandleOf(this));
    ShowHourglass();
    if (strEditMode == "New") {
        const AddOutcome outcome = ConfirmAddRecord();
        if (outcome == AddOutcome::Kept) {
            // Cancel, a refused check or a failed add: the typed record
            // stays on screen and nothing is handed on.
            ShowDefaultPointer();
            CloseProgress();
            return false;
        }
        if (outcome == AddOutcome::Added) {
            setEditMode();
            LoadRecord();
        }
    } else if (intChangeCount > 0) {
        if (!StoreRecord()) {
            ShowDefaultPointer();
            CloseProgress();
            return false;
        }
    }
    intChangeCount = 0;
    StepProgress();
    try {
        lngSubjectRootId = GetRootId(lngSubjectId);
        SaveAllIntoSubject(lngSubjectId);
    } catch (const std::exception& e) {
        // Nothing reached the subject; the editor stays open with its work.
        showFailure("전체 저장을 하지 못했습니다. 주제의 자료는 바뀌지 않았습니다.", e);
        return false;
    }
    gintDialogResult = 1;
    m_savedAll = true;
    ShowDefaultPointer();
    CloseProgress();
    return true;
}

void frmEdit::cmdCancelAll_Click() {
    if (!ConfirmClose()) return;
    // Unless the analyst chose in the question to write the work first.
    if (!m_savedAll) gintDialogResult = -1;
    Unload();
}

// ---------------------------------------------------------------- drawing

namespace {

constexpr const char* kDrawingFilter =
    "그림 파일 (*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff)|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff|"
    "모든 파일 (*)|*";

}  // namespace

void frmEdit::cmdFileSelect_Click() {
    // Where the dialog was left and with which filter: a choice it refuses
    // opens it there again.
    std::string folder;
    int filterIndex = 1;
    bool retry = true;
    while (retry) {
        retry = false;
        try {
            if (vbTrim(txtDrawing->Text()).empty()) {
                velt::forms::CommonDialog dialog;
                dialog.setCancelError(false);
                // Pictures first; every file is still a choice away.
                dialog.setFilter(kDrawingFilter);
                dialog.setFilterIndex(filterIndex);
                dialog.setInitDir(folder);
                if (!dialog.ShowOpen() || dialog.FileName().empty()) return;
                const std::string path = dialog.FileName();
                folder = std::filesystem::path(path).parent_path().string();
                filterIndex = dialog.FilterIndex();
                // The analysis database or a side file of it (the dialog may
                // open in its folder) is never read as a picture: a descriptor
                // of our own on it, closed again, would take SQLite's locks of
                // this program with it.
                if (velt::db::isDatabaseOrSideFile(path)) {
                    MsgBox("선택한 파일은 데이터베이스 파일이어서 도면으로 열지 않았습니다.\n" + path +
                               "\n그림 파일을 고르십시오.",
                           velt::forms::vbExclamation, LoadResString(1258));
                    retry = true;
                    continue;
                }
                showDrawing(path);
                // Shown: a picture. Its path is stored at once.
                txtDrawing->setText(path);
                StoreDrawingFile(lngSubjectId, txtApplNum->Text(), path);
                ++intChangeCount;
            } else {
                showDrawing(txtDrawing->Text());
            }
        } catch (const std::exception&) {
            const int answer =
                MsgBox(LoadResString(1259) + "\n" + LoadResString(1260), velt::forms::vbYesNo + velt::forms::vbQuestion,
                       LoadResString(1258));
            txtDrawing->setText("");
            if (answer != velt::forms::vbYes) return;
            // Another choice: the file dialog comes up again.
            retry = true;
        }
    }
}

void frmEdit::showDrawing(const std::string& path) {
    frmDrawing viewer;
    viewer.lngSubjectId = lngSubjectId;
    viewer.strSelFileName = path;
    viewer.Show(velt::forms::vbModal, this);
}

}  // namespace velt::mgr::editor
