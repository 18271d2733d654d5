/*
 * Shows a table of cells in a scroll area and turns mouse and key input into a current cell, a
 * selection and signals. Texts, sizes, alignment and merging live in m_model; the setters change
 * it, then recompute the scroll ranges where counts or sizes changed, and ask for a repaint. The
 * scroll bars count rows and columns instead of pixels: a bar's value is the offset of the first
 * one shown behind the fixed ones, and painting, hit testing and cell positions start from it. The
 * current cell (m_row, m_col) is the anchor of the selection and (m_rowSel, m_colSel) its free
 * end. Input handlers that can run a program's signal handlers go through guarded(), so that an
 * exception is reported and does not pass into Qt.
 */
#include "platform/grid/FlexGrid.h"

#include "platform/forms/Twips.h"
#include "platform/forms/VbKeys.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>

namespace velt::grid {
using velt::forms::pixelsToTwips;
using velt::forms::twipsToPixels;
using velt::forms::vbKeyCode;
using velt::forms::vbMouseButton;
using velt::forms::vbShiftState;

namespace {

constexpr int kTextMarginPx = 3;  // blank between a cell's edge and its text

// Where a cell's text is drawn inside the cell's rectangle.
QRect textRoom(const QRect& cell) {
    // The right and bottom sides give up one pixel more than the left and top, for the grid line
    // drawn there. A cell of 100 by 20 pixels leaves 93 by 17 for its text.
    return cell.adjusted(kTextMarginPx, 1, -kTextMarginPx - 1, -2);
}

// A text as one line shows it: line breaks and tabs as blanks.
QString asOneLine(QString text) {
    // Each character is replaced one for one, so the length stays the same and a CR LF pair
    // becomes two blanks.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    return text;
}

// The length is passed on because a string_view need not end in a zero.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toUtf8(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A text that General alignment puts on the right.
bool readsAsNumber(const QString& text) {
    // Blanks around the number are allowed and the C locale decides, whatever the user's settings:
    // "12.5" goes right, "1234,56" stays left. An empty text is no number.
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    QLocale::c().toDouble(t, &ok);
    return ok;
}

Qt::Alignment qtAlignment(int alignment, const QString& text) {
    if (alignment == flexAlignGeneral) return Qt::AlignVCenter | (readsAsNumber(text) ? Qt::AlignRight : Qt::AlignLeft);
    Qt::Alignment h = Qt::AlignLeft;
    // Values outside the centre and right groups, unknown ones included, stay on the left.
    if (alignment >= flexAlignCenterTop && alignment <= flexAlignCenterBottom)
        h = Qt::AlignHCenter;
    else if (alignment >= flexAlignRightTop && alignment <= flexAlignRightBottom)
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    // The vertical place is the remainder of a division by three: 3 gives 0 for top, 4 gives 1 for
    // the middle and 5 gives 2 for bottom.
    switch (alignment % 3) {
        case 0:
            v = Qt::AlignTop;
            break;
        case 2:
            v = Qt::AlignBottom;
            break;
        default:
            break;
    }
    return h | v;
}

// One row or column as paintEvent() lays it out: its index in the model, and its start and size in
// viewport pixels along its axis.
struct Band {
    int index;
    int pos;
    int size;
};

void logHandlerError(const std::string& what) {
    qWarning("grid: an event handler failed: %s", what.c_str());
}

// One reporter serves all grids. It is created at first use, so it does not depend on the order in
// which static objects are set up.
HandlerErrorReporter& handlerErrorReporter() {
    static HandlerErrorReporter reporter = logHandlerError;
    return reporter;
}

}  // namespace

void setHandlerErrorReporter(HandlerErrorReporter reporter) {
    // An empty reporter brings the log back, so the stored one can be called without a test in
    // guarded().
    handlerErrorReporter() = reporter ? std::move(reporter) : HandlerErrorReporter(logHandlerError);
}

// Runs work that may call a program's handlers from inside a Qt event, where an exception must not
// travel on through Qt's own code. The function is noexcept, so a reporter that throws ends the
// program.
template <class F>
void FlexGrid::guarded(F&& work) noexcept {
    try {
        work();
    } catch (const std::exception& e) {
        handlerErrorReporter()(e.what());
    } catch (...) {
        handlerErrorReporter()("unknown exception");
    }
}

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves are wanted without a button held too, to keep m_mouseRow and m_mouseCol up to date.
    viewport()->setMouseTracking(true);
    // Qt then leaves out clearing the background, which obliges paintEvent() to fill the whole
    // viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // A step of 1 is one row or one column, since the bars do not count pixels.
        bar->setSingleStep(1);
        bar->setTracking(m_scrollTrack);
    }
    setScrollBars(flexScrollBarBoth);
    relayout();
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- layout

void FlexGrid::setRows(int rows) {
    // The order matters: keepCurrentInside() comes last because it may emit signals, and their
    // handlers should meet a grid whose scroll ranges already fit the new count. setCols() and
    // setRowSource() keep the same order.
    m_model.setRows(rows);
    relayout();
    requestRepaint();
    keepCurrentInside();
}

void FlexGrid::setCols(int cols) {
    m_model.setCols(cols);
    relayout();
    requestRepaint();
    keepCurrentInside();
}

void FlexGrid::setFixedRows(int n) {
    m_model.setFixedRows(n);
    relayout();
    requestRepaint();
    // A current cell that became a heading moves to the first data row.
    const int fixedRows = m_model.fixedRows();
    // When the fixed rows leave no data row there is nowhere to move to, and the current cell
    // stays.
    if (m_row < fixedRows && fixedRows < Rows()) moveCurrent(fixedRows, m_col, fixedRows, m_col);
}

