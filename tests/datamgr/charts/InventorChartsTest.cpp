// The inventor charts: the inventor share CHT006, the co-inventor matrix
// CHT025 and the inventor movement list CHT046, each through its dialog on
// one subject, and their failure paths.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/charts/frmChart006Condition.h"
#include "datamgr/charts/frmChart025Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Constants.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;

// Six of the seven patents pass the filter. Their inventors tally to X 3 (P1, P2, P3), Y 2 (P1,
// P2) and Z, W and V 1 each, and P5 has none. If P6 were counted, X would rise to 4 and Y to 3, so
// the lists below also check the filter.
class InventorChartsTest : public ConditionDialogTest {
protected:
    void SetUp() override {
        ConditionDialogTest::SetUp();
        s = addSubject("발명자 '분석'");
        inventors("P1", "X|Y|Z", "A사", "1998-03-01");
        inventors("P2", "X|Y", "A사|B사", "2003-05-05");
        inventors("P3", "X", "B사", N);
        inventors("P4", "W", "C사", "2001-01-01");
        inventors("P5", N, "A사", "2000-02-02");
        inventors("P7", "V", "D사", N);
        inventors("P6", "X|Y", "A사", "1990-01-01", 0);  // outside the filter
    }

    // A subject of 0 stands for the fixture's own `s`. The same id goes in as root and as subject,
    // so the unification pairs a test stores under that id as root_id apply to these patents. A
    // null name, applicant or date is a valid input.
    void inventors(const std::string& applNum, const Variant& names, const Variant& applicants,
                   const Variant& applDate, int filterFlag = 1, std::int32_t subject = 0) {
        addPatent(subject ? subject : s, subject ? subject : s, applNum,
                  {{"inventors", names}, {"assignees", applicants}, {"appl_date", applDate},
                   {"filter_flag", filterFlag}});
    }

    // Ticks the entries whose lines are given, unticks the others.
    static void choose(ChartDialogFrame& dialog, const Lines& wanted) {
        // Whole lines are compared, count included. A wanted line that the list does not hold is
        // passed over without a failure, so check the list before calling this.
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) {
            const std::string line = dialog.lst1Item->List(i);
            dialog.lst1Item->setSelected(i, std::find(wanted.begin(), wanted.end(), line) != wanted.end());
        }
    }

    // Reading by rowid makes the expected rows fix the order in which the cells were written as
    // well as their values.
    Rows cells(const std::string& table) { return rows("SELECT row, col, val FROM " + table + " ORDER BY rowid"); }

    std::int32_t s = 0;
};

TEST_F(InventorChartsTest, ShareListsTheInventorsAndAddsTheOthersColumn) {
    auto dialog = open<frmChart006Condition>(s, "CHT006");
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 발명자 '분석'");
    EXPECT_EQ(lines(*dialog), (Lines{"[3]X", "[2]Y", "[1]V", "[1]W", "[1]Z", "[1]UnKnown"}));
    // Taking the first 2 entries ticks X and Y. The other four, V, W, Z and UnKnown with one each,
    // add up to the 4 of the extra column.
    dialog->cbo1Item->setText("2");
    dialog->cbo1Item_Change();
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // 기타: 9 in all, 5 chosen.
    EXPECT_EQ(cells("CHT006"), (Rows{{0, 0, "X"}, {1, 0, "3"}, {0, 1, "Y"}, {1, 1, "2"}, {0, 2, "기타"}, {1, 2, "4"}}));
    // The chosen names are saved without their counts and without the extra column. The next
    // opening finds its ticks by them, so X|Y comes back as entries 0 and 1.
    EXPECT_EQ(rows("SELECT sel_conditions FROM CHT006Sum WHERE subject_id = ?", {s}), (Rows{{"X|Y"}}));

    auto again = open<frmChart006Condition>(s, "CHT006");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0, 1}));
    // The check box takes all six entries. Nothing is left to sum up, so the extra column goes and
    // the chart has 6 names and 6 counts, 12 cells.
    again->chk1Item->setValue(velt::forms::vbChecked);
    again->chk1Item_Click();
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(count("SELECT count(*) FROM CHT006 WHERE val = '기타'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM CHT006"), 12);
    // The second OK moved the first chart here: three columns of a name and a count, 6 cells.
    EXPECT_EQ(count("SELECT count(*) FROM CHT006Old WHERE subject_id = ?", {s}), 6);
}

TEST_F(InventorChartsTest, ASubjectWithoutInventorsOffersUnknownAlone) {
    const std::int32_t empty = addSubject("빈 주제");
    inventors("E1", N, "A사", "2000-01-01", 1, empty);
    // A patent without applicants or a date still counts, which makes UnKnown 2 and not 1.
    inventors("E2", N, N, N, 1, empty);
    std::vector<std::unique_ptr<ChartDialogFrame>> dialogs;
    dialogs.push_back(open<frmChart006Condition>(empty, "CHT006"));
    dialogs.push_back(open<frmChart025Condition>(empty, "CHT025"));
    dialogs.push_back(open<frmChart046Condition>(empty, "CHT046"));
    for (const auto& dialog : dialogs) EXPECT_EQ(lines(*dialog), (Lines{"[2]UnKnown"})) << dialog->chartTable();
    auto share = open<frmChart006Condition>(empty, "CHT006");
    // UnKnown covers both patents, so no column for the others follows it.
    tick(*share, {0});
    share->cmdOk_Click();
    EXPECT_EQ(cells("CHT006"), (Rows{{0, 0, "UnKnown"}, {1, 0, "2"}}));
}

