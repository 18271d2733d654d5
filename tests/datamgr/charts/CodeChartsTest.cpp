// The code charts on one subject: the family and level lists they share,
// the codes by year CHT014, the code co-occurrence CHT027 and the
// applicants by code CHT032, each through its dialog, with their checks,
// the restoring of the last choice and the failure paths.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/charts/CodeLevelLists.h"
#include "datamgr/charts/CodeLevels.h"
#include "datamgr/charts/frmChart008Condition.h"
#include "datamgr/charts/frmChart014Condition.h"
#include "datamgr/charts/frmChart022Condition.h"
#include "datamgr/charts/frmChart027Condition.h"
#include "datamgr/charts/frmChart031Condition.h"
#include "datamgr/charts/frmChart032Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OptionButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;

// Chooses the entry of a box whose text is `text` as a user would: a new
// position raises the box's Click.
void choose(velt::forms::ComboBox* box, const std::string& text) {
    // Compares the whole text and takes the first match.
    for (int i = 0; i < box->ListCount(); ++i) {
        if (box->List(i) == text) {
            box->setListIndex(i);
            return;
        }
    }
    // FAIL returns from this helper only. The calling test goes on with the box unchanged, so
    // later expectations may fail as a consequence.
    FAIL() << "no entry " << text;
}

// A dialog of the matrices by code as they hold the code boxes: two lists,
// the family and level kept in sel4 and sel5, every family choice
// refilling both top-N boxes. The code list is list 1; list 2 stays empty.
class MatrixCodesDialog : public ChartDialogFrame {
public:
    // The code boxes and both item lists have to exist before the dialog is loaded, because
    // restoreOptions and fillItems reach for them by index and pointer.
    MatrixCodesDialog()
        : ChartDialogFrame({"CHT034", 5475, 7065, {240, 240, 5055, 6255}, {2040, 6600, 1575, 375},
                            {3720, 6600, 1575, 375}, false, true}) {
        CodeLevelSpec spec{{360, 600, 4815, 1215}, {480, 360, 1335, 255}, {1680, 270, 2295, 300},
                           {480, 780, 1335, 255}, {1680, 720, 2295, 300}};
        // Set before the spec is handed over. This is what makes a family choice refill the top-N
        // boxes, which FamilyChoiceRefillsTheTopNBoxesOnlyWhereAsked compares with dialogs that
        // keep them.
        spec.refillsTopN = true;
        // The callback holds a plain this pointer, which is valid because the dialog owns m_codes.
        m_codes = std::make_unique<CodeLevelLists>(*this, spec, [this] { InitializeFormData(); });
        ItemListSpec first;
        first.frame = {360, 1920, 2295, 4455};
        first.list = {120, 240, 2055, 3630};
        first.topNLabel = {840, 4095, 495, 255};
        first.topN = {1320, 4050, 735, 300};
        first.allBox = {120, 4080, 735, 255};
        first.allBoxInFrame = true;
        first.selectionWordId = 1192;
        // The second list starts as a copy of the first: the positions inside the frame stay equal
        // and only the frame and the save column differ.
        ItemListSpec second = first;
        second.frame = {2760, 1920, 2415, 4455};
        second.savedIn = ItemListSpec::SavedIn::SelConditions1;
        // The order of adding fixes the indexes: itemList(0) is the code list, itemList(1) the
        // list that stays empty.
        addItemList(first);
        addItemList(second);
    }
    CodeLevelLists& codes() { return *m_codes; }
    // Counts the runs of fillItems, so a test can tell one filling during the load from several
    // that end in the same list.
    int fillings = 0;

private:
    void setCaptions() override { m_codes->setCaptions(); }
    // Both top-N boxes get their entries here, also the one beside the empty list. Sel4Sel5 makes
    // the restore read the family from sel4 and the level from sel5.
    void restoreOptions() override {
        itemList(0).addTopNChoices();
        itemList(1).addTopNChoices();
        m_codes->restoreSaved(SavedCodeLevel::Sel4Sel5);
    }
    void rebuildWorkTables() override { BuildSubjectAppl(lngSubjectId, 1); }
    void fillItems() override {
        // Raised before the filling, so an attempt that throws is counted as well.
        ++fillings;
        m_codes->fillCodeList(itemList(0), {});
    }
    // Reports a missing level itself and returns false, which makes OK stop with the dialog open.
    // Empty lists are not checked here.
    bool checkOptions() override {
        if (const std::optional<std::string> problem = m_codes->levelProblem()) {
            ShowMessage(*problem);
            return false;
        }
        return true;
    }
    // No chart belongs to this dialog. The tests press its OK only where checkOptions refuses
    // first, so reaching this line would be an error.
    void BuildChartTable() override { throw std::runtime_error("not a chart"); }

    std::unique_ptr<CodeLevelLists> m_codes;
};

// Seeds one subject whose six patents differ in just the points the charts must tell apart:
// several symbols on one patent, missing codes, codes absent from the code tables, an unreadable
// date and a patent outside the filter. Expected counts throughout the tests are derived from this
// set, so changing a patent here shifts the numbers in many places.
class CodeChartsTest : public ConditionDialogTest {
protected:
    void SetUp() override {
        // The base class creates the database first; the inserts below need its tables.
        ConditionDialogTest::SetUp();
        // The name carries quotes and Korean text, so statements and captions built from the
        // subject meet both.
        s = addSubject("코드 '분석'");
        // Only H and M are entered as importance codes and only V1 as a value code. Z on P3 and V2
        // on P2 are left out, which separates charts that list codes found on patents from charts
        // that list codes of the tables.
        db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'H'), (?, 'M')", {s, s});
        db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1')", {s});
        // Two IPC symbols share the subclass H04L, and two US symbols share the class 370. P1
        // counts once for such a code in a list but twice where joined rows are counted. It is
        // also the only patent with a publication date.
        patent("P1", {{"ipc", "H04L-012/00|H04L-029/06"}, {"uscodes", "370/352|370/400"}, {"code_tech", "A11"},
                      {"code_importance", "H"}, {"code_value", "V1"}, {"assignees", "A사"},
                      {"appl_date", "1998-03-01"}, {"public_date", "2000-01-01"}});
        // The link between the groups: it holds both H04L and G06F, and both A사 and B사.
        patent("P2", {{"ipc", "H04L-012/00|G06F-003/00"}, {"uscodes", "370/352"}, {"code_tech", "A12"},
                      {"code_importance", "M"}, {"code_value", "V2"}, {"assignees", "A사|B사"},
                      {"appl_date", "2001-05-05"}});
        // The US code has no slash, which gives an empty class but a usable subclass.
        patent("P3", {{"ipc", "G06F-003/00"}, {"uscodes", "348"}, {"code_tech", "B21"}, {"code_importance", "Z"},
                      {"assignees", "B사"}, {"appl_date", "2001-01-01"}});
        // Without technology, importance or value code, so it counts as UnKnown where a list shows
        // that line.
        patent("P4", {{"ipc", "H04N-005/00"}, {"assignees", "C사"}, {"appl_date", "2000-07-07"}});
        // A date that is no year: in no year range.
        patent("P6", {{"ipc", "H04N-005/00"}, {"code_tech", "A11"}, {"assignees", "D사"}, {"appl_date", "abcd"}});
        // Outside the filter. Counted by mistake, it would raise H04 from 4 to 5 and A사 from 2 to
        // 3.
        patent("P5", {{"ipc", "H04L-012/00"}, {"code_tech", "A11"}, {"assignees", "A사"},
                      {"appl_date", "2001-01-01"}, {"filter_flag", 0}});
    }

    // Subject 0 means the shared subject s. Any other subject becomes its own root, so the code
    // tables and name variants entered for s do not apply to it.
    void patent(const std::string& applNum, Fields fields, std::int32_t subject = 0) {
        const std::int32_t on = subject ? subject : s;
        addPatent(on, on, applNum, fields);
    }

    // The family is chosen before the level, because the level box offers the levels of the
    // current family. With no level given, a family that has levels is left waiting for one.
    // Dialog is a template parameter so that codes() is called on the concrete dialog.
    template <class Dialog>
    static void family(Dialog& dialog, const std::string& familyText, const std::string& levelText = {}) {
        choose(dialog.codes().Combo1, familyText);
        if (!levelText.empty()) choose(dialog.codes().Combo2, levelText);
    }

    // Needs a dialog with a second list; there is no null test.
    static std::vector<std::string> lines2(const ChartDialogFrame& dialog) {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i) out.push_back(dialog.lst2Item->List(i));
        return out;
    }
    static std::vector<int> ticked2(const ChartDialogFrame& dialog) {
        std::vector<int> out;
        for (int i = 0; i < dialog.lst2Item->ListCount(); ++i)
            if (dialog.lst2Item->Selected(i)) out.push_back(i);
        return out;
    }
    // Ticks list 1 only; a dialog with two lists needs its second list ticked separately.
    static void tickAll(ChartDialogFrame& dialog) {
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, true);
    }

    // Reads the cells in the order they were written, so the expected rows also fix the writing
    // order, for example row heads before column heads in CHT014.
    Rows cells(const std::string& table) { return rows("SELECT row, col, val FROM " + table + " ORDER BY rowid"); }

    std::int32_t s = 0;
};

