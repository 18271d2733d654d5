/*
 * Shows the rows of CHT042 as a bar chart with one value per row. LoadChartData reads a name and a
 * count text per row into m_ppRows and keeps a snapshot of the same texts under a heading row.
 * FillChart then turns the counts into numbers, plots them and sets the scale. The two share
 * m_ppRows and m_nRows, so loading has to come before filling.
 */
#include "main/views/CContacProView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/views/CRankingView.h"
#include "main/views/ViewTexts.h"
#include "shared/COdbcQuery.h"

#include <algorithm>

namespace chart = velt::chart;
namespace text = orbinal::views::text;

namespace {

// Form 226: the chart and the review box wider than in the other forms; the
// three labels stand above their boxes as in every chart form, but keep the
// form's own texts.
orbinal::views::FormLayout ConflictForm() {
    orbinal::views::FormLayout form;
    // The parts stack within the height of 293: the chart ends at 199, the review box runs from
    // 210 to 246, and the filter and condition boxes from 259 to 286.
    form.size = QSize(393, 293);
    form.area = QRect(6, 6, 380, 193);
    form.reviewLabel = QRect(6, 201, 85, 8);
    form.review = QRect(6, 210, 380, 36);
    form.filterLabel = QRect(6, 250, 159, 9);
    form.conditionLabel = QRect(194, 250, 160, 9);
    form.filter = QRect(6, 259, 183, 27);
    form.condition = QRect(194, 259, 185, 27);
    form.fixedReviewLabel = QStringLiteral("검토의견:");
    form.fixedFilterLabel = QStringLiteral("필터링");
    form.fixedConditionLabel = QStringLiteral("조건식");
    return form;
}

}  // namespace

CContacProView::CContacProView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CChartFxView(context, nIndex, {QStringLiteral("CHT042"), orbinal::views::CReportPage::kWithPicture, ConflictForm()},
                   chart::ChartDesign{chart::ChartKind::Bar, false, QStringLiteral("저촉가능성 예측 - 기술 구성 요소")},
                   parent) {}

void CContacProView::LoadChartData() {
    // Without this a second load would append to the rows of the first.
    m_ppRows.clear();
    {
        // The enclosing block ends the query's lifetime before the snapshot is built.
        COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                         QString::fromLatin1(COdbcQuery::kPassword));
        // A failed query leaves no rows, yet the code after the block still runs and keeps a
        // snapshot with the headings alone.
        if (query.Execute("select * from CHT042 order by rowid") != COdbcQuery::SQL_SUCCESS) {
            orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("VELT 2.1"));
        } else {
            while (query.Fetch() == COdbcQuery::SQL_SUCCESS)
                m_ppRows.push_back({query.GetColumn(1), query.GetColumn(2)});
            query.ResetStatement();
        }
    }
    m_nRows = int(m_ppRows.size());

    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nRows + 1, 2);
    snapshot->m_ppCells[0] = {Text(text::kTechComponent), Text(text::kCount)};
    for (int i = 0; i < m_nRows; ++i) snapshot->m_ppCells[size_t(i) + 1] = {m_ppRows[size_t(i)][0], m_ppRows[size_t(i)][1]};
    KeepSnapshot(std::move(snapshot));
}

void CContacProView::FillChart() {
    // With no rows the chart is opened with 0 series, and the series legend below is skipped for
    // the same reason.
    m_pChart->OpenValues(chart::kValuesKind, m_nRows > 0 ? 1 : 0, m_nRows);
    // Starting again from 0 stops the maximum of an earlier fill from setting the scale.
    m_dMaxValue = 0;
    for (int i = 0; i < m_nRows; ++i) {
        const int count = CountOf(m_ppRows[size_t(i)][1]);
        m_dMaxValue = std::max(m_dMaxValue, double(count));
        m_pChart->SetValue(0, i, count);
    }
    m_pChart->CloseValues(chart::kValuesKind);
    for (int i = 0; i < m_nRows; ++i) m_pChart->SetPointLabel(i, m_ppRows[size_t(i)][0]);
    if (m_nRows > 0) m_pChart->SetSeriesLegend(0, Text(text::kCount));
    // The value axis carries "기술구성요소", the category axis "건수".
    SetAxes(Text(text::kTechComponent), Text(text::kCount));
    chart::ChartAxis value = m_pChart->GetAxis(chart::kValueAxis);
    value.SetAxisOption(0);
    // Leaves room above the tallest bar: counts of 3, 12 and 7 give a top of 17, and no rows give
    // 5.
    value.SetAxisMax(m_dMaxValue + 5);
}
