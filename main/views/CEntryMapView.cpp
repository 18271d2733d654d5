#include "main/views/CEntryMapView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/views/ChartDrawing.h"
#include "main/views/ViewTexts.h"
#include "platform/chart/ChartLayout.h"

#include <QHash>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace orbinal::views {

namespace {

// Year lines drawn at most: a year read as 0 beside real years still gives
// its lines, but a stray huge number never loops for billions of years.
constexpr long long kMaxYearLines = 10000;

// The frame, mapping and grid both maps share (steps 1 to 9); returns the
// logical y of each row's line by place.
struct MapScale {
    int X, Y, xEnd, yEnd;
    long long yMin;
    int XOfYear(long long year) const { return TruncToInt(double(year - yMin + 1) * X); }
    // Half the height of a mark: as large as the maps were drawn with (4),
    // at most half the distance of the rows and of the years (as the
    // bubble matrices size their discs to their cells), so that the marks of
    // neighbouring rows never run into one another however many rows there
    // are; at least one unit, so that every mark shows. A year range that
    // leaves no room between years (a year read as 0) limits nothing.
    int MarkHalf() const {
        int half = std::min(4, Y / 2);
        if (X > 0) half = std::min(half, X / 2);
        return std::max(1, half);
    }
};

MapScale DrawGrid(ChartDrawing& d, long long yMin, long long yMax, const std::vector<QString>& labels,
                  std::vector<int>& posY) {
    const int w = d.Size().width(), h = d.Size().height();
    const int top = 8;
    d.FrameDevice(0, top, w, h);
    d.SetMapping(QSize(350, 180), QSize(w - 60, top - h + 30), QPoint(60, h - 30));

    const long long n = (long long)labels.size();
    const long long span = yMax - yMin + 2;
    MapScale s;
    s.X = span == 0 ? 0 : int(345 / span);
    s.Y = int(170 / (n + 1));
    s.xEnd = 345 - s.X / 2;
    s.yEnd = 170 - s.Y / 2;
    s.yMin = yMin;

    posY.assign(labels.size(), 0);
    std::vector<int> headY(labels.size());
    for (long long k = 0; k < n; ++k) {
        posY[size_t(k)] = TruncToInt(double(n - k) * s.Y);
        headY[size_t(k)] = d.Mapping().ToDevice(QPoint(0, posY[size_t(k)])).y();
    }
    // The heads stay left of the axis, in staggered columns where the lines
    // stand closer than a line of text.
    const QFontMetrics plain = d.TextMetrics({});
    const SideHeads heads = FitSideHeads(plain, labels, headY, w, 60);
    if (heads.margin != 60) d.SetMapping(QSize(350, 180), QSize(w - heads.margin, top - h + 30), QPoint(heads.margin, h - 30));

    d.SetPen(QColor(0, 0, 255), 0, Qt::DotLine);
    d.SetTextOpaque(false);
    const long long lines = std::min(yMax - yMin + 1, kMaxYearLines);
    // Every year has its line; where the years' texts would run into one
    // another, every 2nd, 5th, 10th, ... year from the first is written.
    const int spacing = std::max(1, d.Mapping().ToDevice(QPoint(s.X, 0)).x() - d.Mapping().ToDevice(QPoint(0, 0)).x());
    int widest = 0;
    for (long long i = 0; i < std::min<long long>(lines, 50); ++i)
        widest = std::max(widest, plain.horizontalAdvance(QString::number(yMin + i)));
    widest = std::max(widest, plain.horizontalAdvance(QString::number(yMin + lines - 1)));
    const auto step = std::llround(
        velt::chart::niceStep(double(widest + plain.averageCharWidth()) / double(spacing), 0));
    for (long long i = 0; i < lines; ++i) {
        const int x = TruncToInt(double(i + 1) * s.X);
        d.Line(QPoint(x, 0), QPoint(x, s.yEnd));
        if (i % step == 0) d.Text(QPoint(x - 4, -3), QString::number(yMin + i));
    }
    for (long long k = n - 1; k >= 0; --k) {
        const int y = posY[size_t(k)];
        d.Line(QPoint(0, y), QPoint(s.xEnd, y));
        if (heads.column[size_t(k)] >= 0)
            d.Text(QPoint(d.Mapping().ToLogicalX(heads.Left(size_t(k))), y + 4), heads.text[size_t(k)]);
    }
    d.SetPen(Qt::black, 0);
    d.SetBrush(QColor(255, 255, 0));
    return s;
}

// Axes and the arrowhead of the horizontal axis (steps 15 and 16).
void DrawAxes(ChartDrawing& d, const MapScale& s) {
    d.SetPen(Qt::black, 0);
    d.Line(QPoint(0, 0), QPoint(0, s.yEnd + 10));
    d.Line(QPoint(0, 0), QPoint(s.xEnd + 10, 0));
    d.SetBrush(QColor(Qt::black));
    d.Polygon({QPoint(s.xEnd + 10, 0), QPoint(s.xEnd + 7, 3), QPoint(s.xEnd + 7, -3)});
}

}  // namespace

