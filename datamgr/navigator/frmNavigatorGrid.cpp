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
#include "platform/forms/MsgBox.h"
#include "shared/PatentFields.h"

#include <QString>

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

void frmNavigator::showHeads() {
    msgGrid->setCols(kGridCols);
    if (msgGrid->Rows() < 1) msgGrid->setRows(1);
    for (int c = 0; c < kGridCols; ++c) {
        const velt::fields::PatentField* field = velt::fields::patentField(c);
        msgGrid->setColWidth(c, field ? field->width : velt::fields::kRowNumberWidth);
        msgGrid->setTextMatrix(0, c, columnCaption(c));
    }
    msgGrid->setRowHeight(0, kRowHeight);
}

void frmNavigator::fillGrid(const std::string& direction, bool listStands) {
    const std::int32_t rows =
        listStands ? m_rowCount : fillOrderList(lngSubjectId, currentView(), m_sortColumn, direction);
    StepProgress();
    showHeads();
    m_records.reset(lngSubjectId, rows);
    msgGrid->setRowSource(&m_records, rows, kRowHeight);
    m_rowCount = rows;
    StepProgress();
    StepProgress();
}

void frmNavigator::showHeadsOnly() {
    m_rowCount = 0;
    m_records.reset(lngSubjectId, 0);
    msgGrid->setRowSource(&m_records, 0, kRowHeight);
    showHeads();
}

void frmNavigator::LoadGrid(const std::string& direction) {
    if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 데이터를 불러올 수 없습니다.");
    EnsureDatabase();
    // The copy starts again with no change: every record reads as the
    // subject holds it.
    EmptyWorkingCopy();
    m_editCount = 0;
    m_writtenRows.clear();
    StepProgress();
    fillGrid(direction);
    msgGrid->setRow(m_rowCount > 0 ? 1 : 0);
    msgGrid->setCol(2);
}

void frmNavigator::RefreshGrid(bool listStands) {
    if (!hasWorkingCopy()) throw VbError(91, "이 창의 작업 사본이 없어 데이터를 불러올 수 없습니다.");
    EnsureDatabase();
    m_refreshed = true;
    msgGrid->setRow(0);
    msgGrid->setCol(0);
    // The fixed cell in the corner shows nothing in the long-text box, as
    // after a cleared grid.
    showContent(std::string());
    try {
        fillGrid(m_sortDirection, listStands);
    } catch (...) {
        showHeadsOnly();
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
