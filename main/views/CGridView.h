#pragma once
// What the grid views (correlation maps, core patents, matrices with patent
// lists) share beyond the view frame: the grid control 1074 where the drawn
// views have their chart, forms of one pattern, no chart picture (their
// snapshots have no timestamp), and the filling of the grid through
// TextMatrix, cell by cell without moving the current cell (which would raise
// the grid's cell events for every cell).

#include "main/views/CChartFormView.h"

#include <vector>

namespace velt::grid {
class FlexGrid;
}

namespace orbinal::views {

class CGridView : public CChartFormView {
    Q_OBJECT
public:
    // The form of a grid view: its size, the caption as stored, the grid's
    // place and the review edit's top (dialog units). The caption spans the
    // grid's width above it; the review label sits above the review edit,
    // the filter and condition labels 39 units below its top, their texts
    // 49 units below it.
    static FormLayout GridForm(QSize size, const QString& caption, const QRect& grid, int reviewTop);

    velt::grid::FlexGrid* m_grid = nullptr;  // 1074

protected:
    CGridView(ViewContext& context, int nIndex, ChartViewSpec spec, QWidget* parent);

    // Puts the texts of a matrix [row][col] into the grid (rows and columns
    // beyond the grid's are left out). The grid is new, so empty texts need
    // no setting.
    void PutTexts(const std::vector<std::vector<QString>>& matrix);
};

}  // namespace orbinal::views