// The code of a patent at each family and level, as a list counts it: the
// list of CHT014 within the application years 1998 to 2001 (P6 has no year)
// and of CHT027 without years.
TEST_F(CodeChartsTest, EachFamilyAndLevelListsItsCodes) {
    // An empty level marks a family without levels. Lists count patents, not symbols: H04 is on
    // P1, P2, P4 and P6, so 4 without years, and 3 within 1998 to 2001 because P6 has no year. P1
    // counts once although it has two H04 symbols. Equal counts are ordered by code. Value codes
    // give UnKnown 3, from P3, P4 and P6.
    const struct {
        const char* family;
        const char* level;
        Lines byYear;
        Lines all;
    } cases[] = {
        {"IPC", "Section", {"[3]H", "[2]G"}, {"[4]H", "[2]G"}},
        {"IPC", "Class", {"[3]H04", "[2]G06"}, {"[4]H04", "[2]G06"}},
        {"IPC", "SubClass", {"[2]G06F", "[2]H04L", "[1]H04N"}, {"[2]G06F", "[2]H04L", "[2]H04N"}},
        {"IPC", "MainGroup", {"[2]G06F-003", "[2]H04L-012", "[1]H04L-029", "[1]H04N-005"},
         {"[2]G06F-003", "[2]H04L-012", "[2]H04N-005", "[1]H04L-029"}},
        {"IPC", "SubGroup", {"[2]G06F-003/00", "[2]H04L-012/00", "[1]H04L-029/06", "[1]H04N-005/00"},
         {"[2]G06F-003/00", "[2]H04L-012/00", "[2]H04N-005/00", "[1]H04L-029/06"}},
        {"기술분류", "대분류명", {"[2]A", "[1]B", "[1]UnKnown"}, {"[3]A", "[1]B", "[1]UnKnown"}},
        {"기술분류", "중분류명", {"[2]A1", "[1]B2", "[1]UnKnown"}, {"[3]A1", "[1]B2", "[1]UnKnown"}},
        {"기술분류", "세부기술명", {"[1]A11", "[1]A12", "[1]B21", "[1]UnKnown"},
         {"[2]A11", "[1]A12", "[1]B21", "[1]UnKnown"}},
        // A class without "/" is the empty class; SubClass counts every row.
        {"US Class", "Class", {"[2]370/", "[1]"}, {"[2]370/", "[1]"}},
        {"US Class", "SubClass", {"[2]370/352", "[1]348", "[1]370/400"}, {"[2]370/352", "[1]348", "[1]370/400"}},
        // The codes by year list only the codes of the root's code tables.
        {"중요도코드", "", {"[1]H", "[1]M"}, {"[2]UnKnown", "[1]H", "[1]M", "[1]Z"}},
        {"기술특성", "", {"[1]V1"}, {"[3]UnKnown", "[1]V1", "[1]V2"}},
    };
    // Both dialogs stay open through the cases, so each case after the first also checks the
    // change from the family before it.
    auto byYear = open<frmChart014Condition>(s, "CHT014");
    auto all = open<frmChart027Condition>(s, "CHT027");
    for (const auto& c : cases) {
        family(*byYear, c.family, c.level);
        family(*all, c.family, c.level);
        EXPECT_EQ(lines(*byYear), c.byYear) << c.family << " " << c.level;
        EXPECT_EQ(lines(*all), c.all) << c.family << " " << c.level;
        // The level box is enabled exactly for the cases that name a level.
        EXPECT_EQ(byYear->codes().Combo2->Enabled(), std::string(c.level) != "") << c.family;
    }
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(CodeChartsTest, FirstOpeningOfTheCodesByYear) {
    auto dialog = open<frmChart014Condition>(s, "CHT014");
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 코드 '분석'");
    EXPECT_EQ(dialog->years->Combo1->Text(), "출원년도");
    // The range starts at the lowest and ends at the highest application year; "abcd" on P6
    // supplies no bound.
    EXPECT_EQ(dialog->years->Combo2->Text(), "1998");
    EXPECT_EQ(dialog->years->Combo3->Text(), "2001");
    EXPECT_EQ(dialog->codes().Combo1->Text(), "IPC");
    EXPECT_EQ(dialog->codes().Combo2->Text(), "Class");
    EXPECT_EQ(lines(*dialog), (Lines{"[3]H04", "[2]G06"}));
    // Nothing has been saved for this subject yet, so no line is ticked.
    EXPECT_TRUE(ticked(*dialog).empty());
    // -1 marks a code table as built, 0 as not built. Opening with IPC builds just the first; the
    // US table waits until its family is chosen.
    EXPECT_EQ(gintTable1Built, -1);
    EXPECT_EQ(gintTable2Built, 0);
    EXPECT_EQ(currentProgressBar(), nullptr);
}

// Symbols count per row in the cells while the list counted patents; only
// the years that occur become columns, ascending.
TEST_F(CodeChartsTest, CodesByYearCountRowsPerYear) {
    auto dialog = open<frmChart014Condition>(s, "CHT014");
    tick(*dialog, {0, 1});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // H04 in 1998 is 2, from the two symbols of P1, although the list counted that patent once.
    // G06 in 2001 is 2, from P2 and P3. 1999 lies in the range but has no patent and gets no
    // column.
    EXPECT_EQ(cells("CHT014"), (Rows{{1, 0, "H04"},
                                     {2, 0, "G06"},
                                     {0, 1, "1998"},
                                     {0, 2, "2000"},
                                     {0, 3, "2001"},
                                     {1, 1, "2"},
                                     {1, 2, "1"},
                                     {1, 3, "1"},
                                     {2, 1, "0"},
                                     {2, 2, "0"},
                                     {2, 3, "2"}}));
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel4, sel5, sel_conditions FROM CHT014Sum WHERE subject_id = ?", {s}),
              (Rows{{"출원년도", "1998", "2001", "IPC", "Class", "H04|G06"}}));
    // The stored "|" between codes becomes a comma in the condition text.
    EXPECT_EQ(GetConditionText(s, "CHT014"), "H04,G06");

    // One code per patent; "UnKnown" never matches.
    auto again = open<frmChart014Condition>(s, "CHT014");
    family(*again, "기술분류", "대분류명");
    // UnKnown is ticked as well: it gets a row, but its cells stay "0", because a patent without a
    // code is not matched to it.
    tickAll(*again);
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT014 WHERE row > 0 ORDER BY row, col"),
              (Rows{{1, 0, "A"}, {1, 1, "1"}, {1, 2, "1"}, {2, 0, "B"}, {2, 1, "0"}, {2, 2, "1"},
                    {3, 0, "UnKnown"}, {3, 1, "0"}, {3, 2, "0"}}));
    // The year 2000 is gone: its only patent, P4, has no technology code.
    EXPECT_EQ(rows("SELECT val FROM CHT014 WHERE row = 0 ORDER BY col"), (Rows{{"1998"}, {"2001"}}));
    // The first chart, now in the Old table: 2 row heads, 3 year heads and 6 values.
    EXPECT_EQ(count("SELECT count(*) FROM CHT014Old WHERE subject_id = ?", {s}), 11);
}

