#include "platform/forms/Twips.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using velt::forms::pixelsToTwips;
using velt::forms::twipsToPixels;
using velt::grid::FlexGrid;

namespace {

// Records the grid's events with the current cell as each handler sees it.
struct EventLog {
    std::vector<std::string> entries;

    void attach(FlexGrid& g) {
        auto cell = [&g] { return std::to_string(g.Row()) + "," + std::to_string(g.Col()); };
        QObject::connect(&g, &FlexGrid::LeaveCell, [this, cell] { add("LeaveCell " + cell()); });
        QObject::connect(&g, &FlexGrid::EnterCell, [this, cell] { add("EnterCell " + cell()); });
        QObject::connect(&g, &FlexGrid::RowColChange, [this] { add("RowColChange"); });
        QObject::connect(&g, &FlexGrid::Click, [this] { add("Click"); });
        QObject::connect(&g, &FlexGrid::DblClick, [this] { add("DblClick"); });
        QObject::connect(&g, &FlexGrid::Scroll, [this] { add("Scroll"); });
        QObject::connect(&g, &FlexGrid::MouseDown, [this](int button, int shift, float, float) {
            add("MouseDown " + std::to_string(button) + " " + std::to_string(shift));
        });
        QObject::connect(&g, &FlexGrid::KeyDown, [this](int& keyCode, int shift) {
            add("KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
        });
    }
    void add(std::string s) { entries.push_back(std::move(s)); }
};

std::string selectionOf(const FlexGrid& g) {
    return std::to_string(g.Row()) + "," + std::to_string(g.Col()) + " to " + std::to_string(g.RowSel()) + "," +
           std::to_string(g.ColSel());
}

// A navigator-like grid on a host window: a heading row, a numbering
// column, 300-twip rows and texts "r:c" in every data cell.
class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(700, 450);
        grid = new FlexGrid(&host);
        grid->setGeometry(20, 30, 520, 320);
        host.show();
        QApplication::processEvents();
    }

    void fill(int rows, int cols) {
        grid->setRows(rows);
        grid->setCols(cols);
        grid->setFixedRows(1);
        grid->setFixedCols(1);
        for (int c = 0; c < cols; ++c) {
            grid->setColWidth(c, c == 0 ? 500 : 1000);
            grid->setTextMatrix(0, c, "머리" + std::to_string(c));
        }
        for (int r = 0; r < rows; ++r) {
            grid->setRowHeight(r, 300);
            if (r > 0) grid->setTextMatrix(r, 0, std::to_string(r));
            for (int c = 1; c < cols && r > 0; ++c)
                grid->setTextMatrix(r, c, std::to_string(r) + ":" + std::to_string(c));
        }
        QApplication::processEvents();
    }

    QPoint centre(int row, int col) {
        const QRect rect = grid->viewportCellRect(row, col);
        EXPECT_FALSE(rect.isEmpty()) << "cell " << row << "," << col << " is not in view";
        return rect.center();
    }

    void click(int row, int col, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, centre(row, col));
    }

    // Through the window, as the platform delivers a real double click
    // (press, release, press, release, with the double click made by Qt).
    void doubleClickAt(const QPoint& viewportPos) {
        const QPoint inWindow = grid->viewport()->mapTo(&host, viewportPos);
        QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    }

    void sendMouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), grid->viewport()->mapToGlobal(QPointF(pos)), button, buttons,
                          Qt::NoModifier);
        m_timestamp += 1000;  // far apart: never a double click
        event.setTimestamp(m_timestamp);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    QWidget host;
    FlexGrid* grid = nullptr;

private:
    quint64 m_timestamp = 0;
};

}  // namespace

TEST_F(FlexGridTest, StartsLikeTheOriginalControl) {
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->Cols(), 2);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(selectionOf(*grid), "1,1 to 1,1");
    EXPECT_EQ(grid->ScrollBars(), velt::grid::flexScrollBarBoth);
    EXPECT_FALSE(grid->ScrollTrack());
    EXPECT_EQ(grid->MergeCells(), velt::grid::flexMergeNever);
    EXPECT_EQ(grid->ColAlignment(1), velt::grid::flexAlignGeneral);
}

