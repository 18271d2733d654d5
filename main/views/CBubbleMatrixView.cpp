#include "main/views/CBubbleMatrixView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/ChartDrawing.h"

#include <QHash>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <optional>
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
// one, and the counts are placed largest first: the largest of each
// vertical line (each head along the bottom), then the others; a 0 is left
// out. A count stands on its crossing where it covers no mark of another
// cell that holds patents, no count written before it and no larger count
// left out (a count beside a larger blank one would read as the larger's).
// Where its crossing has no such room, it stands beside its own mark (which
// is drawn): its figures' middle on its horizontal line, in the room
// between two vertical lines (marks sit only on the lines), joined to the
// mark by a short line in the counts' colour. There it keeps a few pixels
// from every other mark and count, stays short of the next vertical line,
// and stands nearer its own mark than any mark of that line level with it,
// so that it reads as its own mark's and never as a count on that line; it
// is not written where the marks its text stands beside on its own line
// hold a larger count left out. Of the two sides the one is taken that
// keeps fewer counts still to come from a crossing where they would stand,
// right where both keep as many. Counts level with each other keep a
// figure's width apart (side by side they read as one number). A cell whose
// count finds no place shows its mark; the list under the chart gives every
// count.
struct BesideCount {
    size_t a = 0, b = 0;  // the cell: [column head][row head]
    QPoint at;            // the text's top-left (logical)
    QPoint from, to;      // the line joining it to its mark (logical)
};

struct BubbleTexts {
    std::vector<QString> rowHead;          // by row head, as written
    std::vector<std::vector<bool>> count;  // [column head][row head]: written on its crossing
    std::vector<BesideCount> beside;       // written beside its mark
};

// The smallest logical x painted at or right of the device x, and the
// largest painted at or left of it.
int LogicalXFrom(const LogicalMapping& map, int deviceX) {
    int x = map.ToLogicalX(deviceX);
    while (map.ToDevice(QPoint(x, 0)).x() < deviceX) ++x;
    while (map.ToDevice(QPoint(x - 1, 0)).x() >= deviceX) --x;
    return x;
}

int LogicalXUpTo(const LogicalMapping& map, int deviceX) {
    int x = map.ToLogicalX(deviceX);
    while (map.ToDevice(QPoint(x, 0)).x() > deviceX) --x;
    while (map.ToDevice(QPoint(x + 1, 0)).x() <= deviceX) ++x;
    return x;
}

