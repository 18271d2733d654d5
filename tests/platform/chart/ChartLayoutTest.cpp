// The drawing model: where bars, areas, slices, spokes, labels and legends go
// for the tables the views hand the chart.
#include "ViewSequences.h"

#include "platform/chart/Chart.h"
#include "platform/chart/ChartLayout.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace velt::chart;
using namespace velt::chart::test;

namespace {

// Taken from the chart's own constants, so the size follows them. Expectations about slanting,
// counts of labels and the like were set for this size and may not hold at another.
const QSizeF kPicture(Chart::kDefaultExportWidth, Chart::kDefaultExportHeight);

// Loads the design first and runs fill second, so fill can replace what the design set: the area
// test passes Bar and ends with Area. The state is returned by value and outlives the chart, which
// is released here.
ChartState chartOf(ChartKind kind, bool stacked, const std::function<void(Chart&)>& fill) {
    auto chart = Chart::create();
    chart->LoadDesign({kind, stacked, QString()});
    fill(*chart);
    return chart->state();
}

// Compares the four edges and lets r stick out by slack on each side to absorb rounding: with the
// default, a left edge at -0.4 passes against 0 and one at -0.6 does not. A rectangle without
// width or height is still checked by its position.
bool inside(const QRectF& outer, const QRectF& r, double slack = 0.5) {
    return r.left() >= outer.left() - slack && r.top() >= outer.top() - slack && r.right() <= outer.right() + slack &&
           r.bottom() <= outer.bottom() + slack;
}

// The box a category label covers in the picture.
QRectF labelBox(const CategoryLabel& c) {
    // Qt applies the operation added last to a point first, so the rectangle is turned about its
    // own origin and then moved to the anchor. mapRect returns the upright box around the turned
    // one: 100 by 10 at 45 degrees becomes about 78 by 78.
    QTransform t;
    t.translate(c.anchor.x(), c.anchor.y());
    t.rotate(c.angle);
    return t.mapRect(c.rect);
}

// Straight-line distance, used by the radar tests to measure from the centre whatever the
// direction.
double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Keeps the order of L.bars, which the tests below read as series order and, for stacked bars, as
// bottom to top. The pointers refer into L, so L has to outlive the result.
std::vector<const BarShape*> barsOfPoint(const ChartLayout& L, int point) {
    std::vector<const BarShape*> out;
    for (const BarShape& b : L.bars)
        if (b.point == point) out.push_back(&b);
    return out;
}

}  // namespace

TEST(ChartLayout, TextsUseTheKoreanFont) {
    const ChartLayout L = layoutChart(chartOf(ChartKind::Bar, false,
                                              [](Chart& c) {
                                                  fillRanking(c, {{"대한민국"}, {1}}, "국가", "국가분석(랭)");
                                              }),
                                      kPicture);
    // QFontInfo reports the font Qt really resolved, not the family asked for, so a substituted
    // font is noticed here.
    for (const QFont* f : {&L.titleFont, &L.labelFont, &L.axisTitleFont, &L.legendFont}) {
        EXPECT_EQ(QFontInfo(*f).family(), QStringLiteral("NanumGothic"));
    }
    EXPECT_TRUE(QFontMetricsF(L.labelFont).inFont(QChar(0xB300)));  // 대
}

// A bar's height over the plot's height must equal its value over the top of the scale: 12 on a
// scale to 17 takes 12/17, about 0.71 of the plot.
TEST(ChartLayout, BarHeightsFollowTheValuesOnTheScaleSet) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double axisMax;  // NaN: not set
    };
    const Case cases[] = {
        {"ranking counts, top = largest + 5", {12, 7, 3}, 17},
        {"decimal scores, top = best score", {3.5, 4.2, 2.8, 0.5}, 4.2},
        {"large counts", {1200, 300, 45, 1}, 1205},
        {"scale left to the chart", {9, 4, 1}, std::nan("")},
        {"single point", {7}, 12},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const ChartState st = chartOf(ChartKind::Bar, false, [&](Chart& c) {
            // Writes the values directly instead of through a view's fill, so that no axis top is
            // set except the one the case asks for further down.
            c.OpenValues(1, 1, static_cast<long>(tc.values.size()));
            for (size_t i = 0; i < tc.values.size(); ++i) c.SetValue(0, static_cast<long>(i), tc.values[i]);
            c.CloseValues(1);
            if (!std::isnan(tc.axisMax)) c.GetAxis(0).SetAxisMax(tc.axisMax);
        });
        const ChartLayout L = layoutChart(st, kPicture);
        ASSERT_EQ(L.bars.size(), tc.values.size());
        // Where the case sets no top, the chart's own choice becomes the reference, and the
        // comparison with the largest value below is what limits it.
        const double top = std::isnan(tc.axisMax) ? L.scaleMax : tc.axisMax;
        EXPECT_EQ(L.scaleMax, top);
        EXPECT_GE(L.scaleMax, *std::max_element(tc.values.begin(), tc.values.end()));
        // lastX holds the right edge of the bar before, so the check demands order and also that
        // bars do not overlap. At -1 it lets the first bar through.
        double lastX = -1;
        for (const BarShape& b : L.bars) {
            const double v = tc.values[static_cast<size_t>(b.point)];
            EXPECT_NEAR(b.rect.height() / L.plotRect.height(), v / top, 1e-9) << "point " << b.point;
            EXPECT_NEAR(b.rect.bottom(), L.plotRect.bottom(), 1e-9);
            EXPECT_TRUE(inside(L.plotRect, b.rect));
            EXPECT_GT(b.rect.left(), lastX);  // left to right in point order
            lastX = b.rect.right();
            // One series means one colour for the whole row of bars, whatever the point.
            EXPECT_EQ(b.color, seriesColor(0));
        }
    }
}

// Three series over four years make twelve bars, in four groups of three. Each group has to keep
// series order, stay in its own slot and be centred over its label.
TEST(ChartLayout, SeriesStandSideBySideInTheirCategory) {
    const Matrix data{
        {"삼성", "엘지", "현대"}, {"1999", "2000", "2001", "2002"}, {{3, 5, 8, 6}, {1, 2, 4, 7}, {2, 2, 1, 3}}};
    const ChartLayout L = layoutChart(
        chartOf(ChartKind::Bar, false, [&](Chart& c) { fillTimeSeries(c, data, false, "출원인분석(시)"); }), kPicture);
    ASSERT_EQ(L.bars.size(), 12u);
    ASSERT_EQ(L.categoryLabels.size(), 4u);
    for (int p = 0; p < 4; ++p) {
        const auto group = barsOfPoint(L, p);
        ASSERT_EQ(group.size(), 3u);
        for (size_t s = 0; s < group.size(); ++s) {
            EXPECT_EQ(group[s]->series, static_cast<int>(s));
            EXPECT_EQ(group[s]->color, seriesColor(static_cast<int>(s)));
            if (s > 0) {
                // The tolerance lets neighbouring bars touch, but not overlap.
                EXPECT_LE(group[s - 1]->rect.right(), group[s]->rect.left() + 1e-9);
            }
        }
        // Slot p begins p slot widths from the left of the plot, so the outer bars of a group must
        // not reach into the neighbouring year.
        const double slotLeft = L.plotRect.left() + p * L.slotWidth;
        EXPECT_GE(group.front()->rect.left(), slotLeft);
        EXPECT_LE(group.back()->rect.right(), slotLeft + L.slotWidth);
        // The middle of the whole group counts, not that of one bar; with three series the label
        // stands under the second.
        const double groupCentre = (group.front()->rect.left() + group.back()->rect.right()) / 2;
        EXPECT_NEAR(groupCentre, L.categoryLabels[static_cast<size_t>(p)].anchor.x(), 1e-6);
    }
    // The legend names the series in order.
    ASSERT_EQ(L.legend.size(), 3u);
    EXPECT_EQ(L.legend[0].text, QStringLiteral("삼성"));
    // The legend takes its colour by the same series index as the bars, which is what lets a
    // reader match the two.
    EXPECT_EQ(L.legend[2].color, seriesColor(2));
}

