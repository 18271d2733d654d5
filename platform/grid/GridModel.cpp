/*
 * Keeps a grid's contents in two stores and decides row by row which of them answers. Without a
 * row source, vectors hold every row; with one, they hold just the fixed rows, and a data row's
 * values come from the source or the shared row height unless a map has an entry set for that cell
 * or row. The setters for rows, columns and fixed rows keep both stores in step: they change the
 * counts, resize the vectors and drop map entries that no longer apply. Merging is worked out from
 * the texts on each call and not stored. The format parser touches no grid state and just returns
 * what it split.
 */
#include "platform/grid/GridModel.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velt::grid {

GridModel::GridModel() {
    // The counts start at 0, so these two calls also give every vector its first length.
    setCols(2);
    setRows(2);
    m_fixedRows = 1;
    m_fixedCols = 1;
}

namespace {

// Drops the entries of a map keyed by row (and column) that lie outside.
template <class Map, class Outside>
void dropWhere(Map& map, Outside outside) {
    // erase() returns the iterator after the removed entry, so the walk goes on without touching
    // an invalid one.
    for (auto it = map.begin(); it != map.end();) it = outside(it->first) ? map.erase(it) : std::next(it);
}

}  // namespace

// Text and alignment are row-major, so with an unchanged column count resizing adds or cuts whole
// rows at the end and the rows that stay keep their places. With 3 columns, going from 2 to 4 held
// rows takes the cells from 6 to 12, the new ones empty and without an alignment of their own.
void GridModel::resizeHeld() {
    const auto rows = static_cast<std::size_t>(heldRows());
    const auto cells = rows * static_cast<std::size_t>(m_cols);
    m_text.resize(cells);
    m_cellAlign.resize(cells, -1);
    m_rowHeight.resize(rows, kDefaultRowHeight);
    m_mergeRow.resize(rows, 0);
}

void GridModel::setRows(int rows) {
    if (rows < 0) throw std::invalid_argument("grid: negative row count");
    m_rows = rows;
    // Lowered before resizeHeld(), because with a source the fixed row count is the number of rows
    // held.
    m_fixedRows = std::min(m_fixedRows, m_rows);
    resizeHeld();
    if (m_source) {
        // The upper 32 bits of a cell key are its row, the lower 32 its column (see key()).
        const auto rowOf = [](std::uint64_t k) { return static_cast<int>(k >> 32); };
        dropWhere(m_setTexts, [&](std::uint64_t k) { return rowOf(k) >= m_rows; });
        dropWhere(m_setAlign, [&](std::uint64_t k) { return rowOf(k) >= m_rows; });
        dropWhere(m_setHeights, [&](int r) { return r >= m_rows; });
        dropWhere(m_setMergeRows, [&](int r) { return r >= m_rows; });
    }
}

void GridModel::setRowSource(RowSource* source, int dataRows, int dataRowHeight) {
    if (dataRows < 0) throw std::invalid_argument("grid: negative row count");
    m_source = source;
    m_dataRowHeight = dataRowHeight < 0 ? kDefaultRowHeight : dataRowHeight;
    m_setTexts.clear();
    m_setAlign.clear();
    m_setHeights.clear();
    m_setMergeRows.clear();
    // The held rows: the fixed ones (their texts stay), or every row again.
    m_rows = m_fixedRows;
    // The first resize, with the row count cut to the fixed rows, throws away all held data rows;
    // the second makes room for the new ones. Without the first, a null source set on a grid that
    // already holds its rows would leave the old texts in place. With 1 fixed and 5 data rows the
    // grid has 6 rows: 1 is held with a source, 6 without.
    resizeHeld();
    m_rows = m_fixedRows + dataRows;
    resizeHeld();
}

