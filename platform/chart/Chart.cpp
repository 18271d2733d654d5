/*
 * Keeps the state of one chart and changes it through calls that record their outcome. Operations
 * check usable() and their arguments before they write m_state, so an early return leaves the
 * drawing data as it was. Values arrive through OpenValues, then SetValue, then CloseValues, and
 * the repaint comes with the close; many other setters call changed() directly, which the display
 * switch can silence. Axis handles route their calls back through axisCall() on the chart that
 * made them.
 */
#include "platform/chart/Chart.h"

#include "platform/chart/ChartPainter.h"
#include "platform/chart/PictureFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace velt::chart {

namespace {

// Far more than any chart table gives; refused so that a wrong count cannot
// exhaust memory.
constexpr long long kMaxValues = 4'000'000;

// Words the valid indices for an error text: a count of 5 gives "0..4", and 0 gives the "none"
// wording instead of "0..-1".
QString range(long count) {
    return count > 0 ? QStringLiteral("0..%1").arg(count - 1) : QStringLiteral("none (no values opened)");
}

}  // namespace

std::shared_ptr<Chart> Chart::create() {
    // The constructor is private, so std::make_shared cannot reach it. A Chart must live in a
    // shared_ptr because GetAxis calls shared_from_this().
    return std::shared_ptr<Chart>(new Chart);
}

std::shared_ptr<Chart> Chart::createDetached(const QString& reason) {
    std::shared_ptr<Chart> chart(new Chart);
    chart->detach(reason);
    return chart;
}

ChartStatus Chart::fail(ChartStatus status, const QString& text) {
    m_lastError = status;
    m_lastErrorText = text;
    qWarning().noquote() << "chart:" << text;
    return status;
}

ChartStatus Chart::ok() {
    m_lastError = ChartStatus::Ok;
    m_lastErrorText.clear();
    return ChartStatus::Ok;
}

// On a detached chart this has already recorded NoChart under the operation's name, so callers
// just return m_lastError.
bool Chart::usable(const char* operation) {
    if (!m_detached) return true;
    fail(ChartStatus::NoChart, QStringLiteral("%1: %2").arg(QLatin1String(operation), m_detachReason));
    return false;
}

// Changes made while the display is off are not queued: m_state already holds them, and one call
// from SetDisplaySwitch shows them together.
void Chart::changed() {
    if (m_displayOn && m_changed) m_changed();
}

// Nothing in this class resets m_detached, so detaching is final. m_state is kept and state()
// still reads it.
void Chart::detach(const QString& reason) {
    m_detached = true;
    m_detachReason = reason.isEmpty() ? QStringLiteral("no chart") : reason;
    m_changed = nullptr;
}

void Chart::setChangedCallback(std::function<void()> callback) {
    m_changed = std::move(callback);
}

void Chart::setExportSize(const QSize& size) {
    // A size with a zero or negative side falls back to the default: 0 by 100 gives 690 by 386.
    m_exportSize = size.isValid() && !size.isEmpty() ? size : QSize(kDefaultExportWidth, kDefaultExportHeight);
}

