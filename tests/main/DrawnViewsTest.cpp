// The views that draw their charts themselves: the life-cycle charts
// (CHT036, CHT037), the entry maps (CHT017 to CHT020, map types A and B) and
// the bubble matrices (CHT030 to CHT032). The drawings are checked on their
// recorded model (logical coordinates); the views on the fixture tables:
// lists, snapshots, pictures and a few pixels of them.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CAppCountView.h"
#include "main/views/CAppGrowView.h"
#include "main/views/CAppTechView.h"
#include "main/views/CBubbleMatrixView.h"
#include "main/views/CEntNewAAView.h"
#include "main/views/CEntNewIAView.h"
#include "main/views/CEntNewNAView.h"
#include "main/views/CEntNewTAView.h"
#include "main/views/CEntryMapView.h"
#include "main/views/CInvAppView.h"
#include "main/views/CInvTechView.h"
#include "main/views/ChartDrawing.h"
#include "main/views/ViewClasses.h"
#include "platform/forms/Testing.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace orbinal::views::test {
namespace {

using orbinal::test::TempVeltHome;
using orbinal::test::TestViewContext;

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The chart area of the life-cycle forms in pixels is not needed by the
// model tests: any size gives the same logical coordinates.
const QSize kArea(698, 376);

std::vector<std::vector<QPoint>> PointsOf(const ChartDrawing& d, DrawOp::Kind kind) {
    std::vector<std::vector<QPoint>> out;
    for (const DrawOp* op : d.OpsOf(kind)) out.push_back(op->points);
    return out;
}

std::vector<QString> TextsOf(const ChartDrawing& d) {
    std::vector<QString> out;
    for (const DrawOp* op : d.OpsOf(DrawOp::Text)) out.push_back(op->text);
    return out;
}

using Points = std::vector<QPoint>;

// The distance in pixels from the middle of a text's box to a circle's box:
// the circle a reader takes the text for is the nearest one.
double Reach(const QRect& text, const QRect& circle) {
    const QPointF m = QRectF(text).center();
    const double dx = std::max({0.0, circle.left() - m.x(), m.x() - (circle.left() + circle.width())});
    const double dy = std::max({0.0, circle.top() - m.y(), m.y() - (circle.top() + circle.height())});
    return std::hypot(dx, dy);
}

// ---- helpers ----

TEST(ChartDrawingTest, NumbersNeverBecomeCoordinatesOfInfiniteOrUndefinedValues) {
    EXPECT_EQ(TruncToInt(41.99999), 41);
    EXPECT_EQ(TruncToInt(-0.5), 0);
    EXPECT_EQ(TruncToInt(-7.9), -7);
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(LeadingInt(Q(" 1998")), 1998);
    EXPECT_EQ(LeadingInt(Q("-12x")), -12);
    EXPECT_EQ(LeadingInt(Q("년도")), 0);

    // The mapping: y upward, device = origin + logical x viewport / window.
    ChartDrawing d(QSize(700, 380));
    d.SetMapping(QSize(350, 180), QSize(640, -342), QPoint(60, 350));
    EXPECT_EQ(d.Mapping().ToDevice(QPoint(0, 0)), QPoint(60, 350));
    EXPECT_EQ(d.Mapping().ToDevice(QPoint(350, 180)), QPoint(700, 8));
    EXPECT_EQ(d.Mapping().ToLogicalX(0), -33);
}

TEST(ChartAreaTest, TheAreaDrawsOnceAndAfreshWhenResizedOrRefreshed) {
    orbinal::test::EnsureQApplication();
    // A drawing of one filled box whose colour the test changes.
    int draws = 0;
    QColor fill(255, 0, 0);
    ChartAreaWidget area([&](ChartDrawing& d) {
        ++draws;
        d.FrameDevice(0, 0, d.Size().width(), d.Size().height());
        d.SetMapping(d.Size(), d.Size(), QPoint(0, 0));
        d.SetBrush(fill);
        d.Polygon({QPoint(10, 10), QPoint(30, 10), QPoint(30, 30), QPoint(10, 30)});
    });
    area.resize(120, 80);
    const QImage first = area.grab().toImage();
    EXPECT_EQ(area.grab().toImage(), first);
    EXPECT_EQ(area.Drawing().Size(), QSize(120, 80));
    EXPECT_EQ(draws, 1) << "one drawing serves the picture and every later paint";
    EXPECT_EQ(first.pixel(20, 20) & 0xffffff, 0xff0000u);

    area.resize(200, 90);
    const QImage resized = area.grab().toImage();
    EXPECT_EQ(resized.size(), QSize(200, 90));
    EXPECT_EQ(area.Drawing().Size(), QSize(200, 90));
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(resized.pixel(199, 89) & 0xffffff, 0x000000u) << "the frame's corner at the new size";

    // New data: shown only after Refresh, then drawn once more.
    fill = QColor(0, 0, 255);
    EXPECT_EQ(area.grab().toImage().pixel(20, 20) & 0xffffff, 0xff0000u);
    area.Refresh();
    EXPECT_EQ(area.grab().toImage().pixel(20, 20) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(area.Drawing().OpsOf(DrawOp::Polygon).at(0)->brush, QColor(0, 0, 255));
}

// ---- application counts (CHT037) ----

CAppCountView::Chart CountChart(std::vector<int> applications, std::vector<int> applicants) {
    CAppCountView::Chart c;
    for (size_t i = 0; i < applications.size(); ++i) {
        c.years.push_back(QString::number(1995 + int(i)));
        c.applications.push_back(applications[i]);
        c.applicants.push_back(applicants[i]);
        c.maxApplications = std::max(c.maxApplications, applications[i]);
        c.maxApplicants = std::max(c.maxApplicants, applicants[i]);
    }
    return c;
}

TEST(AppCountChartTest, CirclesArrowsAndAxesLieWhereTheScalesPutThem) {
    orbinal::test::EnsureQApplication();  // the drawing measures the years' texts
    const Points xArrow{{21000, 0}, {20800, 200}, {20800, -200}};
    const Points yArrow{{0, 19000}, {200, 18800}, {-200, 18800}};
    struct Case {
        const char* name;
        CAppCountView::Chart chart;
        std::vector<Points> circles;
        std::vector<Points> arrowheads;  // the two axis arrows follow
        int lines;                       // axes included
        std::vector<QString> yearTexts = {};  // where years share a point; else one per year
        bool besideCircle = false;            // the years right of their circle, not under it
    };
    const Case cases[] = {
        {"no rows", CountChart({}, {}), {}, {}, 2},
        {"one year at the top corner", CountChart({7}, {3}), {{{19600, 18400}, {20400, 17600}}}, {}, 2},
        // Applications 1 -> 2, applicants 1 -> 1: a level arrow; the
        // corners come out of the sine and cosine as the formula gives them.
        {"a level arrow",
         CountChart({1, 2}, {1, 1}),
         {{{9600, 18400}, {10400, 17600}}, {{19600, 18400}, {20400, 17600}}},
         {{{19600, 18000}, {19400, 18199}, {19400, 17800}}},
         3},
        {"a falling count runs back",
         CountChart({4, 2}, {2, 2}),
         {{{19600, 18400}, {20400, 17600}}, {{9600, 18400}, {10400, 17600}}},
         {{{10400, 18000}, {10600, 18199}, {10600, 17800}}},
         3},
        // Two years on one spot: no direction, so no arrowhead.
        // Two years on one spot: no direction, so no arrowhead; one text.
        {"one spot twice",
         CountChart({5, 5}, {2, 2}),
         {{{19600, 18400}, {20400, 17600}}, {{19600, 18400}, {20400, 17600}}},
         {},
         3,
         {Q("1995, 1996")}},
        // Every count 0: the scale is 0 and the points sit on the origin;
        // the years' text, which would run off the area's left edge under
        // the circle, stands right of it.
        {"all counts zero",
         CountChart({0, 0}, {0, 0}),
         {{{-400, 400}, {400, -400}}, {{-400, 400}, {400, -400}}},
         {},
         3,
         {Q("1995, 1996")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d(kArea);
        CAppCountView::DrawChart(d, c.chart);
        EXPECT_EQ(d.Mapping().window, QSize(22000, 20000));
        EXPECT_EQ(d.Mapping().origin, QPoint(30, kArea.height() - 30));
        EXPECT_EQ(d.Mapping().viewport, QSize(kArea.width() - 30, 8 - kArea.height() + 30));
        EXPECT_EQ(PointsOf(d, DrawOp::Ellipse), c.circles);
        std::vector<Points> polygons = c.arrowheads;
        polygons.push_back(xArrow);
        polygons.push_back(yArrow);
        EXPECT_EQ(PointsOf(d, DrawOp::Polygon), polygons);
        EXPECT_EQ(int(d.OpsOf(DrawOp::Line).size()), c.lines);
        // Captions, then the years below their circles.
        const std::vector<QString> texts = TextsOf(d);
        const std::vector<QString> years = c.yearTexts.empty() ? c.chart.years : c.yearTexts;
        ASSERT_EQ(texts.size(), years.size() + 1);
        EXPECT_EQ(texts[0], Q("출원건수"));
        EXPECT_EQ(d.OpsOf(DrawOp::TextUp).at(0)->text, Q("출원인수"));
        for (size_t i = 0; i < years.size(); ++i) {
            const DrawOp* year = d.OpsOf(DrawOp::Text)[i + 1];
            EXPECT_EQ(year->text, years[i]);
            EXPECT_TRUE(year->centred);
            if (c.besideCircle)
                EXPECT_GT(year->points[0].x(), c.circles[i][1].x());
            else
                EXPECT_EQ(year->points[0],
                          QPoint((c.circles[i][0].x() + c.circles[i][1].x()) / 2, c.circles[i][1].y() - 100));
        }
    }
}

TEST(AppCountChartTest, AxesAndCaptionsHaveTheirPlacesFontsAndColours) {
    ChartDrawing d(kArea);
    CAppCountView::DrawChart(d, CountChart({3, 6}, {2, 3}));
    const auto frame = d.OpsOf(DrawOp::Frame);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->points, (Points{{0, 8}, {kArea.width(), kArea.height()}}));
    const auto lines = d.OpsOf(DrawOp::Line);
    EXPECT_EQ(lines[0]->points, (Points{{0, 0}, {0, 19000}}));
    EXPECT_EQ(lines[1]->points, (Points{{0, 0}, {21000, 0}}));
    EXPECT_EQ(lines[2]->pen, QColor(0, 0, 255));
    const DrawOp* caption = d.OpsOf(DrawOp::Text)[0];
    EXPECT_EQ(caption->points[0], QPoint(18000, -300));
    EXPECT_EQ(caption->font, (ChartFont{Q("굴림체"), 800, true}));
    EXPECT_EQ(d.OpsOf(DrawOp::TextUp)[0]->points, (Points{{-700, 18000}, {0, 0}}));
    EXPECT_EQ(d.OpsOf(DrawOp::Text)[1]->font, (ChartFont{Q("Arial"), 1100, true}));
    EXPECT_EQ(d.OpsOf(DrawOp::Ellipse)[0]->brush, QColor(0, 0, 255));
}

// Years at one place were written over each other ("2005" over "2006"):
// years of one point share a text, and no year text covers another at the
// size of the saved picture.
TEST(AppCountChartTest, YearsAtOnePlaceShareATextAndNoYearCoversAnother) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    struct Case {
        const char* name;
        CAppCountView::Chart chart;
        std::vector<QString> shared;  // texts of years that share a point
    };
    const Case cases[] = {
        // 1995 .. 2005: counts that repeat in later years, as a field's early
        // and late years often do.
        {"repeating counts",
         CountChart({3, 5, 5, 8, 12, 12, 20, 8, 5, 3, 12}, {2, 3, 3, 4, 6, 6, 9, 4, 3, 2, 6}),
         {Q("1996, 1997, 2003"), Q("1999, 2000, 2005"), Q("1998, 2002"), Q("1995, 2004")}},
        // Neighbouring points whose years would touch.
        {"close points", CountChart({40, 41, 39, 42, 10}, {20, 20, 21, 21, 5}), {}},
        {"one point", CountChart({4}, {2}), {}},
    };
    for (const QSize size : {kArea, QSize(1460, 560)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            ChartDrawing d(size);
            CAppCountView::DrawChart(d, c.chart);
            const QFontMetrics metrics = d.TextMetrics({Q("Arial"), 1100, true});
            std::vector<QRect> boxes;
            std::vector<QString> written;
            for (const DrawOp* op : d.OpsOf(DrawOp::Text)) {
                if (!op->centred) continue;  // the axis caption
                const QPoint at = d.Mapping().ToDevice(op->points[0]);
                const int w = metrics.horizontalAdvance(op->text);
                boxes.emplace_back(at.x() - w / 2, at.y(), w, metrics.height());
                written.push_back(op->text);
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t k = 0; k < i; ++k)
                    EXPECT_FALSE(boxes[i].intersects(boxes[k])) << written[i].toStdString() << " on " << written[k].toStdString();
            for (const QString& text : c.shared)
                EXPECT_NE(std::find(written.begin(), written.end(), text), written.end()) << text.toStdString();
            // Each year written once at most; here every one finds room.
            for (const QString& year : c.chart.years) {
                int times = 0;
                for (const QString& text : written) times += int(text.split(Q(", ")).count(year));
                EXPECT_EQ(times, 1) << year.toStdString();
            }
        }
    }
}

// The README's sample, 2001 to 2021 (applicants, applications per year):
// maximised, "2008, 2012" moved a line down onto the circle of 2017 and was
// read as that point's; in a smaller window years ran together edge to edge
// ("20032004"). In a window 1,050 pixels wide "2008, 2012" then stood over
// 2004's circle, 18 px from it and 52 px from its own, and read as 2004's.
// At 1,280 and 1,050 pixels and at the form's size "2005, 2006" then stood
// 4 px over the circle of 2008 and 2012.
// No year text covers another point's circle or stands just over or under
// one, each stands nearer its own
// circle than any other, and the texts keep a gap, at the form's size,
// maximised, and in the chart areas of windows 1,600, 1,280 and 1,050 pixels
// wide and of a short one.
TEST(AppCountChartTest, TheSamplesYearsCoverNoOtherCircleAndStandApart) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    const int applicants[] = {4, 3, 6, 6, 6, 6, 3, 6, 7, 8, 5, 6, 5, 10, 7, 7, 5, 9, 9, 10, 1};
    const int applications[] = {5, 3, 5, 6, 9, 9, 4, 8, 11, 14, 11, 8, 13, 10, 12, 15, 8, 14, 15, 19, 1};
    CAppCountView::Chart chart;
    for (int i = 0; i < 21; ++i) {
        chart.years.push_back(QString::number(2001 + i));
        chart.applicants.push_back(applicants[i]);
        chart.applications.push_back(applications[i]);
        chart.maxApplicants = std::max(chart.maxApplicants, applicants[i]);
        chart.maxApplications = std::max(chart.maxApplications, applications[i]);
    }
    // The form's chart area; a maximised window on a screen 1460 wide, on one
    // 1280 by 1024 and on one 1920 by 1080; the areas of windows 1600 by
    // 900, 1280 by 800 and 1050 by 700 (and one about 1050 wide, shorter); a
    // short window's.
    const QSize sizes[] = {kArea,           QSize(1460, 560), QSize(994, 385), QSize(1636, 450), QSize(1316, 289),
                           QSize(982, 376), QSize(752, 376),  QSize(752, 368), QSize(698, 250)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ChartDrawing d(size);
        CAppCountView::DrawChart(d, chart);
        const LogicalMapping& map = d.Mapping();
        const QFontMetrics metrics = d.TextMetrics({Q("Arial"), 1100, true});
        const auto circles = d.OpsOf(DrawOp::Ellipse);
        std::vector<QRect> boxes;
        std::vector<QString> texts;
        for (const DrawOp* op : d.OpsOf(DrawOp::Text)) {
            if (!op->centred) continue;  // the axis caption
            const QPoint at = map.ToDevice(op->points[0]);
            const int w = metrics.horizontalAdvance(op->text);
            const QRect box(at.x() - w / 2, at.y(), w, metrics.height());
            // The text's own point: that of its first year.
            const int year = op->text.left(4).toInt() - 2001;
            ASSERT_GE(year, 0);
            const QPoint own = circles.at(size_t(year))->points[0] + QPoint(400, -400);
            const QRect ownBox = EllipseBox(map, circles.at(size_t(year))->points[0], circles.at(size_t(year))->points[1]);
            for (const DrawOp* circle : circles) {
                const QPoint centre = circle->points[0] + QPoint(400, -400);
                if (centre == own) continue;
                const QRect other = EllipseBox(map, circle->points[0], circle->points[1]);
                EXPECT_FALSE(other.intersects(box))
                    << op->text.toStdString() << " on the circle of (" << centre.x() << ", " << centre.y() << ")";
                // Nor a few pixels over or under it, where it reads as that
                // circle's year: half a line stays free.
                const int half = (metrics.height() + 1) / 2;
                EXPECT_FALSE(other.adjusted(-3, -half, 3, half).intersects(box))
                    << op->text.toStdString() << " stands over or under the circle of (" << centre.x() << ", "
                    << centre.y() << ")";
                // Read as the point it stands nearest to.
                EXPECT_LT(Reach(box, ownBox), Reach(box, other))
                    << op->text.toStdString() << " nearer the circle of (" << centre.x() << ", " << centre.y()
                    << ") than its own";
            }
            for (size_t k = 0; k < boxes.size(); ++k)
                EXPECT_FALSE(boxes[k].adjusted(-2, -2, 2, 2).intersects(box))
                    << op->text.toStdString() << " runs into " << texts[k].toStdString();
            boxes.push_back(box);
            texts.push_back(op->text);
        }
        // Each year once; here every one finds room (one without room would
        // be left to the list under the chart).
        for (const QString& year : chart.years) {
            int times = 0;
            for (const QString& text : texts) times += int(text.split(Q(", ")).count(year));
            EXPECT_EQ(times, 1) << year.toStdString();
        }
    }
}

// ---- growth (CHT036) ----

TEST(AppGrowChartTest, RatesAreTruncatedAndTheMaximumRoundedUpToHundreds) {
    struct Case {
        std::vector<int> counts;
        std::vector<int> rates;
        int maxGrowth, zeroLine;
    };
    const Case cases[] = {
        {{}, {}, 100, 8500},
        {{7}, {100}, 100, 8500},
        {{10, 5}, {100, -50}, 100, 8500},
        {{3, 4}, {100, 33}, 100, 8500},
        {{1, 250}, {100, 24900}, 24900, 68},
        {{100, 201}, {100, 101}, 200, 5666},
        // After a year without applications there is nothing to grow from.
        {{4, 0, 6}, {100, -100, 0}, 100, 8500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        CAppGrowView::Chart chart;
        chart.applications = c.counts;
        CAppGrowView::ComputeGrowthRates(chart);
        EXPECT_EQ(chart.growth, c.rates);
        EXPECT_EQ(chart.maxGrowth, c.maxGrowth);
        EXPECT_EQ(CAppGrowView::ZeroLine(chart.maxGrowth), c.zeroLine);
    }
    const std::pair<int, std::vector<int>> radii[] = {
        {4, {500, 1000, 1500, 2000}}, {6, {100, 200}}, {11, {60}}, {21, {40}}, {31, {20}}, {41, {10}}};
    for (const auto& [n, expected] : radii)
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(CAppGrowView::Radius(int(k), n), expected[k]) << n;
}

TEST(AppGrowChartTest, YearsAreCirclesJoinedByArrowsFromTheZeroLine) {
    // No rows: the axes, the zero line at 8500 and the captions.
    {
        CAppGrowView::Chart chart;
        CAppGrowView::ComputeGrowthRates(chart);
        ChartDrawing d(kArea);
        CAppGrowView::DrawChart(d, chart);
        EXPECT_EQ(PointsOf(d, DrawOp::Line),
                  (std::vector<Points>{{{0, 0}, {0, 17000}}, {{0, 0}, {27000, 0}}, {{0, 8500}, {27000, 8500}}}));
        EXPECT_EQ(PointsOf(d, DrawOp::Text), (std::vector<Points>{{{150, 8420}}}));
        EXPECT_EQ(PointsOf(d, DrawOp::TextUp), (std::vector<Points>{{{-1000, 13000}, {0, -1500}}}));
        EXPECT_TRUE(d.OpsOf(DrawOp::Ellipse).empty());
        EXPECT_EQ(d.Mapping().origin, QPoint(36, kArea.height() - 6));
    }
    // One year: rate 100 at the top, the full count at the right, radius 500,
    // an arrow from the start of the zero line to the circle's rim.
    {
        CAppGrowView::Chart chart;
        chart.years = {Q("2001")};
        chart.applications = {7};
        chart.maxApplications = 7;
        CAppGrowView::ComputeGrowthRates(chart);
        ChartDrawing d(kArea);
        CAppGrowView::DrawChart(d, chart);
        EXPECT_EQ(PointsOf(d, DrawOp::Ellipse), (std::vector<Points>{{{25500, 16500}, {26500, 15500}}}));
        EXPECT_EQ(d.OpsOf(DrawOp::Ellipse)[0]->brush, QColor(255, 0, 0));
        EXPECT_EQ(d.OpsOf(DrawOp::Line).back()->points, (Points{{0, 8500}, {26000, 16000}}));
        const auto arrows = PointsOf(d, DrawOp::Polygon);
        ASSERT_EQ(arrows.size(), 1u);
        // Direction (26000, 7500) / 27060.12...: the tip 500 before the centre.
        EXPECT_EQ(arrows[0][0], QPoint(26000 - 480, 16000 - 138));
    }
    // The same count twice: the second point repeats the first, without an arrowhead.
    {
        CAppGrowView::Chart chart;
        chart.years = {Q("1996"), Q("1997"), Q("1998")};
        chart.applications = {4, 4, 4};
        chart.maxApplications = 4;
        CAppGrowView::ComputeGrowthRates(chart);
        ChartDrawing d(kArea);
        CAppGrowView::DrawChart(d, chart);
        EXPECT_EQ(PointsOf(d, DrawOp::Polygon).size(), 2u);
        EXPECT_EQ(PointsOf(d, DrawOp::Ellipse).size(), 3u);
    }
    // Falling counts fall below the zero line.
    {
        CAppGrowView::Chart chart;
        chart.years = {Q("1996"), Q("1997"), Q("1998")};
        chart.applications = {10, 5, 5};
        chart.maxApplications = 10;
        CAppGrowView::ComputeGrowthRates(chart);
        ChartDrawing d(kArea);
        CAppGrowView::DrawChart(d, chart);
        const auto circles = PointsOf(d, DrawOp::Ellipse);
        ASSERT_EQ(circles.size(), 3u);
        // Rate -50 at x 13000: y = -50 x 75 + 8500 = 4750, radius 1000.
        EXPECT_EQ(circles[1], (Points{{12000, 5750}, {14000, 3750}}));
        // Rate 0 at the same count: on the zero line, an arrow straight up.
        EXPECT_EQ(circles[2], (Points{{11500, 10000}, {14500, 7000}}));
        EXPECT_EQ(PointsOf(d, DrawOp::Polygon).size(), 3u);
    }
}

// ---- entry maps (CHT017 to CHT020) ----

CEntryMapView::Periods PeriodsOf(const std::vector<std::pair<const char*, int>>& rows) {
    CEntryMapView::Periods p;
    for (const auto& [item, year] : rows) {
        p.rowItems.push_back(Q(item));
        p.rowYears.push_back(year);
        p.minYear = std::min(p.minYear, year);
        p.maxYear = std::max(p.maxYear, year);
    }
    CEntryMapView::CollectItemsB(p);
    return p;
}

TEST(EntryMapChartTest, TheWorkedExampleOfBothMapTypes) {
    // Years 1995 to 2004, five rows, a new entry in 1998 on the second.
    CEntryMapView::Entries entries;
    entries.names = {Q("가"), Q("나"), Q("다"), Q("라"), Q("마")};
    entries.years = {1995, 1998, 2000, 2002, 2004};
    entries.minYear = 1995;
    entries.maxYear = 2004;
    ChartDrawing a(QSize(696, 364));
    const std::vector<int> posA = CEntryMapView::DrawChartA(a, entries);
    EXPECT_EQ(posA, (std::vector<int>{140, 112, 84, 56, 28}));
    const auto lines = PointsOf(a, DrawOp::Line);
    ASSERT_EQ(lines.size(), 10u + 5u + 2u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[size_t(i)], (Points{{31 * (i + 1), 0}, {31 * (i + 1), 156}}));
    EXPECT_EQ(lines[10], (Points{{0, 28}, {330, 28}}));  // the last row first
    EXPECT_EQ(lines[14], (Points{{0, 140}, {330, 140}}));
    EXPECT_EQ(lines[15], (Points{{0, 0}, {0, 166}}));
    EXPECT_EQ(lines[16], (Points{{0, 0}, {340, 0}}));
    EXPECT_EQ(a.OpsOf(DrawOp::Line)[0]->penStyle, Qt::DotLine);
    const std::vector<QString> texts = TextsOf(a);
    EXPECT_EQ(texts[0], Q("1995"));
    EXPECT_EQ(texts[9], Q("2004"));
    EXPECT_EQ(texts[10], Q("마"));
    EXPECT_EQ(a.OpsOf(DrawOp::Text)[0]->points[0], QPoint(27, -3));
    EXPECT_EQ(a.OpsOf(DrawOp::Text)[14]->points[0], QPoint(a.Mapping().ToLogicalX(3), 144));
    const auto triangles = PointsOf(a, DrawOp::Polygon);
    ASSERT_EQ(triangles.size(), 6u);
    EXPECT_EQ(triangles[1], (Points{{130, 112}, {118, 115}, {118, 109}}));
    EXPECT_EQ(a.OpsOf(DrawOp::Polygon)[1]->brush, QColor(255, 255, 0));
    EXPECT_EQ(triangles[5], (Points{{340, 0}, {337, 3}, {337, -3}}));
    EXPECT_EQ(a.OpsOf(DrawOp::Polygon)[5]->brush, QColor(Qt::black));

    // An item with rows for 1996, 1997 and 1999 among others.
    const CEntryMapView::Periods periods = PeriodsOf(
        {{"가", 1995}, {"나", 1996}, {"나", 1997}, {"다", 2000}, {"나", 1999}, {"라", 2002}, {"마", 2004}});
    ChartDrawing b(QSize(696, 364));
    const std::vector<int> posB = CEntryMapView::DrawChartB(b, periods);
    EXPECT_EQ(posB, (std::vector<int>{140, 112, 84, 56, 28}));
    const auto circles = PointsOf(b, DrawOp::Ellipse);
    ASSERT_EQ(circles.size(), 7u);
    EXPECT_EQ(circles[1], (Points{{58, 116}, {66, 108}}));
    EXPECT_EQ(circles[2], (Points{{89, 116}, {97, 108}}));
    EXPECT_EQ(circles[4], (Points{{151, 116}, {159, 108}}));
    std::vector<Points> strokes;
    for (const DrawOp* op : b.OpsOf(DrawOp::Line))
        if (op->pen == QColor(255, 0, 0)) strokes.push_back(op->points);
    EXPECT_EQ(strokes, (std::vector<Points>{{{66, 112}, {89, 112}}}));
}

TEST(EntryMapChartTest, EdgeCasesOfTheScales) {
    struct Case {
        const char* name;
        CEntryMapView::Periods periods;
        int yearLines, rowStep, xEnd, yEnd;
    };
    std::vector<std::pair<const char*, int>> manyItems;
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 170; ++i) names.push_back("항목" + std::to_string(i));
    for (const std::string& n : names) manyItems.push_back({n.c_str(), 2000});
    const Case cases[] = {
        // No rows: bounds 0 and 1000000, X 0, Y 170.
        {"no rows", PeriodsOf({}), 0, 170, 345, 85},
        {"one year", PeriodsOf({{"가", 2001}, {"나", 2001}}), 1, 56, 259, 142},
        // A year read as 0 beside real years: 2001 year lines, all on the axis.
        {"a year read as 0", PeriodsOf({{"가", 0}, {"가", 2000}}), 2001, 85, 345, 128},
        {"170 items", PeriodsOf(manyItems), 1, 0, 259, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d(QSize(696, 364));
        const std::vector<int> pos = CEntryMapView::DrawChartB(d, c.periods);
        int yearLines = 0;
        for (const DrawOp* op : d.OpsOf(DrawOp::Line))
            if (op->penStyle == Qt::DotLine && op->points[0].y() == 0 && op->points[1].x() == op->points[0].x())
                ++yearLines;
        EXPECT_EQ(yearLines, c.yearLines);
        for (size_t k = 0; k < pos.size(); ++k) EXPECT_EQ(pos[k], int(pos.size() - k) * c.rowStep);
        const auto lines = PointsOf(d, DrawOp::Line);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], (Points{{0, 0}, {0, c.yEnd + 10}}));
        EXPECT_EQ(lines.back(), (Points{{0, 0}, {c.xEnd + 10, 0}}));
        if (c.yearLines > 1 && c.rowStep == 85) {
            // X is 0: every year line and mark on the vertical axis.
            EXPECT_EQ(lines[1], (Points{{0, 0}, {0, c.yEnd}}));
            EXPECT_EQ(PointsOf(d, DrawOp::Ellipse)[1], (Points{{-4, 89}, {4, 81}}));
        }
    }
}

