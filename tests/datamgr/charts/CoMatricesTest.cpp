// The matrices of names that stand together on patents: the co-application
// matrix CHT026 and the inventor-by-applicant matrix CHT030, each through
// its dialog, with their messages, restores and failure paths.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/charts/frmChart026Condition.h"
#include "datamgr/charts/frmChart030Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

// Drives the two matrix dialogs from seeded patents to the written chart table. A test adds
// patents, opens a dialog, ticks list lines, calls cmdOk_Click and reads the table back as (row,
// col, val), where row 0 and column 0 hold the names. The outcome of OK is read from the global
// gintChartResult: 1 when the chart was built, -1 when the choice was refused or a statement
// failed. A finished OK stores the choice in the chart's Sum table, so a second opening for the
// same subject starts with those ticks.
class CoMatricesTest : public ConditionDialogTest {
protected:
    // The subject serves as its own root, so RefAssignee and RefInventor rows written with root_id
    // = subject apply to these patents. filter_flag is passed here in both cases, which keeps
    // addPatent from adding its default of 1.
    void patent(std::int32_t subject, const std::string& applNum, const Variant& inventors, const Variant& applicants,
                int filterFlag = 1) {
        addPatent(subject, subject, applNum,
                  {{"inventors", inventors}, {"assignees", applicants}, {"filter_flag", filterFlag}});
    }

    // Co-applied: C1 (A, B, C), C2 (A, B), C3 (A and its variant a2);
    // alone: C4 (D); none: C5; C6 outside the filter.
    std::int32_t coApplicants() {
        // After a2 is read as A, the list counts A four times: once on C1, once on C2 and twice on
        // C3. B stands on C1 and C2, C on C1 alone.
        const std::int32_t s = addSubject("공동 출원");
        patent(s, "C1", N, Variant("A|B|C"));
        patent(s, "C2", N, Variant("A|B"));
        patent(s, "C3", N, Variant("A|a2"));
        patent(s, "C4", N, Variant("D"));
        patent(s, "C5", N, N);
        // If the filter were ignored, C6 would raise B from 2 to 3 and the A/B cell from 2 to 3.
        patent(s, "C6", N, Variant("A|B"), 0);
        // real_name is the spelling found on the patent and ref_name the one it is counted under.
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'A', 'a2')", {s});
        return s;
    }

    // Inventors I1..I5 (i5v a variant of I5) and applicants A1..A3; P5 is
    // outside the filter.
    std::int32_t inventorsAndApplicants() {
        // Expected counts: I1 on P1 and P2, I5 on P4 and through i5v on P3, and I2 on P1 only
        // because P5 is filtered out. A1, A2 and A3 each come to two patents.
        const std::int32_t s = addSubject("발명자 출원인");
        patent(s, "P1", Variant("I1|I2"), Variant("A1|A2"));
        patent(s, "P2", Variant("I1|I3"), Variant("A1"));
        patent(s, "P3", Variant("I4|i5v"), Variant("A3"));
        patent(s, "P4", Variant("I5"), Variant("A2|A3"));
        patent(s, "P5", Variant("I2"), Variant("A1"), 0);
        db().execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'I5', 'i5v')", {s});
        return s;
    }

    // Works only on a dialog with a second list, since lst2Item is used without a null test.
    static Lines lines2(const ChartDialogFrame& dialog) {
        Lines out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i) out.push_back(dialog.lst2Item->List(i));
        return out;
    }
    // Zero-based positions in ascending order, comparable with a Ticks literal.
    static Ticks ticked2(const ChartDialogFrame& dialog) {
        Ticks out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i)
            if (dialog.lst2Item->Selected(i)) out.push_back(i);
        return out;
    }
    // Only adds ticks. Ticks restored from the saved choice stay set, so a test that wants an
    // exact choice has to clear the list first.
    static void tick2(ChartDialogFrame& dialog, std::initializer_list<int> positions) {
        for (int i : positions) dialog.lst2Item->setSelected(i, true);
    }
    static void untick(velt::forms::ListBox* list) {
        for (int i = 0; i < list->ListCount(); ++i) list->setSelected(i, false);
    }

    // Sorting by row and column makes the comparison independent of the order in which OK writes
    // the cells, and puts the column heads of row 0 first.
    Rows cells(const std::string& table) { return rows("SELECT row, col, val FROM " + table + " ORDER BY row, col"); }
    // The values alone, without the name cells of row 0 and column 0.
    Rows inner(const std::string& table) {
        return rows("SELECT row, col, val FROM " + table + " WHERE row > 0 AND col > 0 ORDER BY row, col");
    }
};

