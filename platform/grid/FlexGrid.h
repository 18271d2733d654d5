#pragma once
#include "platform/grid/GridModel.h"

#include <QAbstractScrollArea>

#include <functional>
#include <string>
#include <string_view>

namespace velt::grid {

// An exception that a handler of a grid event lets escape while the grid
// handles a click, a key or a scroll cannot travel through Qt's event
// dispatch; the grid catches it and passes its text here. The default writes
// a warning to the log; the forms runtime installs its own reporter. Events
// raised by property setters called from code are not caught: they reach
// the caller. An empty reporter restores the default. Set it at start, on
// the GUI thread.
using HandlerErrorReporter = std::function<void(const std::string& what)>;
void setHandlerErrorReporter(HandlerErrorReporter reporter);

// The spreadsheet-like grid of the grid views, the navigator, the record
// editor's lists, the code-table tools and the value program: text cells,
// fixed (heading) rows and columns that stay in view while the rest scrolls,
// a current cell and a rectangular selection, merged headings, and the events
// the form handlers are written against. It never edits a cell itself; forms
// lay their own text box over the current cell (CellLeft ... CellHeight).
//
// Properties follow the form code: a property P is read with P() and written
// with setP(v); texts cross the interface as UTF-8; sizes and positions are
// twips (15 per pixel). Rows and columns are numbered from 0, fixed ones
// first. An index outside the grid throws std::out_of_range.
//
// The grid draws only the cells in view and keeps its texts in plain vectors,
// so tens of thousands of rows fill and scroll without slowing the window.
// It scrolls by whole rows and columns; TopRow and LeftCol are the first
// scrolling row and column in view.
//
// Current cell and selection: Row/Col is the current cell, RowSel/ColSel the
// other corner of the selected rectangle. Setting Row or Col (by code or by
// a click) collapses the selection onto the current cell. A click on a data
// cell makes it current; Shift+click or a drag stretches the selection. A
// click on a fixed-column cell selects that row across every data column
// (Col = first data column, ColSel = last column); a click on a fixed-row
// cell selects that column down every data row and makes it the current
// column (Row = first data row, RowSel = last row); the top-left fixed cells
// select everything. Arrow, Page, Home and End keys move the current cell
// (with Shift: the selection's far corner).
//
// Events, raised synchronously on the GUI thread (connect handlers directly;
// KeyDown passes its key code by reference and must not be queued):
//   MouseDown  on every press, before the current cell moves;
//   LeaveCell, EnterCell, RowColChange  when the current cell changes, by
//              mouse, key or code, in this order; LeaveCell still sees the
//              old cell;
//   Click      when the left button is released after a press;
//   DblClick   on the second press of a double click, which raises neither
//              MouseDown nor Click (so a handler that toggles on Click sees
//              one click); MouseRow/MouseCol tell the cell under the pointer;
//   KeyDown    before the grid acts on a key; a handler that sets KeyCode to
//              0 cancels the grid's own move;
//   Scroll     whenever TopRow or LeftCol changes.
//
// Owned by its parent widget, like any QWidget. GUI thread only.
class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Layout -------------------------------------------------------------
    int Rows() const { return m_model.rows(); }
    void setRows(int rows);
    int Cols() const { return m_model.cols(); }
    void setCols(int cols);
    int FixedRows() const { return m_model.fixedRows(); }
    void setFixedRows(int n);  // clamped to 0..Rows
    int FixedCols() const { return m_model.fixedCols(); }
    void setFixedCols(int n);  // clamped to 0..Cols

    int ColWidth(int col) const { return m_model.colWidth(col); }  // twips
    void setColWidth(int col, int twips);
    int RowHeight(int row) const { return m_model.rowHeight(row); }  // twips
    void setRowHeight(int row, int twips);
    // The width (twips) a column needs to show the text whole in the grid's
    // font, margins included: a number cut at the edge reads as another one.
    int TextWidth(const std::string& text) const;

    // Alignment of the data cells of a column (flexAlign..., default General).
    int ColAlignment(int col) const { return m_model.colAlignment(col); }
    void setColAlignment(int col, int alignment);
    // Alignment of the current cell alone.
    int CellAlignment() const;
    void setCellAlignment(int alignment);

    // Heads and column alignments in one text (see GridModel::
    // parseFormatString): sets Cols to the number of column entries, the
    // texts of row 0, each marked column's alignment (heads included) and
    // each column's width to fit its head in the grid's font; a row part sets
    // Rows and the texts of column 0.
    std::string FormatString() const { return m_formatString; }
    void setFormatString(const std::string& format);