// Each parent's bar is divided among its children in proportion to their
// counts and fills the scale of 0 to 100.
TEST(ChartLayout, StackedBarsFillToOneHundredPercent) {
    const std::vector<std::string> mains{"G06F", "H01L", "H04N"};
    const std::vector<std::string> subs{"G06F 3", "G06F 17", "H01L 21", "H01L 27", "H01L 29", "H04N 5"};
    // Rows are parents and columns are children. The first parent totals 8 and splits into 75 and
    // 25 percent, the second totals 24 and splits into 50, 29.2 and 20.8. The third totals 0 and
    // offers nothing to divide by.
    const std::vector<std::vector<double>> counts{{6, 2, 0, 0, 0, 0}, {0, 0, 12, 7, 5, 0}, {0, 0, 0, 0, 0, 0}};
    const ChartLayout L = layoutChart(
        chartOf(ChartKind::Bar, true, [&](Chart& c) { fillNanoShare(c, mains, subs, counts, "세부기술분석(점)"); }),
        kPicture);
    EXPECT_TRUE(L.stacked100);
    EXPECT_EQ(L.scaleMax, 100);
    for (int p = 0; p < 3; ++p) {
        // Segments are looked up by their series below, so children that have no bar under this
        // parent do not shift the comparison.
        const auto segments = barsOfPoint(L, p);
        double total = 0;
        for (double v : counts[static_cast<size_t>(p)]) total += v;
        if (total == 0) {
            EXPECT_TRUE(segments.empty());  // a parent without counts shows no bar
            continue;
        }
        // Screen y grows downwards, so the stack starts at the plot's bottom and y moves to the
        // top of each segment in turn. The walk relies on barsOfPoint returning the lowest segment
        // first.
        double y = L.plotRect.bottom();
        double height = 0;
        for (const BarShape* b : segments) {
            const double share = counts[static_cast<size_t>(p)][static_cast<size_t>(b->series)] / total;
            // The bar carries its percentage and not the count handed in: 6 of 8 is stored as 75.
            EXPECT_NEAR(b->value, share * 100, 1e-9);
            EXPECT_NEAR(b->rect.height(), share * L.plotRect.height(), 1e-6);
            EXPECT_NEAR(b->rect.bottom(), y, 1e-6);  // each segment sits on the one below
            y = b->rect.top();
            height += b->rect.height();
        }
        // However small the parent's total, its segments together fill the plot from bottom to
        // top.
        EXPECT_NEAR(height, L.plotRect.height(), 1e-6);
    }
    // Every child row is in the legend even where its count is 0.
    EXPECT_EQ(L.legend.size(), subs.size());
}

TEST(ChartLayout, AreasFollowTheRunningTotalsDownToTheZeroLine) {
    const Matrix data{{"KR", "US"}, {"1998", "1999", "2000"}, {{1, 0, 2}, {4, 2, 0}}};
    const ChartLayout L = layoutChart(
        chartOf(ChartKind::Bar, false, [&](Chart& c) { fillTimeSeries(c, data, true, "국가분석(시)"); }), kPicture);
    // chartOf loaded a Bar design; the true passed to fillTimeSeries is what turned the chart into
    // areas.
    EXPECT_EQ(L.kind, ChartKind::Area);
    ASSERT_EQ(L.areas.size(), 2u);
    // The larger series is drawn first so that the smaller stays in front.
    EXPECT_EQ(L.areas[0].series, 1);
    EXPECT_EQ(L.areas[1].series, 0);
    // Sums of each row so far: 1, 0, 2 becomes 1, 1, 3 and 4, 2, 0 becomes 4, 6, 6. The areas are
    // not stacked on one another, each is measured from zero.
    const double totals[2][3] = {{1, 1, 3}, {4, 6, 6}};
    for (const AreaShape& a : L.areas) {
        ASSERT_EQ(a.line.size(), 3);
        for (int p = 0; p < 3; ++p) {
            // The total's share of the scale is taken off the plot's bottom, since y grows
            // downwards: a total of 6 on a scale to 11 ends 6/11 of the way up.
            const double expectedY = L.plotRect.bottom() - totals[a.series][p] / L.scaleMax * L.plotRect.height();
            EXPECT_NEAR(a.line[p].y(), expectedY, 1e-6);
            // Area points stand over the same anchors as the year labels, so a line can be read
            // against the years.
            EXPECT_NEAR(a.line[p].x(), L.categoryLabels[static_cast<size_t>(p)].anchor.x(), 1e-6);
        }
        // The three points of the line plus two corners that close the shape on the zero line, at
        // its first and its last entry.
        ASSERT_EQ(a.fill.size(), 5);
        EXPECT_NEAR(a.fill.first().y(), L.zeroPos, 1e-9);
        EXPECT_NEAR(a.fill.last().y(), L.zeroPos, 1e-9);
    }
    // The largest running total, 6, plus 5. The largest single count, 4, would give 9, which the
    // lines would still fit under but which is not the rule.
    EXPECT_EQ(L.scaleMax, 11);
    EXPECT_EQ(L.valueAxisTitle, QStringLiteral("Number of Appliance"));
    EXPECT_EQ(L.categoryAxisTitle, QStringLiteral("Year"));
}

