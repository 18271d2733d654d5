#pragma once
// The correlation maps (inventors CHT025, applicants CHT026, technologies
// CHT027): the chart's square matrix of co-occurrence counts in a grid, the
// same items heading the rows and the columns and a blank corner. A
// double-click lists the items of the current column with their values in
// the partner list. The three views differ only in their chart, form and the
// partner list's texts.

#include "main/views/CGridView.h"

#include <vector>

namespace orbinal::views {

class CCorrelationView : public CGridView {
    Q_OBJECT
public:
    // The grid's double-click: the partner list of the current column
    // (column 0, the row heads, opens nothing).
    void OnDblClickGrid();

    int m_nSize = 0;  // n, the matrix's dimension
    // n x n texts [row][col]; a cell the table does not hold stays empty.
    std::vector<std::vector<QString>> m_ppMatrix;
    QString m_strColumnTitle;  // the partner list's first column
    QString m_strTitleSuffix;  // follows the item's name in its title

protected:
    CCorrelationView(ViewContext& context, int nIndex, const QString& chartId, const FormLayout& form,
                     const QString& columnTitle, const QString& titleSuffix, QWidget* parent);

    // Reads the cells in one pass. n = 1 + the largest row or column, so a
    // cell below the last column still has its place; the corner is blank
    // in the matrix and the snapshot (n x n, no picture).
    void LoadChartData() override;
    void FillView() override { FillGrid(); }
    // n x n cells, every column 1000 twips wide and aligned left and bottom,
    // one fixed row and column. A map of one item or none still shows one
    // empty cell beside its heads.
    void FillGrid();
};

}  // namespace orbinal::views
