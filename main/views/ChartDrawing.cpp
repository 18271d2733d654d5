#include "main/views/ChartDrawing.h"

#include "platform/forms/FormsRuntime.h"
#include "platform/text/AsciiText.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QResizeEvent>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace orbinal::views {

int TruncToInt(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    if (t >= double(INT_MAX)) return INT_MAX;
    if (t <= double(INT_MIN)) return INT_MIN;
    return int(t);
}

int LeadingInt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return velt::text::parseLeadingInt(std::string_view(bytes.constData(), size_t(bytes.size())));
}

namespace {

// a * b / c rounded to the nearest, as the mapping of a device context does.
int MulDiv(long long a, long long b, long long c) {
    if (c == 0) return 0;
    const double v = double(a) * double(b) / double(c);
    return TruncToInt(std::round(v));
}

}  // namespace

QPoint LogicalMapping::ToDevice(QPoint logical) const {
    return {origin.x() + MulDiv(logical.x(), viewport.width(), window.width()),
            origin.y() + MulDiv(logical.y(), viewport.height(), window.height())};
}

int LogicalMapping::ToLogicalX(int deviceX) const {
    return MulDiv(deviceX - origin.x(), window.width(), viewport.width());
}

int LogicalMapping::ToLogicalY(int deviceY) const {
    return MulDiv(deviceY - origin.y(), window.height(), viewport.height());
}

double LogicalMapping::YScale() const {
    return window.height() == 0 ? 0.0 : std::abs(double(viewport.height()) / double(window.height()));
}

DrawTools& ChartDrawing::ChangeTools() {
    m_toolsChanged = true;
    return m_current;
}

void ChartDrawing::SetPen(QColor color, int width, Qt::PenStyle style) {
    DrawTools& t = ChangeTools();
    t.pen = color;
    t.penWidth = width;
    t.penStyle = style;
}

void ChartDrawing::SetBrush(std::optional<QColor> brush) {
    ChangeTools().brush = brush;
}

void ChartDrawing::SetFont(ChartFont font) {
    ChangeTools().font = std::move(font);
}

void ChartDrawing::SetTextColor(QColor color) {
    ChangeTools().textColor = color;
}

void ChartDrawing::SetTextCentred(bool centred) {
    ChangeTools().centred = centred;
}

void ChartDrawing::SetTextOpaque(bool opaque) {
    ChangeTools().opaque = opaque;
}

void ChartDrawing::Add(DrawOp::Kind kind, const QPoint* points, size_t count, const QString* text) {
    if (m_toolsChanged) {
        // A run of steps with the same tools shares one entry.
        if (m_tools.empty() || !(m_tools.back() == m_current)) m_tools.push_back(m_current);
        m_toolsChanged = false;
    }
    Step step{kind, std::uint32_t(m_tools.size() - 1), std::uint32_t(m_points.size()), std::uint32_t(count), -1};
    m_points.insert(m_points.end(), points, points + count);
    if (text) {
        step.text = std::int32_t(m_texts.size());
        m_texts.push_back(*text);
    }
    m_steps.push_back(step);
    m_opsMade = false;
}

void ChartDrawing::FrameDevice(int left, int top, int right, int bottom) {
    // The frame keeps its own tools: a black outline around white.
    DrawTools frame;
    frame.brush = QColor(Qt::white);
    m_tools.push_back(frame);
    m_toolsChanged = false;
    const QPoint corners[] = {QPoint(left, top), QPoint(right, bottom)};
    Add(DrawOp::Frame, corners, 2);
    m_toolsChanged = true;  // the next step takes the current tools again
}

void ChartDrawing::Line(QPoint from, QPoint to) {
    const QPoint points[] = {from, to};
    Add(DrawOp::Line, points, 2);
}

void ChartDrawing::Ellipse(QPoint corner1, QPoint corner2) {
    const QPoint points[] = {corner1, corner2};
    Add(DrawOp::Ellipse, points, 2);
}

void ChartDrawing::Polygon(std::initializer_list<QPoint> points) {
    Add(DrawOp::Polygon, points.begin(), points.size());
}

void ChartDrawing::Polygon(const std::vector<QPoint>& points) {
    Add(DrawOp::Polygon, points.data(), points.size());
}

void ChartDrawing::Text(QPoint at, const QString& text) {
    Add(DrawOp::Text, &at, 1, &text);
}

void ChartDrawing::TextUp(QPoint topLeft, QPoint bottomRight, const QString& text) {
    const QPoint points[] = {topLeft, bottomRight};
    Add(DrawOp::TextUp, points, 2, &text);
}