// Slices run on from one another in item order. Angles are checked against the counts, the texts
// against fixed strings, and the legend against both the names and the shares.
TEST(ChartLayout, PieSlicesShareTheWholeCircle) {
    struct Case {
        const char* name;
        std::vector<double> counts;
        std::vector<const char*> percents;
    };
    const Case cases[] = {
        {"three applicants and the rest", {45, 30, 15, 10}, {"45.0%", "30.0%", "15.0%", "10.0%"}},
        {"one item holds all", {7}, {"100.0%"}},
        {"a zero slice", {3, 0, 1}, {"75.0%", "0.0%", "25.0%"}},
        {"a negative count counts 0", {2, -5, 2}, {"50.0%", "0.0%", "50.0%"}},
        {"uneven thirds", {1, 1, 1}, {"33.3%", "33.3%", "33.3%"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        OneSeries d;
        for (size_t i = 0; i < tc.counts.size(); ++i) {
            // Numbered names let the legend check below tell which item it has in hand.
            d.labels.push_back("항목 " + std::to_string(i));
            d.counts.push_back(tc.counts[i]);
        }
        const ChartLayout L =
            layoutChart(chartOf(ChartKind::Pie, false, [&](Chart& c) { fillShare(c, d, "출원인분석(점)"); }), kPicture);
        ASSERT_EQ(L.slices.size(), tc.counts.size());
        double total = 0;
        // Negative counts are left out of the total too: 2, -5, 2 adds up to 4, so the outer
        // slices take 180 degrees each and the middle one none.
        for (double v : tc.counts) total += std::max(0.0, v);
        double start = 0;
        double sum = 0;
        for (size_t i = 0; i < L.slices.size(); ++i) {
            const PieSlice& s = L.slices[i];
            // start is the sum of the spans before this slice, so neither a gap nor an overlap can
            // slip in between two neighbours.
            EXPECT_NEAR(s.startDeg, start, 1e-9);
            // With 45 of 100 the span is 162 degrees.
            EXPECT_NEAR(s.spanDeg, 360.0 * std::max(0.0, tc.counts[i]) / total, 1e-9);
            // Each text is rounded for itself, so three thirds read 33.3% and add up to 99.9,
            // while the spans still close the circle.
            EXPECT_EQ(s.percentText, QString::fromLatin1(tc.percents[i]));
            EXPECT_EQ(s.color, seriesColor(static_cast<int>(i)));
            start += s.spanDeg;
            sum += s.spanDeg;
        }
        EXPECT_NEAR(sum, 360.0, 1e-9);
        // The legend names every item with its share.
        ASSERT_EQ(L.legend.size(), tc.counts.size());
        EXPECT_EQ(L.legend[0].text, QStringLiteral("항목 0 (%1)").arg(QString::fromLatin1(tc.percents[0])));
        // Checks the square around the circle, which holds the whole pie.
        EXPECT_TRUE(inside(
            QRectF(QPointF(0, 0), kPicture),
            QRectF(L.pieCenter.x() - L.pieRadius, L.pieCenter.y() - L.pieRadius, 2 * L.pieRadius, 2 * L.pieRadius)));
        // The pie's right edge has to end before the legend begins.
        EXPECT_LE(L.pieCenter.x() + L.pieRadius, L.legendRect.left());
    }
}

// A total of 0 cannot be divided by, so the slices stay in the list with a span of 0 and the
// circle keeps a usable radius.
TEST(ChartLayout, PieWithNothingCountedHasNoSlices) {
    for (const std::vector<double>& counts : {std::vector<double>{0, 0, 0}, std::vector<double>{0}}) {
        // Gives each count a label, as the two lists are paired by index.
        OneSeries d{std::vector<std::string>(counts.size(), "기타"), counts};
        const ChartLayout L =
            layoutChart(chartOf(ChartKind::Pie, false, [&](Chart& c) { fillShare(c, d, "출원인분석(점)"); }), kPicture);
        ASSERT_EQ(L.slices.size(), counts.size());
        for (const PieSlice& s : L.slices) {
            EXPECT_EQ(s.spanDeg, 0);
            // A slice without a span has no room for a label inside it.
            EXPECT_FALSE(s.labelInside);
        }
        EXPECT_GT(L.pieRadius, 10);
    }
}

TEST(ChartLayout, RadarHasASpokePerPointAndAPolygonPerSeries) {
    const Matrix data{{"R1", "R2"}, {"C1", "C2", "C3", "C4", "C5"}, {{1, 2, 3, 4, 5}, {5, 0, 2, 6, 1}}};
    // Runs the same table in both orientations, so that an exchanged row and column index shows up
    // in one of them.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "table orientation");
        const ChartLayout L = layoutChart(
            chartOf(ChartKind::Radar, false, [&](Chart& c) { fillRadar(c, data, swapped, "출원인_연도(레)"); }),
            kPicture);
        // The table is 2 by 5: five spokes with two polygons as it stands, two spokes with five
        // polygons when swapped. Its largest value is 6, which gives the tops 7 and 11.
        const size_t points = swapped ? 2 : 5;
        const size_t series = swapped ? 5 : 2;
        const double top = swapped ? 11 : 7;  // largest + 5 swapped, + 1 otherwise
        EXPECT_EQ(L.scaleMax, top);
        ASSERT_EQ(L.spokes.size(), points);
        ASSERT_EQ(L.radarPolygons.size(), series);
        for (size_t j = 0; j < points; ++j) {
            // Spokes divide the circle evenly: five stand 72 degrees apart, two stand 180 apart.
            EXPECT_NEAR(L.spokes[j].angleDeg, 360.0 * static_cast<double>(j) / static_cast<double>(points), 1e-9);
            EXPECT_NEAR(distance(L.spokes[j].end, L.radarCenter), L.radarRadius, 1e-6);
            EXPECT_EQ(L.spokes[j].label,
                      swapped ? QString::fromStdString(data.rowHeads[j]) : QString::fromStdString(data.colHeads[j]));
        }
        // The first spoke points straight up.
        EXPECT_NEAR(L.spokes[0].end.x(), L.radarCenter.x(), 1e-6);
        // Smaller y is higher on the screen.
        EXPECT_LT(L.spokes[0].end.y(), L.radarCenter.y());
        for (const RadarPolygon& poly : L.radarPolygons) {
            ASSERT_EQ(static_cast<size_t>(poly.polygon.size()), points);
            for (size_t j = 0; j < points; ++j) {
                // Swapped, the spoke picks the row and the polygon picks the column; otherwise it
                // is the other way round.
                const double v = swapped ? data.values[j][static_cast<size_t>(poly.series)]
                                         : data.values[static_cast<size_t>(poly.series)][j];
                // Only the distance from the centre is compared: 3 on a scale to 7 lies at 3/7 of
                // the radius, and a 0 lies on the centre itself.
                EXPECT_NEAR(distance(poly.polygon[static_cast<int>(j)], L.radarCenter), L.radarRadius * v / top, 1e-6);
            }
        }
        EXPECT_EQ(L.legend.size(), series);
        for (const RadarSpoke& sp : L.spokes) {
            // Labels stand outside the circle's spokes, so they are the part that would leave the
            // picture first.
            EXPECT_TRUE(inside(QRectF(QPointF(0, 0), kPicture), sp.labelRect)) << sp.label.toStdString();
        }
    }
}

TEST(ChartLayout, EmptyTablesDrawAnEmptyChart) {
    // The radar views on an empty table: no series, no points, top of scale 1.
    const ChartLayout radar = layoutChart(chartOf(ChartKind::Radar, false,
                                                  [](Chart& c) {
                                                      fillRadar(c, {{}, {}, {}}, false, "출원인_연도(레)");
                                                  }),
                                          kPicture);
    EXPECT_TRUE(radar.spokes.empty());
    EXPECT_TRUE(radar.radarPolygons.empty());
    // Without values the largest counts as 0, and the 1 added on top keeps the scale from having
    // no length.
    EXPECT_EQ(radar.scaleMax, 1);
    EXPECT_TRUE(radar.legend.empty());

    // The multi-series time-series views: no series and no points.
    const ChartLayout bars = layoutChart(chartOf(ChartKind::Bar, false,
                                                 [](Chart& c) {
                                                     fillTimeSeries(c, {{}, {}, {}}, false, "국가분석(시)");
                                                 }),
                                         kPicture);
    EXPECT_TRUE(bars.bars.empty());
    EXPECT_TRUE(bars.categoryLabels.empty());
    // The time series adds 5 in place of 1, so its empty scale ends at 5.
    EXPECT_EQ(bars.scaleMax, 5);
    // Even without bars or labels the plot keeps a real width, so axes and title have a frame to
    // stand on.
    EXPECT_GT(bars.plotRect.width(), 100);
}

// Checks the limits the value axis ends up with, the marks along it and where the bars meet the
// zero line, including tables that give the scale no height of their own.
TEST(ChartLayout, ValueScaleNumbersAndLimits) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double axisMax;  // NaN: not set
        long option;     // -1: not set
        double expectMin;
        double expectMax;
        bool wholeNumbers;
    };
    // Where neither a top nor a whole-number option is given, the scale ends at the data: 0.45 for
    // the decimals, and -2 to 3 for mixed signs. A top of 0 over zero values would leave no range,
    // so the scale runs to 1.
    const Case cases[] = {
        {"counts with option 0", {12, 7, 3}, 17, 0, 0, 17, true},
        {"top 1 with option 0 keeps whole steps", {0, 0}, 1, 0, 0, 1, true},
        {"all zero, top = 0 + 5", {0, 0, 0}, 5, 0, 0, 5, true},
        {"best score 0 gives a scale of its own", {0, 0}, 0, -1, 0, 1, false},
        {"decimal scores", {0.3, 0.45}, std::nan(""), -1, 0, 0.45, false},
        {"negative values reach below zero", {3, -2, 1.5}, std::nan(""), -1, -2, 3, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const ChartState st = chartOf(ChartKind::Bar, false, [&](Chart& c) {
            c.OpenValues(1, 1, static_cast<long>(tc.values.size()));
            for (size_t i = 0; i < tc.values.size(); ++i) c.SetValue(0, static_cast<long>(i), tc.values[i]);
            c.CloseValues(1);
            if (!std::isnan(tc.axisMax)) c.GetAxis(0).SetAxisMax(tc.axisMax);
            // Applied after the axis top, and left out at -1 so that such a case sees the axis as
            // it comes.
            if (tc.option >= 0) c.GetAxis(0).SetAxisOption(tc.option);
        });
        const ChartLayout L = layoutChart(st, kPicture);
        EXPECT_NEAR(L.scaleMin, tc.expectMin, 1e-9);
        EXPECT_NEAR(L.scaleMax, tc.expectMax, 1e-9);
        // Two marks are the least that show a scale; the upper limit below keeps the numbers from
        // crowding.
        ASSERT_GE(L.valueTicks.size(), 2u);
        EXPECT_LE(L.valueTicks.size(), 12u);
        for (size_t i = 0; i < L.valueTicks.size(); ++i) {
            const AxisTick& t = L.valueTicks[i];
            // Marks may sit on the limits but not beyond them, so none is drawn outside the plot.
            EXPECT_GE(t.value, L.scaleMin - 1e-9);
            EXPECT_LE(t.value, L.scaleMax + 1e-9);
            if (i > 0) {
                EXPECT_LT(t.pos, L.valueTicks[i - 1].pos);  // rising values go up
                // Neighbouring marks must read differently. On a scale from 0 to 1 in whole
                // numbers, a step of 0.5 would print the same number twice or need a decimal
                // point.
                EXPECT_NE(t.label, L.valueTicks[i - 1].label);
            }
            if (tc.wholeNumbers) {
                EXPECT_FALSE(t.label.contains(QLatin1Char('.'))) << t.label.toStdString();
            }
        }
        // The zero line stays in the plot even when part of the scale lies below it: from -2 to 3
        // it runs two fifths of the way up.
        EXPECT_GE(L.zeroPos, L.plotRect.top());
        EXPECT_LE(L.zeroPos, L.plotRect.bottom());
        for (const BarShape& b : L.bars) {
            if (b.value < 0) {
                EXPECT_NEAR(b.rect.top(), L.zeroPos, 1e-9);  // hangs below the zero line
            } else {
                EXPECT_NEAR(b.rect.bottom(), L.zeroPos, 1e-9);
            }
            // Limits taken from the data leave room for the lowest bar as well as the highest.
            EXPECT_TRUE(inside(L.plotRect, b.rect));
        }
    }
}

