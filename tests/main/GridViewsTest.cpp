// The grid views: correlation maps (CHT025-CHT027), core patents (CHT029) and
// the matrices with patent lists (CHT033-CHT035) opened on fixture tables,
// their grids, snapshots, partner lists, merged headings and report pages.
#include "main/shell/CChartSnapshot.h"
#include "main/views/CAppYearView.h"
#include "main/views/CCApplyView.h"
#include "main/views/CCInvetorView.h"
#include "main/views/CCTechView.h"
#include "main/views/CCoreTechView.h"
#include "main/views/CPartnerListDlg.h"
#include "main/views/CTechAppView.h"
#include "main/views/CTechYearView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Twips.h"
#include "platform/forms/Testing.h"
#include "platform/grid/FlexGrid.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"
#include "support/ViewFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orbinal::views::test {
namespace {

using orbinal::test::TestViewContext;
using orbinal::test::TextMatrix;
using velt::grid::CellRange;
using velt::grid::FlexGrid;

// Decodes the literal as UTF-8, so the Korean texts below compare as characters and not as bytes.
QString Q(const char* s) {
    return QString::fromUtf8(s);
}

// Gives each test its own temporary home, database, dialog script and context, so a test may drop
// or empty tables without touching the next. Open() is public because lambdas outside the class
// call it.
class GridViewsTest : public ::testing::Test {
public:
    void SetUp() override {
        m_database = m_home.file("charts.db");
        orbinal::test::CreateViewFixture(m_database);
        velt::db::registerDataSource("velt2", m_database);
        m_context = std::make_unique<TestViewContext>();
        // These three texts come back in the snapshot checks: the subject in parentheses after the
        // chart's name, the filter and the condition word for word.
        m_context->subjectName = Q("반도체");
        m_context->filter = Q("필터");
        m_context->condition = Q("조건");
    }
    // Views are locals of the test bodies, so they are already destroyed when the context goes
    // here.
    void TearDown() override { m_context.reset(); }

    // Opens one chart the way the tests need it: the selection and the chart name go into the
    // context first, then the view is built between OpenSet and CloseSet. `index` is one less than
    // the number in the chart's id, so 24 opens CHT025. The caller owns the view.
    template <class View>
    std::unique_ptr<View> Open(int index, const QString& tableSel = QStringLiteral("1")) {
        // Written on every call, since the context outlives the views and would otherwise carry
        // the previous chart's selection into this one.
        m_context->tableSel = tableSel;
        m_context->chartName = Q("차트");
        m_context->OpenSet(index, m_database);
        std::unique_ptr<View> view(CreateChartView<View>(*m_context, index));
        m_context->CloseSet();
        return view;
    }
    // Copies every cell, heads included, row by row, so a whole grid can be compared with a
    // fixture table in one expectation.
    static TextMatrix GridTexts(const FlexGrid& grid) {
        TextMatrix out(size_t(grid.Rows()), std::vector<QString>(size_t(grid.Cols())));
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Cols(); ++c) out[size_t(r)][size_t(c)] = QString::fromStdString(grid.TextMatrix(r, c));
        return out;
    }

protected:
    // Declared first and therefore destroyed last: members go in reverse order, so the home
    // outlives the context and the script.
    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    std::filesystem::path m_database;
    std::unique_ptr<TestViewContext> m_context;
};

// Takes its matrix by value, so the caller's stays as it was. It needs at least one row and one
// column. Only the inventor map is expected with an empty corner; the other maps are compared as
// the fixture gives them.
TextMatrix WithBlankCorner(TextMatrix m) {
    m[0][0].clear();
    return m;
}

