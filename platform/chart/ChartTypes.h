#pragma once
#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace velt::chart {

// Result of every chart operation. The views call the chart without checking
// most results, so a failing call also leaves its text in Chart::LastErrorText
// and logs a warning; it never throws and never crashes the window.
enum class ChartStatus : int {
    Ok = 0,
    NoChart = 1,      // the handle holds no chart, or the control's window is gone
    NotOpen = 2,      // values are set or closed without OpenValues
    OutOfRange = 3,   // series, point, title or axis index outside what exists
    BadArgument = 4,  // a code, count or value the chart cannot take
    WriteFailed = 5,  // the picture file could not be written
};

// Chart kinds. Bars (2) and areas (3) are the numbers the views pass to
// SetChartKind; pie and radar are reached only through a form's stored design
// (ChartDesign), so their numbers are ours.
enum class ChartKind : long {
    Bar = 2,
    Area = 3,
    Pie = 4,
    Radar = 5,
};

// The only value kind OpenValues and CloseValues take.
inline constexpr long kValuesKind = 1;
// The only picture format ExportPicture writes: a bitmap (PNG when the path
// ends in ".png").
inline constexpr long kPictureBitmap = 1;
// The only title the chart has: the one above the plot.
inline constexpr long kTopTitle = 2;
// Axis indexes of GetAxis.
inline constexpr long kValueAxis = 0;
inline constexpr long kCategoryAxis = 2;
// Axis style flag: grid lines across the plot at the value axis's steps.
inline constexpr long kAxisStyleGrid = 2;

// ClearChart flags, as the views pass them (384, 64, 512, 8). Bits not listed
// here are accepted and ignored.
inline constexpr long kClearValues = 8;        // series, points and their values
inline constexpr long kClearPointLabels = 64;  // category labels
inline constexpr long kClearAxisScale = 128;   // SetAxisMax and SetAxisOption back to automatic
inline constexpr long kClearAxisTitles = 256;  // axis titles and their colours
inline constexpr long kClearLegends = 512;     // series legends

// Text handed to the chart: a QString, or UTF-8 bytes (std::string, literals).
// Implicit on purpose, so that callers pass whichever they hold.
class ChartText {
public:
    ChartText(const QString& text) : m_text(text) {}
    ChartText(const char* utf8) : m_text(QString::fromUtf8(utf8)) {}
    ChartText(std::string_view utf8) : m_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {}
    ChartText(const std::string& utf8) : m_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {}

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A Windows colour value 0x00BBGGRR (0xFF0000 is blue, 0x0000FF red).
inline QColor colorFromWin(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace velt::chart