TEST_F(CodeChartsTest, CodesByYearWithoutLevelsAndOutsideTheRange) {
    auto dialog = open<frmChart014Condition>(s, "CHT014");
    family(*dialog, "기술특성");
    EXPECT_FALSE(dialog->codes().Combo2->Enabled());
    EXPECT_EQ(lines(*dialog), (Lines{"[1]V1"}));
    // 1998 only: the value code's patent P1 is in it.
    choose(dialog->years->Combo3, "1998");
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(cells("CHT014"), (Rows{{1, 0, "V1"}, {0, 1, "1998"}, {1, 1, "1"}}));
    // A family without levels saves a null level, not an empty text.
    EXPECT_EQ(rows("SELECT sel4, sel5 FROM CHT014Sum WHERE subject_id = ?", {s}), (Rows{{"기술특성", N}}));

    // Reopening restores the family without levels, the kind and the range.
    auto again = open<frmChart014Condition>(s, "CHT014");
    EXPECT_EQ(again->codes().Combo1->Text(), "기술특성");
    EXPECT_FALSE(again->codes().Combo2->Enabled());
    EXPECT_EQ(again->years->Combo3->Text(), "1998");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0}));

    // Codes none of whose patents fall in the range: heads only.
    family(*again, "IPC", "SubClass");
    // The end year goes first. The restored range is 1998 to 1998, so a start of 2000 would for a
    // moment be later than the end and raise the message about reversed years.
    choose(again->years->Combo3, "2000");
    choose(again->years->Combo2, "2000");
    EXPECT_EQ(lines(*again), (Lines{"[1]H04N"}));
    // Its one patent of 2000 moves to 1999 after the list was read: OK
    // counts the patents as they are then.
    db().execute("UPDATE ApplMain SET appl_date = '1999-01-01' WHERE appl_num = 'P4'");
    tick(*again, {0});
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // P4 now lies in 1999, outside 2000 to 2000. With no year found there is neither a column head
    // nor a value, only the row head.
    EXPECT_EQ(cells("CHT014"), (Rows{{1, 0, "H04N"}}));
}