const std::vector<DrawOp>& ChartDrawing::Ops() const {
    if (m_opsMade) return m_ops;
    m_ops.clear();
    m_ops.reserve(m_steps.size());
    for (const Step& step : m_steps) {
        const DrawTools& t = m_tools[step.tools];
        DrawOp op{};
        op.kind = step.kind;
        op.points.assign(m_points.begin() + step.firstPoint, m_points.begin() + step.firstPoint + step.pointCount);
        if (step.text >= 0) op.text = m_texts[size_t(step.text)];
        op.pen = t.pen;
        op.penStyle = t.penStyle;
        op.penWidth = t.penWidth;
        op.brush = t.brush;
        op.font = t.font;
        op.textColor = t.textColor;
        op.centred = t.centred;
        op.opaque = t.opaque;
        m_ops.push_back(std::move(op));
    }
    m_opsMade = true;
    return m_ops;
}

std::vector<const DrawOp*> ChartDrawing::OpsOf(DrawOp::Kind kind) const {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : Ops())
        if (op.kind == kind) out.push_back(&op);
    return out;
}

namespace {

QPen PenOf(const DrawTools& t, const LogicalMapping& m) {
    // Width 0 and widths below a pixel are the one-pixel pen.
    const double xScale = m.window.width() ? std::abs(double(m.viewport.width()) / m.window.width()) : 0.0;
    const double width = std::round(t.penWidth * xScale);
    QPen pen(t.pen, width < 1.0 ? 0.0 : width, t.penStyle == Qt::DotLine ? Qt::DotLine : Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}

QFont FontOf(const DrawTools& t, const LogicalMapping& m, const QFont& plainFont) {
    if (t.font.face.isEmpty()) return plainFont;
    QFont font;
    if (t.font.face == QLatin1String("Arial"))
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("NanumGothic")});
    else
        font = velt::forms::vbFont(t.font.face.toStdString(), 9);
    font.setStyleHint(QFont::SansSerif);
    // The height is the character cell's: the em is a little smaller.
    font.setPixelSize(std::max(1, int(std::lround(t.font.height * m.YScale() * 0.85))));
    font.setBold(t.font.bold);
    return font;
}

QRect DeviceBox(const LogicalMapping& m, QPoint a, QPoint b) {
    return QRect(m.ToDevice(a), m.ToDevice(b)).normalized();
}

// The painter's tools are set only when a step needs others than the last
// step's: shapes take the pen and brush of their tools, texts the font and
// text colour.
class ToolState {
public:
    ToolState(QPainter& painter, const ChartDrawing& drawing, const QFont& plainFont)
        : m_painter(painter), m_drawing(drawing), m_plainFont(plainFont), m_fonts(drawing.Tools().size()) {}

    void ForShape(std::uint32_t tools) {
        if (m_set == Set::Shape && m_tools == tools) return;
        const DrawTools& t = m_drawing.Tools()[tools];
        m_painter.setPen(PenOf(t, m_drawing.Mapping()));
        m_painter.setBrush(t.brush ? QBrush(*t.brush) : QBrush(Qt::NoBrush));
        m_set = Set::Shape;
        m_tools = tools;
    }
    // The metrics of the text's font.
    const QFontMetrics& ForText(std::uint32_t tools) {
        std::optional<TextFont>& font = m_fonts[tools];
        if (m_set != Set::Text || m_tools != tools) {
            if (!font) {
                m_painter.setFont(FontOf(m_drawing.Tools()[tools], m_drawing.Mapping(), m_plainFont));
                // The painter's font is the one resolved for its device.
                font.emplace(TextFont{m_painter.font(), QFontMetrics(m_painter.font())});
            } else {
                m_painter.setFont(font->font);
            }
            m_painter.setPen(m_drawing.Tools()[tools].textColor);
            m_set = Set::Text;
            m_tools = tools;
        }
        return font->metrics;
    }
    // Another step set the painter's tools itself.
    void Forget() { m_set = Set::None; }

private:
    struct TextFont {
        QFont font;
        QFontMetrics metrics;
    };
    enum class Set { None, Shape, Text };

    QPainter& m_painter;
    const ChartDrawing& m_drawing;
    const QFont& m_plainFont;
    std::vector<std::optional<TextFont>> m_fonts;  // by tools, made on first use
    Set m_set = Set::None;
    std::uint32_t m_tools = 0;
};

}  // namespace

QRect EllipseBox(const LogicalMapping& m, QPoint a, QPoint b) {
    QRect box = QRect(m.ToDevice(a), m.ToDevice(b)).normalized();
    if (std::abs(a.x() - b.x()) != std::abs(a.y() - b.y()) || box.width() == box.height()) return box;
    const QPoint centre = box.center();
    const int side = std::min(box.width(), box.height());
    box.setSize(QSize(side, side));
    box.moveCenter(centre);
    return box;
}