TEST_F(CoMatricesTest, CoApplicationCountsPatentsHeldTogether) {
    const std::int32_t s = coApplicants();
    auto dialog = open<frmChart026Condition>(s, "CHT026");
    // C3 stays although its two lines are one applicant after unification;
    // UnKnown counts the filtered patents that are not co-applied (C4, C5).
    EXPECT_EQ(lines(*dialog), (Lines{"[4]A", "[2]B", "[1]C", "[2]UnKnown"}));
    tick(*dialog, {0, 1, 2, 3});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // A and B meet on C1 and C2, so both of their cells hold 2; C meets each of them on C1 only.
    // The diagonal is the text "NULL", not a database null. UnKnown stands for patents without
    // co-applicants and so meets no name: its cells are "0".
    EXPECT_EQ(cells("CHT026"),
              (Rows{{0, 1, "A"},    {0, 2, "B"},    {0, 3, "C"},    {0, 4, "UnKnown"}, {1, 0, "A"},
                    {1, 1, "NULL"}, {1, 2, "2"},    {1, 3, "1"},    {1, 4, "0"},       {2, 0, "B"},
                    {2, 1, "2"},    {2, 2, "NULL"}, {2, 3, "1"},    {2, 4, "0"},       {3, 0, "C"},
                    {3, 1, "1"},    {3, 2, "1"},    {3, 3, "NULL"}, {3, 4, "0"},       {4, 0, "UnKnown"},
                    {4, 1, "0"},    {4, 2, "0"},    {4, 3, "0"},    {4, 4, "NULL"}}));
    EXPECT_EQ(rows("SELECT sel_conditions FROM CHT026Sum WHERE subject_id = ?", {s}), (Rows{{"A|B|C|UnKnown"}}));

    auto again = open<frmChart026Condition>(s, "CHT026");
    EXPECT_EQ(ticked(*again), (Ticks{0, 1, 2, 3}));
    // The reopened dialog has all four lines ticked; without clearing them, ticking B and C would
    // change nothing.
    untick(again->lst1Item);
    tick(*again, {1, 2});
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(cells("CHT026"),
              (Rows{{0, 1, "B"}, {0, 2, "C"}, {1, 0, "B"}, {1, 1, "NULL"}, {1, 2, "1"}, {2, 0, "C"}, {2, 1, "1"},
                    {2, 2, "NULL"}}));
    // The second OK moved the first chart to the Old table: 4 column heads, 4 row heads and 16
    // values make 24.
    EXPECT_EQ(count("SELECT count(*) FROM CHT026Old WHERE subject_id = ?", {s}), 24);
}

TEST_F(CoMatricesTest, CoApplicationExamples) {
    // Three applicants on one patent: each of the six cells counts it once.
    const std::int32_t three = addSubject("세 출원인");
    // T1 gives X, Y and Z one co-application each. T2 has a single applicant, so it adds to
    // UnKnown and leaves X at 1.
    patent(three, "T1", N, Variant("X|Y|Z"));
    patent(three, "T2", N, Variant("X"));
    auto dialog = open<frmChart026Condition>(three, "CHT026");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]X", "[1]Y", "[1]Z", "[1]UnKnown"}));
    tick(*dialog, {0, 1, 2});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(inner("CHT026"), (Rows{{1, 1, "NULL"}, {1, 2, "1"}, {1, 3, "1"}, {2, 1, "1"}, {2, 2, "NULL"},
                                     {2, 3, "1"}, {3, 1, "1"}, {3, 2, "1"}, {3, 3, "NULL"}}));

    // No co-applied patent: "UnKnown" alone, and its 1 x 1 matrix.
    const std::int32_t alone = addSubject("단독 출원");
    // Two patents with one applicant and one with none: all three fall under UnKnown, and X and Y
    // are not listed.
    patent(alone, "S1", N, Variant("X"));
    patent(alone, "S2", N, Variant("Y"));
    patent(alone, "S3", N, N);
    auto single = open<frmChart026Condition>(alone, "CHT026");
    EXPECT_EQ(lines(*single), (Lines{"[3]UnKnown"}));
    tick(*single, {0});
    single->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(cells("CHT026"), (Rows{{0, 1, "UnKnown"}, {1, 0, "UnKnown"}, {1, 1, "NULL"}}));
}

