#include "main/views/CAppCountView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/views/ChartDrawing.h"
#include "main/views/ViewTexts.h"

#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

using namespace orbinal::views;

namespace {

FormLayout Form() {
    FormLayout f;
    f.size = QSize(363, 381);
    f.caption = QStringLiteral("기술주기분석 - 출원인수 _ 출원건수");
    f.captionRect = QRect(7, 18, 349, 11);
    f.area = QRect(7, 33, 349, 188);
    f.list = QRect(7, 228, 349, 59);
    f.reviewLabel = QRect(7, 290, 85, 8);
    f.review = QRect(7, 298, 349, 36);
    f.filterLabel = QRect(7, 338, 159, 9);
    f.conditionLabel = QRect(187, 337, 160, 9);
    f.filter = QRect(7, 347, 168, 27);
    f.condition = QRect(185, 347, 168, 27);
    return f;
}

struct Row {
    QString year, applicants, applications;
};

}  // namespace

CAppCountView::CAppCountView(ViewContext& context, int nIndex, QWidget* parent)
    : CChartFormView(context, nIndex, {QStringLiteral("CHT037"), CReportPage::kWithPicture, Form()}, parent) {
    m_wndChartArea = new ChartAreaWidget([this](ChartDrawing& d) { DrawChart(d, m_chart); });
    Place(m_wndChartArea, Spec().form.area, kIdChartArea);
    SetChartArea(m_wndChartArea);
    m_listData = NewDataList();
    Place(m_listData, Spec().form.list, kIdDataList);
    // A larger window gives the drawing its room; the list moves down under it.
    GrowWithWindow(m_wndChartArea);
}

void CAppCountView::LoadChartData() {
    std::vector<Row> rows;
    ReadChartRows([&rows](CChartRecordset& set) {
        if (auto* counts = dynamic_cast<CApplicantCountsSet*>(&set))
            rows.push_back({counts->m_yearb, counts->m_apnum, counts->m_ainum});
    });
    // Read sorted by the year text, ascending.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.year < b.year; });

    m_chart = Chart();
    for (const Row& row : rows) {
        m_chart.years.push_back(row.year);
        m_chart.applicants.push_back(LeadingInt(row.applicants));
        m_chart.applications.push_back(LeadingInt(row.applications));
        m_chart.maxApplications = std::max(m_chart.maxApplications, m_chart.applications.back());
        m_chart.maxApplicants = std::max(m_chart.maxApplicants, m_chart.applicants.back());
    }

    auto snapshot = NewSnapshot(int(rows.size()) + 1, 3);
    snapshot->m_ppCells[0] = {QStringLiteral("Year"), QStringLiteral("Num. of Applicants"),
                              QStringLiteral("Num. of Appliance")};
    for (size_t i = 0; i < rows.size(); ++i)
        snapshot->m_ppCells[i + 1] = {rows[i].year, rows[i].applicants, rows[i].applications};
    KeepSnapshot(std::move(snapshot));
}

void CAppCountView::FillView() {
    const Chart& chart = m_chart;
    FillDataList(m_listData, {Text(text::kYear), Text(text::kApplicantCount), Text(text::kApplications)},
                 int(chart.years.size()), [&chart](int row, int column) {
                     const size_t i = size_t(row);
                     if (column == 0) return chart.years[i];
                     return QString::number(column == 1 ? chart.applicants[i] : chart.applications[i]);
                 });
    m_wndChartArea->Refresh();  // drawn from the data just read
}