QFontMetrics ChartDrawing::TextMetrics(const ChartFont& font) const {
    DrawTools tools;
    tools.font = font;
    return QFontMetrics(FontOf(tools, m_mapping, m_plainFont));
}

namespace {

// A shape as it lands on the device: its kind, its tools and up to four
// device points (a polygon of more points is never looked up).
struct DeviceShape {
    std::uint32_t kind = 0;
    std::uint32_t tools = 0;
    std::uint32_t count = 0;
    std::array<int, 8> xy{};
    bool operator==(const DeviceShape&) const = default;
};

struct DeviceShapeHash {
    size_t operator()(const DeviceShape& s) const {
        size_t h = (size_t(s.kind) << 40) ^ (size_t(s.tools) << 8) ^ s.count;
        for (std::uint32_t i = 0; i < 2 * s.count; ++i) h = h * 0x9E3779B97F4A7C15ull ^ size_t(std::uint32_t(s.xy[i]));
        return h;
    }
};

bool IsOpaque(const QColor& color) {
    return color.alpha() == 255;
}

// The steps whose pixels a later step paints again exactly: a line,
// ellipse or polygon whose pen (and brush) are opaque sets the same pixels
// to the same colours wherever in the drawing it is painted, as nothing is
// antialiased or blended, so of several equal ones on the device only the
// last shows. An entry map of thousands of items puts many lines on one
// device row and the circles of one year on one spot again and again.
// Texts are blended into what lies below and are always painted.
std::vector<bool> SupersededSteps(const ChartDrawing& drawing) {
    const LogicalMapping& m = drawing.Mapping();
    const std::vector<ChartDrawing::Step>& steps = drawing.Steps();
    std::vector<bool> superseded(steps.size(), false);
    std::unordered_set<DeviceShape, DeviceShapeHash> later;
    for (size_t s = steps.size(); s-- > 0;) {
        const ChartDrawing::Step& step = steps[s];
        if (step.kind != DrawOp::Line && step.kind != DrawOp::Ellipse && step.kind != DrawOp::Polygon) continue;
        if (step.pointCount > 4) continue;
        const DrawTools& t = drawing.Tools()[step.tools];
        if (!IsOpaque(t.pen) || (step.kind != DrawOp::Line && t.brush && !IsOpaque(*t.brush))) continue;
        DeviceShape shape;
        shape.kind = step.kind;
        shape.tools = step.tools;
        shape.count = step.pointCount;
        const QPoint* p = drawing.Points().data() + step.firstPoint;
        for (std::uint32_t i = 0; i < step.pointCount; ++i) {
            const QPoint d = m.ToDevice(p[i]);
            shape.xy[2 * i] = d.x();
            shape.xy[2 * i + 1] = d.y();
        }
        if (step.kind == DrawOp::Ellipse) {
            // The box is what is painted, whichever corners span it.
            const QRect box = EllipseBox(m, p[0], p[1]);
            shape.xy = {box.left(), box.top(), box.right(), box.bottom()};
        }
        if (!later.insert(shape).second) superseded[s] = true;
    }
    return superseded;
}

}  // namespace