TEST(ChartLayout, BarsAboveTheTopOfTheScaleAreCutAtThePlot) {
    const ChartLayout L = layoutChart(chartOf(ChartKind::Bar, false,
                                              [](Chart& c) {
                                                  fillRanking(c, {{"A", "B"}, {20, 10}}, "국가", "제목");
                                                  // Replaces the top chosen by fillRanking, so it has
                                                  // to come after it; set earlier, the fill could
                                                  // overwrite it.
                                                  c.GetAxis(0).SetAxisMax(15);
                                              }),
                                      kPicture);
    ASSERT_EQ(L.bars.size(), 2u);
    // The bar for 20 is taller than a scale to 15 and stops at the plot's top. Its neighbour keeps
    // its true share of 10/15, so cutting one bar does not rescale the rest.
    EXPECT_NEAR(L.bars[0].rect.top(), L.plotRect.top(), 1e-9);
    EXPECT_NEAR(L.bars[1].rect.height() / L.plotRect.height(), 10.0 / 15.0, 1e-9);
}

// Runs five kinds of label through three window sizes. Level, slanted and upright names each
// follow their own spacing rule, and a shortened name must show that it is shortened.
TEST(ChartLayout, CategoryLabelsStayReadableAndInsideThePicture) {
    struct Case {
        const char* name;
        int points;
        std::string label;
        // slanted and everyLabel describe the default picture only; other sizes are checked for
        // position and spacing alone.
        bool slanted;
        bool everyLabel;
    };
    const Case cases[] = {
        {"short labels lie level", 5, "KR", false, true},
        {"years lie level", 8, "2001", false, true},
        {"long names slant", 15, "마쓰시타 덴끼 산교 가부시끼가이샤", true, true},
        {"very long names slant and shorten", 6, std::string(200, 'W'), true, true},
        {"many points stand in rows", 120, "삼성전자주식회사", true, true},
    };
    for (const QSizeF size : {kPicture, QSizeF(320, 200), QSizeF(1400, 800)}) {
        for (const Case& tc : cases) {
            SCOPED_TRACE(std::string(tc.name) + " at " + std::to_string(size.width()));
            OneSeries d;
            for (int i = 0; i < tc.points; ++i) {
                d.labels.push_back(tc.label);
                // Counts climb from 1 to 7 and start over, so the largest is not the first point:
                // with 15 or 120 points it is first met at index 6, with 5 points at index 4.
                d.counts.push_back(i % 7 + 1);
            }
            const ChartLayout L = layoutChart(
                chartOf(ChartKind::Bar, false, [&](Chart& c) { fillRanking(c, d, "출원인", "출원인분석(랭)"); }), size);
            const QRectF picture(QPointF(0, 0), size);
            ASSERT_FALSE(L.categoryLabels.empty());
            // The largest count keeps its name.
            const int largest = static_cast<int>(std::max_element(d.counts.begin(), d.counts.end()) - d.counts.begin());
            EXPECT_TRUE(std::any_of(L.categoryLabels.begin(), L.categoryLabels.end(),
                                    [&](const CategoryLabel& c) { return c.point == largest; }));
            if (size == kPicture) {
                // One angle is read from the first label and stands for the row; anything but 0
                // counts as slanted, upright names included.
                EXPECT_EQ(L.categoryLabels.front().angle != 0, tc.slanted);
                EXPECT_EQ(L.categoryLabels.size() == static_cast<size_t>(tc.points), tc.everyLabel);
            }
            // Measured with the font the layout chose for these labels, which need not be the
            // general label font.
            const QFontMetricsF fm(L.categoryFont);
            for (size_t i = 0; i < L.categoryLabels.size(); ++i) {
                const CategoryLabel& c = L.categoryLabels[i];
                const QRectF box = labelBox(c);
                EXPECT_TRUE(inside(picture, box, 1.0)) << "label " << c.point;
                // The turned box must lie below the plot, with a pixel allowed for rounding.
                EXPECT_GE(box.top(), L.plotRect.bottom() - 1) << "label " << c.point;
                if (c.text != c.fullText) {
                    // U+2026 is the ellipsis; a text that differs from its full form must end in
                    // it.
                    EXPECT_TRUE(c.text.endsWith(QChar(0x2026)));
                }
                // The width reserved for the label has to hold the text actually drawn, not the
                // full name.
                EXPECT_LE(fm.horizontalAdvance(c.text), c.rect.width() + 1);
                // The label before it in its row (upright names may stand in staggered rows).
                const CategoryLabel* before = nullptr;
                // Walks back from label i - 1 and stops at the first one at the same height.
                // Comparing before decrementing keeps the unsigned index from wrapping at 0, so
                // the first label simply finds none.
                for (size_t j = i; j-- > 0 && !before;)
                    if (std::abs(L.categoryLabels[j].anchor.y() - c.anchor.y()) < 1e-9) before = &L.categoryLabels[j];
                if (before) {
                    const CategoryLabel& prev = *before;
                    if (c.angle == 0) {  // level texts, centred on their anchors, do not touch
                        // Half of each text's width reaches from its anchor towards the other, and
                        // the two halves must not meet.
                        EXPECT_LE(prev.anchor.x() + fm.horizontalAdvance(prev.text) / 2,
                                  c.anchor.x() - fm.horizontalAdvance(c.text) / 2);
                    } else {  // slanted or upright lines keep a line's height apart
                        // The gap between two parallel lines of text is the anchor distance times
                        // the sine of the angle: 20 apart at 45 degrees leaves about 14, at 90
                        // degrees the full 20.
                        const double turn = std::sin(std::abs(c.angle) * std::numbers::pi / 180);
                        EXPECT_GE((c.anchor.x() - prev.anchor.x()) * turn, fm.height() * 0.99);
                    }
                }
            }
            if (!L.categoryAxisTitle.isEmpty()) {
                EXPECT_TRUE(inside(picture, L.categoryAxisTitleRect));
            }
            // Long names may take height from the plot, but must not push it out of a 320 by 200
            // window.
            EXPECT_TRUE(inside(picture, L.plotRect));
        }
    }
}

