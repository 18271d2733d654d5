/*
 * Loads a grid of scores, patents by criteria, and draws it as a bar chart. LoadChartData collects
 * loose cells of row, column and text from saved evaluations or from the CHT100 table, then sorts
 * them into row heads, column heads and a dense score matrix, and keeps a snapshot of the result.
 * In both sources row 0 and column 0 carry the headings. FillChart draws from those members alone
 * and reads no data itself, so it needs LoadChartData to have run first.
 */
#include "main/views/CRightView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/shell/CChildFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/views/CRankingView.h"
#include "main/views/ViewContext.h"
#include "main/views/ViewTexts.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/ErrorSentence.h"
#include "platform/text/AsciiText.h"
#include "shared/COdbcQuery.h"
#include "shared/ValueChartCells.h"
#include "shared/ValueCriteria.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace chart = velt::chart;
namespace text = orbinal::views::text;

CRightView::CRightView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CChartFxView(context, nIndex,
                   {QStringLiteral("CHT100"), orbinal::views::CReportPage::kWithPicture,
                    orbinal::views::ChartForm(QSize(363, 313), QRect(7, 7, 349, 213), QRect(7, 222, 85, 8),
                                              QRect(7, 230, 349, 36), QRect(7, 270, 159, 9),
                                              QRect(187, 269, 160, 9), QRect(7, 279, 168, 27),
                                              QRect(185, 279, 168, 27))},
                   chart::ChartDesign{chart::ChartKind::Bar, false, {}, true, true}, parent) {}

namespace {

// The subjects of the value chart's evaluations, each once, in the chart's
// order.
QString ValueChartSubjects(const std::vector<QString>& rowHeads) {
    // Subjects keep the order in which they first appear, and heads that yield no subject are
    // passed over. Heads giving A, B, A and nothing result in "A, B".
    QStringList subjects;
    for (const QString& head : rowHeads) {
        const QString subject =
            QString::fromStdString(velt::value::subjectOfValueChartRowHead(head.toStdString()));
        if (!subject.isEmpty() && !subjects.contains(subject)) subjects << subject;
    }
    return subjects.join(QStringLiteral(", "));
}

}  // namespace

void CRightView::LoadChartData() {
    struct Cell {
        int row, col;
        QString val;
    };
    // Cells are gathered before anything is stored, because the size of the grid is known only
    // after the last one has been read.
    std::vector<Cell> cells;
    orbinal::views::ViewContext* frame = Context();
    // Without a frame the list is empty, which leads to the table below just like a request that
    // names no evaluations.
    const std::vector<std::int64_t> evaluations =
        frame ? frame->TakeValueChartEvaluations() : std::vector<std::int64_t>();
    if (!evaluations.empty()) {
        // The chart is read from the saved evaluations the value program
        // named, as it stores it where it can.
        try {
            velt::db::Connection db(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::ReadOnly);
            for (const velt::value::ValueChartCell& cell : velt::value::readSavedValueChart(db, evaluations)) {
                // The bounds are checked before the casts to int below, which would otherwise
                // change a larger number into a different position.
                if (cell.row < 0 || cell.col < 0 || cell.row > INT_MAX || cell.col > INT_MAX) continue;
                // A cell without a value is still kept: its position counts towards the grid's
                // size, and as a score it later reads as 0.
                const QString val = cell.val.isNull() || cell.val.isEmpty()
                                        ? QString()
                                        : QString::fromStdString(cell.val.toString());
                cells.push_back({int(cell.row), int(cell.col), val});
            }
        } catch (const std::exception& e) {
            // Reading can fail after some cells have arrived. Dropping them gives an empty chart
            // instead of a partial one, and CHT100 is not tried in its place, since it may hold a
            // different chart.
            cells.clear();
            qWarning("value chart: %s", e.what());
            orbinal::MessageBox(
                QStringLiteral("가치 차트를 읽지 못했습니다.\n") + QString::fromStdString(velt::db::koreanReason(e)),
                QStringLiteral("VELT 2.1"));
        }
    } else {
        COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                         QString::fromLatin1(COdbcQuery::kPassword));
        if (query.Execute("select * from CHT100") != COdbcQuery::SQL_SUCCESS) {
            orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("VELT 2.1"));
        } else {
            while (query.Fetch() == COdbcQuery::SQL_SUCCESS) {
                const int row = velt::text::parseLeadingInt(query.GetColumn(1).toStdString());
                const int col = velt::text::parseLeadingInt(query.GetColumn(2).toStdString());
                // Headings and scores are stored one place lower than their position, so (0, 0),
                // which is neither, would lead to index -1 below.
                if (row < 0 || col < 0 || (row == 0 && col == 0)) continue;
                cells.push_back({row, col, query.GetColumn(3)});
            }
            query.ResetStatement();
        }
    }
    // Positions start at 1, so the highest row and column seen are also the counts. Cells at (1,
    // 0), (0, 2) and (3, 2) make 3 rows by 2 columns; row 2, which had no cell, keeps an empty
    // head and zero scores.
    m_nRowCount = m_nColCount = 0;
    for (const Cell& cell : cells) {
        m_nRowCount = std::max(m_nRowCount, cell.row);
        m_nColCount = std::max(m_nColCount, cell.col);
    }
    // The three assign calls size the arrays for the indexing below and discard whatever an
    // earlier load left in them.
    m_pRowHeads.assign(size_t(m_nRowCount), QString());
    m_pColHeads.assign(size_t(m_nColCount), QString());
    m_ppValues.assign(size_t(m_nRowCount), std::vector<double>(size_t(m_nColCount), 0.0));
    // Column 0 holds a row's head, row 0 a column's head, and everything else is a score: "4.5" at
    // (2, 3) goes to m_ppValues[1][2]. Text that is not a number becomes 0, and if a position
    // occurs twice the later cell wins.
    for (const Cell& cell : cells) {
        if (cell.col == 0)
            m_pRowHeads[size_t(cell.row) - 1] = cell.val;
        else if (cell.row != 0)
            m_ppValues[size_t(cell.row) - 1][size_t(cell.col) - 1] = cell.val.trimmed().toDouble();
        else
            m_pColHeads[size_t(cell.col) - 1] = cell.val;
    }

    // One row and one column more than the scores, for the headings; the cell where they meet
    // belongs to neither and gets a space.
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(m_nRowCount + 1, m_nColCount + 1);
    snapshot->m_strTitle = Text(text::kValueChart);
    snapshot->m_ppCells[0][0] = QStringLiteral(" ");
    for (int j = 0; j < m_nColCount; ++j) snapshot->m_ppCells[0][size_t(j) + 1] = m_pColHeads[size_t(j)];
    // Scores are written from the parsed numbers, not from the text read, with six decimals: 4.5
    // appears as "4.500000" and a missing score as "0.000000".
    for (int i = 0; i < m_nRowCount; ++i) {
        snapshot->m_ppCells[size_t(i) + 1][0] = m_pRowHeads[size_t(i)];
        for (int j = 0; j < m_nColCount; ++j)
            snapshot->m_ppCells[size_t(i) + 1][size_t(j) + 1] = QString::asprintf("%f", m_ppValues[size_t(i)][size_t(j)]);
    }
    // Ownership passes on here, so the snapshot has to be complete before this call; the local
    // pointer is empty afterwards.
    KeepSnapshot(std::move(snapshot));
}