TEST_F(CoMatricesTest, InventorByApplicantIsAddressedByApplicantAndInventor) {
    const std::int32_t s = inventorsAndApplicants();
    auto dialog = open<frmChart030Condition>(s, "CHT030");
    // Lines run by falling count and, at equal counts, by name, so I1 and I5 with 2 come before
    // I2, I3 and I4 with 1. The positions ticked below rely on this order.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]I1", "[2]I5", "[1]I2", "[1]I3", "[1]I4"}));
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]A1", "[2]A2", "[2]A3"}));
    // A top-N larger than the list is allowed: 15 on five inventors ticks the five there are.
    dialog->cbo1Item->setText("15");
    dialog->cbo1Item_Change();
    dialog->chk2Item->setValue(velt::forms::vbChecked);
    dialog->chk2Item_Click();
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 1, 2, 3, 4}));
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Rows: A1..A3; columns: I1, I5, I2, I3, I4. P1 (two inventors, two
    // applicants) adds 1 to (A1,I1), (A1,I2), (A2,I1), (A2,I2); I5 counts
    // its variant on P3.
    EXPECT_EQ(cells("CHT030"),
              (Rows{{0, 1, "I1"}, {0, 2, "I5"}, {0, 3, "I2"}, {0, 4, "I3"}, {0, 5, "I4"},
                    {1, 0, "A1"}, {1, 1, "2"},  {1, 2, "0"},  {1, 3, "1"},  {1, 4, "1"}, {1, 5, "0"},
                    {2, 0, "A2"}, {2, 1, "1"},  {2, 2, "1"},  {2, 3, "1"},  {2, 4, "0"}, {2, 5, "0"},
                    {3, 0, "A3"}, {3, 1, "0"},  {3, 2, "2"},  {3, 3, "0"},  {3, 4, "0"}, {3, 5, "1"}}));
    // List 1, the inventors in the columns, is saved in sel_conditions; list 2, the applicants in
    // the rows, in sel_conditions1.
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions1 FROM CHT030Sum WHERE subject_id = ?", {s}),
              (Rows{{"I1|I5|I2|I3|I4", "A1|A2|A3"}}));

    // Both lists are restored; names no longer listed are passed over.
    db().execute("UPDATE CHT030Sum SET sel_conditions = 'I3|gone', sel_conditions1 = 'A2'");
    auto again = open<frmChart030Condition>(s, "CHT030");
    EXPECT_EQ(ticked(*again), (Ticks{3}));
    EXPECT_EQ(ticked2(*again), (Ticks{1}));
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // I3 stands only on P2, whose applicant is A1. The pair A2 and I3 therefore has no patent and
    // still gets a cell with "0".
    EXPECT_EQ(cells("CHT030"), (Rows{{0, 1, "I3"}, {1, 0, "A2"}, {1, 1, "0"}}));
    // The old columns take the stored text unchanged, so "gone" survives there although no line of
    // the list matched it.
    EXPECT_EQ(rows("SELECT sel_conditions_old, sel_conditions1_old FROM CHT030Sum"), (Rows{{"I3|gone", "A2"}}));
}

// The inventor is asked for first, then the applicant; nothing is written.
TEST_F(CoMatricesTest, InventorByApplicantAsksForBothLists) {
    const std::int32_t s = inventorsAndApplicants();
    auto dialog = open<frmChart030Condition>(s, "CHT030");
    // Taken after the opening, so whatever opening the dialog writes is not mistaken for a change
    // made by OK.
    const std::string before = dumpDatabase();
    takeMessages();
    tick2(*dialog, {0});
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 발명인을(를) 선택해 주십시요\n"});
    // Clearing the applicant and ticking an inventor turns the missing half round, which brings up
    // the second question.
    untick(dialog->lst2Item);
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 출원인을(를) 선택해 주십시요\n"});
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(dumpDatabase(), before);

    auto co = open<frmChart026Condition>(s, "CHT026");
    co->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 출원인을(를) 선택해 주십시요\n"});
    // The opening of the second dialog and its refused OK must also leave the contents equal to
    // the dump taken earlier.
    EXPECT_EQ(dumpDatabase(), before);
}