// In the picture of a report (the form's chart area) the years ran into one
// another ("20082009") and the heads ran from left of the axis into the plot
// under the first year's marks. The years are thinned to every 2nd, 5th, ...
// from the first, and the heads stay left of the axis.
TEST(EntryMapChartTest, YearsStandApartAndHeadsStayLeftOfTheAxis) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    static const char* const applicants[] = {"하늬솔에너지 주식회사", "가람누리소재 주식회사", "희나리화학 주식회사",
                                             "Quillfeather Power Systems, Inc.", "별무리배터리 주식회사",
                                             "온새미모빌리티 주식회사", "새솔대학교 산학협력단", "다솜빛전자 주식회사",
                                             "Northmere Materials Corp.", "Bramblecote Cell Technologies LLC",
                                             "Larkspur Vale University", "마루솔기술연구원", "Tidewick Motors, Inc."};
    std::vector<std::pair<const char*, int>> applicantYears;
    for (int a = 0; a < 13; ++a)
        for (int year = 2001 + a % 4; year <= 2021; year += 1 + a % 3) applicantYears.push_back({applicants[a], year});
    static std::vector<std::string> inventors;
    inventors.clear();
    for (int i = 0; i < 71; ++i) inventors.push_back(i % 3 ? "발명자" + std::to_string(i) : "Delphine Saltmarsh " + std::to_string(i));
    std::vector<std::pair<const char*, int>> inventorYears;
    for (int i = 0; i < 71; ++i) inventorYears.push_back({inventors[size_t(i)].c_str(), 2001 + i % 21});
    const struct Case {
        const char* name;
        CEntryMapView::Periods periods;
        QSize area;
    } cases[] = {
        {"13 applicants in the picture", PeriodsOf(applicantYears), QSize(690, 364)},
        {"13 applicants maximised", PeriodsOf(applicantYears), QSize(1460, 560)},
        {"71 inventors in the picture", PeriodsOf(inventorYears), QSize(696, 364)},
        {"71 inventors maximised", PeriodsOf(inventorYears), QSize(1460, 560)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d(c.area);
        const std::vector<int> posY = CEntryMapView::DrawChartB(d, c.periods);
        const LogicalMapping& map = d.Mapping();
        const QFontMetrics plain = d.TextMetrics({});
        const int axis = map.ToDevice(QPoint(0, 0)).x();
        std::vector<QRect> years, heads;
        std::vector<int> written;
        for (const DrawOp* op : d.OpsOf(DrawOp::Text)) {
            const QPoint at = map.ToDevice(op->points[0]);
            const QRect box(at, QSize(plain.horizontalAdvance(op->text), plain.height()));
            if (op->points[0].y() == -3) {
                years.push_back(box);
                written.push_back(op->text.toInt());
            } else {
                heads.push_back(box);
            }
        }
        // The first year, then years evenly stepped, their texts apart.
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written[0], 2001);
        for (size_t i = 1; i < years.size(); ++i) {
            EXPECT_EQ(written[i] - written[i - 1], written[1] - written[0]);
            EXPECT_GE(years[i].left() - years[i - 1].right(), 3) << written[i];
        }
        EXPECT_GE(written.back() + (written[1] - written[0]), 2022) << "up to the last year's step";
        // Every head written, left of the axis, none over another or under a mark.
        EXPECT_EQ(heads.size(), c.periods.items.size());
        std::vector<QRect> marks;
        for (const DrawOp* op : d.OpsOf(DrawOp::Ellipse))
            marks.push_back(QRect(map.ToDevice(op->points[0]), map.ToDevice(op->points[1])).normalized());
        for (size_t i = 0; i < heads.size(); ++i) {
            EXPECT_GE(heads[i].left(), 0);
            EXPECT_LT(heads[i].right(), axis - 2);
            for (size_t k = 0; k < i; ++k) EXPECT_FALSE(heads[i].intersects(heads[k])) << i << " on " << k;
            for (const QRect& mark : marks) EXPECT_FALSE(heads[i].intersects(mark)) << i;
        }
        EXPECT_EQ(posY.size(), c.periods.items.size());
    }
}

