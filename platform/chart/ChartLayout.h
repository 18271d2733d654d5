#pragma once
#include "platform/chart/ChartState.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace velt::chart {

// The drawing model: every shape and text of a chart with its place, computed
// from a ChartState for one size. Painting only follows it, so tests check the
// geometry here and a few pixels of the painted picture.
//
// Angles of pies and radars are in degrees, clockwise from twelve o'clock.
// Computing a layout measures text, so a QGuiApplication must exist.

struct LegendEntry {
    QRectF swatch;  // empty for the "more entries" line
    QRectF textRect;
    QString text;  // elided to textRect
    QColor color;
};

struct AxisTick {
    double value = 0;
    double pos = 0;  // y of the grid line (bars, areas) or ring radius (radar)
    QString label;
    QRectF labelRect;
};

// A category label is drawn in the coordinates of its anchor turned by angle:
// rect is given in those coordinates.
struct CategoryLabel {
    int point = 0;
    QString text;  // as drawn (elided)
    QString fullText;
    QPointF anchor;
    double angle = 0;  // 0 horizontal, -45 slanted, -90 upright (read upward)
    QRectF rect;
};

struct BarShape {
    int series = 0;
    int point = 0;
    double value = 0;  // the value drawn (percent when stacked to 100 %)
    QRectF rect;
    QColor color;
};

struct ValueLabel {
    int point = 0;
    int series = 0;
    QString text;
    QRectF rect;
};

struct AreaShape {
    int series = 0;
    QPolygonF line;  // one vertex per point
    QPolygonF fill;  // line closed down to the zero line
    QColor color;
};

struct PieSlice {
    int point = 0;
    double value = 0;
    double startDeg = 0;
    double spanDeg = 0;
    QColor color;
    QString percentText;
    QPointF labelPos;
    bool labelInside = false;
};

struct RadarSpoke {
    int point = 0;
    double angleDeg = 0;
    QPointF end;
    QString label;  // elided; empty when skipped for room
    QRectF labelRect;
    int labelAlign = 0;  // Qt::Alignment flags
};

struct RadarPolygon {
    int series = 0;
    QPolygonF polygon;  // one vertex per spoke
    QColor color;
};

struct ChartLayout {
    QSizeF size;
    ChartKind kind = ChartKind::Bar;
    bool stacked100 = false;

    QFont titleFont;
    QFont labelFont;
    QFont categoryFont;  // category labels: smaller when many upright names share the axis
    QFont valueFont;     // values on the bars: smaller when the widest is wider than its slot
    QFont axisTitleFont;
    QFont legendFont;
    QFont spokeFont;  // radar spoke labels: smaller when there are many spokes

    QString title;
    QRectF titleRect;
    QColor titleColor = Qt::black;

    QRectF legendRect;  // empty when no legend is drawn
    std::vector<LegendEntry> legend;

    // Bars and areas; also the value scale of the radar.
    QRectF plotRect;
    double scaleMin = 0;
    double scaleMax = 1;
    double zeroPos = 0;
    bool gridLines = false;
    std::vector<AxisTick> valueTicks;
    QString valueAxisTitle;
    QRectF valueAxisTitleRect;  // unturned; drawn turned by -90 degrees
    QColor valueAxisTitleColor = Qt::black;
    QString categoryAxisTitle;
    QRectF categoryAxisTitleRect;
    QColor categoryAxisTitleColor = Qt::black;
    double slotWidth = 0;
    // In point order. When not every label finds room, the points of the
    // largest totals keep theirs first (a ranking's top names), so are the
    // bars' values (valueLabels), and the radar's spokes.
    std::vector<CategoryLabel> categoryLabels;
    std::vector<BarShape> bars;
    std::vector<ValueLabel> valueLabels;  // in bar order from the left; a text may be wider than its bar
    std::vector<AreaShape> areas;  // in drawing order, largest first

    QPointF pieCenter;
    double pieRadius = 0;
    std::vector<PieSlice> slices;  // one per point of series 0, zero spans included

    QPointF radarCenter;
    double radarRadius = 0;
    std::vector<RadarSpoke> spokes;
    std::vector<RadarPolygon> radarPolygons;
};

// Computes the drawing model of state at size.
ChartLayout layoutChart(const ChartState& state, const QSizeF& size);

// A step of 1, 2 or 5 times a power of ten, at least raw and, when the axis
// shows a fixed number of decimals (`fixedDecimals` >= 0), no finer than
// those decimals can write.
double niceStep(double raw, int fixedDecimals = -1);

// The colour of series (or pie slice) index.
QColor seriesColor(int index);

// The family every text of the chart is drawn in.
inline constexpr const char* kChartFontFamily = "NanumGothic";

}  // namespace velt::chart