// The year kind changes the years; the list returns with the saved ticks
// once both years are chosen again.
TEST_F(CodeChartsTest, ChangingTheYearKindEmptiesTheYearsAndTheList) {
    // Saves H04, whose tick is expected to come back at the end of the test.
    auto first = open<frmChart014Condition>(s, "CHT014");
    tick(*first, {0});
    first->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);

    auto dialog = open<frmChart014Condition>(s, "CHT014");
    choose(dialog->years->Combo1, "공개년도");
    // P1 alone has a publication date, so 2000 is the single entry. It is offered but not chosen
    // for the user.
    EXPECT_EQ(dialog->years->Combo2->ListCount(), 1);
    EXPECT_EQ(dialog->years->Combo2->ListIndex(), -1);
    EXPECT_TRUE(lines(*dialog).empty());
    choose(dialog->years->Combo2, "2000");
    // One year is not a range yet, so the list stays empty until the other is chosen too.
    EXPECT_TRUE(lines(*dialog).empty());
    choose(dialog->years->Combo3, "2000");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]H04"}));
    EXPECT_EQ(ticked(*dialog), (std::vector<int>{0}));
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(CodeChartsTest, CodesByYearRefusesEachIncompleteChoice) {
    // The dump is made after one opening and closing, so the later dumps compare like with like:
    // each case also opens the dialog before it is refused.
    const std::string before = [&] {
        auto dialog = open<frmChart014Condition>(s, "CHT014");
        return dumpDatabase();
    }();
    // messages holds what the preparation and OK show together. Reversed years therefore appear
    // twice, once when the end year is chosen and once on OK. The cases also show the order of the
    // checks: years, then level, then codes.
    const struct {
        const char* name;
        std::function<void(frmChart014Condition&)> prepare;
        Lines messages;
    } cases[] = {
        {"no years",
         [](frmChart014Condition& d) {
             choose(d.years->Combo1, "등록년도");
         },
         {"년도범위을(를) 선택해 주십시요\n"}},
        {"reversed years",
         [](frmChart014Condition& d) {
             choose(d.years->Combo2, "2001");
             choose(d.years->Combo3, "1998");
         },
         {"종료년도는 시작년도보다 커야 합니다\n", "종료년도는 시작년도보다 커야 합니다\n"}},
        {"no level",
         [](frmChart014Condition& d) {
             // The code is ticked before the family changes; the question that follows is about
             // the level, not the code.
             tick(d, {0});
             family(d, "US Class");
         },
         {"분석하고자 하는 기술수준을(를) 선택해 주십시요\n"}},
        {"no code", [](frmChart014Condition&) {}, {"분석하고자 하는 코드을(를) 선택해 주십시요\n"}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart014Condition>(s, "CHT014");
        // Drops messages left from the opening, so that only those of the case are compared.
        takeMessages();
        c.prepare(*dialog);
        dialog->cmdOk_Click();
        EXPECT_EQ(takeMessages(), c.messages) << c.name;
        EXPECT_EQ(gintChartResult, -1) << c.name;
        EXPECT_TRUE(dialog->Loaded()) << c.name;
        EXPECT_EQ(dumpDatabase(), before) << c.name;
    }
}

// What the restore makes of a saved family and level.
TEST_F(CodeChartsTest, SavedFamilyAndLevelAreRestored) {
    // The saved codes belong to different families. Each case should tick just those that its
    // restored list contains: V1 for the value codes, H04 and G06 for IPC classes.
    db().execute("INSERT INTO CHT027Sum (subject_id, sel_conditions) VALUES (?, 'V1|H04|G06')", {s});
    // CHT027 keeps the family in sel1 and the level in sel2. A missing or unknown family falls
    // back to IPC, and a missing level of IPC to Class. An unknown level is not replaced: the box
    // stays enabled without a choice and the list is empty. A level that is valid still counts
    // after the family fell back, as with Nomenclature and Class.
    const struct {
        Variant sel1;
        Variant sel2;
        const char* family;
        const char* level;
        bool levelBox;
        Lines lines;
        std::vector<int> ticked;
    } cases[] = {
        {N, N, "IPC", "Class", true, {"[4]H04", "[2]G06"}, {0, 1}},
        {"IPC", N, "IPC", "Class", true, {"[4]H04", "[2]G06"}, {0, 1}},
        {"기술특성", N, "기술특성", "", false, {"[3]UnKnown", "[1]V1", "[1]V2"}, {1}},
        {"IPC", "Klasse", "IPC", "", true, {}, {}},
        {"Nomenclature", "Class", "IPC", "Class", true, {"[4]H04", "[2]G06"}, {0, 1}},
        {"US Class", "SubClass", "US Class", "SubClass", true, {"[2]370/352", "[1]348", "[1]370/400"}, {}},
    };
    for (const auto& c : cases) {
        db().execute("UPDATE CHT027Sum SET sel1 = ?, sel2 = ? WHERE subject_id = ?", {c.sel1, c.sel2, s});
        auto dialog = open<frmChart027Condition>(s, "CHT027");
        // A null family has no text to convert, so the failure label spells it out.
        const std::string name = c.sel1.isNull() ? std::string("NULL") : c.sel1.toString();
        EXPECT_EQ(dialog->codes().Combo1->Text(), c.family) << name;
        EXPECT_EQ(dialog->codes().Combo2->Text(), c.level) << name;
        EXPECT_EQ(dialog->codes().Combo2->Enabled(), c.levelBox) << name;
        EXPECT_EQ(lines(*dialog), c.lines) << name;
        EXPECT_EQ(ticked(*dialog), c.ticked) << name;
    }
    EXPECT_TRUE(takeMessages().empty());
}

// The code boxes as the matrices by code hold them: family and level from
// sel4 and sel5 (not sel1 and sel2), the saved codes ticked again, and a
// level that is not offered leaving the list empty with no items behind it.
TEST_F(CodeChartsTest, CodeBoxesRestoreFromTheFourthAndFifthColumns) {
    // row tells whether a saved row exists at all; without one the dialog starts with IPC and
    // Class and no ticks.
    const struct {
        const char* name;
        bool row;
        Variant sel4;
        Variant sel5;
        const char* family;
        const char* level;
        bool levelBox;
        Lines lines;
        std::vector<int> ticked;
    } cases[] = {
        {"no row", false, N, N, "IPC", "Class", true, {"[4]H04", "[2]G06"}, {}},
        {"US SubClass", true, "US Class", "SubClass", "US Class", "SubClass", true,
         {"[2]370/352", "[1]348", "[1]370/400"}, {0, 1}},
        {"importance", true, "중요도코드", N, "중요도코드", "", false, {"[2]UnKnown", "[1]H", "[1]M", "[1]Z"}, {0, 2}},
        {"level not offered", true, "IPC", "Klasse", "IPC", "", true, {}, {}},
    };
    for (const auto& c : cases) {
        // Clears the row of the case before, so that each case restores its own saved values.
        db().execute("DELETE FROM CHT034Sum");
        if (c.row)
            db().execute("INSERT INTO CHT034Sum (subject_id, sel1, sel2, sel4, sel5, sel_conditions) "
                         "VALUES (?, 'IPC', 'Section', ?, ?, ' 370/352 |348|UnKnown|M|Q')",
                         {s, c.sel4, c.sel5});
        auto dialog = open<MatrixCodesDialog>(s, "CHT034");
        EXPECT_EQ(dialog->codes().Combo1->Text(), c.family) << c.name;
        EXPECT_EQ(dialog->codes().Combo2->Text(), c.level) << c.name;
        EXPECT_EQ(dialog->codes().Combo2->Enabled(), c.levelBox) << c.name;
        EXPECT_EQ(lines(*dialog), c.lines) << c.name;
        EXPECT_EQ(ticked(*dialog), c.ticked) << c.name;
        // The items kept behind the list must agree with the lines shown, or ticks by position
        // would refer to other codes.
        EXPECT_EQ(dialog->itemList(0).items.intItemCount(), static_cast<int>(c.lines.size())) << c.name;
        // The load fills the lists once, also for a family without levels.
        EXPECT_EQ(dialog->fillings, 1) << c.name;
        if (c.lines.empty()) {
            // Nothing behind the empty list: the top-N and all boxes tick
            // nothing, and OK asks for the level.
            dialog->cbo1Item->setText("3");
            dialog->chk1Item->setValue(velt::forms::vbChecked);
            dialog->chk1Item_Click();
            EXPECT_TRUE(ticked(*dialog).empty());
            takeMessages();
            dialog->cmdOk_Click();
            // The missing level is reported rather than the empty choice of codes, since
            // checkOptions comes before the lists are checked.
            EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 기술수준을(를) 선택해 주십시요\n"});
            EXPECT_TRUE(dialog->Loaded());
        }
    }
}

// A family choice gives the top-N boxes their five entries again in the
// matrices by code; the share and the inventors by code fill them once.
TEST_F(CodeChartsTest, FamilyChoiceRefillsTheTopNBoxesOnlyWhereAsked) {
    const Lines five{"3", "5", "7", "10", "15"};
    const auto entries = [](velt::forms::ComboBox* box) {
        Lines out;
        for (int i = 0; i < box->ListCount(); ++i) out.push_back(box->List(i));
        return out;
    };
    // One dialog that refills the top-N boxes on a family choice beside two that do not, all taken
    // through the same choices.
    auto matrix = open<MatrixCodesDialog>(s, "CHT034");
    auto share = open<frmChart008Condition>(s, "CHT008");
    auto inventors = open<frmChart031Condition>(s, "CHT031");
    // The explicit element type is needed because the three pointers are of different classes and
    // share only the base.
    for (ChartDialogFrame* dialog : std::initializer_list<ChartDialogFrame*>{matrix.get(), share.get(), inventors.get()}) {
        dialog->cbo1Item->setText("7");
        // CHT008 has one list, so its second top-N box is null.
        if (dialog->cbo2Item) dialog->cbo2Item->setText("7");
    }
    // IPC comes last and without a level, so the lists checked after the loop still show the
    // importance codes of the step before.
    for (const char* familyText : {"US Class", "중요도코드", "IPC"}) {
        family(*matrix, familyText);
        family(*share, familyText);
        family(*inventors, familyText);
        for (velt::forms::ComboBox* box : {matrix->cbo1Item, matrix->cbo2Item}) {
            EXPECT_EQ(entries(box), five) << familyText;
            // Refilling also clears the typed 7; an empty text here is the sign that the refill
            // took place.
            EXPECT_EQ(box->Text(), "") << familyText;
        }
        for (velt::forms::ComboBox* box : {share->cbo1Item, inventors->cbo1Item, inventors->cbo2Item}) {
            EXPECT_EQ(entries(box), five) << familyText;
            EXPECT_EQ(box->Text(), "7") << familyText;
        }
    }
    // The importance codes came at once, without a level; a family with
    // levels keeps the last list until a level is chosen.
    EXPECT_EQ(lines(*matrix), (Lines{"[2]UnKnown", "[1]H", "[1]M", "[1]Z"}));
    // The share lists importance codes from the code table only, so Z and UnKnown, which the other
    // two dialogs show, are missing.
    EXPECT_EQ(lines(*share), (Lines{"[1]H", "[1]M"}));
    EXPECT_EQ(lines2(*inventors), (Lines{"[2]UnKnown", "[1]H", "[1]M", "[1]Z"}));
    EXPECT_TRUE(takeMessages().empty());
}

// Switching families back and forth rebuilds ApplIpc and ApplUscode once
// per opening: rows added after the first rebuild are still counted.
TEST_F(CodeChartsTest, SwitchingFamiliesRebuildsEachCodeTableOnce) {
    auto dialog = open<frmChart031Condition>(s, "CHT031");
    EXPECT_EQ(gintTable1Built, -1);
    EXPECT_EQ(gintTable2Built, 0);
    // A marker that is in no patent. It lives only in the work table, so a rebuild from ApplMain
    // would remove it.
    db().execute("INSERT INTO ApplIpc (appl_num, ipc) VALUES ('P4', 'Z99Z-001/00')");
    family(*dialog, "US Class", "Class");
    // The second table is built at the first choice of the US family, not at the opening.
    EXPECT_EQ(gintTable2Built, -1);
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]370/", "[1]"}));
    // The same marker for the US table, added after its one rebuild.
    db().execute("INSERT INTO ApplUscode (appl_num, uscode) VALUES ('P4', '999/1')");
    family(*dialog, "IPC", "SubClass");
    // Z99Z is still counted, so returning to IPC used the table as it stood.
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]G06F", "[2]H04L", "[2]H04N", "[1]Z99Z"}));
    family(*dialog, "US Class", "Class");
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]370/", "[1]", "[1]999/"}));
    // A new opening starts again from the patents.
    auto again = open<frmChart031Condition>(s, "CHT031");
    family(*again, "IPC", "SubClass");
    // The marker has vanished: the new opening rebuilt the IPC table from the patents.
    EXPECT_EQ(lines2(*again), (Lines{"[2]G06F", "[2]H04L", "[2]H04N"}));
}