// `markRadius[a][b]`: the logical radius of the disc a cell holding patents
// shows when its count is not written on its crossing (0 for an empty cell).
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
    // The largest count of each vertical line first (an analyst reads each
    // head along the bottom by its largest cell), then the others, each
    // group largest first.
    std::vector<size_t> largestOf(nRows, nCols);
    for (const auto& [a, b] : order)
        if (largestOf[b] == nCols || m.counts[a][b] > m.counts[largestOf[b]][b]) largestOf[b] = a;
    std::stable_sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
        const bool xFirst = largestOf[x.second] == x.first, yFirst = largestOf[y.second] == y.first;
        if (xFirst != yFirst) return xFirst;
        return m.counts[x.first][x.second] > m.counts[y.first][y.second];
    });

    // The lines in pixels (both ascending), each cell's mark, and what each
    // written count takes: its text, or beside its mark its text and its
    // joining line.
    std::vector<int> lineX(nRows), lineY(nCols);
    for (size_t j = 0; j < nRows; ++j) lineX[j] = map.ToDevice(QPoint(posX[j], 0)).x();
    for (size_t i = 0; i < nCols; ++i) lineY[i] = map.ToDevice(QPoint(0, posY[i])).y();
    std::vector<std::vector<QRect>> mark(nCols, std::vector<QRect>(nRows));
    std::vector<std::vector<QRect>> taken(nCols, std::vector<QRect>(nRows));
    int markSide = 0, widest = 0;
    for (const auto& [a, b] : order) {
        const int r = markRadius[a][b];
        mark[a][b] = EllipseBox(map, QPoint(posX[b] - r, posY[a] + r), QPoint(posX[b] + r, posY[a] - r));
        markSide = std::max({markSide, mark[a][b].width(), mark[a][b].height()});
        widest = std::max(widest, box(a, b).width());
    }
    // The room between a mark and its count: the joining line runs from
    // the mark's middle across it.
    const int lead = std::max(2, numbers.height() / 8);
    const int kept = 2;  // room a count beside its mark keeps
    const int apart = std::max(kept, numbers.horizontalAdvance(QLatin1Char('0')));
    // How far from its crossing what a cell shows or takes can reach.
    const int reach = markSide + lead + widest + numbers.height() + 2 * kept;
    // Visits each cell holding patents whose crossing stands within `reach`
    // of the box until `visit` says no; false then.
    const auto eachNear = [&](const QRect& r, const auto& visit) {
        const size_t b0 = size_t(std::lower_bound(lineX.begin(), lineX.end(), r.left() - reach) - lineX.begin());
        const size_t b1 = size_t(std::upper_bound(lineX.begin(), lineX.end(), r.right() + reach) - lineX.begin());
        const size_t a0 = size_t(std::lower_bound(lineY.begin(), lineY.end(), r.top() - reach) - lineY.begin());
        const size_t a1 = size_t(std::upper_bound(lineY.begin(), lineY.end(), r.bottom() + reach) - lineY.begin());
        for (size_t i = a0; i < a1; ++i)
            for (size_t j = b0; j < b1; ++j)
                if (m.counts[i][j] != 0 && !visit(i, j)) return false;
        return true;
    };
    // Two counts level with each other (their figures overlapping by more
    // than half their height) keep a figure's width apart: side by side
    // they read as one number.
    const auto level = [&](const QRect& x, const QRect& y) {
        return 2 * std::abs(x.top() - y.top()) < numbers.capHeight();
    };
    // The first box covers no other cell's mark, the second no count
    // written before it; the third, the second widened, none level with it.
    const auto clear = [&](size_t a, size_t b, const QRect& forMarks, const QRect& forCounts, const QRect& forLevel) {
        return eachNear(forMarks.united(forLevel), [&](size_t i, size_t j) {
            if (i == a && j == b) return true;
            const QRect& other = taken[i][j];
            if (!other.isNull() &&
                (forCounts.intersects(other) || (level(forCounts, other) && forLevel.intersects(other))))
                return false;
            return t.count[i][j] || !forMarks.intersects(mark[i][j]);
        });
    };

    // The plotting area a count beside its mark stays in.
    const QPoint corner = map.ToDevice(QPoint(0, 0));
    const int areaTop = d.Mapping().ToDevice(QPoint(0, 180)).y();
    const int areaRight = d.Size().width() - 2;
    // A place beside a mark: the count's text and line, what they take and
    // the room they keep from other counts.
    struct BesidePlace {
        BesideCount count;
        QRect taking, keeping;
    };
    // A count beside the mark of cell (a, b), right of it or left of it, or
    // nothing where that place leaves the room between the lines or covers
    // what it may not.
    const auto beside = [&](size_t a, size_t b, bool right) -> std::optional<BesidePlace> {
        const int v = m.counts[a][b];
        const int width = numbers.horizontalAdvance(QString::number(v));
        const QRect& own = mark[a][b];
        // The figures' middle on the line.
        const int y = map.ToLogicalY(lineY[a] - numbers.ascent() + numbers.capHeight() / 2);
        const int top = map.ToDevice(QPoint(0, y)).y();
        const int bottom = top + numbers.height() - 1;
        if (top <= areaTop || bottom >= corner.y() || lineY[a] < top || lineY[a] > bottom) return std::nullopt;
        // Whether a mark of vertical line `j` stands level with the text.
        const auto marksLevel = [&](size_t j) {
            const size_t i0 = size_t(std::lower_bound(lineY.begin(), lineY.end(), top - markSide) - lineY.begin());
            for (size_t i = i0; i < nCols && lineY[i] <= bottom + markSide; ++i)
                if (m.counts[i][j] != 0 && !t.count[i][j] && mark[i][j].bottom() >= top && mark[i][j].top() <= bottom)
                    return true;
            return false;
        };
        BesideCount c{a, b, {}, {}, {}};
        QRect taking;
        if (right) {
            const int x = LogicalXFrom(map, own.right() + 1 + lead);
            const int left = map.ToDevice(QPoint(x, 0)).x();
            c.at = QPoint(x, y);
            c.from = QPoint(posX[b], posY[a]);
            c.to = QPoint(x, posY[a]);
            taking = QRect(QPoint(own.right() + 1, top), QPoint(left + width - 1, bottom));
            // Short of the next vertical line; farther from a mark of it
            // level with the text than from its own.
            const int near = left - own.right() - 1;
            int end = areaRight;
            if (b + 1 < nRows)
                end = marksLevel(b + 1) ? lineX[b + 1] - (markSide + 1) / 2 - near - 2 : lineX[b + 1] - kept;
            if (taking.right() > end) return std::nullopt;
        } else {
            const int x = LogicalXUpTo(map, own.left() - 1 - lead - width + 1);
            const int left = map.ToDevice(QPoint(x, 0)).x();
            c.at = QPoint(x, y);
            c.from = QPoint(posX[b], posY[a]);
            c.to = QPoint(std::min(c.from.x(), LogicalXUpTo(map, left + width)), posY[a]);
            taking = QRect(QPoint(left, top), QPoint(own.left() - 1, bottom));
            const int near = own.left() - (left + width);
            int start = corner.x() + kept;  // right of the axis
            if (b > 0) start = marksLevel(b - 1) ? lineX[b - 1] + (markSide + 1) / 2 + near + 2 : lineX[b - 1] + kept;
            if (taking.left() < start) return std::nullopt;
        }
        // Kept apart from the other marks above, below and beyond it (the
        // marks on its own vertical line stand beside it as its own does),
        // and a figure's width from another count beyond it: two counts
        // facing each other between two lines read as one number.
        const QRect forMarks = taking.adjusted(right ? 0 : -kept, -kept, right ? kept : 0, kept);
        const QRect forCounts = taking.adjusted(-kept, -kept, kept, kept);
        const QRect forLevel = taking.adjusted(right ? -kept : -apart, -kept, right ? apart : kept, kept);
        if (!clear(a, b, forMarks, forCounts, forLevel)) return std::nullopt;
        // The marks its text stands beside, on its own vertical line, hold
        // no larger count left out.
        const size_t i0 = size_t(std::lower_bound(lineY.begin(), lineY.end(), top) - lineY.begin());
        for (size_t i = i0; i < nCols && lineY[i] <= bottom; ++i)
            if (m.counts[i][b] > v && taken[i][b].isNull()) return std::nullopt;
        return BesidePlace{c, taking, forLevel};
    };

    for (auto& column : t.count) std::fill(column.begin(), column.end(), false);
    std::vector<std::vector<bool>> placed(nCols, std::vector<bool>(nRows, false));  // weighed already
    for (const auto& [a, b] : order) {
        placed[a][b] = true;
        const QRect r = box(a, b);
        const int v = m.counts[a][b];
        // On its crossing: a larger count left out near it would take it
        // for its own.
        const bool onCrossing =
            clear(a, b, r, r, r.adjusted(-apart, 0, apart, 0)) && eachNear(r, [&](size_t i, size_t j) {
                return !(m.counts[i][j] > v && taken[i][j].isNull() && r.intersects(box(i, j)));
            });
        if (onCrossing) {
            t.count[a][b] = true;
            taken[a][b] = r;
            continue;
        }
        // Beside its mark: of the sides where it may stand, the one that
        // keeps fewer counts not yet placed from crossings where they would
        // cover no mark; right of the mark where both keep as many.
        const auto crossingFree = [&](size_t i, size_t j) {
            const QRect other = box(i, j);
            return eachNear(other, [&](size_t k, size_t l) {
                return (k == i && l == j) || t.count[k][l] || !other.intersects(mark[k][l]);
            });
        };
        std::optional<BesidePlace> best;
        int fewest = 0;
        for (const bool right : {true, false}) {
            auto place = beside(a, b, right);
            if (!place) continue;
            int blocked = 0;
            eachNear(place->keeping, [&](size_t i, size_t j) {
                blocked += !placed[i][j] && place->keeping.intersects(box(i, j)) && crossingFree(i, j);
                return true;
            });
            if (!best || blocked < fewest) {
                best = std::move(place);
                fewest = blocked;
            }
        }
        if (best) {
            t.beside.push_back(best->count);
            taken[a][b] = best->taking;
        }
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
        d.SetMapping(QSize(350, 180), QSize(width - heads.margin, top - height + 30),
                     QPoint(heads.margin, height - 30));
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
    // written beside it. A cell whose count stands beside it shows its mark.
    if (m.maxValue > 0)
        for (size_t a = 0; a < size_t(nCols); ++a)
            for (size_t b = 0; b < size_t(nRows); ++b) {
                const int x = posX[b], y = posY[a];
                const int r = texts.count[a][b] ? radius[a][b] : markRadius[a][b];
                d.Ellipse(QPoint(x - r, y + r), QPoint(x + r, y - r));
            }
    // The lines joining counts to their marks, over the marks.
    d.SetPen(QColor(255, 10, 0), 0);
    for (const BesideCount& c : texts.beside) d.Line(c.from, c.to);
    d.SetPen(Qt::black, 0);
    for (size_t a = 0; a < size_t(nCols); ++a)
        for (size_t b = 0; b < size_t(nRows); ++b)
            if (texts.count[a][b]) d.Text(QPoint(posX[b], posY[a] + 5), QString::number(m.counts[a][b]));
    d.SetTextCentred(false);
    for (const BesideCount& c : texts.beside) d.Text(c.at, QString::number(m.counts[c.a][c.b]));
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