TEST_F(FlexGridTest, TextsCrossAsUtf8IncludingFixedCells) {
    fill(5, 4);
    grid->setTextMatrix(0, 0, "No");
    grid->setTextMatrix(3, 2, "저소음 팬");
    EXPECT_EQ(grid->TextMatrix(0, 0), "No");
    EXPECT_EQ(grid->TextMatrix(0, 2), "머리2");
    EXPECT_EQ(grid->TextMatrix(3, 2), "저소음 팬");

    grid->setRow(3);
    grid->setCol(2);
    EXPECT_EQ(grid->Text(), "저소음 팬");
    grid->setText("핸드폰");
    EXPECT_EQ(grid->TextMatrix(3, 2), "핸드폰");

    EXPECT_THROW(grid->TextMatrix(5, 0), std::out_of_range);
    EXPECT_THROW(grid->setTextMatrix(0, 4, "x"), std::out_of_range);
    EXPECT_THROW(grid->setRow(5), std::out_of_range);
    EXPECT_THROW(grid->setColSel(-1), std::out_of_range);
}

// Current cell and selection after clicks on data cells, on the numbering
// column and on the heading row: the navigator's row deletion needs a whole
// row selected by its number, and its column deletion a whole column.
// A text wider than its column is drawn cut after a whole character and
// ended with "…": a patent number or a name cut at the edge would read as
// another one. A text that fits is drawn whole, and resting the pointer on a
// cut cell shows the whole text.
TEST_F(FlexGridTest, ATextTooWideIsCutAtAWholeCharacterWithAnEllipsisAndShownWholeUnderThePointer) {
    grid->setRows(4);
    grid->setCols(2);
    grid->setFixedCols(0);
    grid->setColWidth(0, 1000);
    grid->setColWidth(1, 4000);
    struct Case {
        const char* name;
        int row, col;
        const char* text;
        bool cut;
    };
    const Case cases[] = {
        {"a list of numbers in a narrow column", 1, 0, "KR2017-0012345|US2018-0001234", true},
        {"an applicant in a narrow column", 2, 0, "하늬솔에너지 주식회사", true},
        {"a short number", 3, 0, "KR1", false},
        {"the same name in a wide column", 2, 1, "하늬솔에너지 주식회사", false},
        {"a heading", 0, 0, "대응특허 목록 전체", true},
    };
    for (const auto& c : cases) grid->setTextMatrix(c.row, c.col, c.text);
    // The whole texts first: a tooltip once shown fades out only later.
    std::vector<const Case*> order;
    for (const auto& c : cases)
        if (!c.cut) order.push_back(&c);
    for (const auto& c : cases)
        if (c.cut) order.push_back(&c);
    for (const auto* pc : order) {
        const auto& c = *pc;
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const QString drawn = QString::fromStdString(grid->DrawnText(c.row, c.col));
        if (!c.cut) {
            EXPECT_EQ(drawn, text);
        } else {
            ASSERT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
            const QString kept = drawn.chopped(1);
            EXPECT_FALSE(kept.isEmpty());
            // Whole characters of the text, nothing of a broken one.
            EXPECT_TRUE(text.startsWith(kept)) << drawn.toStdString();
            EXPECT_LE(QFontMetrics(grid->font()).horizontalAdvance(drawn),
                      twipsToPixels(grid->ColWidth(c.col)) - 2 * 3 - 1);
        }
        const QPoint at = grid->viewportCellRect(c.row, c.col).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.cut ? text : QString());
    }
    QToolTip::hideText();
}

TEST_F(FlexGridTest, ClicksSetCurrentCellAndSelection) {
    struct Click {
        int row;
        int col;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"data cell", {{3, 2, {}}}, "3,2 to 3,2"},
        {"numbering cell selects the row across the data columns", {{4, 0, {}}}, "4,1 to 4,5"},
        {"head selects the column and makes it current", {{0, 3, {}}}, "1,3 to 9,3"},
        {"corner selects everything", {{0, 0, {}}}, "1,1 to 9,5"},
        {"shift-click stretches from the current cell", {{2, 2, {}}, {5, 4, Qt::ShiftModifier}}, "2,2 to 5,4"},
        {"shift-click upwards", {{6, 4, {}}, {2, 1, Qt::ShiftModifier}}, "6,4 to 2,1"},
        {"shift-click on numbers selects whole rows", {{3, 0, {}}, {6, 0, Qt::ShiftModifier}}, "3,1 to 6,5"},
        {"shift-click on heads selects whole columns", {{0, 2, {}}, {0, 5, Qt::ShiftModifier}}, "1,2 to 9,5"},
        {"a plain click after a range collapses it", {{0, 2, {}}, {4, 4, {}}}, "4,4 to 4,4"},
    };
    fill(10, 6);
    for (const Case& c : cases) {
        grid->setRow(1);
        grid->setCol(1);
        for (const Click& k : c.clicks) click(k.row, k.col, k.modifiers);
        EXPECT_EQ(selectionOf(*grid), c.expected) << c.name;
    }
}