ChartStatus Chart::OpenValues(long kind, long seriesCount, long pointCount) {
    if (!usable("OpenValues")) return m_lastError;
    if (kind != kValuesKind)
        return fail(ChartStatus::BadArgument, QStringLiteral("OpenValues: kind %1 is not 1").arg(kind));
    if (seriesCount < 0 || pointCount < 0)
        return fail(
            ChartStatus::BadArgument,
            QStringLiteral("OpenValues: negative count (%1 series, %2 points)").arg(seriesCount).arg(pointCount));
    // The product is limited, not each count: 2000 series of 2000 points make exactly 4,000,000
    // and pass, 2001 of 2000 are refused. The cast widens the multiplication where long has 32
    // bits.
    if (static_cast<long long>(seriesCount) * pointCount > kMaxValues)
        return fail(ChartStatus::BadArgument,
                    QStringLiteral("OpenValues: %1 series of %2 points are too many").arg(seriesCount).arg(pointCount));
    m_state.seriesCount = static_cast<int>(seriesCount);
    m_state.pointCount = static_cast<int>(pointCount);
    // NaN marks a value not set yet, which a 0 could not. assign() overwrites the old values,
    // whereas the two resize() calls below keep the texts of indices that still exist.
    m_state.values.assign(static_cast<size_t>(seriesCount) * static_cast<size_t>(pointCount),
                          std::numeric_limits<double>::quiet_NaN());
    m_state.pointLabels.resize(static_cast<size_t>(pointCount));
    m_state.seriesLegends.resize(static_cast<size_t>(seriesCount));
    // Neither this method nor SetValue calls changed(): the repaint waits for CloseValues. A paint
    // that Qt asks for in between still draws the half-filled state.
    m_open = true;
    return ok();
}

ChartStatus Chart::SetValue(long series, long point, double value) {
    if (!usable("SetValue")) return m_lastError;
    if (!m_open) return fail(ChartStatus::NotOpen, QStringLiteral("SetValue: values are not open"));
    if (series < 0 || series >= m_state.seriesCount)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetValue: series %1 outside %2").arg(series).arg(range(m_state.seriesCount)));
    if (point < 0 || point >= m_state.pointCount)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetValue: point %1 outside %2").arg(point).arg(range(m_state.pointCount)));
    // Values lie series by series: with 3 points per series, series 1 point 2 is at 1 * 3 + 2 = 5.
    m_state.values[static_cast<size_t>(series) * static_cast<size_t>(m_state.pointCount) + static_cast<size_t>(point)] =
        value;
    return ok();
}

ChartStatus Chart::CloseValues(long kind) {
    if (!usable("CloseValues")) return m_lastError;
    if (kind != kValuesKind)
        return fail(ChartStatus::BadArgument, QStringLiteral("CloseValues: kind %1 is not 1").arg(kind));
    if (!m_open) return fail(ChartStatus::NotOpen, QStringLiteral("CloseValues: values are not open"));
    m_open = false;
    changed();
    return ok();
}

// Works with the values open or closed, as only the counts matter. After ClearChart with
// kClearValues every index is out of range until OpenValues gives new counts.
ChartStatus Chart::SetPointLabel(long point, const ChartText& text) {
    if (!usable("SetPointLabel")) return m_lastError;
    if (point < 0 || point >= m_state.pointCount)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetPointLabel: point %1 outside %2").arg(point).arg(range(m_state.pointCount)));
    m_state.pointLabels[static_cast<size_t>(point)] = text.text();
    changed();
    return ok();
}

ChartStatus Chart::SetSeriesLegend(long series, const ChartText& text) {
    if (!usable("SetSeriesLegend")) return m_lastError;
    if (series < 0 || series >= m_state.seriesCount)
        return fail(
            ChartStatus::OutOfRange,
            QStringLiteral("SetSeriesLegend: series %1 outside %2").arg(series).arg(range(m_state.seriesCount)));
    m_state.seriesLegends[static_cast<size_t>(series)] = text.text();
    changed();
    return ok();
}

ChartStatus Chart::SetTitleText(long title, const ChartText& text) {
    if (!usable("SetTitleText")) return m_lastError;
    if (title != kTopTitle)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetTitleText: title %1 does not exist (only 2)").arg(title));
    m_state.title = text.text();
    changed();
    return ok();
}

ChartStatus Chart::SetTitleStyle(long title, long style) {
    if (!usable("SetTitleStyle")) return m_lastError;
    if (title != kTopTitle)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetTitleStyle: title %1 does not exist (only 2)").arg(title));
    m_state.titleStyle = style;
    return ok();
}