TEST_F(CodeChartsTest, CoOccurrenceCountsPatentsWithBothCodes) {
    auto dialog = open<frmChart027Condition>(s, "CHT027");
    family(*dialog, "IPC", "SubClass");
    tickAll(*dialog);
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // G06F and H04L meet on P2 only; P5 is outside the filter.
    EXPECT_EQ(cells("CHT027"),
              (Rows{{1, 0, "G06F"}, {0, 1, "G06F"}, {2, 0, "H04L"}, {0, 2, "H04L"}, {3, 0, "H04N"}, {0, 3, "H04N"},
                    {1, 1, "NULL"}, {1, 2, "1"},      {1, 3, "0"},      {2, 1, "1"},      {2, 2, "NULL"},
                    {2, 3, "0"},    {3, 1, "0"},      {3, 2, "0"},      {3, 3, "NULL"}}));
    // The order of the saved codes is that of the list lines, and so also of the rows and columns.
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions FROM CHT027Sum WHERE subject_id = ?", {s}),
              (Rows{{"IPC", "SubClass", "G06F|H04L|H04N"}}));

    // One code per patent: every cell off the diagonal is "0", UnKnown too.
    auto tech = open<frmChart027Condition>(s, "CHT027");
    family(*tech, "기술분류", "대분류명");
    tickAll(*tech);
    tech->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Each patent has at most one technology code, so no two codes can meet. UnKnown is treated as
    // a code that matches no patent.
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT027 WHERE row > 0 AND col > 0 ORDER BY row, col"),
              (Rows{{1, 1, "NULL"}, {1, 2, "0"}, {1, 3, "0"}, {2, 1, "0"}, {2, 2, "NULL"}, {2, 3, "0"},
                    {3, 1, "0"}, {3, 2, "0"}, {3, 3, "NULL"}}));
    // The second OK moved the codes of the first into the old column although family and level had
    // changed.
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT027Sum WHERE subject_id = ?", {s}),
              (Rows{{"A|B|UnKnown", "G06F|H04L|H04N"}}));
    // 3 row heads, 3 column heads and 9 values of the first chart.
    EXPECT_EQ(count("SELECT count(*) FROM CHT027Old WHERE subject_id = ?", {s}), 15);

    // One code alone.
    auto one = open<frmChart027Condition>(s, "CHT027");
    tick(*one, {0});
    // The reopened dialog restores A, B and UnKnown, so the other lines must be cleared to leave a
    // single code.
    for (int i = 1; i < one->lst1Item->ListCount(); ++i) one->lst1Item->setSelected(i, false);
    one->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(cells("CHT027"), (Rows{{1, 0, "A"}, {0, 1, "A"}, {1, 1, "NULL"}}));
}

// Codes with quotes and Korean text go through the conditions, the scratch
// rows and the cells unchanged; at SubGroup a code listed twice for one
// patent counts twice in its column.
TEST_F(CodeChartsTest, CoOccurrenceKeepsQuotedCodesAndCountsRepeatedSymbols) {
    const std::int32_t q = addSubject("따옴표");
    // Q1 carries the same subgroup symbol twice and, in its technology code, a quote that would
    // end an unescaped SQL text.
    patent("Q1", {{"code_tech", "가'1"}, {"ipc", "H04L-012/00|H04L-012/00|G06F-003/00"}}, q);
    patent("Q2", {{"code_tech", "가'1"}, {"ipc", "G06F-003/00"}}, q);
    auto dialog = open<frmChart027Condition>(q, "CHT027");
    family(*dialog, "IPC", "SubGroup");
    // The list counts patents, so the repeated symbol gives H04L-012/00 a count of 1, not 2.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]G06F-003/00", "[1]H04L-012/00"}));
    tickAll(*dialog);
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // The matrix is not symmetric here. Row G06F, column H04L is 2, because Q1 has two rows for
    // the column's code. Row H04L, column G06F is 1, because Q1 has that symbol once.
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT027 WHERE row > 0 AND col > 0 ORDER BY row, col"),
              (Rows{{1, 1, "NULL"}, {1, 2, "2"}, {2, 1, "1"}, {2, 2, "NULL"}}));

    auto quoted = open<frmChart027Condition>(q, "CHT027");
    family(*quoted, "기술분류", "세부기술명");
    EXPECT_EQ(lines(*quoted), (Lines{"[2]가'1"}));
    tick(*quoted, {0});
    quoted->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(cells("CHT027"), (Rows{{1, 0, "가'1"}, {0, 1, "가'1"}, {1, 1, "NULL"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT027Sum WHERE subject_id = ?", {q}), Variant("가'1"));
    auto again = open<frmChart027Condition>(q, "CHT027");
    // The quoted code must come back from the saved text in a form that still matches its list
    // line.
    EXPECT_EQ(ticked(*again), (std::vector<int>{0}));
}

TEST_F(CodeChartsTest, ApplicantsByCodeCountJoinedRows) {
    auto dialog = open<frmChart032Condition>(s, "CHT032");
    EXPECT_EQ(dialog->Frame2->Caption(), "출원인 상위/임의지정");
    EXPECT_EQ(dialog->Frame3->Caption(), "기술 상위/임의지정");
    // List 1 holds the applicants, which become the columns; list 2 the codes, which become the
    // rows. P5 is filtered out, so A사 stands at 2.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]A사", "[2]B사", "[1]C사", "[1]D사"}));
    EXPECT_EQ(lines2(*dialog), (Lines{"[4]H04", "[2]G06"}));
    family(*dialog, "IPC", "SubClass");
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]G06F", "[2]H04L", "[2]H04N"}));
    tick(*dialog, {0, 1});
    dialog->lst2Item->setSelected(0, true);
    dialog->lst2Item->setSelected(1, true);
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // A사 x H04L: P1's two symbols of the subclass count 2, P2's one 1.
    EXPECT_EQ(cells("CHT032"), (Rows{{0, 1, "A사"},
                                     {0, 2, "B사"},
                                     {1, 0, "G06F"},
                                     {2, 0, "H04L"},
                                     {1, 1, "1"},
                                     {2, 1, "3"},
                                     {1, 2, "2"},
                                     {2, 2, "1"}}));
    // sel_conditions takes the applicants of list 1 and sel_conditions1 the codes of list 2.
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions, sel_conditions1 FROM CHT032Sum WHERE subject_id = ?", {s}),
              (Rows{{"IPC", "SubClass", "A사|B사", "G06F|H04L"}}));
    EXPECT_EQ(GetConditionText(s, "CHT032"), "출원인 : A사,B사  기술 : G06F,H04L");

    // Reopening ticks both lists again; OK twice keeps the first lists.
    auto again = open<frmChart032Condition>(s, "CHT032");
    EXPECT_EQ(again->codes().Combo2->Text(), "SubClass");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0, 1}));
    EXPECT_EQ(ticked2(*again), (std::vector<int>{0, 1}));
    // A change of level refills both lists with the saved ticks only.
    again->lst1Item->setSelected(2, true);
    choose(again->codes().Combo2, "Class");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0, 1}));
    // The saved codes G06F and H04L are subclasses and match no line at Class level.
    EXPECT_TRUE(ticked2(*again).empty());
    again->lst2Item->setSelected(0, true);
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Each list has its own old column, and both receive the choice of the first OK.
    EXPECT_EQ(rows("SELECT sel_conditions1, sel_conditions1_old, sel_conditions_old FROM CHT032Sum"),
              (Rows{{"H04", "G06F|H04L", "A사|B사"}}));
    // At Class level A사 has three H04 rows, two from P1 and one from P2; B사 has one, from P2.
    EXPECT_EQ(cells("CHT032"), (Rows{{0, 1, "A사"}, {0, 2, "B사"}, {1, 0, "H04"}, {1, 1, "3"}, {1, 2, "1"}}));
}