void FlexGrid::setFixedCols(int n) {
    m_model.setFixedCols(n);
    relayout();
    requestRepaint();
    // The same rule for columns: the current cell leaves a column that became a heading, provided
    // a data column exists.
    const int fixedCols = m_model.fixedCols();
    if (m_col < fixedCols && fixedCols < Cols()) moveCurrent(m_row, fixedCols, m_row, fixedCols);
}

void FlexGrid::setColWidth(int col, int twips) {
    m_model.setColWidth(col, twips);
    relayout();
    requestRepaint();
}

void FlexGrid::setRowHeight(int row, int twips) {
    m_model.setRowHeight(row, twips);
    relayout();
    requestRepaint();
}

void FlexGrid::setColAlignment(int col, int alignment) {
    m_model.setColAlignment(col, alignment);
    requestRepaint();
}

int FlexGrid::CellAlignment() const {
    return m_model.cellAlignment(m_row, m_col);
}

void FlexGrid::setCellAlignment(int alignment) {
    m_model.setCellAlignment(m_row, m_col, alignment);
    requestRepaint();
}

int FlexGrid::textWidthTwips(const QString& text) const {
    const QFontMetrics metrics(font());
    // Adds both margins and two pixels, one more than textRoom() takes away. A text of 40 pixels
    // asks for 48, and textRoom() leaves 41 of them, so a column fitted this way shows its text
    // uncut.
    return pixelsToTwips(metrics.horizontalAdvance(text) + 2 * kTextMarginPx + 2);
}

// Returns the text itself, line breaks included, when it fits as one line. viewportEvent() relies
// on this: it compares the result with the text to learn whether something was cut.
QString FlexGrid::fittedText(const QString& text, int width) const {
    const QFontMetrics metrics(font());
    const QString line = asOneLine(text);
    if (metrics.horizontalAdvance(line) <= width) return text;
    // Cut after a whole character (grapheme), never through a glyph.
    return metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
}

// The block of cells drawn as one with this cell; without merging, the cell alone.
CellRange FlexGrid::drawnRange(int row, int col) const {
    if (m_model.mergeCells() != flexMergeNever) return m_model.mergedRange(row, col);
    return CellRange{row, col, row, col};
}

std::string FlexGrid::DrawnText(int row, int col) const {
    // The text is that of the block's first cell, cut to the width of all its columns together, as
    // paintEvent() does it. The height has no part in the cutting, so that of the first row will
    // do.
    if (!m_model.isValidCell(row, col)) throw std::out_of_range("grid: cell outside the grid");
    const CellRange range = drawnRange(row, col);
    int width = 0;
    for (int c = range.col1; c <= range.col2; ++c) width += colPx(c);
    const QString text = m_model.shownText(range.row1, range.col1);
    return fittedText(text, textRoom(QRect(0, 0, width, rowPx(range.row1))).width()).toStdString();
}

bool FlexGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    // A cut text is shown whole under the pointer.
    auto* help = static_cast<QHelpEvent*>(event);
    // Both lookups give -1 beside the cells, which ends in hiding a tip that may still show from
    // another cell.
    const int row = rowAt(help->pos().y());
    const int col = colAt(help->pos().x());
    if (row < 0 || col < 0 || !m_model.isValidCell(row, col)) {
        QToolTip::hideText();
        return true;
    }
    const CellRange range = drawnRange(row, col);
    const QString text = m_model.shownText(range.row1, range.col1);
    const QRect cell = rangeRectPx(range);
    if (text.isEmpty() || fittedText(text, textRoom(cell).width()) == text) {
        QToolTip::hideText();
        return true;
    }
    // The cell's rectangle goes along so that Qt takes the tip away once the pointer leaves the
    // cell.
    QToolTip::showText(help->globalPos(), text, viewport(), cell);
    return true;
}

int FlexGrid::TextWidth(const std::string& text) const {
    return textWidthTwips(fromUtf8(text));
}

void FlexGrid::setFormatString(const std::string& format) {
    m_formatString = format;
    // The format can hold a column part, a row part or both. The column part is applied first,
    // because the row part may then widen column 0 and must not overwrite the corner text.
    const ParsedFormat parsed = GridModel::parseFormatString(fromUtf8(format));
    auto fitTwips = [&](const QString& text) { return textWidthTwips(text); };

    if (!parsed.columns.empty()) {
        m_model.setCols(static_cast<int>(parsed.columns.size()));
        // The heading texts go into row 0, so that row has to exist.
        if (m_model.rows() == 0) m_model.setRows(1);
        for (std::size_t i = 0; i < parsed.columns.size(); ++i) {
            const int c = static_cast<int>(i);
            const ParsedFormat::Column& column = parsed.columns[i];
            m_model.setText(0, c, column.text);
            // A negative alignment means that the format gave none; the column then keeps what it
            // had.
            if (column.alignment >= 0) {
                m_model.setColAlignment(c, column.alignment);
                m_model.setFixedAlignment(c, column.alignment);
            }
            m_model.setColWidth(c, fitTwips(column.text));
        }
    }
    if (parsed.hasRowPart) {
        m_model.setRows(std::max<int>(1, static_cast<int>(parsed.rowTexts.size())));
        if (m_model.cols() == 0) m_model.setCols(1);
        // With a column part the width starts from the one just fitted to the heading, so row
        // texts can widen column 0 but not narrow it. Without one, the row texts alone decide.
        int width = parsed.columns.empty() ? 0 : m_model.colWidth(0);
        for (std::size_t i = 0; i < parsed.rowTexts.size(); ++i) {
            const int r = static_cast<int>(i);
            // With a column part, cell (0, 0) already holds the first heading. The first row text
            // is then not stored, though it still counts for the width below.
            if (r > 0 || parsed.columns.empty()) m_model.setText(r, 0, parsed.rowTexts[i]);
            width = std::max(width, fitTwips(parsed.rowTexts[i]));
        }
        m_model.setColWidth(0, width);
    }
    relayout();
    requestRepaint();
    keepCurrentInside();
}

