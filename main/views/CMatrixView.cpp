/*
 * Shows a table of patents in the grid beside a block of fixed heading columns. PrepareView finds
 * how many heading columns there are, LoadChartData sets the row and column counts and keeps the
 * cells in a snapshot, and FillGrid needs the results of both, so it has to run after them.
 */
#include "main/views/CMatrixView.h"

#include "main/shell/CChartSnapshot.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/AsciiText.h"

#include <algorithm>

namespace orbinal::views {

CMatrixView::CMatrixView(ViewContext& context, int nIndex, const QString& chartId, const FormLayout& form,
                         int headingWidth, int otherWidth, QWidget* parent)
    : CGridView(context, nIndex, ChartViewSpec{chartId, CReportPage::kBlankCells, form}, parent),
      m_nHeadingWidth(headingWidth),
      m_nOtherWidth(otherWidth) {}

void CMatrixView::PrepareView() {
    m_nHeadCols = std::max(0, int(velt::text::parseLeadingInt(TableSel().toStdString())));
}

void CMatrixView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    // The largest indices become counts by adding one: a largest row of 12 gives 13 rows. A
    // negative maximum counts as 0, which leaves one row or column.
    m_nRowCount = 1 + std::max(0, cells.maxRow);
    m_nColCount = 1 + std::max(0, cells.maxCol);
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nRowCount, m_nColCount);
    PutCells(*snapshot, cells);
    KeepSnapshot(std::move(snapshot));
}

// Without a snapshot this lends out a shared empty matrix, so the reference is valid either way. A
// reference to a snapshot's cells must not be used after that snapshot is replaced.
const std::vector<std::vector<QString>>& CMatrixView::Matrix() const {
    static const std::vector<std::vector<QString>> none;
    const CChartSnapshot* snapshot = Snapshot();
    return snapshot ? snapshot->m_ppCells : none;
}

void CMatrixView::FillGrid() {
    velt::grid::FlexGrid& grid = *m_grid;
    // With three heading columns in a table of three, heads is 3 and cols becomes 4; a table of
    // only its head row gets a second, empty grid row.
    const int heads = std::min(m_nHeadCols, m_nColCount);
    const int rows = std::max(m_nRowCount, 2);
    const int cols = std::max(m_nColCount, heads + 1);
    // Columns first: a new column count moves every row the grid holds.
    grid.setCols(cols);
    grid.setRows(rows);
    grid.setFixedCols(heads);
    grid.setFixedRows(1);
    grid.setScrollBars(velt::grid::flexScrollBarBoth);
    grid.setScrollTrack(true);
    for (int c = 0; c < cols; ++c) grid.setColWidth(c, c < heads ? m_nHeadingWidth : m_nOtherWidth);
    // Must follow setCols and setRows, since PutTexts drops whatever lies beyond the grid's
    // current size.
    PutTexts(Matrix());
    grid.setMergeCells(velt::grid::flexMergeFree);
    for (int r = 0; r < rows; ++r) grid.setMergeRow(r, true);
    for (int c = 0; c < heads; ++c) grid.setMergeCol(c, true);
}

}  // namespace orbinal::views
