#include "main/views/ChartDrawing.h"

#include "platform/forms/FormsRuntime.h"
#include "platform/text/AsciiText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTextOption>
#include <QTreeView>

#include <climits>
#include <cmath>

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

double LogicalMapping::YScale() const {
    return window.height() == 0 ? 0.0 : std::abs(double(viewport.height()) / double(window.height()));
}

void ChartDrawing::SetPen(QColor color, int width, Qt::PenStyle style) {
    m_pen = color;
    m_penWidth = width;
    m_penStyle = style;
}

DrawOp ChartDrawing::Op(DrawOp::Kind kind, std::vector<QPoint> points) const {
    DrawOp op{kind, std::move(points)};
    op.pen = m_pen;
    op.penStyle = m_penStyle;
    op.penWidth = m_penWidth;
    op.brush = m_brush;
    op.font = m_font;
    op.textColor = m_textColor;
    op.centred = m_centred;
    op.opaque = m_opaque;
    return op;
}

void ChartDrawing::FrameDevice(int left, int top, int right, int bottom) {
    DrawOp op{DrawOp::Frame, {QPoint(left, top), QPoint(right, bottom)}};
    op.brush = QColor(Qt::white);
    m_ops.push_back(std::move(op));
}

void ChartDrawing::Line(QPoint from, QPoint to) {
    m_ops.push_back(Op(DrawOp::Line, {from, to}));
}

void ChartDrawing::Ellipse(QPoint corner1, QPoint corner2) {
    m_ops.push_back(Op(DrawOp::Ellipse, {corner1, corner2}));
}

void ChartDrawing::Polygon(std::vector<QPoint> points) {
    m_ops.push_back(Op(DrawOp::Polygon, std::move(points)));
}

void ChartDrawing::Text(QPoint at, const QString& text) {
    DrawOp op = Op(DrawOp::Text, {at});
    op.text = text;
    m_ops.push_back(std::move(op));
}

void ChartDrawing::TextBox(QPoint topLeft, QPoint bottomRight, const QString& text) {
    DrawOp op = Op(DrawOp::TextBox, {topLeft, bottomRight});
    op.text = text;
    m_ops.push_back(std::move(op));
}

std::vector<const DrawOp*> ChartDrawing::OpsOf(DrawOp::Kind kind) const {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : m_ops)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

namespace {

QPen PenOf(const DrawOp& op, const LogicalMapping& m) {
    // Width 0 and widths below a pixel are the one-pixel pen.
    const double xScale = m.window.width() ? std::abs(double(m.viewport.width()) / m.window.width()) : 0.0;
    const double width = std::round(op.penWidth * xScale);
    QPen pen(op.pen, width < 1.0 ? 0.0 : width, op.penStyle == Qt::DotLine ? Qt::DotLine : Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}

QFont FontOf(const DrawOp& op, const LogicalMapping& m, const QFont& plainFont) {
    if (op.font.face.isEmpty()) return plainFont;
    QFont font;
    if (op.font.face == QLatin1String("Arial"))
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("NanumGothic")});
    else
        font = velt::forms::vbFont(op.font.face.toStdString(), 9);
    font.setStyleHint(QFont::SansSerif);
    // The height is the character cell's: the em is a little smaller.
    font.setPixelSize(std::max(1, int(std::lround(op.font.height * m.YScale() * 0.85))));
    font.setBold(op.font.bold);
    return font;
}

QRect DeviceBox(const LogicalMapping& m, QPoint a, QPoint b) {
    return QRect(m.ToDevice(a), m.ToDevice(b)).normalized();
}

}  // namespace

void PaintChart(QPainter& painter, const ChartDrawing& drawing, const QFont& plainFont) {
    const LogicalMapping& m = drawing.Mapping();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawOp& op : drawing.Ops()) {
        painter.setPen(PenOf(op, m));
        painter.setBrush(op.brush ? QBrush(*op.brush) : QBrush(Qt::NoBrush));
        switch (op.kind) {
        case DrawOp::Frame: {
            // Outline and fill from (left, top) up to, not including, (right, bottom).
            const QPoint a = op.points[0], b = op.points[1];
            painter.fillRect(QRect(a, QPoint(b.x() - 1, b.y() - 1)), Qt::white);
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1));
            break;
        }
        case DrawOp::Line:
            painter.drawLine(m.ToDevice(op.points[0]), m.ToDevice(op.points[1]));
            break;
        case DrawOp::Ellipse: {
            const QRect box = DeviceBox(m, op.points[0], op.points[1]);
            if (box.width() > 0 || box.height() > 0) painter.drawEllipse(box);
            break;
        }
        case DrawOp::Polygon: {
            QPolygon polygon;
            for (const QPoint& p : op.points) polygon << m.ToDevice(p);
            painter.drawPolygon(polygon);
            break;
        }
        case DrawOp::Text:
        case DrawOp::TextBox: {
            painter.setFont(FontOf(op, m, plainFont));
            painter.setPen(op.textColor);
            if (op.kind == DrawOp::TextBox) {
                const QRect box = DeviceBox(m, op.points[0], op.points[1]);
                QTextOption option(Qt::AlignLeft | Qt::AlignTop);
                option.setWrapMode(QTextOption::WrapAnywhere);
                painter.drawText(QRectF(box), op.text, option);
                break;
            }
            const QPoint at = m.ToDevice(op.points[0]);
            const QFontMetrics metrics(painter.font());
            const int width = metrics.horizontalAdvance(op.text);
            const QRect box(op.centred ? at.x() - width / 2 : at.x(), at.y(), width, metrics.height());
            if (op.opaque) painter.fillRect(box, Qt::white);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, op.text);
            break;
        }
        }
    }
    painter.restore();
}

ChartAreaWidget::ChartAreaWidget(DrawFunction draw, QWidget* parent) : QWidget(parent), m_draw(std::move(draw)) {
    setAutoFillBackground(true);
}

ChartDrawing ChartAreaWidget::Drawing() const {
    ChartDrawing drawing(size());
    if (m_draw) m_draw(drawing);
    return drawing;
}

void ChartAreaWidget::paintEvent(QPaintEvent*) {
    const ChartDrawing drawing = Drawing();
    QPainter painter(this);
    PaintChart(painter, drawing, font());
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

QTreeView* NewDataList() {
    auto* list = new QTreeView;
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