// ----------------------------------------------------------------- texts

std::string FlexGrid::TextMatrix(int row, int col) const {
    return toUtf8(m_model.text(row, col));
}

void FlexGrid::setTextMatrix(int row, int col, std::string_view text) {
    m_model.setText(row, col, fromUtf8(text));
    requestRepaint();
}

std::string FlexGrid::Text() const {
    return toUtf8(m_model.text(m_row, m_col));
}

void FlexGrid::setText(const std::string& text) {
    m_model.setText(m_row, m_col, fromUtf8(text));
    requestRepaint();
}

void FlexGrid::Clear() {
    m_model.clear();
    requestRepaint();
}

void FlexGrid::setRowSource(RowSource* source, int dataRows, int dataRowHeight) {
    // The number of rows may change here, so the scroll ranges and the current cell are brought in
    // line as in setRows().
    m_model.setRowSource(source, dataRows, dataRowHeight);
    relayout();
    requestRepaint();
    keepCurrentInside();
}

void FlexGrid::refreshRows() {
    // Enough when the contents changed but not their number: the scroll ranges and the current
    // cell are left as they are.
    requestRepaint();
}

// ------------------------------------------------ current cell, selection

void FlexGrid::moveCurrent(int row, int col, int rowSel, int colSel) {
    // Remembered before the members change, as it is needed again afterwards. LeaveCell goes out
    // while they still hold the old cell, EnterCell and RowColChange once they hold the new one. A
    // move that changes the selection end alone emits nothing. The indexes are not checked here;
    // that is up to the callers.
    const bool cellChanged = row != m_row || col != m_col;
    if (cellChanged) emit LeaveCell();
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    requestRepaint();
    if (cellChanged) {
        emit EnterCell();
        emit RowColChange();
    }
}

// Moves the free end and leaves the anchor, so no cell signal is due. An unchanged end returns
// early, which spares a repaint for each small move while dragging.
void FlexGrid::setSelectionEnd(int rowSel, int colSel) {
    if (rowSel == m_rowSel && colSel == m_colSel) return;
    m_rowSel = rowSel;
    m_colSel = colSel;
    requestRepaint();
}

// Call after the counts may have shrunk: with 10 rows and row 9 current, setRows(4) makes row 3
// current. The selection end is cut silently, while the current cell goes through moveCurrent()
// and its signals. An empty grid leaves the current cell at 0, 0 although no such cell exists, so
// code using it must test Rows() and Cols().
void FlexGrid::keepCurrentInside() {
    const int lastRow = std::max(0, Rows() - 1);
    const int lastCol = std::max(0, Cols() - 1);
    m_rowSel = std::min(m_rowSel, lastRow);
    m_colSel = std::min(m_colSel, lastCol);
    const int row = std::min(m_row, lastRow);
    const int col = std::min(m_col, lastCol);
    if (row != m_row || col != m_col) moveCurrent(row, col, m_rowSel, m_colSel);
}

// Shrinks the selection to the new cell as well. To select a range, set Row and Col first and
// RowSel and ColSel after them; the other way round the range is lost.
void FlexGrid::setRow(int row) {
    if (row < 0 || row >= Rows()) throw std::out_of_range("grid: Row " + std::to_string(row) + " outside the grid");
    moveCurrent(row, m_col, row, m_col);
}

void FlexGrid::setCol(int col) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid: Col " + std::to_string(col) + " outside the grid");
    moveCurrent(m_row, col, m_row, col);
}

// Moves the far end of the selection, which may lie above the current row.
void FlexGrid::setRowSel(int row) {
    if (row < 0 || row >= Rows()) throw std::out_of_range("grid: RowSel " + std::to_string(row) + " outside the grid");
    setSelectionEnd(row, m_colSel);
}

void FlexGrid::setColSel(int col) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid: ColSel " + std::to_string(col) + " outside the grid");
    setSelectionEnd(m_rowSel, col);
}

// Puts the corners in order, since the free end can lie on either side of the anchor: current row
// 5 with end row 2 gives rows 2 to 5.
CellRange FlexGrid::selection() const {
    return CellRange{std::min(m_row, m_rowSel), std::min(m_col, m_colSel), std::max(m_row, m_rowSel),
                     std::max(m_col, m_colSel)};
}

// Scrolls the current cell into view before measuring, so reading this can emit Scroll. The
// viewport's offset is added because the result counts from the grid's own edge. An empty grid
// gives 0.
int FlexGrid::CellLeft() {
    if (Rows() == 0 || Cols() == 0) return 0;
    ensureVisible(m_row, m_col);
    return pixelsToTwips(viewport()->x() + colLeftPx(m_col));
}

int FlexGrid::CellTop() {
    if (Rows() == 0 || Cols() == 0) return 0;
    ensureVisible(m_row, m_col);
    return pixelsToTwips(viewport()->y() + rowTopPx(m_row));
}

int FlexGrid::CellWidth() {
    if (Rows() == 0 || Cols() == 0) return 0;
    // The width does not depend on the scroll position, but reading it brings the cell into view
    // just as CellLeft() does. The result is the full column width, even where the view shows less
    // of it.
    ensureVisible(m_row, m_col);
    return pixelsToTwips(colPx(m_col));
}

int FlexGrid::CellHeight() {
    if (Rows() == 0 || Cols() == 0) return 0;
    ensureVisible(m_row, m_col);
    return pixelsToTwips(rowPx(m_row));
}

// ------------------------------------------------------------- scrolling

