/*
 * Paints two sample grids in real widgets, saves each picture as a PNG and samples pixels to check
 * merged headings and selection colours. The first test takes its grid from MatrixGrid, which
 * fills, merges, selects and shows it; the second builds its own. In both, contents and selection
 * are set first, pending events are processed, and then the widget is grabbed. viewportCellRect
 * gives the places to sample, and the checks read the image in memory, not the saved file.
 */
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velt::grid::FlexGrid;

namespace {

QString pictureDir() {
    const QString dir = QStringLiteral(VELT_BINARY_DIR "/tests/platform/grid");
    // Creates missing parent directories too and accepts an existing one. The result is not tested
    // here: a directory that can't be made shows up as a failed save in the tests.
    QDir().mkpath(dir);
    return dir;
}

// A technology-by-applicant matrix: two code levels as heading columns that
// merge downwards, one row per patent, the application number in the column
// of its applicant.
struct MatrixGrid {
    QWidget host;
    // Owned by host as its Qt parent, so it is not deleted here.
    FlexGrid* grid;

    MatrixGrid() {
        host.resize(640, 300);
        grid = new FlexGrid(&host);
        grid->setGeometry(0, 0, 640, 300);

        const std::vector<std::vector<std::string>> cells = {
            {"대분류", "중분류", "삼성전자", "엘지전자", "한국전자통신연구원"},
            {"A", "A1", "10-1998-0012345", "", ""},
            {"A", "A1", "", "10-1999-0004711", ""},
            {"A", "A1", "10-2000-0000815", "", ""},
            {"A", "A2", "", "", "10-2001-0033333"},
            {"B", "B1", "", "10-1998-0020202", ""},
            {"B", "B1", "", "10-1999-0030303", ""},
            {"B", "B2", "10-2002-0777777", "", ""},
            {"C", "C1", "", "", "10-2003-0123456"},
        };
        // Number of heading columns: they are fixed, narrower than the rest, and alone in merging
        // downwards.
        const int k = 2;
        grid->setRows(static_cast<int>(cells.size()));
        grid->setCols(static_cast<int>(cells.front().size()));
        grid->setFixedCols(k);
        grid->setFixedRows(1);
        grid->setScrollBars(velt::grid::flexScrollBarBoth);
        grid->setScrollTrack(true);
        for (int c = 0; c < grid->Cols(); ++c) grid->setColWidth(c, c < k ? 900 : 2600);
        for (int r = 0; r < grid->Rows(); ++r) {
            grid->setRowHeight(r, 300);
            for (int c = 0; c < grid->Cols(); ++c) {
                // setText writes to the current cell, so row and column are set before each text.
                // The loop therefore leaves the current cell at 8,4.
                grid->setRow(r);
                grid->setCol(c);
                grid->setText(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            }
        }
        grid->setMergeCells(velt::grid::flexMergeFree);
        for (int r = 0; r < grid->Rows(); ++r) grid->setMergeRow(r, true);
        for (int c = 0; c < k; ++c) grid->setMergeCol(c, true);
        // Row and column come before RowSel and ColSel, because moving the current cell collapses
        // the selection. The block 2,3 to 3,4 stays clear of every sampled cell.
        grid->setRow(2);
        grid->setCol(3);
        grid->setRowSel(3);
        grid->setColSel(4);
        host.show();
        QApplication::processEvents();
    }
};

// Counts pixels darker than the cell backgrounds inside a rectangle.
int inkIn(const QImage& image, const QRect& rect) {
    int ink = 0;
    // QRect's bottom and right are the last pixels inside, hence <=. Grid lines of grey 192 are
    // above the limit of 110 and don't count as ink.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110) ++ink;
    return ink;
}

}  // namespace

TEST(FlexGridPicture, MatrixWithMergedKoreanHeadings) {
    MatrixGrid m;
    FlexGrid& grid = *m.grid;
    // Grabbing the viewport alone lets viewportCellRect coordinates index the image directly.
    const QImage image = grid.viewport()->grab().toImage();
    const QString path = pictureDir() + QStringLiteral("/flexgrid_matrix.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    const QColor fixedBackground = grid.palette().color(QPalette::Button);
    const QColor dataLine(0xc0, 0xc0, 0xc0);

    // Rows 1..3 of code A1 form one heading cell: no line between them, and
    // the code is written once, in the middle of the block.
    const QRect a1Row1 = grid.viewportCellRect(1, 1);
    const QRect a1Row2 = grid.viewportCellRect(2, 1);
    const int x = a1Row1.left() + 4;
    EXPECT_EQ(QColor(image.pixel(x, a1Row1.bottom())), fixedBackground);
    EXPECT_EQ(QColor(image.pixel(x, a1Row2.bottom())), fixedBackground);
    // The margins keep border lines out of the count. With three rows of 20 pixels the block's
    // middle is at 30, inside row 2, so row 1 must be blank.
    EXPECT_EQ(inkIn(image, a1Row1.adjusted(2, 2, -2, -4)), 0) << "text drawn in each row";
    EXPECT_GT(inkIn(image, a1Row2.adjusted(2, 2, -2, -4)), 0) << "text of the block missing";
    // A2 is a block of its own below A1, so a line separates them.
    EXPECT_NE(QColor(image.pixel(x, grid.viewportCellRect(3, 1).bottom())), fixedBackground);
    // Code A spans the four rows of A1 and A2.
    const int xA = grid.viewportCellRect(1, 0).left() + 4;
    // Column 1 has a line at this same height, so each column merges by its own texts.
    EXPECT_EQ(QColor(image.pixel(xA, grid.viewportCellRect(3, 0).bottom())), fixedBackground);
    EXPECT_NE(QColor(image.pixel(xA, grid.viewportCellRect(4, 0).bottom())), fixedBackground);

    // The patent columns never merge downwards: every row keeps its line.
    const QRect number = grid.viewportCellRect(5, 3);
    EXPECT_EQ(QColor(image.pixel(number.left() + 4, number.bottom())), dataLine);
    EXPECT_EQ(QColor(image.pixel(number.left() + 4, grid.viewportCellRect(6, 3).bottom())), dataLine);
}

TEST(FlexGridPicture, NavigatorWithWholeRowsSelected) {
    QWidget host;
    host.resize(700, 260);
    auto* grid = new FlexGrid(&host);
    grid->setGeometry(0, 0, 700, 260);
    const std::vector<std::pair<const char*, int>> columns = {
        {"No", 500},        {"출원번호", 1500}, {"출원일자", 1000}, {"등록번호", 1500},
        {"특허종류", 1000}, {"출원인", 1500},   {"제목", 2000},
    };
    // One heading row and 30 records. The fixed row and column stay at their default of one each.
    grid->setRows(31);
    grid->setCols(static_cast<int>(columns.size()));
    for (int c = 0; c < grid->Cols(); ++c) {
        grid->setColWidth(c, columns[static_cast<std::size_t>(c)].second);
        grid->setTextMatrix(0, c, columns[static_cast<std::size_t>(c)].first);
    }
    const char* kinds[] = {"공개특허", "등록특허", "공개실용"};
    const char* owners[] = {"삼성전자", "엘지전자", "포스코"};
    for (int r = 0; r < grid->Rows(); ++r) {
        grid->setRowHeight(r, 300);
        if (r == 0) continue;
        grid->setTextMatrix(r, 0, std::to_string(r));
        grid->setTextMatrix(r, 1, "10-2004-00" + std::to_string(10000 + r));
        // Month runs from 01 to 09 and day from 10 to 19, so each date is valid: row 13 gives
        // 2004.05.13.
        grid->setTextMatrix(r, 2, "2004.0" + std::to_string(1 + r % 9) + ".1" + std::to_string(r % 10));
        // Column 3 is left without record texts, so no glyph can cover the pixels sampled there.
        grid->setTextMatrix(r, 4, kinds[r % 3]);
        grid->setTextMatrix(r, 5, std::string(" ") + owners[r % 3]);
        grid->setTextMatrix(r, 6, " 저소음 냉각 팬의 제어 장치 " + std::to_string(r));
    }
    host.show();
    QApplication::processEvents();
    // 31 rows of 20 pixels need 620 in a grid 260 high, so there is room to scroll, and rows 7 to
    // 10 remain in view for sampling.
    grid->setTopRow(5);
    // Rows 7 to 9 chosen by their numbers, as for a deletion.
    grid->setRow(7);
    grid->setCol(1);
    grid->setRowSel(9);
    grid->setColSel(grid->Cols() - 1);
    QApplication::processEvents();

    // This grab includes the grid's frame, so the viewport's position is added to each cell
    // position below.
    const QImage image = grid->grab().toImage();
    const QString path = pictureDir() + QStringLiteral("/flexgrid_navigator.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    // Selected cells other than the current one are highlighted; the heads stay.
    const QPoint offset = grid->viewport()->pos();
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    EXPECT_EQ(QColor(image.pixel(grid->viewportCellRect(8, 3).topLeft() + offset + QPoint(2, 2))), highlight);
    // Cell 7,1 is inside the selected range but is the current cell, which keeps its normal
    // background.
    EXPECT_NE(QColor(image.pixel(grid->viewportCellRect(7, 1).topLeft() + offset + QPoint(2, 2))), highlight);
    EXPECT_NE(QColor(image.pixel(grid->viewportCellRect(8, 0).topLeft() + offset + QPoint(2, 2))), highlight);
    // Row 10 is the first one past RowSel 9, which checks that the highlight ends there.
    EXPECT_NE(QColor(image.pixel(grid->viewportCellRect(10, 3).topLeft() + offset + QPoint(2, 2))), highlight);
}
