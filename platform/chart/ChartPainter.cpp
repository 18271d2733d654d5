/*
 * Draws a computed ChartLayout with a QPainter, and can also lay out a state and paint it into a
 * new image. paintChart fills the background, lets the chart kind choose one painter for the
 * middle of the picture, then draws legend and title, so these two lie over the shapes. Main
 * positions come from the layout, while pens, brushes and small offsets are chosen here. The
 * helpers leave their last pen, brush and font on the painter, so a new drawing step must set its
 * own.
 */
#include "platform/chart/ChartPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velt::chart {

namespace {

const QColor kAxisColor(0x66, 0x66, 0x66);
const QColor kGridColor(0xDD, 0xDD, 0xDD);
const QColor kTextColor(0x33, 0x33, 0x33);
const QColor kFrameColor(0xC8, 0xC8, 0xC8);

// Picks dark or white text by the weighted brightness of the fill: pure yellow gives 0.886 and
// gets dark text, pure red 0.299 and gets white.
QColor textOn(const QColor& fill) {
    const double lum = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return lum > 0.6 ? QColor(0x22, 0x22, 0x22) : QColor(Qt::white);
}

void paintValueTicks(QPainter& p, const ChartLayout& L) {
    const QRectF& P = L.plotRect;
    p.setFont(L.labelFont);
    for (const AxisTick& t : L.valueTicks) {
        // A grid line within half a unit of the zero line is left out, since paintCartesian later
        // draws the darker zero line there.
        if (L.gridLines && std::abs(t.pos - L.zeroPos) > 0.5) {
            p.setPen(QPen(kGridColor, 1));
            p.drawLine(QPointF(P.left(), t.pos), QPointF(P.right(), t.pos));
        }
        p.setPen(QPen(kAxisColor, 1));
        p.drawLine(QPointF(P.left() - 4, t.pos), QPointF(P.left(), t.pos));
        p.setPen(kTextColor);
        p.drawText(t.labelRect, Qt::AlignRight | Qt::AlignVCenter, t.label);
    }
}

void paintAxisTitles(QPainter& p, const ChartLayout& L) {
    p.setFont(L.axisTitleFont);
    if (!L.valueAxisTitle.isEmpty()) {
        const QRectF& r = L.valueAxisTitleRect;
        p.save();
        p.translate(r.center());
        p.rotate(-90);
        p.setPen(L.valueAxisTitleColor);
        // The painter is now centred on the title and turned, so width and height change places: a
        // rect 20 wide and 200 high becomes a text box 200 wide and 20 high.
        p.drawText(QRectF(-r.height() / 2, -r.width() / 2, r.height(), r.width()), Qt::AlignCenter, L.valueAxisTitle);
        p.restore();
    }
    if (!L.categoryAxisTitle.isEmpty()) {
        p.setPen(L.categoryAxisTitleColor);
        p.drawText(L.categoryAxisTitleRect, Qt::AlignCenter, L.categoryAxisTitle);
    }
}

void paintCartesian(QPainter& p, const ChartLayout& L) {
    const QRectF& P = L.plotRect;
    p.setPen(QPen(kFrameColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(P);
    paintValueTicks(p, L);

    p.save();
    // Shapes reaching past the plot are cut; the extra unit on each side keeps outlines that run
    // along the frame.
    p.setClipRect(P.adjusted(-1, -1, 1, 1));
    for (const BarShape& b : L.bars) {
        // On a bar narrower than 4 an outline would take up much of the fill, so it gets none.
        p.setPen(b.rect.width() >= 4 ? QPen(b.color.darker(125), 1) : Qt::NoPen);
        p.setBrush(b.color);
        p.drawRect(b.rect);
    }
    // Fills first, largest at the back; then every line and marker over all
    // fills, so that a series hidden behind a larger one still shows its line.
    for (const AreaShape& a : L.areas) {
        QColor fill = a.color;
        fill.setAlpha(L.areas.size() > 1 ? 200 : 210);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPolygon(a.fill);
    }
    // The marker radius follows the slot width within limits: a slot of 10 gives 1.2, raised to 2;
    // 25 gives 3; 40 gives 4.8, cut to 3.5.
    const double markerR = std::clamp(L.slotWidth * 0.12, 2.0, 3.5);
    for (const AreaShape& a : L.areas) {
        p.setPen(QPen(a.color.darker(125), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(a.line);
        p.setBrush(a.color.darker(125));
        p.setPen(QPen(Qt::white, 1));
        for (const QPointF& pt : a.line) p.drawEllipse(pt, markerR, markerR);
    }
    // Ends the clip, so that the labels, axis lines and titles below may lie outside the plot.
    p.restore();

    p.setFont(L.valueFont);
    p.setPen(kTextColor);
    for (const ValueLabel& v : L.valueLabels) p.drawText(v.rect, Qt::AlignCenter, v.text);

    // Axis lines over the shapes: the value axis and the zero line.
    p.setPen(QPen(kAxisColor, 1.2));
    p.drawLine(QPointF(P.left(), P.top()), QPointF(P.left(), P.bottom()));
    p.drawLine(QPointF(P.left(), L.zeroPos), QPointF(P.right(), L.zeroPos));

    p.setPen(kTextColor);
    p.setFont(L.categoryFont);
    for (const CategoryLabel& c : L.categoryLabels) {
        p.save();
        p.translate(c.anchor);
        p.rotate(c.angle);
        // Turned labels are aligned to the right end of their rect, so names of different lengths
        // all finish at the same distance from the anchor.
        const int align = c.angle == 0 ? (Qt::AlignHCenter | Qt::AlignTop) : (Qt::AlignRight | Qt::AlignVCenter);
        p.drawText(c.rect, align, c.text);
        p.restore();
    }
    paintAxisTitles(p, L);
}

void paintPie(QPainter& p, const ChartLayout& L) {
    const QPointF c = L.pieCenter;
    const double r = L.pieRadius;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    bool any = false;
    for (const PieSlice& s : L.slices) any = any || s.spanDeg > 0;
    // Without a slice of positive span, a pale disc stands in for the pie and no percent texts are
    // drawn.
    if (!any) {
        p.setPen(QPen(kFrameColor, 1.5));
        p.setBrush(QColor(0xF2, 0xF2, 0xF2));
        p.drawEllipse(box);
        return;
    }
    p.setPen(QPen(Qt::white, 1.5));
    for (const PieSlice& s : L.slices) {
        if (!(s.spanDeg > 0)) continue;
        p.setBrush(s.color);
        // A full circle is drawn as an ellipse, because drawPie would add a white radius line from
        // the centre to the rim.
        if (s.spanDeg >= 359.999) {
            p.drawEllipse(box);
            continue;
        }
        // Qt counts from three o'clock, counter-clockwise, in sixteenths.
        const int start = static_cast<int>(std::lround((90.0 - s.startDeg) * 16));
        // The negative span runs clockwise: startDeg 90 and spanDeg 45 give start 0 and span -720,
        // from three o'clock downwards.
        const int span = -static_cast<int>(std::lround(s.spanDeg * 16));
        p.drawPie(box, start, span);
    }
    p.setFont(L.labelFont);
    const QFontMetricsF fm(L.labelFont);
    // Texts wait for a second pass, so that no later slice covers them.
    for (const PieSlice& s : L.slices) {
        if (!s.labelInside) continue;
        const double w = fm.horizontalAdvance(s.percentText) + 4;
        p.setPen(textOn(s.color));
        p.drawText(QRectF(s.labelPos.x() - w / 2, s.labelPos.y() - fm.height() / 2, w, fm.height()), Qt::AlignCenter,
                   s.percentText);
    }
}

void paintRadar(QPainter& p, const ChartLayout& L) {
    const QPointF c = L.radarCenter;
    const int n = static_cast<int>(L.spokes.size());
    // The web: rings at the value steps and at the top of the scale, as
    // polygons through the spokes.
    p.setBrush(Qt::NoBrush);
    auto ring = [&](double radius, const QColor& color) {
        p.setPen(QPen(color, 1));
        if (n >= 3) {
            QPolygonF web;
            for (const RadarSpoke& sp : L.spokes) {
                // Turns a clockwise angle from twelve o'clock into one from the x axis. As y grows
                // downwards, 0 degrees gives (0, -1), straight up, and 90 gives (1, 0), to the
                // right.
                const double a = (sp.angleDeg - 90.0) * std::numbers::pi / 180.0;
                web << c + QPointF(std::cos(a), std::sin(a)) * radius;
            }
            p.drawPolygon(web);
        } else {
            p.drawEllipse(c, radius, radius);
        }
    };
    // Skips a ring at the centre, and one so near the rim that it would blur with the darker outer
    // ring drawn next.
    for (const AxisTick& t : L.valueTicks)
        if (t.pos > 0 && t.pos < L.radarRadius - 0.5) ring(t.pos, kGridColor);
    ring(L.radarRadius, kAxisColor);
    p.setPen(QPen(kAxisColor, 1));
    for (const RadarSpoke& sp : L.spokes) p.drawLine(c, sp.end);

    for (const RadarPolygon& poly : L.radarPolygons) {
        QColor fill = poly.color;
        // A faint fill keeps the web and the other series visible where polygons overlap.
        fill.setAlpha(45);
        p.setBrush(fill);
        p.setPen(QPen(poly.color, 2));
        if (poly.polygon.size() >= 3)
            p.drawPolygon(poly.polygon);
        else
            p.drawPolyline(poly.polygon);
        p.setPen(Qt::NoPen);
        p.setBrush(poly.color);
        for (const QPointF& pt : poly.polygon) p.drawEllipse(pt, 3, 3);
    }

    p.setFont(L.labelFont);
    p.setPen(QColor(0x88, 0x88, 0x88));
    for (const AxisTick& t : L.valueTicks)
        if (t.pos > 0) p.drawText(t.labelRect, Qt::AlignLeft | Qt::AlignTop, t.label);

    p.setFont(L.spokeFont);
    p.setPen(kTextColor);
    for (const RadarSpoke& sp : L.spokes)
        if (!sp.label.isEmpty()) p.drawText(sp.labelRect, sp.labelAlign, sp.label);
}

void paintLegend(QPainter& p, const ChartLayout& L) {
    // Without this return, the frame below would be drawn even for a chart that has no legend.
    if (L.legend.empty()) return;
    p.setPen(QPen(kFrameColor, 1));
    p.setBrush(Qt::white);
    p.drawRect(L.legendRect);
    p.setFont(L.legendFont);
    for (const LegendEntry& e : L.legend) {
        if (!e.swatch.isEmpty()) {
            p.setPen(QPen(e.color.darker(125), 1));
            p.setBrush(e.color);
            p.drawRect(e.swatch);
        }
        p.setPen(kTextColor);
        p.drawText(e.textRect, Qt::AlignLeft | Qt::AlignVCenter, e.text);
    }
}

}  // namespace

void paintChart(QPainter& p, const ChartLayout& L) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRectF(QPointF(0, 0), L.size), Qt::white);

    switch (L.kind) {
        case ChartKind::Pie:
            paintPie(p, L);
            break;
        case ChartKind::Radar:
            paintRadar(p, L);
            break;
        case ChartKind::Bar:
        case ChartKind::Area:
            paintCartesian(p, L);
            break;
    }
    paintLegend(p, L);
    if (!L.title.isEmpty()) {
        p.setFont(L.titleFont);
        p.setPen(L.titleColor);
        p.drawText(L.titleRect, Qt::AlignCenter, L.title);
    }
    p.restore();
}

QImage renderChart(const ChartState& state, const QSize& size) {
    // A zero or negative side is raised to 1, since a null image cannot be painted on: 0 by 300
    // becomes 1 by 300. The layout then uses the image's real size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintChart(painter, layoutChart(state, QSizeF(image.size())));
    // Ends painting before the image is handed over, so no painter is still active on it.
    painter.end();
    return image;
}

}  // namespace velt::chart