void FlexGrid::setScrollBars(int setting) {
    if (setting < flexScrollBarNone || setting > flexScrollBarBoth)
        throw std::invalid_argument("grid: ScrollBars " + std::to_string(setting) + " outside 0..3");
    m_scrollBars = setting;
    const bool horizontal = setting == flexScrollBarHorizontal || setting == flexScrollBarBoth;
    const bool vertical = setting == flexScrollBarVertical || setting == flexScrollBarBoth;
    // A bar that is switched off is just hidden. It still holds the scroll position, so
    // setTopRow(), setLeftCol() and ensureVisible() go on working.
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void FlexGrid::setScrollTrack(bool track) {
    // Without tracking a bar's value, and with it the view, changes when the slider is let go and
    // not while it is dragged.
    m_scrollTrack = track;
    verticalScrollBar()->setTracking(track);
    horizontalScrollBar()->setTracking(track);
}

int FlexGrid::TopRow() const {
    // With 2 fixed rows and a bar value of 5, row 7 is the first one below the heads.
    return FixedRows() + verticalScrollBar()->value();
}

void FlexGrid::setTopRow(int row) {
    if (row < 0 || row >= Rows()) throw std::out_of_range("grid: TopRow " + std::to_string(row) + " outside the grid");
    // A fixed row gives the first data row, and a row too near the end stops at the last useful
    // top. The clamp is valid because maxTopRow() is at least FixedRows().
    verticalScrollBar()->setValue(std::clamp(row, FixedRows(), maxTopRow()) - FixedRows());
}

int FlexGrid::LeftCol() const {
    return FixedCols() + horizontalScrollBar()->value();
}

void FlexGrid::setLeftCol(int col) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid: LeftCol " + std::to_string(col) + " outside the grid");
    horizontalScrollBar()->setValue(std::clamp(col, FixedCols(), maxLeftCol()) - FixedCols());
}

// The view is painted anew and not shifted, because the heads must stay in place. This runs for
// scrolling by code as well as by the user, so Scroll follows both.
void FlexGrid::scrollContentsBy(int, int) {
    requestRepaint();
    guarded([&] { emit Scroll(); });
}

// Must run after a change of counts, sizes or viewport. Setting a smaller range can lower a bar's
// value, which scrolls the grid and emits Scroll.
void FlexGrid::relayout() {
    QScrollBar* vbar = verticalScrollBar();
    vbar->setRange(0, std::max(0, maxTopRow() - FixedRows()));
    // Comes after the range is set, because visibleDataRows() counts from TopRow() and the new
    // range may have moved that.
    vbar->setPageStep(std::max(1, visibleDataRows()));

    int visibleCols = 0;
    const int availW = viewport()->width() - fixedWidthPx();
    for (int c = LeftCol(), x = 0; c < Cols(); ++c) {
        x += colPx(c);
        // A column that is cut at the edge does not count, so paging to the right brings it back
        // whole.
        if (x > availW) break;
        ++visibleCols;
    }
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(0, std::max(0, maxLeftCol() - FixedCols()));
    hbar->setPageStep(std::max(1, visibleCols));
}

void FlexGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // How many rows and columns fit depends on the viewport, which also changes size when a scroll
    // bar appears or goes.
    relayout();
}

// Scrolls as little as needed to show the whole cell. Fixed rows and columns stand still, so their
// direction is skipped. A handler may have shrunk the grid meanwhile, and an index past its end is
// skipped too.
void FlexGrid::ensureVisible(int row, int col) {
    const int fixedRows = FixedRows();
    if (row >= fixedRows && row < Rows()) {
        const int avail = viewport()->height() - fixedHeightPx();
        int top = TopRow();
        if (row < top) {
            top = row;
        } else {
            int bottom = 0;
            // The sum stops once it exceeds the space, so a target far down does not cost a walk
            // over all the rows between.
            for (int r = top; r <= row && bottom <= avail; ++r) bottom += rowPx(r);
            if (bottom > avail) {
                // The highest top that still shows the whole row.
                top = row;
                // Walks up from the target while the rows still fit. With 100 pixels of space,
                // rows of 20 and row 10 as target, the top becomes 6: rows 6 to 10 fill the space
                // exactly. A row taller than the space becomes the top itself and shows its upper
                // part.
                int used = rowPx(row);
                while (top > fixedRows && used + rowPx(top - 1) <= avail) {
                    --top;
                    used += rowPx(top);
                }
            }
        }
        verticalScrollBar()->setValue(top - fixedRows);
    }
    const int fixedCols = FixedCols();
    // The same search for columns: no move if the column already fits, otherwise the leftmost
    // start that shows it whole.
    if (col >= fixedCols && col < Cols()) {
        const int avail = viewport()->width() - fixedWidthPx();
        int left = LeftCol();
        if (col < left) {
            left = col;
        } else {
            int right = 0;
            for (int c = left; c <= col && right <= avail; ++c) right += colPx(c);
            if (right > avail) {
                left = col;
                int used = colPx(col);
                while (left > fixedCols && used + colPx(left - 1) <= avail) {
                    --left;
                    used += colPx(left);
                }
            }
        }
        horizontalScrollBar()->setValue(left - fixedCols);
    }
}

// -------------------------------------------------------------- geometry

int FlexGrid::rowPx(int row) const {
    // Each row is rounded to pixels by itself, and positions are sums of these values. Converting
    // a sum of twips instead could differ by some pixels, and clicks would then miss the rows as
    // drawn.
    return twipsToPixels(m_model.rowHeight(row));
}

int FlexGrid::colPx(int col) const {
    return twipsToPixels(m_model.colWidth(col));
}

int FlexGrid::fixedHeightPx() const {
    int h = 0;
    for (int r = 0; r < FixedRows(); ++r) h += rowPx(r);
    return h;
}

