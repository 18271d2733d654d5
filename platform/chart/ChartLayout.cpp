#include "platform/chart/ChartLayout.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>

namespace velt::chart {

namespace {

constexpr double kCos45 = 0.70710678118654752;
// Lines above its bar (below a negative one) a bar's value may stand on.
constexpr int kValueLines = 3;

QFont chartFont(double pixelSize, bool bold) {
    QFont font(QString::fromLatin1(kChartFontFamily));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

struct Scale {
    double min = 0;
    double max = 1;
    double step = 1;
    int decimals = 0;
    std::vector<double> ticks;
};

// Decimals an axis shows: as set by SetAxisOption, else enough for the step.
int decimalsForStep(double step) {
    int d = 0;
    while (d < 6) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
        ++d;
    }
    return d;
}

Scale makeScale(double dataMin, double dataMax, const AxisState& axis, int targetTicks) {
    Scale s;
    const int fixedDecimals = axis.option >= 0 ? static_cast<int>(std::min<long>(axis.option, 6)) : -1;
    double lo = std::min(0.0, dataMin);
    double hi = std::max(0.0, dataMax);
    const bool fixedMax = axis.hasMax() && axis.max > lo;
    if (fixedMax) hi = axis.max;
    if (!(hi > lo)) hi = lo + 1;
    s.step = niceStep((hi - lo) / std::max(1, targetTicks), fixedDecimals);
    if (lo < 0) lo = std::floor(lo / s.step) * s.step;
    if (!fixedMax) hi = std::ceil(hi / s.step - 1e-9) * s.step;
    s.min = lo;
    s.max = hi;
    s.decimals = fixedDecimals >= 0 ? fixedDecimals : decimalsForStep(s.step);
    for (int k = 0; k <= 200; ++k) {
        const double v = lo + k * s.step;
        if (v > hi + s.step * 1e-9) break;
        s.ticks.push_back(std::abs(v) < s.step * 1e-9 ? 0.0 : v);
    }
    return s;
}

QString formatNumber(double v, int decimals) {
    if (std::abs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', decimals);
}

// A value written on its bar: whole numbers without decimals, others with as
// many as the axis shows or at most two.
QString formatValue(double v, long axisOption) {
    if (axisOption >= 0) return formatNumber(v, static_cast<int>(std::min<long>(axisOption, 6)));
    if (std::abs(v - std::round(v)) < 1e-9) return formatNumber(v, 0);
    QString text = formatNumber(v, 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString percentText(double fraction) {
    return formatNumber(fraction * 100.0, 1) + QLatin1Char('%');
}

struct Metrics {
    double base = 12;
    double margin = 9;
};

// The font of dense labels: the chart's text size when `fits` holds for it,
// else the largest size down to three quarters of it (9 px at least) for
// which `fits` holds, else that floor.
QFont denseLabelFont(const Metrics& m, const QFont& labelFont, const std::function<bool(const QFontMetricsF&)>& fits) {
    const int from = labelFont.pixelSize();
    const int floor = std::min(from, std::max(9, static_cast<int>(std::lround(m.base * 0.75))));
    for (int px = from; px > floor; --px) {
        const QFont font = px == from ? labelFont : chartFont(px, false);
        if (fits(QFontMetricsF(font))) return font;
    }
    return chartFont(floor, false);
}

// Places the legend at the right edge of the chart between top and bottom;
// returns the x where the room left of it ends.
double layoutLegend(ChartLayout& L, const std::vector<std::pair<QString, QColor>>& items, double maxWidthShare,
                    double top, double bottom, const Metrics& m) {
    const double W = L.size.width();
    if (items.empty()) return W - m.margin;

    // A smaller font first, then more columns, then shortened texts: whatever
    // keeps the names readable longest.
    const int n = static_cast<int>(items.size());
    const double availH = std::max(1.0, bottom - top);
    const double maxW = W * maxWidthShare;
    QFont font = L.legendFont;
    for (double scale : {1.0, 0.9, 0.8}) {
        font = chartFont(std::max(8.0, m.base * scale), false);
        const QFontMetricsF f(font);
        double widest = 0;
        for (const auto& item : items) widest = std::max(widest, f.horizontalAdvance(item.first));
        const double rowHeight = f.height() * 1.45;
        const int fitRows = std::max(1, static_cast<int>((availH - m.base) / rowHeight));
        const int needCols = (n + fitRows - 1) / fitRows;
        if (needCols * (m.base * 1.8 + widest + m.base * 0.5) <= maxW) break;
    }
    L.legendFont = font;
    const QFontMetricsF fm(font);
    const double rowH = fm.height() * 1.45;
    const double swatch = std::min(m.base * 0.85, fm.height() * 0.8);
    const double pad = m.base * 0.5;
    const double gap = m.base * 0.45;

    const int rows = std::max(1, static_cast<int>((availH - 2 * pad) / rowH));
    double natural = 0;
    for (const auto& item : items) natural = std::max(natural, fm.horizontalAdvance(item.first));
    const double minColW = swatch + gap + m.base * 4 + pad;
    double colW = swatch + gap + natural + pad;
    int cols = (n + rows - 1) / rows;
    if (cols * colW > maxW) colW = std::max(minColW, maxW / cols);
    if (cols * colW > maxW) {
        cols = std::max(1, static_cast<int>(maxW / minColW));
        colW = std::min(swatch + gap + natural + pad, maxW / cols);
    }
    const int capacity = rows * cols;
    const bool overflow = n > capacity;
    const int shown = overflow ? capacity - 1 : n;
    const int usedRows = std::min(rows, std::max(1, overflow ? rows : n));
    const int usedCols = std::max(1, (std::max(shown + (overflow ? 1 : 0), 1) + rows - 1) / rows);

    const double legendW = usedCols * colW + pad;
    const double legendH = usedRows * rowH + 2 * pad;
    const double y0 = top + std::max(0.0, (bottom - top - legendH) / 2);
    L.legendRect = QRectF(W - m.margin - legendW, y0, legendW, legendH);

    auto place = [&](int index, const QString& text, const QColor& color, bool withSwatch) {
        const int c = index / rows;
        const int r = index % rows;
        const double x = L.legendRect.left() + pad + c * colW;
        const double y = L.legendRect.top() + pad + r * rowH;
        LegendEntry e;
        if (withSwatch) e.swatch = QRectF(x, y + (rowH - swatch) / 2, swatch, swatch);
        const double tx = withSwatch ? x + swatch + gap : x;
        e.textRect = QRectF(tx, y, std::max(1.0, x + colW - pad * 0.5 - tx), rowH);
        e.text = fm.elidedText(text, Qt::ElideRight, e.textRect.width());
        e.color = color;
        L.legend.push_back(e);
    };
    for (int i = 0; i < shown; ++i)
        place(i, items[static_cast<size_t>(i)].first, items[static_cast<size_t>(i)].second, true);
    if (overflow) place(shown, QStringLiteral("… (+%1)").arg(n - shown), QColor(), false);
    return L.legendRect.left() - m.margin;
}

// The points in the order in which their labels are kept when not all of
// them find room: the largest total over the series first (a ranking's top
// names), equal totals in point order.
std::vector<int> labelPriority(const ChartState& st) {
    const int n = st.pointCount;
    std::vector<double> total(static_cast<size_t>(std::max(0, n)), 0.0);
    for (int s = 0; s < st.seriesCount; ++s)
        for (int p = 0; p < n; ++p) total[static_cast<size_t>(p)] += std::abs(st.value(s, p));
    std::vector<int> order(total.size());
    for (size_t p = 0; p < order.size(); ++p) order[p] = static_cast<int>(p);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return total[static_cast<size_t>(a)] > total[static_cast<size_t>(b)];
    });
    return order;
}

double dataMinOf(const ChartState& st) {
    double lo = 0;
    for (int s = 0; s < st.seriesCount; ++s)
        for (int p = 0; p < st.pointCount; ++p) lo = std::min(lo, st.value(s, p));
    return lo;
}

double dataMaxOf(const ChartState& st) {
    double hi = 0;
    for (int s = 0; s < st.seriesCount; ++s)
        for (int p = 0; p < st.pointCount; ++p) hi = std::max(hi, st.value(s, p));
    return hi;
}

// The value of each bar of a single series, above it (below a negative
// one); with valuesOnEveryBar, of each bar of several series side by side
// too. A text may be wider than its bar where its neighbours leave room: it
// never covers another bar or another value, and where it would meet the
// value of a neighbour it stands a little to one side (its middle still over
// its bar) or a line or two further out. Where texts
// would still meet, the values are kept strictly by size: once a value finds
// no room, no smaller one is written (the others as large still may be), so
// that a written value never stands beside a larger one left blank.
void layoutValueLabels(ChartLayout& L, const ChartState& st, const QRectF& region, const QFontMetricsF& fm) {
    const QRectF& P = L.plotRect;
    const double fh = fm.height();
    const int n = st.pointCount;
    const int ns = std::max(1, st.seriesCount);
    // Bars by their place from the left: point by point, and within a
    // point series by series, as they stand.
    const size_t places = static_cast<size_t>(n) * static_cast<size_t>(ns);
    const auto placeOf = [ns](int point, int series) { return static_cast<size_t>(point) * ns + series; };
    std::vector<const BarShape*> barOf(places, nullptr);
    for (const BarShape& b : L.bars) barOf[placeOf(b.point, b.series)] = &b;
    // Largest first (for one series, the points of the largest totals
    // first, as the category labels).
    std::vector<size_t> order(places);
    for (size_t i = 0; i < places; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::abs(st.value(static_cast<int>(a % ns), static_cast<int>(a / ns))) >
               std::abs(st.value(static_cast<int>(b % ns), static_cast<int>(b / ns)));
    });
    // The distance from one bar to the next.
    double pitch = L.slotWidth;
    if (ns > 1 && !L.bars.empty()) pitch = std::max(1.0, L.bars.front().rect.width());
    std::vector<std::optional<ValueLabel>> placed(places);
    double widest = 0;
    double failed = std::numeric_limits<double>::infinity();  // the largest size that found no room
    for (const size_t i : order) {
        const BarShape* bar = barOf[i];
        if (!bar) continue;
        if (std::abs(bar->value) < failed && std::isfinite(failed)) break;
        ValueLabel vl;
        vl.point = bar->point;
        vl.series = bar->series;
        vl.text = formatValue(bar->value, st.valueAxis.option);
        const double w = fm.horizontalAdvance(vl.text) + 2;
        // Centred on its bar, else with its middle moved toward either edge
        // of the bar (never past it); at the plot's ends moved inward, never
        // off the plot.
        const double half = bar->rect.width() / 2;
        const double shifts[] = {0, -half / 2, half / 2, -half, half};
        // Only the bars the text reaches over can be in its way (a text
        // moved in from the plot's end reaches a whole width to one side).
        const long reach = static_cast<long>(std::ceil((w + widest) / pitch)) + 2;
        const long at = static_cast<long>(i);
        for (int line = 0; line < kValueLines && !placed[i]; ++line) {
            const double y = bar->value >= 0 ? bar->rect.top() - (fh + 1) * (line + 1) : bar->rect.bottom() + 1 + (fh + 1) * line;
            if (y < region.top() || y + fh > P.bottom()) break;
            for (const double shift : shifts) {
                const double left = std::clamp(bar->rect.center().x() + shift - w / 2, P.left(),
                                               std::max(P.left(), P.right() - w));
                vl.rect = QRectF(left, y, w, fh);
                const QRectF inner = vl.rect.adjusted(0.01, 0.01, -0.01, -0.01);
                bool free = true;
                const long last = std::min(static_cast<long>(places) - 1, at + reach);
                for (long q = std::max(0L, at - reach); free && q <= last; ++q) {
                    if (q == at) continue;
                    const BarShape* other = barOf[static_cast<size_t>(q)];
                    const std::optional<ValueLabel>& text = placed[static_cast<size_t>(q)];
                    free = !(other && inner.intersects(other->rect)) && !(text && inner.intersects(text->rect));
                }
                if (free) {
                    placed[i] = vl;
                    break;
                }
            }
        }
        if (placed[i])
            widest = std::max(widest, w);
        else
            failed = std::abs(bar->value);
    }
    for (const std::optional<ValueLabel>& vl : placed)
        if (vl) L.valueLabels.push_back(*vl);
}

void layoutCartesian(ChartLayout& L, const ChartState& st, const QRectF& region, const Metrics& m) {
    const QFontMetricsF fmLabel(L.labelFont);
    const QFontMetricsF fmAxis(L.axisTitleFont);
    const double fh = fmLabel.height();
    const double gap = m.base * 0.4;
    const double tickLen = m.base * 0.35;
    const int n = st.pointCount;

    const bool percent = L.stacked100;
    const double dMin = percent ? 0.0 : dataMinOf(st);
    const double dMax = percent ? 100.0 : dataMaxOf(st);
    const int target = std::clamp(static_cast<int>(region.height() / (m.base * 2.6)), 2, 10);
    const Scale sc = makeScale(dMin, dMax, st.valueAxis, target);
    L.scaleMin = sc.min;
    L.scaleMax = sc.max;
    L.gridLines = (st.valueAxis.style & kAxisStyleGrid) != 0;

    std::vector<QString> tickTexts;
    double tickTextW = 0;
    for (double v : sc.ticks) {
        tickTexts.push_back(formatNumber(v, sc.decimals));
        tickTextW = std::max(tickTextW, fmLabel.horizontalAdvance(tickTexts.back()));
    }

    double left = region.left();
    L.valueAxisTitle = st.valueAxis.title;
    L.valueAxisTitleColor = st.valueAxis.titleColor;
    const double axisTitleH = fmAxis.height();
    if (!L.valueAxisTitle.isEmpty()) left += axisTitleH + gap;
    left += tickTextW + tickLen + gap;
    // Room to the right for the last category label or value text.
    const double right = region.right() - m.base * 0.3;
    const double plotW = std::max(10.0, right - left);
    const double slotW = plotW / std::max(1, n);
    L.slotWidth = slotW;

    // Category labels: level when the longest fits its slot; else slanted
    // when slanted lines keep a line apart; else upright, in a font made
    // smaller (down to a floor) until neighbouring names fit side by side.
    // Where even that is too tight, the upright names stand in staggered rows
    // (the first under the axis, the next below it, ...), so that
    // neighbouring points keep their names; only where the rows the height
    // allows are too few are names left out, and then by rank: the points of
    // the largest totals keep theirs first and no point is named while one of
    // a larger total is not (a ranking's 1st, 2nd, 3rd names before any lower).
    std::vector<QString> labels(static_cast<size_t>(n));
    double natural = 0;
    for (int i = 0; i < n; ++i) {
        labels[static_cast<size_t>(i)] =
            i < static_cast<int>(st.pointLabels.size()) ? st.pointLabels[static_cast<size_t>(i)] : QString();
        natural = std::max(natural, fmLabel.horizontalAdvance(labels[static_cast<size_t>(i)]));
    }
    enum class Lay { Level, Slanted, Upright };
    Lay lay = Lay::Level;
    L.categoryFont = L.labelFont;
    double catFh = fh;
    double lenMax = 0;   // longest slanted or upright text (in one row of upright ones)
    double catH = 0;
    int rows = 1;        // rows of upright names
    int apart = 1;       // slots between two upright names in one row
    const double rowGap = gap * 0.5;
    if (n > 0 && natural > 0) {
        if (natural <= slotW * 0.92) {
            catH = gap * 0.6 + fh;
        } else if (slotW >= fh * 1.5) {
            lay = Lay::Slanted;
            // Up to two fifths of the height: a company's name with its legal
            // form ("... 주식회사") stays whole in a window of ordinary size.
            lenMax = std::min(natural, region.height() * 0.40);
            catH = gap * 0.6 + fh * 0.72 + lenMax * kCos45;
        } else {
            lay = Lay::Upright;
            L.categoryFont = denseLabelFont(m, L.labelFont, [&](const QFontMetricsF& f) { return f.height() <= slotW; });
            const QFontMetricsF fmCat(L.categoryFont);
            catFh = fmCat.height();
            double naturalCat = 0;
            for (const QString& label : labels) naturalCat = std::max(naturalCat, fmCat.horizontalAdvance(label));
            const double room = region.height() * 0.40;
            apart = std::max(1, static_cast<int>(std::ceil(catFh / slotW - 1e-9)));
            // As many rows as neighbours need, while each row keeps room for
            // a name of four characters (a shorter longest name needs less).
            const double rowLen = std::min(naturalCat, catFh * 4);
            const int fit = std::max(1, static_cast<int>((room + rowGap) / (rowLen + rowGap)));
            rows = std::min(apart, fit);
            lenMax = std::min(naturalCat, (room - (rows - 1) * rowGap) / rows);
            catH = gap * 0.6 + rows * lenMax + (rows - 1) * rowGap;
        }
    }
    // The row of each named point; -1: no name.
    std::vector<int> rowOf(static_cast<size_t>(n), -1);
    if (rows >= apart) {
        for (int i = 0; i < n; ++i)
            if (!labels[static_cast<size_t>(i)].isEmpty()) rowOf[static_cast<size_t>(i)] = i % rows;
    } else {
        // A point takes the first row where no named point lies closer than
        // `apart` slots; the first that finds none ends the naming.
        for (int p : labelPriority(st)) {
            if (labels[static_cast<size_t>(p)].isEmpty()) continue;
            int row = -1;
            for (int r = 0; r < rows && row < 0; ++r) {
                bool free = true;
                for (int q = std::max(0, p - apart + 1); free && q < std::min(n, p + apart); ++q)
                    free = rowOf[static_cast<size_t>(q)] != r;
                if (free) row = r;
            }
            if (row < 0) break;
            rowOf[static_cast<size_t>(p)] = row;
        }
    }

    double bottom = region.bottom();
    L.categoryAxisTitle = st.categoryAxis.title;
    L.categoryAxisTitleColor = st.categoryAxis.titleColor;
    if (!L.categoryAxisTitle.isEmpty()) {
        L.categoryAxisTitleRect = QRectF(left, bottom - axisTitleH, plotW, axisTitleH);
        L.categoryAxisTitle = fmAxis.elidedText(L.categoryAxisTitle, Qt::ElideRight, plotW);
        bottom -= axisTitleH + gap * 0.5;
    }
    bottom -= catH;
    // A single series writes each bar's value above it: room for one line
    // above the plot, so that the tallest bar (often at the axis' top, or a
    // hair below a maximum set a little above it) keeps its value too.
    const bool valueLabels =
        L.kind == ChartKind::Bar && !percent && (st.seriesCount == 1 || (st.valuesOnEveryBar && st.seriesCount > 1));
    const double top = region.top() + (valueLabels ? fh + 2 : fh / 2);
    L.plotRect = QRectF(left, top, plotW, std::max(10.0, bottom - top));
    const QRectF& P = L.plotRect;

    auto yOf = [&](double v) {
        const double t = (v - sc.min) / (sc.max - sc.min);
        return P.bottom() - t * P.height();
    };
    auto clampY = [&](double y) { return std::clamp(y, P.top(), P.bottom()); };
    L.zeroPos = clampY(yOf(0.0));

    for (size_t k = 0; k < sc.ticks.size(); ++k) {
        AxisTick t;
        t.value = sc.ticks[k];
        t.pos = yOf(t.value);
        t.label = tickTexts[k];
        t.labelRect = QRectF(P.left() - tickLen - gap * 0.5 - tickTextW, t.pos - fh / 2, tickTextW, fh);
        L.valueTicks.push_back(t);
    }

    if (!L.valueAxisTitle.isEmpty()) {
        L.valueAxisTitleRect = QRectF(region.left(), P.top(), axisTitleH, P.height());
        L.valueAxisTitle = fmAxis.elidedText(L.valueAxisTitle, Qt::ElideRight, P.height());
    }

    const QFontMetricsF fmCat(L.categoryFont);
    for (int i = 0; i < n; ++i) {
        if (rowOf[static_cast<size_t>(i)] < 0) continue;
        const QString& full = labels[static_cast<size_t>(i)];
        CategoryLabel c;
        c.point = i;
        c.fullText = full;
        const double cx = P.left() + (i + 0.5) * slotW;
        if (lay == Lay::Level) {
            c.anchor = QPointF(cx, P.bottom() + gap * 0.6);
            c.angle = 0;
            c.text = full;
            c.rect = QRectF(-slotW / 2, 0, slotW, fh);
        } else if (lay == Lay::Slanted) {
            c.anchor = QPointF(cx + fh * 0.25, P.bottom() + gap * 0.6 + fh * 0.36);
            c.angle = -45;
            // Keep the slanted text inside the picture on the left.
            const double room = std::max(fh, (c.anchor.x() - 2) / kCos45 - fh * 0.5);
            const double len = std::min(lenMax, room);
            c.text = fmLabel.elidedText(full, Qt::ElideRight, len);
            c.rect = QRectF(-len, -fh / 2, len, fh);
        } else {
            // Read upward, ending under the middle of its slot (in its row).
            c.anchor = QPointF(cx, P.bottom() + gap * 0.6 + rowOf[static_cast<size_t>(i)] * (lenMax + rowGap));
            c.angle = -90;
            c.text = fmCat.elidedText(full, Qt::ElideRight, lenMax);
            c.rect = QRectF(-lenMax, -catFh / 2, lenMax, catFh);
        }
        L.categoryLabels.push_back(c);
    }

    const int ns = st.seriesCount;
    if (L.kind == ChartKind::Bar) {
        if (percent) {
            const double barW = std::min(slotW * 0.6, m.base * 8);
            for (int p = 0; p < n; ++p) {
                double total = 0;
                for (int s = 0; s < ns; ++s) total += std::max(0.0, st.value(s, p));
                if (!(total > 0)) continue;
                const double x = P.left() + (p + 0.5) * slotW - barW / 2;
                double acc = 0;
                for (int s = 0; s < ns; ++s) {
                    const double v = std::max(0.0, st.value(s, p));
                    if (!(v > 0)) continue;
                    const double share = v / total * 100.0;
                    const double y0 = clampY(yOf(acc));
                    const double y1 = clampY(yOf(acc + share));
                    acc += share;
                    L.bars.push_back({s, p, share, QRectF(x, y1, barW, y0 - y1), seriesColor(s)});
                }
            }
        } else if (ns > 0) {
            const double groupW = slotW * (ns == 1 ? 0.6 : 0.8);
            const double barW = std::min(groupW / ns, m.base * (ns == 1 ? 6.0 : 3.5));
            const double used = barW * ns;
            for (int p = 0; p < n; ++p) {
                const double x0 = P.left() + (p + 0.5) * slotW - used / 2;
                for (int s = 0; s < ns; ++s) {
                    const double v = st.value(s, p);
                    if (v == 0) continue;
                    const double yTop = clampY(yOf(std::max(v, 0.0)));
                    const double yBottom = clampY(yOf(std::min(v, 0.0)));
                    L.bars.push_back({s, p, v, QRectF(x0 + s * barW, yTop, barW, yBottom - yTop), seriesColor(s)});
                }
            }
            if (ns == 1 || st.valuesOnEveryBar) {
                // Values in a font that lets the widest fit its slot where
                // the chart's own would not (down to the floor of names).
                QString widest;
                double widestW = 0;
                for (const BarShape& b : L.bars) {
                    const QString text = formatValue(b.value, st.valueAxis.option);
                    const double w = fmLabel.horizontalAdvance(text);
                    if (w > widestW) widest = text, widestW = w;
                }
                L.valueFont = denseLabelFont(
                    m, L.labelFont, [&](const QFontMetricsF& f) { return f.horizontalAdvance(widest) + 2 <= slotW; });
                layoutValueLabels(L, st, region, QFontMetricsF(L.valueFont));
            }
        }
    } else {  // areas
        std::vector<int> order;
        std::vector<double> peak(static_cast<size_t>(ns), 0.0);
        for (int s = 0; s < ns; ++s) {
            order.push_back(s);
            for (int p = 0; p < n; ++p)
                peak[static_cast<size_t>(s)] = std::max(peak[static_cast<size_t>(s)], st.value(s, p));
        }
        // Largest first, so that smaller running totals stay in front.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return peak[static_cast<size_t>(a)] > peak[static_cast<size_t>(b)]; });
        for (int s : order) {
            if (n == 0) break;
            AreaShape a;
            a.series = s;
            a.color = seriesColor(s);
            for (int p = 0; p < n; ++p) a.line << QPointF(P.left() + (p + 0.5) * slotW, clampY(yOf(st.value(s, p))));
            a.fill << QPointF(a.line.first().x(), L.zeroPos);
            a.fill += a.line;
            a.fill << QPointF(a.line.last().x(), L.zeroPos);
            L.areas.push_back(a);
        }
    }
}

void layoutPie(ChartLayout& L, const ChartState& st, const QRectF& region, const Metrics& m) {
    const double d = std::max(4.0, std::min(region.width(), region.height()) - m.base);
    L.pieRadius = d / 2;
    L.pieCenter = region.center();
    if (st.seriesCount < 1) return;
    double total = 0;
    for (int p = 0; p < st.pointCount; ++p) total += std::max(0.0, st.value(0, p));
    const QFontMetricsF fm(L.labelFont);
    double start = 0;
    for (int p = 0; p < st.pointCount; ++p) {
        PieSlice s;
        s.point = p;
        s.value = std::max(0.0, st.value(0, p));
        s.startDeg = start;
        s.spanDeg = total > 0 ? 360.0 * s.value / total : 0.0;
        s.color = seriesColor(p);
        s.percentText = total > 0 ? percentText(s.value / total) : QString();
        const double mid = (s.startDeg + s.spanDeg / 2 - 90.0) * std::numbers::pi / 180.0;
        s.labelPos = L.pieCenter + QPointF(std::cos(mid), std::sin(mid)) * (L.pieRadius * 0.64);
        // Written on the slice only when the slice is wide enough for it.
        const double arc = L.pieRadius * 0.64 * s.spanDeg * std::numbers::pi / 180.0;
        s.labelInside =
            s.spanDeg >= 12.0 && arc >= fm.height() * 1.2 && fm.horizontalAdvance(s.percentText) < L.pieRadius * 0.6;
        start += s.spanDeg;
        L.slices.push_back(s);
    }
}

void layoutRadar(ChartLayout& L, const ChartState& st, const QRectF& region, const Metrics& m) {
    const int n = st.pointCount;
    L.spokeFont = L.labelFont;
    if (n > 16) L.spokeFont.setPixelSize(std::max(8, static_cast<int>(L.spokeFont.pixelSize() * 0.85)));
    const QFontMetricsF fm(L.spokeFont);
    const double fh = fm.height();
    const double gap = m.base * 0.4;

    double natural = 0;
    for (int p = 0; p < n && p < static_cast<int>(st.pointLabels.size()); ++p)
        natural = std::max(natural, fm.horizontalAdvance(st.pointLabels[static_cast<size_t>(p)]));
    const double labelW = std::min(natural, region.width() * 0.2);
    const double r =
        std::max(8.0, std::min((region.width() - 2 * (labelW + gap)) / 2, (region.height() - 2 * (fh + gap)) / 2));
    L.radarRadius = r;
    L.radarCenter = region.center();
    const QPointF c = L.radarCenter;

    const int target = std::clamp(static_cast<int>(r / (m.base * 2.2)), 2, 8);
    // The radar's scale starts at 0: a value below it sits at the centre.
    const Scale sc = makeScale(0.0, dataMaxOf(st), st.valueAxis, target);
    L.scaleMin = sc.min;
    L.scaleMax = sc.max;
    L.gridLines = true;
    auto radiusOf = [&](double v) { return r * std::clamp((v - sc.min) / (sc.max - sc.min), 0.0, 1.0); };
    const QFontMetricsF fmTick(L.labelFont);
    for (double v : sc.ticks) {
        AxisTick t;
        t.value = v;
        t.pos = radiusOf(v);
        t.label = formatNumber(v, sc.decimals);
        const double w = fmTick.horizontalAdvance(t.label);
        // Just inside the ring, beside the top spoke, clear of its label.
        t.labelRect = QRectF(c.x() + 3, c.y() - t.pos + 1, w + 2, fmTick.height());
        L.valueTicks.push_back(t);
    }

    // Each spoke's label just outside its end, aligned away from the centre,
    // shortened only to the room between it and the edge of the chart.
    std::vector<QString> texts(static_cast<size_t>(n));
    std::vector<QRectF> boxes(static_cast<size_t>(n));
    std::vector<int> aligns(static_cast<size_t>(n), 0);
    for (int p = 0; p < n; ++p) {
        RadarSpoke sp;
        sp.point = p;
        sp.angleDeg = 360.0 * p / n;
        const double a = (sp.angleDeg - 90.0) * std::numbers::pi / 180.0;
        const double cs = std::cos(a);
        const double sn = std::sin(a);
        sp.end = c + QPointF(cs, sn) * r;
        L.spokes.push_back(sp);
        const QString full =
            p < static_cast<int>(st.pointLabels.size()) ? st.pointLabels[static_cast<size_t>(p)] : QString();
        if (full.isEmpty()) continue;
        const QPointF at = c + QPointF(cs, sn) * (r + gap);
        // Centred only on a spoke (almost) straight up or down: the labels of
        // two spokes either side of it then lean away from each other.
        int align = Qt::AlignHCenter;
        double room = 2 * std::min(at.x() - region.left(), region.right() - at.x());
        if (cs > 0.1) {
            align = Qt::AlignLeft;
            room = region.right() - at.x();
        } else if (cs < -0.1) {
            align = Qt::AlignRight;
            room = at.x() - region.left();
        }
        const QString text = fm.elidedText(full, Qt::ElideRight, std::max(room - 2, fh * 2));
        const double w = fm.horizontalAdvance(text) + 2;
        double x = at.x() - w / 2;
        if (align == Qt::AlignLeft)
            x = at.x();
        else if (align == Qt::AlignRight)
            x = at.x() - w;
        double y = at.y() - fh / 2;
        if (sn < -0.3)
            y = at.y() - fh;
        else if (sn > 0.3)
            y = at.y();
        texts[static_cast<size_t>(p)] = text;
        boxes[static_cast<size_t>(p)] = QRectF(x, y, w, fh);
        aligns[static_cast<size_t>(p)] = align | Qt::AlignVCenter;
    }
    // Every spoke keeps its label unless it would touch one kept before it:
    // the spokes of the largest totals are labelled first.
    std::vector<int> kept;
    for (int p : labelPriority(st)) {
        if (texts[static_cast<size_t>(p)].isEmpty()) continue;
        const QRectF& box = boxes[static_cast<size_t>(p)];
        const bool touches = std::any_of(kept.begin(), kept.end(),
                                         [&](int q) { return box.intersects(boxes[static_cast<size_t>(q)]); });
        if (touches) continue;
        kept.push_back(p);
        RadarSpoke& sp = L.spokes[static_cast<size_t>(p)];
        sp.label = texts[static_cast<size_t>(p)];
        sp.labelRect = box;
        sp.labelAlign = aligns[static_cast<size_t>(p)];
    }
    for (int s = 0; s < st.seriesCount && n > 0; ++s) {
        RadarPolygon poly;
        poly.series = s;
        poly.color = seriesColor(s);
        for (int p = 0; p < n; ++p) {
            const double a = (360.0 * p / n - 90.0) * std::numbers::pi / 180.0;
            poly.polygon << c + QPointF(std::cos(a), std::sin(a)) * radiusOf(st.value(s, p));
        }
        L.radarPolygons.push_back(poly);
    }
}

}  // namespace

double niceStep(double raw, int fixedDecimals) {
    if (!(raw > 0) || !std::isfinite(raw)) raw = 1;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 0;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        if (f * power >= raw * (1 - 1e-9)) {
            step = f * power;
            break;
        }
    }
    if (fixedDecimals >= 0) step = std::max(step, std::pow(10.0, -fixedDecimals));
    return step;
}