void GridModel::setCols(int cols) {
    if (cols < 0) throw std::invalid_argument("grid: negative column count");
    // An unchanged count skips the copy; the resizes further down then change nothing.
    if (cols != m_cols) {
        // Cells are stored row by row, so a new column count moves every row.
        const int held = heldRows();
        const auto newCells = static_cast<std::size_t>(held) * static_cast<std::size_t>(cols);
        std::vector<QString> text(newCells);
        std::vector<signed char> align(newCells, -1);
        const int keep = std::min(cols, m_cols);
        for (int r = 0; r < held; ++r) {
            for (int c = 0; c < keep; ++c) {
                // The target position uses the new column count, while index() still uses the old
                // one, so m_cols may change only after this loop. Going from 2 to 3 columns, cell
                // (1, 0) moves from position 2 to position 3.
                const std::size_t to =
                    static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
                text[to] = std::move(m_text[index(r, c)]);
                align[to] = m_cellAlign[index(r, c)];
            }
        }
        m_text = std::move(text);
        m_cellAlign = std::move(align);
        m_cols = cols;
        // Narrowing to 32 bits drops the row and leaves the column.
        const auto colOf = [](std::uint64_t k) { return static_cast<int>(static_cast<std::uint32_t>(k)); };
        dropWhere(m_setTexts, [&](std::uint64_t k) { return colOf(k) >= m_cols; });
        dropWhere(m_setAlign, [&](std::uint64_t k) { return colOf(k) >= m_cols; });
    }
    m_colWidth.resize(static_cast<std::size_t>(m_cols), kDefaultColWidth);
    m_colAlign.resize(static_cast<std::size_t>(m_cols), flexAlignGeneral);
    m_fixedAlign.resize(static_cast<std::size_t>(m_cols), -1);
    m_mergeCol.resize(static_cast<std::size_t>(m_cols), 0);
    m_fixedCols = std::min(m_fixedCols, m_cols);
}

void GridModel::setFixedRows(int n) {
    m_fixedRows = std::clamp(n, 0, m_rows);
    if (m_source) {
        // Rows that became fixed are held; a held row that is no longer
        // fixed comes from the source.
        resizeHeld();
        // From here on these rows are read from the vectors, so their map entries would never be
        // looked at while the rows stay fixed, and would come back to life if the fixed rows were
        // lowered again.
        dropWhere(m_setTexts, [&](std::uint64_t k) { return static_cast<int>(k >> 32) < m_fixedRows; });
        dropWhere(m_setAlign, [&](std::uint64_t k) { return static_cast<int>(k >> 32) < m_fixedRows; });
        dropWhere(m_setHeights, [&](int r) { return r < m_fixedRows; });
        dropWhere(m_setMergeRows, [&](int r) { return r < m_fixedRows; });
    }
}

void GridModel::setFixedCols(int n) {
    m_fixedCols = std::clamp(n, 0, m_cols);
}

// The vectors are indexed without a bounds check, so public functions that take a row call this
// before they touch them.
void GridModel::checkRow(int row) const {
    if (row < 0 || row >= m_rows)
        throw std::out_of_range("grid: row " + std::to_string(row) + " outside 0.." + std::to_string(m_rows - 1));
}

void GridModel::checkCol(int col) const {
    if (col < 0 || col >= m_cols)
        throw std::out_of_range("grid: column " + std::to_string(col) + " outside 0.." + std::to_string(m_cols - 1));
}

void GridModel::checkCell(int row, int col) const {
    checkRow(row);
    checkCol(col);
}

void GridModel::checkAlignment(int alignment) {
    if (alignment < flexAlignLeftTop || alignment > flexAlignGeneral)
        throw std::invalid_argument("grid: alignment " + std::to_string(alignment) + " outside 0..9");
}

QString GridModel::text(int row, int col) const {
    checkCell(row, col);
    if (!isSourced(row)) return m_text[index(row, col)];
    // A text set here wins over the source, even an empty one: what counts is that the entry
    // exists. The source is asked with the grid's own row number, fixed rows included, so with one
    // fixed row the first data row is row 1.
    const auto set = m_setTexts.find(key(row, col));
    return set != m_setTexts.end() ? set->second : m_source->text(row, col);
}

QString GridModel::shownText(int row, int col) const {
    checkCell(row, col);
    if (!isSourced(row)) return m_text[index(row, col)];
    const auto set = m_setTexts.find(key(row, col));
    // A text set on a data cell is returned whole; only the source may shorten what is shown.
    return set != m_setTexts.end() ? set->second : m_source->shownText(row, col);
}

void GridModel::setText(int row, int col, const QString& text) {
    checkCell(row, col);
    if (isSourced(row))
        m_setTexts[key(row, col)] = text;
    else
        m_text[index(row, col)] = text;
}

