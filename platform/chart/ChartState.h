#pragma once
#include "platform/chart/ChartTypes.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace velt::chart {

// One axis as the chart's calls leave it. NaN max and a negative option mean
// "automatic".
struct AxisState {
    long style = 0;
    QString title;
    QColor titleColor = Qt::black;
    double max = std::numeric_limits<double>::quiet_NaN();
    long option = -1;  // decimals of the axis's numbers; -1 chooses them from the step

    bool hasMax() const { return std::isfinite(max); }
};

// Everything the drawing needs, copied out of a Chart for layout and tests.
// Values are kept series by series; a value never set is NaN and draws as 0.
struct ChartState {
    ChartKind kind = ChartKind::Bar;
    bool stacked100 = false;
    // Bars of several series side by side write their values as well.
    bool valuesOnEveryBar = false;
    // One series has its legend too (ChartDesign).
    bool legendForOneSeries = false;

    int seriesCount = 0;
    int pointCount = 0;
    std::vector<double> values;
    std::vector<QString> pointLabels;
    std::vector<QString> seriesLegends;

    QString title;
    long titleStyle = 0;
    QColor titleColor = Qt::black;

    AxisState valueAxis;
    AxisState categoryAxis;

    // Codes the views set whose look is the chart's own choice; kept, not drawn.
    long chartOption = 0;
    std::map<long, long> indexedOptions;

    // The value as set, NaN when never set or out of range.
    double rawValue(int series, int point) const {
        if (series < 0 || series >= seriesCount || point < 0 || point >= pointCount)
            return std::numeric_limits<double>::quiet_NaN();
        return values[static_cast<size_t>(series) * static_cast<size_t>(pointCount) + static_cast<size_t>(point)];
    }
    // The value as drawn: a value never set, or not finite, counts 0.
    double value(int series, int point) const {
        const double v = rawValue(series, point);
        return std::isfinite(v) ? v : 0.0;
    }
};

}  // namespace velt::chart
