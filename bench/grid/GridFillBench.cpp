// Fills a grid of 10,000 records by 30 columns the two ways the forms do it
// (TextMatrix per cell; Row, Col and Text per cell), then scrolls it from top
// to bottom a page at a time, repainting each page. Prints the times.
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

using velt::grid::FlexGrid;

namespace {

constexpr int kRecords = 10000;
constexpr int kCols = 30;

void prepare(FlexGrid& grid) {
    grid.setRows(kRecords + 1);
    grid.setCols(kCols);
    for (int c = 0; c < kCols; ++c) grid.setColWidth(c, c == 0 ? 500 : 1000);
}

double fillByTextMatrix(FlexGrid& grid) {
    QElapsedTimer timer;
    timer.start();
    prepare(grid);
    for (int r = 0; r <= kRecords; ++r) {
        grid.setRowHeight(r, 300);
        for (int c = 0; c < kCols; ++c) grid.setTextMatrix(r, c, "10-2004-" + std::to_string(r * kCols + c));
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double fillByCurrentCell(FlexGrid& grid) {
    QElapsedTimer timer;
    timer.start();
    prepare(grid);
    for (int r = 0; r <= kRecords; ++r) {
        for (int c = 0; c < kCols; ++c) {
            grid.setRow(r);
            grid.setCol(c);
            grid.setText("출원인 " + std::to_string(r));
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    FlexGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    std::printf("grid fill, %d x %d cells\n", kRecords + 1, kCols);
    std::printf("  TextMatrix per cell:        %8.1f ms\n", fillByTextMatrix(grid));
    grid.Clear();
    std::printf("  Row, Col, Text per cell:    %8.1f ms\n", fillByCurrentCell(grid));

    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    for (int top = 1; top < kRecords; top += 30, ++pages) {
        grid.setTopRow(top);
        grid.viewport()->repaint();
    }
    const double scrollMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("  scroll and repaint %d pages: %8.1f ms (%.2f ms a page)\n", pages, scrollMs, scrollMs / pages);
    return 0;
}
