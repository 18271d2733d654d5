/*
 * Runs the merge of a subject from another database file into the current subject. Choosing a file
 * opens it on the shared source connection and fills the subject list; Preview then shows the
 * expected counts, and OK reads the chosen subject into memory, stages it and merges it in one
 * unit of writes. The file's version decides at each step which tables or reader are used, and
 * whatever is neither V21 nor V20 is handled as V10. The position in the list is the link between
 * a shown name and its id in lngSubjectIds, so the two must change together. The outcome is left
 * in gintDialogResult before the form unloads.
 */
#include "datamgr/exchange/frmMergeMDBFile.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "datamgr/exchange/SourceReaders.h"
#include "datamgr/exchange/frmMergeInfoFile.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace velt::mgr::exchange {

using namespace velt::forms;

namespace {

// Both kinds of database file that can be merged from.
constexpr const char* kDatabaseFilter =
    "Database (*.mdb;*.db)|*.mdb;*.db|Microsoft Access(*.mdb)|*.mdb|VELT (*.db)|*.db";

// A V10 subject code as a number: digits only (blanks around them allowed).
bool codeNumber(const std::string& text, std::int32_t& number) {
    const std::string code = vbTrim(text);
    if (code.empty()) return false;
    // The whole text must be consumed: "0012" gives 12, while "12a" stops early and fails. "-5"
    // parses but is refused by the sign test, "+5" does not parse, and a number too large for 32
    // bits sets ec. The leading zeros are lost here, so a query on the V10 file needs Ver1CodeText
    // to get the code's text back.
    const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), number);
    return ec == std::errc() && end == code.data() + code.size() && number >= 0;
}

}  // namespace