TEST_F(FlexGridTest, WithoutFixedColumnAClickOnColumnZeroMakesItCurrent) {
    // The value program's comparison list and the record editor's lists.
    grid->setRows(6);
    grid->setCols(3);
    grid->setFixedCols(0);
    click(3, 0);
    EXPECT_EQ(selectionOf(*grid), "3,0 to 3,0");
    click(0, 2);  // head of a list without fixed column: the column
    EXPECT_EQ(selectionOf(*grid), "1,2 to 5,2");
}

TEST_F(FlexGridTest, DraggingStretchesTheSelection) {
    fill(10, 6);
    sendMouse(QEvent::MouseButtonPress, centre(2, 1), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(3, 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(4, 3), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre(4, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(*grid), "2,1 to 4,3");

    // Down the numbering column: whole rows.
    sendMouse(QEvent::MouseButtonPress, centre(5, 0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(7, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre(7, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(*grid), "5,1 to 7,5");

    // Along the heads: whole columns.
    sendMouse(QEvent::MouseButtonPress, centre(0, 2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(0, 4), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre(0, 4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(*grid), "1,2 to 9,4");

    // Moving without a button selects nothing.
    click(2, 2);
    sendMouse(QEvent::MouseMove, centre(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(selectionOf(*grid), "2,2 to 2,2");
}

TEST_F(FlexGridTest, DraggingPastTheBottomScrollsAndKeepsSelecting) {
    fill(200, 6);
    const QPoint below(centre(3, 2).x(), grid->viewport()->height() + 10);
    sendMouse(QEvent::MouseButtonPress, centre(3, 2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->TopRow(), 3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_GT(grid->RowSel(), 10);
    EXPECT_EQ(grid->ColSel(), 2);
}

TEST_F(FlexGridTest, ClickRaisesEventsInOrder) {
    fill(10, 6);
    EventLog log;
    log.attach(*grid);

    click(2, 3);
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"MouseDown 1 0", "LeaveCell 1,1", "EnterCell 2,3", "RowColChange", "Click"}));

    log.entries.clear();
    click(2, 3);  // the same cell: no cell events
    EXPECT_EQ(log.entries, (std::vector<std::string>{"MouseDown 1 0", "Click"}));

    log.entries.clear();
    click(5, 0);  // a row number: the current cell moves to the row's first data cell
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"MouseDown 1 0", "LeaveCell 2,3", "EnterCell 5,1", "RowColChange", "Click"}));

    log.entries.clear();
    click(4, 4, Qt::ShiftModifier);  // stretching the selection keeps the current cell
    EXPECT_EQ(log.entries, (std::vector<std::string>{"MouseDown 1 1", "Click"}));

    // Below the last row: a click, but no cell is chosen.
    log.entries.clear();
    const QPoint empty(centre(1, 2).x(), grid->viewport()->height() - 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"MouseDown 1 0", "Click"}));
    EXPECT_EQ(selectionOf(*grid), "5,1 to 4,4");
}

TEST_F(FlexGridTest, RightButtonReportsButLeavesTheCurrentCell) {
    fill(10, 6);
    float x = -1;
    float y = -1;
    int button = 0;
    QObject::connect(grid, &FlexGrid::MouseDown, [&](int b, int, float mx, float my) {
        button = b;
        x = mx;
        y = my;
    });
    EventLog log;
    log.attach(*grid);
    const QPoint pos = centre(4, 2);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    EXPECT_EQ(button, 2);
    // Twips from the grid's own corner, frame included.
    const QPoint inGrid = pos + grid->viewport()->pos();
    EXPECT_FLOAT_EQ(x, static_cast<float>(pixelsToTwips(inGrid.x())));
    EXPECT_FLOAT_EQ(y, static_cast<float>(pixelsToTwips(inGrid.y())));
    EXPECT_EQ(selectionOf(*grid), "1,1 to 1,1");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"MouseDown 2 0"}));
    EXPECT_EQ(grid->MouseRow(), 4);
    EXPECT_EQ(grid->MouseCol(), 2);
}