// The entry map of the sample's 71 inventors put discs about 16 pixels tall
// on rows 4 pixels apart, one solid band. The marks of both maps are sized
// to their rows, as the bubble matrices size their discs: those of
// neighbouring rows stand apart (at most touching), each at least 3 pixels
// across; a map of few rows keeps the marks it had.
TEST(EntryMapChartTest, MarksFitTheirRowsHoweverManyRowsThereAre) {
    orbinal::test::EnsureQApplication();
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 71; ++i) names.push_back("발명자" + std::to_string(i));
    std::vector<std::pair<const char*, int>> periods;
    CEntryMapView::Entries entries;
    entries.minYear = 2001;
    entries.maxYear = 2021;
    // Neighbouring inventors enter in the same year, four by four, and stay
    // four years: their marks stand one above the other.
    for (int i = 0; i < 71; ++i) {
        const int first = 2001 + (i / 4) % 18;
        for (int year = first; year <= std::min(2021, first + 3); ++year)
            periods.push_back({names[size_t(i)].c_str(), year});
        entries.names.push_back(Q(names[size_t(i)].c_str()));
        entries.years.push_back(first);
    }
    const CEntryMapView::Periods p = PeriodsOf(periods);
    for (const QSize size : {QSize(696, 364), QSize(1460, 560)}) {
        SCOPED_TRACE(size.width());
        for (const bool mapB : {true, false}) {
            SCOPED_TRACE(mapB ? "entry periods (B)" : "new entries (A)");
            ChartDrawing d(size);
            const std::vector<int> posY =
                mapB ? CEntryMapView::DrawChartB(d, p) : CEntryMapView::DrawChartA(d, entries);
            const LogicalMapping& map = d.Mapping();
            struct Mark {
                int row;
                QRect box;
            };
            std::vector<Mark> marks;
            if (mapB) {
                for (const DrawOp* op : d.OpsOf(DrawOp::Ellipse)) {
                    const int y = (op->points[0].y() + op->points[1].y()) / 2;
                    marks.push_back({int(std::find(posY.begin(), posY.end(), y) - posY.begin()),
                                     EllipseBox(map, op->points[0], op->points[1])});
                }
            } else {
                for (const DrawOp* op : d.OpsOf(DrawOp::Polygon)) {
                    if (op->brush != QColor(255, 255, 0)) continue;  // the axis's arrowhead
                    QRect box;
                    for (const QPoint& corner : op->points) box |= QRect(map.ToDevice(corner), QSize(1, 1));
                    marks.push_back({int(std::find(posY.begin(), posY.end(), op->points[0].y()) - posY.begin()), box});
                }
            }
            ASSERT_EQ(marks.size(), mapB ? p.rowItems.size() : entries.names.size());
            for (const Mark& mark : marks) {
                ASSERT_LT(size_t(mark.row), posY.size());
                EXPECT_GE(std::min(mark.box.width(), mark.box.height()), 3) << mark.row;
            }
            for (size_t i = 0; i < marks.size(); ++i)
                for (size_t k = 0; k < i; ++k) {
                    if (marks[i].row == marks[k].row) continue;
                    const QRect both = marks[i].box.intersected(marks[k].box);
                    EXPECT_TRUE(both.isEmpty() || both.height() <= 1)
                        << "rows " << marks[i].row << " and " << marks[k].row << " overlap by " << both.height();
                }
        }
    }
}