namespace {

// The square of the distance in pixels from a text's middle to a circle's
// box (0 inside it). A text is read as the label of the circle nearest to
// it as a whole: a wide text under its circle reaches as close to the
// neighbours on its line as to its own, but its middle stands by its own.
long long SquaredReach(const QRect& text, const QRect& circle) {
    const QPoint m = text.center();
    const long long dx = std::max({0, circle.left() - m.x(), m.x() - circle.right()});
    const long long dy = std::max({0, circle.top() - m.y(), m.y() - circle.bottom()});
    return dx * dx + dy * dy;
}

// The years beside their circles. Years at one point (the same counts of
// applicants and applications) share one text, "2005, 2006", where they
// were written over each other. A text goes under its circle, else above
// it, right or left of it, under or above it shifted half its width, or a
// line lower or higher (also right, left or shifted), or two lines lower or
// higher: the first of those places that covers no other
// point's circle nor stands just over or under one, lies nearer its own
// circle than any other, stays inside
// the area and keeps a gap to every text placed before it. The texts with
// the fewest such places are placed first; a text that finds no place may
// move the texts that stand in its way to other places of theirs; one that
// still finds none is left to the list under the chart.
// So no year is read at another point (a text moved down onto the circle
// below, or a line higher over another circle, read as that circle's), and
// no two run together ("20032004").
void WriteYears(ChartDrawing& d, const std::vector<QString>& years, const std::vector<QPoint>& points) {
    const size_t n = std::min(years.size(), points.size());
    std::vector<size_t> firsts;
    std::vector<QString> texts;
    std::map<std::pair<int, int>, size_t> textAt;  // point -> its text
    for (size_t i = 0; i < n; ++i) {
        const auto [at, added] = textAt.emplace(std::pair(points[i].x(), points[i].y()), texts.size());
        if (added) {
            firsts.push_back(i);
            texts.push_back(years[i]);
        } else {
            texts[at->second] += QStringLiteral(", ") + years[i];
        }
    }
    const LogicalMapping& map = d.Mapping();
    const QFontMetrics metrics = d.TextMetrics({QStringLiteral("Arial"), 1100, true});
    const double scale = map.YScale();
    const int line = scale > 0 ? int(std::ceil(metrics.height() / scale)) : 1100;
    // Pixels kept free between two texts, and beside another point's circle.
    constexpr int kTextGap = 3, kCircleGap = 3;
    // Above and below another point's circle half a line stays free: a text
    // a few pixels over or under a circle reads as that circle's year,
    // however near its own it stands ("2005, 2006" 4 px over the circle of
    // 2008 and 2012).
    const int overGap = (metrics.height() + 1) / 2;
    // A line lower or higher keeps the gap to a text under or above the
    // circle: two texts of points on one level can stand one over the other.
    const int step = line + (scale > 0 ? int(std::ceil((kTextGap + 1) / scale)) : 0);
    std::vector<QRect> circles;  // each point's once, as painted
    for (size_t t = 0; t < texts.size(); ++t) {
        const QPoint p = points[firsts[t]];
        circles.push_back(EllipseBox(map, QPoint(p.x() - 400, p.y() + 400), QPoint(p.x() + 400, p.y() - 400)));
    }
    const QRect area = QRect(QPoint(0, 0), d.Size());

    // Each text's places (its top-centre in logical units and its box) that
    // cover no other circle, in the order they are tried.
    struct Place {
        QPoint at;
        QRect box;
    };
    std::vector<std::vector<Place>> places(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) {
        const QPoint p = points[firsts[t]];
        const int width = metrics.horizontalAdvance(texts[t]);
        const QRect own = circles[t];
        const int besideTop = p.y() + line / 2;
        const int rightX = map.ToLogicalX(own.right() + 1 + kTextGap + width / 2);
        const int leftX = map.ToLogicalX(own.left() - kTextGap - (width - width / 2));
        const int shiftedRight = map.ToLogicalX(map.ToDevice(p).x() + width / 2);
        const int shiftedLeft = map.ToLogicalX(map.ToDevice(p).x() - width / 2);
        const QPoint tried[] = {{p.x(), p.y() - 500},
                                {p.x(), p.y() + 500 + line},
                                {rightX, besideTop},
                                {leftX, besideTop},
                                {shiftedRight, p.y() - 500},
                                {shiftedLeft, p.y() - 500},
                                {shiftedRight, p.y() + 500 + line},
                                {shiftedLeft, p.y() + 500 + line},
                                {p.x(), p.y() - 500 - step},
                                {p.x(), p.y() + 500 + line + step},
                                {rightX, besideTop - step},
                                {leftX, besideTop - step},
                                {rightX, besideTop + step},
                                {leftX, besideTop + step},
                                {shiftedRight, p.y() - 500 - step},
                                {shiftedLeft, p.y() - 500 - step},
                                {shiftedRight, p.y() + 500 + line + step},
                                {shiftedLeft, p.y() + 500 + line + step},
                                {p.x(), p.y() - 500 - 2 * step},
                                {p.x(), p.y() + 500 + line + 2 * step}};
        for (const QPoint& place : tried) {
            const QPoint at = map.ToDevice(place);
            const QRect box(at.x() - width / 2, at.y(), width, metrics.height());
            if (!area.contains(box)) continue;
            const QRect clear = box.adjusted(-kCircleGap, -overGap, kCircleGap, overGap);
            const long long ownReach = SquaredReach(box, own);
            bool misread = false;
            for (size_t c = 0; c < circles.size() && !misread; ++c)
                misread = c != t && (circles[c].intersects(clear) || SquaredReach(box, circles[c]) <= ownReach);
            if (!misread) places[t].push_back({place, box});
        }
    }
    std::vector<size_t> order(texts.size());
    for (size_t t = 0; t < order.size(); ++t) order[t] = t;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return places[a].size() < places[b].size(); });
    std::vector<const Place*> chosen(texts.size(), nullptr);
    // Whether a box keeps its gap to every text placed but the one given.
    const auto freeOf = [&](const QRect& box, size_t skip) {
        const QRect apart = box.adjusted(-kTextGap, -kTextGap, kTextGap, kTextGap);
        for (size_t u = 0; u < chosen.size(); ++u)
            if (u != skip && chosen[u] && chosen[u]->box.intersects(apart)) return false;
        return true;
    };
    for (const size_t t : order) {
        for (const Place& place : places[t])
            if (freeOf(place.box, t)) {
                chosen[t] = &place;
                break;
            }
        if (chosen[t]) continue;
        // No place left: the texts placed before that stand in the way of
        // a place move to others of their own, one after the other, when
        // each finds one free of every text then placed; else none moves.
        for (const Place& place : places[t]) {
            std::vector<const Place*> tried = chosen;
            tried[t] = &place;
            std::vector<size_t> blocking;
            const QRect apart = place.box.adjusted(-kTextGap, -kTextGap, kTextGap, kTextGap);
            for (size_t u = 0; u < chosen.size(); ++u)
                if (u != t && chosen[u] && chosen[u]->box.intersects(apart)) blocking.push_back(u);
            for (const size_t u : blocking) tried[u] = nullptr;
            bool moved = true;
            for (const size_t u : blocking) {
                const Place* found = nullptr;
                for (const Place& other : places[u]) {
                    if (&other == chosen[u]) continue;
                    const QRect otherApart = other.box.adjusted(-kTextGap, -kTextGap, kTextGap, kTextGap);
                    bool free = true;
                    for (size_t v = 0; v < tried.size() && free; ++v)
                        free = v == u || !tried[v] || !tried[v]->box.intersects(otherApart);
                    if (free) {
                        found = &other;
                        break;
                    }
                }
                if (!found) {
                    moved = false;
                    break;
                }
                tried[u] = found;
            }
            if (moved) {
                chosen = std::move(tried);
                break;
            }
        }
    }
    // Written in the points' order.
    for (size_t t = 0; t < texts.size(); ++t)
        if (chosen[t]) d.Text(chosen[t]->at, texts[t]);
}

}  // namespace

