// The navigator's loading and display: the fills of the grid, the two views,
// the sort by a column head, the code panel and the long text of the
// current cell.

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MsgBox.h"
#include "shared/PatentFields.h"

#include <QString>

#include <limits>

namespace velt::mgr::navigator {

namespace {

constexpr int kGridCols = velt::fields::kPatentFieldCount + 1;
constexpr int kRowHeight = 300;  // twips, the header's too
// The characteristic-code column shows the first four characters of its
// caption.
constexpr int kShortCaptionColumn = 26;

}  // namespace

std::string frmNavigator::columnCaption(int column) const {
    if (column == 0) return velt::fields::kRowNumberCaption;
    const velt::fields::PatentField* field = velt::fields::patentField(column);
    if (!field) return {};
    const std::string caption = LoadResString(field->captionId);
    if (column == kShortCaptionColumn) return QString::fromStdString(caption).left(4).toStdString();
    return caption;
}

View frmNavigator::currentView() const {
    return optAll->Value() ? View::All : View::Filtered;
}

void frmNavigator::fillGrid(const std::string& query) {
    // The rows are read before the grid is touched, so a failed read leaves
    // the grid as it was.
    velt::db::Recordset rs;
    gstrSQL = query;
    rs.open(sharedConn().conn(), gstrSQL);
    const std::int64_t records = rs.recordCount();
    if (records >= std::numeric_limits<int>::max())
        throw VbError(6, "Overflow: too many records for one grid");
    const int rowCount = static_cast<int>(records);

    msgGrid->setRows(rowCount + 1);
    msgGrid->setCols(kGridCols);
    msgGrid->Clear();
    for (int c = 0; c < kGridCols; ++c) {
        const velt::fields::PatentField* field = velt::fields::patentField(c);
        msgGrid->setColWidth(c, field ? field->width : velt::fields::kRowNumberWidth);
        msgGrid->setTextMatrix(0, c, columnCaption(c));
    }
    StepProgress();

    msgGrid->setRowHeight(0, kRowHeight);
    int row = 1;
    for (; !rs.eof(); rs.moveNext(), ++row) {
        msgGrid->setRowHeight(row, kRowHeight);
        msgGrid->setTextMatrix(row, 0, std::to_string(row));
        // The kind names go in with the other values (cellText).
        for (int c = 1; c < kGridCols; ++c) msgGrid->setTextMatrix(row, c, cellText(c, rs.field(c - 1)));
    }
    rs.close();
    m_rowCount = rowCount;
    StepProgress();
    StepProgress();
}

void frmNavigator::LoadGrid(const std::string& direction) {
    if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 데이터를 불러올 수 없습니다.");
    EnsureDatabase();
    CopySubjectToTemp(lngSubjectId);
    m_editCount = 0;
    StepProgress();
    fillGrid(viewQuery(currentView(), false, m_sortColumn, direction));
    msgGrid->setRow(m_rowCount > 0 ? 1 : 0);
    msgGrid->setCol(2);
}

void frmNavigator::RefreshGrid() {
    if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 데이터를 불러올 수 없습니다.");
    EnsureDatabase();
    msgGrid->Clear();
    m_refreshed = true;
    msgGrid->setRow(0);
    msgGrid->setCol(0);
    try {
        fillGrid(viewQuery(currentView(), true, m_sortColumn, m_sortDirection));
    } catch (...) {
        // Only the heads are left.
        msgGrid->setRows(1);
        m_rowCount = 0;
        for (int c = 0; c < msgGrid->Cols(); ++c) msgGrid->setTextMatrix(0, c, columnCaption(c));
        throw;
    }
    // The current cell stays at the top-left fixed cell.
}

void frmNavigator::optAll_Click() {
    if (m_loading) return;
    try {
        RefreshGrid();
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

void frmNavigator::optFilter_Click() {
    optAll_Click();
}

void frmNavigator::cboCode_Click() {
    if (m_loading) return;
    lstCode->Clear();
    try {
        for (const std::string& code : codesOf(m_rootId, cboCode->ListIndex())) lstCode->AddItem(code);
    } catch (const std::exception& e) {
        showFailure(e);
    }
    m_loading = false;
}

void frmNavigator::msgGrid_EnterCell() {
    showContent(normaliseBreaks(msgGrid->Text()));
}

void frmNavigator::msgGrid_Click() {
    showContent(normaliseBreaks(msgGrid->Text()));
}

void frmNavigator::msgGrid_DblClick() {
    if (msgGrid->MouseRow() != 0) {
        openCellEditor();
        return;
    }
    // The head of a column: sort by it.
    const int column = msgGrid->Col();
    if (column == 0) return;
    m_sortDirection = m_sortDirection == kAscending ? kDescending : kAscending;
    std::string prompt = LoadResString(m_sortDirection == kDescending ? 1124 : 1125);
    if (const auto at = prompt.find("%s"); at != std::string::npos) prompt.replace(at, 2, columnCaption(column));
    // A No keeps the flipped direction for the next fill.
    if (velt::forms::MsgBox(prompt, velt::forms::vbYesNo) != velt::forms::vbYes) return;
    m_sortColumn = column;
    try {
        RefreshGrid();
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

}  // namespace velt::mgr::navigator