TEST(EntryMapChartTest, StrokesJoinEachItemsSuccessiveYearsInTableOrder) {
    struct Case {
        const char* name;
        CEntryMapView::Periods periods;
        int strokes, circles;
    };
    const Case cases[] = {
        {"spread among other items", PeriodsOf({{"가", 2000}, {"나", 2000}, {"가", 2001}, {"나", 2003}, {"가", 2002}}),
         2, 5},
        {"descending years are not joined", PeriodsOf({{"가", 2001}, {"가", 2000}}), 0, 2},
        {"the same year twice: one circle drawn twice", PeriodsOf({{"가", 2001}, {"가", 2001}}), 0, 2},
        {"a gap is not joined", PeriodsOf({{"가", 2001}, {"가", 2003}, {"가", 2004}}), 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d(QSize(696, 364));
        CEntryMapView::DrawChartB(d, c.periods);
        int strokes = 0;
        for (const DrawOp* op : d.OpsOf(DrawOp::Line)) strokes += op->pen == QColor(255, 0, 0);
        EXPECT_EQ(strokes, c.strokes);
        EXPECT_EQ(int(d.OpsOf(DrawOp::Ellipse).size()), c.circles);
    }
}

TEST(EntryMapDataTest, ItemsComeByFirstAppearanceComparedExactly) {
    const CEntryMapView::Periods p =
        PeriodsOf({{"Kim", 2000}, {"kim", 2000}, {"Kim ", 2001}, {"Kim", 2001}, {"이", 1999}, {"kim", 2002}});
    EXPECT_EQ(p.items, (std::vector<QString>{Q("Kim"), Q("kim"), Q("Kim "), Q("이")}));
    EXPECT_EQ(p.rowPlace, (std::vector<int>{0, 1, 2, 0, 3, 1}));
    EXPECT_TRUE(PeriodsOf({}).items.empty());

    // The new entries: by row number, then column; '1' cells only.
    ChartCells cells;
    const orbinal::test::TextMatrix m = {{{}, Q("갑"), Q("을")},
                                         {Q("2003"), Q("1"), Q("1")},
                                         {Q("1999"), Q("0"), Q("1")},
                                         {Q("년도"), Q("1"), Q("x")}};
    for (size_t r = 0; r < m.size(); ++r)
        for (size_t c = 0; c < m[r].size(); ++c) {
            cells.cells.push_back({int(r), int(c), m[r][c]});
            cells.maxRow = std::max(cells.maxRow, int(r));
            cells.maxCol = std::max(cells.maxCol, int(c));
        }
    const CEntryMapView::Entries e = CEntryMapView::LoadEntries(cells);
    EXPECT_EQ(e.names, (std::vector<QString>{Q("갑"), Q("을"), Q("을"), Q("갑")}));
    EXPECT_EQ(e.years, (std::vector<int>{2003, 2003, 1999, 0}));
    EXPECT_EQ(e.minYear, 0);
    EXPECT_EQ(e.maxYear, 2003);
    const CEntryMapView::Entries none = CEntryMapView::LoadEntries(ChartCells());
    EXPECT_TRUE(none.names.empty());
    EXPECT_EQ(none.minYear, 1000000);
    EXPECT_EQ(none.maxYear, 0);
}

// ---- painting ----

// The drawing painted one step at a time: each step as a drawing of its
// own, so nothing of one step can be left out because of another.
QImage PaintedStepByStep(const ChartDrawing& d) {
    QImage image(d.Size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QFont font;
    for (const DrawOp& op : d.Ops()) {
        ChartDrawing one(d.Size());
        one.SetMapping(d.Mapping().window, d.Mapping().viewport, d.Mapping().origin);
        one.SetPen(op.pen, op.penWidth, op.penStyle);
        one.SetBrush(op.brush);
        one.SetFont(op.font);
        one.SetTextColor(op.textColor);
        one.SetTextCentred(op.centred);
        one.SetTextOpaque(op.opaque);
        switch (op.kind) {
        case DrawOp::Frame:
            one.FrameDevice(op.points[0].x(), op.points[0].y(), op.points[1].x(), op.points[1].y());
            break;
        case DrawOp::Line: one.Line(op.points[0], op.points[1]); break;
        case DrawOp::Ellipse: one.Ellipse(op.points[0], op.points[1]); break;
        case DrawOp::Polygon: one.Polygon(op.points); break;
        case DrawOp::Text: one.Text(op.points[0], op.text); break;
        case DrawOp::TextUp: one.TextUp(op.points[0], op.points[1], op.text); break;
        }
        PaintChart(painter, one, font);
    }
    return image;
}

QImage Painted(const ChartDrawing& d) {
    QImage image(d.Size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(painter, d, QFont());
    return image;
}

// An area wider than its form stretches the logical x axis more than y: a
// circle of the drawing stays round (as wide as high, the smaller of its
// two spans), an ellipse that is not a circle keeps its stretched box.
TEST(ChartPaintTest, CirclesStayRoundWhereTheAreaStretchesOneAxis) {
    orbinal::test::EnsureQApplication();
    ChartDrawing d(QSize(400, 100));
    d.SetMapping(QSize(100, 100), QSize(400, -100), QPoint(0, 100));
    d.SetPen(Qt::black, 0);
    d.SetBrush(QColor(255, 0, 0));
    d.Ellipse(QPoint(15, 60), QPoint(35, 40));   // a circle of radius 10 about (25, 50)
    d.Ellipse(QPoint(65, 20), QPoint(85, 10));  // an ellipse 20 by 10
    const QImage image = Painted(d);
    // The red span of a row and of a column through a shape's centre.
    const auto span = [&](QPoint centre, bool across) {
        int n = 0;
        for (int i = 0; i < (across ? image.width() : image.height()); ++i) {
            const QPoint at = across ? QPoint(i, centre.y()) : QPoint(centre.x(), i);
            if ((image.pixel(at) & 0xffffff) == 0xff0000u) ++n;
        }
        return n;
    };
    const QPoint circle = d.Mapping().ToDevice(QPoint(25, 50)), ellipse = d.Mapping().ToDevice(QPoint(75, 15));
    EXPECT_NEAR(span(circle, true), span(circle, false), 1);
    EXPECT_NEAR(span(circle, false), 19, 1);
    EXPECT_GT(span(ellipse, true), 6 * span(ellipse, false));
}

// A title box left of the axis is sized in logical units; in an area wider
// than its form it would reach past the area's left edge and the text be
// cut there ("년대비..." for "전년대비..."): it is kept inside the area.
TEST(ChartPaintTest, TitleBoxesStayInsideTheArea) {
    orbinal::test::EnsureQApplication();
    ChartDrawing d(QSize(400, 200));
    // Logical x -100 .. 0 falls on device x -60 .. 40.
    d.SetMapping(QSize(100, 100), QSize(100, -100), QPoint(40, 150));
    d.TextUp(QPoint(-100, 100), QPoint(0, 0), Q("가나다"));
    const QImage image = Painted(d);
    QRect ink;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark, ink |= QRect(x, y, 1, 1);
    EXPECT_GT(dark, 30) << "the text shows";
    // Whole, in the middle of the part of its box inside the area.
    EXPECT_GE(ink.height(), QFontMetrics(d.PlainFont()).horizontalAdvance(Q("가나다")) * 0.85);
    EXPECT_NEAR(ink.center().x(), 20, 3);
}

// The titles beside the vertical axes of the life-cycle charts were set in a
// box a syllable or two wide, their characters touching in interleaved
// columns ("출원 / 인수"): each reads upward in one line, its characters apart.
TEST(ChartPaintTest, TitlesBesideTheVerticalAxisReadUpwardInOneLine) {
    orbinal::test::EnsureQApplication();
    CAppGrowView::Chart grow;
    CAppGrowView::ComputeGrowthRates(grow);
    const struct Case {
        const char* name;
        QSize area;  // the form's chart area, and a maximised one
        std::function<void(ChartDrawing&)> draw;
    } cases[] = {
        {"growth in its picture", QSize(698, 346), [&](ChartDrawing& d) { CAppGrowView::DrawChart(d, grow); }},
        {"growth maximised", QSize(1460, 540), [&](ChartDrawing& d) { CAppGrowView::DrawChart(d, grow); }},
        {"counts in their picture", QSize(698, 376),
         [](ChartDrawing& d) { CAppCountView::DrawChart(d, CountChart({}, {})); }},
        {"counts maximised", QSize(1460, 560), [](ChartDrawing& d) { CAppCountView::DrawChart(d, CountChart({}, {})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing whole(c.area);
        c.draw(whole);
        ASSERT_EQ(whole.OpsOf(DrawOp::TextUp).size(), 1u);
        const DrawOp& title = *whole.OpsOf(DrawOp::TextUp)[0];
        // The title alone, painted as the chart paints it.
        ChartDrawing d(c.area);
        d.SetMapping(whole.Mapping().window, whole.Mapping().viewport, whole.Mapping().origin);
        d.SetFont(title.font);
        d.TextUp(title.points[0], title.points[1], title.text);
        const QImage image = Painted(d);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        const QFontMetrics metrics = d.TextMetrics(title.font);
        ASSERT_FALSE(ink.isEmpty());
        // One line read upward: as tall as the text is long, one line wide.
        EXPECT_GE(ink.height(), metrics.horizontalAdvance(title.text) * 0.85) << ink.height();
        EXPECT_LE(ink.width(), metrics.height()) << ink.width();
        EXPECT_GE(ink.left(), 0);
        EXPECT_LT(ink.right(), d.Mapping().ToDevice(QPoint(0, 0)).x()) << "left of the axis";
    }
}

TEST(ChartPaintTest, ShapesPaintedAgainLaterAreLeftOutWithoutChangingAPixel) {
    orbinal::test::EnsureQApplication();
    struct Case {
        const char* name;
        std::function<void(ChartDrawing&)> draw;
    };
    // An entry-period map of more items than the map has rows: its lines
    // and circles fall on one another over and over.
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 400; ++i) names.push_back("발명자 " + std::to_string(i));
    std::vector<std::pair<const char*, int>> rows;
    for (int i = 0; i < 400; ++i)
        for (int k : {0, 1, 2, 4, 5}) rows.push_back({names[size_t(i)].c_str(), 1990 + i % 12 + k});
    const CEntryMapView::Periods crowded = PeriodsOf(rows);

    const Case cases[] = {
        {"a crowded entry-period map", [&](ChartDrawing& d) { CEntryMapView::DrawChartB(d, crowded); }},
        {"an opaque circle over another colour, then again",
         [](ChartDrawing& d) {
             d.SetBrush(QColor(255, 255, 0));
             d.Ellipse({20, 20}, {60, 60});
             d.SetBrush(QColor(0, 0, 255));
             d.Ellipse({40, 40}, {80, 80});
             d.SetBrush(QColor(255, 255, 0));
             d.Ellipse({20, 20}, {60, 60});
             d.Ellipse({60, 60}, {20, 20});  // the same box from its other corners
         }},
        {"translucent brush and pen are blended each time",
         [](ChartDrawing& d) {
             d.SetBrush(QColor(255, 0, 0, 100));
             for (int i = 0; i < 3; ++i) d.Ellipse({20, 20}, {60, 60});
             d.SetPen(QColor(0, 128, 0, 90), 2);
             d.SetBrush(std::nullopt);
             for (int i = 0; i < 3; ++i) d.Line({10, 70}, {90, 70});
             d.SetBrush(QColor(0, 0, 255, 60));
             d.SetPen(Qt::black);
             for (int i = 0; i < 3; ++i) d.Polygon({{10, 10}, {50, 90}, {90, 10}});
         }},
        {"texts at one place are blended each time",
         [](ChartDrawing& d) {
             for (int i = 0; i < 4; ++i) d.Text({10, 50}, Q("발명자 김철수"));
             d.SetTextOpaque(true);
             d.Text({10, 30}, Q("가나다"));
             d.SetTextOpaque(false);
             d.Text({10, 30}, Q("가나다"));
         }},
        {"dotted and solid lines with texts and other pens between",
         [](ChartDrawing& d) {
             for (int i = 0; i < 3; ++i) {
                 d.SetPen(QColor(0, 0, 255), 0, Qt::DotLine);
                 d.Line({0, 40}, {100, 40});
                 d.Text({5, 44}, Q("항목"));
                 d.SetPen(QColor(255, 0, 0), 3);
                 d.Line({10, 40}, {60, 40});
                 d.SetPen(Qt::black, 1);
                 d.Line({30, 0}, {30, 90});
             }
             d.SetPen(QColor(255, 0, 0), 3);
             d.Line({10, 40}, {60, 40});
         }},
        {"the same places with other tools cover less",
         [](ChartDrawing& d) {
             d.SetBrush(QColor(255, 255, 0));
             d.Ellipse({20, 20}, {60, 60});
             d.SetBrush(std::nullopt);
             d.Ellipse({20, 20}, {60, 60});
             d.SetPen(Qt::black, 3);
             d.Line({0, 80}, {100, 80});
             d.SetPen(Qt::black, 0, Qt::DotLine);
             d.Line({0, 80}, {100, 80});
         }},
        {"opaque triangles over one another",
         [](ChartDrawing& d) {
             d.SetBrush(QColor(255, 255, 0));
             d.Polygon({{10, 10}, {50, 90}, {90, 10}});
             d.SetBrush(QColor(Qt::black));
             d.Polygon({{30, 10}, {50, 50}, {70, 10}});
             d.SetBrush(QColor(255, 255, 0));
             d.Polygon({{10, 10}, {50, 90}, {90, 10}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d(QSize(300, 200));
        d.FrameDevice(0, 0, 300, 200);
        d.SetMapping(QSize(100, 100), QSize(280, -180), QPoint(10, 190));
        c.draw(d);
        EXPECT_EQ(Painted(d), PaintedStepByStep(d));
    }
}

// ---- bubble matrices (CHT030 to CHT032) ----

CBubbleMatrixView::Matrix MatrixOf(const orbinal::test::TextMatrix& m) {
    ChartCells cells;
    for (size_t r = 0; r < m.size(); ++r)
        for (size_t c = 0; c < m[r].size(); ++c) {
            if (m[r][c].isNull()) continue;
            cells.cells.push_back({int(r), int(c), m[r][c]});
            cells.maxRow = std::max(cells.maxRow, int(r));
            cells.maxCol = std::max(cells.maxCol, int(c));
        }
    CBubbleMatrixView::Matrix matrix;
    CBubbleMatrixView::LoadCells(cells, matrix);
    CBubbleMatrixView::BuildHeads(matrix);
    CBubbleMatrixView::BuildMatrix(matrix);
    return matrix;
}

TEST(BubbleChartTest, DiscRadiiGrowWithTheCountUpToHalfTheSmallerCellSide) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    struct Case {
        const char* name;
        orbinal::test::TextMatrix table;
        QPoint centre;  // of the disc checked
        int radius;     // -1: no disc at all
        QString number;
        int xEnd, yEnd;
    };
    const QString e;  // an empty head text
    const Case cases[] = {
        {"count 5", {{e, Q("갑")}, {Q("A"), Q("5")}}, {172, 85}, 42, Q("5"), 259, 128},
        // 42 / 79 x 79 falls just below 42.
        {"count 79", {{e, Q("갑")}, {Q("A"), Q("79")}}, {172, 85}, 41, Q("79"), 259, 128},
        // Three row heads, two column heads, 5 of at most 12: 28 / 12 x 5.
        {"three by two",
         {{e, Q("갑"), Q("을")}, {Q("A"), Q("5"), Q("12")}, {Q("B"), Q("0"), Q("1")}, {Q("C"), Q("2"), Q("3")}},
         {86, 112},
         11,
         Q("5"),
         302,
         142},
        {"count 0 of a non-zero matrix", {{e, Q("갑"), Q("을")}, {Q("A"), Q("0"), Q("4")}}, {172, 112}, 0, Q("0"), 259, 142},
        // All counts 0: no discs, only the numbers.
        {"all zero", {{e, Q("갑")}, {Q("A"), Q("0")}}, {172, 85}, -1, Q("0"), 259, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBubbleMatrixView::Matrix m = MatrixOf(c.table);
        ChartDrawing d(QSize(698, 364));
        std::vector<int> posX, posY;
        CBubbleMatrixView::DrawChart(d, m, &posX, &posY);
        const auto discs = PointsOf(d, DrawOp::Ellipse);
        if (c.radius < 0) {
            EXPECT_TRUE(discs.empty());
        } else {
            ASSERT_FALSE(discs.empty());
            const Points expected{{c.centre.x() - c.radius, c.centre.y() + c.radius},
                                  {c.centre.x() + c.radius, c.centre.y() - c.radius}};
            EXPECT_EQ(discs[0], expected);
            EXPECT_EQ(d.OpsOf(DrawOp::Ellipse)[0]->brush, QColor(255, 255, 0));
        }
        // The first crossing's number, top-centred 5 above it.
        bool found = false;
        for (const DrawOp* op : d.OpsOf(DrawOp::Text))
            if (op->centred && op->points[0] == QPoint(c.centre.x(), c.centre.y() + 5)) {
                EXPECT_EQ(op->text, c.number);
                EXPECT_EQ(op->textColor, QColor(255, 10, 0));
                EXPECT_EQ(op->font, (ChartFont{Q("Arial"), 10, true}));
                found = true;
            }
        EXPECT_TRUE(found);
        // Every crossing has its number, zeros included.
        int numbers = 0;
        for (const DrawOp* op : d.OpsOf(DrawOp::Text)) numbers += op->centred;
        EXPECT_EQ(numbers, int(m.rowHeads.size() * m.colHeads.size()));
        const auto lines = PointsOf(d, DrawOp::Line);
        EXPECT_EQ(lines[lines.size() - 2], (Points{{0, 0}, {0, c.yEnd + 10}}));
        EXPECT_EQ(lines.back(), (Points{{0, 0}, {c.xEnd + 10, 0}}));
        EXPECT_EQ(posX.size(), m.rowHeads.size());
        // Column head 0 is the top line.
        EXPECT_EQ(posY[0], int(m.colHeads.size()) * (170 / int(m.colHeads.size() + 1)));
    }
}

TEST(BubbleChartTest, HeadsAndCountsOfTheTable) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    const QString e;
    // Two columns with one head text, an empty head, a word as a count.
    const CBubbleMatrixView::Matrix m = MatrixOf({{e, Q("갑"), Q("을"), Q("갑")},
                                                   {Q("A"), Q("1"), Q("2"), Q("3")},
                                                   {QString(), Q("4"), Q("다섯"), Q("6")}});
    EXPECT_EQ(m.colHeads, (std::vector<QString>{Q("갑"), Q("을")}));
    EXPECT_EQ(m.rowHeads, (std::vector<QString>{Q("A"), QString()}));
    EXPECT_EQ(m.cellValue, (std::vector<int>{1, 2, 3, 4, 0, 6}));
    EXPECT_EQ(m.counts, (std::vector<std::vector<int>>{{3, 6}, {2, 0}}));  // the later 갑 column wins
    EXPECT_EQ(m.maxValue, 6);

    // A table without data cells: nothing to list, an empty chart area.
    const CBubbleMatrixView::Matrix heads = MatrixOf({{e, Q("갑"), Q("을")}});
    EXPECT_TRUE(heads.cellValue.empty());
    EXPECT_TRUE(heads.colHeads.empty());
    ChartDrawing d(QSize(698, 364));
    CBubbleMatrixView::DrawChart(d, heads);
    ASSERT_EQ(d.Ops().size(), 1u);
    EXPECT_EQ(d.Ops()[0].kind, DrawOp::Frame);
}
// The README's sample: a matrix of 71 inventors (up the side) by 13
// applicants (along the bottom) with 91 cells that hold patents.
CBubbleMatrixView::Matrix SamplesInventorsByApplicants() {
    static const char* const inventors[] = {"윤수서",
                                            "한석선",
                                            "신수민",
                                            "임도서",
                                            "송정준",
                                            "조시경",
                                            "신소호",
                                            "홍성철",
                                            "Brina Pendlebury",
                                            "송태준",
                                            "안재인",
                                            "윤채은",
                                            "조영훈",
                                            "Ulric Orrisdale",
                                            "Yara Yarrowby",
                                            "권혜은",
                                            "김수영",
                                            "Delphine Saltmarsh",
                                            "Fenna Ashcombe",
                                            "Soren Orrisdale",
                                            "강보지",
                                            "강연빈",
                                            "권소경",
                                            "김우철",
                                            "류예지",
                                            "류유경",
                                            "송은진",
                                            "이동수",
                                            "이형현",
                                            "최동린",
                                            "Marisol Lowrance",
                                            "강지환",
                                            "박정인",
                                            "박현원",
                                            "송서연",
                                            "오서원",
                                            "장정석",
                                            "황연선",
                                            "박원윤",
                                            "서진솔",
                                            "안예철",
                                            "Wystan Fairholt",
                                            "한동서",
                                            "Keziah Brackwell",
                                            "Keziah Yarrowby",
                                            "Brina Dunmore",
                                            "Brina Fairholt",
                                            "Delphine Ashcombe",
                                            "Marisol Hallowby",
                                            "Odessa Thistlewood",
                                            "Ulric Underhay",
                                            "오영수",
                                            "윤다규",
                                            "임형인",
                                            "정채지",
                                            "Cassius Lowrance",
                                            "Fenna Nettlecombe",
                                            "Fenna Orrisdale",
                                            "Hollis Fairholt",
                                            "Niall Lowrance",
                                            "Rosalind Corriveau",
                                            "Soren Winterbourne",
                                            "김예우",
                                            "Alden Ashcombe",
                                            "Delphine Jessamy",
                                            "Hollis Underhay",
                                            "Quincy Kettleby",
                                            "Soren Nettlecombe",
                                            "Verity Ingleton",
                                            "권희인",
                                            "장희규"};
    static const char* const applicants[] = {"하늬솔에너지 주식회사",
                                             "가람누리소재 주식회사",
                                             "Quillfeather Power Systems, Inc.",
                                             "희나리화학 주식회사",
                                             "별무리배터리 주식회사",
                                             "온새미모빌리티 주식회사",
                                             "새솔대학교 산학협력단",
                                             "다솜빛전자 주식회사",
                                             "Northmere Materials Corp.",
                                             "Bramblecote Cell Technologies LLC",
                                             "Larkspur Vale University",
                                             "마루솔기술연구원",
                                             "Tidewick Motors, Inc."};
    struct Cell {
        int applicant, inventor, count;  // places from 1, as the table's
    };
    static const Cell cells[] = {
        {1, 1, 22},  {1, 2, 19},  {1, 3, 21},  {1, 4, 21},  {1, 5, 20},  {1, 6, 15},  {2, 2, 3},   {2, 6, 4},
        {2, 8, 11},  {2, 13, 10}, {2, 16, 9},  {2, 17, 9},  {2, 30, 8},  {2, 32, 7},  {3, 9, 10},  {3, 14, 9},
        {3, 15, 9},  {3, 18, 8},  {3, 19, 8},  {3, 20, 8},  {4, 7, 12},  {4, 12, 10}, {4, 22, 8},  {4, 26, 8},
        {4, 28, 8},  {4, 36, 7},  {5, 10, 10}, {5, 11, 10}, {5, 24, 8},  {5, 29, 8},  {5, 33, 7},  {5, 35, 7},
        {6, 21, 8},  {6, 25, 8},  {6, 34, 7},  {6, 38, 7},  {6, 39, 6},  {6, 43, 5},  {7, 1, 3},   {7, 2, 2},
        {7, 3, 2},   {7, 5, 3},   {7, 7, 3},   {7, 8, 2},   {7, 12, 3},  {7, 13, 2},  {7, 17, 1},  {7, 23, 1},
        {7, 25, 2},  {7, 28, 1},  {7, 30, 2},  {7, 36, 4},  {7, 38, 1},  {7, 39, 3},  {7, 41, 1},  {7, 43, 1},
        {8, 23, 8},  {8, 27, 8},  {8, 37, 7},  {8, 40, 6},  {8, 41, 6},  {8, 52, 3},  {9, 31, 7},  {9, 42, 5},
        {9, 45, 4},  {9, 46, 3},  {9, 48, 3},  {9, 49, 3},  {10, 44, 4}, {10, 47, 3}, {10, 51, 3}, {10, 57, 2},
        {10, 58, 2}, {10, 64, 1}, {11, 50, 3}, {11, 60, 2}, {11, 61, 2}, {11, 65, 1}, {11, 66, 1}, {11, 68, 1},
        {12, 53, 3}, {12, 54, 3}, {12, 55, 3}, {12, 63, 2}, {12, 70, 1}, {12, 71, 1}, {13, 56, 2}, {13, 59, 2},
        {13, 62, 2}, {13, 67, 1}, {13, 69, 1}};
    orbinal::test::TextMatrix table(14, std::vector<QString>(72, Q("0")));
    table[0][0] = QString();
    for (int c = 1; c <= 71; ++c) table[0][size_t(c)] = Q(inventors[c - 1]);
    for (int r = 1; r <= 13; ++r) table[size_t(r)][0] = Q(applicants[r - 1]);
    for (const Cell& cell : cells) table[size_t(cell.applicant)][size_t(cell.inventor)] = QString::number(cell.count);
    return MatrixOf(table);
}

// What a drawing of a dense matrix writes and shows, in pixels: each count
// written (on its crossing, or beside its mark joined to it by a line) with
// the cell a reader takes it for, and each mark by its cell.
struct WrittenCount {
    QRect box;        // the text's box
    bool onCrossing;  // else beside its mark,
    QRect join;       // joined to it by this line
    // Whether it covers the box (its text, or its line).
    bool Covers(const QRect& r) const { return box.intersects(r) || join.intersects(r); }
};
struct MatrixReading {
    std::map<std::pair<size_t, size_t>, WrittenCount> counts;  // (column head, row head) -> where it is written
    std::map<std::pair<size_t, size_t>, QRect> marks;          // the discs as painted
    std::vector<std::string> misread;                          // counts that read as another cell's
};

MatrixReading ReadMatrix(const ChartDrawing& d, const CBubbleMatrixView::Matrix& m, const std::vector<int>& posX,
                         const std::vector<int>& posY) {
    const LogicalMapping& map = d.Mapping();
    const ChartFont countFont{Q("Arial"), 10, true};
    const QFontMetrics numbers = d.TextMetrics(countFont);
    MatrixReading out;
    for (const DrawOp* op : d.OpsOf(DrawOp::Ellipse)) {
        const QPoint centre((op->points[0].x() + op->points[1].x()) / 2, (op->points[0].y() + op->points[1].y()) / 2);
        const size_t b = size_t(std::find(posX.begin(), posX.end(), centre.x()) - posX.begin());
        const size_t a = size_t(std::find(posY.begin(), posY.end(), centre.y()) - posY.begin());
        if (a < posY.size() && b < posX.size()) out.marks[{a, b}] = EllipseBox(map, op->points[0], op->points[1]);
    }
    std::vector<const DrawOp*> joins;
    for (const DrawOp* op : d.OpsOf(DrawOp::Line))
        if (op->pen == QColor(255, 10, 0)) joins.push_back(op);
    for (const DrawOp* op : d.OpsOf(DrawOp::Text)) {
        if (op->font != countFont) continue;
        const QPoint at = map.ToDevice(op->points[0]);
        const int w = numbers.horizontalAdvance(op->text);
        if (op->centred) {
            // On a crossing: top-centred 5 above it.
            const size_t b = size_t(std::find(posX.begin(), posX.end(), op->points[0].x()) - posX.begin());
            const size_t a = size_t(std::find(posY.begin(), posY.end(), op->points[0].y() - 5) - posY.begin());
            if (a >= posY.size() || b >= posX.size() || op->text != QString::number(m.counts[a][b])) {
                out.misread.push_back("a count on no crossing of its own: " + op->text.toStdString());
                continue;
            }
            out.counts[{a, b}] = {QRect(at.x() - w / 2, at.y(), w, numbers.height()), true, {}};
            continue;
        }
        // Beside a mark: the line that reaches its text, level with the
        // figures' middle, leads from the mark whose count it is.
        const QRect text(at, QSize(w, numbers.height()));
        const int middle = text.top() + numbers.ascent() - numbers.capHeight() / 2;
        const DrawOp* join = nullptr;
        for (const DrawOp* line : joins) {
            const QPoint p = map.ToDevice(line->points[0]), q = map.ToDevice(line->points[1]);
            if (p.y() != q.y() || std::abs(p.y() - middle) > 2) continue;
            const int nearEnd =
                std::abs(q.x() - text.left()) < std::abs(q.x() - text.right()) ? text.left() : text.right();
            if (std::abs(q.x() - nearEnd) <= 4) join = line;
        }
        if (!join) {
            out.misread.push_back("a count beside no line to a mark: " + op->text.toStdString());
            continue;
        }
        const QPoint from = map.ToDevice(join->points[0]), to = map.ToDevice(join->points[1]);
        const auto mark = std::find_if(out.marks.begin(), out.marks.end(), [&](const auto& entry) {
            return entry.second.adjusted(-1, -1, 1, 1).contains(from) && posY[entry.first.first] == join->points[0].y();
        });
        if (mark == out.marks.end() || op->text != QString::number(m.counts[mark->first.first][mark->first.second])) {
            out.misread.push_back("a count joined to another cell's mark: " + op->text.toStdString());
            continue;
        }
        // Nearer its own mark than any mark of another vertical line level
        // with it.
        const QRect& own = mark->second;
        const auto gap = [&](const QRect& r) { return std::max(r.left() - text.right(), text.left() - r.right()); };
        for (const auto& [cell, box] : out.marks)
            if (cell.second != mark->first.second && box.bottom() >= text.top() && box.top() <= text.bottom() &&
                gap(box) <= gap(own))
                out.misread.push_back("the count " + op->text.toStdString() + " stands as near another mark");
        // The line, less the pixels on its own mark.
        QRect joining(std::min(from.x(), to.x()), from.y(), std::abs(to.x() - from.x()) + 1, 1);
        if (joining.left() <= own.right() && joining.right() > own.right()) joining.setLeft(own.right() + 1);
        if (joining.right() >= own.left() && joining.left() < own.left()) joining.setRight(own.left() - 1);
        out.counts[mark->first] = {text, false, joining};
    }
    return out;
}

// The README's sample gives a matrix of 71 inventors by 13 applicants with
// 91 cells that hold patents. A count's text reaches two lines up and down
// where the lines stand four pixels apart: 임형인 x 마루솔기술연구원 (3
// patents) showed neither its count nor its mark, covered by 윤다규's "3" on
// the line beside it; written only where it covered no mark, the largest
// counts (22 of the first applicant's top inventor, 11, 9) were written
// nowhere. Every cell that holds patents shows its count or a visible mark,
// no written count covers a mark or another count, every count reads as its
// own cell's, and the largest counts are written (beside their marks where
// their crossings have no room): the largest of all and each applicant's
// largest. At the size of the report's picture, in the chart area of a
// window about 1050 pixels wide, maximised, and in short wide windows.
TEST(BubbleChartTest, EveryCellOfTheSamplesMatrixShowsItsCountOrAMarkThatNoCountCovers) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    const CBubbleMatrixView::Matrix m = SamplesInventorsByApplicants();
    ASSERT_EQ(m.colHeads.size(), 71u);
    ASSERT_EQ(m.rowHeads.size(), 13u);

    for (const QSize size : {QSize(698, 364), QSize(756, 362), QSize(1000, 450), QSize(1340, 355), QSize(1460, 560)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ChartDrawing d(size);
        std::vector<int> posX, posY;
        CBubbleMatrixView::DrawChart(d, m, &posX, &posY);
        const MatrixReading read = ReadMatrix(d, m, posX, posY);
        for (const std::string& wrong : read.misread) ADD_FAILURE() << wrong;
        const auto name = [&](std::pair<size_t, size_t> cell) {
            return m.colHeads[cell.first].toStdString() + " x " + m.rowHeads[cell.second].toStdString() + " (" +
                   std::to_string(m.counts[cell.first][cell.second]) + ")";
        };
        int shown = 0;
        for (size_t a = 0; a < m.colHeads.size(); ++a)
            for (size_t b = 0; b < m.rowHeads.size(); ++b) {
                if (m.counts[a][b] == 0) continue;
                ++shown;
                const auto written = read.counts.find({a, b});
                if (written != read.counts.end() && written->second.onCrossing) continue;
                // Its mark: on its own, or joined to its count.
                const auto mark = read.marks.find({a, b});
                ASSERT_NE(mark, read.marks.end()) << name({a, b});
                EXPECT_GE(std::min(mark->second.width(), mark->second.height()), 3) << name({a, b});
                for (const auto& [other, count] : read.counts)
                    if (other != std::pair{a, b}) {
                        EXPECT_FALSE(count.Covers(mark->second))
                            << name({a, b}) << " covered by the count of " << name(other);
                    }
            }
        EXPECT_EQ(shown, 91);
        for (const auto& [cell, count] : read.counts)
            for (const auto& [other, otherCount] : read.counts)
                if (other != cell) {
                    EXPECT_FALSE(count.Covers(otherCount.box)) << name(cell) << " over " << name(other);
                }
        // The largest count, and each applicant's largest, written. In the
        // report's picture the applicants' lines stand 32 pixels apart and a
        // count of two figures is 21 wide: 홍성철's 11 with 가람누리소재 has
        // marks level with it on both neighbouring lines (조시경's 15, Brina
        // Pendlebury's 10) and no room beside its mark that keeps it nearer
        // its own mark than theirs. It shows its mark; the list gives its
        // count.
        std::vector<std::pair<size_t, size_t>> largest{{0, 0}};
        for (size_t b = 0; b < m.rowHeads.size(); ++b) {
            size_t top = 0;
            for (size_t a = 0; a < m.colHeads.size(); ++a)
                if (m.counts[a][b] > m.counts[top][b]) top = a;
            if (size == QSize(698, 364) && m.colHeads[top] == Q("홍성철")) continue;
            largest.emplace_back(top, b);
        }
        for (const auto& cell : largest) EXPECT_TRUE(read.counts.count(cell)) << name(cell) << " not written";
    }
}

// A matrix of 71 inventors by 13 applicants puts its lines about six pixels
// apart in a maximised window and under four in the picture of a report:
// every head and count written there ran into a solid stripe; written every
// fourth, the 2nd to 4th ranked heads went unnamed, a count written below a
// larger blank one read as its row's, and long heads ran past the axis. What
// is written stands apart, names every head left of the axis and never
// writes a count beside a larger one left out.
TEST(BubbleChartTest, ADenseMatrixNamesEveryHeadAndKeepsTheCountsBySize) {
    orbinal::test::EnsureQApplication();  // the drawing measures its texts
    const QString e;
    // The table's rows are the applicants and its columns the inventors: the
    // drawing turns it, applicants along the bottom, inventors up the side.
    // The first applicant's counts fall from the top inventors down (22 21
    // 21 20 19 ... as the sample's), others scatter smaller ones.
    orbinal::test::TextMatrix table(14, std::vector<QString>(72));
    table[0][0] = e;
    for (int c = 1; c <= 71; ++c)
        table[0][size_t(c)] = c % 4 == 0 ? Q("Delphine Saltmarsh %1").arg(c) : Q("발명자%1").arg(c, 2, 10, QLatin1Char('0'));
    const int first[] = {22, 21, 21, 20, 19, 12, 11, 10, 10, 15, 9, 3};
    for (int r = 1; r <= 13; ++r) {
        table[size_t(r)][0] = Q("하늬솔에너지 주식회사 %1").arg(r);
        for (int c = 1; c <= 71; ++c) {
            const int v = r == 1 ? (c <= 12 ? first[c - 1] : std::max(0, 14 - c / 3)) : (r * c) % 7 == 0 ? c % 5 : 0;
            table[size_t(r)][size_t(c)] = QString::number(v);
        }
    }
    const CBubbleMatrixView::Matrix m = MatrixOf(table);
    ASSERT_EQ(m.colHeads.size(), 71u);
    ASSERT_EQ(m.rowHeads.size(), 13u);

    for (const QSize size : {QSize(698, 364), QSize(1340, 355), QSize(1460, 600)}) {
        SCOPED_TRACE(size.width());
        ChartDrawing d(size);
        CBubbleMatrixView::DrawChart(d, m);
        const LogicalMapping& map = d.Mapping();
        const QFontMetrics plain = d.TextMetrics({});
        const QFontMetrics numbers = d.TextMetrics({Q("Arial"), 10, true});
        const int axis = map.ToDevice(QPoint(0, 0)).x();

        std::vector<QRect> side;                     // device boxes
        std::vector<QString> sideTexts;
        std::vector<QString> bottom;
        std::vector<int> posX, posY;
        {
            ChartDrawing again(size);
            CBubbleMatrixView::DrawChart(again, m, &posX, &posY);
        }
        const MatrixReading read = ReadMatrix(d, m, posX, posY);
        for (const std::string& wrong : read.misread) ADD_FAILURE() << wrong;
        for (const DrawOp* op : d.OpsOf(DrawOp::Text)) {
            const QPoint at = map.ToDevice(op->points[0]);
            if (op->font == ChartFont{Q("Arial"), 10, true}) {
                continue;  // a count
            } else if (op->points[0].x() < 0) {
                side.emplace_back(at, QSize(plain.horizontalAdvance(op->text), plain.height()));
                sideTexts.push_back(op->text);
            } else {
                bottom.push_back(op->text);
            }
        }
        // Every inventor named, whole or cut with "…", left of the axis, none over another.
        ASSERT_EQ(side.size(), m.colHeads.size());
        for (size_t i = 0; i < side.size(); ++i) {
            EXPECT_GE(side[i].left(), 0);
            EXPECT_LT(side[i].right(), axis - 2) << sideTexts[i].toStdString();
            for (size_t k = 0; k < i; ++k) EXPECT_FALSE(side[i].intersects(side[k])) << i << " on " << k;
        }
        // The counts: none over another, no 0, and none beside a larger one
        // left out: on its crossing, where the larger one's count would
        // stand; beside its mark, beside the larger one's mark on the same
        // vertical line. The largest is written (beside its mark: the first
        // applicant's top inventors are neighbours, and each one's count on
        // its crossing would cover the next one's mark).
        ASSERT_FALSE(read.counts.empty());
        EXPECT_TRUE(read.counts.count({0, 0}));
        for (const auto& [cell, count] : read.counts) {
            const int v = m.counts[cell.first][cell.second];
            EXPECT_NE(v, 0);
            for (const auto& [other, otherCount] : read.counts) {
                if (other < cell) {
                    EXPECT_FALSE(count.Covers(otherCount.box));
                }
            }
            for (size_t a = 0; a < m.colHeads.size(); ++a)
                for (size_t b = 0; b < m.rowHeads.size(); ++b) {
                    if (m.counts[a][b] <= v || read.counts.count({a, b})) continue;
                    if (count.onCrossing) {
                        const QPoint at = map.ToDevice(QPoint(posX[b], posY[a] + 5));
                        const int w = numbers.horizontalAdvance(QString::number(m.counts[a][b]));
                        EXPECT_FALSE(QRect(at.x() - w / 2, at.y(), w, numbers.height()).intersects(count.box))
                            << v << " written beside a blank " << m.counts[a][b];
                    } else if (b == cell.second) {
                        const int y = map.ToDevice(QPoint(0, posY[a])).y();
                        EXPECT_FALSE(y >= count.box.top() && y <= count.box.bottom())
                            << v << " written beside the mark of a blank " << m.counts[a][b];
                    }
                }
        }
        // A cell holding patents whose count is left out still shows a
        // disc, at least a few pixels across: the drawing's scale shrank
        // the discs of all but the largest count to nothing.
        std::map<std::pair<int, int>, QSize> discs;  // logical centre -> device size
        for (const DrawOp* op : d.OpsOf(DrawOp::Ellipse)) {
            const QRect box = QRect(map.ToDevice(op->points[0]), map.ToDevice(op->points[1])).normalized();
            discs[{(op->points[0].x() + op->points[1].x()) / 2, (op->points[0].y() + op->points[1].y()) / 2}] =
                box.size();
        }
        int marked = 0;
        for (size_t a = 0; a < m.colHeads.size(); ++a)
            for (size_t b = 0; b < m.rowHeads.size(); ++b) {
                if (m.counts[a][b] == 0 || (read.counts.count({a, b}) && read.counts.at({a, b}).onCrossing)) continue;
                const auto disc = discs.find({posX[b], posY[a]});
                ASSERT_NE(disc, discs.end()) << a << "," << b;
                EXPECT_GE(std::min(disc->second.width(), disc->second.height()), 3)
                    << "the unwritten " << m.counts[a][b] << " at " << a << "," << b;
                ++marked;
            }
        EXPECT_GT(marked, 0);
        // The counts are written after every disc, so that no disc covers
        // one; an empty cell shows no dot of the pen where its disc of no
        // size stands.
        size_t lastDisc = 0, firstCount = d.Ops().size();
        for (size_t i = 0; i < d.Ops().size(); ++i) {
            if (d.Ops()[i].kind == DrawOp::Ellipse) lastDisc = i;
            if (d.Ops()[i].kind == DrawOp::Text && d.Ops()[i].font == ChartFont{Q("Arial"), 10, true})
                firstCount = std::min(firstCount, i);
        }
        EXPECT_LT(lastDisc, firstCount);
        const QImage painted = Painted(d);
        int empty = 0;
        for (size_t a = 0; a < m.colHeads.size(); ++a)
            for (size_t b = 0; b < m.rowHeads.size(); ++b) {
                // (A neighbour's disc may reach over it where lines stand closer than a disc.)
                if (m.counts[a][b] != 0 || (a > 0 && m.counts[a - 1][b]) ||
                    (a + 1 < m.colHeads.size() && m.counts[a + 1][b]))
                    continue;
                const QPoint at = map.ToDevice(QPoint(posX[b], posY[a]));
                EXPECT_NE(painted.pixel(at) & 0xffffff, 0x000000u) << "a dot in the empty cell " << a << "," << b;
                if (++empty > 200) break;
            }

        // Along the bottom every applicant has a name, whole or cut at a
        // whole character and ended with "…", within the room up to the next one.
        ASSERT_EQ(bottom.size(), m.rowHeads.size());
        for (size_t j = 0; j < bottom.size(); ++j) {
            const QString& head = m.rowHeads[j];
            if (bottom[j] == head) continue;
            ASSERT_TRUE(bottom[j].endsWith(QChar(0x2026))) << bottom[j].toStdString();
            EXPECT_TRUE(head.startsWith(bottom[j].chopped(1))) << bottom[j].toStdString();
        }
    }
}

// ---- the views on the fixture tables ----

class DrawnViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_database = m_home.file("charts.db");
        orbinal::test::CreateDrawnViewFixture(m_database);
        m_context.chartDir = QString::fromStdString(m_home.file("Ch").string());
        QDir().mkpath(m_context.chartDir);
        m_context.subjectName = Q("반도체");
        m_context.filter = Q("출원년도 >= 1995");
        m_context.condition = Q("반도체 & 소자");
    }
    template <class View>
    std::unique_ptr<View> Open(int index, const QString& tableSel = {}) {
        m_context.tableSel = tableSel;
        m_context.OpenSet(index, m_database);
        std::unique_ptr<View> view(CreateChartView<View>(m_context, index));
        m_context.CloseSet();
        return view;
    }
    static std::vector<QStringList> Lines(const QTreeView* list) {
        std::vector<QStringList> out;
        const QAbstractItemModel* model = list->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < model->columnCount(); ++c) line << DataListText(list, r, c);
            out.push_back(line);
        }
        return out;
    }
    static QStringList Captions(const QTreeView* list) {
        QStringList out;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            out << list->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The picture file: the chart area's size and its pixels.
    static QImage Picture(const CChartFormView& view, const ChartAreaWidget& area) {
        const QImage picture(view.PicturePath());
        EXPECT_EQ(picture.size(), area.size());
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                  const_cast<ChartAreaWidget&>(area).grab().toImage().convertToFormat(QImage::Format_RGB32));
        return picture;
    }
    static QRgb At(const QImage& picture, const ChartDrawing& d, QPoint logical, QPoint offset = {}) {
        const QPoint p = d.Mapping().ToDevice(logical) + offset;
        return picture.pixel(p) & 0xffffff;
    }

    TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    TestViewContext m_context;
    std::filesystem::path m_database;
};

TEST_F(DrawnViewsTest, ApplicationCountsAreReadInYearOrderListedSnapshottedAndPictured) {
    auto view = Open<CAppCountView>(36);
    const CAppCountView::Chart& chart = view->Data();
    EXPECT_EQ(chart.years, (std::vector<QString>{Q("1996"), Q("1997"), Q("1998"), Q("1999")}));
    EXPECT_EQ(chart.maxApplications, 12);
    EXPECT_EQ(chart.maxApplicants, 5);
    EXPECT_EQ(Captions(view->List()), (QStringList{Q("연도"), Q("출원인수"), Q("출원건수")}));
    EXPECT_EQ(Lines(view->List())[0], (QStringList{Q("1996"), Q("2"), Q("3")}));
    EXPECT_EQ(view->List()->columnWidth(0), view->List()->width() / 3);

    const CChartSnapshot* snap = view->Snapshot();
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->m_nRows, 5);
    EXPECT_EQ(snap->m_ppCells[0], (std::vector<QString>{Q("Year"), Q("Num. of Applicants"), Q("Num. of Appliance")}));
    EXPECT_EQ(snap->m_ppCells[4], (std::vector<QString>{Q("1999"), Q("5"), Q("12")}));

    const QImage picture = Picture(*view, *view->ChartArea());
    const ChartDrawing d = view->ChartArea()->Drawing();
    EXPECT_EQ(At(picture, d, QPoint(20000, 18000)), 0x0000ffu);  // the last year's circle
    EXPECT_EQ(At(picture, d, QPoint(12000, 4000)), 0xffffffu);
    EXPECT_EQ(At(picture, d, QPoint(0, 10000)), 0x000000u);  // the y axis

    // The review is saved under the chart's id; the report page has the picture.
    view->OnSaveReview();
    ASSERT_EQ(m_context.reviews.size(), 1u);
    EXPECT_EQ(m_context.reviews[0].chartId, Q("CHT037"));
    const QString page = QString::fromStdString(m_home.file("page.html").string());
    m_script.chooseFile(page.toStdString());
    view->OnSaveHtml();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The page gives the picture its own size, the form's (not the
    // ranking's 690 x 386, which a browser would stretch it to).
    ASSERT_NE(picture.size(), QSize(690, 386));
    EXPECT_TRUE(file.readAll().contains((QStringLiteral("<img src=\"") + snap->m_strTimestamp +
                                         QStringLiteral(".bmp\" width=%1 height=%2 border=0>")
                                             .arg(picture.width())
                                             .arg(picture.height()))
                                            .toUtf8()));
    EXPECT_TRUE(QFile::exists(QFileInfo(page).dir().filePath(snap->m_strTimestamp + Q(".bmp"))));
}

TEST_F(DrawnViewsTest, GrowthRatesAreListedAndTheRedCirclesPictured) {
    auto view = Open<CAppGrowView>(35);
    EXPECT_EQ(view->Data().growth, (std::vector<int>{100, -50, -40, 33}));
    EXPECT_EQ(Captions(view->List()), (QStringList{Q("연도"), Q("건수"), Q("신장율")}));
    EXPECT_EQ(Lines(view->List())[3], (QStringList{Q("1999"), Q("4"), Q("33%")}));
    EXPECT_EQ(Lines(view->List())[1], (QStringList{Q("1997"), Q("5"), Q("-50%")}));
    const CChartSnapshot* snap = view->Snapshot();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->m_nRows, 2);
    EXPECT_EQ(snap->m_ppCells[0][3], Q("1999"));
    EXPECT_EQ(snap->m_ppCells[1][0], Q("10"));
    const QImage picture = Picture(*view, *view->ChartArea());
    const ChartDrawing d = view->ChartArea()->Drawing();
    EXPECT_EQ(At(picture, d, QPoint(26000, 16000)), 0xff0000u);  // the first year's circle
    m_context.reviews.clear();
    view->OnSaveReview();
    EXPECT_EQ(m_context.reviews.at(0).chartId, Q("CHT036"));
}

TEST_F(DrawnViewsTest, EntryMapsFollowTheMapTypeReturnedWithTheChart) {
    struct Case {
        const char* tableSel;
        bool newEntry;
    };
    for (const Case& c : {Case{"A", true}, Case{"B", false}, Case{"", false}, Case{"a", false}}) {
        SCOPED_TRACE(c.tableSel);
        auto view = Open<CEntNewIAView>(17, Q(c.tableSel));
        EXPECT_EQ(view->IsNewEntryMap(), c.newEntry);
        EXPECT_EQ(Captions(view->List()), (QStringList{Q("발명자"), Q("연도")}));
        const CChartSnapshot* snap = view->Snapshot();
        ASSERT_NE(snap, nullptr);
        if (c.newEntry) {
            // The entries by row number: the 1998 row comes first.
            EXPECT_EQ(Lines(view->List()), (std::vector<QStringList>{{Q("김철수"), Q("1998")},
                                                                     {Q("홍길동"), Q("1995")},
                                                                     {Q("이영희"), Q("2001")},
                                                                     {Q("박민수"), Q("2004")}}));
            // The whole stored matrix, corner blank.
            EXPECT_EQ(snap->m_nRows, 5);
            EXPECT_EQ(snap->m_nCols, 5);
            EXPECT_EQ(snap->m_ppCells[0][0], QString());
            EXPECT_EQ(snap->m_ppCells[0][2], Q("김철수"));
            EXPECT_EQ(snap->m_ppCells[1][2], Q("1"));
        } else {
            // One line per row of the table.
            EXPECT_EQ(Lines(view->List()).size(), 7u);
            EXPECT_EQ(Lines(view->List())[3], (QStringList{Q("홍길동"), Q("1999")}));
            EXPECT_EQ(view->PeriodData().items.size(), 4u);
            EXPECT_EQ(snap->m_nRows, 8);
            EXPECT_EQ(snap->m_ppCells[0], (std::vector<QString>{Q("Inventor"), Q("Year")}));
            EXPECT_EQ(snap->m_ppCells[7], (std::vector<QString>{Q("박민수"), Q("2004")}));
        }
        const QImage picture = Picture(*view, *view->ChartArea());
        const ChartDrawing d = view->ChartArea()->Drawing();
        EXPECT_EQ(At(picture, d, QPoint(0, 60)), 0x000000u);  // the vertical axis
        if (c.newEntry) {
            // 김철수 (first row, y 136) entered in 1998: X = 345 / 11 = 31.
            EXPECT_EQ(At(picture, d, QPoint(124, 136)), 0xffff00u);
        } else {
            // 홍길동 (first item, y 136): circles at 1996 and 1997 and the stroke between.
            EXPECT_EQ(At(picture, d, QPoint(62, 136)), 0xffff00u);
            EXPECT_EQ(At(picture, d, QPoint(77, 136)), 0xff0000u);
        }
    }
}

TEST_F(DrawnViewsTest, EveryEntryMapHasItsCaptionsHeadingAndChartId) {
    struct Case {
        int index;
        const char* caption;
        const char* heading;
        const char* chartId;
        std::function<std::unique_ptr<CEntryMapView>()> open;
    };
    const Case cases[] = {
        {16, "국가", "Nation", "CHT017", [this] { return Open<CEntNewNAView>(16, Q("B")); }},
        {17, "발명자", "Inventor", "CHT018", [this] { return Open<CEntNewIAView>(17, Q("B")); }},
        {18, "출원인", "Appliance", "CHT019", [this] { return Open<CEntNewAAView>(18, Q("B")); }},
        {19, "기술", "Technology", "CHT020", [this] { return Open<CEntNewTAView>(19, Q("B")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chartId);
        std::unique_ptr<CEntryMapView> view = c.open();
        EXPECT_EQ(Captions(view->List()).at(0), Q(c.caption));
        EXPECT_EQ(view->Snapshot()->m_ppCells[0][0], Q(c.heading));
        m_context.reviews.clear();
        view->OnSaveReview();
        EXPECT_EQ(m_context.reviews.at(0).chartId, Q(c.chartId));
        EXPECT_TRUE(QFile::exists(view->PicturePath()));
        // The factory of the analysis index makes this view.
        EXPECT_EQ(ViewClassOfIndex(c.index).name, QString::fromLatin1(view->metaObject()->className()));
    }
}

TEST_F(DrawnViewsTest, BubbleMatricesListEveryCellAndPictureTheDiscs) {
    struct Case {
        int index;
        QStringList captions;
        const char* chartId;
        std::function<std::unique_ptr<CBubbleMatrixView>()> open;
    };
    const Case cases[] = {
        {29, {Q("발명자"), Q("출원인"), Q("건수")}, "CHT030", [this] { return Open<CInvAppView>(29); }},
        {30, {Q("발명자"), Q("기술"), Q("건수")}, "CHT031", [this] { return Open<CInvTechView>(30); }},
        {31, {Q("출원인"), Q("기술"), Q("건수")}, "CHT032", [this] { return Open<CAppTechView>(31); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chartId);
        std::unique_ptr<CBubbleMatrixView> view = c.open();
        EXPECT_EQ(Captions(view->List()), c.captions);
        // R x C lines in row-major order, zeros included.
        const std::vector<QStringList> lines = Lines(view->List());
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], (QStringList{Q("홍길동"), Q("삼성전자주식회사"), Q("12")}));
        EXPECT_EQ(lines[4], (QStringList{Q("김철수"), Q("엘지전자 주식회사"), Q("0")}));
        const CChartSnapshot* snap = view->Snapshot();
        ASSERT_EQ(snap->m_nRows, 3);
        EXPECT_EQ(snap->m_ppCells[0][1], Q("홍길동"));
        EXPECT_EQ(snap->m_ppCells[2][3], Q("7"));
        m_context.reviews.clear();
        view->OnSaveReview();
        EXPECT_EQ(m_context.reviews.at(0).chartId, Q(c.chartId));
        EXPECT_EQ(ViewClassOfIndex(c.index).name, QString::fromLatin1(view->metaObject()->className()));

        // 홍길동 (column head 0, the top line) by 삼성전자 (row head 0): the
        // largest count, a disc of radius B = 21 (w 115, h 42) at (115, 126).
        const QImage picture = Picture(*view, *view->ChartArea());
        const ChartDrawing d = view->ChartArea()->Drawing();
        EXPECT_EQ(At(picture, d, QPoint(115 - 12, 126 - 3)), 0xffff00u);
        EXPECT_EQ(At(picture, d, QPoint(0, 60)), 0x000000u);
        EXPECT_EQ(At(picture, d, QPoint(300, 20)), 0xffffffu);
    }
}

TEST_F(DrawnViewsTest, TheInventorByTechnologyMatrixWritesItsPictureAgainBeforeItsExcelExport) {
    auto inventors = Open<CInvTechView>(30);
    auto applicants = Open<CInvAppView>(29);
    ASSERT_TRUE(QFile::remove(inventors->PicturePath()));
    ASSERT_TRUE(QFile::remove(applicants->PicturePath()));
    inventors->OnSaveExcel();
    applicants->OnSaveExcel();
    EXPECT_TRUE(QFile::exists(inventors->PicturePath()));
    EXPECT_FALSE(QFile::exists(applicants->PicturePath()));
    EXPECT_EQ(m_context.excelExports, (std::vector<const void*>{static_cast<const QWidget*>(inventors.get()),
                                                                static_cast<const QWidget*>(applicants.get())}));
}

// In a window larger than its form (a maximised window) a drawn chart uses
// the room: the drawing reaches across the grown area, the list moves down
// under it and shares its new width among its columns; the picture of
// reports and workbooks keeps the form's size.
TEST_F(DrawnViewsTest, DrawingsGrowWithALargerWindowAndThePictureKeepsItsSize) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<CChartFormView>()> open;
    } cases[] = {
        {"application counts", [this] { return Open<CAppCountView>(36); }},
        {"growth rates", [this] { return Open<CAppGrowView>(35); }},
        {"new entries", [this] { return Open<CEntNewNAView>(16, Q("A")); }},
        {"entry periods", [this] { return Open<CEntNewIAView>(17, Q("B")); }},
        {"inventors by applicant", [this] { return Open<CInvAppView>(29); }},
        {"inventors by technology", [this] { return Open<CInvTechView>(30); }},
    };
    // How far right the drawing reaches, in the area's pixels.
    const auto reach = [](const ChartDrawing& d) {
        int right = 0;
        for (const DrawOp* op : d.OpsOf(DrawOp::Line))
            for (const QPoint& p : op->points) right = std::max(right, d.Mapping().ToDevice(p).x());
        return right;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartFormView> view = c.open();
        auto* area = dynamic_cast<ChartAreaWidget*>(view->Control<QWidget>(kIdChartArea));
        auto* list = view->Control<QTreeView>(kIdDataList);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(list, nullptr);
        const QSize form = view->FormWidget()->size();
        const QSize areaAtForm = area->size();
        const QRect listAtForm = list->geometry();
        const int reachAtForm = reach(area->Drawing());
        EXPECT_EQ(QImage(view->PicturePath()).size(), areaAtForm);

        view->resize(form + QSize(640, 360));
        view->show();
        QCoreApplication::processEvents();
        const QSize room = view->viewport()->size() - form;
        ASSERT_GT(room.width(), 500);
        EXPECT_EQ(area->size(), areaAtForm + room);
        EXPECT_EQ(area->Drawing().Size(), area->size());
        EXPECT_GT(reach(area->Drawing()), reachAtForm + room.width() * 8 / 10);
        EXPECT_LE(reach(area->Drawing()), area->width());
        EXPECT_EQ(list->geometry().top(), listAtForm.top() + room.height());
        EXPECT_GT(list->width(), listAtForm.width());
        const int columns = list->model()->columnCount();
        for (int col = 0; col < columns; ++col) EXPECT_EQ(list->columnWidth(col), list->width() / columns) << col;

        // A picture written now (before an Excel export) is the form's size.
        ASSERT_TRUE(view->WriteChartPicture());
        EXPECT_EQ(QImage(view->PicturePath()).size(), areaAtForm);
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// The application counts' form is taller than the others: in a maximised
// window it scrolled and its filter and condition boxes were cut. A window a
// little shorter than a form takes the difference from the chart; one much
// shorter shows the whole form and scrolls.
TEST_F(DrawnViewsTest, AWindowALittleShorterThanTheFormTakesTheRoomFromTheChart) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<CChartFormView>()> open;
        int shorter;  // than the form, in pixels
        bool scrolls;
    } cases[] = {
        {"application counts maximised", [this] { return Open<CAppCountView>(36); }, 40, false},
        {"growth rates a little shorter", [this] { return Open<CAppGrowView>(35); }, 80, false},
        {"application counts in a small window", [this] { return Open<CAppCountView>(36); }, 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChartFormView> view = c.open();
        auto* area = dynamic_cast<ChartAreaWidget*>(view->Control<QWidget>(kIdChartArea));
        ASSERT_NE(area, nullptr);
        const QSize form = DialogUnitsToPixels(view->Spec().form.size);
        const QRect areaAtForm = DialogUnitsToPixels(view->Spec().form.area);
        view->resize(form.width() + 80, form.height() - c.shorter);
        view->show();
        QCoreApplication::processEvents();
        const int viewport = view->viewport()->height();
        ASSERT_LT(viewport, form.height());
        if (c.scrolls) {
            EXPECT_EQ(area->height(), areaAtForm.height());
            EXPECT_EQ(view->FormWidget()->height(), form.height());
            EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
            continue;
        }
        EXPECT_EQ(area->height(), areaAtForm.height() - (form.height() - viewport));
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
        for (const int id : {kIdFilter, kIdCondition, kIdDataList, kIdReview}) {
            const QWidget* control = view->Control<QWidget>(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_LE(control->geometry().bottom(), viewport) << id;
            EXPECT_GE(control->geometry().top(), area->geometry().bottom()) << id;
        }
        // The picture keeps the form's chart area.
        ASSERT_TRUE(view->WriteChartPicture());
        EXPECT_EQ(QImage(view->PicturePath()).size(), areaAtForm.size());
    }
}

TEST_F(DrawnViewsTest, EmptyTablesOpenEmptyViews) {
    orbinal::test::WriteRows(m_database, "CHT037", {"YearB", "APNum", "AINum"}, {});
    orbinal::test::WriteCells(m_database, "CHT036", {});
    orbinal::test::WriteCells(m_database, "CHT018A", {});
    orbinal::test::WriteRows(m_database, "CHT017B", {"Item", "YearB"}, {});
    orbinal::test::WriteCells(m_database, "CHT030", {{{}, Q("홍길동")}});

    auto counts = Open<CAppCountView>(36);
    EXPECT_EQ(counts->List()->model()->rowCount(), 0);
    EXPECT_EQ(counts->Snapshot()->m_nRows, 1);
    auto growth = Open<CAppGrowView>(35);
    EXPECT_EQ(growth->List()->model()->rowCount(), 0);
    EXPECT_EQ(growth->Snapshot()->m_nRows, 1);
    auto newEntries = Open<CEntNewIAView>(17, Q("A"));
    EXPECT_EQ(newEntries->List()->model()->rowCount(), 0);
    EXPECT_EQ(newEntries->Snapshot()->m_nRows, 1);
    EXPECT_EQ(newEntries->Snapshot()->m_ppCells[0][0], QString());
    auto periods = Open<CEntNewNAView>(16, Q("B"));
    EXPECT_EQ(periods->Snapshot()->m_nRows, 1);
    EXPECT_EQ(periods->Snapshot()->m_ppCells[0], (std::vector<QString>{Q("Nation"), Q("Year")}));
    auto bubbles = Open<CInvAppView>(29);
    EXPECT_EQ(bubbles->List()->model()->rowCount(), 0);
    EXPECT_EQ(bubbles->Snapshot()->m_nCols, 2);
    for (CChartFormView* view : std::initializer_list<CChartFormView*>{counts.get(), growth.get(), newEntries.get(),
                                                                       periods.get(), bubbles.get()})
        EXPECT_TRUE(QFile::exists(view->PicturePath())) << view->ChartId().toStdString();
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
}  // namespace orbinal::views::test
