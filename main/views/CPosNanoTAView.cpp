/*
 * Turns the CHT009 recordset into a bar chart of detailed technologies. LoadChartData reads and
 * sorts the rows, derives the bars from them, spreads the counts over a bar-by-row matrix and
 * keeps a snapshot of it. FillChart draws from the members left behind by that step, so it has to
 * run after it.
 */
#include "main/views/CPosNanoTAView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CRankingView.h"
#include "main/views/ViewContext.h"
#include "main/views/ViewTexts.h"

#include <algorithm>

namespace chart = velt::chart;
namespace text = orbinal::views::text;

CPosNanoTAView::CPosNanoTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CChartFxView(context, nIndex,
                   {QStringLiteral("CHT009"), orbinal::views::CReportPage::kWithPicture,
                    orbinal::views::ChartForm(QSize(362, 293), QRect(6, 6, 349, 193), QRect(6, 202, 85, 8),
                                              QRect(6, 210, 349, 36), QRect(6, 250, 159, 9),
                                              QRect(186, 249, 160, 9), QRect(6, 259, 168, 27),
                                              QRect(184, 259, 168, 27))},
                   chart::ChartDesign{chart::ChartKind::Bar, true, QStringLiteral("세부기술 점유율 분석")}, parent) {}

bool CPosNanoTAView::ReadRows(std::vector<Row>& rows) {
    rows.clear();
    orbinal::views::ViewContext* frame = Context();
    // A missing frame, or a set of another type, gives null and counts as an empty table: no
    // message appears.
    auto* set = frame ? dynamic_cast<CDetailedTechnologySet*>(frame->ChartSet(Index())) : nullptr;
    if (!set) return true;
    try {
        // A set that is already open may stand at its end after an earlier reading, so it is
        // rewound.
        if (set->IsOpen())
            set->MoveFirst();
        else
            set->Open();
        for (; !set->IsEOF(); set->MoveNext()) rows.push_back({set->m_main, set->m_sub, set->m_num});
    } catch (const velt::db::DbError& e) {
        // Drops the rows read before the failure, so that no partial chart is drawn.
        rows.clear();
        qWarning("chart rows of CHT009: %s", e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
        return false;
    }
    // The stable sort keeps the reading order among rows of one Main, which fixes the order of
    // their series.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.main.toUtf8() < b.main.toUtf8(); });
    return true;
}

// Needs sorted rows, because a value is compared with its predecessor alone: A, A, B gives A, B,
// but A, B, A would give A twice.
void CPosNanoTAView::LoadMainList(const std::vector<Row>& rows) {
    m_pMainNames.clear();
    QString previous;  // an empty Main starts no bar
    for (const Row& row : rows) {
        if (row.main.toUtf8() != previous.toUtf8()) {
            previous = row.main;
            m_pMainNames.push_back(row.main);
        }
    }
    m_nMains = int(m_pMainNames.size());
}

void CPosNanoTAView::LoadChartData() {
    std::vector<Row> rows;
    // The result can be ignored: after a failure the rows are empty, and the steps below yield no
    // bars and no series.
    ReadRows(rows);
    LoadMainList(rows);
    m_nRows = int(rows.size());
    m_pSubNames.clear();
    for (const Row& row : rows) m_pSubNames.push_back(row.sub);
    // Rows (A, x, 3), (A, y, 5), (B, x, 2) give A = {3, 5, 0} and B = {0, 0, 2}.
    m_ppCounts.assign(size_t(m_nMains), std::vector<int>(size_t(m_nRows), 0));
    for (int i = 0; i < m_nMains; ++i) {
        const QByteArray main = m_pMainNames[size_t(i)].toUtf8();
        for (int j = 0; j < m_nRows; ++j)
            if (rows[size_t(j)].main.toUtf8() == main) m_ppCounts[size_t(i)][size_t(j)] = int(rows[size_t(j)].num);
    }

    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nMains + 1, m_nRows + 1);
    snapshot->m_strTitle = ChartName();  // without the subject, unlike the other views
    for (int j = 0; j < m_nRows; ++j) snapshot->m_ppCells[0][size_t(j) + 1] = m_pSubNames[size_t(j)];
    for (int i = 0; i < m_nMains; ++i) {
        snapshot->m_ppCells[size_t(i) + 1][0] = m_pMainNames[size_t(i)];
        for (int j = 0; j < m_nRows; ++j)
            snapshot->m_ppCells[size_t(i) + 1][size_t(j) + 1] = QString::asprintf("%d", m_ppCounts[size_t(i)][size_t(j)]);
    }
    KeepSnapshot(std::move(snapshot));
}

void CPosNanoTAView::FillChart() {
    // Series come first here, so the indexes are the reverse of m_ppCounts, which has the bar
    // first.
    m_pChart->OpenValues(chart::kValuesKind, m_nRows, m_nMains);
    for (int i = 0; i < m_nMains; ++i)
        for (int j = 0; j < m_nRows; ++j) m_pChart->SetValue(j, i, m_ppCounts[size_t(i)][size_t(j)]);
    m_pChart->CloseValues(chart::kValuesKind);
    for (int i = 0; i < m_nMains; ++i) m_pChart->SetPointLabel(i, m_pMainNames[size_t(i)]);
    for (int j = 0; j < m_nRows; ++j) m_pChart->SetSeriesLegend(j, m_pSubNames[size_t(j)]);
    SetAxes(QStringLiteral("%"), Text(text::kTechnology));
    SetChartTitle();
    m_pChart->GetAxis(chart::kValueAxis).SetAxisMax(100);
}