TEST(ChartLayout, LegendsOfManySeriesStayInsideAndSayWhatIsLeftOut) {
    struct Case {
        int series;
        bool overflow;
    };
    // Up to 40 series each get an entry; 400 cannot, and the legend then has to say how many are
    // missing.
    for (const Case tc : {Case{2, false}, Case{12, false}, Case{40, false}, Case{400, true}}) {
        SCOPED_TRACE(tc.series);
        Matrix m;
        for (int i = 0; i < tc.series; ++i) {
            // The names share their beginning and their ending and differ only in the number, so
            // shortening from the end must stop before it.
            m.rowHeads.push_back("출원인 " + std::to_string(i + 1) + " 주식회사");
            m.values.push_back({1.0 * (i % 5), 2.0});
        }
        m.colHeads = {"2001", "2002"};
        const ChartLayout L = layoutChart(
            chartOf(ChartKind::Bar, false, [&](Chart& c) { fillTimeSeries(c, m, false, "출원인분석(시)"); }), kPicture);
        const QRectF picture(QPointF(0, 0), kPicture);
        EXPECT_TRUE(inside(picture, L.legendRect));
        EXPECT_LE(L.plotRect.right(), L.legendRect.left());
        // A long legend may not take more than its share: over 40 percent of the picture's width
        // stays with the plot.
        EXPECT_GT(L.plotRect.width(), kPicture.width() * 0.4);
        for (size_t i = 0; i < L.legend.size(); ++i) {
            EXPECT_TRUE(inside(L.legendRect, L.legend[i].textRect)) << i;
            for (size_t j = 0; j < i; ++j) {
                // One rectangle is shrunk by a hundredth on each side, so that entries which
                // merely touch do not count as overlapping.
                EXPECT_FALSE(L.legend[i].textRect.adjusted(0.01, 0.01, -0.01, -0.01).intersects(L.legend[j].textRect))
                    << i << " over " << j;
            }
        }
        const LegendEntry& last = L.legend.back();
        if (tc.overflow) {
            // The closing note stands for no series of its own and therefore has no colour swatch.
            EXPECT_TRUE(last.swatch.isEmpty());
            // The note takes the last entry, so the series shown are one fewer than the entries.
            // With 31 entries, 30 would be shown and the note would read +370.
            const int shown = static_cast<int>(L.legend.size()) - 1;
            EXPECT_EQ(last.text, QStringLiteral("… (+%1)").arg(tc.series - shown));
        } else {
            EXPECT_EQ(L.legend.size(), static_cast<size_t>(tc.series));
            // The numbers that tell the names apart are still there.
            EXPECT_TRUE(last.text.startsWith(QStringLiteral("출원인 %1").arg(tc.series))) << last.text.toStdString();
        }
    }
}

// With one series, a legend would have nothing to tell apart, and the numbers go over the bars
// instead.
TEST(ChartLayout, SingleSeriesBarsCarryTheirValuesAndNoLegend) {
    const ChartLayout L =
        layoutChart(chartOf(ChartKind::Bar, false,
                            [](Chart& c) {
                                fillRanking(c, {{"KR", "US", "JP"}, {12, 7, 3}}, "국가", "국가분석(랭)");
                            }),
                    kPicture);
    EXPECT_TRUE(L.legend.empty());
    ASSERT_EQ(L.valueLabels.size(), 3u);
    for (const ValueLabel& v : L.valueLabels) {
        // The point serves as index into the bars, which works because there is one series and no
        // count is 0.
        const BarShape& bar = L.bars[static_cast<size_t>(v.point)];
        // QString::number writes 12.0 as 12, so counts show no decimals.
        EXPECT_EQ(v.text, QString::number(bar.value));
        EXPECT_LE(v.rect.bottom(), bar.rect.top() + 1e-9);
        EXPECT_NEAR(v.rect.center().x(), bar.rect.center().x(), 1e-6);
    }
}

// The value chart's comparison of two patents: before, bars side by side
// wrote no value at all. A design that asks for them writes each bar's
// value over it, clear of every other bar and value; bars side by side of
// a design that does not ask stay without values, as before.
TEST(ChartLayout, SideBySideBarsCarryTheirValuesWhereTheDesignAsks) {
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        auto chart = Chart::create();
        // The fourth field of the design is the request for values; the other designs in these
        // tests do not give it.
        chart->LoadDesign({ChartKind::Bar, false, QString(), asked});
        const double values[2][5] = {{3.5, 1.62, 1.88, 4.33, 3}, {2, 2.5, 4.2, 1, 5}};
        chart->OpenValues(kValuesKind, 2, 5);
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 5; ++p) chart->SetValue(s, p, values[s][p]);
        chart->CloseValues(kValuesKind);
        for (int p = 0; p < 5; ++p) chart->SetPointLabel(p, "기술의 권리성");
        chart->SetSeriesLegend(0, "KR1999-0000004");
        chart->SetSeriesLegend(1, "KR1999-0000005");
        // The best score equals the top, so that bar fills the plot and its value has to stand
        // above it without reaching the title.
        chart->GetAxis(0).SetAxisMax(5);
        const ChartLayout L = layoutChart(chart->state(), kPicture);
        ASSERT_EQ(L.bars.size(), 10u);
        if (!asked) {
            EXPECT_TRUE(L.valueLabels.empty());
            // Without the request there is nothing to place, and the checks below would have no
            // labels to look at.
            continue;
        }
        ASSERT_EQ(L.valueLabels.size(), 10u);
        for (size_t i = 0; i < L.valueLabels.size(); ++i) {
            const ValueLabel& v = L.valueLabels[i];
            const BarShape* own = nullptr;
            // Two series share each point, so both point and series are needed to find the bar a
            // value belongs to.
            for (const BarShape& b : L.bars)
                if (b.point == v.point && b.series == v.series) own = &b;
            // Has to stop the test, since own is dereferenced below.
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(v.text, QString::number(values[v.series][v.point]));
            EXPECT_LE(v.rect.bottom(), own->rect.top() + 1e-9) << v.text.toStdString();
            // Together with the next check this asks only that value and bar share some width; a
            // number may be wider than its narrow bar and stand off centre.
            EXPECT_GE(v.rect.right(), own->rect.left()) << "over its own bar";
            EXPECT_LE(v.rect.left(), own->rect.right()) << "over its own bar";
            EXPECT_TRUE(inside(QRectF(QPointF(0, 0), kPicture), v.rect)) << v.text.toStdString();
            EXPECT_FALSE(v.rect.intersects(L.titleRect)) << v.text.toStdString();
            const QRectF inner = v.rect.adjusted(0.01, 0.01, -0.01, -0.01);
            // Runs over every bar, its own included, with the label shrunk a little so that
            // resting on the bar's top edge is allowed.
            for (const BarShape& b : L.bars) EXPECT_FALSE(inner.intersects(b.rect)) << v.text.toStdString();
            for (size_t j = 0; j < L.valueLabels.size(); ++j) {
                // A label would always intersect itself, so it is left out.
                if (j != i) {
                    EXPECT_FALSE(inner.intersects(L.valueLabels[j].rect)) << v.text.toStdString();
                }
            }
        }
    }
}

// The tallest bar keeps its value: the ranking's axis ends 5 above it, the
// value chart's group scores reach the fixed top of 5, and neither may drop
// the value or push it out of the picture.
TEST(ChartLayout, TheTallestBarKeepsItsValue) {
    const struct {
        const char* name;
        std::vector<double> values;
        double axisMax;
        long option;
    } cases[] = {
        {"RankingFiveAboveTheMax", {124, 76, 3}, 129, 0},
        {"ValueChartAtTheTop", {4.5, 4.67, 5, 3.2, 2}, 5, 2},
    };
    for (const auto& tc : cases) {
        const ChartLayout L = layoutChart(chartOf(ChartKind::Bar, false,
                                                  [&](Chart& c) {
                                                      std::vector<std::string> labels;
                                                      for (size_t i = 0; i < tc.values.size(); ++i)
                                                          labels.push_back("항목 " + std::to_string(i + 1));
                                                      fillRanking(c, {labels, tc.values}, "국가", "국가분석(랭)");
                                                      // Comes after fillRanking so that the case decides
                                                      // the top, not the ranking's own rule.
                                                      c.GetAxis(0).SetAxisMax(tc.axisMax);
                                                      if (tc.option >= 0) c.GetAxis(0).SetAxisOption(tc.option);
                                                  }),
                                          kPicture);
        // Asks for a value on each bar, so the tallest one cannot be dropped to make the position
        // checks pass.
        ASSERT_EQ(L.valueLabels.size(), tc.values.size()) << tc.name;
        for (const ValueLabel& v : L.valueLabels) {
            const BarShape& bar = L.bars[static_cast<size_t>(v.point)];
            EXPECT_LE(v.rect.bottom(), bar.rect.top() + 1e-9) << tc.name << " " << v.text.toStdString();
            EXPECT_GE(v.rect.top(), 0) << tc.name << " " << v.text.toStdString();
            // The title is the nearest thing above a full-height bar, so a value pushed upwards
            // would run into it first.
            EXPECT_FALSE(v.rect.intersects(L.titleRect)) << tc.name << " " << v.text.toStdString();
        }
    }
}