TEST_F(InventorChartsTest, CoInventorMatrixCountsSharedPatents) {
    // UnKnown's 4 are the filtered patents that are left: P3, P4 and P7 with one inventor and P5
    // with none. It stands last although its count is the largest.
    auto dialog = open<frmChart025Condition>(s, "CHT025");
    // Only P1 and P2 have two or more inventor lines.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]X", "[2]Y", "[1]Z", "[4]UnKnown"}));
    tick(*dialog, {0, 1, 2, 3});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // The headings come first, each name once down column 0 and once along row 0, then the body
    // row by row; the corner (0, 0) is not written. X and Y share P1 and P2, giving 2; Z shares
    // only P1 with either, giving 1. UnKnown shares nothing, and a name against itself holds the
    // word NULL.
    const Rows expected{
        {1, 0, "X"},       {0, 1, "X"},       {2, 0, "Y"},      {0, 2, "Y"},       {3, 0, "Z"},
        {0, 3, "Z"},       {4, 0, "UnKnown"}, {0, 4, "UnKnown"}, {1, 1, "NULL"},   {1, 2, "2"},
        {1, 3, "1"},       {1, 4, "0"},       {2, 1, "2"},      {2, 2, "NULL"},    {2, 3, "1"},
        {2, 4, "0"},       {3, 1, "1"},       {3, 2, "1"},      {3, 3, "NULL"},    {3, 4, "0"},
        {4, 1, "0"},       {4, 2, "0"},       {4, 3, "0"},      {4, 4, "NULL"}};
    EXPECT_EQ(cells("CHT025"), expected);
}

TEST_F(InventorChartsTest, ThreeInventorsOnOnePatentGiveSixOnes) {
    const std::int32_t one = addSubject("한 건");
    inventors("T1", "X|Y|Z", "A사", "2000-01-01", 1, one);
    inventors("T2", "X", "A사", "2000-01-01", 1, one);  // a single inventor: left out
    auto dialog = open<frmChart025Condition>(one, "CHT025");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]X", "[1]Y", "[1]Z", "[1]UnKnown"}));
    // UnKnown, which is T2 here, stays unticked, so the body is 3 by 3: three NULLs on the
    // diagonal and six ones around it.
    tick(*dialog, {0, 1, 2});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT025 WHERE row > 0 AND col > 0 ORDER BY row, col"),
              (Rows{{1, 1, "NULL"}, {1, 2, "1"}, {1, 3, "1"}, {2, 1, "1"}, {2, 2, "NULL"}, {2, 3, "1"},
                    {3, 1, "1"}, {3, 2, "1"}, {3, 3, "NULL"}}));
}

TEST_F(InventorChartsTest, MovementListJoinsYearsAndCountsPerApplicant) {
    auto dialog = open<frmChart046Condition>(s, "CHT046");
    // UnKnown: the filtered patents without an inventor row (P5).
    EXPECT_EQ(lines(*dialog), (Lines{"[3]X", "[2]Y", "[1]V", "[1]W", "[1]Z", "[1]UnKnown"}));
    // UnKnown is ticked on purpose: P5 has an applicant but no inventor, so it must add no row to
    // the movement list.
    choose(*dialog, {"[3]X", "[1]V", "[1]W", "[1]UnKnown"});
    dialog->cmdOk_Click();
    // P2 has two applicants and counts for both. X with A사 takes P1 and P2, 1998~2003; X with B사
    // takes P2 and the undated P3, so the count is 2 but the only year is 2003.
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(currentProgressBar(), nullptr);
    // Years joined as texts (never added as numbers); a year missing on one
    // patent is passed over, missing on all gives NULL.
    EXPECT_EQ(rows("SELECT A, B, C, D FROM CHT046 ORDER BY rowid"),
              (Rows{{"V", "D사", N, "1"},
                    {"W", "C사", "2001~2001", "1"},
                    {"X", "A사", "1998~2003", "2"},
                    {"X", "B사", "2003~2003", "2"}}));
    // The saved names follow the order of the dialog's list, while the chart's rows are sorted by
    // name. UnKnown is saved although it gave no row.
    EXPECT_EQ(rows("SELECT sel_conditions FROM CHT046Sum"), (Rows{{"X|V|W|UnKnown"}}));

    // Two applicants unified into one give one row with both years and counts.
    db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'A사', 'B사')", {s});
    // B사 now reads as A사, so X's two rows of 2 merge into one of 4. P2 is counted twice in it,
    // once for each of its applicants.
    auto again = open<frmChart046Condition>(s, "CHT046");
    choose(*again, {"[3]X"});
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT A, B, C, D FROM CHT046"), (Rows{{"X", "A사", "1998~2003", "4"}}));
    // The four rows of the first list, moved here by the second OK.
    EXPECT_EQ(count("SELECT count(*) FROM CHT046Old WHERE subject_id = ?", {s}), 4);
}