TEST_F(CodeChartsTest, ApplicantsByCodeUnifiesNamesAndRefusesEachEmptyChoice) {
    // The doubled quote is SQL for one quote, so the unified name is A'사. B사 on P2 and P3 is
    // counted under it.
    db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'A''사', 'B사')", {s});
    auto dialog = open<frmChart032Condition>(s, "CHT032");
    // P2 names A사 and B사: B사 becomes A'사, A사 stays.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]A'사", "[2]A사", "[1]C사", "[1]D사"}));
    // No level yet, so the first OK asks for it. The following two OKs ask for the applicant and
    // then the code, each after the previous gap was closed.
    family(*dialog, "기술분류");
    takeMessages();
    dialog->cmdOk_Click();
    family(*dialog, "기술분류", "세부기술명");
    dialog->cmdOk_Click();
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), (Lines{"분석하고자 하는 기술수준을(를) 선택해 주십시요\n",
                                     "분석하고자 하는 출원인을(를) 선택해 주십시요\n",
                                     "분석하고자 하는 기술을(를) 선택해 주십시요\n"}));
    EXPECT_EQ(gintChartResult, -1);
    // Three refusals have saved nothing, not even the family.
    EXPECT_EQ(count("SELECT count(*) FROM CHT032Sum"), 0);
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]A11", "[1]A12", "[1]B21", "[1]UnKnown"}));
    dialog->lst2Item->setSelected(1, true);  // A12: P2
    dialog->lst2Item->setSelected(3, true);  // UnKnown: matches nothing
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // A'사 meets A12 on P2 through the variant B사. UnKnown keeps its row with "0", although P4 has
    // no technology code.
    EXPECT_EQ(cells("CHT032"), (Rows{{0, 1, "A'사"}, {1, 0, "A12"}, {2, 0, "UnKnown"}, {1, 1, "1"}, {2, 1, "0"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT032Sum WHERE subject_id = ?", {s}), Variant("A'사"));
}

// A list filler that fails names itself, with the reason; OK stays off.
TEST_F(CodeChartsTest, ApplicantsByCodeReportsAFailedFilling) {
    auto dialog = open<frmChart032Condition>(s, "CHT032");
    // Renamed after the opening, so loading succeeds and only the refill caused by the next choice
    // finds its table missing.
    db().execute("ALTER TABLE SubjectAppl RENAME TO SubjectApplAway");
    takeMessages();
    // A family without levels fills the list at once, so this single choice triggers the failure.
    family(*dialog, "기술특성");
    const Lines shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 tests that the message begins with this text. The rest of the message
    // is the database's reason.
    EXPECT_EQ(shown[0].rfind("frmChart032Condition.InitializeFormData  !!!\n", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("SubjectAppl"), std::string::npos) << shown[0];
    EXPECT_FALSE(dialog->cmdOk->Enabled());
    EXPECT_EQ(currentProgressBar(), nullptr);
    db().execute("ALTER TABLE SubjectApplAway RENAME TO SubjectAppl");
}

// A statement that fails in OK leaves the conditions, the previous chart
// and the current table as they were; the dialog stays open with -1.
TEST_F(CodeChartsTest, AFailedOkChangesNothing) {
    // The opening is wrapped in a function so that three dialog classes can share one loop; each
    // call gives a newly loaded dialog.
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT014", [&] { return open<frmChart014Condition>(s, "CHT014"); }},
        {"CHT027", [&] { return open<frmChart027Condition>(s, "CHT027"); }},
        {"CHT032", [&] { return open<frmChart032Condition>(s, "CHT032"); }},
    };
    for (const auto& c : cases) {
        const std::string table = c.chartId;
        auto first = c.open();
        tick(*first, {0});
        // Only CHT032 has a second list here, and without a code chosen in it OK would be refused.
        if (first->lst2Item) first->lst2Item->setSelected(0, true);
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << table;
        // Read after the first OK, so it holds a saved choice and a chart. The order by rowid also
        // reveals rows deleted and written again in another order.
        const auto state = [&] {
            using velt::testsupport::describe;
            return describe(rows("SELECT * FROM " + table + "Sum")) +
                   describe(rows("SELECT * FROM " + table + "Old ORDER BY rowid")) +
                   describe(rows("SELECT * FROM " + table + " ORDER BY rowid"));
        };
        const std::string before = state();
        auto dialog = c.open();
        // Adds to the restored position 0, so the failing OK carries a different choice from the
        // one saved.
        tick(*dialog, {1});
        // Placed after the opening, so the abort hits OK's own insert into the chart table and not
        // the load.
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << table;
        EXPECT_TRUE(dialog->Loaded()) << table;
        EXPECT_EQ(currentProgressBar(), nullptr) << table;
        EXPECT_EQ(state(), before) << table;
        const Lines shown = takeMessages();
        // The failure is reported once, not again by an outer level.
        ASSERT_EQ(shown.size(), 1u) << table;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
    }
}

// Each dialog through the chart menu: the outcome, the condition text and
// the chart table that the views read.
TEST_F(CodeChartsTest, ChartMenuOpensEachCodeDialog) {
    velt::mgr::installFamilyLists();
    const struct {
        const char* chartId;
        const char* condition;
    } cases[] = {{"CHT014", "H04"}, {"CHT027", "H04"}, {"CHT032", "출원인 : A사  기술 : H04"}};
    for (const auto& c : cases) {
        // Registered before the menu call, which shows the dialog modally; the callback plays the
        // user by ticking the first lines and pressing OK.
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            dialog.lst1Item->setSelected(0, true);
            if (dialog.lst2Item) dialog.lst2Item->setSelected(0, true);
            dialog.cmdOk_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1) << c.chartId;
        EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
        EXPECT_GT(count("SELECT count(*) FROM " + std::string(c.chartId)), 0) << c.chartId;
        // ChartOwner records for which subject the chart table was last built; it must name s
        // after OK.
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = ?", {c.chartId}), Variant(s));
    }
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(CodeChartsTest, RestoredCodeLevels) {
    using O = std::optional<std::string>;
    // Levels are positions within the family starting at 0, so Class of IPC is 1 and SubGroup 4;
    // -1 means no level. The default Class applies only when the level is absent for IPC. An
    // unknown level gives -1, and a family without levels ignores a saved one. For TechCode, 소분류명
    // finds position 2.
    const struct {
        O family;
        O level;
        TechScheme expectedFamily;
        int expectedLevel;
    } cases[] = {
        {std::nullopt, std::nullopt, TechScheme::Ipc, 1},
        {O("IPC"), std::nullopt, TechScheme::Ipc, 1},
        {O("IPC"), O("SubGroup"), TechScheme::Ipc, 4},
        {O("기술특성"), std::nullopt, TechScheme::TechValue, -1},
        {O("중요도코드"), O("Class"), TechScheme::Importance, -1},
        {O("US Class"), O("Klasse"), TechScheme::UsClass, -1},
        {O("기술분류"), O("소분류명"), TechScheme::TechCode, 2},
        {O("Nomenclature"), O("SubClass"), TechScheme::Ipc, 2},
        {std::nullopt, O("Class"), TechScheme::Ipc, 1},
    };
    for (const auto& c : cases) {
        const CodeLevel got = restoredCodeLevel(c.family, c.level);
        // An absent value has no text, so the label shows "-" in its place.
        EXPECT_EQ(got.family, c.expectedFamily) << c.family.value_or("-") << "/" << c.level.value_or("-");
        EXPECT_EQ(got.level, c.expectedLevel) << c.family.value_or("-") << "/" << c.level.value_or("-");
    }
}

// The dialogs as their forms lay them out; the pictures are kept for
// a person to look at (VELT_PICTURE_DIR).
TEST_F(CodeChartsTest, DialogsRenderAtTheirFormsSizes) {
    // Holding base pointers lets six different dialogs go through one loop.
    std::vector<std::pair<std::string, std::unique_ptr<ChartDialogFrame>>> dialogs;
    dialogs.emplace_back("frmChart014Condition", open<frmChart014Condition>(s, "CHT014"));
    dialogs.emplace_back("frmChart027Condition", open<frmChart027Condition>(s, "CHT027"));
    dialogs.emplace_back("frmChart032Condition", open<frmChart032Condition>(s, "CHT032"));
    dialogs.emplace_back("frmChart008Condition", open<frmChart008Condition>(s, "CHT008"));
    dialogs.emplace_back("frmChart022Condition", open<frmChart022Condition>(s, "CHT022"));
    dialogs.emplace_back("frmChart031Condition", open<frmChart031Condition>(s, "CHT031"));
    for (auto& [name, dialog] : dialogs) {
        // The seeded patents have no inventors, so list 1 of CHT031 is empty and there is no line
        // to tick.
        if (dialog->lst1Item->ListCount() > 0) tick(*dialog, {0});
        const QImage picture = velt::testsupport::renderForm(*dialog, name.c_str());
        EXPECT_EQ(picture.width(), dialog->width()) << name;
        EXPECT_GT(picture.height(), 0) << name;
    }
}

// The technology share: the chosen codes and the others column; importance
// codes only when the root's code table has them.
TEST_F(CodeChartsTest, TechnologyShareAddsTheOthers) {
    auto dialog = open<frmChart008Condition>(s, "CHT008");
    family(*dialog, "IPC", "SubClass");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]G06F", "[2]H04L", "[2]H04N"}));
    // 1 is not among the offered entries; a typed number works as a top-N as well.
    dialog->cbo1Item->setText("1");
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Row 0 holds names and row 1 counts. 기타 is 4, the sum of the unchosen codes H04L 2 and H04N
    // 2. It adds counts of codes, not patents: P2 is part of G06F and again of the others.
    EXPECT_EQ(cells("CHT008"), (Rows{{0, 0, "G06F"}, {1, 0, "2"}, {0, 1, "기타"}, {1, 1, "4"}}));
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions FROM CHT008Sum WHERE subject_id = ?", {s}),
              (Rows{{"IPC", "SubClass", "G06F"}}));

    auto again = open<frmChart008Condition>(s, "CHT008");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0}));
    family(*again, "중요도코드");
    EXPECT_EQ(lines(*again), (Lines{"[1]H", "[1]M"}));
    tickAll(*again);
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Both listed codes are chosen, so there is no 기타 column. Z on P3 is not in the code table and
    // is not added as a remainder either.
    EXPECT_EQ(cells("CHT008"), (Rows{{0, 0, "H"}, {1, 0, "1"}, {0, 1, "M"}, {1, 1, "1"}}));
    EXPECT_EQ(rows("SELECT sel1, sel2 FROM CHT008Sum WHERE subject_id = ?", {s}), (Rows{{"중요도코드", N}}));
}