// The applicants' names of a ranking, with their legal forms, stay whole
// in a maximised window: slanted, but not shortened.
TEST(ChartLayout, ApplicantNamesStayWholeWhereTheWindowHasRoom) {
    // The last entry counts 0 and still needs its name, which is why nine labels are expected for
    // nine points.
    const OneSeries d{{"하늬솔에너지 주식회사", "가람누리소재 주식회사", "별무리배터리 주식회사",
                       "온새미모빌리티 주식회사", "희나리화학 주식회사", "다솜빛전자 주식회사",
                       "새솔대학교 산학협력단", "마루솔기술연구원", "UnKnown"},
                      {39, 23, 16, 15, 15, 13, 12, 3, 0}};
    const ChartLayout L = layoutChart(
        chartOf(ChartKind::Bar, false, [&](Chart& c) { fillRanking(c, d, "출원인", "출원인분석(랭)"); }),
        QSizeF(1320, 555));
    ASSERT_EQ(L.categoryLabels.size(), d.labels.size());
    // text equal to fullText means that nothing was cut off; slanting is not looked at here.
    for (const CategoryLabel& c : L.categoryLabels) EXPECT_EQ(c.text, c.fullText) << c.fullText.toStdString();
}

TEST(ChartLayout, LongTitleIsShortenedToTheWidth) {
    // Twenty copies make a title far wider than the picture. No values are set, so the title is
    // also laid out over a chart without data.
    const QString longTitle = QStringLiteral("출원인분석(랭)").repeated(20);
    const ChartLayout L =
        layoutChart(chartOf(ChartKind::Bar, false, [&](Chart& c) { c.SetTitleText(2, longTitle); }), kPicture);
    EXPECT_TRUE(L.title.endsWith(QChar(0x2026)));
    // Measured with the title's own font after shortening, so the ellipsis is part of the width.
    EXPECT_LE(QFontMetricsF(L.titleFont).horizontalAdvance(L.title), L.titleRect.width());
    EXPECT_TRUE(inside(QRectF(QPointF(0, 0), kPicture), L.titleRect));
    // The title keeps to its own strip and does not reach into the plot.
    EXPECT_LE(L.titleRect.bottom(), L.plotRect.top());
}

// Tiny and large windows: whatever the kind, the shapes stay in the picture.
TEST(ChartLayout, EveryKindFitsSmallAndLargeWindows) {
    const Matrix m{{"삼성전자주식회사", "엘지전자 주식회사", "한국전자통신연구원"},
                   {"1999", "2000", "2001", "2002"},
                   {{3, 5, 8, 6}, {1, 2, 4, 7}, {2, 0, 1, 3}}};
    // The names are used in the trace only. Each function fills a chart that was created with a
    // Bar design, so those for pie and radar must switch the kind themselves.
    const std::vector<std::pair<const char*, std::function<void(Chart&)>>> fills = {
        {"bars", [&](Chart& c) { fillTimeSeries(c, m, false, "출원인분석(시)"); }},
        {"areas", [&](Chart& c) { fillTimeSeries(c, m, true, "출원인분석(시)"); }},
        {"pie",
         [&](Chart& c) {
             // Done before the shares are filled in, in the same order as when a design brings the
             // kind.
             c.SetChartKind(static_cast<long>(ChartKind::Pie));
             fillShare(c, {{"삼성전자주식회사", "기타"}, {5, 3}}, "출원인분석(점)");
         }},
        {"radar",
         [&](Chart& c) {
             c.SetChartKind(static_cast<long>(ChartKind::Radar));
             fillRadar(c, m, false, "출원인_연도(레)");
         }},
    };
    for (const QSizeF size : {QSizeF(160, 100), QSizeF(320, 200), kPicture, QSizeF(1600, 900)}) {
        for (const auto& [name, fill] : fills) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size.width()));
            const ChartLayout L = layoutChart(chartOf(ChartKind::Bar, false, fill), size);
            const QRectF picture(QPointF(0, 0), size);
            EXPECT_TRUE(inside(picture, L.titleRect));
            // The legend's rectangle is only checked when there are entries to stand in it.
            if (!L.legend.empty()) {
                EXPECT_TRUE(inside(picture, L.legendRect));
            }
            // Lists that do not belong to the chart's kind are empty, so one set of loops serves
            // all four fills.
            for (const BarShape& b : L.bars) {
                EXPECT_TRUE(inside(picture, b.rect));
            }
            for (const AreaShape& a : L.areas) {
                // The bounding box covers the line and the corners on the zero line in one check.
                EXPECT_TRUE(inside(picture, a.fill.boundingRect()));
            }
            if (L.kind == ChartKind::Pie) {
                EXPECT_TRUE(inside(picture, QRectF(L.pieCenter.x() - L.pieRadius, L.pieCenter.y() - L.pieRadius,
                                                   2 * L.pieRadius, 2 * L.pieRadius)));
            }
            for (const RadarSpoke& sp : L.spokes) {
                // A rectangle without size turns the spoke's end point into something inside() can
                // test. Spoke labels are not checked at these sizes.
                EXPECT_TRUE(inside(picture, QRectF(sp.end, QSizeF(0, 0))));
            }
        }
    }
}

TEST(ChartLayout, RadarLabelsOfFewOrManySpokesStayApartAndInside) {
    // One and two spokes form no real polygon, while 60 are more than long names can all stand
    // beside.
    for (int points : {1, 2, 3, 12, 30, 60}) {
        SCOPED_TRACE(points);
        // The single row needs its empty value list here, because the loop appends to values[0].
        Matrix m{{"삼성전자주식회사"}, {}, {{}}};
        for (int p = 0; p < points; ++p) {
            m.colHeads.push_back("한국전자통신연구원 " + std::to_string(p));
            m.values[0].push_back(p % 4 + 1);
        }
        const ChartLayout L = layoutChart(
            chartOf(ChartKind::Radar, false, [&](Chart& c) { fillRadar(c, m, false, "출원인_기술(레)"); }), kPicture);
        ASSERT_EQ(L.spokes.size(), static_cast<size_t>(points));
        ASSERT_EQ(L.radarPolygons.size(), 1u);
        EXPECT_EQ(L.radarPolygons[0].polygon.size(), points);
        // Names this long must not squeeze the circle down to almost nothing.
        EXPECT_GT(L.radarRadius, 60);
        const QRectF picture(QPointF(0, 0), kPicture);
        std::vector<QRectF> labelled;
        for (const RadarSpoke& sp : L.spokes) {
            // A label that found no room is left as an empty text; its spoke is still drawn and
            // counted.
            if (sp.label.isEmpty()) continue;
            EXPECT_TRUE(inside(picture, sp.labelRect)) << sp.point;
            EXPECT_FALSE(sp.labelRect.intersects(L.legendRect)) << sp.point;
            // Compares only with the labels kept so far, which covers each pair once; half a pixel
            // per side is allowed for rounding.
            for (const QRectF& other : labelled)
                EXPECT_FALSE(sp.labelRect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other)) << sp.point;
            labelled.push_back(sp.labelRect);
        }
        EXPECT_FALSE(labelled.empty());
        // The first spoke of the largest value keeps its label.
        EXPECT_FALSE(L.spokes[static_cast<size_t>(std::min(points - 1, 3))].label.isEmpty());
    }
}

