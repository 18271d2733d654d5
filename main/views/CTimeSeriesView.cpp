/*
 * Reads a chart table into arrays and draws them as yearly bars or running-total areas.
 * LoadChartData fills one of two sets of arrays, chosen by m_bMultiSeries, and hands the table to
 * the snapshot. Series, Points and CountAt hide which set is in use, so both drawing methods share
 * the same loops. OnToggleCumulative picks between those methods, so the arrays must stay filled
 * after the first drawing.
 */
#include "main/views/CTimeSeriesView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/CRankingView.h"
#include "main/views/ViewTexts.h"

#include <QCheckBox>

#include <algorithm>

namespace orbinal::views {

namespace chart = velt::chart;

namespace {

// Stacks the form downwards from the chart's top, so chartTop moves everything below it too: 21
// puts the label at 21 + 193 + 4 = 218 and makes the form 218 + 92 = 310 high.
FormLayout TimeSeriesForm(const CTimeSeriesView::Member& m) {
    const int top = m.chartTop + 193 + 4;  // the review label under the chart
    return ChartForm(QSize(m.formWidth, top + 92), QRect(7, m.chartTop, 349, 193), QRect(7, top, 97, 8),
                     QRect(7, top + 10, 349, 28), QRect(7, top + 41, 130, 11), QRect(184, top + 41, 148, 11),
                     QRect(7, top + 52, 168, 33), QRect(182, top + 52, 174, 33));
}

}  // namespace

// The base is built from the parameter, as m_member is not yet constructed at that point.
CTimeSeriesView::CTimeSeriesView(ViewContext& context, int nIndex, const Member& member, QWidget* parent)
    : CChartFxView(context, nIndex, {member.chartId, CReportPage::kWithPicture, TimeSeriesForm(member)},
                   chart::ChartDesign{chart::ChartKind::Bar, false, {}}, parent),
      m_bMultiSeries(member.multiSeries),
      m_member(member) {
    m_checkCumulative = new QCheckBox(QStringLiteral("누적여부"));
    Place(m_checkCumulative, QRect(QPoint(7, 7), member.checkBox), 1068);
    connect(m_checkCumulative, &QCheckBox::clicked, this, &CTimeSeriesView::OnToggleCumulative);
}

void CTimeSeriesView::PrepareView() {
    m_checkCumulative->setText(Text(text::kCumulative));
}

void CTimeSeriesView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    if (m_bMultiSeries) {
        // Row 0 and column 0 hold the headings, so the largest indexes equal the numbers of items
        // and years; a negative maximum is clamped to 0.
        m_nColCount = std::max(0, cells.maxCol);
        m_nRowCount = std::max(0, cells.maxRow);
        m_pRowHeads.assign(size_t(m_nRowCount), QString());
        m_pColHeads.assign(size_t(m_nColCount), QString());
        m_ppValues.assign(size_t(m_nRowCount), std::vector<int>(size_t(m_nColCount), 0));
        // A cell at row 2, column 3 lands in m_ppValues[1][2]; positions without a cell keep the 0
        // or empty text assigned above.
        for (const ChartCells::Cell& cell : cells.cells) {
            if (cell.row == 0 && cell.col == 0) continue;
            if (cell.col == 0)
                m_pRowHeads[size_t(cell.row) - 1] = cell.val;
            else if (cell.row == 0)
                m_pColHeads[size_t(cell.col) - 1] = cell.val;
            else
                m_ppValues[size_t(cell.row) - 1][size_t(cell.col) - 1] = CountOf(cell.val);
        }
    } else {
        // Years start at column 0 here, so the size is one more than the last column; -1 gives
        // empty arrays.
        m_nLastCol = cells.maxCol;
        const size_t n = size_t(std::max(0, m_nLastCol + 1));
        m_pItemTexts.assign(n, QString());
        m_pCounts.assign(n, 0);
        for (const ChartCells::Cell& cell : cells.cells) {
            if (cell.row == 0)
                m_pItemTexts[size_t(cell.col)] = cell.val;
            else if (cell.row == 1)
                m_pCounts[size_t(cell.col)] = CountOf(cell.val);
        }
    }
    // The table as stored, with the counts of each year.
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(std::max(1, cells.maxRow + 1), std::max(1, cells.maxCol + 1));
    PutCells(*snapshot, cells);
    // The snapshot is made with at least one row and one column, so the corner exists even for an
    // empty table.
    if (m_bMultiSeries) snapshot->m_ppCells[0][0].clear();
    KeepSnapshot(std::move(snapshot));
}

