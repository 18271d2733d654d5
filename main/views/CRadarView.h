#pragma once
// The radar charts (CHT021-CHT024) of a two-axis count table: in the table
// orientation every row is a polygon (series) and every column a spoke
// (point); the button 1002 "Swapping" redraws the same counts with the axes
// exchanged, and the next press back (the first press always swaps). The
// snapshot keeps the table orientation whatever is shown; the scale ends at
// the largest count + 1 in the table orientation, + 5 swapped.

#include "main/views/CChartFxView.h"

#include <vector>

class QPushButton;

namespace orbinal::views {

class CRadarView : public CChartFxView {
    Q_OBJECT
public:
    int m_nColCount = 0;  // the largest column: spokes in the table orientation
    int m_nRowCount = 0;  // the largest row: series in the table orientation
    std::vector<QString> m_pRowHeads;               // column 0 of rows 1..
    std::vector<QString> m_pColHeads;               // row 0 of columns 1..
    std::vector<std::vector<int>> m_ppValues;       // [row - 1][col - 1]
    std::vector<std::vector<int>> m_ppValuesByCol;  // [col - 1][row - 1]
    double m_dMaxValue = 0;
    bool m_bNextSwapped = true;  // true while the table orientation is shown
    QPushButton* m_buttonSwap = nullptr;  // 1002

public slots:
    void OnSwapAxes();

protected:
    CRadarView(ViewContext& context, int nIndex, const QString& chartId, QSize formSize, QWidget* parent);

    void LoadChartData() override;
    void FillChart() override;
    void FillChartSwapped();

private:
    void Draw(const std::vector<std::vector<int>>& values, const std::vector<QString>& legends,
              const std::vector<QString>& labels, double headroom);
};

}  // namespace orbinal::views