int FlexGrid::fixedWidthPx() const {
    int w = 0;
    for (int c = 0; c < FixedCols(); ++c) w += colPx(c);
    return w;
}

// Also valid for rows scrolled out above the view, which merged blocks need when they start there.
// With a head of 20 pixels, rows of 20 and TopRow() at 5, row 7 starts at 60 and row 3 at -20. At
// most one of the last two loops does any work.
int FlexGrid::rowTopPx(int row) const {
    int y = 0;
    if (row < FixedRows()) {
        for (int r = 0; r < row; ++r) y += rowPx(r);
        return y;
    }
    y = fixedHeightPx();
    const int top = TopRow();
    for (int r = top; r < row; ++r) y += rowPx(r);
    for (int r = row; r < top; ++r) y -= rowPx(r);
    return y;
}

int FlexGrid::colLeftPx(int col) const {
    int x = 0;
    if (col < FixedCols()) {
        for (int c = 0; c < col; ++c) x += colPx(c);
        return x;
    }
    x = fixedWidthPx();
    const int left = LeftCol();
    for (int c = left; c < col; ++c) x += colPx(c);
    for (int c = col; c < left; ++c) x -= colPx(c);
    return x;
}

// Looks through the heads first and then from TopRow() on, so rows scrolled away cannot be hit. A
// row of height 0 is passed over, as it adds nothing to the sum. Above the view and below the last
// row the result is -1.
int FlexGrid::rowAt(int y) const {
    if (y < 0) return -1;
    int bottom = 0;
    for (int r = 0; r < FixedRows(); ++r) {
        bottom += rowPx(r);
        if (y < bottom) return r;
    }
    for (int r = TopRow(); r < Rows() && bottom <= y; ++r) {
        bottom += rowPx(r);
        if (y < bottom) return r;
    }
    return -1;
}

// The counterpart of rowAt() along x, with -1 beside the columns and columns of width 0 passed
// over.
int FlexGrid::colAt(int x) const {
    if (x < 0) return -1;
    int right = 0;
    for (int c = 0; c < FixedCols(); ++c) {
        right += colPx(c);
        if (x < right) return c;
    }
    for (int c = LeftCol(); c < Cols() && right <= x; ++c) {
        right += colPx(c);
        if (x < right) return c;
    }
    return -1;
}

// Counts rows that fit whole, so the result can be 0 in a low window; callers that use it as a
// page take at least 1.
int FlexGrid::visibleDataRows() const {
    const int avail = viewport()->height() - fixedHeightPx();
    int count = 0;
    for (int r = TopRow(), y = 0; r < Rows(); ++r) {
        y += rowPx(r);
        if (y > avail) break;
        ++count;
    }
    return count;
}

int FlexGrid::maxTopRow() const {
    const int fixedRows = FixedRows();
    if (Rows() <= fixedRows) return fixedRows;
    // The first row from which the last rows fill the space below the heads.
    const int avail = viewport()->height() - fixedHeightPx();
    // Adds heights from the last row upwards. With 50 rows of 30 pixels, none fixed, and 100
    // pixels of space, the sum passes 100 at row 46, so row 47 is the last useful top and shows
    // rows 47 to 49.
    int used = 0;
    int r = Rows() - 1;
    for (; r >= fixedRows; --r) {
        used += rowPx(r);
        if (used > avail) break;
    }
    // If even the last row is too tall, r + 1 would be past the end; the limit keeps the last row
    // as the top.
    return r < fixedRows ? fixedRows : std::min(r + 1, Rows() - 1);
}

int FlexGrid::maxLeftCol() const {
    const int fixedCols = FixedCols();
    if (Cols() <= fixedCols) return fixedCols;
    const int avail = viewport()->width() - fixedWidthPx();
    int used = 0;
    int c = Cols() - 1;
    for (; c >= fixedCols; --c) {
        used += colPx(c);
        if (used > avail) break;
    }
    return c < fixedCols ? fixedCols : std::min(c + 1, Cols() - 1);
}

QRect FlexGrid::cellRectPx(int row, int col) const {
    return QRect(colLeftPx(col), rowTopPx(row), colPx(col), rowPx(row));
}

// The whole block in viewport pixels, including parts scrolled out of view or behind the heads.
// Whoever draws it has to clip.
QRect FlexGrid::rangeRectPx(const CellRange& range) const {
    const int x = colLeftPx(range.col1);
    const int y = rowTopPx(range.row1);
    int w = 0;
    for (int c = range.col1; c <= range.col2; ++c) w += colPx(c);
    int h = 0;
    for (int r = range.row1; r <= range.row2; ++r) h += rowPx(r);
    return QRect(x, y, w, h);
}

QRect FlexGrid::viewportCellRect(int row, int col) const {
    // An index outside the grid throws, while a cell that is merely out of view gives an empty
    // rectangle.
    if (!m_model.isValidCell(row, col)) throw std::out_of_range("grid: cell outside the grid");
    const bool fixedRow = row < FixedRows();
    const bool fixedCol = col < FixedCols();
    if ((!fixedRow && row < TopRow()) || (!fixedCol && col < LeftCol())) return QRect();
    const QRect area = viewport()->rect();
    const int fixedW = fixedWidthPx();
    const int fixedH = fixedHeightPx();
    // The part of the viewport this cell belongs to: corner, column heads, row heads or data.
    // Cutting to it removes what is hidden behind the heads or beyond the edge.
    const QRect pane(fixedCol ? 0 : fixedW, fixedRow ? 0 : fixedH, fixedCol ? fixedW : area.width() - fixedW,
                     fixedRow ? fixedH : area.height() - fixedH);
    return cellRectPx(row, col).intersected(pane);
}

