/*
 * Turns a list of cells into a square text matrix that serves the snapshot, the grid and the
 * partner list alike. Loading sets m_nSize and m_ppMatrix together, and both the grid's filling
 * and the double-click rely on the two agreeing.
 */
#include "main/views/CCorrelationView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/CPartnerListDlg.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

namespace orbinal::views {

CCorrelationView::CCorrelationView(ViewContext& context, int nIndex, const QString& chartId, const FormLayout& form,
                                   const QString& columnTitle, const QString& titleSuffix, QWidget* parent)
    : CGridView(context, nIndex, ChartViewSpec{chartId, CReportPage::kPlain, form}, parent),
      m_strColumnTitle(columnTitle),
      m_strTitleSuffix(titleSuffix) {
    connect(m_grid, &velt::grid::FlexGrid::DblClick, this, &CCorrelationView::OnDblClickGrid);
}

void CCorrelationView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    // The 0 keeps the size at 1 or more, so the corner exists even without cells. A largest row of
    // 4 and column of 6 give 7, for places 0 to 6.
    m_nSize = 1 + std::max({0, cells.maxRow, cells.maxCol});
    m_ppMatrix.assign(size_t(m_nSize), std::vector<QString>(size_t(m_nSize)));
    for (const ChartCells::Cell& cell : cells.cells) m_ppMatrix[size_t(cell.row)][size_t(cell.col)] = cell.val;
    // Cleared after the copying, since the table may hold a cell at (0, 0).
    m_ppMatrix[0][0].clear();

    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nSize, m_nSize);
    snapshot->m_ppCells = m_ppMatrix;
    KeepSnapshot(std::move(snapshot));
}

void CCorrelationView::FillGrid() {
    velt::grid::FlexGrid& grid = *m_grid;
    const int n = std::max(m_nSize, 2);
    // Columns first: a new column count moves every row the grid holds.
    grid.setCols(n);
    grid.setRows(n);
    for (int c = 0; c < n; ++c) {
        grid.setColAlignment(c, velt::grid::flexAlignLeftBottom);
        grid.setColWidth(c, 1000);
    }
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.setScrollBars(velt::grid::flexScrollBarBoth);
    grid.setScrollTrack(true);
    PutTexts(m_ppMatrix);
}

void CCorrelationView::OnDblClickGrid() {
    const int c = m_grid->Col();
    // With m_nSize 1 the grid still has a column 1 that the matrix lacks; the upper bound keeps it
    // from being used as an index.
    if (c <= 0 || c >= m_nSize) return;
    CPartnerListDlg dlg;
    // The dialog gets the view's own matrix by pointer, so the matrix must stay unchanged until
    // DoModal returns.
    dlg.m_ppMatrix = &m_ppMatrix;
    dlg.m_nValueCol = c;
    dlg.m_strColumnTitle = m_strColumnTitle;
    dlg.m_nMatrixRows = m_nSize;
    dlg.m_strTitle = m_ppMatrix[0][size_t(c)] + m_strTitleSuffix;
    dlg.DoModal();
}

}  // namespace orbinal::views
