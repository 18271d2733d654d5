/*
 * Grades a subject's filtered patents against its root's terms and writes either the per-term or
 * the per-band counts as the chart. Form_Load reads the terms, takes a kept grading or calls
 * gradeSubject, and fills the term and band grids. A click on either grid goes to listPatents,
 * which reads the patents from the file while the grading still matches it, and otherwise from the
 * private copy made by gradeCopy. The graded flag guards lists and charts alike, and a held
 * m_privateTables means that lists come from the copy. Command1 and Command2 only collect rows,
 * and writeChart stores them and ends the dialog.
 */
#include "datamgr/charts/frmChart042Condition.h"

#include "datamgr/charts/ChartMessages.h"
#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart042.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TabStrip.h"
#include "platform/grid/FlexGrid.h"

#include <array>
#include <optional>

namespace velt::mgr::charts {

namespace {

// The columns of the patent list: the ApplMainTemp field, the head's text
// id and the width (twips); column 0 holds the row number.
struct PatentColumn {
    const char* field;
    int headId;
    int width;
};
// The order here is shared by three places: the heads in setUpGrids, the field list listPatents
// puts into its SQL, and the values of each row read. Entry 0, appl_num, is therefore field 0 of
// the recordset and grid column 1. Moving an entry moves all three together, but adding one also
// needs the array size changed.
constexpr std::array<PatentColumn, 27> kPatentColumns = {{
    {"appl_num", 1083, 1500},      {"appl_date", 1088, 1000},       {"reg_num", 1086, 1500},
    {"reg_date", 1091, 1000},      {"patent_class", 1134, 1000},    {"public_num", 1084, 1500},
    {"public_date", 1089, 1000},   {"anno_num", 1085, 1500},        {"anno_date", 1090, 1000},
    {"priority_nums", 1087, 1500}, {"priority_dates", 1092, 1500},  {"assignees", 1093, 1500},
    {"assignees_country", 1323, 1000}, {"inventors", 1094, 1500},   {"ipc", 1137, 1000},
    {"uscodes", 1141, 1000},       {"title", 1135, 2000},           {"abstract", 1081, 2000},
    {"claim_scope", 1082, 2000},   {"keyword", 1306, 1000},         {"review_comment", 1142, 1000},
    {"citations", 1139, 1500},     {"families", 1138, 1000},        {"code_importance", 1100, 1000},
    {"code_tech", 1099, 1000},     {"code_value", 1101, 1000},      {"drawing_file", 1242, 1000},
}};
// Column 0 is taken by the row number, so the 27 fields occupy columns 1 to 27 and the grid is
// given kListLastCol + 1 = 28 columns.
constexpr int kListLastCol = static_cast<int>(kPatentColumns.size());  // 27
constexpr int kRowHeight = 300;

constexpr const char* kGradingFailed =
    "기술구성요소로 특허를 분류하지 못했습니다. 챠트보기 단추는 쓸 수 없습니다.";
constexpr const char* kListFailed = "특허 목록을 읽지 못했습니다.";
// A new database has no terms: the analyst learns where they are entered
// (the subject menu's code tables, their tab of terms). The root's terms
// serve all of its subjects.
constexpr const char* kNoTermsHint =
    "기술구성요소가 없습니다.\n기술구성요소는 주제 → 코드관리 →\n기술구성요소에서 입력합니다.";
constexpr const char* kWhereTermsGo = "기술구성요소는 주제 → 코드관리 → 기술구성요소에서 입력합니다.";

void showFailure(const std::string& lead, const std::string& reason) {
    velt::forms::MsgBox(lead + "\n" + reason, velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

// Called from catch blocks, so a second error while closing is swallowed; otherwise it would
// replace the first one, whose reason is still to be shown.
void closeRecordset() noexcept {
    try {
        closeSharedRsIfOpen();
    } catch (...) {
    }
}

std::string tooManyTermsText(std::int32_t count) {
    return "기술구성요소가 " + std::to_string(count) + "개입니다. 저촉가능성예측은 기술구성요소 " +
           std::to_string(kMaxKeywordTerms) + "개까지 할 수 있습니다. 아무것도 바뀌지 않았습니다.";
}

}  // namespace

// Builds the controls and connects their clicks, but reads no data: captions, grid heads and rows
// come in Form_Load, once the subject is known. Each handler runs inside runUserHandler.
frmChart042Condition::frmChart042Condition() {
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(velt::forms::vbFont("굴림체", 9));
    setWidth(10170);
    setHeight(10785);

    TabStrip1 = new velt::forms::TabStrip(this);
    TabStrip1->Move(120, 240, 9975, 9975);

    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 720, 6135, 3615);
    msgGrid1 = new velt::grid::FlexGrid(Frame1);
    msgGrid1->setLeft(120);
    msgGrid1->setTop(240);
    msgGrid1->setWidth(5895);
    msgGrid1->setHeight(2775);
    Command1 = new velt::forms::CommandButton(Frame1);
    Command1->Move(4440, 3120, 1500, 375);
    // Below the list's head row, over its empty rows.
    lblNoTerms = new velt::forms::Label(Frame1);
    lblNoTerms->Move(360, 1080, 5415, 900);
    lblNoTerms->setAlignment(velt::forms::vbCenter);
    // On the grid's white, as the text of an empty list.
    lblNoTerms->setAutoFillBackground(true);
    lblNoTerms->setBackgroundRole(QPalette::Base);
    lblNoTerms->setCaption(kNoTermsHint);
    lblNoTerms->setVisible(false);

    Frame2 = new velt::forms::Frame(this);
    Frame2->Move(6600, 720, 3375, 3615);
    msgGrid2 = new velt::grid::FlexGrid(Frame2);
    msgGrid2->setLeft(120);
    msgGrid2->setTop(240);
    msgGrid2->setWidth(3135);
    msgGrid2->setHeight(2775);
    Command2 = new velt::forms::CommandButton(Frame2);
    Command2->Move(1800, 3120, 1500, 375);

    Frame3 = new velt::forms::Frame(this);
    Frame3->Move(360, 4440, 9615, 5655);
    msgGrid = new velt::grid::FlexGrid(Frame3);
    msgGrid->setLeft(120);
    msgGrid->setTop(240);
    msgGrid->setWidth(9375);
    msgGrid->setHeight(5295);

    cmdClose = new velt::forms::CommandButton(this);
    cmdClose->Move(8520, 10320, 1575, 375);

    using velt::forms::runUserHandler;
    QObject::connect(msgGrid1, &velt::grid::FlexGrid::Click, this,
                     [this] { runUserHandler([this] { msgGrid1_Click(); }); });
    QObject::connect(msgGrid2, &velt::grid::FlexGrid::Click, this,
                     [this] { runUserHandler([this] { msgGrid2_Click(); }); });
    QObject::connect(Command1, &velt::forms::CommandButton::Click, this,
                     [this] { runUserHandler([this] { Command1_Click(); }); });
    QObject::connect(Command2, &velt::forms::CommandButton::Click, this,
                     [this] { runUserHandler([this] { Command2_Click(); }); });
    QObject::connect(cmdClose, &velt::forms::CommandButton::Click, this,
                     [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

frmChart042Condition::~frmChart042Condition() {
    releasePrivateTables();
}

// Resets everything a former opening may have left, then loads in a fixed order: connection,
// private scratch tables, root subject, grids, terms, grading. The buttons stay disabled until the
// last step has succeeded. Errors derived from std::exception end in loadFailed and are not passed
// on to the caller.
void frmChart042Condition::Form_Load() {
    ChartConditionForm::Form_Load();
    // Stays 1 while the data is loaded; loadFailed and the normal end of this method both set it
    // back to 0.
    intLoading = 1;
    graded = false;
    terms.clear();
    intTermCount = 0;
    bandCounts = {};
    intListRows = 0;
    lblNoTerms->setVisible(false);
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    // A copy left here would make listPatents skip its check against the file and read patents of
    // an earlier grading.
    releasePrivateTables();
    try {
        ShowProgress(0);
        EnsureDatabase();
        usePrivateScratchTables(sharedConn().conn());  // GetRootId's TempTb1
        strSubjectName = GetSubjectName(lngSubjectId);
        lngRootId = GetRootId(lngSubjectId);
        setCaption("VELT 2.1 - " + strSubjectName);
        setLeft((velt::forms::Screen.Width() - Width()) / 2);
        setTop((velt::forms::Screen.Height() - Height()) / 2);
        setCaptions();
        setUpGrids();

        terms = ReadKeywordTerms(lngRootId);
        intTermCount = static_cast<std::int32_t>(terms.size());
        // Tested before any patent is graded. Exactly kMaxKeywordTerms terms still pass; one more
        // ends in loadFailed, and the return keeps the code below from enabling the buttons.
        if (intTermCount > kMaxKeywordTerms) {
            loadFailed(tooManyTermsText(intTermCount));
            return;
        }
        if (intTermCount > 0) {
            // The same patents graded against the same terms before: their
            // counts stand, and the patents are copied and graded again
            // only when a list of them is asked for.
            if (const std::optional<KeywordBandCounts> kept = keptGrading(lngSubjectId, terms))
                bandCounts = *kept;
            else
                gradeSubject();
            fillTermGrid();
            fillBandGrid();
        } else {
            lblNoTerms->setVisible(true);
            lblNoTerms->raise();
        }
    } catch (const std::exception& e) {
        loadFailed(std::string(kGradingFailed) + "\n" + ErrorReason(e));
        return;
    }
    // Also reached without terms, when nothing was graded. Command1 then answers with a message,
    // while Command2 can still write the five bands with blank counts.
    graded = true;
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    EndBusy();
    intLoading = 0;
    CloseProgress();
}

// Tries the cheaper way first: grade the file's rows in place and have keepGrading accept the
// result. If no state could be taken beforehand, or keepGrading returns false, the counts just
// made are replaced by those of gradeCopy. On return m_privateTables tells which way was taken:
// empty for the file, set for the copy.
void frmChart042Condition::gradeSubject() {
    releasePrivateTables();
    // Must be taken before the first grading statement. A state read afterwards would already
    // include a write made during the grading, and mixed counts would pass as good.
    const std::optional<TablesState> before = gradedPatentsState(lngSubjectId);
    // Graded straight from the file's rows, as long as nothing wrote the
    // subject's patents while the statements read them one after the other.
    if (before) {
        bandCounts = GradePatents(lngSubjectId, terms, [] { StepProgress(); }, GradedRows::File);
        if (keepGrading(lngSubjectId, terms, bandCounts, *before, GradedRows::File)) return;
    }
    gradeCopy();
}

// The copy is filled first and graded second, and stays open on success so that the lists match
// the counts. Errors go on to the caller: Form_Load turns them into loadFailed, gradeAgain into a
// message box.
void frmChart042Condition::gradeCopy() {
    releasePrivateTables();
    // Read before the copy is made, so that the state kept with the grading is never newer than
    // the patents copied.
    const std::optional<TablesState> before = gradedPatentsState(lngSubjectId);
    // The subject's filtered patents, in a working copy that only this
    // connection sees: the grading and the patent lists read one state of
    // them, whatever another program writes meanwhile.
    m_privateTables = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords);
    try {
        intake::RefillApplMainTemp(lngSubjectId);
        StepProgress();
        bandCounts = GradePatents(lngSubjectId, terms, [] { StepProgress(); });
    } catch (...) {
        // A list asked for later copies and grades again.
        releasePrivateTables();
        // The copy has to go before the error leaves: a half-filled one left in m_privateTables
        // would be taken by listPatents as a finished grading.
        throw;
    }
    // The result is not needed here, unlike in gradeSubject: the counts belong to the private
    // copy, which serves this dialog whether or not the grading could be kept for later.
    if (before) keepGrading(lngSubjectId, terms, bandCounts, *before);
}

// Brings the dialog into its failed state before the box appears, so nothing can be listed or
// charted from it afterwards. The dialog itself stays open.
void frmChart042Condition::loadFailed(const std::string& text) {
    EndBusy();
    closeRecordset();
    try {
        CloseProgress();
    } catch (...) {
        // If closing the bar fails in its turn, it is discarded, so that the flags below are still
        // set and the box with the real reason still comes.
        discardProgress();
    }
    intLoading = 0;
    // Needed besides the disabled buttons: the grids remain clickable, and intTermCount may be
    // above zero, as it is with too many terms.
    graded = false;
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    velt::forms::MsgBox(text, velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

void frmChart042Condition::Form_Unload(int& Cancel) {
    ChartConditionForm::Form_Unload(Cancel);
    // An unload that was cancelled leaves the dialog in use, so its copy must survive for further
    // lists.
    if (Cancel == 0) releasePrivateTables();
}

void frmChart042Condition::releasePrivateTables() noexcept {
    m_privateTables.reset();
}

void frmChart042Condition::setCaptions() {
    TabStrip1->Tabs(1).setCaption(LoadResString(1009));
    Frame1->setCaption(LoadResString(1218));
    Frame2->setCaption(LoadResString(1220));
    Frame3->setCaption("");
    Command1->setCaption(LoadResString(1222));
    Command2->setCaption(LoadResString(1222));
    cmdClose->setCaption(LoadResString(1251));
}

// Gives the three grids their heads and widths before any data exists. The band labels are written
// here only, in column 0 of rows 1 to 5; fillBandGrid relies on them and Command2_Click reads them
// back as chart text.
VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void frmChart042Condition::setUpGrids() {
    msgGrid1->setRows(2);
    msgGrid1->setCols(3);
    msgGrid1->Clear();
    msgGrid1->setCellAlignment(velt::grid::flexAlignCenterCenter);
    msgGrid1->setFormatString("^" + LoadResString(1219) + "|^" + LoadResString(1224) + "|^" + LoadResString(1226));
    msgGrid1->setColWidth(0, 1200);
    msgGrid1->setColWidth(1, 3500);
    msgGrid1->setColWidth(2, 1000);

    msgGrid2->setCols(2);
    msgGrid2->setRows(6);
    msgGrid2->Clear();
    msgGrid2->setFormatString("^" + LoadResString(1227) + "|^" + LoadResString(1226));
    msgGrid2->setColWidth(0, 2000);
    msgGrid2->setColWidth(1, 1000);
    msgGrid2->setRowSel(1);
    msgGrid2->setColSel(1);
    for (int b = 1; b <= 5; ++b) msgGrid2->setTextMatrix(b, 0, kKeywordBandLabels[static_cast<std::size_t>(b - 1)]);

    msgGrid->setRows(2);
    msgGrid->setCols(kListLastCol + 1);
    msgGrid->Clear();
    msgGrid->setColWidth(0, 500);
    msgGrid->setTextMatrix(0, 0, "No");
    // Grid columns count from 1 and the table from 0, hence col - 1: column 27 takes its head and
    // width from entry 26.
    for (int col = 1; col <= kListLastCol; ++col) {
        const PatentColumn& column = kPatentColumns[static_cast<std::size_t>(col - 1)];
        msgGrid->setColWidth(col, column.width);
        msgGrid->setTextMatrix(0, col, LoadResString(column.headId));
    }
}
VELT_GCC12_FALSE_ALARMS_END

void frmChart042Condition::fillTermGrid() {
    // Row 0 is the head, so three terms need four rows, and terms[0] stands in row 1. The click
    // handler depends on this same offset.
    msgGrid1->setRows(intTermCount + 1);
    for (int k = 1; k <= intTermCount; ++k) {
        const KeywordTerm& term = terms[static_cast<std::size_t>(k - 1)];
        msgGrid1->setRowHeight(k, kRowHeight);
        msgGrid1->setTextMatrix(k, 0, term.code);
        msgGrid1->setTextMatrix(k, 1, term.words);
        msgGrid1->setTextMatrix(k, 2, std::to_string(term.count));
    }
}

// Writes the counts alone, bandCounts[0] into row 1 up to bandCounts[4] into row 5. It isn't
// called at an opening without terms, which leaves column 1 blank.
void frmChart042Condition::fillBandGrid() {
    msgGrid2->setRows(6);
    for (int b = 1; b <= 5; ++b) {
        msgGrid2->setRowHeight(b, kRowHeight);
        msgGrid2->setTextMatrix(b, 1, std::to_string(bandCounts[static_cast<std::size_t>(b - 1)]));
    }
}

void frmChart042Condition::msgGrid1_Click() {
    const int row = msgGrid1->Row();
    // Rejects the head row and the empty row shown when there are no terms. The row number itself
    // is passed on as the term's position, counted from 1.
    if (row >= 1 && row <= intTermCount) listPatents(false, row);
}

void frmChart042Condition::msgGrid2_Click() {
    const int row = msgGrid2->Row();
    // Row 1 is band 1, so the row number serves directly as the band for the query.
    if (row >= 1 && row <= 5) listPatents(true, row);
}

// Wraps either grading for use outside the opening, where loadFailed would disable the whole
// dialog. Here a failure leaves graded as it was, so a later click can try again; the caller just
// has to stop on false, since the reason has been shown already.
bool frmChart042Condition::gradeAgain(void (frmChart042Condition::*grade)()) {
    try {
        ShowProgress(windowHandleOf(this));
        (this->*grade)();
        CloseProgress();
    } catch (const std::exception& e) {
        closeRecordset();
        try {
            CloseProgress();
        } catch (...) {
            discardProgress();
        }
        showFailure(kListFailed, ErrorReason(e));
        return false;
    }
    // Reached only after a grading that succeeded, so after a failure the grids go on showing the
    // former counts.
    fillTermGrid();
    fillBandGrid();
    return true;
}

// Lists the patents of one term or band. The source is chosen in steps: an existing private copy,
// else the file if its grading still holds, else a new copy. Rows are collected in memory first,
// and the grid is touched only when a complete set has been read.
void frmChart042Condition::listPatents(bool byBand, int index) {
    if (intTermCount == 0 || !graded) return;
    // Should the subject have changed since the grading (or the opening found
    // a grading kept of a copy gone with its dialog), the patents are graded
    // again and the grids take the new counts with the list.
    if (!m_privateTables && !fileGradingHolds(lngSubjectId, terms) && !gradeAgain(&frmChart042Condition::gradeSubject))
        return;
    std::vector<std::string> fields;
    for (const PatentColumn& column : kPatentColumns) fields.emplace_back(column.field);
    std::vector<std::vector<std::string>> patents;
    bool bound = true;
    // With checked set, the query delivers one more value after the fields, at index 27 for the 27
    // columns. Any value there other than 1 clears bound, which marks the whole list as unusable.
    // Patents are cleared at the start, so a second read doesn't append to a rejected first one.
    const auto read = [&](const std::string& sql, const velt::db::Params& params, bool checked) {
        patents.clear();
        readRows(sql, params, [&](const velt::db::Recordset& rs) {
            if (checked && rs.field(static_cast<int>(fields.size())).toInt64() != 1) bound = false;
            std::vector<std::string> row;
            row.reserve(fields.size());
            for (int col = 0; col < static_cast<int>(fields.size()); ++col) {
                const velt::db::Variant& value = rs.field(col);
                // Null and empty values become empty text, which keeps every row at full length;
                // the grid loop below indexes all 27 entries without asking.
                row.push_back(value.isNull() || value.isEmpty() ? std::string() : value.toString());
            }
            patents.push_back(std::move(row));
        });
    };
    try {
        bool listed = false;
        // Asked again because the regrading above may itself have ended in gradeCopy, in which
        // case the file is no longer the source.
        if (!m_privateTables) {
            // Graded from the file: the list is read from it too, and holds
            // when every row read is still the patent graded and the
            // subject's patents were still as graded after the read.
            velt::db::Params params;
            read(keywordPatentsInFileSql(lngSubjectId, fields, byBand, index, params), params, true);
            // The state is compared after the read, since a write during it could have changed
            // rows already fetched. Both conditions must hold, or the list is read anew from a
            // copy.
            listed = bound && fileGradingHolds(lngSubjectId, terms);
        }
        if (!listed) {
            // Another program wrote them meanwhile, or moved them under other
            // row ids since the grading: one state of them, copied.
            if (!m_privateTables && !gradeAgain(&frmChart042Condition::gradeCopy)) return;
            // No check is needed on this path: the copy belongs to this connection and is the very
            // set the counts were made from.
            read(keywordPatentsSql(fields, byBand, index), {}, false);
        }
    } catch (const std::exception& e) {
        closeRecordset();
        showFailure(kListFailed, ErrorReason(e));
        return;
    }
    // From here on nothing is read any more. An empty result sets one row, the head alone, and so
    // removes the list shown before.
    intListRows = static_cast<std::int32_t>(patents.size());
    msgGrid->setRows(intListRows + 1);
    msgGrid->setCols(kListLastCol + 1);
    msgGrid->setRowHeight(0, kRowHeight);
    for (int r = 1; r <= intListRows; ++r) {
        const std::vector<std::string>& patent = patents[static_cast<std::size_t>(r - 1)];
        msgGrid->setRowHeight(r, kRowHeight);
        msgGrid->setTextMatrix(r, 0, std::to_string(r));
        for (int col = 1; col <= kListLastCol; ++col)
            msgGrid->setTextMatrix(r, col, patent[static_cast<std::size_t>(col - 1)]);
    }
}

// Writes one row per term, its code and its count, in the order of the terms. Without terms there
// is nothing to chart, so the outcome is set to -1 and the dialog stays open.
void frmChart042Condition::Command1_Click() {
    if (!graded) return;
    if (intTermCount == 0) {
        velt::forms::MsgBox(LoadResString(1334) + "\n" + kWhereTermsGo, velt::forms::vbInformation + velt::forms::vbOKOnly,
                            kMessageTitle);
        gintChartResult = -1;
        return;
    }
    // Taken from terms and not from the grid, whose cells merely show the same counts.
    Chart042Rows rows;
    for (const KeywordTerm& term : terms) rows.emplace_back(term.code, std::to_string(term.count));
    writeChart(rows);
}

void frmChart042Condition::Command2_Click() {
    if (!graded) return;
    Chart042Rows rows;
    // Label and count are the texts of the grid, so blank counts of an opening without terms are
    // passed on as empty strings, not as zeros.
    for (int b = 1; b <= 5; ++b) rows.emplace_back(msgGrid2->TextMatrix(b, 0), msgGrid2->TextMatrix(b, 1));
    writeChart(rows);
}

// Common end of both chart buttons. The database is ensured again because the dialog may have been
// open for a while; only a write that returned normally reaches finishWithChart.
void frmChart042Condition::writeChart(const Chart042Rows& rows) {
    try {
        EnsureDatabase();
        MakeChart042(lngSubjectId, rows);
    } catch (const std::exception& e) {
        closeRecordset();
        // Set before the box is shown, so that the outcome is already that of a failure while the
        // user reads the reason.
        gintChartResult = -1;
        showFailure(kChartNotWritten, ErrorReason(e));
        return;
    }
    finishWithChart();
}

void frmChart042Condition::cmdClose_Click() {
    // Closing counts as no chart, even after patents have been listed.
    gintChartResult = -1;
    Unload();
}

}  // namespace velt::mgr::charts
