#pragma once
// The conflict prediction (CHT042): a bar per row of the table (tech, num)
// in the order the database returns them, labelled with tech and as high as
// num, the technology components or the grade bands as the condition dialog
// wrote them. The chart keeps its stored title; the labels of the form are
// fixed texts ("검토의견:", "필터링", "조건식").

#include "main/views/CChartFxView.h"

#include <array>
#include <vector>

class CContacProView : public orbinal::views::CChartFxView {
    Q_OBJECT
public:
    CContacProView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    std::vector<std::array<QString, 2>> m_ppRows;  // tech and num of each row, as text
    double m_dMaxValue = 0;
    int m_nRows = 0;

protected:
    // Reads the table through the query helper in one pass on one connection.
    void LoadChartData() override;
    void FillChart() override;
};