ChartStatus Chart::SetTitleColor(long title, std::uint32_t bgr) {
    if (!usable("SetTitleColor")) return m_lastError;
    if (title != kTopTitle)
        return fail(ChartStatus::OutOfRange,
                    QStringLiteral("SetTitleColor: title %1 does not exist (only 2)").arg(title));
    m_state.titleColor = colorFromWin(bgr);
    changed();
    return ok();
}

ChartStatus Chart::SetChartKind(long kind) {
    if (!usable("SetChartKind")) return m_lastError;
    switch (kind) {
        case static_cast<long>(ChartKind::Bar):
        case static_cast<long>(ChartKind::Area):
        case static_cast<long>(ChartKind::Pie):
        case static_cast<long>(ChartKind::Radar):
            m_state.kind = static_cast<ChartKind>(kind);
            changed();
            return ok();
        default:
            return fail(ChartStatus::BadArgument, QStringLiteral("SetChartKind: unknown kind %1").arg(kind));
    }
}

ChartStatus Chart::SetChartOption(long option) {
    if (!usable("SetChartOption")) return m_lastError;
    m_state.chartOption = option;
    return ok();
}

ChartStatus Chart::SetIndexedOption(long index, long value) {
    if (!usable("SetIndexedOption")) return m_lastError;
    m_state.indexedOptions[index] = value;
    return ok();
}

ChartStatus Chart::ClearChart(long flags) {
    if (!usable("ClearChart")) return m_lastError;
    if (flags & kClearValues) {
        // Counts, arrays and m_open are reset together, since the setters use the counts as array
        // bounds. SetValue then gets NotOpen until the next OpenValues.
        m_state.seriesCount = 0;
        m_state.pointCount = 0;
        m_state.values.clear();
        m_state.pointLabels.clear();
        m_state.seriesLegends.clear();
        m_open = false;
    }
    // Only the texts are emptied; the vectors keep their length to match the counts. After
    // kClearValues they have no elements and the loops do nothing.
    if (flags & kClearPointLabels)
        for (QString& label : m_state.pointLabels) label.clear();
    if (flags & kClearLegends)
        for (QString& legend : m_state.seriesLegends) legend.clear();
    for (AxisState* a : {&m_state.valueAxis, &m_state.categoryAxis}) {
        if (flags & kClearAxisScale) {
            // NaN and -1 stand for "not set": SetAxisMax and SetAxisOption refuse them, so they
            // cannot be mistaken for a caller's value.
            a->max = std::numeric_limits<double>::quiet_NaN();
            a->option = -1;
        }
        if (flags & kClearAxisTitles) {
            a->title.clear();
            a->titleColor = Qt::black;
        }
    }
    changed();
    return ok();
}

ChartStatus Chart::SetDisplaySwitch(long on) {
    if (!usable("SetDisplaySwitch")) return m_lastError;
    // Set before changed(), so switching on repaints at once and switching off stays silent.
    m_displayOn = on != 0;
    changed();
    return ok();
}

ChartStatus Chart::ExportPicture(long format, const ChartText& pathText) {
    if (!usable("ExportPicture")) return m_lastError;
    if (format != kPictureBitmap)
        return fail(ChartStatus::BadArgument, QStringLiteral("ExportPicture: format %1 is not 1 (bitmap)").arg(format));
    const QString& path = pathText.text();
    if (path.trimmed().isEmpty()) return fail(ChartStatus::BadArgument, QStringLiteral("ExportPicture: no file path"));
    // An empty string back means success. The picture takes m_exportSize, whatever the window
    // measures.
    const QString error = WritePictureFile(renderChart(m_state, m_exportSize), path);
    if (!error.isEmpty()) return fail(ChartStatus::WriteFailed, QStringLiteral("ExportPicture: ") + error);
    return ok();
}

ChartAxis Chart::GetAxis(long index) {
    if (usable("GetAxis")) {
        if (axis(index))
            ok();
        else
            fail(ChartStatus::OutOfRange,
                 QStringLiteral("GetAxis: axis %1 does not exist (0 value, 2 category)").arg(index));
    }
    // A handle comes back even for a bad index or a detached chart, so chained calls need no null
    // check; the failure shows in LastError and again when the handle is used.
    return ChartAxis(shared_from_this(), index);
}

