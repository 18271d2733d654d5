/*
 * Loads test data into a chart through a fixed series of calls. Each fill function takes its sizes
 * from the data and hands them to OpenValues, then writes one value per cell with SetValue(series,
 * point, value). CloseValues ends the block before labels, legends, axes and titles are set. While
 * writing, the functions track the largest value, and most of them derive the top of the scale
 * from it. They keep no state of their own; everything goes to the chart passed in.
 */
#pragma once
// Call sequences as the analysis views make them on their chart, so that the
// tests and the gallery drive the chart the way the views will.
#include "platform/chart/Chart.h"

#include <QString>

#include <string>
#include <vector>

namespace velt::chart::test {

// Input for the one-series charts. The fill functions take the number of points from counts and
// index labels with the same number, so labels must be at least as long.
struct OneSeries {
    std::vector<std::string> labels;
    std::vector<double> counts;
};

struct Matrix {
    std::vector<std::string> rowHeads;        // series
    std::vector<std::string> colHeads;        // points
    // The fill functions take their sizes from the two head lists, so this needs a row for each
    // row head and, in it, a value for each column head.
    std::vector<std::vector<double>> values;  // [row][col]
};

// The search starts at 0, so an empty or all-negative vector gives 0 and not its own largest
// element.
inline double maxOf(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, x);
    return m;
}

// A ranking view: one series, the value axis titled with the item word, the
// category axis "건수", top of the scale the largest count + 5.
inline void fillRanking(Chart& c, const OneSeries& d, const std::string& itemWord, const std::string& chartName) {
    const long n = static_cast<long>(d.counts.size());
    // One series with n points: SetValue below therefore keeps its first index at 0 and moves only
    // the second.
    c.OpenValues(1, 1, n);
    double maxValue = 0;
    for (long i = 0; i < n; ++i) {
        maxValue = std::max(maxValue, d.counts[static_cast<size_t>(i)]);
        c.SetValue(0, i, d.counts[static_cast<size_t>(i)]);
    }
    c.CloseValues(1);
    for (long i = 0; i < n; ++i) c.SetPointLabel(i, d.labels[static_cast<size_t>(i)]);
    c.SetSeriesLegend(0, "건수");
    ChartAxis a0 = c.GetAxis(0);
    // The present style is read back and one bit added, so the other style bits of the chart's
    // design survive. Assigning 2 alone would drop them.
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    a0.SetAxisTitle(itemWord);
    a0.SetAxisTitleColor(0xFF0000);
    ChartAxis a2 = c.GetAxis(2);
    a2.SetAxisTitle("건수");
    a2.SetAxisTitleColor(0x0000FF);
    c.SetChartOption(50);
    c.SetTitleText(2, chartName);
    c.SetTitleStyle(2, 272);
    c.SetTitleColor(2, 0);
    // Counts of 3, 12 and 7 give a top of 17. With no data, or only zeros, maxValue stays 0 and
    // the top is 5, so the scale still has some height.
    a0.SetAxisMax(maxValue + 5);
    a0.SetAxisOption(0);
}

// A plain share view (pie in its design).
inline void fillShare(Chart& c, const OneSeries& d, const std::string& chartName) {
    const long n = static_cast<long>(d.counts.size());
    c.OpenValues(1, 1, n);
    double maxValue = 0;
    for (long i = 0; i < n; ++i) {
        maxValue = std::max(maxValue, d.counts[static_cast<size_t>(i)]);
        c.SetValue(0, i, d.counts[static_cast<size_t>(i)]);
    }
    c.CloseValues(1);
    for (long i = 0; i < n; ++i) c.SetPointLabel(i, d.labels[static_cast<size_t>(i)]);
    // These two options are set only in this sequence. In return it leaves out the axis titles
    // that fillRanking sets.
    c.SetIndexedOption(4, 25);
    c.SetIndexedOption(14, 25);
    c.SetSeriesLegend(0, "건수");
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    c.SetChartOption(50);
    c.SetTitleText(2, chartName);
    c.SetTitleStyle(2, 272);
    c.SetTitleColor(2, 0);
    a0.SetAxisMax(maxValue + 5);
    a0.SetAxisOption(0);
}