// A statement that fails inside OK leaves the conditions, the previous
// chart and the current table as they were; -1 and the dialog stays open.
TEST_F(CoMatricesTest, AFailedOkChangesNothing) {
    const std::int32_t s = inventorsAndApplicants();
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT026", [&] { return open<frmChart026Condition>(s, "CHT026"); }},
        {"CHT030", [&] { return open<frmChart030Condition>(s, "CHT030"); }},
    };
    for (const auto& c : cases) {
        const std::string table = c.chartId;
        // Ticks the same position in both lists; CHT026 has no second list, so lst2Item is null
        // there.
        const auto chooseSome = [](ChartDialogFrame& dialog, int at) {
            tick(dialog, {at});
            if (dialog.lst2Item) tick2(dialog, {at});
        };
        // A first successful OK gives the tables a saved choice and a chart, so that a partial
        // write in the failing run would show.
        auto first = c.open();
        chooseSome(*first, 0);
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << table;
        const auto state = [&] {
            using velt::testsupport::describe;
            return describe(rows("SELECT * FROM " + table + "Sum")) +
                   describe(rows("SELECT * FROM " + table + "Old ORDER BY rowid")) +
                   describe(rows("SELECT * FROM " + table + " ORDER BY rowid")) +
                   describe(rows("SELECT * FROM ChartOwner"));
        };
        const std::string before = state();
        auto dialog = c.open();
        // Position 0 is already ticked by the restore. Adding position 1 makes the new choice
        // differ from the saved one, so conditions left behind by the failed OK would be noticed.
        chooseSome(*dialog, 1);
        // Created only after the dialog is open, so the failure falls inside OK. RAISE(ABORT)
        // undoes just the failing statement; earlier writes of the same OK disappear only if the
        // dialog rolls its transaction back.
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << table;
        EXPECT_TRUE(dialog->Loaded()) << table;
        EXPECT_EQ(currentProgressBar(), nullptr) << table;
        EXPECT_EQ(state(), before) << table;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << table;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        // The next case creates a trigger of the same name, which SQLite would refuse while this
        // one exists.
        db().execute("DROP TRIGGER refuse");
    }
}

// Through the main program's request: 1 and the condition texts read
// right after OK.
TEST_F(CoMatricesTest, DispatcherReturnsTheConditionTexts) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = inventorsAndApplicants();
    const struct {
        const char* chartId;
        const char* condition;
    } cases[] = {{"CHT026", "A2"}, {"CHT030", "발명자 : I1  출원인 : A1"}};
    for (const auto& c : cases) {
        // The answer has to be registered before VeltChartMgrMenu is called, because that call
        // shows the dialog modally and returns after it is done.
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            dialog.lst1Item->setSelected(0, true);
            if (dialog.lst2Item) dialog.lst2Item->setSelected(0, true);
            dialog.cmdOk_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1) << c.chartId;
        // CHT026 yields A2 because A2 is co-applicant on P1 and P4 and so heads the list with 2,
        // ahead of A1 and A3 with 1.
        EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The forms' places (twips, to the pixel) and pictures for a person to
// look at (VELT_PICTURE_DIR).
TEST_F(CoMatricesTest, DialogsAreLaidOutAsTheFormsSay) {
    const std::int32_t s = inventorsAndApplicants();
    // Qt gives x and y relative to the parent widget, in pixels; one pixel is taken as 15 twips.
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    // Rounds to the nearest whole pixel by integer division: 2902 becomes 2895, 2903 becomes 2910.
    // Multiples of 15 stay as they are.
    const auto pixels = [](std::vector<int> twips) {
        for (int& t : twips) t = (t + 7) / 15 * 15;
        return twips;
    };
    auto two = open<frmChart030Condition>(s, "CHT030");
    EXPECT_EQ(two->Width(), 6540);
    EXPECT_EQ(two->Height(), 5865);
    EXPECT_EQ(rect(two->Frame2), pixels({360, 720, 2895, 4455}));
    EXPECT_EQ(rect(two->lst2Item), pixels({120, 240, 2655, 3630}));
    EXPECT_EQ(rect(two->chk2Item), pixels({600, 4710, 735, 255}));
    EXPECT_EQ(rect(two->Frame3), pixels({3360, 720, 3015, 4455}));
    EXPECT_EQ(rect(two->lst1Item), pixels({120, 240, 2775, 3630}));
    EXPECT_EQ(rect(two->chk1Item), pixels({240, 3990, 855, 255}));
    // The parents explain the positions above: the first all box is placed within Frame3, the
    // second directly on the form, hence its larger top of 4710.
    EXPECT_EQ(two->chk1Item->parentWidget(), two->Frame3);
    EXPECT_EQ(two->chk2Item->parentWidget(), two.get());
    EXPECT_EQ(two->Frame2->Caption(), "출원인 상위/임의지정");
    EXPECT_EQ(two->Frame3->Caption(), "발명자 상위/임의지정");
    velt::testsupport::renderForm(*two, "frmChart030Condition");
    auto co = open<frmChart026Condition>(s, "CHT026");
    EXPECT_EQ(co->Height(), 5865);
    EXPECT_EQ(rect(co->Frame2), pixels({360, 720, 3375, 4455}));
    velt::testsupport::renderForm(*co, "frmChart026Condition");
}

}  // namespace
}  // namespace velt::mgr::charts::test