int GridModel::colWidth(int col) const {
    checkCol(col);
    return m_colWidth[static_cast<std::size_t>(col)];
}

void GridModel::setColWidth(int col, int twips) {
    checkCol(col);
    m_colWidth[static_cast<std::size_t>(col)] = twips < 0 ? kDefaultColWidth : twips;
}

int GridModel::rowHeight(int row) const {
    checkRow(row);
    if (isSourced(row)) {
        const auto set = m_setHeights.find(row);
        return set != m_setHeights.end() ? set->second : m_dataRowHeight;
    }
    return m_rowHeight[static_cast<std::size_t>(row)];
}

void GridModel::setRowHeight(int row, int twips) {
    checkRow(row);
    // A negative height means the class default, not the source's shared height: with a shared
    // height of 300, passing -1 gives the row a height of 270 of its own. A height equal to the
    // shared one removes the entry, so the map grows only with rows that differ.
    const int height = twips < 0 ? kDefaultRowHeight : twips;
    if (!isSourced(row))
        m_rowHeight[static_cast<std::size_t>(row)] = height;
    else if (height == m_dataRowHeight)
        m_setHeights.erase(row);
    else
        m_setHeights[row] = height;
}

int GridModel::colAlignment(int col) const {
    checkCol(col);
    return m_colAlign[static_cast<std::size_t>(col)];
}

void GridModel::setColAlignment(int col, int alignment) {
    checkCol(col);
    checkAlignment(alignment);
    m_colAlign[static_cast<std::size_t>(col)] = alignment;
}

int GridModel::fixedAlignment(int col) const {
    checkCol(col);
    return m_fixedAlign[static_cast<std::size_t>(col)];
}

void GridModel::setFixedAlignment(int col, int alignment) {
    checkCol(col);
    // -1 is let through to take the fixed alignment away again, so that the heads follow the
    // column.
    if (alignment != -1) checkAlignment(alignment);
    m_fixedAlign[static_cast<std::size_t>(col)] = alignment;
}

int GridModel::cellAlignment(int row, int col) const {
    checkCell(row, col);
    // -1 stands for "none" because 0 is a real alignment (left and top), hence the tests for >= 0
    // below. With column alignment 7 and fixed alignment 4, a head cell gives 4 and a data cell 7,
    // unless the cell has its own. The result can be flexAlignGeneral, which the caller still has
    // to resolve by the text.
    int own = -1;
    if (!isSourced(row)) {
        own = m_cellAlign[index(row, col)];
    } else if (const auto set = m_setAlign.find(key(row, col)); set != m_setAlign.end()) {
        own = set->second;
    }
    if (own >= 0) return own;
    if (isFixed(row, col) && m_fixedAlign[static_cast<std::size_t>(col)] >= 0)
        return m_fixedAlign[static_cast<std::size_t>(col)];
    return m_colAlign[static_cast<std::size_t>(col)];
}

void GridModel::setCellAlignment(int row, int col, int alignment) {
    checkCell(row, col);
    // -1 is refused here, so a cell's own alignment can be replaced but not removed through this
    // function; clear() removes it.
    checkAlignment(alignment);
    if (isSourced(row))
        m_setAlign[key(row, col)] = static_cast<signed char>(alignment);
    else
        m_cellAlign[index(row, col)] = static_cast<signed char>(alignment);
}

// Row heights and merge flags set on single data rows stay in their maps, just as those of held
// rows stay in the vectors.
void GridModel::clear() {
    for (QString& t : m_text) t.clear();
    std::fill(m_cellAlign.begin(), m_cellAlign.end(), static_cast<signed char>(-1));
    // A source's rows read as the source gives them again; an empty source
    // stays empty.
    m_setTexts.clear();
    m_setAlign.clear();
}

void GridModel::setMergeCells(int setting) {
    if (setting != flexMergeNever && setting != flexMergeFree)
        throw std::invalid_argument("grid: MergeCells " + std::to_string(setting) + " not supported (0 never, 1 free)");
    m_mergeCells = setting;
}

bool GridModel::mergeRow(int row) const {
    checkRow(row);
    // Only rows that may merge have an entry, since setMergeRow() erases it when merging is turned
    // off.
    if (isSourced(row)) return m_setMergeRows.count(row) > 0;
    return m_mergeRow[static_cast<std::size_t>(row)] != 0;
}