TEST_F(FlexGridTest, DoubleClickRaisesOneClickThenDblClick) {
    fill(10, 6);
    EventLog log;
    log.attach(*grid);

    // On a data row: the navigator opens its editor over the current cell; a
    // handler that toggles a mark on Click sees a single click.
    doubleClickAt(centre(6, 2));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"MouseDown 1 0", "LeaveCell 1,1", "EnterCell 6,2", "RowColChange",
                                                     "Click", "DblClick"}));
    EXPECT_EQ(grid->MouseRow(), 6);
    EXPECT_EQ(selectionOf(*grid), "6,2 to 6,2");

    // On a head: the navigator sorts by the column the first click made current.
    log.entries.clear();
    doubleClickAt(centre(0, 3));
    EXPECT_EQ(grid->MouseRow(), 0);
    EXPECT_EQ(grid->MouseCol(), 3);
    EXPECT_EQ(grid->Col(), 3);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back(), "DblClick");
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "Click"), 1);

    // Two separate clicks on one cell are two clicks.
    log.entries.clear();
    click(4, 4);
    click(4, 4);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "Click"), 2);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "DblClick"), 0);

    // Below the last row there is no row under the pointer.
    grid->setRows(3);
    QApplication::processEvents();
    log.entries.clear();
    const QPoint empty(centre(1, 2).x(), grid->viewport()->height() - 3);
    doubleClickAt(empty);
    EXPECT_EQ(grid->MouseRow(), -1);
    EXPECT_EQ(grid->MouseCol(), 2);
    EXPECT_EQ(log.entries.back(), "DblClick");
}

TEST_F(FlexGridTest, SettingTheCurrentCellByCodeRaisesCellEventsAndCollapsesTheSelection) {
    fill(10, 6);
    grid->setRowSel(5);
    grid->setColSel(4);
    EXPECT_EQ(selectionOf(*grid), "1,1 to 5,4");

    EventLog log;
    log.attach(*grid);
    grid->setRow(3);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"LeaveCell 1,1", "EnterCell 3,1", "RowColChange"}));
    EXPECT_EQ(selectionOf(*grid), "3,1 to 3,1");

    log.entries.clear();
    grid->setRow(3);  // no change, no events
    grid->setRowSel(7);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(selectionOf(*grid), "3,1 to 7,1");

    // The navigator parks the current cell on the top-left fixed cell.
    grid->setRow(0);
    grid->setCol(0);
    grid->setRowSel(0);
    grid->setColSel(0);
    EXPECT_EQ(selectionOf(*grid), "0,0 to 0,0");
    EXPECT_EQ(grid->Text(), "머리0");
}

TEST_F(FlexGridTest, KeyDownReportsKeyCodesBeforeTheGridMoves) {
    fill(10, 6);
    grid->setRow(2);
    grid->setCol(2);
    grid->SetFocus();
    EventLog log;
    log.attach(*grid);

    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"KeyDown 40 0", "LeaveCell 2,2", "EnterCell 3,2", "RowColChange"}));

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;
    };
    // Keys pressed with Ctrl come after the KeyDown of Ctrl itself, which the
    // navigator's Ctrl+V and Ctrl+C rely on.
    const std::vector<Case> cases = {
        {"Enter", Qt::Key_Return, {}, {"KeyDown 13 0"}},
        {"Delete", Qt::Key_Delete, {}, {"KeyDown 46 0"}},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, {"KeyDown 17 2", "KeyDown 86 2"}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, {"KeyDown 17 2", "KeyDown 67 2"}},
        {"Escape", Qt::Key_Escape, {}, {"KeyDown 27 0"}},
        {"a letter", Qt::Key_K, {}, {"KeyDown 75 0"}},
    };
    for (const Case& c : cases) {
        log.entries.clear();
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(log.entries, c.expected) << c.name;
        EXPECT_EQ(selectionOf(*grid), "3,2 to 3,2") << c.name << " must not move the cell";
    }

    // Ctrl pressed on its own reaches the handler too: the navigator pastes on
    // V only when the key before it was Ctrl.
    log.entries.clear();
    QTest::keyPress(grid, Qt::Key_Control);
    QTest::keyRelease(grid, Qt::Key_Control);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries.front().rfind("KeyDown 17 ", 0), 0u) << log.entries.front();
}