// ------------------------------------------------------------ placement

int FlexGrid::Left() const {
    // Positions count from the parent's corner and are kept in whole pixels, so a value set in
    // twips can read back slightly changed.
    return pixelsToTwips(x());
}
void FlexGrid::setLeft(int twips) {
    move(twipsToPixels(twips), y());
}
int FlexGrid::Top() const {
    return pixelsToTwips(y());
}
void FlexGrid::setTop(int twips) {
    move(x(), twipsToPixels(twips));
}
int FlexGrid::Width() const {
    return pixelsToTwips(width());
}
void FlexGrid::setWidth(int twips) {
    // A negative size is taken as 0.
    resize(std::max(0, twipsToPixels(twips)), height());
}
int FlexGrid::Height() const {
    return pixelsToTwips(height());
}
void FlexGrid::setHeight(int twips) {
    resize(width(), std::max(0, twipsToPixels(twips)));
}

void FlexGrid::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- merging

void FlexGrid::setMergeCells(int setting) {
    // Merging changes how cells are drawn but not the size of rows and columns, so no relayout()
    // is needed here or in the two setters below.
    m_model.setMergeCells(setting);
    requestRepaint();
}

void FlexGrid::setMergeRow(int row, bool allow) {
    m_model.setMergeRow(row, allow);
    requestRepaint();
}

void FlexGrid::setMergeCol(int col, bool allow) {
    m_model.setMergeCol(col, allow);
    requestRepaint();
}

// --------------------------------------------------------------- painting

void FlexGrid::requestRepaint() {
    // Filling a grid sets every cell one by one; one pending update is enough.
    if (m_repaintPending || !viewport()->isVisible()) return;
    // Stays set until paintEvent() clears it. A viewport that is not visible returns before this,
    // since no paint would come to clear the mark; Qt paints it anyway when it is shown.
    m_repaintPending = true;
    viewport()->update();
}

void FlexGrid::paintEvent(QPaintEvent*) {
    // Cleared before the drawing starts, so that a change made from here on can ask for another
    // paint.
    m_repaintPending = false;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QPalette& pal = palette();
    p.fillRect(area, pal.color(QPalette::Dark));
    p.setFont(font());
    const QFontMetrics metrics = p.fontMetrics();

    const int fixedRows = FixedRows();
    const int fixedCols = FixedCols();
    const int fixedW = fixedWidthPx();
    const int fixedH = fixedHeightPx();

    std::vector<Band> headRows, dataRows, headCols, dataCols;
    // The position advances by the height of the row just stored, before the index moves on. The
    // loops end at the edge of the viewport, so the cost follows what is visible and not the size
    // of the grid.
    for (int r = 0, y = 0; r < fixedRows && y < area.height(); y += rowPx(r), ++r) headRows.push_back({r, y, rowPx(r)});
    for (int r = TopRow(), y = fixedH; r < Rows() && y < area.height(); y += rowPx(r), ++r)
        dataRows.push_back({r, y, rowPx(r)});
    for (int c = 0, x = 0; c < fixedCols && x < area.width(); x += colPx(c), ++c) headCols.push_back({c, x, colPx(c)});
    for (int c = LeftCol(), x = fixedW; c < Cols() && x < area.width(); x += colPx(c), ++c)
        dataCols.push_back({c, x, colPx(c)});

    const CellRange sel = selection();
    const bool showRange = !sel.isSingleCell();
    const QColor gridLine(0xc0, 0xc0, 0xc0);
    const QColor fixedLine = pal.color(QPalette::Dark);
    // Merged blocks already painted in this pass. A block covers several of the cells walked over
    // but is drawn when the first of them is met.
    std::vector<CellRange> drawnBlocks;

    auto drawCell = [&](const CellRange& block, const QRect& rect) {
        const int row = block.row1;
        const int col = block.col1;
        const bool fixed = m_model.isFixed(row, col);
        // A merged block counts as current when the current cell is anywhere inside it. The
        // current cell keeps its normal colours within a selection, which shows where the anchor
        // is.
        const bool current = block.contains(m_row, m_col);
        const bool selected = !fixed && !current && showRange && sel.contains(row, col);
        QColor background = pal.color(QPalette::Base);
        QColor foreground = pal.color(QPalette::Text);
        if (fixed) {
            background = pal.color(QPalette::Button);
            foreground = pal.color(QPalette::ButtonText);
        } else if (selected) {
            background = pal.color(QPalette::Highlight);
            foreground = pal.color(QPalette::HighlightedText);
        }
        p.fillRect(rect, background);
        p.setPen(fixed ? fixedLine : gridLine);
        // A cell draws its right and bottom lines; those on its left and top come from its
        // neighbours.
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());

        const QString text = m_model.shownText(row, col);
        if (!text.isEmpty()) {
            p.setPen(foreground);
            const QRect textRect = textRoom(rect);
            const QString drawn = fittedText(text, textRect.width());
            // The alignment is judged by the text as drawn. A number cut short with an ellipsis no
            // longer reads as a number, so General puts it on the left.
            p.drawText(textRect,
                       static_cast<int>(qtAlignment(m_model.cellAlignment(row, col), drawn)) | Qt::TextSingleLine,
                       drawn);
        }
        if (current && !fixed && hasFocus()) {
            p.setPen(QPen(foreground, 1, Qt::DotLine));
            // Keeps clear of the grid lines: drawRect() covers one pixel more than the rectangle's
            // width, so in a cell 100 pixels wide the frame runs from pixel 1 to 97 and the line
            // is at 99.
            p.drawRect(rect.adjusted(1, 1, -3, -3));
        }
    };

    auto paintPane = [&](const std::vector<Band>& rows, const std::vector<Band>& cols, const QRect& clip) {
        // The clip is empty when the heads take up the whole width or height, and there is nothing
        // to paint then.
        if (rows.empty() || cols.empty() || clip.isEmpty()) return;
        // Keeps a merged block or a partly visible cell from running over the neighbouring pane.
        p.setClipRect(clip);
        const bool merging = m_model.mergeCells() != flexMergeNever;
        for (const Band& rb : rows) {
            for (const Band& cb : cols) {
                if (merging) {
                    const bool drawn = std::any_of(drawnBlocks.begin(), drawnBlocks.end(),
                                                   [&](const CellRange& b) { return b.contains(rb.index, cb.index); });
                    if (drawn) continue;
                    const CellRange block = m_model.mergedRange(rb.index, cb.index);
                    if (!block.isSingleCell()) {
                        // Uses the rectangle of the whole block, which may begin before the first
                        // visible row, so its text stays in the same place within the block while
                        // scrolling.
                        drawCell(block, rangeRectPx(block));
                        drawnBlocks.push_back(block);
                        continue;
                    }
                }
                drawCell(CellRange{rb.index, cb.index, rb.index, cb.index}, QRect(cb.pos, rb.pos, cb.size, rb.size));
            }
        }
    };

    paintPane(dataRows, dataCols, QRect(fixedW, fixedH, area.width() - fixedW, area.height() - fixedH));
    paintPane(headRows, dataCols, QRect(fixedW, 0, area.width() - fixedW, fixedH));
    paintPane(dataRows, headCols, QRect(0, fixedH, fixedW, area.height() - fixedH));
    paintPane(headRows, headCols, QRect(0, 0, fixedW, fixedH));
}