// Series and Points turn 0 together: items without years, or years without items, plot nothing.
int CTimeSeriesView::Series() const {
    if (m_bMultiSeries) return m_nColCount > 0 ? m_nRowCount : 0;
    return m_pCounts.empty() ? 0 : 1;
}

int CTimeSeriesView::Points() const {
    if (m_bMultiSeries) return m_nRowCount > 0 ? m_nColCount : 0;
    return int(m_pCounts.size());
}

int CTimeSeriesView::CountAt(int series, int point) const {
    return m_bMultiSeries ? m_ppValues[size_t(series)][size_t(point)] : m_pCounts[size_t(point)];
}

void CTimeSeriesView::SetLabels() {
    const int points = Points();
    if (m_bMultiSeries) {
        for (int c = 0; c < points; ++c) m_pChart->SetPointLabel(c, m_pColHeads[size_t(c)]);
        for (int r = 0; r < Series(); ++r) m_pChart->SetSeriesLegend(r, m_pRowHeads[size_t(r)]);
    } else {
        for (int c = 0; c < points; ++c) m_pChart->SetPointLabel(c, m_pItemTexts[size_t(c)]);
    }
}

void CTimeSeriesView::FillChart() {
    // Set on each drawing, since FillCumulativeChart switches the same chart to areas.
    m_pChart->SetChartKind(long(chart::ChartKind::Bar));
    const int series = Series(), points = Points();
    m_pChart->OpenValues(chart::kValuesKind, series, points);
    m_dMaxValue = 0;
    for (int s = 0; s < series; ++s) {
        for (int p = 0; p < points; ++p) {
            const int count = CountAt(s, p);
            m_pChart->SetValue(s, p, count);
            m_dMaxValue = std::max(m_dMaxValue, double(count));
        }
    }
    m_pChart->CloseValues(chart::kValuesKind);
    SetLabels();
    if (!m_bMultiSeries) {
        if (m_member.indexedOptions) {
            m_pChart->SetIndexedOption(4, 25);
            m_pChart->SetIndexedOption(14, 25);
        }
        if (series > 0) m_pChart->SetSeriesLegend(0, Text(text::kCount));
    }
    SetAxes(Text(m_member.valueTitle), Text(text::kYear));
    SetChartTitle();
    chart::ChartAxis value = m_pChart->GetAxis(chart::kValueAxis);
    // The 5 added keeps room above the tallest bar: counts 3, 7 and 4 give an axis maximum of 12.
    value.SetAxisMax(m_dMaxValue + 5);
    value.SetAxisOption(0);
}

// Plots each point as the sum of its item's counts so far: counts 2, 3 and 1 become 2, 5 and 6, so
// m_dMaxValue is 6 and the axis maximum 11.
void CTimeSeriesView::FillCumulativeChart() {
    m_pChart->SetChartKind(long(chart::ChartKind::Area));
    const int series = Series(), points = Points();
    m_pChart->OpenValues(chart::kValuesKind, series, points);
    m_dMaxValue = 0;
    for (int s = 0; s < series; ++s) {
        double total = 0;  // restarts for every item
        for (int p = 0; p < points; ++p) {
            total += CountAt(s, p);
            m_pChart->SetValue(s, p, total);
            m_dMaxValue = std::max(m_dMaxValue, total);
        }
    }
    m_pChart->CloseValues(chart::kValuesKind);
    SetLabels();
    if (m_bMultiSeries) {
        SetAxes(QStringLiteral("Number of Appliance"), QStringLiteral("Year"));
    } else {
        if (series > 0) m_pChart->SetSeriesLegend(0, Text(text::kCount));
        SetAxes(Text(text::kCount), Text(text::kYear));
    }
    m_pChart->GetAxis(chart::kValueAxis).SetAxisMax(m_dMaxValue + 5);
}

void CTimeSeriesView::OnToggleCumulative() {
    m_bCumulative = m_bCumulative ? 0 : 1;
    // The box follows m_bCumulative; setChecked does not emit clicked, so this cannot call the
    // slot again.
    m_checkCumulative->setChecked(m_bCumulative != 0);
    ClearForRefill();
    if (m_bCumulative)
        FillCumulativeChart();
    else
        FillChart();
}

}  // namespace orbinal::views