ChartStatus Chart::LoadDesign(const ChartDesign& design) {
    if (!usable("LoadDesign")) return m_lastError;
    m_state.kind = design.kind;
    m_state.stacked100 = design.stacked100;
    m_state.valuesOnEveryBar = design.valuesOnEveryBar;
    m_state.legendForOneSeries = design.legendForOneSeries;
    // The design's title replaces the current one even when it is empty; values, labels and axes
    // stay.
    m_state.title = design.title;
    changed();
    return ok();
}

AxisState* Chart::axis(long index) {
    if (index == kValueAxis) return &m_state.valueAxis;
    if (index == kCategoryAxis) return &m_state.categoryAxis;
    return nullptr;
}

// Runs apply only after both checks have passed, and repaints unless modifies is false. The
// operation's name is passed in so that the error text names the axis method called.
ChartStatus Chart::axisCall(long index, const char* operation, const std::function<void(AxisState&)>& apply,
                            bool modifies) {
    if (!usable(operation)) return m_lastError;
    AxisState* a = axis(index);
    if (!a)
        return fail(ChartStatus::OutOfRange, QStringLiteral("%1: axis %2 does not exist (0 value, 2 category)")
                                                 .arg(QLatin1String(operation))
                                                 .arg(index));
    apply(*a);
    if (modifies) changed();
    return ok();
}

long ChartAxis::GetAxisStyle() const {
    long style = 0;
    // Passing false keeps a read from repainting. If the call fails the lambda never runs and
    // style stays 0; if it succeeds, LastError is cleared as by other calls.
    m_chart->axisCall(
        m_index, "GetAxisStyle", [&](AxisState& a) { style = a.style; }, false);
    return style;
}

ChartStatus ChartAxis::SetAxisStyle(long style) {
    return m_chart->axisCall(m_index, "SetAxisStyle", [&](AxisState& a) { a.style = style; });
}

ChartStatus ChartAxis::SetAxisTitle(const ChartText& text) {
    return m_chart->axisCall(m_index, "SetAxisTitle", [&](AxisState& a) { a.title = text.text(); });
}

ChartStatus ChartAxis::SetAxisTitleColor(std::uint32_t bgr) {
    return m_chart->axisCall(m_index, "SetAxisTitleColor", [&](AxisState& a) { a.titleColor = colorFromWin(bgr); });
}

ChartStatus ChartAxis::SetAxisMax(double max) {
    // Checked before axisCall, so NaN on an axis that does not exist gives BadArgument, not
    // OutOfRange. usable() still goes first, to let a detached chart answer NoChart.
    if (!std::isfinite(max)) {
        if (!m_chart->usable("SetAxisMax")) return m_chart->m_lastError;
        return m_chart->fail(ChartStatus::BadArgument, QStringLiteral("SetAxisMax: %1 is not a number").arg(max));
    }
    return m_chart->axisCall(m_index, "SetAxisMax", [&](AxisState& a) { a.max = max; });
}

ChartStatus ChartAxis::SetAxisOption(long option) {
    if (option < 0) {
        if (!m_chart->usable("SetAxisOption")) return m_chart->m_lastError;
        return m_chart->fail(ChartStatus::BadArgument, QStringLiteral("SetAxisOption: %1 is negative").arg(option));
    }
    return m_chart->axisCall(m_index, "SetAxisOption", [&](AxisState& a) { a.option = option; });
}

Chart* ChartPtr::operator->() const {
    if (m_chart) return m_chart.get();
    // Built on first use and kept, so LastError read through the same empty handle still finds the
    // NoChart of the call before. It stays apart from m_chart so that operator bool goes on saying
    // the handle is empty.
    if (!m_none) m_none = Chart::createDetached(QStringLiteral("the view holds no chart"));
    return m_none.get();
}

}  // namespace velt::chart
