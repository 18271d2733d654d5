/*
 * Supplies the frame for views that show a table of texts in a grid control. GridForm derives the
 * rectangles of the labels and edits from the grid's place and the top of the review edit, the
 * constructor creates the grid inside the form's area, and PutTexts copies a matrix into it.
 * PutTexts takes its limits from the grid, so the grid's row and column counts must be set before
 * it is called.
 */
#include "main/views/CGridView.h"

#include "platform/grid/FlexGrid.h"

#include <algorithm>

namespace orbinal::views {

FormLayout CGridView::GridForm(QSize size, const QString& caption, const QRect& grid, int reviewTop) {
    FormLayout form;
    form.size = size;
    form.caption = caption;
    // The caption starts 14 units above the grid but never higher than 4: a grid at y 20 gives 6,
    // one at y 7 would give -7 and gets 4.
    form.captionRect = QRect(grid.x(), std::max(4, grid.y() - 14), grid.width(), 10);
    form.area = grid;
    form.reviewLabel = QRect(7, reviewTop - 10, 85, 8);
    form.review = QRect(7, reviewTop, 349, 36);
    form.filterLabel = QRect(7, reviewTop + 39, 168, 9);
    form.conditionLabel = QRect(187, reviewTop + 39, 168, 9);
    form.filter = QRect(7, reviewTop + 49, 168, 27);
    form.filterId = kIdGridFilter;
    form.condition = QRect(185, reviewTop + 49, 168, 27);
    return form;
}

CGridView::CGridView(ViewContext& context, int nIndex, ChartViewSpec spec, QWidget* parent)
    : CChartFormView(context, nIndex, std::move(spec), parent) {
    m_grid = new velt::grid::FlexGrid;
    // The form is read back through Spec() because the parameter was moved into the base class and
    // may be empty by now.
    Place(m_grid, Spec().form.area, kIdGrid);
    // A maximised window shows as many rows and columns as it has room for.
    GrowWithWindow(m_grid);
}

void CGridView::PutTexts(const std::vector<std::vector<QString>>& matrix) {
    const size_t rows = std::min(matrix.size(), size_t(m_grid->Rows()));
    const size_t cols = size_t(m_grid->Cols());
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<QString>& line = matrix[r];
        // Lines may differ in length, so the limit is taken anew for each of them; cells missing
        // from a short line stay untouched.
        const size_t n = std::min(line.size(), cols);
        for (size_t c = 0; c < n; ++c)
            if (!line[c].isEmpty()) m_grid->setTextMatrix(int(r), int(c), line[c].toStdString());
    }
}

}  // namespace orbinal::views
