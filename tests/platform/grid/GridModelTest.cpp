/*
 * Exercises the grid's data model on its own, with no widget or application object involved. Each
 * test builds fresh models and reads the effect of a setter back through the getters, covering
 * size, fixed parts, index checks, alignment, clearing, merging and format strings. For merging,
 * gridOf fills a model, applyMerge switches the flags on, and mergedRange is asked for the block
 * around one cell. A seeded random test then checks the same blocks over whole grids. Table-driven
 * tests print the case name on failure, so names should stay distinct.
 */
#include "platform/grid/GridModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using velt::grid::CellRange;
using velt::grid::GridModel;
using velt::grid::ParsedFormat;

namespace {

// Decodes the literal as UTF-8 explicitly, since many of the texts are Korean and a Latin-1
// conversion would split each syllable into several characters.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds a grid from rows of texts; the first `fixedRows` rows and
// `fixedCols` columns are fixed.
GridModel gridOf(const std::vector<std::vector<const char*>>& cells, int fixedRows, int fixedCols) {
    GridModel m;
    m.setRows(static_cast<int>(cells.size()));
    // The first row sets the width, so there must be at least one row, and the others must be no
    // shorter because the loop below indexes them up to m.cols().
    m.setCols(static_cast<int>(cells.front().size()));
    // The fixed counts come after the size because they are cut to the current size: on the
    // initial 2 x 2 grid a request for three fixed rows would not survive.
    m.setFixedRows(fixedRows);
    m.setFixedCols(fixedCols);
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            m.setText(r, c, q(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
    return m;
}

}  // namespace

// The other tests start from these defaults too, so a test that sets no fixed counts works with
// row 0 and column 0 as heads.
TEST(GridModel, StartsAsTwoByTwoWithOneFixedRowAndColumn) {
    GridModel m;
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.cols(), 2);
    EXPECT_EQ(m.fixedRows(), 1);
    EXPECT_EQ(m.fixedCols(), 1);
    EXPECT_EQ(m.colWidth(1), GridModel::kDefaultColWidth);
    EXPECT_EQ(m.rowHeight(1), GridModel::kDefaultRowHeight);
    EXPECT_EQ(m.colAlignment(1), velt::grid::flexAlignGeneral);
    EXPECT_EQ(m.mergeCells(), velt::grid::flexMergeNever);
}

TEST(GridModel, ResizingKeepsEveryCellAtItsRowAndColumn) {
    GridModel m;
    m.setRows(3);
    m.setCols(3);
    // Each text encodes its own position, row times ten plus column, so cell (2, 1) holds "21" and
    // a misplaced text shows where it came from.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.setText(r, c, QString::number(r * 10 + c));
    m.setColWidth(2, 1234);

    // With that layout cell (2, 1) goes from index 2 * 3 + 1 = 7 to 2 * 5 + 1 = 11, so widening
    // must move texts and not merely append space.
    m.setCols(5);  // rows are stored one after another, so every row moves
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.text(r, c), QString::number(r * 10 + c)) << r << "," << c;
        EXPECT_TRUE(m.text(r, 3).isEmpty());
        EXPECT_TRUE(m.text(r, 4).isEmpty());
    }
    // Widths belong to column indexes: the old column keeps its 1234 while an added one gets the
    // default.
    EXPECT_EQ(m.colWidth(2), 1234);
    EXPECT_EQ(m.colWidth(4), GridModel::kDefaultColWidth);

    m.setRows(5);
    EXPECT_EQ(m.text(2, 2), QStringLiteral("22"));
    EXPECT_TRUE(m.text(4, 0).isEmpty());

    m.setCols(2);
    m.setRows(2);
    EXPECT_EQ(m.text(1, 1), QStringLiteral("11"));
    // With two rows left, 2 is the first index past the end, so reading a dropped row throws
    // instead of returning an old or empty text.
    EXPECT_THROW(m.text(2, 0), std::out_of_range);

    // Growing again brings back empty cells, not the dropped texts.
    m.setCols(3);
    m.setRows(3);
    EXPECT_TRUE(m.text(2, 2).isEmpty());
    // This cell lay in a row that was kept but in a column that was dropped, and held "2" before.
    // It catches texts left behind by narrowing, which the check on (2, 2) alone could miss.
    EXPECT_TRUE(m.text(0, 2).isEmpty());
}

