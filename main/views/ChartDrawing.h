#pragma once
// The drawing of the views that draw their charts themselves (life-cycle
// charts, entry maps, bubble matrices), kept apart from the painting:
//
//   ChartDrawing   a chart as a list of shapes and texts in the chart's
//                  logical units (a fixed window laid over the chart area,
//                  y growing upward), recorded by the views' DrawChart steps.
//                  The steps are kept compactly (one small record per step,
//                  the points of all steps in one array, each run of equal
//                  drawing tools stored once): an entry map records well over
//                  a hundred thousand shapes. Tests read the steps through
//                  Ops()/OpsOf(); PaintChart puts them on a QPainter.
//   LogicalMapping the anisotropic mapping: device = origin + logical x
//                  viewport / window, per axis; font heights scale with the
//                  y ratio. Text and shapes are painted in device pixels, so
//                  texts stay upright.
//   ChartAreaWidget  the chart area (control 1070): records its drawing once
//                  and keeps it, with the painted picture, until its size,
//                  font or data change (Refresh), so the picture written at
//                  opening and every later paint reuse one drawing.
//   DataListModel  the list of a chart's numbers (control 1071), read from
//                  the view's arrays without a copy per row.
//
// Plus the small number helpers the drawings share: TruncToInt never makes
// a coordinate of an infinite or undefined value.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QImage>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QTreeView;

namespace orbinal::views {

// A double cut toward zero; 0 for an infinite or undefined value and the
// nearest int beyond the int range.
int TruncToInt(double value);
// A decimal number at the start of a text as atoi reads it (blanks skipped,
// an optional sign, digits up to the first other character; 0 without any).
int LeadingInt(const QString& text);

struct LogicalMapping {
    QSize window{1, 1};    // logical extent
    QSize viewport{1, 1};  // device extent (height negative: y upward)
    QPoint origin;         // device point of logical (0, 0)

    QPoint ToDevice(QPoint logical) const;
    // The logical x of a device x (as the reverse mapping gives it).
    int ToLogicalX(int deviceX) const;
    // The logical y of a device y (as the reverse mapping gives it).
    int ToLogicalY(int deviceY) const;
    // Device pixels per logical unit of height, for font heights.
    double YScale() const;
};

// The device box an ellipse with the logical corners a and b is painted in.
// A circle stays round where the area's shape stretches one axis more than
// the other (a window larger than the form): its box is as wide as it is
// high, the smaller of the two, about the same centre.
QRect EllipseBox(const LogicalMapping& m, QPoint a, QPoint b);

struct ChartFont {
    QString face;    // "굴림체", "Arial"; empty: the chart area's own font
    int height = 0;  // logical units (cell height)
    bool bold = false;
    bool operator==(const ChartFont&) const = default;
};

// One recorded step of a drawing as tests and tools read it. Shapes take the
// pen and brush current when they were drawn; texts the font, colour and
// background mode.
struct DrawOp {
    enum Kind : std::uint8_t {
        Frame,    // device rectangle (points[0], points[1]): the white area
        Line,     // points[0] to points[1]
        Ellipse,  // bounding box corners points[0], points[1]
        Polygon,  // points, filled
        Text,     // at points[0]: top-left, or top-centre when centred
        TextUp,   // turned to read upward, centred in the box points[0] (left, top) to points[1]
    };
    Kind kind;
    std::vector<QPoint> points;  // logical, except Frame (device)
    QString text;
    QColor pen = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int penWidth = 0;  // logical units; 0 is one pixel
    std::optional<QColor> brush;
    ChartFont font;
    QColor textColor = Qt::black;
    bool centred = false;
    bool opaque = false;  // text drawn on a white background
};

// The drawing tools a step was recorded with.
struct DrawTools {
    QColor pen = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int penWidth = 0;
    std::optional<QColor> brush;
    ChartFont font;
    QColor textColor = Qt::black;
    bool centred = false;
    bool opaque = false;
    bool operator==(const DrawTools&) const = default;
};

class ChartDrawing {
public:
    // A step as stored: its tools and points by index, no allocation of its own.
    struct Step {
        DrawOp::Kind kind;
        std::uint32_t tools;       // index into Tools()
        std::uint32_t firstPoint;  // index into Points()
        std::uint32_t pointCount;
        std::int32_t text;         // index into Texts(), -1 for a shape
    };

    // A drawing of a chart area of `size` pixels; its device rectangle is
    // (0, 0, width, height). `plainFont` is the font the area paints texts
    // without a face of their own in; a drawing measures its texts with it.
    explicit ChartDrawing(QSize size, QFont plainFont = QFont()) : m_size(size), m_plainFont(std::move(plainFont)) {}

    QSize Size() const { return m_size; }
    const QFont& PlainFont() const { return m_plainFont; }
    // The metrics of a text in `font` as it is painted at the current
    // mapping (the plain font for a font without a face).
    QFontMetrics TextMetrics(const ChartFont& font) const;
    const LogicalMapping& Mapping() const { return m_mapping; }
    void SetMapping(QSize window, QSize viewport, QPoint origin) { m_mapping = {window, viewport, origin}; }