TEST_F(InventorChartsTest, NamesWithQuotesAndVariantsAreKept) {
    const std::int32_t q = addSubject("따옴표");
    inventors("Q1", "O'Brien|김 철수", "A'사", "2001-01-01", 1, q);
    inventors("Q2", "OBRIEN", "A'사", "2002-01-01", 1, q);
    db().execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'O''Brien', 'OBRIEN')", {q});
    // The stored pair shows OBRIEN as O'Brien, so Q1 and Q2 together give it 2. UnKnown is listed
    // even at 0.
    auto dialog = open<frmChart046Condition>(q, "CHT046");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]O'Brien", "[1]김 철수", "[0]UnKnown"}));
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT A, B, C, D FROM CHT046"), (Rows{{"O'Brien", "A'사", "2001~2002", "2"}}));
    EXPECT_EQ(rows("SELECT sel_conditions FROM CHT046Sum WHERE subject_id = ?", {q}), (Rows{{"O'Brien"}}));
    // The saved name must match the list's entry with its quote intact, or the tick would be lost.
    auto again = open<frmChart046Condition>(q, "CHT046");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0}));
}

// A statement that fails in OK leaves the conditions, the previous chart
// and the current table as they were; the dialog stays open with -1.
TEST_F(InventorChartsTest, AFailedOkChangesNothing) {
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT006", [&] { return open<frmChart006Condition>(s, "CHT006"); }},
        {"CHT025", [&] { return open<frmChart025Condition>(s, "CHT025"); }},
        {"CHT046", [&] { return open<frmChart046Condition>(s, "CHT046"); }},
    };
    for (const auto& c : cases) {
        const std::string table = c.chartId;
        auto first = c.open();
        tick(*first, {0});
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << table;
        // One text for all three tables, so that a single comparison covers the saved conditions,
        // the previous chart and the current one.
        const auto state = [&] {
            using velt::testsupport::describe;
            return describe(rows("SELECT * FROM " + table + "Sum")) +
                   describe(rows("SELECT * FROM " + table + "Old ORDER BY rowid")) +
                   describe(rows("SELECT * FROM " + table + " ORDER BY rowid"));
        };
        // Taken before the second dialog opens, so the opening itself may not alter these tables
        // either.
        const std::string before = state();
        auto dialog = c.open();
        // A different entry from the first OK, so conditions that were saved in spite of the
        // failure would show as a change.
        tick(*dialog, {1});
        // Only inserts into the chart's own table are refused. Anything OK wrote to the Sum or Old
        // table before that insert has to be undone for the comparison to hold.
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        // Empties the messages so far, so that the one counted below comes from this OK.
        takeMessages();
        dialog->cmdOk_Click();
        // The first OK left 1 here, so a stale result cannot pass.
        EXPECT_EQ(gintChartResult, -1) << table;
        EXPECT_TRUE(dialog->Loaded()) << table;
        EXPECT_EQ(currentProgressBar(), nullptr) << table;
        EXPECT_EQ(state(), before) << table;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << table;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        // The next case creates a trigger of the same name, which would fail while this one
        // exists.
        db().execute("DROP TRIGGER refuse");
    }
}

TEST_F(InventorChartsTest, NothingChosenShowsTheDialogsWord) {
    // CHT025 words the inventor differently from the other two dialogs, and each text ends in a
    // line break; both are compared exactly.
    const struct {
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
        std::string message;
    } cases[] = {
        {[&] { return open<frmChart006Condition>(s, "CHT006"); }, "분석하고자 하는 발명자을(를) 선택해 주십시요\n"},
        {[&] { return open<frmChart025Condition>(s, "CHT025"); }, "분석하고자 하는 발명인을(를) 선택해 주십시요\n"},
        {[&] { return open<frmChart046Condition>(s, "CHT046"); }, "분석하고자 하는 발명자을(를) 선택해 주십시요\n"},
    };
    for (const auto& c : cases) {
        // No conditions have been saved for this subject, so the dialog opens with nothing ticked.
        auto dialog = c.open();
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), Lines{c.message});
        EXPECT_EQ(gintChartResult, -1);
        EXPECT_EQ(currentProgressBar(), nullptr);
    }
}

TEST_F(InventorChartsTest, RendersAtTheFormsSize) {
    auto dialog = open<frmChart046Condition>(s, "CHT046");
    dialog->Show();
    const QImage picture = dialog->grab().toImage();
    // Saved before the checks, so the picture is there to look at when one fails.
    velt::testsupport::savePicture(picture, "frmChart046Condition");
    // The picture's width is in device pixels, so this equality holds at a device pixel ratio of
    // 1.
    EXPECT_EQ(picture.width(), dialog->width());
    EXPECT_EQ(dialog->lst1Item->ListCount(), 6);
}

}  // namespace
}  // namespace velt::mgr::charts::test
