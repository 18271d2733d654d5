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
#include "platform/db/RowStream.h"
#include "platform/forms/MsgBox.h"
#include "shared/PatentFields.h"

#include <QAnyStringView>
#include <QString>
#include <QUtf8StringView>

#include <algorithm>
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
    // The rows pass straight from the query into the grid, one at a time:
    // tens of thousands of records with long texts are not held twice. The
    // query runs before any cell is touched, so a statement the database
    // refuses leaves the grid as it was.
    gstrSQL = query;
    velt::db::RowStream rows(sharedConn().conn(), gstrSQL);
    bool haveRow = rows.next();

    // No handler treats a row as data while the grid is refilled.
    m_rowCount = 0;
    msgGrid->setCols(kGridCols);
    if (msgGrid->Rows() < 1) msgGrid->setRows(1);
    for (int c = 0; c < kGridCols; ++c) {
        const velt::fields::PatentField* field = velt::fields::patentField(c);
        msgGrid->setColWidth(c, field ? field->width : velt::fields::kRowNumberWidth);
        msgGrid->setTextMatrix(0, c, columnCaption(c));
    }
    StepProgress();

    // Every cell of every row is written, so old texts need no clearing
    // first: each is freed just as its replacement arrives, which keeps the
    // allocator's work small on a refill.
    msgGrid->setRowHeight(0, kRowHeight);
    int row = 0;
    try {
        fillRows(rows, haveRow, row);
    } catch (...) {
        showHeadsOnly();
        throw;
    }
    msgGrid->setRows(row + 1);
    m_rowCount = row;
    StepProgress();
    StepProgress();
}

void frmNavigator::showHeadsOnly() {
    msgGrid->Clear();
    msgGrid->setRows(1);
    m_rowCount = 0;
    for (int c = 0; c < msgGrid->Cols(); ++c) msgGrid->setTextMatrix(0, c, columnCaption(c));
}

void frmNavigator::setCell(int row, int col, std::string_view text) {
    // A refill after a save or a change of view meets mostly the texts the
    // cells show already; comparing costs far less than replacing them.
    if (!QAnyStringView::equal(msgGrid->model().text(row, col),
                               QUtf8StringView(text.data(), static_cast<qsizetype>(text.size()))))
        msgGrid->setTextMatrix(row, col, text);
}

void frmNavigator::fillRows(velt::db::RowStream& rows, bool haveRow, int& row) {
    std::string buffer;
    std::string number;
    for (; haveRow; haveRow = rows.next()) {
        if (row == std::numeric_limits<int>::max() - 1) throw VbError(6, "Overflow: too many records for one grid");
        ++row;
        // Rows are added in growing blocks; the last fill's surplus goes at
        // the end.
        if (row >= msgGrid->Rows()) msgGrid->setRows(std::max(row + 1, msgGrid->Rows() * 2));
        msgGrid->setRowHeight(row, kRowHeight);
        setCell(row, 0, std::to_string(row));
        // The kind names go in with the other values (cellText).
        for (int c = 1; c < kGridCols; ++c) {
            if (rows.isText(c - 1) || rows.isNull(c - 1)) {
                setCell(row, c, cellText(c, rows.text(c - 1), buffer));
            } else {
                number = rows.value(c - 1).toString();  // a number in a text column
                setCell(row, c, cellText(c, number, buffer));
            }
        }
    }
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
    m_refreshed = true;
    msgGrid->setRow(0);
    msgGrid->setCol(0);
    // The fixed cell in the corner shows nothing in the long-text box, as
    // after a cleared grid.
    showContent(std::string());
    try {
        fillGrid(viewQuery(currentView(), true, m_sortColumn, m_sortDirection));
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