void CAppCountView::DrawChart(ChartDrawing& d, const Chart& chart) {
    const int w = d.Size().width(), h = d.Size().height();
    const int top = 8;
    d.FrameDevice(0, top, w, h);
    d.SetMapping(QSize(22000, 20000), QSize(w - 30, top - h + 30), QPoint(30, h - 30));

    d.SetPen(Qt::black, 0);
    d.SetFont({QStringLiteral("굴림체"), 800, true});
    d.SetTextOpaque(true);
    d.Text(QPoint(18000, -300), QStringLiteral("출원건수"));
    d.TextUp(QPoint(-700, 18000), QPoint(0, 0), QStringLiteral("출원인수"));
    d.Line(QPoint(0, 0), QPoint(0, 19000));
    d.Line(QPoint(0, 0), QPoint(21000, 0));

    const QColor blue(0, 0, 255);
    d.SetBrush(blue);
    d.SetPen(blue, 1);
    d.SetTextColor(Qt::black);
    d.SetTextCentred(true);
    d.SetTextOpaque(false);
    d.SetFont({QStringLiteral("Arial"), 1100, true});

    // A largest count of 0 gives the scale 0: every point on the axis.
    const double sx = chart.maxApplications > 0 ? 20000.0 / chart.maxApplications : 0.0;
    const double sy = chart.maxApplicants > 0 ? 18000.0 / chart.maxApplicants : 0.0;
    const size_t n = chart.years.size();
    std::vector<QPoint> points(n);
    for (size_t i = 0; i < n; ++i)
        points[i] = QPoint(TruncToInt(chart.applications[i] * sx), TruncToInt(chart.applicants[i] * sy));

    for (size_t i = 0; i < n; ++i) {
        const QPoint p = points[i];
        d.Ellipse(QPoint(p.x() - 400, p.y() + 400), QPoint(p.x() + 400, p.y() - 400));
        if (i + 1 >= n) break;
        const QPoint q = points[i + 1];
        d.Line(p, q);
        const double dx = double(q.x()) - p.x(), dy = double(q.y()) - p.y();
        const double len = std::hypot(dx, dy);
        if (len == 0.0) continue;  // one spot: no direction, no arrowhead
        const QPoint tip(q.x() - TruncToInt(400 * dx / len), q.y() - TruncToInt(400 * dy / len));
        const QPoint base(q.x() - TruncToInt(600 * dx / len), q.y() - TruncToInt(600 * dy / len));
        double a = std::asin(std::clamp((tip.y() - base.y()) * 0.005, -1.0, 1.0)) * 57.29579143313326;
        if (dx < 0) a = -a;
        const auto corner = [&base](double b) {
            const double rad = b * 0.01745328888888889;
            return QPoint(TruncToInt(base.x() + 200 * std::cos(rad)), TruncToInt(base.y() + 200 * std::sin(rad)));
        };
        d.Polygon({tip, corner(a + 90), corner(a - 90)});
    }

    WriteYears(d, chart.years, points);

    d.SetPen(Qt::black, 0);
    d.SetBrush(QColor(Qt::black));
    d.Polygon({QPoint(21000, 0), QPoint(20800, 200), QPoint(20800, -200)});
    d.Polygon({QPoint(0, 19000), QPoint(200, 18800), QPoint(-200, 18800)});
}
