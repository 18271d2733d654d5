/*
 * Turns a table of yearly application counts into growth rates, then shows them as a list and as a
 * chart of circles joined by arrows. LoadChartData reads the cells into m_chart, has
 * ComputeGrowthRates derive the percentages and keeps a snapshot of the cells. FillView and the
 * drawing callback both read m_chart, so they show whatever was loaded last. DrawChart works in
 * logical units and relies on ZeroLine and Radius for its geometry.
 */
#include "main/views/CAppGrowView.h"

#include "main/shell/CChartSnapshot.h"
#include "main/views/ChartDrawing.h"
#include "main/views/ViewTexts.h"

#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace orbinal::views;

namespace {

FormLayout Form() {
    FormLayout f;
    f.size = QSize(364, 362);
    f.caption = QStringLiteral("기술주기분석 - 출원 신장율 분석");
    f.captionRect = QRect(7, 18, 350, 11);
    f.area = QRect(7, 38, 349, 173);
    f.list = QRect(7, 220, 350, 47);
    f.reviewLabel = QRect(7, 271, 85, 8);
    f.review = QRect(7, 279, 349, 36);
    f.filterLabel = QRect(7, 319, 159, 9);
    f.conditionLabel = QRect(187, 318, 160, 9);
    f.filter = QRect(7, 328, 168, 27);
    f.condition = QRect(185, 328, 168, 27);
    return f;
}

}  // namespace

CAppGrowView::CAppGrowView(ViewContext& context, int nIndex, QWidget* parent)
    : CChartFormView(context, nIndex, {QStringLiteral("CHT036"), CReportPage::kWithPicture, Form()}, parent) {
    m_wndChartArea = new ChartAreaWidget([this](ChartDrawing& d) { DrawChart(d, m_chart); });
    Place(m_wndChartArea, Spec().form.area, kIdChartArea);
    SetChartArea(m_wndChartArea);
    m_listData = NewDataList();
    Place(m_listData, Spec().form.list, kIdDataList);
    // A larger window gives the drawing its room; the list moves down under it.
    GrowWithWindow(m_wndChartArea);
}

void CAppGrowView::LoadChartData() {
    ChartCells cells;
    ReadChartCells(cells);
    m_chart = Chart();
    // The number of cells in row 0 is taken as the number of year columns, so the years must fill
    // columns 0, 1, 2 and on without gaps to be kept.
    size_t years = 0;
    for (const ChartCells::Cell& cell : cells.cells)
        if (cell.row == 0) ++years;
    m_chart.years.resize(years);
    m_chart.applications.assign(years, 0);
    // Cells whose column has no year are passed over.
    for (const ChartCells::Cell& cell : cells.cells) {
        // The cast turns a negative column into a huge value, so this one test also keeps it out
        // of the vectors.
        if (size_t(cell.col) >= years) continue;
        if (cell.row == 0)
            m_chart.years[size_t(cell.col)] = cell.val;
        else if (cell.row == 1)
            m_chart.applications[size_t(cell.col)] = LeadingInt(cell.val);
    }
    for (int count : m_chart.applications) m_chart.maxApplications = std::max(m_chart.maxApplications, count);
    ComputeGrowthRates(m_chart);

    // An empty table still gets a snapshot of one row by one column.
    auto snapshot = NewSnapshot(std::max(cells.maxRow, 0) + 1, std::max(cells.maxCol, 0) + 1);
    PutCells(*snapshot, cells);
    KeepSnapshot(std::move(snapshot));
}

void CAppGrowView::ComputeGrowthRates(Chart& chart) {
    const size_t n = chart.applications.size();
    chart.growth.assign(n, 0);
    // Starting at 100 keeps the scale from dropping below 100 percent when every year shrinks.
    int maxGrowth = 100;
    if (n > 0) chart.growth[0] = 100;
    for (size_t k = 1; k < n; ++k) {
        const int before = chart.applications[k - 1];
        // After a year without applications there is nothing to grow from.
        chart.growth[k] =
            before == 0 ? 0 : TruncToInt((double(chart.applications[k]) - before) / double(before) * 100.0);
        maxGrowth = std::max(maxGrowth, chart.growth[k]);
    }
    // A highest rate of 250 becomes 300; the cap is the largest multiple of 100 that fits an int.
    chart.maxGrowth = TruncToInt(std::min(std::ceil(maxGrowth * 0.01) * 100.0, 2147483600.0));
}

// The higher the top rate, the lower the line: 100 gives 17000 / 2 = 8500, 300 gives 17000 / 4 =
// 4250. This leaves room for falls: with a maximum of 100, a rate of -100 lands at 8500 - 7500 =
// 1000, still above the bottom axis.
int CAppGrowView::ZeroLine(int maxGrowth) {
    return 17000 / (std::max(maxGrowth, 0) / 100 + 1);
}