// The dotted frame of the current cell depends on the focus, so both gaining and losing it need a
// repaint.
void FlexGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    requestRepaint();
}

void FlexGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    requestRepaint();
}

// ------------------------------------------------------------------ mouse

void FlexGrid::updateMouseCell(const QPoint& pos) {
    // Either value is -1 when the pointer is beside the cells. The mouse events call this before
    // they emit, so a handler can ask which cell is meant.
    m_mouseRow = rowAt(pos.y());
    m_mouseCol = colAt(pos.x());
}

// The area pressed decides what is selected, and m_drag records how dragTo() continues. The corner
// takes all data cells and starts no drag.
void FlexGrid::pressAt(int row, int col, bool extend) {
    const int fixedRows = FixedRows();
    const int fixedCols = FixedCols();
    const int lastRow = Rows() - 1;
    const int lastCol = Cols() - 1;
    const bool haveDataRows = lastRow >= fixedRows;
    const bool haveDataCols = lastCol >= fixedCols;
    m_drag = Drag::None;

    if (row < fixedRows && col < fixedCols) {
        if (haveDataRows && haveDataCols) moveCurrent(fixedRows, fixedCols, lastRow, lastCol);
    } else if (row < fixedRows) {
        // A column head: the whole column, which becomes the current one.
        if (!haveDataRows) {
            // With heading rows alone there is no column of data to select, so just the current
            // column changes.
            moveCurrent(m_row, col, m_row, col);
            return;
        }
        // With Shift the current column stays as the anchor: with column 2 current, Shift on the
        // head of column 5 selects columns 2 to 5. An anchor inside the headings is not used.
        const int anchor = extend && m_col >= fixedCols ? m_col : col;
        moveCurrent(fixedRows, anchor, lastRow, col);
        m_drag = Drag::Cols;
    } else if (col < fixedCols) {
        // A row head: the whole row across the data columns.
        if (!haveDataCols) {
            moveCurrent(row, m_col, row, m_col);
            return;
        }
        const int anchor = extend && m_row >= fixedRows ? m_row : row;
        moveCurrent(anchor, fixedCols, row, lastCol);
        m_drag = Drag::Rows;
    } else {
        // A heading cell cannot anchor a range of data cells, so Shift then acts like a plain
        // press.
        if (extend && !m_model.isFixed(m_row, m_col))
            setSelectionEnd(row, col);
        else
            moveCurrent(row, col, row, col);
        m_drag = Drag::Cells;
    }
}

