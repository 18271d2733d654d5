#include "main/views/CBubbleMatrixView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/ChartDrawing.h"

#include <QHash>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orbinal::views {

FormLayout BubbleMatrixForm(const QString& caption, QSize size, int areaLeft, int areaWidth, int listWidth,
                            int lowerShift) {
    FormLayout f;
    f.size = size;
    f.caption = caption;
    f.captionRect = QRect(7, 7, 349, 9);
    f.area = QRect(areaLeft, 20, areaWidth, 182);
    f.list = QRect(areaLeft, 208, listWidth, 39);
    f.review = QRect(7, 260 + lowerShift, 349, 36);
    f.reviewLabel = QRect(7, 252 + lowerShift, 85, 8);
    f.filterLabel = QRect(7, 300 + lowerShift, 159, 9);
    f.conditionLabel = QRect(187, 299 + lowerShift, 160, 9);
    f.filter = QRect(7, 309 + lowerShift, 168, 27);
    f.condition = QRect(185, 309 + lowerShift, 168, 27);
    return f;
}

CBubbleMatrixView::CBubbleMatrixView(ViewContext& context, int nIndex, Kind kind, FormLayout form, QWidget* parent)
    : CChartFormView(context, nIndex, {kind.chartId, CReportPage::kWithPicture, std::move(form)}, parent),
      m_kind(std::move(kind)) {
    m_wndChartArea = new ChartAreaWidget([this](ChartDrawing& d) { DrawChart(d, m_matrix); });
    Place(m_wndChartArea, Spec().form.area, kIdChartArea);
    SetChartArea(m_wndChartArea);
    m_listData = NewDataList();
    Place(m_listData, Spec().form.list, kIdDataList);
    // A larger window gives the drawing its room; the list moves down under it.
    GrowWithWindow(m_wndChartArea);
}

void CBubbleMatrixView::LoadCells(const ChartCells& cells, Matrix& m) {
    m = Matrix();
    // A table without data cells leaves nothing to list or draw.
    if (cells.maxRow < 1 || cells.maxCol < 1) return;
    const size_t cols = size_t(cells.maxCol) + 1;
    std::vector<int> grid((size_t(cells.maxRow) + 1) * cols, -1);
    for (size_t i = 0; i < cells.cells.size(); ++i)
        grid[size_t(cells.cells[i].row) * cols + size_t(cells.cells[i].col)] = int(i);
    const auto text = [&](size_t r, size_t c) {
        const int i = grid[r * cols + c];
        return i < 0 ? QString() : cells.cells[size_t(i)].val;
    };
    const size_t count = size_t(cells.maxRow) * size_t(cells.maxCol);
    m.cellColHead.reserve(count);
    m.cellRowHead.reserve(count);
    m.cellValue.reserve(count);
    for (size_t r = 1; r <= size_t(cells.maxRow); ++r) {
        const QString rowHead = text(r, 0);
        for (size_t c = 1; c < cols; ++c) {
            m.cellColHead.push_back(text(0, c));
            m.cellRowHead.push_back(rowHead);
            m.cellValue.push_back(LeadingInt(text(r, c)));
            m.maxValue = std::max(m.maxValue, m.cellValue.back());
        }
    }
}

namespace {

std::vector<QString> DistinctHeads(const std::vector<QString>& texts) {
    std::vector<QString> heads;
    QHash<QString, int> seen;
    for (const QString& t : texts)
        if (!seen.contains(t)) {
            seen.insert(t, int(heads.size()));
            heads.push_back(t);
        }
    return heads;
}

QHash<QString, int> PlacesOf(const std::vector<QString>& heads) {
    QHash<QString, int> places;
    for (size_t i = 0; i < heads.size(); ++i) places.insert(heads[i], int(i));
    return places;
}

}  // namespace

void CBubbleMatrixView::BuildHeads(Matrix& m) {
    m.colHeads = DistinctHeads(m.cellColHead);
    m.rowHeads = DistinctHeads(m.cellRowHead);
}