int CAppGrowView::Radius(int k, int n) {
    // The step shrinks as years are added so that late circles stay moderate: the last of 5 years
    // gets 2500, the last of 10 gets 1000.
    const double step = n <= 5 ? 0.5 : n <= 10 ? 0.1 : n <= 20 ? 0.06 : n <= 30 ? 0.04 : n <= 40 ? 0.02 : 0.01;
    return TruncToInt(step * (k + 1) * 1000);
}

void CAppGrowView::FillView() {
    const Chart& chart = m_chart;
    FillDataList(m_listData, {Text(text::kYear), Text(text::kCount), Text(text::kGrowthRate)},
                 int(chart.years.size()), [&chart](int row, int column) {
                     const size_t i = size_t(row);
                     if (column == 0) return chart.years[i];
                     if (column == 1) return QString::number(chart.applications[i]);
                     return QString::number(chart.growth[i]) + u'%';
                 });
    m_wndChartArea->Refresh();  // drawn from the data just read
}

void CAppGrowView::DrawChart(ChartDrawing& d, const Chart& chart) {
    const int w = d.Size().width(), h = d.Size().height();
    const int top = 8;
    d.FrameDevice(0, top, w, h);
    // The negative height makes logical y grow upwards from an origin near the bottom left.
    d.SetMapping(QSize(30000, 18000), QSize(w - 18, top - h + 18), QPoint(36, h - 6));

    d.SetFont({QStringLiteral("굴림체"), 800, true});
    d.SetPen(Qt::black, 0);
    d.Line(QPoint(0, 0), QPoint(0, 17000));
    d.Line(QPoint(0, 0), QPoint(27000, 0));
    const int z = ZeroLine(chart.maxGrowth);
    d.Line(QPoint(0, z), QPoint(27000, z));
    d.SetTextOpaque(false);
    d.Text(QPoint(150, z - 80), QStringLiteral("각년도출원건수->"));
    d.TextUp(QPoint(-1000, z + 4500), QPoint(0, z - 10000), QStringLiteral("전년대비출원건수신장율"));

    const size_t n = chart.applications.size();
    // The largest count lands at x = 26000 and the maximum rate at y = 16000, both short of the
    // axis ends; a zero maximum gives scale 0 instead of a division by zero.
    const double sx = chart.maxApplications > 0 ? 26000.0 / chart.maxApplications : 0.0;
    const double sy = chart.maxGrowth > 0 ? (16000.0 - z) / chart.maxGrowth : 0.0;
    std::vector<QPoint> points(n);
    std::vector<int> radii(n);
    for (size_t k = 0; k < n; ++k) {
        points[k] = QPoint(TruncToInt(chart.applications[k] * sx), TruncToInt(chart.growth[k] * sy + z));
        radii[k] = Radius(int(k), int(n));
    }

    const QColor blue(0, 0, 255);
    d.SetPen(blue, 7);
    d.SetBrush(blue);
    QPoint previous(0, z);
    for (size_t k = 0; k < n; ++k) {
        const QPoint p = points[k];
        d.Line(previous, p);
        const double dx = double(p.x()) - previous.x(), dy = double(p.y()) - previous.y();
        previous = p;
        const double len = std::hypot(dx, dy);
        if (len == 0.0) continue;  // no direction, no arrowhead
        const int r = radii[k];
        // The tip stops on the circle's edge, r back from its centre, and the base lies 300
        // further back.
        const QPoint tip(p.x() - TruncToInt(r * dx / len), p.y() - TruncToInt(r * dy / len));
        const QPoint base(p.x() - TruncToInt((r + 300) * dx / len), p.y() - TruncToInt((r + 300) * dy / len));
        // The factor is 1/300, the tip-to-base distance, so this is the segment's slope in
        // degrees; truncated coordinates can push the ratio past 1, hence the clamp.
        double a = std::asin(std::clamp((tip.y() - base.y()) * 0.0033333333333333335, -1.0, 1.0)) * 57.29579143313326;
        // asin cannot tell left from right; negating gives the mirrored slope, and the corners at
        // plus and minus 90 degrees then fit a leftward segment.
        if (dx < 0) a = -a;
        const auto corner = [&base](double b) {
            const double rad = b * 0.01745328888888889;
            return QPoint(TruncToInt(base.x() + 300 * std::cos(rad)), TruncToInt(base.y() + 300 * std::sin(rad)));
        };
        d.Polygon({tip, corner(a + 90), corner(a - 90)});
    }

    const QColor red(255, 0, 0);
    d.SetPen(red, 7);
    d.SetBrush(red);
    // Drawn last, so the circles cover the line ends that run to their centres.
    for (size_t k = 0; k < n; ++k) {
        const QPoint p = points[k];
        const int r = radii[k];
        d.Ellipse(QPoint(p.x() - r, p.y() + r), QPoint(p.x() + r, p.y() - r));
    }
}