FormLayout EntryMapForm(const QString& caption, QSize size, int areaWidth, int listWidth, int captionTop,
                        int lowerShift) {
    FormLayout f;
    f.size = size;
    f.caption = caption;
    f.captionRect = QRect(7, captionTop, captionTop == 7 ? 349 : 350, 10);
    f.area = QRect(7, 20, areaWidth, 182);
    f.list = QRect(7, 208, listWidth, 39);
    f.review = QRect(7, 262 + lowerShift, 349, 36);
    f.reviewLabel = QRect(7, 254 + lowerShift, 85, 8);
    f.filterLabel = QRect(7, 302 + lowerShift, 159, 9);
    f.conditionLabel = QRect(187, 301 + lowerShift, 160, 9);
    f.filter = QRect(7, 311 + lowerShift, 168, 27);
    f.condition = QRect(185, 311 + lowerShift, 168, 27);
    return f;
}

CEntryMapView::CEntryMapView(ViewContext& context, int nIndex, Kind kind, FormLayout form, QWidget* parent)
    : CChartFormView(context, nIndex, {kind.chartId, CReportPage::kWithPicture, std::move(form)}, parent),
      m_kind(std::move(kind)) {
    m_wndChartArea = new ChartAreaWidget([this](ChartDrawing& d) {
        m_anPosY = m_bNewEntry ? DrawChartA(d, m_entries) : DrawChartB(d, m_periods);
    });
    Place(m_wndChartArea, Spec().form.area, kIdChartArea);
    SetChartArea(m_wndChartArea);
    m_listData = NewDataList();
    Place(m_listData, Spec().form.list, kIdDataList);
    // A larger window gives the drawing its room; the list moves down under it.
    GrowWithWindow(m_wndChartArea);
}

void CEntryMapView::PrepareView() {
    // The map type is fixed for the view's life.
    m_bNewEntry = TableSel() == QLatin1String("A");
}

void CEntryMapView::LoadChartData() {
    if (m_bNewEntry)
        LoadChartDataA();
    else
        LoadChartDataB();
}

CEntryMapView::Entries CEntryMapView::LoadEntries(const ChartCells& cells) {
    Entries out;
    if (cells.maxRow < 1 || cells.maxCol < 1) return out;
    // Each place's text, the later of two cells at one place kept.
    const size_t cols = size_t(cells.maxCol) + 1;
    std::vector<int> grid((size_t(cells.maxRow) + 1) * cols, -1);
    for (size_t i = 0; i < cells.cells.size(); ++i)
        grid[size_t(cells.cells[i].row) * cols + size_t(cells.cells[i].col)] = int(i);
    const auto text = [&](size_t r, size_t c) {
        const int i = grid[r * cols + c];
        return i < 0 ? QString() : cells.cells[size_t(i)].val;
    };
    for (size_t r = 1; r <= size_t(cells.maxRow); ++r) {
        int year = 0;
        bool yearRead = false;
        for (size_t c = 1; c < cols; ++c) {
            if (LeadingInt(text(r, c)) != 1) continue;
            if (!yearRead) year = LeadingInt(text(r, 0)), yearRead = true;
            out.names.push_back(text(0, c));
            out.years.push_back(year);
            out.minYear = std::min(out.minYear, year);
            out.maxYear = std::max(out.maxYear, year);
        }
    }
    return out;
}

void CEntryMapView::LoadChartDataA() {
    ChartCells cells;
    ReadChartCells(cells);
    m_entries = LoadEntries(cells);
    auto snapshot = NewSnapshot(std::max(cells.maxRow, 0) + 1, std::max(cells.maxCol, 0) + 1);
    PutCells(*snapshot, cells);
    snapshot->m_ppCells[0][0].clear();
    KeepSnapshot(std::move(snapshot));
}