void GridModel::setMergeRow(int row, bool allow) {
    checkRow(row);
    if (!isSourced(row))
        m_mergeRow[static_cast<std::size_t>(row)] = allow ? 1 : 0;
    else if (allow)
        m_setMergeRows[row] = 1;
    else
        m_setMergeRows.erase(row);
}

bool GridModel::mergeCol(int col) const {
    checkCol(col);
    return m_mergeCol[static_cast<std::size_t>(col)] != 0;
}

void GridModel::setMergeCol(int col, bool allow) {
    checkCol(col);
    m_mergeCol[static_cast<std::size_t>(col)] = allow ? 1 : 0;
}

// Expects a valid cell; mergedRange() checks it. Texts are compared whole, through text(), and
// equal empty texts join too. With a source each step asks for another row, so a long run of equal
// texts reads all its rows. With 1 fixed row and the column "A", "A", "A", "B", row 2 gives {1,
// 2}: the equal head stays out.
std::pair<int, int> GridModel::verticalRun(int row, int col) const {
    if (!m_mergeCol[static_cast<std::size_t>(col)]) return {row, row};
    const int lo = row < m_fixedRows ? 0 : m_fixedRows;
    const int hi = row < m_fixedRows ? m_fixedRows - 1 : m_rows - 1;
    const QString t = text(row, col);
    int a = row;
    while (a > lo && text(a - 1, col) == t) --a;
    int b = row;
    while (b < hi && text(b + 1, col) == t) ++b;
    return {a, b};
}

CellRange GridModel::mergedRange(int row, int col) const {
    checkCell(row, col);
    CellRange range{row, col, row, col};
    if (m_mergeCells == flexMergeNever) return range;

    const auto run = verticalRun(row, col);
    range.row1 = run.first;
    range.row2 = run.second;

    // The block can widen only if every row in it may merge; otherwise it stays one column wide.
    for (int r = run.first; r <= run.second; ++r) {
        if (!mergeRow(r)) return range;  // some row of the block may not merge sideways
    }
    const int lo = col < m_fixedCols ? 0 : m_fixedCols;
    const int hi = col < m_fixedCols ? m_fixedCols - 1 : m_cols - 1;
    const QString t = text(row, col);
    // Testing one row is enough: a neighbour with the same run holds one text throughout that run,
    // so the whole block matches. The cheaper text test comes first and spares the walk down
    // columns that differ.
    auto joins = [&](int c) { return text(row, c) == t && verticalRun(row, c) == run; };
    while (range.col1 > lo && joins(range.col1 - 1)) --range.col1;
    while (range.col2 < hi && joins(range.col2 + 1)) ++range.col2;
    return range;
}

ParsedFormat GridModel::parseFormatString(const QString& format) {
    ParsedFormat parsed;
    // Only the first ';' separates; later ones stay in the row texts. "<Name|>Qty;|A" gives the
    // columns "Name" (alignment 1) and "Qty" (7) and the row texts "" and "A".
    const qsizetype semicolon = format.indexOf(QLatin1Char(';'));
    const QString columnPart = semicolon < 0 ? format : format.left(semicolon);
    if (semicolon >= 0) {
        parsed.hasRowPart = true;
        const QString rowPart = format.mid(semicolon + 1);
        for (const QString& entry : rowPart.split(QLatin1Char('|'))) parsed.rowTexts.push_back(entry);
    }
    // Splitting an empty text still yields one empty entry, so without this test a format with a
    // row part alone would report one column.
    if (!columnPart.isEmpty()) {
        for (const QString& entry : columnPart.split(QLatin1Char('|'))) {
            ParsedFormat::Column column;
            column.text = entry;
            if (!entry.isEmpty()) {
                const QChar mark = entry.front();
                if (mark == QLatin1Char('<'))
                    column.alignment = flexAlignLeftCenter;
                else if (mark == QLatin1Char('^'))
                    column.alignment = flexAlignCenterCenter;
                else if (mark == QLatin1Char('>'))
                    column.alignment = flexAlignRightCenter;
                // Only one mark is taken off: "<<A" is left-aligned with the head "<A".
                if (column.alignment >= 0) column.text = entry.mid(1);
            }
            parsed.columns.push_back(std::move(column));
        }
    }
    return parsed;
}

}  // namespace velt::grid