namespace {

// The inventors' ranking of the sample's 200 patents: 71 inventors, the 12
// largest counts two digits wide (equal neighbours among them), the rest
// from 9 down to 1.
OneSeries InventorRanking() {
    static const char* const surnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임",
                                           "한", "오", "서", "신", "권", "황", "안", "송", "류", "홍"};
    static const char* const firsts[] = {"경", "규", "다", "도", "동", "민", "보", "서", "석", "선",
                                         "성", "세", "소", "수", "승", "시", "연", "영", "예", "우",
                                         "원", "유", "윤", "은", "재", "정", "주", "준", "지", "진",
                                         "찬", "채", "태", "하", "한", "현", "형", "혜", "희", "규"};
    static const char* const seconds[] = {"경", "규", "란", "린", "민", "빈", "서", "석", "선", "솔",
                                          "수", "아", "연", "영", "우", "원", "윤", "은", "인", "준",
                                          "지", "진", "철", "하", "현", "호", "환", "훈", "희", "율"};
    OneSeries d;
    d.counts = {22, 22, 21, 21, 20, 19, 12, 11, 10, 10, 10, 10};
    // Adds 59 counts to the 12 above. The integer division lowers them in steps: i = 0 gives 9, i
    // = 7 gives 9 - 63 / 59 = 8, and i = 58 gives 9 - 522 / 59 = 1, so none reaches 0.
    for (int i = 0; d.counts.size() < 71; ++i) d.counts.push_back(9 - i * 9 / 59);
    // Steps of 7 and 11 share no factor with 40 and 30, so they reach each entry of the lists; the
    // three indices together repeat only after 120 names. The std::string in front is needed
    // because two plain literals cannot be joined with +.
    for (int i = 0; i < 71; ++i)
        d.labels.push_back(std::string(surnames[i % 20]) + firsts[i * 7 % 40] + seconds[i * 11 % 30]);
    return d;
}

// The inventors' ranking of the README's sample workbook as the ranking view
// hands it to the chart: 71 inventors, largest first, Korean and English
// names, and the list's closing "UnKnown" without patents: 72 bars.
OneSeries SampleInventorRanking() {
    OneSeries d;
    d.labels = {"윤수서", "한석선", "신수민", "임도서", "송정준", "조시경", "신소호", "홍성철",
                "윤채은", "송태준", "안재인", "조영훈", "Brina Pendlebury", "Ulric Orrisdale", "Yara Yarrowby",
                "김수영", "권혜은", "이동수", "강연빈", "Soren Orrisdale", "Fenna Ashcombe", "김우철", "류예지",
                "최동린", "이형현", "강보지", "Delphine Saltmarsh", "송은진", "권소경", "류유경", "오서원",
                "박정인", "Marisol Lowrance", "강지환", "박현원", "황연선", "송서연", "장정석", "안예철",
                "서진솔", "박원윤", "Wystan Fairholt", "한동서", "Keziah Brackwell", "Keziah Yarrowby",
                "Brina Fairholt", "Ulric Underhay", "오영수", "Delphine Ashcombe", "Brina Dunmore",
                "Marisol Hallowby", "Odessa Thistlewood", "윤다규", "임형인", "정채지", "Hollis Fairholt",
                "Soren Winterbourne", "Cassius Lowrance", "Rosalind Corriveau", "Fenna Nettlecombe",
                "Fenna Orrisdale", "Niall Lowrance", "김예우", "Alden Ashcombe", "Delphine Jessamy",
                "Verity Ingleton", "Quincy Kettleby", "Soren Nettlecombe", "Hollis Underhay", "권희인", "장희규",
                "UnKnown"};
    // Paired with the labels by index, 72 of each. The order must keep falling and the 0 must stay
    // last, because the test below takes point numbers as ranks.
    d.counts = {22, 22, 21, 21, 20, 19, 12, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8,
                8,  8,  8,  8,  8,  8,  7,  7,  7,  7,  7,  7,  7,  7, 6, 6, 6, 5, 5, 4, 4, 3, 3, 3,
                3,  3,  3,  3,  3,  3,  3,  2,  2,  2,  2,  2,  2,  2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    return d;
}

// A maximised analysis window gives its chart about this much room.
const QSizeF kMaximised(1320, 526);

}  // namespace