void PaintChart(QPainter& painter, const ChartDrawing& drawing, const QFont& plainFont) {
    const LogicalMapping& m = drawing.Mapping();
    const std::vector<QPoint>& points = drawing.Points();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    ToolState tools(painter, drawing, plainFont);
    const std::vector<ChartDrawing::Step>& steps = drawing.Steps();
    const std::vector<bool> superseded = SupersededSteps(drawing);
    // The steps painted, in drawing order.
    std::vector<std::uint32_t> painted;
    painted.reserve(steps.size());
    for (size_t s = 0; s < steps.size(); ++s)
        if (!superseded[s]) painted.push_back(std::uint32_t(s));
    std::vector<QPoint> polygon;
    std::vector<QLine> lines;
    for (size_t i = 0; i < painted.size(); ++i) {
        const ChartDrawing::Step& step = steps[painted[i]];
        const QPoint* p = points.data() + step.firstPoint;
        switch (step.kind) {
        case DrawOp::Frame: {
            // Outline and fill from (left, top) up to, not including, (right, bottom).
            const QPoint a = p[0], b = p[1];
            painter.fillRect(QRect(a, QPoint(b.x() - 1, b.y() - 1)), Qt::white);
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1));
            tools.Forget();
            break;
        }
        case DrawOp::Line:
            tools.ForShape(step.tools);
            if (drawing.Tools()[step.tools].penStyle == Qt::DotLine) {
                // A dotted line starts its dots afresh.
                painter.drawLine(m.ToDevice(p[0]), m.ToDevice(p[1]));
                break;
            }
            // A run of solid lines of one pen goes to the painter at once.
            lines.clear();
            for (;;) {
                const QPoint* q = points.data() + steps[painted[i]].firstPoint;
                lines.emplace_back(m.ToDevice(q[0]), m.ToDevice(q[1]));
                if (i + 1 >= painted.size() || steps[painted[i + 1]].kind != DrawOp::Line ||
                    steps[painted[i + 1]].tools != step.tools)
                    break;
                ++i;
            }
            painter.drawLines(lines.data(), int(lines.size()));
            break;
        case DrawOp::Ellipse: {
            tools.ForShape(step.tools);
            // An ellipse in an empty box is not painted: a disc of count 0
            // left a dot of the pen in every empty cell of a matrix.
            if (m.ToDevice(p[0]) != m.ToDevice(p[1])) painter.drawEllipse(EllipseBox(m, p[0], p[1]));
            break;
        }
        case DrawOp::Polygon:
            tools.ForShape(step.tools);
            polygon.resize(step.pointCount);
            for (std::uint32_t i = 0; i < step.pointCount; ++i) polygon[i] = m.ToDevice(p[i]);
            painter.drawPolygon(polygon.data(), int(polygon.size()));
            break;
        case DrawOp::Text:
        case DrawOp::TextUp: {
            const QFontMetrics& metrics = tools.ForText(step.tools);
            const QString& text = drawing.Texts()[size_t(step.text)];
            if (step.kind == DrawOp::TextUp) {
                // Kept inside the area: a box left of the axis, sized in
                // logical units, grows past the area's edge when the area
                // is wider than its form, while the room there stays.
                QRect box = DeviceBox(m, p[0], p[1]);
                box.setLeft(std::max(box.left(), 0));
                box.setRight(std::min(box.right(), drawing.Size().width() - 1));
                const QString shown = metrics.elidedText(text, Qt::ElideRight, box.height());
                painter.save();
                painter.translate(QRectF(box).center());
                painter.rotate(-90);
                painter.drawText(QRectF(-box.height() / 2.0, -box.width() / 2.0, box.height(), box.width()),
                                 Qt::AlignCenter | Qt::TextDontClip, shown);
                painter.restore();
                break;
            }
            const DrawTools& t = drawing.Tools()[step.tools];
            const QPoint at = m.ToDevice(p[0]);
            // Left-aligned text needs no width; a centred or opaque one does.
            const int width = t.centred || t.opaque ? metrics.horizontalAdvance(text) : 0;
            const QRect box(t.centred ? at.x() - width / 2 : at.x(), at.y(), width, metrics.height());
            if (t.opaque) painter.fillRect(box, Qt::white);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
            break;
        }
        }
    }
    painter.restore();
}