// The core patents as the grid shows them and as the snapshot keeps them.
TextMatrix CoreGrid() {
    TextMatrix out = {{Q("번호"), Q("특허번호"), Q("인용횟수"), Q("인용된특허[출원인]")}};
    // The first column is a running number made here, not a field of the fixture: the increment
    // comes before the use, so the first patent is 1.
    int i = 0;
    for (const auto& row : orbinal::test::CorePatents())
        out.push_back({QString::number(++i), row[0], row[1], row[2]});
    return out;
}
// One column narrower than CoreGrid(): the running number belongs to the grid alone. Each fixture
// row is pushed whole, so it must hold exactly the three fields named in the heads.
TextMatrix CoreSnapshot() {
    TextMatrix out = {{Q("특허번호"), Q("인용횟수"), Q("인용된특허[출원인]")}};
    for (const auto& row : orbinal::test::CorePatents()) out.push_back(row);
    return out;
}

// What one chart is expected to look like once opened. Grid and snapshot are kept apart because
// the core patents differ between the two.
struct Case {
    const char* view;
    int index;
    // Passed on explicitly, so Open()'s default of "1" does not apply here; the charts that leave
    // it out are opened with an empty selection.
    QString tableSel;
    std::function<std::unique_ptr<CGridView>(GridViewsTest&, int, const QString&)> open;
    TextMatrix grid;      // the grid's texts
    TextMatrix snapshot;  // the snapshot's cells
    int fixedCols;
    // Its length is also the expected number of columns, so it must have one entry for each.
    std::vector<int> widths;  // twips, per column
    int alignment;            // of every column
    CReportPage::Form report;
    QSize form;  // dialog units
    QRect gridRect;
};

// Hides the concrete view type behind one function signature, which lets a single table hold seven
// classes. The view comes back as its base class.
template <class View>
std::function<std::unique_ptr<CGridView>(GridViewsTest&, int, const QString&)> Opener() {
    return [](GridViewsTest& t, int index, const QString& sel) { return std::unique_ptr<CGridView>(t.Open<View>(index, sel)); };
}