namespace {

struct KeyCatcher : QWidget {
    std::vector<int> keys;
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

}  // namespace

// Keys the grid reports stay with it, as on the original platform (Enter in
// the navigator's grid opens the editor and must not also press a dialog's
// default button); keys without a code go on to the form.
TEST(FlexGridKeys, ReportedKeysStayInTheGridOthersGoToTheForm) {
    KeyCatcher form;
    auto* grid = new FlexGrid(&form);
    grid->setGeometry(0, 0, 300, 200);
    form.resize(320, 220);
    form.show();
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_TRUE(form.keys.empty());
    QTest::keyClick(grid, Qt::Key_LaunchMail);
    EXPECT_EQ(form.keys, std::vector<int>{Qt::Key_LaunchMail});
}

TEST_F(FlexGridTest, AFailingHandlerIsReportedAndTheGridGoesOn) {
    fill(10, 6);
    std::vector<std::string> reported;
    velt::grid::setHandlerErrorReporter([&](const std::string& what) { reported.push_back(what); });
    const auto onClick = QObject::connect(grid, &FlexGrid::Click, [this] { grid->TextMatrix(99, 0); });
    const auto onKey =
        QObject::connect(grid, &FlexGrid::KeyDown, [](int&, int) { throw std::runtime_error("handler failed"); });

    click(3, 2);
    QTest::keyClick(grid, Qt::Key_Down);
    velt::grid::setHandlerErrorReporter(nullptr);

    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("row 99"), std::string::npos) << reported[0];
    EXPECT_EQ(reported[1], "handler failed");
    EXPECT_EQ(selectionOf(*grid), "3,2 to 3,2");  // the failed KeyDown stopped the move
    QObject::disconnect(onClick);
    QObject::disconnect(onKey);
    click(5, 4);
    EXPECT_EQ(selectionOf(*grid), "5,4 to 5,4");
}

TEST_F(FlexGridTest, AKeyDownHandlerCanCancelTheMove) {
    fill(10, 6);
    grid->setRow(2);
    grid->setCol(2);
    QObject::connect(grid, &FlexGrid::KeyDown, [](int& keyCode, int) {
        if (keyCode == 40) keyCode = 0;
    });
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selectionOf(*grid), "2,2 to 2,2");
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(selectionOf(*grid), "2,3 to 2,3");
}

TEST_F(FlexGridTest, KeysMoveTheCurrentCellOrStretchTheSelection) {
    fill(40, 8);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    const std::vector<Case> steps = {
        {"right", Qt::Key_Right, {}, "2,3 to 2,3"},
        {"shift right", Qt::Key_Right, Qt::ShiftModifier, "2,3 to 2,4"},
        {"shift down", Qt::Key_Down, Qt::ShiftModifier, "2,3 to 3,4"},
        {"plain up collapses", Qt::Key_Up, {}, "1,3 to 1,3"},
        {"up stops at the first data row", Qt::Key_Up, {}, "1,3 to 1,3"},
        {"left stops at the first data column", Qt::Key_Home, {}, "1,1 to 1,1"},
        {"left beyond", Qt::Key_Left, {}, "1,1 to 1,1"},
        {"end", Qt::Key_End, {}, "1,7 to 1,7"},
        {"ctrl end", Qt::Key_End, Qt::ControlModifier, "39,7 to 39,7"},
        {"down beyond", Qt::Key_Down, {}, "39,7 to 39,7"},
        {"ctrl home", Qt::Key_Home, Qt::ControlModifier, "1,1 to 1,1"},
    };
    grid->setRow(2);
    grid->setCol(2);
    for (const Case& s : steps) {
        QTest::keyClick(grid, s.key, s.modifiers);
        EXPECT_EQ(selectionOf(*grid), s.expected) << s.name;
    }

    // From the parked top-left cell an arrow picks the first data cell.
    grid->setRow(0);
    grid->setCol(0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selectionOf(*grid), "1,1 to 1,1");
}