SideHeads FitSideHeads(const QFontMetrics& font, const std::vector<QString>& heads, const std::vector<int>& deviceY,
                       int width, int least) {
    SideHeads out;
    const size_t n = std::min(heads.size(), deviceY.size());
    out.margin = least;
    out.column.assign(n, -1);
    out.text.assign(n, QString());
    if (n == 0) return out;
    const int line = font.height();
    const int pad = 6;
    // The least distance between two lines.
    std::vector<int> ys(deviceY.begin(), deviceY.begin() + std::ptrdiff_t(n));
    std::sort(ys.begin(), ys.end());
    int gap = INT_MAX;
    for (size_t i = 1; i < n; ++i) gap = std::min(gap, ys[i] - ys[i - 1]);
    const int need = gap >= line ? 1 : int((line + std::max(gap, 1) - 1) / std::max(gap, 1));
    int widest = 0;
    for (size_t i = 0; i < n; ++i) widest = std::max(widest, font.horizontalAdvance(heads[i]));
    const int leastColumn = font.horizontalAdvance(QStringLiteral("가나다")) + pad;
    const int most = std::max(least, width / 3);
    // One column widens the room up to a fifth of the area for long heads,
    // staggered ones up to a third.
    int columns = need;
    int columnWidth = std::max(least - 6, std::min(widest + pad, std::max(least, width / 5) - 6));
    if (columns > 1) {
        columnWidth = std::min(widest + pad, (most - 6) / columns);
        if (columnWidth < leastColumn) {
            columns = std::max(1, (most - 6) / leastColumn);
            columnWidth = std::min(widest + pad, (most - 6) / columns);
        }
        columnWidth = std::max(columnWidth, (least - 6) / columns);
    }
    out.columnWidth = columnWidth;
    out.margin = std::max(least, columns * columnWidth + 6);  // 3 pixels either side
    if (columns >= need) {
        // Every head: the first next to the axis, each next one a column
        // further left, in the order of the lines from the top.
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return deviceY[a] < deviceY[b]; });
        for (size_t k = 0; k < n; ++k) out.column[order[k]] = int(k % size_t(columns));
    } else {
        // By rank: each head takes the first column where no head written
        // stands within a line of it; the first that finds none ends them.
        for (size_t i = 0; i < n; ++i) {
            int found = -1;
            for (int c = 0; c < columns && found < 0; ++c) {
                bool free = true;
                for (size_t k = 0; k < i && free; ++k)
                    free = !(out.column[k] == c && std::abs(deviceY[k] - deviceY[i]) < line);
                if (free) found = c;
            }
            if (found < 0) break;
            out.column[i] = found;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (out.column[i] >= 0)
            out.text[i] = font.horizontalAdvance(heads[i]) <= columnWidth - pad
                              ? heads[i]
                              : font.elidedText(heads[i], Qt::ElideRight, columnWidth - pad);
    return out;
}

ChartAreaWidget::ChartAreaWidget(DrawFunction draw, QWidget* parent) : QWidget(parent), m_draw(std::move(draw)) {
    setAutoFillBackground(true);
}

const ChartDrawing& ChartAreaWidget::Drawing() const {
    // Recorded for the area's size: a resized area records afresh.
    if (!m_drawing || m_drawing->Size() != size()) {
        m_painted = QImage();
        m_drawing.emplace(size(), font());
        if (m_draw) m_draw(*m_drawing);
    }
    return *m_drawing;
}

void ChartAreaWidget::Refresh() {
    m_drawing.reset();
    m_painted = QImage();
    update();
}

QImage ChartAreaWidget::Picture(QSize size) const {
    ChartDrawing drawing(size, font());
    if (m_draw) m_draw(drawing);
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size), palette().brush(backgroundRole()));
    PaintChart(painter, drawing, font());
    return picture;
}

void ChartAreaWidget::changeEvent(QEvent* event) {
    // The plain texts take the area's font; the margin its background.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) Refresh();
    QWidget::changeEvent(event);
}

void ChartAreaWidget::paintEvent(QPaintEvent*) {
    const ChartDrawing& drawing = Drawing();
    const qreal ratio = devicePixelRatioF();
    if (m_painted.isNull() || m_painted.devicePixelRatio() != ratio) {
        // Painted once on the area's own background, as the widget would be.
        m_painted = QImage(size() * ratio, QImage::Format_RGB32);
        m_painted.setDevicePixelRatio(ratio);
        QPainter painter(&m_painted);
        painter.fillRect(rect(), palette().brush(backgroundRole()));
        PaintChart(painter, drawing, font());
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_painted);
}

DataListModel::DataListModel(QStringList captions, int rows, CellFunction cell, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)), m_rows(std::max(0, rows)), m_cell(std::move(cell)) {}

int DataListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DataListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant DataListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows) return {};
    return m_cell(index.row(), index.column());
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_captions.size())
        return {};
    return m_captions[section];
}

namespace {

// The list keeps its columns sharing its width as the window widens it.
class DataListView : public QTreeView {
protected:
    // The list's own resizing (resizeEvent sees only its viewport's).
    bool event(QEvent* event) override {
        const bool done = QTreeView::event(event);
        if (event->type() == QEvent::Resize && model()) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            const int columns = model()->columnCount();
            if (columns > 0 && resize->size().width() != resize->oldSize().width())
                for (int c = 0; c < columns; ++c) setColumnWidth(c, width() / columns);
        }
        return done;
    }
};

}  // namespace

QTreeView* NewDataList() {
    auto* list = new DataListView;
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);  // long lists stay quick
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return list;
}

void FillDataList(QTreeView* list, const QStringList& captions, int rows, DataListModel::CellFunction cell) {
    QAbstractItemModel* old = list->model();
    list->setModel(new DataListModel(captions, rows, std::move(cell), list));
    if (old && old->parent() == list) delete old;
    const int width = captions.isEmpty() ? 0 : list->width() / int(captions.size());
    for (int c = 0; c < captions.size(); ++c) list->setColumnWidth(c, width);
}

QString DataListText(const QTreeView* list, int row, int column) {
    const QAbstractItemModel* model = list->model();
    return model ? model->index(row, column).data().toString() : QString();
}

}  // namespace orbinal::views