    // Current drawing tools.
    void SetPen(QColor color, int width = 0, Qt::PenStyle style = Qt::SolidLine);
    void SetBrush(std::optional<QColor> brush);
    void SetFont(ChartFont font);
    void SetTextColor(QColor color);
    void SetTextCentred(bool centred);
    void SetTextOpaque(bool opaque);

    // The white area from device (left, top) to (right, bottom), outlined
    // with a one-pixel black pen.
    void FrameDevice(int left, int top, int right, int bottom);
    void Line(QPoint from, QPoint to);
    void Ellipse(QPoint corner1, QPoint corner2);
    void Polygon(std::initializer_list<QPoint> points);
    void Polygon(const std::vector<QPoint>& points);
    void Text(QPoint at, const QString& text);
    // A title beside a vertical axis: one line turned to read upward, centred
    // in the box (and shortened with "…" where it is longer than the box is
    // tall), so that its characters stand apart however narrow the box.
    void TextUp(QPoint topLeft, QPoint bottomRight, const QString& text);

    // The stored steps, in drawing order, and what they refer to.
    const std::vector<Step>& Steps() const { return m_steps; }
    const std::vector<DrawTools>& Tools() const { return m_tools; }
    const std::vector<QPoint>& Points() const { return m_points; }
    const std::vector<QString>& Texts() const { return m_texts; }

    // Every step spelled out (made on first use, for tests and tools).
    const std::vector<DrawOp>& Ops() const;
    // Recorded steps of one kind, in drawing order.
    std::vector<const DrawOp*> OpsOf(DrawOp::Kind kind) const;

private:
    DrawTools& ChangeTools();
    void Add(DrawOp::Kind kind, const QPoint* points, size_t count, const QString* text = nullptr);

    QSize m_size;
    QFont m_plainFont;
    LogicalMapping m_mapping;
    DrawTools m_current;
    bool m_toolsChanged = true;  // m_current differs from m_tools.back()
    std::vector<Step> m_steps;
    std::vector<DrawTools> m_tools;
    std::vector<QPoint> m_points;
    std::vector<QString> m_texts;
    mutable std::vector<DrawOp> m_ops;  // Ops(), made on demand
    mutable bool m_opsMade = false;
};

// Paints a drawing on a painter whose device is the chart area; `plainFont`
// is the font of texts drawn without a face of their own. A line, circle or
// polygon of opaque tools that a later step paints again at the same device
// place with the same tools is left out: the later one sets the same pixels.
void PaintChart(QPainter& painter, const ChartDrawing& drawing, const QFont& plainFont);

// The heads written up the side of a drawn chart (left of its vertical
// axis), each level with its line. Where the lines stand farther apart than
// a line of text, every head stands in one column; where they stand closer,
// the heads stand in staggered columns (the first head next to the axis, the
// next one a column further left, ...), so that neighbouring lines keep
// their heads. The room left of the axis widens for long heads, up to a
// fifth of the area for one column and a third for staggered ones. Only where even that room is too narrow for columns
// of a few characters are heads left out, and then by rank: the first heads
// (the top-ranked) are written and none after the first that finds no room.
// A head is shortened with "…" to its column, never reaching past the axis.
struct SideHeads {
    int margin = 0;                // device pixels left of the axis
    int columnWidth = 0;
    std::vector<int> column;       // by head; -1: not written
    std::vector<QString> text;     // by head, as written
    // The device x at which head `i`'s text starts.
    int Left(size_t i) const { return margin - 3 - (column[i] + 1) * columnWidth; }
};
// `deviceY` is each head's line in device pixels, in the heads' order (the
// order of rank); `width` the area's; `least` the room left of the axis
// that the chart keeps anyway.
SideHeads FitSideHeads(const QFontMetrics& font, const std::vector<QString>& heads, const std::vector<int>& deviceY,
                       int width, int least);

// The chart area: records the chart with `draw` when first painted (or when
// Drawing() is asked for) and paints it; later paints of the same size show
// the picture painted then.
class ChartAreaWidget : public QWidget {
public:
    using DrawFunction = std::function<void(ChartDrawing&)>;
    explicit ChartAreaWidget(DrawFunction draw, QWidget* parent = nullptr);
    // The drawing the area shows (recorded now if it has none).
    const ChartDrawing& Drawing() const;
    // The data changed: record and paint afresh.
    void Refresh();
    // The chart as the area would show it at `size`, recorded and painted
    // apart from what the area shows.
    QImage Picture(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DrawFunction m_draw;
    mutable std::optional<ChartDrawing> m_drawing;
    mutable QImage m_painted;  // the drawing painted on the area's background
};

// The rows of a drawn view's list: `cell(row, column)` gives each text.
class DataListModel : public QAbstractTableModel {
public:
    using CellFunction = std::function<QString(int row, int column)>;
    DataListModel(QStringList captions, int rows, CellFunction cell, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_captions;
    int m_rows;
    CellFunction m_cell;
};

// A list control in report style (control 1071) for a drawn view.
QTreeView* NewDataList();
// Shows `rows` lines of `captions.size()` columns in the list, each column
// the list's width divided by the number of columns, left-aligned.
void FillDataList(QTreeView* list, const QStringList& captions, int rows, DataListModel::CellFunction cell);
// The text of a list line's column, as shown.
QString DataListText(const QTreeView* list, int row, int column);

}  // namespace orbinal::views