TEST_F(FlexGridTest, KeysScrollTheCurrentCellIntoView) {
    fill(100, 20);
    EventLog log;
    log.attach(*grid);
    grid->setRow(1);
    grid->setCol(1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_GT(grid->Row(), 20);
    EXPECT_EQ(grid->Col(), 19);
    EXPECT_GT(grid->TopRow(), 1);
    EXPECT_GT(grid->LeftCol(), 1);
    EXPECT_NE(std::count(log.entries.begin(), log.entries.end(), "Scroll"), 0);
    const QRect cell = grid->viewportCellRect(grid->Row(), grid->Col());
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << "current cell only partly shown";
}

TEST_F(FlexGridTest, FixedRowsAndColumnsStayInViewWhileScrolling) {
    fill(100, 20);
    const QRect headBefore = grid->viewportCellRect(0, 3);
    EventLog log;
    log.attach(*grid);

    grid->setTopRow(50);
    grid->setLeftCol(5);
    EXPECT_EQ(grid->TopRow(), 50);
    EXPECT_EQ(grid->LeftCol(), 5);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "Scroll"), 2);

    // The heads keep their place; row 50 comes right under them.
    const QRect numberOf50 = grid->viewportCellRect(50, 0);
    const QRect head5 = grid->viewportCellRect(0, 5);
    EXPECT_EQ(head5.top(), 0);
    EXPECT_EQ(numberOf50.left(), 0);
    EXPECT_EQ(numberOf50.top(), headBefore.height());
    EXPECT_EQ(grid->viewportCellRect(50, 5).topLeft(), QPoint(head5.left(), numberOf50.top()));
    EXPECT_TRUE(grid->viewportCellRect(10, 5).isEmpty());
    EXPECT_TRUE(grid->viewportCellRect(50, 3).isEmpty());

    // A click on the head still selects the whole column, a click on a number the row.
    click(0, 6);
    EXPECT_EQ(selectionOf(*grid), "1,6 to 99,6");
    click(52, 0);
    EXPECT_EQ(selectionOf(*grid), "52,1 to 52,19");
    EXPECT_EQ(grid->MouseRow(), 52);
}

TEST_F(FlexGridTest, ScrollingStopsWhenTheLastRowIsInView) {
    fill(100, 4);
    grid->setTopRow(99);
    EXPECT_LT(grid->TopRow(), 99);
    const QRect last = grid->viewportCellRect(99, 1);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), grid->viewport()->height() - 1);
    EXPECT_GT(last.bottom() + last.height(), grid->viewport()->height() - 1) << "the grid scrolled further than needed";
    EXPECT_THROW(grid->setTopRow(100), std::out_of_range);
}

TEST_F(FlexGridTest, WidthsAndHeightsAreTwips) {
    fill(10, 6);
    grid->setColWidth(2, 1000);
    grid->setColWidth(3, 2600);
    grid->setRowHeight(4, 450);
    EXPECT_EQ(grid->ColWidth(2), 1000);  // kept as set, not rounded to pixels
    EXPECT_EQ(grid->ColWidth(3), 2600);
    EXPECT_EQ(grid->RowHeight(4), 450);
    EXPECT_EQ(grid->viewportCellRect(4, 2).size(), QSize(67, 30));
    EXPECT_EQ(grid->viewportCellRect(1, 3).width(), 173);
    EXPECT_EQ(grid->viewportCellRect(1, 0).width(), 33);  // 500 twips

    grid->setRow(4);
    grid->setCol(2);
    EXPECT_EQ(grid->CellWidth(), 67 * 15);
    EXPECT_EQ(grid->CellHeight(), 450);
}