void CBubbleMatrixView::BuildMatrix(Matrix& m) {
    m.counts.assign(m.colHeads.size(), std::vector<int>(m.rowHeads.size(), 0));
    const QHash<QString, int> cols = PlacesOf(m.colHeads), rows = PlacesOf(m.rowHeads);
    for (size_t k = 0; k < m.cellValue.size(); ++k)
        m.counts[size_t(cols.value(m.cellColHead[k]))][size_t(rows.value(m.cellRowHead[k]))] = m.cellValue[k];
}

void CBubbleMatrixView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    LoadCells(cells, m_matrix);
    BuildHeads(m_matrix);
    BuildMatrix(m_matrix);
    auto snapshot = NewSnapshot(std::max(cells.maxRow, 0) + 1, std::max(cells.maxCol, 0) + 1);
    PutCells(*snapshot, cells);
    snapshot->m_ppCells[0][0].clear();
    KeepSnapshot(std::move(snapshot));
}

void CBubbleMatrixView::FillView() {
    QStringList captions;
    for (int position : m_kind.captions) captions << Text(position);
    const Matrix& m = m_matrix;
    FillDataList(m_listData, captions, int(m.cellValue.size()), [&m](int row, int column) {
        const size_t k = size_t(row);
        if (column == 0) return m.cellColHead[k];
        if (column == 1) return m.cellRowHead[k];
        return QString::number(m.cellValue[k]);
    });
    m_wndChartArea->Refresh();  // drawn from the data just read
}

namespace {

// Which texts of a dense matrix find room. Where the lines stand farther
// apart than a text needs, every head and every count is written, zeros
// included. Where they do not: the heads up the side stand in staggered
// columns left of the axis (FitSideHeads), a head along the bottom is cut at
// a whole character and ended with "…" where it would run into the next
// one, and the counts are kept by size: largest first, each where it covers
// no count written before it, no larger count left out (a count beside a
// larger blank one would read as the larger's) and no mark of another cell
// that holds patents (a count is written only where every cell it reaches
// shows its own count or its mark), and a 0 is left out.
struct BubbleTexts {
    std::vector<QString> rowHead;          // by row head, as written
    std::vector<std::vector<bool>> count;  // [column head][row head]
};

// `markRadius[a][b]`: the logical radius of the disc a cell holding patents
// shows when its count is not written (0 for an empty cell).
BubbleTexts FitTexts(const ChartDrawing& d, const CBubbleMatrixView::Matrix& m, const std::vector<int>& posX,
                     const std::vector<int>& posY, const ChartFont& countFont,
                     const std::vector<std::vector<int>>& markRadius) {
    const LogicalMapping& map = d.Mapping();
    const size_t nRows = m.rowHeads.size(), nCols = m.colHeads.size();
    BubbleTexts t;
    const QFontMetrics plain = d.TextMetrics({});

    // Along the bottom: each text starts 8 left of its line and may run up
    // to where the next one starts (the last to the area's edge).
    t.rowHead.resize(nRows);
    for (size_t j = 0; j < nRows; ++j) {
        const int start = map.ToDevice(QPoint(posX[j] - 8, -3)).x();
        const int next = j + 1 < nRows ? map.ToDevice(QPoint(posX[j + 1] - 8, -3)).x() : d.Size().width();
        const QString& head = m.rowHeads[j];
        const int room = next - start - 2;
        t.rowHead[j] = plain.horizontalAdvance(head) <= room ? head : plain.elidedText(head, Qt::ElideRight, room);
    }

    // The counts: a box top-centred 5 above each crossing.
    const QFontMetrics numbers = d.TextMetrics(countFont);
    const auto box = [&](size_t a, size_t b) {
        const QPoint at = map.ToDevice(QPoint(posX[b], posY[a] + 5));
        const int width = numbers.horizontalAdvance(QString::number(m.counts[a][b]));
        return QRect(at.x() - width / 2, at.y(), width, numbers.height());
    };
    const auto markBox = [&](size_t a, size_t b) {
        const int r = markRadius[a][b];
        return EllipseBox(map, QPoint(posX[b] - r, posY[a] + r), QPoint(posX[b] + r, posY[a] - r));
    };
    t.count.assign(nCols, std::vector<bool>(nRows, true));
    bool crowded = false;
    for (size_t a = 0; a < nCols && !crowded; ++a)
        for (size_t b = 0; b < nRows && !crowded; ++b) {
            const QRect r = box(a, b);
            if (b + 1 < nRows && r.intersects(box(a, b + 1))) crowded = true;
            if (a + 1 < nCols && r.intersects(box(a + 1, b))) crowded = true;
        }
    if (!crowded) return t;

    std::vector<std::pair<size_t, size_t>> order;
    for (size_t a = 0; a < nCols; ++a)
        for (size_t b = 0; b < nRows; ++b)
            if (m.counts[a][b] != 0) order.emplace_back(a, b);
    std::stable_sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
        return m.counts[x.first][x.second] > m.counts[y.first][y.second];
    });
    // A box reaches only the crossings within as many lines as it and a
    // mark are tall or wide (lines closer than a pixel count as one pixel
    // apart).
    const int rowGap = std::max(1, std::abs(map.ToDevice(QPoint(posX.size() > 1 ? posX[1] : posX[0], 0)).x() -
                                            map.ToDevice(QPoint(posX[0], 0)).x()));
    const int colGap = std::max(1, std::abs(map.ToDevice(QPoint(0, posY.size() > 1 ? posY[0] : 0)).y() -
                                            map.ToDevice(QPoint(0, posY.size() > 1 ? posY[1] : 0)).y()));
    int widest = 0, markSide = 0;
    for (const auto& [a, b] : order) {
        widest = std::max(widest, box(a, b).width());
        const QRect mark = markBox(a, b);
        markSide = std::max({markSide, mark.width(), mark.height()});
    }
    const size_t spanB = std::min(nRows, size_t((widest + markSide) / rowGap + 1));
    const size_t spanA = std::min(nCols, size_t((numbers.height() + markSide) / colGap + 1));
    for (auto& column : t.count) std::fill(column.begin(), column.end(), false);
    for (const auto& [a, b] : order) {
        const QRect r = box(a, b);
        const int v = m.counts[a][b];
        bool free = true;
        for (size_t i = a >= spanA ? a - spanA : 0; free && i <= std::min(nCols - 1, a + spanA); ++i)
            for (size_t j = b >= spanB ? b - spanB : 0; free && j <= std::min(nRows - 1, b + spanB); ++j) {
                if ((i == a && j == b) || m.counts[i][j] == 0) continue;
                if (t.count[i][j]) {
                    free = !r.intersects(box(i, j));
                } else {
                    // Left out (or not weighed yet, being smaller): its
                    // mark shows that it holds patents, and a larger one's
                    // place would lend this count to it.
                    free = !r.intersects(markBox(i, j)) && !(m.counts[i][j] > v && r.intersects(box(i, j)));
                }
            }
        t.count[a][b] = free;
    }
    return t;
}

}  // namespace