TEST(GridModel, FixedRowsAndColumnsNeverExceedTheGrid) {
    GridModel m;
    m.setRows(3);
    m.setCols(4);
    // Too large a count is cut to the grid's size rather than refused: 5 becomes 3 rows and 9
    // becomes 4 columns.
    m.setFixedRows(5);
    m.setFixedCols(9);
    EXPECT_EQ(m.fixedRows(), 3);
    EXPECT_EQ(m.fixedCols(), 4);

    // A grid of heads alone keeps its one fixed row.
    m.setFixedRows(1);
    m.setRows(1);
    EXPECT_EQ(m.fixedRows(), 1);
    // Shrinking the grid must pull the fixed count down with it, here from 1 to 0, without another
    // call to setFixedRows.
    m.setRows(0);
    EXPECT_EQ(m.fixedRows(), 0);
    // A negative fixed count is read as zero, whereas a negative row count throws, as the next
    // test shows.
    m.setFixedCols(-2);
    EXPECT_EQ(m.fixedCols(), 0);
}

TEST(GridModel, IndexesOutsideTheGridThrow) {
    GridModel m;  // 2 x 2
    // The calls are wrapped in functions so that one loop can run each of them under EXPECT_THROW.
    // They share m by reference, so its size must stay 2 x 2 for the indexes to remain out of
    // range.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"text row -1", [&] { m.text(-1, 0); }},
        {"text row 2", [&] { m.text(2, 0); }},
        {"text col 2", [&] { m.text(0, 2); }},
        {"setText", [&] { m.setText(0, 5, QString()); }},
        {"colWidth", [&] { m.colWidth(2); }},
        {"setRowHeight", [&] { m.setRowHeight(3, 300); }},
        {"setColAlignment col", [&] { m.setColAlignment(7, 1); }},
        {"setMergeRow", [&] { m.setMergeRow(2, true); }},
        {"mergeCol", [&] { m.mergeCol(-1); }},
        {"mergedRange", [&] { m.mergedRange(0, 9); }},
    };
    for (const auto& [name, call] : cases) EXPECT_THROW(call(), std::out_of_range) << name;
    // A bad index gives out_of_range, a bad value gives invalid_argument. The row and column in
    // the calls below are valid, so it is the value alone that must be refused.
    EXPECT_THROW(m.setRows(-1), std::invalid_argument);
    EXPECT_THROW(m.setColAlignment(0, 10), std::invalid_argument);
    EXPECT_THROW(m.setCellAlignment(0, 0, -1), std::invalid_argument);
    EXPECT_THROW(m.setMergeCells(2), std::invalid_argument);
}

// The lookup goes from the cell's own alignment to the fixed alignment, for head cells only, and
// then to the column's. Each step below sets one more level and checks that the cells it does not
// concern keep their answer.
TEST(GridModel, CellAlignmentFallsBackToFixedThenColumnAlignment) {
    GridModel m;
    m.setRows(3);
    m.setCols(3);
    m.setColAlignment(1, velt::grid::flexAlignLeftBottom);
    EXPECT_EQ(m.cellAlignment(0, 1), velt::grid::flexAlignLeftBottom);  // head follows column
    EXPECT_EQ(m.cellAlignment(2, 1), velt::grid::flexAlignLeftBottom);

    // Row 0 is fixed, so the head of column 1 changes while the data cell under it still follows
    // the column.
    m.setFixedAlignment(1, velt::grid::flexAlignCenterCenter);
    EXPECT_EQ(m.cellAlignment(0, 1), velt::grid::flexAlignCenterCenter);
    EXPECT_EQ(m.cellAlignment(2, 1), velt::grid::flexAlignLeftBottom);

    m.setCellAlignment(2, 1, velt::grid::flexAlignRightTop);
    EXPECT_EQ(m.cellAlignment(2, 1), velt::grid::flexAlignRightTop);
    EXPECT_EQ(m.cellAlignment(1, 1), velt::grid::flexAlignLeftBottom);
    // Column 2 was given no alignment at any level, so the default general alignment comes
    // through.
    EXPECT_EQ(m.cellAlignment(2, 2), velt::grid::flexAlignGeneral);
}

