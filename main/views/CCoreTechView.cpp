/*
 * Reads a three-column query result into m_ppRows and shows it in the grid behind a running
 * number. Loading has to come before FillGrid, which takes its row count from m_nPatentCount and
 * indexes m_ppRows by it. The snapshot is built from the same rows while loading, so it does not
 * depend on the grid.
 */
#include "main/views/CCoreTechView.h"

#include "main/shell/CChartSnapshot.h"
#include "shared/COdbcQuery.h"
#include "main/shell/ShellDialogs.h"
#include "main/views/ViewTexts.h"
#include "platform/grid/FlexGrid.h"

namespace text = orbinal::views::text;

CCoreTechView::CCoreTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CGridView(context, nIndex,
                {QStringLiteral("CHT029"), orbinal::views::CReportPage::kPlain,
                 GridForm(QSize(364, 328), QStringLiteral("핵심특허분석"), QRect(7, 18, 350, 215), 245)},
                parent) {}

void CCoreTechView::LoadChartData() {
    m_ppRows.clear();
    {
        // The inner block ends the query's life before the snapshot is built; from there on only
        // m_ppRows is used.
        COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                         QString::fromLatin1(COdbcQuery::kPassword));
        if (query.Execute("select * from CHT029 order by rowid") != COdbcQuery::SQL_SUCCESS) {
            orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("VELT 2.1"));
        } else {
            // SQL_SUCCESS_WITH_INFO still delivers a row, so the loop goes on; any other code ends
            // it and the rows read so far stay.
            for (int rc = query.Fetch(); rc == COdbcQuery::SQL_SUCCESS || rc == COdbcQuery::SQL_SUCCESS_WITH_INFO;
                 rc = query.Fetch())
                m_ppRows.push_back({query.GetColumn(1), query.GetColumn(2), query.GetColumn(3)});
            query.ResetStatement();
        }
    }
    m_nPatentCount = int(m_ppRows.size());

    // One row more than the data, for the heads: 5 patents give 6 rows, and patent i goes to row i
    // + 1.
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nPatentCount + 1, 3);
    snapshot->m_ppCells[0] = {Text(text::kPatentNumber), Text(text::kCitationCount), Text(text::kCitingPatents)};
    for (int i = 0; i < m_nPatentCount; ++i) {
        const std::array<QString, 3>& row = m_ppRows[size_t(i)];
        snapshot->m_ppCells[size_t(i) + 1] = {row[0], row[1], row[2]};
    }
    KeepSnapshot(std::move(snapshot));
}

void CCoreTechView::FillGrid() {
    velt::grid::FlexGrid& grid = *m_grid;
    // Columns first: a new column count moves every row the grid holds.
    grid.setCols(4);
    // 5 patents give 6 rows; none gives 2, so one row is left beside the fixed one.
    grid.setRows(m_nPatentCount > 0 ? m_nPatentCount + 1 : 2);
    const int widths[4] = {700, 2000, 2000, 5000};
    for (int c = 0; c < 4; ++c) {
        grid.setColAlignment(c, velt::grid::flexAlignLeftBottom);
        grid.setColWidth(c, widths[c]);
    }
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.setScrollBars(velt::grid::flexScrollBarBoth);
    grid.setScrollTrack(true);
    const QString heads[4] = {Text(text::kNumber), Text(text::kPatentNumber), Text(text::kCitationCount),
                              Text(text::kCitingPatents)};
    for (int c = 0; c < 4; ++c) grid.setTextMatrix(0, c, heads[c].toStdString());
    // Row 0 and column 0 are taken by heads and numbers, so grid cell (i, c + 1) shows field c of
    // m_ppRows[i - 1].
    for (int i = 1; i <= m_nPatentCount; ++i) {
        const std::array<QString, 3>& row = m_ppRows[size_t(i) - 1];
        grid.setTextMatrix(i, 0, QString::asprintf("%d", i).toStdString());
        for (int c = 0; c < 3; ++c) grid.setTextMatrix(i, c + 1, row[size_t(c)].toStdString());
    }
}