TEST_F(GridViewsTest, EachViewOpensItsTableWithTheSizesHeadsWidthsAndSnapshotOfItsChart) {
    const int left = velt::grid::flexAlignLeftBottom, general = velt::grid::flexAlignGeneral;
    // The maps and the core patents are left aligned with plain report pages; the three matrices
    // use general alignment and the blank-cell form. In the matrices the fixed columns follow the
    // selection: "2" gives CTechYearView two, "1" gives the others one.
    const Case cases[] = {
        {"CCInvetorView", 24, {}, Opener<CCInvetorView>(), WithBlankCorner(orbinal::test::InventorMap()),
         WithBlankCorner(orbinal::test::InventorMap()), 1, {1000, 1000, 1000, 1000}, left, CReportPage::kPlain,
         QSize(363, 329), QRect(7, 18, 349, 215)},
        {"CCApplyView", 25, {}, Opener<CCApplyView>(), orbinal::test::ApplicantMap(), orbinal::test::ApplicantMap(), 1,
         {1000, 1000, 1000}, left, CReportPage::kPlain, QSize(363, 314), QRect(7, 23, 349, 197)},
        {"CCTechView", 26, {}, Opener<CCTechView>(), orbinal::test::TechnologyMap(), orbinal::test::TechnologyMap(), 1,
         {1000, 1000, 1000, 1000}, left, CReportPage::kPlain, QSize(363, 307), QRect(7, 23, 349, 191)},
        {"CCoreTechView", 28, {}, Opener<CCoreTechView>(), CoreGrid(), CoreSnapshot(), 1, {700, 2000, 2000, 5000},
         left, CReportPage::kPlain, QSize(364, 328), QRect(7, 18, 350, 215)},
        {"CTechYearView", 32, Q("2"), Opener<CTechYearView>(), orbinal::test::TechByYear(), orbinal::test::TechByYear(),
         2, {600, 600, 2000, 2000, 2000}, general, CReportPage::kBlankCells, QSize(363, 348), QRect(7, 35, 348, 215)},
        {"CTechAppView", 33, Q("1"), Opener<CTechAppView>(), orbinal::test::TechByApplicant(),
         orbinal::test::TechByApplicant(), 1, {600, 2600, 2600}, general, CReportPage::kBlankCells, QSize(364, 347),
         QRect(7, 35, 350, 215)},
        {"CAppYearView", 34, Q("1"), Opener<CAppYearView>(), orbinal::test::ApplicantByYear(),
         orbinal::test::ApplicantByYear(), 1, {2600, 2000, 2000, 2000}, general, CReportPage::kBlankCells,
         QSize(363, 347), QRect(7, 35, 349, 215)},
    };
    // Runs parallel to `cases` and is read by position, so a case added or moved there needs its
    // id at the same place here.
    const char* const chartIds[] = {"CHT025", "CHT026", "CHT027", "CHT029", "CHT033", "CHT034", "CHT035"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        std::unique_ptr<CGridView> view = c.open(*this, c.index, c.tableSel);
        ASSERT_TRUE(view);
        // The meta-object reports the object's real class, which shows that the factory made the
        // right view although it is held as a CGridView here.
        EXPECT_STREQ(view->metaObject()->className(), c.view);
        EXPECT_EQ(view->ChartId(), QString::fromLatin1(chartIds[n++]));
        EXPECT_EQ(view->Spec().report, c.report);
        // The table holds dialog units; converting them here keeps pixel counts, which depend on
        // the font, out of the expectations.
        EXPECT_EQ(view->FormWidget()->size(), DialogUnitsToPixels(c.form));
        FlexGrid& grid = *view->m_grid;
        EXPECT_EQ(grid.geometry(), DialogUnitsToPixels(c.gridRect));
        EXPECT_EQ(GridTexts(grid), c.grid);
        EXPECT_EQ(grid.FixedRows(), 1);
        EXPECT_EQ(grid.FixedCols(), c.fixedCols);
        EXPECT_EQ(grid.ScrollBars(), velt::grid::flexScrollBarBoth);
        EXPECT_TRUE(grid.ScrollTrack());
        // Stops the test on a mismatch, because the loop below indexes `widths` by the grid's
        // column number.
        ASSERT_EQ(grid.Cols(), int(c.widths.size()));
        for (int col = 0; col < grid.Cols(); ++col) {
            EXPECT_EQ(grid.ColWidth(col), c.widths[size_t(col)]) << col;
            EXPECT_EQ(grid.ColAlignment(col), c.alignment) << col;
        }
        // The snapshot: the view's own, its cells, no picture.
        ASSERT_EQ(m_context->snapshots.size(), 1u);
        // The view's own snapshot must exist before its fields are read, hence the hard check that
        // follows.
        const CChartSnapshot* snap = view->Snapshot();
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(snap->m_nRows, int(c.snapshot.size()));
        EXPECT_EQ(snap->m_nCols, int(c.snapshot[0].size()));
        // For the core patents this is three columns against the grid's four; for the other charts
        // grid and snapshot hold the same texts.
        EXPECT_EQ(snap->m_ppCells, c.snapshot);
        EXPECT_TRUE(snap->m_strTimestamp.isEmpty());
        EXPECT_TRUE(view->PicturePath().isEmpty());
        // Built from the context: chart name "차트" plus subject "반도체" in parentheses.
        EXPECT_EQ(snap->m_strTitle, Q("차트(반도체)"));
        EXPECT_EQ(snap->m_strFilterInfo, Q("필터"));
        EXPECT_EQ(snap->m_strConditionInfo, Q("조건"));
        EXPECT_EQ(snap->m_nKind, CChartSnapshot::kMatrix);
        // The filter text of the grid views is 1075.
        EXPECT_NE(view->Control(kIdGridFilter), nullptr);
        // The context's list grows with every case of the loop, so only its last entry belongs to
        // this view.
        view->OnSaveReview();
        ASSERT_FALSE(m_context->reviews.empty());
        EXPECT_EQ(m_context->reviews.back().chartId, view->ChartId());
        // Closed inside the loop: the next case expects exactly one snapshot in the context, its
        // own.
        view.reset();
        EXPECT_TRUE(m_context->snapshots.empty()) << "closing gives the snapshot back";
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// Double-clicks column 1 of each correlation map, reads the partner dialog from inside its modal
// show, and compares it with the view's matrix.
TEST_F(GridViewsTest, ADoubleClickListsTheCurrentColumnsPartnersWithTheViewsTitle) {
    struct Case {
        int index;
        std::function<std::unique_ptr<CCorrelationView>(GridViewsTest&)> open;
        const char* columnTitle;
        // The column's head followed by the view's own wording. For technology the two are joined
        // without a space, as in "H01L" + "Technology List".
        const char* title;  // of column 1
    };
    const Case cases[] = {
        {24, [](GridViewsTest& t) { return std::unique_ptr<CCorrelationView>(t.Open<CCInvetorView>(24).release()); },
         "발명자", "홍길동의 공동발명자 리스트"},
        {25, [](GridViewsTest& t) { return std::unique_ptr<CCorrelationView>(t.Open<CCApplyView>(25).release()); },
         "출원인", "삼성전자주식회사의 공동출원인 리스트"},
        {26, [](GridViewsTest& t) { return std::unique_ptr<CCorrelationView>(t.Open<CCTechView>(26).release()); },
         "Technology", "H01LTechnology List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<CCorrelationView> view = c.open(*this);
        std::vector<std::pair<QString, QString>> rows;
        std::string caption, head;
        // Set anew in each turn, because the handler writes into this turn's locals through
        // references.
        m_script.onModalShow([&](velt::forms::Form& form) {
            // A cast to a reference throws if another form is shown, so a wrong dialog cannot pass
            // unnoticed.
            auto& dlg = dynamic_cast<CPartnerListDlg&>(form);
            caption = dlg.Caption();
            head = dlg.m_list->headerItem()->text(0).toStdString();
            for (int r = 0; r < dlg.m_list->topLevelItemCount(); ++r)
                rows.emplace_back(dlg.m_list->topLevelItem(r)->text(0), dlg.m_list->topLevelItem(r)->text(1));
            // The rows are copied out first, since the list belongs to the dialog being unloaded.
            dlg.Unload();
        });
        // Whichever row is current, the list is the column's.
        view->m_grid->setRow(view->m_nSize - 1);
        // Only the column chooses the list. The row was set to the last one, m_nSize - 1, because
        // m_nSize counts the head row too.
        view->m_grid->setCol(1);
        emit view->m_grid->DblClick();
        EXPECT_EQ(caption, c.title);
        EXPECT_EQ(head, c.columnTitle);
        // One entry for each row below the head. The count is checked hard because the loop
        // indexes `rows`.
        ASSERT_EQ(int(rows.size()), view->m_nSize - 1);
        // List entry r - 1 pairs the row's head with its cell in column 1. The column's own item
        // is not left out: on the inventor map the first entry carries the diagonal's "NULL".
        for (int r = 1; r < view->m_nSize; ++r) {
            EXPECT_EQ(rows[size_t(r - 1)].first, view->m_ppMatrix[size_t(r)][0]);
            EXPECT_EQ(rows[size_t(r - 1)].second, view->m_ppMatrix[size_t(r)][1]);
        }
        // Column 0, the row heads, opens nothing.
        m_script.clearRecords();
        view->m_grid->setCol(0);
        view->OnDblClickGrid();
        EXPECT_TRUE(m_script.modalShows().empty());
    }
    // The inventor map's first column as the user sees it: the diagonal text
    // and the zero count included.
    std::unique_ptr<CCInvetorView> inventors = Open<CCInvetorView>(24);
    const TextMatrix& m = inventors->m_ppMatrix;
    EXPECT_EQ(m[1][1], Q("NULL"));
    EXPECT_EQ(m[3][1], Q("0"));
}

// Covers both ends of the map's size: a cell far outside the filled block, and no cells at all.
TEST_F(GridViewsTest, ACellBelowTheLastColumnHasItsPlaceAndAnEmptyMapKeepsOneCell) {
    TextMatrix map = orbinal::test::ApplicantMap();
    orbinal::test::WriteCells(m_database, "CHT026", map);
    // The temporary connection closes at the end of the statement, so the row is stored before the
    // view is opened.
    velt::db::Connection(m_database).execute("INSERT INTO CHT026 (row, col, val) VALUES (5, 1, 'stray')");
    std::unique_ptr<CCApplyView> view = Open<CCApplyView>(25);
    // The side is the greatest index plus one, taken over rows and columns together: row 5 gives
    // 6, and the matrix stays square although the fixture map has only three columns.
    EXPECT_EQ(view->m_nSize, 6);
    EXPECT_EQ(view->m_ppMatrix[5][1], Q("stray"));
    EXPECT_EQ(view->Snapshot()->m_nRows, 6);
    EXPECT_EQ(view->Snapshot()->m_nCols, 6);
    EXPECT_EQ(view->m_grid->TextMatrix(5, 1), "stray");
    view.reset();

    velt::db::Connection(m_database).execute("DELETE FROM CHT026");
    view = Open<CCApplyView>(25);
    // With no cells the side is 1, not 0, so the corner can still be read.
    EXPECT_EQ(view->m_nSize, 1);
    EXPECT_EQ(view->Snapshot()->m_nRows, 1);
    EXPECT_EQ(view->Snapshot()->m_ppCells, (TextMatrix{{QString()}}));
    // The grid is larger than the one-cell snapshot: it keeps a scrolling row and column beside
    // the fixed ones.
    EXPECT_EQ(view->m_grid->Rows(), 2);
    EXPECT_EQ(view->m_grid->Cols(), 2);
    // Column 1 exists in the grid but not in the matrix of side 1, so the slot must check the size
    // before it reads the column's head.
    view->m_grid->setCol(1);
    view->OnDblClickGrid();  // no item: nothing to list
    EXPECT_TRUE(m_script.modalShows().empty());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(GridViewsTest, CorePatentsThatCannotBeReadShowTheHeadsAndOneEmptyRow) {
    struct Case {
        const char* what;
        const char* statement;
        bool message;
    };
    // The order matters, since both statements run on the same database: the rows can be deleted
    // only while the table exists.
    const Case cases[] = {
        {"an empty table", "DELETE FROM CHT029", false},
        {"no table", "DROP TABLE CHT029", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are counted per case, so the records of the one before must go first.
        m_script.clearRecords();
        velt::db::Connection(m_database).execute(c.statement);
        std::unique_ptr<CCoreTechView> view = Open<CCoreTechView>(28);
        EXPECT_EQ(view->m_nPatentCount, 0);
        // The head plus one blank scrolling row. The snapshot below has the head only, so the
        // blank row is never taken for data.
        EXPECT_EQ(view->m_grid->Rows(), 2);
        EXPECT_EQ(view->m_grid->TextMatrix(0, 3), "인용된특허[출원인]");
        EXPECT_EQ(view->m_grid->TextMatrix(1, 0), "");
        EXPECT_EQ(view->Snapshot()->m_nRows, 1);
        EXPECT_EQ(view->Snapshot()->m_nCols, 3);
        if (c.message) {
            // A failed query is reported once and the view still opens with its heads.
            ASSERT_EQ(m_script.messages().size(), 1u);
            EXPECT_EQ(m_script.messages()[0].prompt, "Query Error.");
            EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
        } else {
            EXPECT_TRUE(m_script.messages().empty());
        }
    }
}

TEST_F(GridViewsTest, MatrixHeadingsMergeDownTheHeadingColumnsOnly) {
    // CHT035, k = 1: the applicant of three patents heads one block of three
    // rows; its two 1999 patents stay in two cells of one column.
    std::unique_ptr<CAppYearView> byYear = Open<CAppYearView>(34, Q("1"));
    // A CellRange reads first row, first column, last row, last column. Asking for any cell inside
    // a block returns the whole block, so row 2 of column 0 answers with rows 1 to 3.
    const velt::grid::GridModel& m = byYear->m_grid->model();
    EXPECT_EQ(byYear->m_nHeadCols, 1);
    EXPECT_EQ(m.mergeCells(), velt::grid::flexMergeFree);
    EXPECT_EQ(m.mergedRange(2, 0), (CellRange{1, 0, 3, 0}));
    EXPECT_EQ(m.mergedRange(4, 0), (CellRange{4, 0, 4, 0}));
    // Rows 2 and 3 of the year column lie inside one applicant's block, yet each must answer with
    // itself alone.
    EXPECT_EQ(m.mergedRange(2, 2), (CellRange{2, 2, 2, 2}));
    EXPECT_EQ(m.mergedRange(3, 2), (CellRange{3, 2, 3, 2}));
    EXPECT_FALSE(m.mergeCol(1));
    // Merging along rows is on everywhere, the head row included; that is what lets equal heads
    // standing side by side join.
    for (int r = 0; r < m.rows(); ++r) EXPECT_TRUE(m.mergeRow(r)) << r;

    // CHT033, k = 2: a first-level code spans the rows of its second-level
    // codes, each of which spans its own.
    std::unique_ptr<CTechYearView> tech = Open<CTechYearView>(32, Q("2"));
    const velt::grid::GridModel& t = tech->m_grid->model();
    // The first-level block covers rows 1 to 3, while column 1 divides the same rows into 1 to 2
    // and 3 alone.
    EXPECT_EQ(t.mergedRange(1, 0), (CellRange{1, 0, 3, 0}));
    EXPECT_EQ(t.mergedRange(1, 1), (CellRange{1, 1, 2, 1}));
    EXPECT_EQ(t.mergedRange(3, 1), (CellRange{3, 1, 3, 1}));
    EXPECT_EQ(t.mergedRange(4, 0), (CellRange{4, 0, 4, 0}));
    // The head row's two "IPC" heads are one cell.
    EXPECT_EQ(t.mergedRange(0, 0), (CellRange{0, 0, 0, 1}));
}

// The grid uses the window: in a window larger than its form it grows by the
// room beyond the form, and what stands below it moves down and widens with
// it; a window smaller than the form keeps the form's sizes (and scrolls).
TEST_F(GridViewsTest, TheGridGrowsWithALargerWindow) {
    std::unique_ptr<CAppYearView> view = Open<CAppYearView>(34, Q("1"));
    FlexGrid* grid = view->m_grid;
    // The geometry is taken before the view is shown or resized, as the base for every comparison
    // below.
    const QRect gridRect = grid->geometry();
    auto* review = view->Control<QWidget>(kIdReview);
    auto* condition = view->Control<QWidget>(kIdCondition);
    ASSERT_NE(review, nullptr);
    ASSERT_NE(condition, nullptr);
    const QRect reviewRect = review->geometry();
    const QRect conditionRect = condition->geometry();
    const QSize form = view->FormWidget()->size();

    view->resize(form.width() + 600, form.height() + 400);
    view->show();
    // Delivers the pending resize and show events; the new layout can be measured only after that.
    QCoreApplication::processEvents();
    // Measured from the viewport and not assumed to be 600 by 400, since the window's own edges
    // may take part of it.
    const QSize room = view->viewport()->size() - form;
    ASSERT_GT(room.width(), 0);
    ASSERT_GT(room.height(), 0);
    EXPECT_EQ(grid->geometry(), QRect(gridRect.topLeft(), gridRect.size() + room));
    // The translation moves the control down by the extra height; the adjustment then moves its
    // right edge alone, so the left edge stays.
    EXPECT_EQ(review->geometry(), reviewRect.translated(0, room.height()).adjusted(0, 0, room.width(), 0));
    EXPECT_EQ(condition->geometry().top(), conditionRect.top() + room.height());
    // The condition text's width is not pinned to a number; it only has to end within the form.
    EXPECT_LE(condition->geometry().right(), view->FormWidget()->width());
    EXPECT_EQ(view->FormWidget()->size(), view->viewport()->size());

    // Back to exactly the first sizes: growth must be worked out from the form's own geometry, or
    // repeated resizing would add up.
    view->resize(form.width() / 2, form.height() / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->geometry(), gridRect);
    EXPECT_EQ(review->geometry(), reviewRect);
    EXPECT_EQ(view->FormWidget()->size(), form);
}

// The applicants' correlation map heads its rows and columns with names in
// columns of 1000 twips: a name too long for its cell shows cut at a whole
// character and ending in "…", never cut through a letter ("하늬솔에너ㅈ").
TEST_F(GridViewsTest, NamesTooLongForTheirCellsAreCutAtAWholeCharacterAndMarked) {
    // Three names too long for their cells and one that fits, so both outcomes are tested.
    const QString names[] = {Q("하늬솔에너지 주식회사"), Q("가람누리소재 주식회사"),
                             Q("Quillfeather Power Systems, Inc."), Q("LG")};
    const int n = int(std::size(names));
    // One row and column more than there are names, for the heads; four names make a 5 by 5 matrix
    // whose corner stays empty.
    TextMatrix map(size_t(n) + 1, std::vector<QString>(size_t(n) + 1));
    for (int i = 0; i < n; ++i) {
        map[0][size_t(i) + 1] = map[size_t(i) + 1][0] = names[i];
        // Counts are i + j, so the map is symmetric like a real one: names 0 and 1 have 1 in both
        // of their cells.
        for (int j = 0; j < n; ++j) map[size_t(i) + 1][size_t(j) + 1] = i == j ? Q("NULL") : QString::number(i + j);
    }
    orbinal::test::WriteCells(m_database, "CHT026", map);
    std::unique_ptr<CCApplyView> view = Open<CCApplyView>(25);
    const FlexGrid& grid = *view->m_grid;
    // The grid's own font, so the widths measured here match what it draws.
    const QFontMetrics metrics = grid.fontMetrics();
    int cut = 0;
    for (int i = 0; i < n; ++i) {
        // Each name is checked twice, heading column i + 1 in row 0 and heading row i + 1 in
        // column 0.
        for (const auto& [row, col] : {std::pair(0, i + 1), std::pair(i + 1, 0)}) {
            SCOPED_TRACE(names[i].toStdString() + (row == 0 ? " heading a column" : " heading a row"));
            const QString shown = QString::fromStdString(grid.DrawnText(row, col));
            // The cell's text area: its width less the margins the grid draws.
            const int room = velt::forms::twipsToPixels(grid.ColWidth(col)) - 7;
            // The mark counts too: the shortened text must fit with its "…". At 96 dots per inch
            // 1000 twips are about 67 pixels, which leaves about 60 after the margins.
            EXPECT_LE(metrics.horizontalAdvance(shown), room);
            if (shown == names[i]) continue;
            ++cut;
            // Must hold before the last character is dropped below, or a letter would be lost
            // instead of the mark.
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            const QString kept = shown.chopped(1);
            EXPECT_FALSE(kept.isEmpty());
            // What is left must be an unchanged beginning of the name. A Hangul syllable reduced
            // to its first letters would be a different character and fail here.
            EXPECT_TRUE(names[i].startsWith(kept)) << shown.toStdString();
        }
    }
    EXPECT_EQ(cut, 6) << "the three long names, in both heads";
    EXPECT_EQ(QString::fromStdString(grid.DrawnText(0, n)), Q("LG"));
}

// Shows how the selection text becomes the number of heading columns, and how that number is kept
// within the grid.
TEST_F(GridViewsTest, TheHeadingCountComesFromTheRequestsText) {
    struct Case {
        const char* tableSel;
        int heads;       // m_nHeadCols
        int fixedCols;   // never all of the columns
        int gridCols;
    };
    // The leading number counts: "2x" gives 2, while "abc" and "-3" give 0. The fixture table has
    // four columns, so "4" and "99" would fix all of them; the grid then gets a fifth column to
    // scroll and fixes four. m_nHeadCols itself keeps the 99.
    const Case cases[] = {
        {"1", 1, 1, 4}, {"abc", 0, 0, 4}, {"", 0, 0, 4}, {"2x", 2, 2, 4}, {"-3", 0, 0, 4}, {"4", 4, 4, 5}, {"99", 99, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableSel);
        std::unique_ptr<CAppYearView> view = Open<CAppYearView>(34, Q(c.tableSel));
        EXPECT_EQ(view->m_nHeadCols, c.heads);
        EXPECT_EQ(view->m_grid->FixedCols(), c.fixedCols);
        EXPECT_EQ(view->m_grid->Cols(), c.gridCols);
        // The extra scrolling column belongs to the grid only; the snapshot keeps the table's
        // four.
        EXPECT_EQ(view->Snapshot()->m_nCols, 4);
        if (c.fixedCols == 0) {
            // With no heading column nothing merges: row 2 answers for itself, where a selection
            // of "1" gives the block of rows 1 to 3.
            EXPECT_EQ(view->m_grid->model().mergedRange(2, 0), (CellRange{2, 0, 2, 0}));
        }
    }
    // An empty table: the head row alone, one scrolling row kept.
    velt::db::Connection(m_database).execute("DELETE FROM CHT035");
    std::unique_ptr<CAppYearView> empty = Open<CAppYearView>(34, Q("1"));
    EXPECT_EQ(empty->Snapshot()->m_nRows, 1);
    EXPECT_EQ(empty->Snapshot()->m_nCols, 1);
    EXPECT_EQ(empty->m_grid->Rows(), 2);
    EXPECT_EQ(empty->m_grid->Cols(), 2);
}

TEST_F(GridViewsTest, ReportPagesOfTheGridViewsHaveNoPictureAndTheMatricesMarkEmptyCells) {
    // Both views stay open together, each with its own chart.
    std::unique_ptr<CAppYearView> matrix = Open<CAppYearView>(34);
    std::unique_ptr<CCInvetorView> map = Open<CCInvetorView>(24);
    const QString matrixPage = QString::fromStdString(m_home.file("matrix.html").string());
    const QString mapPage = QString::fromStdString(m_home.file("map.html").string());
    // The two answers are used up in order, so the matrix has to be saved before the map.
    m_script.chooseFile(matrixPage.toStdString()).chooseFile(mapPage.toStdString());
    matrix->OnSaveHtml();
    map->OnSaveHtml();
    EXPECT_TRUE(m_script.messages().empty());
    auto read = [](const QString& path) {
        QFile f(path);
        // A page that cannot be opened reads as empty. The checks that a text is absent would then
        // pass, so each page also has checks for texts that must be present.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray a = read(matrixPage), b = read(mapPage);
    EXPECT_TRUE(a.contains("<font size=4 color=red><p><b>1.Data</b></p></font>"));
    EXPECT_FALSE(a.contains("<img"));
    // An empty matrix cell is written as a non-breaking space; the map's plain form leaves the
    // paragraph empty, as its blank corner shows below.
    EXPECT_TRUE(a.contains("<td>\n<p>&nbsp;</p>\n</td>\n"));
    EXPECT_TRUE(a.contains("<td>\n<p>KR10-1999-0002222</p>"));
    EXPECT_FALSE(b.contains("&nbsp;"));
    EXPECT_TRUE(b.contains("<tr>\n<td>\n<p></p>\n</td>\n<td>\n<p>홍길동</p>"));  // the blank corner
    // Saving the pages must leave no bitmap in the home folder either, beyond naming no image in
    // the page.
    EXPECT_EQ(QDir(QString::fromStdString(m_home.path().string())).entryList({QStringLiteral("*.bmp")}).size(), 0);
}

}  // namespace
}  // namespace orbinal::views::test