// The share of the ten codes of one level: the top three and "기타" with
// the rest, or every code and no "기타".
TEST_F(CodeChartsTest, TechnologyShareOfTheTopCodes) {
    const std::int32_t t = addSubject("점유율");
    // Code n gets 11 - n patents, from 10 for T001 down to 1 for T010. The counts are all
    // different, so the ranking does not depend on names.
    for (int code = 1; code <= 10; ++code) {
        // Padded to three digits, so T010 sorts after T009.
        const std::string name = "T0" + std::string(code < 10 ? "0" : "") + std::to_string(code);
        for (int i = 0; i <= 10 - code; ++i) patent(name + "-" + std::to_string(i), {{"code_tech", name}}, t);
    }
    // 기타 in the top 3 case is 7+6+5+4+3+2+1 = 28. The case with all codes is checked by cell
    // count, so its cells stay empty. The order of the cases matters to the check after the loop.
    const struct {
        const char* name;
        bool all;
        Rows cells;
    } cases[] = {
        {"top 3", false,
         {{0, 0, "T001"}, {1, 0, "10"}, {0, 1, "T002"}, {1, 1, "9"}, {0, 2, "T003"}, {1, 2, "8"}, {0, 3, "기타"},
          {1, 3, "28"}}},
        {"all", true, {}},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart008Condition>(t, "CHT008");
        family(*dialog, "기술분류", "세부기술명");
        ASSERT_EQ(dialog->lst1Item->ListCount(), 10) << c.name;
        if (c.all) {
            // The box is set and its click handler called by hand, which ticks all ten lines
            // whatever was restored.
            dialog->chk1Item->setValue(velt::forms::vbChecked);
            dialog->chk1Item_Click();
        } else {
            choose(dialog->cbo1Item, "3");
        }
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        if (c.all) {
            // Ten names and ten counts, with no column for a remainder.
            EXPECT_EQ(count("SELECT count(*) FROM CHT008"), 20) << c.name;
            EXPECT_EQ(count("SELECT count(*) FROM CHT008 WHERE val = '기타'"), 0) << c.name;
        } else {
            EXPECT_EQ(cells("CHT008"), c.cells) << c.name;
        }
    }
    // The second case moved the choice of the first, the top three, into the old column.
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions_old FROM CHT008Sum WHERE subject_id = ?", {t}),
              (Rows{{"기술분류", "세부기술명", "T001|T002|T003"}}));
}