void CEntryMapView::LoadChartDataB() {
    m_periods = Periods();
    std::vector<QString> yearTexts;
    ReadChartRows([&](CChartRecordset& set) {
        auto* row = dynamic_cast<CEntryPeriodSet*>(&set);
        if (!row) return;
        const int year = LeadingInt(row->m_yearb);
        m_periods.rowItems.push_back(row->m_item);
        m_periods.rowYears.push_back(year);
        yearTexts.push_back(row->m_yearb);
        m_periods.minYear = std::min(m_periods.minYear, year);
        m_periods.maxYear = std::max(m_periods.maxYear, year);
    });
    CollectItemsB(m_periods);

    const size_t n = m_periods.rowItems.size();
    auto snapshot = NewSnapshot(int(n) + 1, 2);
    snapshot->m_ppCells[0] = {m_kind.itemHeading, QStringLiteral("Year")};
    for (size_t i = 0; i < n; ++i) snapshot->m_ppCells[i + 1] = {m_periods.rowItems[i], yearTexts[i]};
    KeepSnapshot(std::move(snapshot));
}

void CEntryMapView::CollectItemsB(Periods& periods) {
    periods.items.clear();
    periods.rowPlace.assign(periods.rowItems.size(), 0);
    QHash<QString, int> places;
    places.reserve(qsizetype(periods.rowItems.size()));
    for (size_t r = 0; r < periods.rowItems.size(); ++r) {
        const QString& item = periods.rowItems[r];
        auto found = places.constFind(item);
        if (found == places.constEnd()) {
            found = places.insert(item, int(periods.items.size()));
            periods.items.push_back(item);
        }
        periods.rowPlace[r] = found.value();
    }
}

void CEntryMapView::FillView() {
    const QStringList captions{Text(m_kind.itemCaption), Text(text::kYear)};
    if (m_bNewEntry) {
        const Entries& e = m_entries;
        FillDataList(m_listData, captions, int(e.names.size()), [&e](int row, int column) {
            return column == 0 ? e.names[size_t(row)] : QString::number(e.years[size_t(row)]);
        });
    } else {
        const Periods& p = m_periods;
        FillDataList(m_listData, captions, int(p.rowItems.size()), [&p](int row, int column) {
            return column == 0 ? p.rowItems[size_t(row)] : QString::number(p.rowYears[size_t(row)]);
        });
    }
    m_wndChartArea->Refresh();  // drawn from the data just read
}

std::vector<int> CEntryMapView::DrawChartA(ChartDrawing& d, const Entries& entries) {
    std::vector<int> posY;
    const MapScale s = DrawGrid(d, entries.minYear, entries.maxYear, entries.names, posY);
    for (size_t k = 0; k < entries.names.size(); ++k) {
        const int x = s.XOfYear(entries.years[k]);
        const int y = posY[k];
        // Twice as long as it is high, as the maps drew it (12 by 6 units).
        const int half = std::min(3, s.MarkHalf()), length = 2 * half;
        d.Polygon({QPoint(x + length, y), QPoint(x - length, y + half), QPoint(x - length, y - half)});
    }
    DrawAxes(d, s);
    return posY;
}

std::vector<int> CEntryMapView::DrawChartB(ChartDrawing& d, const Periods& periods) {
    std::vector<int> posY;
    const MapScale s = DrawGrid(d, periods.minYear, periods.maxYear, periods.items, posY);
    const size_t rows = std::min(periods.rowYears.size(), periods.rowPlace.size());
    const int radius = s.MarkHalf();
    for (size_t r = 0; r < rows; ++r) {
        const int x = s.XOfYear(periods.rowYears[r]);
        const int y = posY[size_t(periods.rowPlace[r])];
        d.Ellipse(QPoint(x - radius, y + radius), QPoint(x + radius, y - radius));
    }
    // Each item's years in table order, then a stroke between two that
    // follow each other and differ by one.
    std::vector<std::vector<int>> yearsOf(periods.items.size());
    for (size_t r = 0; r < rows; ++r) yearsOf[size_t(periods.rowPlace[r])].push_back(periods.rowYears[r]);
    d.SetPen(QColor(255, 0, 0), 1);
    for (size_t p = 0; p < yearsOf.size(); ++p) {
        const std::vector<int>& years = yearsOf[p];
        for (size_t i = 1; i < years.size(); ++i) {
            const long long a = years[i - 1];
            if ((long long)years[i] - a != 1) continue;
            d.Line(QPoint(s.XOfYear(a) + radius, posY[p]), QPoint(s.XOfYear(a + 1) - radius, posY[p]));
        }
    }
    DrawAxes(d, s);
    return posY;
}

}  // namespace orbinal::views