QColor seriesColor(int index) {
    static const QRgb kPalette[] = {
        0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0x8CA0B3,
    };
    constexpr int kCount = static_cast<int>(sizeof(kPalette) / sizeof(kPalette[0]));
    if (index < 0) index = 0;
    QColor c = QColor::fromRgb(kPalette[index % kCount]);
    // Past the palette, the same hues again, darker and then lighter.
    switch ((index / kCount) % 3) {
        case 1:
            return c.darker(145);
        case 2:
            return c.lighter(135);
        default:
            return c;
    }
}

ChartLayout layoutChart(const ChartState& st, const QSizeF& sizeIn) {
    ChartLayout L;
    L.size = QSizeF(std::max(40.0, sizeIn.width()), std::max(30.0, sizeIn.height()));
    L.kind = st.kind;
    L.stacked100 = st.stacked100 && st.kind == ChartKind::Bar;
    const double W = L.size.width();
    const double H = L.size.height();

    Metrics m;
    m.base = std::clamp(std::min(H / 31.0, W / 52.0), 9.0, 16.0);
    m.margin = m.base * 0.75;
    L.titleFont = chartFont(m.base * 1.35, true);
    L.labelFont = chartFont(m.base, false);
    L.categoryFont = L.labelFont;
    L.valueFont = L.labelFont;
    L.axisTitleFont = chartFont(m.base, true);
    L.legendFont = chartFont(m.base, false);

    double top = m.margin;
    if (!st.title.isEmpty()) {
        const QFontMetricsF fm(L.titleFont);
        L.titleRect = QRectF(m.margin, m.margin * 0.7, W - 2 * m.margin, fm.height());
        L.title = fm.elidedText(st.title, Qt::ElideRight, L.titleRect.width());
        L.titleColor = st.titleColor;
        top = L.titleRect.bottom() + m.margin * 0.7;
    }
    const double bottom = H - m.margin;

    std::vector<std::pair<QString, QColor>> items;
    double legendShare = 0.34;
    if (st.kind == ChartKind::Pie) {
        legendShare = 0.45;
        double total = 0;
        for (int p = 0; p < st.pointCount && st.seriesCount > 0; ++p) total += std::max(0.0, st.value(0, p));
        bool anyLabel = false;
        for (int p = 0; p < st.pointCount && st.seriesCount > 0; ++p) {
            QString text =
                p < static_cast<int>(st.pointLabels.size()) ? st.pointLabels[static_cast<size_t>(p)] : QString();
            anyLabel = anyLabel || !text.isEmpty();
            if (total > 0) text += QStringLiteral(" (%1)").arg(percentText(std::max(0.0, st.value(0, p)) / total));
            items.emplace_back(text, seriesColor(p));
        }
        // Slices without a name need no key.
        if (!anyLabel) items.clear();
    } else {
        bool anyLegend = false;
        for (int s = 0; s < st.seriesCount && s < static_cast<int>(st.seriesLegends.size()); ++s)
            anyLegend = anyLegend || !st.seriesLegends[static_cast<size_t>(s)].isEmpty();
        const bool wanted = st.seriesCount >= 2 || st.kind == ChartKind::Radar || L.stacked100 ||
                            (st.legendForOneSeries && st.seriesCount == 1);
        if (anyLegend && wanted) {
            for (int s = 0; s < st.seriesCount; ++s)
                items.emplace_back(s < static_cast<int>(st.seriesLegends.size())
                                       ? st.seriesLegends[static_cast<size_t>(s)]
                                       : QString(),
                                   seriesColor(s));
        }
    }
    const double regionRight = layoutLegend(L, items, legendShare, top, bottom, m);
    const QRectF region(m.margin, top, std::max(10.0, regionRight - m.margin), std::max(10.0, bottom - top));

    switch (st.kind) {
        case ChartKind::Pie:
            layoutPie(L, st, region, m);
            break;
        case ChartKind::Radar:
            layoutRadar(L, st, region, m);
            break;
        case ChartKind::Bar:
        case ChartKind::Area:
            layoutCartesian(L, st, region, m);
            break;
    }
    return L;
}

}  // namespace velt::chart