void FlexGrid::dragTo(const QPoint& pos) {
    const QRect area = viewport()->rect();
    // Past an edge of the view the grid scrolls one row or column per move.
    auto dataRowAt = [&](int y) {
        if (y < fixedHeightPx()) {
            // TopRow() is read after the bar has moved, so the selection takes in the row that
            // just came into view.
            if (TopRow() > FixedRows()) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
            return TopRow();
        }
        if (y >= area.height()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        // The bar has moved by now and stops at its own end. Limiting y to the last pixel gives
        // the row at the lower edge, even with the pointer far outside.
        const int r = rowAt(std::min(y, area.height() - 1));
        return r >= 0 ? r : Rows() - 1;  // below the last row
    };
    auto dataColAt = [&](int x) {
        if (x < fixedWidthPx()) {
            if (LeftCol() > FixedCols()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
            return LeftCol();
        }
        if (x >= area.width()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
        const int c = colAt(std::min(x, area.width() - 1));
        return c >= 0 ? c : Cols() - 1;
    };

    switch (m_drag) {
        case Drag::Cells:
            // In a view lower or narrower than the heads the lookup can end on a heading, so the
            // result is raised to the first data row or column.
            setSelectionEnd(std::max(dataRowAt(pos.y()), FixedRows()), std::max(dataColAt(pos.x()), FixedCols()));
            break;
        case Drag::Rows:
            setSelectionEnd(std::max(dataRowAt(pos.y()), FixedRows()), Cols() - 1);
            break;
        case Drag::Cols:
            setSelectionEnd(Rows() - 1, std::max(dataColAt(pos.x()), FixedCols()));
            break;
        case Drag::None:
            break;
    }
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    guarded([&] { handleMousePress(event); });
}

void FlexGrid::handleMousePress(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateMouseCell(pos);

    const QStyleHints* hints = QGuiApplication::styleHints();
    // Detects a double click at the press itself, by the system's time and distance, so DblClick
    // does not depend on Qt sending a double click event.
    const bool secondPress =
        event->button() == Qt::LeftButton && m_lastPressValid &&
        event->timestamp() - m_lastPressTime <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
        (pos - m_lastPressPos).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (secondPress) {
        // A third press therefore starts a new pair. m_doubleClickRaised stops
        // mouseDoubleClickEvent() from reporting again, and clearing m_pressed stops the release
        // from raising a Click.
        m_lastPressValid = false;
        m_doubleClickRaised = true;
        m_pressed = false;
        m_drag = Drag::None;
        emit DblClick();
        return;
    }
    m_doubleClickRaised = false;
    // A press of another button between two left ones breaks the pair.
    m_lastPressValid = event->button() == Qt::LeftButton;
    m_lastPressTime = event->timestamp();
    m_lastPressPos = pos;

    // Handlers get positions from the grid's own corner, while the event counts from the
    // viewport's.
    const QPoint inGrid = pos + viewport()->pos();
    emit MouseDown(vbMouseButton(event->button()), vbShiftState(event->modifiers()),
                   static_cast<float>(pixelsToTwips(inGrid.x())), static_cast<float>(pixelsToTwips(inGrid.y())));
    // Other buttons are reported but neither select nor lead to a Click.
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    // The handler of MouseDown may have changed the grid: look again.
    const int row = rowAt(pos.y());
    const int col = colAt(pos.x());
    if (row >= 0 && col >= 0)
        pressAt(row, col, event->modifiers().testFlag(Qt::ShiftModifier));
    else
        m_drag = Drag::None;
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateMouseCell(pos);
    // With mouse tracking on, moves also arrive with no button down, hence the test of the
    // buttons.
    if (m_drag != Drag::None && event->buttons().testFlag(Qt::LeftButton)) guarded([&] { dragTo(pos); });
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    updateMouseCell(event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    m_drag = Drag::None;
    // Set by a first left press, so the release that ends a double click emits nothing. It is
    // cleared before the signal, and whatever the handler does finds the press finished.
    if (m_pressed) {
        m_pressed = false;
        guarded([&] { emit Click(); });
    }
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    updateMouseCell(event->position().toPoint());
    // The first click already chose the cell; the second one only reports,
    // unless the press of it was already taken as the double click.
    m_pressed = false;
    m_drag = Drag::None;
    m_lastPressValid = false;
    if (event->button() == Qt::LeftButton && !m_doubleClickRaised) guarded([&] { emit DblClick(); });
    m_doubleClickRaised = false;
}

// --------------------------------------------------------------- keyboard

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // Accepted in advance: if a handler throws, handleKeyPress() does not reach its end and the
    // key still must not go on to the parent.
    event->accept();
    guarded([&] { handleKeyPress(event); });
}

void FlexGrid::handleKeyPress(QKeyEvent* event) {
    const int code = vbKeyCode(event->key(), event->modifiers());
    if (code != 0) {
        // The handler gets a variable it can change, and setting it to 0 swallows the key. Other
        // changes have no effect, as moveByKey() works from the event. The original code is kept
        // for the test at the end.
        int keyCode = code;
        emit KeyDown(keyCode, vbShiftState(event->modifiers()));
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    // A key the grid reported belongs to it, as it did on the original
    // platform; one without a key code goes on to the form.
    if (moveByKey(event->key(), event->modifiers()) || code != 0)
        event->accept();
    else
        event->ignore();
}

// Returns false for keys that do not move, which lets the caller pass the key on. A movement key
// returns true even at the edge, where the cell stays put.
bool FlexGrid::moveByKey(int key, Qt::KeyboardModifiers modifiers) {
    const int fixedRows = FixedRows();
    const int fixedCols = FixedCols();
    const int lastRow = Rows() - 1;
    const int lastCol = Cols() - 1;
    if (lastRow < fixedRows || lastCol < fixedCols) return false;  // no data cell to move to
    const bool extend = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Shift moves the free end of the selection, so the step starts from there and not from the
    // current cell.
    int row = extend ? m_rowSel : m_row;
    int col = extend ? m_colSel : m_col;
    // A page is the number of rows shown whole: with 10 of them, Page Down goes from row 3 to row
    // 13, or to the last row if that comes first. At least one row is taken, so the key works in a
    // low window too.
    const int page = std::max(1, visibleDataRows());
    switch (key) {
        case Qt::Key_Up:
            --row;
            break;
        case Qt::Key_Down:
            ++row;
            break;
        case Qt::Key_Left:
            --col;
            break;
        case Qt::Key_Right:
            ++col;
            break;
        case Qt::Key_PageUp:
            row -= page;
            break;
        case Qt::Key_PageDown:
            row += page;
            break;
        case Qt::Key_Home:
            col = fixedCols;
            if (ctrl) row = fixedRows;
            break;
        case Qt::Key_End:
            col = lastCol;
            if (ctrl) row = lastRow;
            break;
        default:
            return false;
    }
    // Steps past an end stop at the first or last data cell; the headings cannot be reached by
    // key.
    row = std::clamp(row, fixedRows, lastRow);
    col = std::clamp(col, fixedCols, lastCol);
    if (extend && !m_model.isFixed(m_row, m_col))
        setSelectionEnd(row, col);
    else
        moveCurrent(row, col, row, col);
    // Follows the end that moved, so a selection extended by keys scrolls with its free end.
    ensureVisible(row, col);
    return true;
}

}  // namespace velt::grid