// Dense charts: where not every label finds room, the labels that matter stay.
// The largest values keep theirs first, and a value may stand above a bar
// narrower than itself where its neighbours leave room; the points of the
// largest counts keep their names first (a ranking's top names).
TEST(ChartLayout, DenseChartsKeepTheLargestValuesAndTheTopNamesFirst) {
    OneSeries applicants{{"하늬솔에너지 주식회사", "가람누리소재 주식회사", "별무리배터리 주식회사",
                          "Quillfeather Power Systems, Inc.", "다솜빛전자 주식회사", "온새미모빌리티 주식회사",
                          "희나리화학 주식회사", "새솔대학교 산학협력단", "마루솔기술연구원"},
                         {39, 23, 16, 15, 15, 13, 12, 3, 1}};
    OneSeries many;
    // Four hundred different counts from 400 down to 1, so no ties blur which label should stay.
    for (int i = 0; i < 400; ++i) {
        many.labels.push_back("출원인 " + std::to_string(i + 1));
        many.counts.push_back(400 - i);
    }
    // valued and named are lower limits: more labels may be written, but these must be. In the
    // sample only 71 of 72 points can carry a value, since the one counting 0 has no bar.
    const struct Case {
        const char* name;
        OneSeries data;
        QSizeF size;
        int valued;  // the points 0 .. valued-1 (the largest counts) carry their values
        int named;   // and 0 .. named-1 their names
    } cases[] = {
        {"71 inventors maximised", InventorRanking(), kMaximised, 71, 71},
        {"71 inventors in the picture", InventorRanking(), kPicture, 13, 71},
        {"the sample's 72 bars in the picture", SampleInventorRanking(), kPicture, 71, 72},
        {"the sample's 72 bars maximised", SampleInventorRanking(), kMaximised, 71, 72},
        {"9 applicants in the picture", applicants, kPicture, 9, 9},
        {"400 applicants maximised", many, kMaximised, 1, 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const ChartLayout L = layoutChart(
            chartOf(ChartKind::Bar, false, [&](Chart& c) { fillRanking(c, tc.data, "발명자", "발명자분석(랭)"); }),
            tc.size);
        const int n = static_cast<int>(tc.data.counts.size());
        // A bar for each count but 0 ("UnKnown" closing the list), in point order.
        ASSERT_EQ(L.bars.size(), static_cast<size_t>(std::count_if(tc.data.counts.begin(), tc.data.counts.end(),
                                                                   [](double v) { return v != 0; })));
        // Zeros occur only at the end of a list, so leaving them out does not shift the others.
        // This makes a point number usable as an index into L.bars further down.
        for (size_t i = 0; i < L.bars.size(); ++i) ASSERT_EQ(L.bars[i].point, static_cast<int>(i));
        // Looks labels up by point, with nullptr where none was written. The pointers refer into L
        // and are valid for this round of the loop.
        std::vector<const ValueLabel*> valueOf(static_cast<size_t>(n), nullptr);
        for (const ValueLabel& v : L.valueLabels) valueOf[static_cast<size_t>(v.point)] = &v;
        std::vector<const CategoryLabel*> nameOf(static_cast<size_t>(n), nullptr);
        for (const CategoryLabel& c : L.categoryLabels) nameOf[static_cast<size_t>(c.point)] = &c;
        for (int p = 0; p < tc.valued; ++p) EXPECT_NE(valueOf[static_cast<size_t>(p)], nullptr) << "value of " << p;
        for (int p = 0; p < tc.named; ++p) EXPECT_NE(nameOf[static_cast<size_t>(p)], nullptr) << "name of " << p;

        // A value stands on its own bar and covers no other bar or value.
        for (size_t i = 0; i < L.valueLabels.size(); ++i) {
            const ValueLabel& v = L.valueLabels[i];
            const BarShape& bar = L.bars[static_cast<size_t>(v.point)];
            EXPECT_EQ(v.text, QString::number(bar.value));
            EXPECT_LE(v.rect.bottom(), bar.rect.top() + 1e-9);
            // With the next line, asks that value and bar share some width, as a value may be
            // wider than its bar.
            EXPECT_LT(v.rect.left(), bar.rect.right());
            EXPECT_GT(v.rect.right(), bar.rect.left());
            // Above the plot's top when its bar reaches it, never past its sides.
            EXPECT_GE(v.rect.left(), L.plotRect.left() - 0.5) << v.point;
            EXPECT_LE(v.rect.right(), L.plotRect.right() + 0.5) << v.point;
            // A value may rise above the plot but must stay clear of the title.
            EXPECT_GE(v.rect.top(), L.titleRect.bottom()) << v.point;
            const QRectF inner = v.rect.adjusted(0.01, 0.01, -0.01, -0.01);
            for (const BarShape& other : L.bars) {
                // Its own bar is left out here; the comparison of bottom and top above already
                // keeps the value over it.
                if (other.point != v.point) {
                    EXPECT_FALSE(inner.intersects(other.rect)) << v.point << " on " << other.point;
                }
            }
            // Looks at earlier labels only, which covers each pair once.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(inner.intersects(L.valueLabels[j].rect)) << v.point << " on " << L.valueLabels[j].point;
        }
        // Kept by size: no value or name is left out while a smaller count's is written.
        for (int p = 0; p < n; ++p)
            for (int q = 0; q < n; ++q) {
                // Goes on only if q counts strictly more than p. Among equal counts, such as the
                // many tens and eights, either may lose its label.
                if (tc.data.counts[static_cast<size_t>(q)] <= tc.data.counts[static_cast<size_t>(p)]) continue;
                // If the smaller count p shows its value, the larger q must show one too.
                if (valueOf[static_cast<size_t>(p)]) {
                    EXPECT_NE(valueOf[static_cast<size_t>(q)], nullptr) << "value of " << q << " beside " << p;
                }
                if (nameOf[static_cast<size_t>(p)]) {
                    EXPECT_NE(nameOf[static_cast<size_t>(q)], nullptr) << "name of " << q << " beside " << p;
                }
            }
        // Names stand under the plot; level and upright ones cover no other
        // (slanted ones keep a line apart, checked above).
        for (size_t i = 0; i < L.categoryLabels.size(); ++i) {
            const QRectF box = labelBox(L.categoryLabels[i]).adjusted(0.01, 0.01, -0.01, -0.01);
            EXPECT_GE(box.top(), L.plotRect.bottom() - 1) << L.categoryLabels[i].point;
            EXPECT_LE(box.bottom(), tc.size.height()) << L.categoryLabels[i].point;
            // Labels at -45 degrees are skipped because the upright boxes around slanted texts
            // overlap even where the texts themselves do not.
            for (size_t j = 0; j < i && L.categoryLabels[i].angle != -45; ++j)
                EXPECT_FALSE(box.intersects(labelBox(L.categoryLabels[j])))
                    << L.categoryLabels[i].point << " on " << L.categoryLabels[j].point;
        }
    }
}

// The radar of applicants by country: the largest applicants keep their
// names first, and a name is shortened only where the chart's edge or its
// legend leaves no room for it.
TEST(ChartLayout, RadarKeepsTheLargestNamesFirstAndShortensOnlyForWantOfRoom) {
    // In the order the chart's builder writes them, the largest first.
    const Matrix m{{"KR", "US"},
                   {"하늬솔에너지 주식회사", "가람누리소재 주식회사", "Quillfeather Power Systems, Inc.",
                    "희나리화학 주식회사", "별무리배터리 주식회사", "온새미모빌리티 주식회사", "새솔대학교 산학협력단",
                    "다솜빛전자 주식회사", "Northmere Materials Corp.", "Bramblecote Cell Technologies LLC",
                    "Larkspur Vale University", "마루솔기술연구원", "Tidewick Motors, Inc."},
                   {{43, 26, 3, 20, 17, 16, 17, 15, 2, 1, 0, 4, 0}, {4, 3, 18, 1, 2, 2, 0, 1, 8, 6, 5, 0, 3}}};
    // At the maximised size all 13 applicants must be named; in the small picture only the two
    // largest, with totals of 47 and 29, are required.
    const struct Case {
        const char* name;
        QSizeF size;
        int named;  // spokes of the largest totals that carry their names
    } cases[] = {
        {"maximised", QSizeF(1310, 484), 13},
        {"picture", kPicture, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const ChartLayout L = layoutChart(
            chartOf(ChartKind::Radar, false, [&](Chart& c) { fillRadar(c, m, false, "출원인_국가(레)"); }), tc.size);
        // A spoke is expected for each applicant, named or not.
        ASSERT_EQ(L.spokes.size(), m.colHeads.size());
        // Adds the countries up per applicant, as the spokes are ranked by both together: 3 + 18
        // puts the third level with the fourth at 20 + 1.
        std::vector<double> total(m.colHeads.size(), 0);
        for (const auto& row : m.values)
            for (size_t p = 0; p < row.size(); ++p) total[p] += row[p];
        // Holds spoke indices, which are sorted in place of the totals, so that a rank leads back
        // to its spoke.
        std::vector<size_t> byTotal(total.size());
        for (size_t p = 0; p < byTotal.size(); ++p) byTotal[p] = p;
        // The stable sort keeps applicants with equal totals in table order, so the two at 21 have
        // a fixed rank.
        std::stable_sort(byTotal.begin(), byTotal.end(), [&](size_t a, size_t b) { return total[a] > total[b]; });
        for (int k = 0; k < tc.named; ++k)
            EXPECT_FALSE(L.spokes[byTotal[static_cast<size_t>(k)]].label.isEmpty()) << "rank " << k;


        const QFontMetricsF fm(L.spokeFont);
        const QRectF picture(QPointF(0, 0), tc.size);
        // Names may extend as far as the legend or, where there is none, to the edge of the
        // picture.
        const double rightEdge = L.legend.empty() ? picture.right() : L.legendRect.left();
        std::vector<QRectF> labelled;
        for (const RadarSpoke& sp : L.spokes) {
            if (sp.label.isEmpty()) continue;
            const QString full = QString::fromStdString(m.colHeads[static_cast<size_t>(sp.point)]);
            EXPECT_TRUE(inside(picture, sp.labelRect)) << sp.point;
            EXPECT_LE(sp.labelRect.right(), rightEdge + 0.5) << sp.point;
            for (const QRectF& other : labelled) EXPECT_FALSE(sp.labelRect.intersects(other)) << sp.point;
            labelled.push_back(sp.labelRect);
            // A whole name needs no excuse; the rest of the loop deals with shortened ones.
            if (sp.label == full) continue;
            EXPECT_TRUE(sp.label.endsWith(QChar(0x2026))) << sp.point;
            // Whole, it would have come within a margin of the edge on its side.
            const double fullW = fm.horizontalAdvance(full), margin = 16;
            // The alignment tells which end of the text is fixed: left-aligned text grows to the
            // right, right-aligned to the left, and any other grows to both sides from its centre.
            const bool left = sp.labelAlign & Qt::AlignLeft, right = sp.labelAlign & Qt::AlignRight;
            // Puts the full name where the short one stands and sees whether it would pass the
            // margin. Starting at 400 and 180 wide it would end at 580; with the edge at 560 the
            // limit is 544, so shortening was justified.
            const bool noRoom = left    ? sp.labelRect.left() + fullW > rightEdge - margin
                                : right ? sp.labelRect.right() - fullW < margin
                                        : sp.labelRect.center().x() + fullW / 2 > rightEdge - margin ||
                                              sp.labelRect.center().x() - fullW / 2 < margin;
            EXPECT_TRUE(noRoom) << sp.point << " " << sp.label.toStdString();
        }
    }
}