frmMergeMDBFile::frmMergeMDBFile() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(6855);
    setHeight(4080);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 120, 6615, 3375);
    fraFile = new Frame(this);
    fraFile->Move(240, 480, 6255, 855);
    txtFileName = new TextBox(fraFile);
    txtFileName->Move(120, 360, 5295, 270);
    cmdFileSelect = new CommandButton(fraFile);
    cmdFileSelect->setFont(vbFont("Arial", 9));
    cmdFileSelect->Move(5520, 300, 615, 375);
    dlgFileSelect = new CommonDialog(this);
    fraTech = new Frame(this);
    fraTech->Move(240, 1440, 6255, 840);
    // The drop-down list style allows no typed text, so ListIndex identifies the chosen subject.
    cboSubject = new ComboBox(fraTech, vbComboDropdownList);
    cboSubject->Move(360, 360, 3735, 300);
    Frame1 = new Frame(this);
    Frame1->Move(240, 2520, 6255, 735);
    optTotal = new OptionButton(Frame1);
    optTotal->Move(600, 330, 1455, 255);
    optFilter = new OptionButton(Frame1);
    optFilter->Move(3000, 330, 2055, 255);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(120, 3600, 1575, 375);
    cmdPreview = new CommandButton(this);
    cmdPreview->Move(1920, 3600, 1455, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(3480, 3600, 1575, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5160, 3600, 1575, 375);
    // Keeps the strip behind the frames, which are its siblings and overlap it.
    TabStrip1->lower();

    QObject::connect(cmdFileSelect, &CommandButton::Click, this,
                     [this] { runUserHandler([this] { cmdFileSelect_Click(); }); });
    QObject::connect(cmdPreview, &CommandButton::Click, this,
                     [this] { runUserHandler([this] { cmdPreview_Click(); }); });
    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

void frmMergeMDBFile::Form_Load() {
    // The id list and its count are emptied before anything can fail; they stay empty until a file
    // has been chosen and read.
    strSubjectName.clear();
    lngSubjectIds.clear();
    intSubjectCount = 0;
    txtFileName->setText({});
    try {
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        TabStrip1->Tabs(1).setCaption(LoadResString(1308));
        fraFile->setCaption(LoadResString(1309));
        cmdFileSelect->setCaption("▼");
        fraTech->setCaption(LoadResString(1050));
        Frame1->setCaption(LoadResString(1052));
        optTotal->setCaption(LoadResString(1053));
        optFilter->setCaption(LoadResString(1054));
        cmdHelp->setCaption(LoadResString(1252));
        cmdPreview->setCaption(LoadResString(1152));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setVisible(false);
        // Later code tests optTotal alone and takes "off" as the filtered choice, so one option
        // has to be set from the start.
        optTotal->setValue(true);
        EndBusy();
    } catch (const std::exception&) {
        EndBusy();
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

void frmMergeMDBFile::cmdFileSelect_Click() {
    dlgFileSelect->setFilter(kDatabaseFilter);
    dlgFileSelect->setFilterIndex(1);
    // The folder of the analysis database in use: database files live there.
    std::error_code ec;
    std::filesystem::path folder;
    if (gConn && !gConn->file().empty()) folder = gConn->file().parent_path();
    // The overload with an error code reports a missing or unreachable folder as false instead of
    // throwing, and the working folder then takes its place.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = velt::workingFolder();
    dlgFileSelect->setInitDir(folder.string());
    if (!dlgFileSelect->ShowOpen()) return;
    const std::string chosen = dlgFileSelect->FileName();
    if (chosen.empty()) return;
    // A name that is not an existing regular file is refused before any state changes, so the file
    // and list chosen earlier stay in use.
    if (!std::filesystem::is_regular_file(chosen, ec)) {
        MsgBox(LoadResString(1311), vbInformation, kMessageTitle);
        return;
    }
    txtFileName->setText(chosen);
    gstrSourceFile = txtFileName->Text();
    // The old list goes before the new file is opened. If the opening fails, no subject of the
    // former file can be picked, and Preview and OK stop at their check for a chosen row.
    cboSubject->Clear();
    lngSubjectIds.clear();
    intSubjectCount = 0;
    ShowHourglass();
    const auto reason = OpenDatabaseFile(gstrSourceFile);
    // The pointer is restored before the result is examined, so a failure message does not appear
    // under the hourglass.
    ShowDefaultPointer();
    if (reason) {
        ShowSourceFileError(*reason);
        return;
    }
    LoadSourceSubjectList();
}

bool frmMergeMDBFile::LoadSourceSubjectList() {
    cboSubject->Clear();
    lngSubjectIds.clear();
    intSubjectCount = 0;
    // After a file choice the connection is already open and is simply used; otherwise the file
    // named in the text box is opened first.
    if (!gConnSource || !gConnSource->isOpen()) {
        if (const auto reason = OpenDatabaseFile(txtFileName->Text())) {
            ShowSourceFileError(*reason);
            return false;
        }
    }
    // Taken after the opening above, because while it is held no other opening replaces the source
    // connection.
    const SharedConnectionUse sourceUse(SharedConnection::Source);
    const bool ver1 = gstrSourceVersion != "V21" && gstrSourceVersion != "V20";
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    try {
        velt::db::Recordset& rs = sharedRsSource();
        gstrSQL = ver1 ? "SELECT jujecode, jujename FROM TBJUJE ORDER BY jujename"
                       : "SELECT subject_id, subject_name FROM ArcSubjectTree WHERE subject_id > 1 ORDER BY subject_name";
        sharedConnSource().openRecordset(rs, gstrSQL);
        for (; !rs.eof(); rs.moveNext()) {
            std::int32_t id = 0;
            const velt::db::Variant& key = rs[0];
            if (ver1) {
                // One Null or non-numeric code rejects the whole list, so the user sees the reason
                // rather than a list that silently lacks a subject.
                if (key.isNull() || !codeNumber(key.toString(), id))
                    throw std::runtime_error("주제 코드 \"" + (key.isNull() ? std::string() : key.toString()) +
                                             "\"이(가) 숫자가 아닙니다. (TBJUJE)");
            } else {
                if (key.isNull()) throw std::runtime_error("번호가 없는 주제가 있습니다. (ArcSubjectTree.subject_id)");
                id = key.toInt32();
            }
            // Ids and names are gathered in locals and reach the form only when every row has been
            // read; a failure halfway leaves the list empty, not partly filled.
            ids.push_back(id);
            // A subject without a name gets an empty text but keeps its row, so names and ids stay
            // in step.
            names.push_back(NVLSource(rs[1], "").toString());
        }
        rs.close();
    } catch (const std::exception& e) {
        if (gRsSource && gRsSource->isOpen()) gRsSource->close();
        MsgBox("선택된 데이터베이스 파일의 주제 목록을 읽을 수 없습니다.\n" + ErrorReason(e), vbCritical + vbOKOnly,
               kMessageTitle);
        return false;
    }
    lngSubjectIds = std::move(ids);
    // The count is taken from lngSubjectIds because ids has been moved from by now.
    intSubjectCount = static_cast<std::int32_t>(lngSubjectIds.size());
    for (const std::string& name : names) cboSubject->AddItem(name);
    return true;
}

void frmMergeMDBFile::cmdPreview_Click() {
    if (txtFileName->Text().empty()) {
        MsgBox(LoadResString(1310) + "\n", vbInformation, kMessageTitle);
        return;
    }
    const int row = cboSubject->ListIndex();
    if (row < 0) {
        MsgBox(LoadResString(1150) + "\n", vbInformation, kMessageTitle);
        return;
    }
    // The dialog's own load ends this busy state; nothing here does.
    BeginBusy();
    std::unique_ptr<frmMergeInfoFile> info;
    // The V10 dialog looks the subject up by its code, the other one by subject id; both receive
    // the same fields.
    if (gstrSourceVersion == "V21" || gstrSourceVersion == "V20")
        info = std::make_unique<frmMergeInfoFile>();
    else
        info = std::make_unique<frmMergeInfoFileVer1>();
    info->lngSubjectId = lngSubjectId;
    info->strSubjectName = strSubjectName;
    info->lngSubjectIdTarget = lngSubjectIds[static_cast<std::size_t>(row)];
    info->strSubjectNameTarget = cboSubject->Text();
    info->intOptFilter = optTotal->Value() ? 1 : 2;
    // A modal Show returns only once the dialog is closed, so info outlives its display and is
    // freed on return.
    info->Show(vbModal);
}

void frmMergeMDBFile::cmdOk_Click() {
    if (gstrSourceFile.empty()) {
        MsgBox(LoadResString(1311), vbInformation, kMessageTitle);
        return;
    }
    const int row = cboSubject->ListIndex();
    if (row < 0) {
        MsgBox(LoadResString(1150) + "\n", vbInformation, kMessageTitle);
        return;
    }
    // Progress starts only after the checks above, so their early returns have nothing to undo.
    // From here on each way out calls finish, which closes the progress window and sets the result
    // for the caller.
    ShowProgress(windowHandleOf(this));
    auto finish = [this](int result) {
        ShowDefaultPointer();
        CloseProgress();
        gintDialogResult = static_cast<std::int16_t>(result);
    };
    if (!gConnSource || !gConnSource->isOpen()) {
        if (const auto reason = OpenDatabaseFile(gstrSourceFile)) {
            // The progress window is closed before the message is shown.
            finish(-1);
            EndBusy();
            ShowSourceFileError(*reason);
            Unload();
            return;
        }
    }
    // From the first read to the end of the merge the file stays the one
    // chosen: the readers let events through between their steps, and a file
    // chosen meanwhile must not replace the connection they read from.
    const SharedConnectionUse sourceUse(SharedConnection::Source);
    lngMergeSubjectId = lngSubjectIds[static_cast<std::size_t>(row)];
    const std::string dataKind = optTotal->Value() ? "All" : "Filter";
    ShowHourglass();

    // The whole subject is read before anything is written.
    SourceBatch batch;
    ReadOutcome read;
    if (gstrSourceVersion == "V21") {
        read = CopySourceSubjectToTemp(dataKind, lngMergeSubjectId, batch);
    } else if (gstrSourceVersion == "V20") {
        read = BuildAllSubjectAppl(dataKind, lngMergeSubjectId);
        // The second step runs only if the first succeeded, so read still holds the first step's
        // error otherwise.
        if (read) read = CopyAllSubjectApplToTemp(batch);
    } else {
        // The V10 reader gets no data kind: the choice between all and filtered has no effect on
        // such a file.
        read = CreateAllApplMainFromVer1(lngMergeSubjectId, batch);
    }
    if (!read) {
        // Nothing has been staged at this point, so a failed read needs no undoing in the analysis
        // database.
        finish(-1);
        EndBusy();
        if (gstrSourceVersion == "V21" || gstrSourceVersion == "V20")
            MsgBox("선택된 주제의 데이터를 읽지 못했습니다. 아무것도 병합하지 않았습니다.\n" + read.error,
                   vbCritical + vbOKOnly, kMessageTitle);
        else
            MsgBox(read.error, vbCritical);
        Unload();
        return;
    }
    StepProgress();

    bool done = false;
    std::string failure;
    bool duplicatesReported = false;
    try {
        EnsureDatabase();
        WorkScope tx(intake::connection());
        // The merge call receives no batch; it works on the rows staged here, so staging must come
        // first and inside the same unit of writes.
        StageSourceBatch(lngSubjectId, batch);
        // The last argument names the source as file and version, for example "old.db(V20)".
        const MergeOutcome merged = MergeTempIntoSubject("OUTER", lngSubjectId, lngMergeSubjectId, "Merge",
                                                         gstrSourceFile + "(" + gstrSourceVersion + ")");
        if (merged) {
            // done is set only after the commit has returned. A commit that throws lands in the
            // handler below and is reported as a failure.
            tx.commit();
            done = true;
            duplicatesReported = merged.duplicatesReported;
        } else {
            // tx is left uncommitted here and ends with the try block, before the failure is
            // shown.
            failure = merged.error;
        }
    } catch (const std::exception& e) {
        failure = ErrorReason(e);
    }
    // The main window is notified only after the commit, when the unit of writes has ended.
    if (duplicatesReported) NotifyMainMessage(0);
    finish(done ? 1 : -1);
    if (!done) {
        EndBusy();
        ShowActionFailed(failure);
    }
    Unload();
}

void frmMergeMDBFile::cmdClose_Click() {
    // Closing gives the same result as a failed merge, so the caller sees 1 only when a merge was
    // committed.
    gintDialogResult = -1;
    Unload();
}

}  // namespace velt::mgr::exchange