TEST(GridModel, ClearEmptiesTextsAndCellFormatsButKeepsLayout) {
    GridModel m;
    m.setRows(4);
    m.setCols(3);
    m.setText(0, 1, q("출원번호"));
    m.setText(3, 2, q("x"));
    m.setColWidth(1, 1500);
    m.setRowHeight(2, 300);
    m.setColAlignment(2, velt::grid::flexAlignRightCenter);
    m.setCellAlignment(3, 2, velt::grid::flexAlignLeftTop);
    m.setMergeCells(velt::grid::flexMergeFree);
    m.setMergeCol(0, true);

    m.clear();

    EXPECT_TRUE(m.text(0, 1).isEmpty());
    EXPECT_TRUE(m.text(3, 2).isEmpty());
    EXPECT_EQ(m.rows(), 4);
    EXPECT_EQ(m.cols(), 3);
    EXPECT_EQ(m.colWidth(1), 1500);
    EXPECT_EQ(m.rowHeight(2), 300);
    // The cell's own left-top alignment is gone, and the column's right-centre shows through. One
    // check thus proves both that cell formats are dropped and that column formats stay.
    EXPECT_EQ(m.cellAlignment(3, 2), velt::grid::flexAlignRightCenter);
    EXPECT_EQ(m.mergeCells(), velt::grid::flexMergeFree);
    EXPECT_TRUE(m.mergeCol(0));
}

// ------------------------------------------------------------------ merging

namespace {

// One question to mergedRange: the grid, its merge flags, the cell asked about and the block it
// must belong to. Blocks are written as first row, first column, last row, last column, both ends
// included, so {1, 0, 3, 0} is rows 1 to 3 of column 0.
struct MergeCase {
    const char* name;
    std::vector<std::vector<const char*>> cells;
    int fixedRows;
    int fixedCols;
    std::vector<int> mergeCols;  // columns allowed to merge downwards
    std::vector<int> mergeRows;  // rows allowed to merge sideways; {-1} = all
    int row;
    int col;
    CellRange expected;
};

// Only switches flags on, so it needs a fresh model; flags left from another case would stay set
// and change the blocks.
void applyMerge(GridModel& m, const MergeCase& c) {
    m.setMergeCells(velt::grid::flexMergeFree);
    for (int col : c.mergeCols) m.setMergeCol(col, true);
    // Only the list holding -1 and nothing else means all rows. Mixed with other numbers, -1 would
    // be passed on as a row index.
    if (c.mergeRows == std::vector<int>{-1}) {
        for (int r = 0; r < m.rows(); ++r) m.setMergeRow(r, true);
    } else {
        for (int r : c.mergeRows) m.setMergeRow(r, true);
    }
}

// An applicant-by-year matrix: one heading column, one row per patent, the
// application number in the column of its year.
const std::vector<std::vector<const char*>> kApplicantByYear = {
    {"출원인", "1998", "1999", "2000"}, {"삼성전자", "KR1998-01", "", ""}, {"삼성전자", "", "KR1999-07", ""},
    {"삼성전자", "", "KR1999-09", ""},  {"엘지전자", "KR1998-02", "", ""}, {"엘지전자", "", "", "KR2000-03"},
};

// Two code levels as heading columns.
const std::vector<std::vector<const char*>> kTwoLevels = {
    {"대분류", "중분류", "1998", "1999"},
    {"A", "A1", "n1", ""},
    {"A", "A1", "", "n2"},
    {"A", "A2", "n3", ""},
    {"B", "B1", "", "n4"},
};

}  // namespace