void CBubbleMatrixView::DrawChart(ChartDrawing& d, const Matrix& m, std::vector<int>* rowHeadPosX,
                                  std::vector<int>* colHeadPosY) {
    const int width = d.Size().width(), height = d.Size().height();
    const int top = 8;
    d.FrameDevice(0, top, width, height);
    d.SetMapping(QSize(350, 180), QSize(width - 60, top - height + 30), QPoint(60, height - 30));
    // Without data cells the area stays empty.
    if (m.cellValue.empty()) return;

    const long long nRows = (long long)m.rowHeads.size(), nCols = (long long)m.colHeads.size();
    const int w = int(345 / (nRows + 1)), h = int(170 / (nCols + 1));
    const int xEnd = 345 - w / 2, yEnd = 170 - h / 2;

    std::vector<int> posX(static_cast<size_t>(nRows)), posY(static_cast<size_t>(nCols));
    for (long long j = 0; j < nRows; ++j) posX[size_t(j)] = TruncToInt(double(w) * double(j + 1));
    for (long long i = 0; i < nCols; ++i) posY[size_t(nCols - 1 - i)] = TruncToInt(double(h) * double(i + 1));
    // The heads up the side, in staggered columns where the lines stand
    // closer than a line of text; the room left of the axis widens for them.
    std::vector<int> headY(posY.size());
    for (size_t i = 0; i < posY.size(); ++i) headY[i] = d.Mapping().ToDevice(QPoint(0, posY[i])).y();
    const SideHeads heads = FitSideHeads(d.TextMetrics({}), m.colHeads, headY, width, 60);
    if (heads.margin != 60)
        d.SetMapping(QSize(350, 180), QSize(width - heads.margin, top - height + 30), QPoint(heads.margin, height - 30));
    const ChartFont countFont{QStringLiteral("Arial"), 10, true};
    const int base = w < h ? w / 2 : h / 2;
    // The mark's radius in the drawing's units: the smallest whose circle
    // spans four pixels each way (a circle is painted round, at the
    // smaller of its two sides).
    const auto spans = [&](int units) {
        const QPoint o = d.Mapping().ToDevice(QPoint(0, 0)), p = d.Mapping().ToDevice(QPoint(units, units));
        return std::abs(p.x() - o.x()) >= 4 && std::abs(p.y() - o.y()) >= 4;
    };
    int mark = 1;
    while (mark < 100 && !spans(2 * mark)) ++mark;
    // Each disc's radius by its count (none while every count is 0). Where
    // the lines stand so close that the disc of a count left unwritten
    // shrinks below the mark, the mark a few pixels across still shows that
    // the cell holds patents: the list under the chart gives its count.
    std::vector<std::vector<int>> radius(size_t(nCols), std::vector<int>(size_t(nRows), 0));
    std::vector<std::vector<int>> markRadius = radius;
    if (m.maxValue > 0)
        for (size_t a = 0; a < size_t(nCols); ++a)
            for (size_t b = 0; b < size_t(nRows); ++b) {
                const int v = m.counts[a][b];
                radius[a][b] = TruncToInt(double(base) / double(m.maxValue) * double(v));
                if (v > 0) markRadius[a][b] = std::max(radius[a][b], mark);
            }
    const BubbleTexts texts = FitTexts(d, m, posX, posY, countFont, markRadius);

    d.SetPen(QColor(0, 0, 255), 0, Qt::DotLine);
    d.SetTextOpaque(false);
    for (long long j = 0; j < nRows; ++j) {
        const int x = posX[size_t(j)];
        d.Line(QPoint(x, 0), QPoint(x, yEnd));
        if (!texts.rowHead[size_t(j)].isEmpty()) d.Text(QPoint(x - 8, -3), texts.rowHead[size_t(j)]);
    }
    for (long long i = 0; i < nCols; ++i) {
        const size_t head = size_t(nCols - 1 - i);
        const int y = posY[head];
        d.Line(QPoint(0, y), QPoint(xEnd, y));
        if (heads.column[head] >= 0) d.Text(QPoint(d.Mapping().ToLogicalX(heads.Left(head)), y + 4), heads.text[head]);
    }
    d.SetPen(Qt::black, 0);

    d.SetBrush(QColor(255, 255, 0));
    d.SetTextColor(QColor(255, 10, 0));
    d.SetTextCentred(true);
    d.SetFont(countFont);
    // Every disc first, then the counts: a disc never covers a count
    // written beside it.
    if (m.maxValue > 0)
        for (size_t a = 0; a < size_t(nCols); ++a)
            for (size_t b = 0; b < size_t(nRows); ++b) {
                const int x = posX[b], y = posY[a];
                const int r = texts.count[a][b] ? radius[a][b] : markRadius[a][b];
                d.Ellipse(QPoint(x - r, y + r), QPoint(x + r, y - r));
            }
    for (size_t a = 0; a < size_t(nCols); ++a)
        for (size_t b = 0; b < size_t(nRows); ++b)
            if (texts.count[a][b]) d.Text(QPoint(posX[b], posY[a] + 5), QString::number(m.counts[a][b]));
    d.SetTextColor(Qt::black);
    d.SetTextCentred(false);
    d.SetFont({});
    d.SetBrush(QColor(Qt::white));

    d.Line(QPoint(0, 0), QPoint(0, yEnd + 10));
    d.Line(QPoint(0, 0), QPoint(xEnd + 10, 0));
    if (rowHeadPosX) *rowHeadPosX = posX;
    if (colHeadPosY) *colHeadPosY = posY;
}

}  // namespace orbinal::views
