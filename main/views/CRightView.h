#pragma once
// The value chart (CHT100) of the patents the value program evaluated: a
// series per patent (its application number as legend), a point per large
// criterion, the scores as decimal numbers written on every bar, against a
// scale that ends at full marks (5) or the tallest score above it. Titled
// "가치평가" without the subject; its window names the subjects of its
// evaluations, and so does its tab (kDrawnSubjectsProperty), whatever subject
// the tree shows. The review box starts empty. The value
// program's request names the saved evaluations of the chart
// (ViewContext::TakeValueChartEvaluations): the cells are read from them
// (shared/ValueChartCells.h), writing nothing, so the chart is the one
// asked for whatever CHT100 holds by now. A request that names none gets
// the table, read through the query helper in one pass on one connection;
// its cell (0, 0), which the value program never writes, is skipped.

#include "main/views/CChartFxView.h"

#include <vector>

class CRightView : public orbinal::views::CChartFxView {
    Q_OBJECT
public:
    CRightView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    int m_nColCount = 0;                          // m, the criteria
    int m_nRowCount = 0;                          // n, the patents
    std::vector<QString> m_pRowHeads;             // application numbers, row i at i - 1
    std::vector<QString> m_pColHeads;             // criteria, column j at j - 1
    std::vector<std::vector<double>> m_ppValues;  // [i - 1][j - 1], 0 where the table has no score
    double m_dMaxValue = 0;

protected:
    void LoadChartData() override;
    void FillChart() override;
};