void CRightView::FillChart() {
    // The value chart has its own title, with the subjects it shows, and
    // starts without a review.
    // Its window is of those subjects, whatever subject the tree shows.
    const QString subjects = ValueChartSubjects(m_pRowHeads);
    setWindowTitle(subjects.isEmpty() ? Text(text::kValueChart)
                                      : Text(text::kValueChart) + QStringLiteral(" - ") + subjects);
    setProperty(kDrawnSubjectsProperty, subjects);
    if (auto* review = Control<QPlainTextEdit>(orbinal::views::kIdReview)) review->clear();
    // If either side is missing, both counts become 0: three patents without criteria open a 0 by
    // 0 chart, and the loops over values, labels and legends do not run.
    const int series = m_nColCount > 0 ? m_nRowCount : 0;
    const int points = m_nRowCount > 0 ? m_nColCount : 0;
    m_pChart->OpenValues(chart::kValuesKind, series, points);
    // Starts at 0 and is raised by the tallest score; the axis at the end uses it only when it
    // exceeds full marks. With full marks of 5, a top score of 4.2 leaves the axis at 5, while 6
    // extends it to 6.
    m_dMaxValue = 0;
    for (int i = 0; i < series; ++i)
        for (int j = 0; j < points; ++j) {
            const double score = m_ppValues[size_t(i)][size_t(j)];
            m_dMaxValue = std::max(m_dMaxValue, score);
            m_pChart->SetValue(i, j, score);
        }
    m_pChart->CloseValues(chart::kValuesKind);
    // Criteria label the points and patents name the series, matching the order of the indices
    // given to SetValue. Both loops use the reduced counts, so no label is set on an empty chart.
    for (int j = 0; j < points; ++j) m_pChart->SetPointLabel(j, m_pColHeads[size_t(j)]);
    for (int i = 0; i < series; ++i) m_pChart->SetSeriesLegend(i, m_pRowHeads[size_t(i)]);
    SetAxes({}, {});
    m_pChart->SetChartOption(50);
    m_pChart->SetTitleText(chart::kTopTitle, Text(text::kValueChart));
    m_pChart->SetTitleStyle(chart::kTopTitle, 272);
    m_pChart->SetTitleColor(chart::kTopTitle, 0);
    // The grades run to full marks: the axis ends there, so that a bar
    // reads against the whole scale and not against the tallest score.
    m_pChart->GetAxis(chart::kValueAxis).SetAxisMax(std::max<double>(velt::value::kFullScore, m_dMaxValue));
}