TEST_F(FlexGridTest, CellRectangleOfTheCurrentCellPlacesAnEditorOnIt) {
    fill(60, 12);
    grid->setLeft(300);
    grid->setTop(450);
    EXPECT_EQ(grid->Left(), 300);
    EXPECT_EQ(grid->Top(), 450);
    QApplication::processEvents();

    grid->setRow(3);
    grid->setCol(2);
    // Numbering column 500 twips (33 px), column 1 1000 twips (67 px), head row 20 px.
    EXPECT_EQ(grid->CellLeft(), pixelsToTwips(grid->viewport()->x() + 33 + 67));
    EXPECT_EQ(grid->CellTop(), pixelsToTwips(grid->viewport()->y() + 20 + 2 * 20));

    // The navigator's editor: grid Left + CellLeft, sized as the cell.
    QLineEdit editor(&host);
    auto place = [&] {
        editor.setGeometry(twipsToPixels(grid->Left() + grid->CellLeft()), twipsToPixels(grid->Top() + grid->CellTop()),
                           twipsToPixels(grid->CellWidth()), twipsToPixels(grid->CellHeight()));
    };
    auto cellOnHost = [&] {
        const QRect cell = grid->viewportCellRect(grid->Row(), grid->Col());
        return QRect(grid->viewport()->mapTo(&host, cell.topLeft()), cell.size());
    };
    place();
    EXPECT_EQ(editor.geometry(), cellOnHost());

    // A current cell scrolled out of view is brought back before it is measured.
    grid->setRow(45);
    grid->setCol(10);
    grid->setTopRow(1);
    EventLog log;
    log.attach(*grid);
    place();
    EXPECT_EQ(editor.geometry(), cellOnHost());
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->viewportCellRect(45, 10)));
    EXPECT_NE(std::count(log.entries.begin(), log.entries.end(), "Scroll"), 0);

    grid->setWidth(6000);
    grid->setHeight(3000);
    EXPECT_EQ(grid->Width(), 6000);
    EXPECT_EQ(grid->Height(), 3000);
}

TEST_F(FlexGridTest, FewerRowsKeepTheCurrentCellInside) {
    fill(10, 6);
    click(8, 4);
    grid->setRowSel(9);
    EventLog log;
    log.attach(*grid);
    grid->setRows(5);
    EXPECT_EQ(selectionOf(*grid), "4,4 to 4,4");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"LeaveCell 8,4", "EnterCell 4,4", "RowColChange"}));

    // A parked current cell stays parked when the rows are refilled.
    grid->setRow(0);
    grid->setCol(0);
    grid->setRows(30);
    EXPECT_EQ(selectionOf(*grid), "0,0 to 0,0");
}

TEST_F(FlexGridTest, HeadsAloneWhenThereIsNoDataRow) {
    fill(10, 6);
    grid->setRows(1);  // a navigator view that no record passes
    EXPECT_EQ(grid->FixedRows(), 1);
    grid->setRow(0);
    grid->setCol(2);
    EXPECT_EQ(grid->TextMatrix(0, 2), "머리2");
    click(0, 4);  // a head still chooses the column
    EXPECT_EQ(selectionOf(*grid), "0,4 to 0,4");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selectionOf(*grid), "0,4 to 0,4");
}

TEST_F(FlexGridTest, MoreFixedColumnsMoveTheCurrentCellOffThem) {
    fill(10, 6);
    EXPECT_EQ(grid->Col(), 1);
    grid->setFixedCols(3);
    EXPECT_EQ(selectionOf(*grid), "1,3 to 1,3");
    grid->setFixedCols(0);
    EXPECT_EQ(selectionOf(*grid), "1,3 to 1,3");
}

TEST_F(FlexGridTest, ClearEmptiesCellsButKeepsLayoutAndCurrentCell) {
    fill(10, 6);
    click(4, 3);
    grid->setColWidth(3, 2000);
    grid->Clear();
    EXPECT_EQ(grid->TextMatrix(0, 3), "");
    EXPECT_EQ(grid->TextMatrix(4, 3), "");
    EXPECT_EQ(grid->Rows(), 10);
    EXPECT_EQ(grid->Cols(), 6);
    EXPECT_EQ(grid->ColWidth(3), 2000);
    EXPECT_EQ(selectionOf(*grid), "4,3 to 4,3");
}

