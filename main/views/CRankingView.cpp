/*
 * Draws a chart table as a single series of counts, and provides the form layout helper that other
 * chart views share. LoadChartData puts names and counts into two vectors indexed by column and
 * copies the whole table into the snapshot. FillChart then draws from those vectors, so it relies
 * on both having the same length.
 */
#include "main/views/CRankingView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/ViewTexts.h"

#include <algorithm>

namespace orbinal::views {

namespace chart = velt::chart;

FormLayout ChartForm(QSize size, const QRect& chart, const QRect& reviewLabel, const QRect& review,
                     const QRect& filterLabel, const QRect& conditionLabel, const QRect& filter,
                     const QRect& condition) {
    FormLayout form;
    form.size = size;
    form.area = chart;
    form.reviewLabel = reviewLabel;
    form.review = review;
    form.filterLabel = filterLabel;
    form.conditionLabel = conditionLabel;
    form.filter = filter;
    form.condition = condition;
    return form;
}

CRankingView::CRankingView(ViewContext& context, int nIndex, const QString& chartId, const Form& form, int itemWord,
                           QWidget* parent)
    : CChartFxView(context, nIndex,
                   {chartId, CReportPage::kWithPicture,
                    ChartForm(form.size, form.chart, form.reviewLabel, form.review, form.filterLabel,
                              form.conditionLabel, form.filter, form.condition)},
                   chart::ChartDesign{chart::ChartKind::Bar, false, {}}, parent),
      m_nItemWord(itemWord) {}

// This constructor receives no item word, and -1 stands for that.
CRankingView::CRankingView(ViewContext& context, int nIndex, const QString& chartId, const Form& form,
                           const chart::ChartDesign& design, QWidget* parent)
    : CChartFxView(context, nIndex,
                   {chartId, CReportPage::kWithPicture,
                    ChartForm(form.size, form.chart, form.reviewLabel, form.review, form.filterLabel,
                              form.conditionLabel, form.filter, form.condition)},
                   design, parent),
      m_nItemWord(-1) {}

void CRankingView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    m_nLastCol = cells.maxCol;
    // Column 0 is already an item here, not a head: a last column of 4 gives 5 points, and -1
    // gives none.
    const size_t n = size_t(std::max(0, m_nLastCol + 1));
    m_pItemTexts.assign(n, QString());
    m_pCounts.assign(n, 0);
    // Both vectors start out blank, so a column without a name or count cell keeps an empty text
    // or 0.
    for (const ChartCells::Cell& cell : cells.cells) {
        if (cell.row == 0)
            m_pItemTexts[size_t(cell.col)] = cell.val;
        else if (cell.row == 1)
            m_pCounts[size_t(cell.col)] = CountOf(cell.val);
    }
    // The size comes from the table's full extent, not from the two rows drawn, and is at least
    // one cell.
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(std::max(1, cells.maxRow + 1), std::max(1, cells.maxCol + 1));
    PutCells(*snapshot, cells);
    KeepSnapshot(std::move(snapshot));
}

void CRankingView::FillChart() {
    const int points = int(m_pCounts.size());
    // An empty table opens no series at all, which is why the legend below is also set only when
    // there are points.
    m_pChart->OpenValues(chart::kValuesKind, points > 0 ? 1 : 0, points);
    m_dMaxValue = 0;
    for (int i = 0; i < points; ++i) {
        m_dMaxValue = std::max(m_dMaxValue, double(m_pCounts[size_t(i)]));
        m_pChart->SetValue(0, i, m_pCounts[size_t(i)]);
    }
    m_pChart->CloseValues(chart::kValuesKind);
    for (int i = 0; i < points; ++i) m_pChart->SetPointLabel(i, m_pItemTexts[size_t(i)]);
    if (points > 0) m_pChart->SetSeriesLegend(0, Text(text::kCount));
    // The value axis carries the item word, the category axis "건수".
    SetAxes(Text(m_nItemWord), Text(text::kCount));
    SetChartTitle();
    chart::ChartAxis value = m_pChart->GetAxis(chart::kValueAxis);
    // The scale ends 5 above the largest count: 12 gives 17, and a chart of zeros still gets a
    // scale up to 5.
    value.SetAxisMax(m_dMaxValue + 5);
    value.SetAxisOption(0);
}

}  // namespace orbinal::views
