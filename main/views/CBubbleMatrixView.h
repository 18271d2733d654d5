#pragma once
// The bubble matrices (CHT030 inventors by applicants, CHT031 inventors by
// technology codes, CHT032 applicants by technology codes): the count of
// every pair of a column head (row 0 of the table) and a row head (column 0)
// as a yellow disc on a dotted grid, growing with the count, the count
// written on it; a list of every cell with its count below it.

#include "main/views/CChartFormView.h"

#include <QString>

#include <vector>

class QTreeView;

namespace orbinal::views {

class ChartDrawing;
class ChartAreaWidget;

class CBubbleMatrixView : public CChartFormView {
    Q_OBJECT
public:
    struct Kind {
        QString chartId;              // "CHT030" ...: the review comment's chart
        std::vector<int> captions;    // text-table positions of the list's three columns
    };

    struct Matrix {
        // One entry per data cell, rows 1 to R outside, columns 1 to C inside.
        std::vector<QString> cellColHead;  // m_astrCellColHead
        std::vector<QString> cellRowHead;  // m_astrCellRowHead
        std::vector<int> cellValue;        // m_anCellValue
        std::vector<QString> colHeads;     // distinct column heads, first appearance
        std::vector<QString> rowHeads;     // distinct row heads
        std::vector<std::vector<int>> counts;  // m_aanMatrix[column head][row head]
        int maxValue = 0;                      // m_nMaxValue
    };

    const Matrix& Data() const { return m_matrix; }
    QTreeView* List() const { return m_listData; }
    ChartAreaWidget* ChartArea() const { return m_wndChartArea; }

    // The data cells of a table, in row-major order (a later record at one
    // place replaces an earlier one); no cells without a row or column
    // number above 0.
    static void LoadCells(const ChartCells& cells, Matrix& matrix);
    // The distinct heads (texts compared exactly) and the count of each pair
    // (the later cell of a pair wins).
    static void BuildHeads(Matrix& matrix);
    static void BuildMatrix(Matrix& matrix);
    // Records the matrix; writes the lines' logical x by row head and y by
    // column head.
    static void DrawChart(ChartDrawing& drawing, const Matrix& matrix, std::vector<int>* rowHeadPosX = nullptr,
                          std::vector<int>* colHeadPosY = nullptr);

protected:
    CBubbleMatrixView(ViewContext& context, int nIndex, Kind kind, FormLayout form, QWidget* parent);
    void LoadChartData() override;
    void FillView() override;

private:
    Kind m_kind;
    Matrix m_matrix;
    ChartAreaWidget* m_wndChartArea = nullptr;
    QTreeView* m_listData = nullptr;
};

// The form of the bubble matrices: template 215, from which the others
// differ by the given units.
FormLayout BubbleMatrixForm(const QString& caption, QSize size, int areaLeft, int areaWidth, int listWidth,
                            int lowerShift);

}  // namespace orbinal::views