// Together the cases fix how a block grows. Equal texts join downwards where the column allows it,
// and columns join sideways only if their runs cover the same rows and all those rows allow it.
// Two columns with "A" in rows 1 and 2 thus give {1, 0, 2, 1}, but if row 2 may not merge sideways
// the block stays {1, 0, 2, 0}. Fixed and data cells are not joined even when their texts are
// equal.
TEST(GridModel, MergedRanges) {
    const std::vector<MergeCase> cases = {
        {"an applicant's three rows form one heading cell", kApplicantByYear, 1, 1, {0}, {-1}, 2, 0, {1, 0, 3, 0}},
        {"the next applicant starts its own block", kApplicantByYear, 1, 1, {0}, {-1}, 5, 0, {4, 0, 5, 0}},
        {"two numbers of one year in one column stay apart", kApplicantByYear, 1, 1, {0}, {-1}, 2, 2, {2, 2, 2, 2}},
        {"empty neighbours along a merging row are one cell", kApplicantByYear, 1, 1, {0}, {-1}, 1, 2, {1, 2, 1, 3}},
        {"a patent column does not merge down even over equal texts",
         kApplicantByYear,
         1,
         1,
         {0},
         {-1},
         3,
         1,
         {3, 1, 3, 1}},
        {"first code level spans the rows of its second-level codes",
         kTwoLevels,
         1,
         2,
         {0, 1},
         {-1},
         2,
         0,
         {1, 0, 3, 0}},
        {"each second-level code spans its own rows", kTwoLevels, 1, 2, {0, 1}, {-1}, 1, 1, {1, 1, 2, 1}},
        {"a single second-level row", kTwoLevels, 1, 2, {0, 1}, {-1}, 3, 1, {3, 1, 3, 1}},
        {"heads never merge with the data below them",
         {{"A", "h"}, {"A", "x"}, {"A", "y"}},
         1,
         1,
         {0},
         {-1},
         1,
         0,
         {1, 0, 2, 0}},
        {"fixed and data cells of a row stay apart", {{"h", "h2"}, {"X", "X"}}, 1, 1, {}, {-1}, 1, 0, {1, 0, 1, 0}},
        {"a column merges down only where allowed",
         {{"h", "h"}, {"A", "A"}, {"A", "A"}},
         1,
         0,
         {1},
         {},
         1,
         0,
         {1, 0, 1, 0}},
        {"no sideways merge in a row that does not allow it",
         {{"h", "h"}, {"A", "A"}},
         1,
         0,
         {},
         {0},
         1,
         0,
         {1, 0, 1, 0}},
        {"sideways merge needs the same vertical extent",
         {{"h", "h"}, {"A", "A"}, {"A", "B"}},
         1,
         0,
         {0},
         {-1},
         1,
         1,
         {1, 1, 1, 1}},
        {"two merged columns with equal texts make one block",
         {{"h", "h"}, {"A", "A"}, {"A", "A"}, {"B", "C"}},
         1,
         0,
         {0, 1},
         {-1},
         2,
         1,
         {1, 0, 2, 1}},
        {"a block stays vertical when one of its rows may not merge sideways",
         {{"h", "h"}, {"A", "A"}, {"A", "A"}},
         1,
         0,
         {0, 1},
         {0, 1},
         1,
         0,
         {1, 0, 2, 0}},
        {"equal heads along the head row", {{"연도", "연도", "x"}, {"a", "b", "c"}}, 1, 0, {}, {0}, 0, 1, {0, 0, 0, 1}},
    };
    for (const MergeCase& c : cases) {
        // A new model for each case, because applyMerge does not reset flags.
        GridModel m = gridOf(c.cells, c.fixedRows, c.fixedCols);
        applyMerge(m, c);
        const CellRange got = m.mergedRange(c.row, c.col);
        EXPECT_EQ(got, c.expected) << c.name << ": got rows " << got.row1 << ".." << got.row2 << " cols " << got.col1
                                   << ".." << got.col2;
    }
}

TEST(GridModel, NoMergingUnlessMergeCellsIsSet) {
    GridModel m = gridOf(kApplicantByYear, 1, 1);
    // The flags are set while merging is still off, and no flag is touched afterwards. They must
    // therefore be remembered through the mode changes below, and blocks must follow the mode at
    // the time of asking.
    for (int r = 0; r < m.rows(); ++r) m.setMergeRow(r, true);
    m.setMergeCol(0, true);
    EXPECT_EQ(m.mergedRange(2, 0), (CellRange{2, 0, 2, 0}));
    m.setMergeCells(velt::grid::flexMergeFree);
    EXPECT_EQ(m.mergedRange(2, 0), (CellRange{1, 0, 3, 0}));
    m.setMergeCells(velt::grid::flexMergeNever);
    EXPECT_EQ(m.mergedRange(2, 0), (CellRange{2, 0, 2, 0}));
}

