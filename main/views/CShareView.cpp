#include "main/views/CShareView.h"

#include "main/views/ViewTexts.h"

#include <algorithm>

namespace orbinal::views {

namespace chart = velt::chart;

namespace {

// The share forms hold the controls of the other chart forms; the layout of
// the applicant ranking's form serves them all.
const CRankingView::Form kShareForm = {QSize(362, 293), QRect(6, 6, 349, 193), QRect(6, 202, 85, 8),
                                       QRect(6, 210, 349, 36), QRect(6, 250, 159, 9), QRect(186, 249, 160, 9),
                                       QRect(6, 259, 168, 27), QRect(184, 259, 168, 27)};

}  // namespace

CShareView::CShareView(ViewContext& context, int nIndex, const QString& chartId, const QString& storedTitle,
                       QWidget* parent)
    : CRankingView(context, nIndex, chartId, kShareForm, chart::ChartDesign{chart::ChartKind::Pie, false, storedTitle},
                   parent) {}

void CShareView::FillChart() {
    const int points = int(m_pCounts.size());
    m_pChart->OpenValues(chart::kValuesKind, points > 0 ? 1 : 0, points);
    m_dMaxValue = 0;
    for (int i = 0; i < points; ++i) {
        m_dMaxValue = std::max(m_dMaxValue, double(m_pCounts[size_t(i)]));
        m_pChart->SetValue(0, i, m_pCounts[size_t(i)]);
    }
    m_pChart->CloseValues(chart::kValuesKind);
    for (int i = 0; i < points; ++i) m_pChart->SetPointLabel(i, m_pItemTexts[size_t(i)]);
    m_pChart->SetIndexedOption(4, 25);
    m_pChart->SetIndexedOption(14, 25);
    if (points > 0) m_pChart->SetSeriesLegend(0, Text(text::kCount));
    SetAxes({}, {});  // style only: a pie's axes carry no titles
    SetChartTitle();
    chart::ChartAxis value = m_pChart->GetAxis(chart::kValueAxis);
    value.SetAxisMax(m_dMaxValue + 5);
    value.SetAxisOption(0);
}

}  // namespace orbinal::views