// Inventors by code: names unified, rows counted per symbol.
TEST_F(CodeChartsTest, InventorsByCodeCountJoinedRows) {
    const std::int32_t v = addSubject("발명자 코드");
    patent("V1", {{"inventors", "X|Y"}, {"ipc", "H04L-012/00|H04L-029/06"}}, v);
    patent("V2", {{"inventors", "X"}, {"ipc", "G06F-003/00"}}, v);
    patent("V3", {{"inventors", "KIM"}, {"ipc", "H04L-012/00"}}, v);
    patent("V4", {{"inventors", "O'NEIL"}, {"ipc", "G06F-003/00"}}, v);
    // KIM on V3 is counted as X, so X has three patents: V1, V2 and V3.
    db().execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'X', 'KIM')", {v});
    auto dialog = open<frmChart031Condition>(v, "CHT031");
    EXPECT_EQ(dialog->Frame2->Caption(), "발명인 상위/임의지정");
    EXPECT_EQ(lines(*dialog), (Lines{"[3]X", "[1]O'NEIL", "[1]Y"}));
    family(*dialog, "IPC", "SubClass");
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]G06F", "[2]H04L"}));
    takeMessages();
    // With both lists empty the inventor is asked for before the code.
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 발명자을(를) 선택해 주십시요\n"});
    tickAll(*dialog);
    dialog->chk2Item->setValue(velt::forms::vbChecked);
    dialog->chk2Item_Click();
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Two symbols of V1 under H04L count twice in the cells.
    EXPECT_EQ(cells("CHT031"), (Rows{{0, 1, "X"},
                                     {0, 2, "O'NEIL"},
                                     {0, 3, "Y"},
                                     {1, 0, "G06F"},
                                     {2, 0, "H04L"},
                                     {1, 1, "1"},
                                     {2, 1, "3"},
                                     {1, 2, "1"},
                                     {2, 2, "0"},
                                     {1, 3, "0"},
                                     {2, 3, "2"}}));
    EXPECT_EQ(GetConditionText(v, "CHT031"), "발명자 : X,O'NEIL,Y  기술 : G06F,H04L");
    auto again = open<frmChart031Condition>(v, "CHT031");
    EXPECT_EQ(again->codes().Combo1->Text(), "IPC");
    EXPECT_EQ(again->codes().Combo2->Text(), "SubClass");
    EXPECT_EQ(ticked(*again), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ticked2(*again), (std::vector<int>{0, 1}));
}

// Nations by application or priority country; the kind refills the nations
// only.
TEST_F(CodeChartsTest, NationsByApplicantFollowTheNationKind) {
    // Replaces whatever countries the new database holds, so the names expected below depend on
    // this test alone.
    db().execute("DELETE FROM Country");
    db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국'), "
                 "('JP', '일본')");
    const std::int32_t n = addSubject("국가");
    // The first two letters of a priority number give its country, so N1 counts twice for US.
    patent("N1", {{"assignees", "A사"}, {"appl_country", "KR"}, {"priority_nums", "US2001|US2002"}}, n);
    patent("N2", {{"assignees", "A사|B사"}, {"appl_country", "KR"}, {"priority_nums", "JP2000"}}, n);
    // Without a priority number, so it appears only when nations are taken from the application
    // country.
    patent("N3", {{"assignees", "B사"}, {"appl_country", "US"}}, n);
    auto dialog = open<frmChart022Condition>(n, "CHT022");
    EXPECT_TRUE(dialog->optApplNation->Value());
    EXPECT_EQ(lines(*dialog), (Lines{"[2]A사", "[2]B사"}));
    EXPECT_EQ(lines2(*dialog), (Lines{"[2]대한민국(KR)", "[1]미국(US)"}));
    velt::testsupport::renderForm(*dialog, "frmChart022Condition-nations");
    tickAll(*dialog);
    dialog->lst2Item->setSelected(0, true);
    dialog->lst2Item->setSelected(1, true);
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // A사 has N1 and N2 in Korea; B사 has N2 there and N3 in the United States. The zero cell for A사
    // and US is written too.
    EXPECT_EQ(cells("CHT022"), (Rows{{0, 1, "A사"},
                                     {0, 2, "B사"},
                                     {1, 0, "대한민국(KR)"},
                                     {2, 0, "미국(US)"},
                                     {1, 1, "2"},
                                     {1, 2, "1"},
                                     {2, 1, "0"},
                                     {2, 2, "1"}}));
    // Nations are saved as codes while list and chart show name and code. The restore must
    // therefore match by code.
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions1 FROM CHT022Sum WHERE subject_id = ?", {n}),
              (Rows{{"Nation", "A사|B사", "KR|US"}}));

    auto again = open<frmChart022Condition>(n, "CHT022");
    // An unsaved change to the applicants, made to see whether switching the kind disturbs it.
    again->lst1Item->setSelected(1, false);
    again->optPriorityNation->setValue(true);
    // Two priorities of one country count twice.
    EXPECT_EQ(lines2(*again), (Lines{"[2]미국(US)", "[1]일본(JP)"}));
    // B사 stays unticked although it is still in the saved choice, so the applicant list was not
    // filled again.
    EXPECT_EQ(ticked(*again), (std::vector<int>{0}));
    // The refilled nation list takes its ticks from the saved KR and US. KR is no longer offered,
    // so only US is ticked.
    EXPECT_EQ(ticked2(*again), (std::vector<int>{0}));
    again->lst2Item->setSelected(1, true);
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // US is 2 from the two priorities of N1, and JP 1 from N2.
    EXPECT_EQ(cells("CHT022"),
              (Rows{{0, 1, "A사"}, {1, 0, "미국(US)"}, {2, 0, "일본(JP)"}, {1, 1, "2"}, {2, 1, "1"}}));
    // The condition text of this chart names the applicants only, not the nations.
    EXPECT_EQ(GetConditionText(n, "CHT022"), "A사");

    auto third = open<frmChart022Condition>(n, "CHT022");
    EXPECT_TRUE(third->optPriorityNation->Value());
    EXPECT_EQ(lines2(*third), (Lines{"[2]미국(US)", "[1]일본(JP)"}));
    takeMessages();
    // The restored nations have to be cleared, or OK would find a complete choice and build the
    // chart.
    for (int i = 0; i < third->lst2Item->ListCount(); ++i) third->lst2Item->setSelected(i, false);
    third->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{"분석하고자 하는 국가을(를) 선택해 주십시요\n"});
}

// A statement that fails in OK of the share, nations and inventors leaves
// the tables as they were.
TEST_F(CodeChartsTest, AFailedOkOfTheShareNationsAndInventorsChangesNothing) {
    db().execute("DELETE FROM Country");
    db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국')");
    const std::int32_t o = addSubject("실패");
    // One patent with an applicant, inventor, country and IPC symbol gives every list used below a
    // first line.
    patent("F1", {{"assignees", "A사"}, {"inventors", "X"}, {"appl_country", "KR"}, {"ipc", "H04L-012/00"}}, o);
    const struct {
        const char* chartId;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT008", [&] { return open<frmChart008Condition>(o, "CHT008"); }},
        {"CHT022", [&] { return open<frmChart022Condition>(o, "CHT022"); }},
        {"CHT031", [&] { return open<frmChart031Condition>(o, "CHT031"); }},
    };
    for (const auto& c : cases) {
        const std::string table = c.chartId;
        // Unlike the other failure test, no OK has succeeded for this subject before, so the
        // failed run must not leave a first saved choice behind.
        const auto state = [&] {
            using velt::testsupport::describe;
            return describe(rows("SELECT * FROM " + table + "Sum")) +
                   describe(rows("SELECT * FROM " + table + "Old ORDER BY rowid")) +
                   describe(rows("SELECT * FROM " + table + " ORDER BY rowid"));
        };
        const std::string before = state();
        auto dialog = c.open();
        tick(*dialog, {0});
        if (dialog->lst2Item) dialog->lst2Item->setSelected(0, true);
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << table;
        EXPECT_TRUE(dialog->Loaded()) << table;
        EXPECT_EQ(state(), before) << table;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << table;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
        // With the trigger gone, the same dialog is confirmed again without ticking anew. A failed
        // OK must leave its lists and the connection fit for another try.
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, 1) << table;
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
