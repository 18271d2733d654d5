/*
 * Draws a two-axis count table as a radar chart that can be turned round. LoadChartData splits the
 * cells into heads and counts and stores the counts twice, once by row and once by column.
 * FillChart and FillChartSwapped pass one of these arrays with the matching heads to Draw, and
 * OnSwapAxes alternates between the two.
 */
#include "main/views/CRadarView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/CRankingView.h"

#include <QPushButton>

#include <algorithm>

namespace orbinal::views {

namespace chart = velt::chart;

CRadarView::CRadarView(ViewContext& context, int nIndex, const QString& chartId, QSize formSize, QWidget* parent)
    : CChartFxView(context, nIndex,
                   {chartId, CReportPage::kWithPicture,
                    ChartForm(formSize, QRect(7, 27, 347, 193), QRect(7, 224, 85, 8), QRect(7, 232, 347, 36),
                              QRect(7, 271, 159, 9), QRect(187, 271, 160, 9), QRect(7, 280, 168, 27),
                              QRect(185, 280, 168, 27))},
                   chart::ChartDesign{chart::ChartKind::Radar, false, {}}, parent) {
    m_buttonSwap = new QPushButton(QStringLiteral("Swapping"));
    Place(m_buttonSwap, QRect(7, 8, 347, 14), 1002);
    connect(m_buttonSwap, &QPushButton::clicked, this, &CRadarView::OnSwapAxes);
}

void CRadarView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    // The lower bound of 0 keeps a negative maximum from turning into a huge size_t in the
    // assignments below.
    m_nColCount = std::max(0, cells.maxCol);
    m_nRowCount = std::max(0, cells.maxRow);
    m_pRowHeads.assign(size_t(m_nRowCount), QString());
    m_pColHeads.assign(size_t(m_nColCount), QString());
    m_ppValues.assign(size_t(m_nRowCount), std::vector<int>(size_t(m_nColCount), 0));
    m_ppValuesByCol.assign(size_t(m_nColCount), std::vector<int>(size_t(m_nRowCount), 0));
    // Row 0 and column 0 hold the heads, so counts move down by one: cell (2, 3) lands in
    // m_ppValues[1][2] and m_ppValuesByCol[2][1].
    for (const ChartCells::Cell& cell : cells.cells) {
        // The corner belongs to neither head list; without this skip its index would be 0 - 1,
        // outside the vector.
        if (cell.row == 0 && cell.col == 0) continue;
        if (cell.col == 0) {
            m_pRowHeads[size_t(cell.row) - 1] = cell.val;
        } else if (cell.row == 0) {
            m_pColHeads[size_t(cell.col) - 1] = cell.val;
        } else {
            const int count = CountOf(cell.val);
            m_ppValues[size_t(cell.row) - 1][size_t(cell.col) - 1] = count;
            m_ppValuesByCol[size_t(cell.col) - 1][size_t(cell.row) - 1] = count;
        }
    }
    // At least one cell is needed even for an empty table, because the corner is cleared below.
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(std::max(1, cells.maxRow + 1), std::max(1, cells.maxCol + 1));
    PutCells(*snapshot, cells);
    snapshot->m_ppCells[0][0].clear();
    KeepSnapshot(std::move(snapshot));
}

void CRadarView::Draw(const std::vector<std::vector<int>>& values, const std::vector<QString>& legends,
                      const std::vector<QString>& labels, double headroom) {
    // If either axis has no entries, both sizes become 0, so the chart never gets series without
    // points or points without series.
    const int series = labels.empty() ? 0 : int(legends.size());
    const int points = legends.empty() ? 0 : int(labels.size());
    m_pChart->OpenValues(chart::kValuesKind, series, points);
    m_dMaxValue = 0;
    for (int i = 0; i < series; ++i) {
        for (int j = 0; j < points; ++j) {
            const int count = values[size_t(i)][size_t(j)];
            m_dMaxValue = std::max(m_dMaxValue, double(count));
            m_pChart->SetValue(i, j, count);
        }
    }
    m_pChart->CloseValues(chart::kValuesKind);
    for (int j = 0; j < points; ++j) m_pChart->SetPointLabel(j, labels[size_t(j)]);
    for (int i = 0; i < series; ++i) m_pChart->SetSeriesLegend(i, legends[size_t(i)]);
    SetAxes({}, {});  // the radar's axes carry no titles
    SetChartTitle();
    // The maximum is known only after the loops. The headroom also keeps the scale above zero when
    // all counts are 0.
    m_pChart->GetAxis(chart::kValueAxis).SetAxisMax(m_dMaxValue + headroom);
}

void CRadarView::FillChart() {
    Draw(m_ppValues, m_pRowHeads, m_pColHeads, 1);
    m_pChart->GetAxis(chart::kValueAxis).SetAxisOption(0);
    m_pChart->GetAxis(chart::kCategoryAxis).SetAxisOption(0);
}

void CRadarView::FillChartSwapped() {
    Draw(m_ppValuesByCol, m_pColHeads, m_pRowHeads, 5);
}

void CRadarView::OnSwapAxes() {
    // The old drawing is cleared before the refill, which takes its counts from memory and does
    // not read the table again.
    ClearForRefill();
    if (m_bNextSwapped)
        FillChartSwapped();
    else
        FillChart();
    m_bNextSwapped = !m_bNextSwapped;
}

}  // namespace orbinal::views
