#pragma once
// The matrices with patent lists (technology by year CHT033, technology by
// applicant CHT034, applicant by year CHT035). Their tables hold one row per
// patent: the first k columns name the row's items (k from the chart
// request's text, TableSel), and the patent's year or applicant column holds
// its application number. The grid shows the table cell for cell with the k
// heading columns fixed, equal headings merged down those columns only (and
// along every row), so each item heads the block of its patents. The report
// page writes "&nbsp;" for empty cells. The three views differ in their
// chart, form and column widths.

#include "main/views/CGridView.h"

#include <vector>

namespace orbinal::views {

class CMatrixView : public CGridView {
    Q_OBJECT
public:
    int m_nRowCount = 0;  // 1 + the largest row (the head row included)
    int m_nColCount = 0;  // 1 + the largest column
    int m_nHeadCols = 0;  // k
    // The m_nRowCount x m_nColCount texts [row][col] (the corner keeps what
    // the table holds) are the cells of the view's own snapshot: a matrix of
    // one row per patent is kept once, not once more beside the snapshot.
    const std::vector<std::vector<QString>>& Matrix() const;

protected:
    // Widths in twips of the heading columns and of the others.
    CMatrixView(ViewContext& context, int nIndex, const QString& chartId, const FormLayout& form, int headingWidth,
                int otherWidth, QWidget* parent);

    // k := the number at the start of TableSel (0 when there is none).
    void PrepareView() override;
    void LoadChartData() override;
    void FillView() override { FillGrid(); }
    // The table cell for cell, k fixed heading columns (never all of the
    // columns: one column and one row always scroll beside the heads), free
    // merging along every row and down the heading columns.
    void FillGrid();

private:
    int m_nHeadingWidth;
    int m_nOtherWidth;
};

}  // namespace orbinal::views