TEST_F(FlexGridTest, FormatStringSetsHeadsAlignmentsAndWidths) {
    // The keyword grading dialog's term grid.
    grid->setCols(3);
    grid->setCellAlignment(velt::grid::flexAlignCenterCenter);
    grid->setFormatString("^기술구성요소|^유사어|^건수");
    EXPECT_EQ(grid->FormatString(), "^기술구성요소|^유사어|^건수");
    EXPECT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->TextMatrix(0, 0), "기술구성요소");
    EXPECT_EQ(grid->TextMatrix(0, 2), "건수");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid->ColAlignment(c), velt::grid::flexAlignCenterCenter) << c;
    EXPECT_GT(grid->ColWidth(0), grid->ColWidth(1));
    EXPECT_GT(grid->ColWidth(1), grid->ColWidth(2));
    grid->setColWidth(0, 1200);  // the dialog sets its own widths afterwards
    EXPECT_EQ(grid->ColWidth(0), 1200);

    // The job history: eight columns, blanks widen a head, the last is left-aligned.
    grid->setFormatString(
        "^    작업일자    |^작업주체|^수집건수|^삽입건수|^자체중복|^기존중복|^부적합|<       "
        "작업내용");
    EXPECT_EQ(grid->Cols(), 8);
    EXPECT_EQ(grid->TextMatrix(0, 0), "    작업일자    ");
    EXPECT_GT(grid->ColWidth(0), grid->ColWidth(1));
    EXPECT_EQ(grid->ColWidth(2), grid->ColWidth(3));  // heads of four characters each
    EXPECT_EQ(grid->ColAlignment(7), velt::grid::flexAlignLeftCenter);
    EXPECT_EQ(grid->ColAlignment(6), velt::grid::flexAlignCenterCenter);
    EXPECT_EQ(grid->model().cellAlignment(0, 7), velt::grid::flexAlignLeftCenter);

    // A row part gives the row heads and the rows.
    grid->setFormatString("|가|나;|첫째|둘째|셋째");
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->TextMatrix(3, 0), "셋째");
    EXPECT_EQ(grid->TextMatrix(0, 1), "가");
    EXPECT_GT(grid->ColWidth(0), 0);
}

TEST_F(FlexGridTest, CellAlignmentBelongsToTheCurrentCellAlone) {
    fill(5, 4);
    grid->setColAlignment(2, velt::grid::flexAlignLeftBottom);
    grid->setRow(3);
    grid->setCol(2);
    EXPECT_EQ(grid->CellAlignment(), velt::grid::flexAlignLeftBottom);
    grid->setCellAlignment(velt::grid::flexAlignRightCenter);
    EXPECT_EQ(grid->CellAlignment(), velt::grid::flexAlignRightCenter);
    grid->setRow(2);
    EXPECT_EQ(grid->CellAlignment(), velt::grid::flexAlignLeftBottom);
    EXPECT_THROW(grid->setColAlignment(2, 12), std::invalid_argument);
}

TEST_F(FlexGridTest, ScrollBarsSettingChoosesTheBars) {
    fill(100, 30);  // more than fits both ways
    struct Case {
        int setting;
        bool horizontal;
        bool vertical;
    };
    const std::vector<Case> cases = {
        {velt::grid::flexScrollBarNone, false, false},
        {velt::grid::flexScrollBarHorizontal, true, false},
        {velt::grid::flexScrollBarVertical, false, true},
        {velt::grid::flexScrollBarBoth, true, true},
    };
    for (const Case& c : cases) {
        grid->setScrollBars(c.setting);
        QApplication::processEvents();
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), c.horizontal) << c.setting;
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), c.vertical) << c.setting;
    }
    // Without bars the keys still scroll.
    grid->setScrollBars(velt::grid::flexScrollBarNone);
    grid->setRow(1);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(grid->TopRow(), 1);
    EXPECT_THROW(grid->setScrollBars(4), std::invalid_argument);
}

TEST_F(FlexGridTest, TenThousandRowsFillScrollAndSelect) {
    const int rows = 10001;
    const int cols = 30;
    grid->setCols(cols);
    grid->setRows(rows);
    for (int c = 0; c < cols; ++c) grid->setColWidth(c, c == 0 ? 500 : 1000);
    for (int r = 0; r < rows; ++r) {
        grid->setRowHeight(r, 300);
        grid->setTextMatrix(r, 0, std::to_string(r));
        for (int c = 1; c < cols; ++c) grid->setTextMatrix(r, c, std::to_string(r) + ":" + std::to_string(c));
    }
    QApplication::processEvents();
    EXPECT_EQ(grid->TextMatrix(10000, 29), "10000:29");

    grid->setRow(1);
    grid->setCol(1);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(selectionOf(*grid), "10000,29 to 10000,29");
    EXPECT_FALSE(grid->viewportCellRect(10000, 29).isEmpty());
    EXPECT_FALSE(grid->grab().isNull());

    // The head of column 2 selects all 10,000 records of that column.
    grid->setLeftCol(1);
    click(0, 2);
    EXPECT_EQ(selectionOf(*grid), "1,2 to 10000,2");
}