    // Texts -------------------------------------------------------------
    std::string TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, std::string_view text);
    // Not of the original control: a cell's text as the grid draws it in its
    // column's width (a merged cell's: in the range's). A text too wide is
    // cut after a whole character and ends in "…", so that a number or a
    // name cut at the edge never reads as another one; resting the pointer
    // on such a cell shows the whole text.
    std::string DrawnText(int row, int col) const;
    // The current cell's text.
    std::string Text() const;
    void setText(const std::string& text);
    // Empties every cell (fixed ones included); sizes and current cell stay.
    // The data rows of a source read as the source gives them again.
    void Clear();

    // Not of the original control: data rows read from a source instead of
    // held (GridModel::setRowSource), for a grid over a subject of any size;
    // the grid asks the source for the rows it draws and the cells code
    // reads. refreshRows() draws again after the source's rows changed.
    void setRowSource(RowSource* source, int dataRows, int dataRowHeight);
    void refreshRows();

    // Current cell and selection ------------------------------------------
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);

    // The current cell's rectangle in twips, relative to the grid's own top
    // left corner, so that grid Left + CellLeft places an editor on the cell.
    // Reading them first scrolls a current data cell into view, as the
    // original control did, so the rectangle is the one on screen.
    int CellLeft();
    int CellTop();
    int CellWidth();
    int CellHeight();

    // The row and column under the mouse pointer at the last mouse event;
    // -1 beyond the last row or column.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // Scrolling -----------------------------------------------------------
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int setting);  // flexScrollBar...; bars show when needed
    // Whether the cells follow the scroll box while it is dragged (default
    // false: they move when it is let go).
    bool ScrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool track);
    int TopRow() const;
    void setTopRow(int row);  // clamped to the rows that can be scrolled to
    int LeftCol() const;
    void setLeftCol(int col);

    // Merging -------------------------------------------------------------
    int MergeCells() const { return m_model.mergeCells(); }
    void setMergeCells(int setting);  // flexMergeNever or flexMergeFree
    bool MergeRow(int row) const { return m_model.mergeRow(row); }
    void setMergeRow(int row, bool allow);
    bool MergeCol(int col) const { return m_model.mergeCol(col); }
    void setMergeCol(int col, bool allow);

    // Placement in the form, twips relative to the parent -------------------
    int Left() const;
    void setLeft(int twips);
    int Top() const;
    void setTop(int twips);
    int Width() const;
    void setWidth(int twips);
    int Height() const;
    void setHeight(int twips);
    // The control's own Visible flag: true even while its form is hidden.
    bool Visible() const { return isWindow() ? isVisible() : isVisibleTo(parentWidget()); }
    void SetFocus();

    // Not of the original control: where a cell is drawn now, in viewport
    // pixels (empty when it is out of view), and the cells behind the
    // drawing. Tests and forms' own checks use them.
    QRect viewportCellRect(int row, int col) const;
    const GridModel& model() const { return m_model; }

signals:
    void Click();
    void DblClick();
    void EnterCell();
    void LeaveCell();
    void RowColChange();
    void KeyDown(int& KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void Scroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The text of a cell's range as drawn in `width` pixels of text room.
    QString fittedText(const QString& text, int width) const;
    // The range a cell is drawn in (merged or single) and its text room.
    CellRange drawnRange(int row, int col) const;
    int textWidthTwips(const QString& text) const;
    enum class Drag { None, Cells, Rows, Cols };

    // Runs the grid's part of a user action; what a handler lets escape goes
    // to the handler error reporter.
    template <class F>
    void guarded(F&& work) noexcept;
    void handleMousePress(QMouseEvent* event);
    void handleKeyPress(QKeyEvent* event);

    // Every change of the current cell or selection goes through here, so
    // that the cell events fire once and in order.
    void moveCurrent(int row, int col, int rowSel, int colSel);
    void setSelectionEnd(int rowSel, int colSel);
    void keepCurrentInside();
    void relayout();  // scroll bar ranges after a size change
    void requestRepaint();
    void ensureVisible(int row, int col);
    void pressAt(int row, int col, bool extend);
    void dragTo(const QPoint& pos);
    void updateMouseCell(const QPoint& pos);
    bool moveByKey(int key, Qt::KeyboardModifiers modifiers);  // false: not a move key

    int rowPx(int row) const;
    int colPx(int col) const;
    int fixedHeightPx() const;
    int fixedWidthPx() const;
    int rowTopPx(int row) const;   // viewport y of a row's top edge
    int colLeftPx(int col) const;  // viewport x of a column's left edge
    int rowAt(int y) const;        // -1 when none
    int colAt(int x) const;
    int visibleDataRows() const;  // whole rows that fit below the heads
    int maxTopRow() const;
    int maxLeftCol() const;
    QRect cellRectPx(int row, int col) const;  // viewport pixels, may lie outside
    QRect rangeRectPx(const CellRange& range) const;
    CellRange selection() const;

    GridModel m_model;
    std::string m_formatString;
    int m_row = 1;
    int m_col = 1;
    int m_rowSel = 1;
    int m_colSel = 1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    int m_scrollBars = flexScrollBarBoth;
    bool m_scrollTrack = false;
    bool m_pressed = false;  // a press that may end in Click
    // Double clicks are recognised here, on the second press, with the
    // platform's interval and distance; Qt's own double-click event is then
    // only a fallback.
    bool m_lastPressValid = false;
    quint64 m_lastPressTime = 0;
    QPoint m_lastPressPos;
    bool m_doubleClickRaised = false;
    Drag m_drag = Drag::None;
    bool m_repaintPending = false;
};

}  // namespace velt::grid
