#pragma once
#include "platform/chart/ChartState.h"
#include "platform/chart/ChartTypes.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace velt::chart {

class Chart;

// What a form's stored design gives its chart before any call: the kind, the
// stacking to 100 % and the title shown until SetTitleText replaces it; and
// whether bars side by side (more than one series) write their values too,
// as a single series always does.
struct ChartDesign {
    ChartKind kind = ChartKind::Bar;
    bool stacked100 = false;
    QString title;
    bool valuesOnEveryBar = false;
    // A chart of one series keeps its legend (by default only two series or
    // more get one): where the series names what is shown.
    bool legendForOneSeries = false;
};

// One axis of a chart, as GetAxis hands it out. Holds its chart alive. An axis
// taken with an index the chart does not have answers every call with
// OutOfRange; GetAxisStyle then gives 0.
class ChartAxis {
public:
    long GetAxisStyle() const;
    ChartStatus SetAxisStyle(long style);
    ChartStatus SetAxisTitle(const ChartText& text);
    ChartStatus SetAxisTitleColor(std::uint32_t bgr);
    // Top of the value scale; NaN or infinity is refused.
    ChartStatus SetAxisMax(double max);
    // Decimals of the axis's numbers (0 writes whole numbers); negative is refused.
    ChartStatus SetAxisOption(long option);

    long index() const { return m_index; }

private:
    friend class Chart;
    ChartAxis(std::shared_ptr<Chart> chart, long index) : m_chart(std::move(chart)), m_index(index) {}

    std::shared_ptr<Chart> m_chart;
    long m_index;
};

// The chart a charting control shows: values of n series by m points, their
// labels and legends, the title, the axes, and the picture export. The
// operations keep the names and arguments the views pass.
//
// Every operation returns its status and leaves it, with a text, in LastError
// and LastErrorText (Ok clears them). A failing operation changes nothing.
// A chart whose control window is gone (detached) fails every operation with
// NoChart.
//
// Not thread-safe: used on the user-interface thread, like the window that
// shows it. Drawing and export need a QGuiApplication.
class Chart : public std::enable_shared_from_this<Chart> {
public:
    // A chart of its own, without a window (exports and tests).
    static std::shared_ptr<Chart> create();
    // A chart that fails every call with NoChart: what an empty handle answers.
    static std::shared_ptr<Chart> createDetached(const QString& reason);

    // kind must be 1. Forgets the values set before; labels and legends within
    // the new counts stay.
    ChartStatus OpenValues(long kind, long seriesCount, long pointCount);
    // Only between OpenValues and CloseValues.
    ChartStatus SetValue(long series, long point, double value);
    ChartStatus CloseValues(long kind);
    ChartStatus SetPointLabel(long point, const ChartText& text);
    ChartStatus SetSeriesLegend(long series, const ChartText& text);
    // title must be 2, the title above the chart.
    ChartStatus SetTitleText(long title, const ChartText& text);
    ChartStatus SetTitleStyle(long title, long style);
    ChartStatus SetTitleColor(long title, std::uint32_t bgr);
    // 2 bars, 3 areas (and the other ChartKind values).
    ChartStatus SetChartKind(long kind);
    // Accepted and kept; the look they ask for is already the chart's own.
    ChartStatus SetChartOption(long option);
    ChartStatus SetIndexedOption(long index, long value);
    // Clears what the flags name (kClear... in ChartTypes.h); kind, stacking
    // and title stay.
    ChartStatus ClearChart(long flags);
    // 0 holds back repainting the window while the chart is changed; any other
    // value repaints and lets later changes show at once. The export draws
    // either way.
    ChartStatus SetDisplaySwitch(long on);
    // format must be 1. Writes the chart at exportSize() as a BMP file, or PNG
    // when the path ends in ".png"; the file is replaced whole or not at all.
    ChartStatus ExportPicture(long format, const ChartText& path);
    // 0 the value axis, 2 the category axis.
    ChartAxis GetAxis(long index);

    ChartStatus LastError() const { return m_lastError; }
    QString LastErrorText() const { return m_lastErrorText; }

    // The form's stored design, given when the control is set up.
    ChartStatus LoadDesign(const ChartDesign& design);

    const ChartState& state() const { return m_state; }
    bool isOpen() const { return m_open; }
    bool displayOn() const { return m_displayOn; }
    bool isDetached() const { return m_detached; }

    QSize exportSize() const { return m_exportSize; }
    void setExportSize(const QSize& size);

    // Called after each change while the display switch is on (the window
    // repaints from it). One listener; an empty function removes it.
    void setChangedCallback(std::function<void()> callback);
    // From now on every operation fails with NoChart.
    void detach(const QString& reason);

    // Width and height of an exported picture unless set otherwise: the size at
    // which the HTML report shows it.
    static constexpr int kDefaultExportWidth = 690;
    static constexpr int kDefaultExportHeight = 386;

private:
    friend class ChartAxis;
    Chart() = default;

    ChartStatus fail(ChartStatus status, const QString& text);
    ChartStatus ok();
    bool usable(const char* operation);
    void changed();
    AxisState* axis(long index);
    ChartStatus axisCall(long index, const char* operation, const std::function<void(AxisState&)>& apply,
                         bool modifies = true);

    ChartState m_state;
    bool m_open = false;
    bool m_displayOn = true;
    bool m_detached = false;
    QString m_detachReason;
    QSize m_exportSize{kDefaultExportWidth, kDefaultExportHeight};
    ChartStatus m_lastError = ChartStatus::Ok;
    QString m_lastErrorText;
    std::function<void()> m_changed;
};

// A counted reference to a chart, as a view keeps the control's chart
// interface. The arrow never gives a null pointer: an empty handle answers
// every call with NoChart, so a view that holds no chart gets an error back
// instead of crashing.
class ChartPtr {
public:
    ChartPtr() = default;
    explicit ChartPtr(std::shared_ptr<Chart> chart) : m_chart(std::move(chart)) {}

    Chart* operator->() const;
    Chart& operator*() const { return *operator->(); }
    explicit operator bool() const { return m_chart != nullptr; }
    Chart* get() const { return m_chart.get(); }
    void Release() { m_chart.reset(); }

private:
    std::shared_ptr<Chart> m_chart;
    mutable std::shared_ptr<Chart> m_none;
};

}  // namespace velt::chart
