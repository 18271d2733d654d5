#pragma once
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velt::grid {

// Cell alignments, numbered as the form code passes them (ColAlignment = 2 is
// left and bottom). General puts a text that reads as a number on the right
// and any other text on the left, both vertically centred.
enum : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};

// MergeCells settings. Only free merging is offered: neighbouring cells with
// equal texts are drawn as one where MergeRow / MergeCol allow it.
enum : int {
    flexMergeNever = 0,
    flexMergeFree = 1,
};

// ScrollBars settings.
enum : int {
    flexScrollBarNone = 0,
    flexScrollBarHorizontal = 1,
    flexScrollBarVertical = 2,
    flexScrollBarBoth = 3,
};

// A rectangle of cells, both ends included.
struct CellRange {
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;

    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// What a format string says: one entry per column (alignment mark and head
// text for row 0) and, after ';', one entry per row (text for column 0).
struct ParsedFormat {
    struct Column {
        int alignment = -1;  // -1: no mark, the column keeps its alignment
        QString text;
    };
    std::vector<Column> columns;
    bool hasRowPart = false;
    std::vector<QString> rowTexts;
};

// Where a grid with many rows finds the texts of its data rows, so that it
// holds none of them itself (see GridModel::setRowSource). Called on the
// grid's thread whenever a cell is read or drawn; a source fetches its rows
// as they are asked for and keeps only a window of them.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The whole text of data cell (row, col); never throws (a text that
    // cannot be had reads as empty).
    virtual QString text(int row, int col) = 0;
    // What the cell shows when drawn: its text, or the beginning of a long
    // text (a cell shows one line). By default the whole text.
    virtual QString shownText(int row, int col) { return text(row, col); }
};

// The contents and layout of a grid, without any widget: cell texts, the
// fixed rows and columns, column widths and row heights in twips, alignments
// and the merge settings. The grid widget draws it; tests use it directly.
//
// Rows and columns are numbered from 0; the fixed ones come first. Functions
// that take a row or column throw std::out_of_range for an index outside the
// grid, as the original control raised "subscript out of range".
class GridModel {
public:
    static constexpr int kDefaultColWidth = 960;   // twips
    static constexpr int kDefaultRowHeight = 270;  // twips

    GridModel();  // 2 x 2, one fixed row and one fixed column

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Texts, widths and flags of the rows and columns that remain are kept.
    // Fewer rows than fixed rows lower the fixed rows (a grid of one fixed
    // row and no data row is allowed: it shows its heads alone).
    void setRows(int rows);
    void setCols(int cols);

    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    // Clamped to 0 .. rows (cols): a grid may be all heads, never more.
    void setFixedRows(int n);
    void setFixedCols(int n);

    bool isFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    bool isValidCell(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

    // A cell's text (of a source's data row: what the source gives, unless
    // set here), and what a drawn cell shows.
    QString text(int row, int col) const;
    QString shownText(int row, int col) const;
    void setText(int row, int col, const QString& text);

    // Data rows read from a source instead of held: the grid keeps the
    // texts of its fixed rows and of the data cells set since (setText), and
    // nothing else per data row, so a grid of a million rows costs what its
    // window costs. The data rows then share one height (a row given
    // another height, an alignment or a merge flag keeps it apart). Makes
    // the grid FixedRows() + dataRows rows; setRows() changes the number of
    // data rows. A null source holds the rows again (empty). The source is
    // not owned and must outlive its use.
    void setRowSource(RowSource* source, int dataRows, int dataRowHeight);
    RowSource* rowSource() const { return m_source; }

    int colWidth(int col) const;            // twips
    void setColWidth(int col, int twips);   // negative: the default width
    int rowHeight(int row) const;           // twips
    void setRowHeight(int row, int twips);  // negative: the default height

    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);  // throws std::invalid_argument outside 0..9
    // Alignment of the fixed cells of a column; -1 (the default) follows the
    // column alignment. Set by a format string's marks.
    int fixedAlignment(int col) const;
    void setFixedAlignment(int col, int alignment);
    // The alignment a cell is drawn with: its own alignment when one was set,
    // else the fixed alignment (fixed cells) or the column alignment.
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);

    // Empties every cell text and drops per-cell alignments; sizes, column
    // alignments and merge flags stay.
    void clear();

    int mergeCells() const { return m_mergeCells; }
    void setMergeCells(int setting);  // flexMergeNever or flexMergeFree
    bool mergeRow(int row) const;
    void setMergeRow(int row, bool allow);
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool allow);

    // The block of cells drawn as one together with (row, col). Cells merge
    // down a column allowed by MergeCol while their texts are equal, and
    // along a row allowed by MergeRow when the neighbour has the same text
    // and the same vertical extent, so the blocks are always rectangles.
    // Merging never crosses from fixed into scrolling cells. With
    // flexMergeNever every cell is its own block.
    CellRange mergedRange(int row, int col) const;

    // Splits a format string: '|' separates columns, ';' separates the
    // column part from the row part, and a leading '<', '^' or '>' in a
    // column entry aligns that column left, centred or right (vertically
    // centred). Applying it is the widget's job, since column widths follow
    // the head texts in the grid's font.
    static ParsedFormat parseFormatString(const QString& format);

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const;
    static void checkAlignment(int alignment);
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(col);
    }
    // Rows whose per-row data the vectors hold: all of them, or with a
    // source only the fixed ones.
    int heldRows() const { return m_source ? m_fixedRows : m_rows; }
    bool isSourced(int row) const { return m_source && row >= m_fixedRows; }
    std::uint64_t key(int row, int col) const {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(col);
    }
    void resizeHeld();
    // Rows a..b of column col that hold the same text as (row, col) without
    // leaving its pane (fixed or scrolling rows); just the row when the
    // column does not merge.
    std::pair<int, int> verticalRun(int row, int col) const;

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<QString> m_text;           // row-major, m_rows * m_cols
    std::vector<signed char> m_cellAlign;  // row-major, -1 = none
    std::vector<int> m_colWidth;
    std::vector<int> m_rowHeight;
    std::vector<int> m_colAlign;
    std::vector<int> m_fixedAlign;
    std::vector<char> m_mergeRow;
    std::vector<char> m_mergeCol;
    int m_mergeCells = flexMergeNever;

    // With a source: the data rows' shared height, and what was set on
    // single data cells and rows.
    RowSource* m_source = nullptr;
    int m_dataRowHeight = kDefaultRowHeight;
    std::unordered_map<std::uint64_t, QString> m_setTexts;
    std::unordered_map<std::uint64_t, signed char> m_setAlign;
    std::unordered_map<int, int> m_setHeights;
    std::unordered_map<int, char> m_setMergeRows;
};

}  // namespace velt::grid