// The detailed technology share view (bars stacked to 100 % in its design):
// one point per parent, one series per child row.
inline void fillNanoShare(Chart& c, const std::vector<std::string>& mains, const std::vector<std::string>& subs,
                          const std::vector<std::vector<double>>& counts /* [main][row] */,
                          const std::string& chartName) {
    const long nMains = static_cast<long>(mains.size());
    const long nRows = static_cast<long>(subs.size());
    c.OpenValues(1, nRows, nMains);
    // The data is indexed [main][row] but the chart wants (series, point), and the rows are the
    // series, so the indices swap. With two parents and three child rows, counts[1][2] is written
    // as series 2, point 1.
    for (long i = 0; i < nMains; ++i)
        for (long j = 0; j < nRows; ++j) c.SetValue(j, i, counts[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    c.CloseValues(1);
    for (long i = 0; i < nMains; ++i) c.SetPointLabel(i, mains[static_cast<size_t>(i)]);
    for (long j = 0; j < nRows; ++j) c.SetSeriesLegend(j, subs[static_cast<size_t>(j)]);
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    a0.SetAxisTitle("%");
    a0.SetAxisTitleColor(0xFF0000);
    ChartAxis a2 = c.GetAxis(2);
    a2.SetAxisTitle("기술");
    a2.SetAxisTitleColor(0x0000FF);
    c.SetChartOption(50);
    c.SetTitleText(2, chartName);
    c.SetTitleStyle(2, 272);
    c.SetTitleColor(2, 0);
    // The scale is fixed and not taken from the data: the values passed in are raw counts, while
    // the axis shows their share of each parent's stack.
    a0.SetAxisMax(100);
}

// A multi-series time-series view, counts per year (bars) or running totals
// (areas).
inline double fillTimeSeries(Chart& c, const Matrix& d, bool cumulative, const std::string& chartName) {
    const long rows = static_cast<long>(d.rowHeads.size());
    const long cols = static_cast<long>(d.colHeads.size());
    // The kind is chosen here by the caller's flag, before the values are opened. The other
    // sequences leave the kind as the chart has it.
    c.SetChartKind(cumulative ? 3 : 2);
    c.OpenValues(1, rows, cols);
    double maxValue = 0;
    for (long r = 0; r < rows; ++r) {
        // Starts again for each row, so a running total never carries over from one series to the
        // next.
        double t = 0;
        for (long col = 0; col < cols; ++col) {
            const double v = d.values[static_cast<size_t>(r)][static_cast<size_t>(col)];
            // A row of 2, 0, 3 is written as 2, 2, 5 when cumulative and as it stands otherwise.
            // The largest value is taken from what is written, so the scale tops are 10 and 8.
            t = cumulative ? t + v : v;
            c.SetValue(r, col, t);
            maxValue = std::max(maxValue, t);
        }
    }
    c.CloseValues(1);
    for (long col = 0; col < cols; ++col) c.SetPointLabel(col, d.colHeads[static_cast<size_t>(col)]);
    for (long r = 0; r < rows; ++r) c.SetSeriesLegend(r, d.rowHeads[static_cast<size_t>(r)]);
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    a0.SetAxisTitle(cumulative ? "Number of Appliance" : "건수");
    a0.SetAxisTitleColor(0xFF0000);
    ChartAxis a2 = c.GetAxis(2);
    a2.SetAxisTitle(cumulative ? "Year" : "연도");
    a2.SetAxisTitleColor(0x0000FF);
    // The cumulative form makes neither the chart option call nor the title calls, so chartName
    // has no effect there.
    if (!cumulative) {
        c.SetChartOption(50);
        c.SetTitleText(2, chartName);
        c.SetTitleStyle(2, 272);
        c.SetTitleColor(2, 0);
    }
    a0.SetAxisMax(maxValue + 5);
    if (!cumulative) a0.SetAxisOption(0);
    // The top of the scale is returned so that a caller can check it or reuse it without working
    // out the totals again.
    return maxValue + 5;
}

// The refill of a toggle or swap: four clears, display on.
inline void clearForRefill(Chart& c) {
    // This only empties the chart and switches the display on. The new data comes from a fill
    // function called afterwards.
    c.ClearChart(384);
    c.ClearChart(64);
    c.ClearChart(512);
    c.ClearChart(8);
    c.SetDisplaySwitch(1);
}

// A radar view (radar in its design); swapped draws columns as polygons.
inline void fillRadar(Chart& c, const Matrix& d, bool swapped, const std::string& chartName) {
    const long rows = static_cast<long>(d.rowHeads.size());
    const long cols = static_cast<long>(d.colHeads.size());
    // Swapping turns the matrix on its side. Two rows of three columns are two series of three
    // points, or three series of two points when swapped; heads and values below have to follow
    // the same choice.
    const long series = swapped ? cols : rows;
    const long points = swapped ? rows : cols;
    c.OpenValues(1, series, points);
    double maxValue = 0;
    for (long i = 0; i < series; ++i)
        for (long j = 0; j < points; ++j) {
            // i is always the series and j the point, so when swapped the column index comes from
            // i and the row index from j.
            const double v = swapped ? d.values[static_cast<size_t>(j)][static_cast<size_t>(i)]
                                     : d.values[static_cast<size_t>(i)][static_cast<size_t>(j)];
            maxValue = std::max(maxValue, v);
            c.SetValue(i, j, v);
        }
    c.CloseValues(1);
    for (long j = 0; j < points; ++j)
        c.SetPointLabel(j, swapped ? d.rowHeads[static_cast<size_t>(j)] : d.colHeads[static_cast<size_t>(j)]);
    for (long i = 0; i < series; ++i)
        c.SetSeriesLegend(i, swapped ? d.colHeads[static_cast<size_t>(i)] : d.rowHeads[static_cast<size_t>(i)]);
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    c.SetChartOption(50);
    c.SetTitleText(2, chartName);
    c.SetTitleStyle(2, 272);
    c.SetTitleColor(2, 0);
    // Both forms find the same largest value but leave different room above it: a largest value of
    // 10 gives 15 when swapped and 11 when not.
    a0.SetAxisMax(maxValue + (swapped ? 5 : 1));
    if (!swapped) {
        a0.SetAxisOption(0);
        c.GetAxis(2).SetAxisOption(0);
    }
}

// The value chart: decimal scores, the scale up to the best score.
inline void fillValueChart(Chart& c, const Matrix& d) {
    const long rows = static_cast<long>(d.rowHeads.size());
    const long cols = static_cast<long>(d.colHeads.size());
    c.OpenValues(1, rows, cols);
    double maxValue = 0;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) {
            maxValue = std::max(maxValue, d.values[static_cast<size_t>(i)][static_cast<size_t>(j)]);
            c.SetValue(i, j, d.values[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        }
    c.CloseValues(1);
    for (long j = 0; j < cols; ++j) c.SetPointLabel(j, d.colHeads[static_cast<size_t>(j)]);
    for (long i = 0; i < rows; ++i) c.SetSeriesLegend(i, d.rowHeads[static_cast<size_t>(i)]);
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    c.SetChartOption(50);
    c.SetTitleText(2, "가치평가");
    c.SetTitleStyle(2, 272);
    c.SetTitleColor(2, 0);
    // No margin is added, so the best score lies exactly on the top of the scale.
    a0.SetAxisMax(maxValue);
}

// The conflict-prediction view: no title call, the design's title stays.
inline void fillConflict(Chart& c, const OneSeries& d) {
    const long n = static_cast<long>(d.counts.size());
    c.OpenValues(1, 1, n);
    double maxValue = 0;
    for (long i = 0; i < n; ++i) {
        maxValue = std::max(maxValue, d.counts[static_cast<size_t>(i)]);
        c.SetValue(0, i, d.counts[static_cast<size_t>(i)]);
    }
    c.CloseValues(1);
    for (long i = 0; i < n; ++i) c.SetPointLabel(i, d.labels[static_cast<size_t>(i)]);
    c.SetSeriesLegend(0, "건수");
    ChartAxis a0 = c.GetAxis(0);
    a0.SetAxisStyle(a0.GetAxisStyle() | 2);
    a0.SetAxisTitle("기술구성요소");
    a0.SetAxisTitleColor(0xFF0000);
    // The option comes before the maximum here, whereas fillRanking sets it after. Keep each order
    // as it is, since the order of calls is what these functions reproduce.
    a0.SetAxisOption(0);
    ChartAxis a2 = c.GetAxis(2);
    a2.SetAxisTitle("건수");
    a2.SetAxisTitleColor(0x0000FF);
    a0.SetAxisMax(maxValue + 5);
}

}  // namespace velt::chart::test