// The drawing relies on the blocks cutting the grid into rectangles: every
// cell of a block must report that same block.
TEST(GridModel, MergedBlocksPartitionTheGrid) {
    // The fixed seed repeats the same grids on each run with the same standard library, so the
    // round number in a failure message leads back to the grid.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, 2);
    // With only three texts, one of them empty, two neighbours are equal about one time in three,
    // which makes blocks of many shapes likely.
    const char* words[] = {"", "A", "B"};
    for (int round = 0; round < 20; ++round) {
        GridModel m;
        m.setRows(12);
        m.setCols(7);
        // The remainders by 3 and 4 run through all twelve pairs of fixed counts within the first
        // twelve rounds; round 5, for example, has two fixed rows and one fixed column.
        m.setFixedRows(round % 3);
        m.setFixedCols(round % 4);
        m.setMergeCells(velt::grid::flexMergeFree);
        for (int r = 0; r < m.rows(); ++r) {
            m.setMergeRow(r, pick(random) != 0);
            for (int c = 0; c < m.cols(); ++c) m.setText(r, c, QString::fromLatin1(words[pick(random)]));
        }
        for (int c = 0; c < m.cols(); ++c) m.setMergeCol(c, pick(random) != 0);

        for (int r = 0; r < m.rows(); ++r) {
            for (int c = 0; c < m.cols(); ++c) {
                const CellRange block = m.mergedRange(r, c);
                // An assertion that ends the test, because the checks below make no sense for a
                // block that does not hold its own cell.
                ASSERT_TRUE(block.contains(r, c)) << "round " << round;
                // Two corners are enough. Fixed cells are the first rows and columns, so a block
                // that mixed both kinds would have a fixed top-left corner and a data bottom-right
                // one.
                EXPECT_EQ(m.isFixed(block.row1, block.col1), m.isFixed(block.row2, block.col2))
                    << "block crosses the heads, round " << round;
                for (int rr = block.row1; rr <= block.row2; ++rr) {
                    for (int cc = block.col1; cc <= block.col2; ++cc) {
                        EXPECT_EQ(m.text(rr, cc), m.text(r, c)) << "round " << round;
                        // Overlapping blocks would share a cell, and that cell can report only one
                        // of them, so equality here for each cell rules out overlaps.
                        EXPECT_EQ(m.mergedRange(rr, cc), block)
                            << "round " << round << " cell " << rr << "," << cc << " of block at " << r << "," << c;
                    }
                }
            }
        }
    }
}

// ------------------------------------------------------------ format strings

TEST(GridModel, FormatStrings) {
    // Expected result of parsing one format. Alignment -1 stands for a column without a mark;
    // setCellAlignment throws on that value, so it is not an alignment to hand on unchecked.
    struct Case {
        const char* name;
        const char* format;
        std::vector<std::pair<int, const char*>> columns;  // alignment, text
        bool hasRowPart;
        std::vector<const char*> rows;
    };
    const int L = velt::grid::flexAlignLeftCenter;
    const int C = velt::grid::flexAlignCenterCenter;
    const int R = velt::grid::flexAlignRightCenter;
    // Bars separate the entries, a leading ^, < or > sets the alignment and is taken off the text,
    // and a semicolon starts the row heads. A leading bar yields an empty first entry, so
    // "|Name|Address" gives three columns. An empty column part gives no columns at all, not one
    // empty column.
    const std::vector<Case> cases = {
        {"job history heads keep their blanks",
         "^    작업일자    |^작업주체|^수집건수|^삽입건수|^자체중복|^기존중복|^부적합|<       작업내용",
         {{C, "    작업일자    "},
          {C, "작업주체"},
          {C, "수집건수"},
          {C, "삽입건수"},
          {C, "자체중복"},
          {C, "기존중복"},
          {C, "부적합"},
          {L, "       작업내용"}},
         false,
         {}},
        {"three centred heads",
         "^기술구성요소|^유사어|^건수",
         {{C, "기술구성요소"}, {C, "유사어"}, {C, "건수"}},
         false,
         {}},
        {"unmarked and right-aligned heads", "a|>b", {{-1, "a"}, {R, "b"}}, false, {}},
        {"a mark alone gives an empty head", "<|x", {{L, ""}, {-1, "x"}}, false, {}},
        {"only the first character is a mark", "^<x", {{C, "<x"}}, false, {}},
        {"row heads after the semicolon",
         "|Name|Address;|Row1|Row2",
         {{-1, ""}, {-1, "Name"}, {-1, "Address"}},
         true,
         {"", "Row1", "Row2"}},
        {"row part alone", ";|r1", {}, true, {"", "r1"}},
        {"empty", "", {}, false, {}},
    };
    for (const Case& c : cases) {
        const ParsedFormat parsed = GridModel::parseFormatString(q(c.format));
        // Must stop the test on a mismatch, since the loop below indexes the parsed columns by the
        // expected count.
        ASSERT_EQ(parsed.columns.size(), c.columns.size()) << c.name;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(parsed.columns[i].alignment, c.columns[i].first) << c.name << " column " << i;
            EXPECT_EQ(parsed.columns[i].text, q(c.columns[i].second)) << c.name << " column " << i;
        }
        // Kept apart from the row texts so that a format with a semicolon can be told from one
        // without.
        EXPECT_EQ(parsed.hasRowPart, c.hasRowPart) << c.name;
        ASSERT_EQ(parsed.rowTexts.size(), c.rows.size()) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(parsed.rowTexts[i], q(c.rows[i])) << c.name << " row " << i;
    }
}
