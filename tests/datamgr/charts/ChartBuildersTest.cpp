// What each chart of the rankings and shares lists and writes: the
// examples of the charts cell by cell through their dialogs, then each
// dialog's own options and each builder driven without a form.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/MakeChart003.h"
#include "datamgr/charts/MakeChart004.h"
#include "datamgr/charts/MakeChart005.h"
#include "datamgr/charts/MakeChart007.h"
#include "datamgr/charts/MakeChart009.h"
#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart004Condition.h"
#include "datamgr/charts/frmChart005Condition.h"
#include "datamgr/charts/frmChart007Condition.h"
#include "datamgr/charts/frmChart009Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/OptionButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

// Gives the tests subjects with known counts and hides the differences between the chart tables.
// In its examples the subject is also its own root, so code rows that belong to the root can be
// added under the same id.
class ChartBuildersTest : public ConditionDialogTest {
protected:
    // 31 patents under H04L (the first with two symbols), 18 under G06F,
    // 4 under H04N, 1 under H01L.
    std::int32_t ipcExample() {
        // The ranges of i fix the counts the tests expect: 1 to 31 is H04L, 32 to 49 is G06F (18),
        // 50 to 53 is H04N (4) and 54 is H01L. Moving a boundary changes the expected lists of
        // both technology charts.
        const std::int32_t s = addSubject("기술 예");
        for (int i = 1; i <= 54; ++i) {
            std::string ipc = i <= 31   ? "H04L-012/00"
                              : i <= 49 ? "G06F-003/00"
                              : i <= 53 ? "H04N-005/00"
                                        : "H01L-021/00";
            // The second symbol tells a count of patents from a count of symbols: H04L stays at 31
            // in the ranking, which counts patents, while the detailed share counts this patent
            // twice under H04.
            if (i == 1) ipc += "|H04L-029/06";
            addPatent(s, s, "T-" + std::to_string(i), {{"ipc", ipc}});
        }
        return s;
    }

    // 40 application countries KR, 25 US, 9 JP, 3 without a country, one of
    // a code Country does not hold; Country also names CN.
    std::int32_t countryExample() {
        const std::int32_t s = addSubject("국가 예");
        // Clears the table so that the names inserted next are its whole content; XX must stay
        // undefined for the examples to hold.
        db().execute("DELETE FROM Country");
        db().execute(
            "INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국'), "
            "('JP', '일본'), ('CN', '중국')");
        // The number runs on across the countries, so each of the 78 patents gets its own
        // application number.
        int n = 0;
        for (const auto& [code, count] : std::vector<std::pair<Variant, int>>{
                 {Variant("KR"), 40}, {Variant("US"), 25}, {Variant("JP"), 9}, {N, 3}, {Variant("XX"), 1}})
            for (int i = 0; i < count; ++i) addPatent(s, s, "N-" + std::to_string(++n), {{"appl_country", code}});
        return s;
    }

    // Picks a classification by its index in Combo1, then a level by its index in Combo2. A
    // negative level leaves Combo2 alone, either because the classification has no levels or
    // because the test wants none chosen. The reference cast throws std::bad_cast if the dialog is
    // not one of the technology dialogs.
    static void chooseTech(ChartDialogFrame& dialog, int scheme, int level) {
        auto& tech = dynamic_cast<ChartTechDialogFrame&>(dialog);
        // A classification that is already selected is not set again, since a new choice empties
        // the level box; moving between levels of one classification then touches Combo2 alone.
        if (tech.Combo1->ListIndex() != scheme) tech.Combo1->setListIndex(scheme);
        if (level >= 0) tech.Combo2->setListIndex(level);
    }

    // CHT009 holds main, sub and num and is read in the order its rows were written. The others
    // are grids with the label in row 0 and the count in row 1, so sorting by column first puts
    // each label next to its count.
    static std::string cellsQuery(const std::string& chartId) {
        if (chartId == "CHT009") return "SELECT main, sub, num FROM CHT009 ORDER BY rowid";
        return "SELECT row, col, val FROM " + chartId + " ORDER BY col, row";
    }

    // The working tables of a subject, as a dialog rebuilds them.
    void rebuild(std::int32_t s) {
        BuildSubjectAppl(s, 0);
        BuildApplIpc(s, 0);
        BuildApplUscode(s, 0);
    }
};

// The examples of the charts, through their dialogs: the list, the ticks,
// the chart's cells and the conditions saved.
TEST_F(ChartBuildersTest, ExamplesHoldCellByCell) {
    // One example from subject to saved conditions. The subject and the dialog are functions so
    // that the loop creates them when the case runs, not when the array is built; an empty options
    // function means the dialog is used as it opens.
    struct Case {
        const char* chartId;
        std::function<std::int32_t()> subject;
        std::function<std::unique_ptr<ChartDialogFrame>(std::int32_t)> open;
        std::function<void(ChartDialogFrame&)> options;
        Lines lines;
        Ticks ticks;
        Rows cells;
        Row conditions;  // sel1, sel2, sel_conditions
    };
    // In CHT007 the others column is C and UnKnown, 3 + 2 = 5; in CHT005 it is JP and UnKnown, 9 +
    // 3 = 12, without the XX patent. CHT003 and CHT004 write just the chosen items. In CHT009 the
    // 36 beside H in the list is patents, 31 + 4 + 1, while the 36 in the H04 cell is symbols, 32
    // + 4, because the first patent has two.
    const Case cases[] = {
        {"CHT003",
         [&] { return applicantExample("CHT003"); },
         [&](std::int32_t s) { return open<frmChart003Condition>(s, "CHT003"); },
         nullptr,
         {"[12]A", "[7]B", "[3]C", "[2]UnKnown"},
         {0, 1},
         {{0, 0, "A"}, {1, 0, "12"}, {0, 1, "B"}, {1, 1, "7"}},
         {N, N, "A|B"}},
        {"CHT007",
         [&] { return applicantExample("CHT007"); },
         [&](std::int32_t s) { return open<frmChart007Condition>(s, "CHT007"); },
         nullptr,
         {"[12]A", "[7]B", "[3]C", "[2]UnKnown"},
         {0, 1},
         {{0, 0, "A"}, {1, 0, "12"}, {0, 1, "B"}, {1, 1, "7"}, {0, 2, "기타"}, {1, 2, "5"}},
         {N, N, "A|B"}},
        {"CHT005",
         [&] { return countryExample(); },
         [&](std::int32_t s) { return open<frmChart005Condition>(s, "CHT005"); },
         nullptr,
         {"[40]KR(대한민국)", "[25]US(미국)", "[9]JP(일본)", "[3]UnKnown"},
         {0, 1},
         {{0, 0, "대한민국(KR)"}, {1, 0, "40"}, {0, 1, "미국(US)"}, {1, 1, "25"}, {0, 2, "기타"}, {1, 2, "12"}},
         {"Nation", N, "KR|US"}},
        {"CHT004",
         [&] { return ipcExample(); },
         [&](std::int32_t s) { return open<frmChart004Condition>(s, "CHT004"); },
         [](ChartDialogFrame& d) { chooseTech(d, 0, 2); },
         {"[31]H04L", "[18]G06F", "[4]H04N", "[1]H01L"},
         {0, 1},
         {{0, 0, "H04L"}, {1, 0, "31"}, {0, 1, "G06F"}, {1, 1, "18"}},
         {"IPC", "SubClass", "H04L|G06F"}},
        {"CHT009",
         [&] { return ipcExample(); },
         [&](std::int32_t s) { return open<frmChart009Condition>(s, "CHT009"); },
         nullptr,
         {"[36]H", "[18]G"},
         {0},
         {{"H", "H01", 1}, {"H", "H04", 36}},
         {"IPC", "Section", "H"}},
    };
    for (const Case& c : cases) {
        const std::int32_t s = c.subject();
        auto dialog = c.open(s);
        // The options must be set before the list is read and ticked, since choosing a level fills
        // the list anew and the ticks are positions in it.
        if (c.options) c.options(*dialog);
        EXPECT_EQ(lines(*dialog), c.lines) << c.chartId;
        for (int i : c.ticks) dialog->lst1Item->setSelected(i, true);
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, 1) << c.chartId;
        // The cells are read without a subject, so this also shows that the chart table holds
        // nothing besides the chart just made.
        EXPECT_EQ(rows(cellsQuery(c.chartId)), c.cells) << c.chartId;
        EXPECT_EQ(
            rows("SELECT sel1, sel2, sel_conditions FROM " + std::string(c.chartId) + "Sum WHERE subject_id = ?", {s}),
            Rows{c.conditions})
            << c.chartId;
    }
    // Checked once after the loop: no example may have raised a message box on its way.
    EXPECT_TRUE(messageTexts().empty());
}

// The others column of the shares: the items not chosen, "UnKnown"
// included, when they count above 0.
TEST_F(ChartBuildersTest, OthersColumnOnlyWhenTheItemsLeftOutCount) {
    // The subject has no patents. The builder is driven directly, and the counts of the shares
    // come from the items passed in, not from the database.
    const std::int32_t s = addSubject("기타");
    struct Case {
        const char* name;
        const char* unknownCount;
        std::vector<int> chosen;
        Rows others;
    } cases[] = {
        {"every item chosen", "2", {0, 1, 2, 3}, {}},
        {"only an UnKnown of 0 left out", "0", {0, 1, 2}, {}},
        {"UnKnown left out", "2", {0, 1, 2}, {{0, 3, "기타"}, {1, 3, "2"}}},
        {"C and UnKnown left out", "2", {0, 1}, {{0, 2, "기타"}, {1, 2, "5"}}},
    };
    // The same subject is charted four times, so each build must replace the cells of the one
    // before. The second case shows it: with three items chosen, column 3 must be empty although
    // the first case wrote UnKnown there.
    for (const Case& c : cases) {
        ChartItems items;
        items.add("A", "A", "12");
        items.add("B", "B", "7");
        items.add("C", "C", "3");
        items.add("UnKnown", "UnKnown", c.unknownCount);
        MakeChart007(s, items, chooseItems(items, c.chosen));
        // Looks for the others label in any column and for anything in the column just after the
        // chosen items. With A and B chosen that is column 2, holding the label and 3 + 2 = 5.
        EXPECT_EQ(rows("SELECT row, col, val FROM CHT007 WHERE val = '기타' OR col = ? ORDER BY row",
                       {static_cast<int>(c.chosen.size())}),
                  c.others)
            << c.name;
    }
    ChartItems countries;
    countries.add("KR", "대한민국(KR)", "40");
    countries.add("UnKnown", "UnKnown", "3");
    // The country share follows the same rule: KR is chosen, so the UnKnown count of 3 becomes the
    // others column. The kind passed here is what ends up in sel1.
    MakeChart005(s, kPriorityCountry, countries, chooseItems(countries, {0}));
    EXPECT_EQ(rows("SELECT val FROM CHT005 ORDER BY col, row"), (Rows{{"대한민국(KR)"}, {"40"}, {"기타"}, {"3"}}));
    EXPECT_EQ(value("SELECT sel1 FROM CHT005Sum"), Variant("Priority"));
}

// Needs no database, so it is a plain test outside the fixture. Repeated codes are accepted by the
// list; the limit is on the number of items.
TEST(ChartItemsTest, ListsHoldAtMost32767ItemsAndCountsAreNumbers) {
    ChartItems items;
    for (int i = 0; i < kMaxListItems; ++i) items.add("c", "l", "1");
    EXPECT_EQ(items.intItemCount(), 32767);
    EXPECT_THROW(items.add("c", "l", "1"), std::length_error);
    // The refused item must leave no trace: the total is still 32767 items of 1 each.
    EXPECT_EQ(items.totalCount(), 32767);
    EXPECT_EQ(countValue("+12"), 12);
    // The whole text must be a number. A leading plus is accepted, but empty text, a leading space
    // and trailing letters are refused, which a bare std::stoi would not do for the last two.
    for (const char* bad : {"", "12a", " 1", "x"}) EXPECT_THROW(countValue(bad), std::invalid_argument) << bad;
    ChartItems three;
    three.add("A", "a", "1");
    three.add("B", "b", "2");
    three.add("C", "c", "3");
    // The positions are given out of order and with 2 repeated. The choice comes back in list
    // order with each item once, so the codes are A and C and the total is 1 + 3 = 4.
    const ChartChoice choice = chooseItems(three, {2, 0, 2});
    EXPECT_EQ(choice.conditionList(), "A|C");
    EXPECT_EQ(choice.totalCount(), 4);
    // Positions start at 0, so 3 is the first one past the end of three items.
    EXPECT_THROW(chooseItems(three, {3}), std::out_of_range);
}

TEST_F(ChartBuildersTest, BuildersRefuseAnEmptyChoiceAndChangeNothing) {
    const std::int32_t s = addSubject("빈 선택");
    const ChartItems none;
    EXPECT_THROW(MakeChart003(s, {}), std::invalid_argument);
    EXPECT_THROW(MakeChart004(s, "IPC", "Class", {}), std::invalid_argument);
    EXPECT_THROW(MakeChart005(s, "Nation", none, {}), std::invalid_argument);
    // The choice holds an item here, so the empty-choice rule cannot be what refuses the call; the
    // kind of country is matched with its case, and "nation" is not "Nation".
    EXPECT_THROW(MakeChart005(s, "nation", none,
                              chooseItems(
                                  [] {
                                      ChartItems one;
                                      one.add("KR", "KR", "1");
                                      return one;
                                  }(),
                                  {0})),
                 std::invalid_argument);
    EXPECT_THROW(MakeChart007(s, none, {}), std::invalid_argument);
    EXPECT_THROW(MakeChart009(s, {}), std::invalid_argument);
    // A builder must refuse before it saves any conditions, so the tables that remember them stay
    // empty.
    for (const char* table : {"CHT003Sum", "CHT004Sum", "CHT005Sum", "CHT007Sum", "CHT009Sum"})
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
}

// The lists of every classification and level of the technology ranking.
TEST_F(ChartBuildersTest, TechnologyRankingListsEveryLevel) {
    // The four patents cover the edge cases: two symbols on one patent, a US code without a slash,
    // codes the code tables do not define (Z and V2), a missing technology code, and a patent with
    // filter_flag 0 that must appear in no list.
    const std::int32_t s = addSubject("레벨");
    db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'H'), (?, 'M')", {s, s});
    db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1')", {s});
    addPatent(s, s, "L-1",
              {{"ipc", "H04L-012/00|H04L-029/06"},
               {"uscodes", "370/352|370/400"},
               {"code_tech", "A11"},
               {"code_importance", "H"},
               {"code_value", "V1"}});
    addPatent(s, s, "L-2",
              {{"ipc", "H04N-005/00"}, {"uscodes", "348"}, {"code_tech", "A12"}, {"code_importance", "M"}});
    addPatent(s, s, "L-3",
              {{"ipc", "G06F-003/00"}, {"uscodes", "370/352"}, {"code_importance", "Z"}, {"code_value", "V2"}});
    addPatent(s, s, "L-4", {{"ipc", "H04L-099/00"}, {"code_tech", "A11"}, {"filter_flag", 0}});
    auto dialog = open<frmChart004Condition>(s, "CHT004");
    // Scheme and level are combo box indexes, and -1 stands for a classification without levels.
    // L-1 counts once under H despite its two symbols, so H is 2 with L-2. The code 348 has no
    // slash and falls under an empty class. L-3 has no technology code and becomes UnKnown, while
    // its undefined Z and V2 are dropped from the importance and value lists. Equal counts are
    // listed by code.
    struct Case {
        int scheme;
        int level;
        Lines lines;
    } cases[] = {
        {0, 0, {"[2]H", "[1]G"}},
        {0, 1, {"[2]H04", "[1]G06"}},
        {0, 2, {"[1]G06F", "[1]H04L", "[1]H04N"}},
        {0, 3, {"[1]G06F-003", "[1]H04L-012", "[1]H04L-029", "[1]H04N-005"}},
        {0, 4, {"[1]G06F-003/00", "[1]H04L-012/00", "[1]H04L-029/06", "[1]H04N-005/00"}},
        {1, 0, {"[2]A", "[1]UnKnown"}},
        {1, 1, {"[2]A1", "[1]UnKnown"}},
        {1, 3, {"[1]A11", "[1]A12", "[1]UnKnown"}},
        {2, 0, {"[2]370/", "[1]"}},
        {2, 1, {"[2]370/352", "[1]348", "[1]370/400"}},
        {3, -1, {"[1]H", "[1]M"}},
        {4, -1, {"[1]V1"}},
    };
    // One dialog goes through the cases in turn, so each list must also replace what the previous
    // classification left.
    for (const Case& c : cases) {
        chooseTech(*dialog, c.scheme, c.level);
        EXPECT_EQ(lines(*dialog), c.lines) << c.scheme << "/" << c.level;
        // The level box is usable exactly when the classification has levels, and must be enabled
        // or disabled again as the scheme changes.
        EXPECT_EQ(dialog->Combo2->isEnabled(), c.level >= 0) << c.scheme;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// Choosing a classification with levels empties the level box and leaves
// the list as it was until a level is chosen.
TEST_F(ChartBuildersTest, NewClassificationKeepsTheListUntilALevelIsChosen) {
    const std::int32_t s = ipcExample();
    auto dialog = open<frmChart004Condition>(s, "CHT004");
    const Lines before = lines(*dialog);
    // Selects the classification alone. The level box then offers two entries with none selected,
    // and the old list stays because there is no level to fill a new one from.
    chooseTech(*dialog, 2, -1);
    EXPECT_EQ(dialog->Combo2->ListCount(), 2);
    EXPECT_EQ(dialog->Combo2->ListIndex(), -1);
    EXPECT_EQ(lines(*dialog), before);
}

// A saved importance-code chart reopens with that classification, the
// level box disabled and empty, and its ticks.
TEST_F(ChartBuildersTest, SavedCodeWithoutLevelsReopensAsItWas) {
    const std::int32_t s = addSubject("중요도");
    db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'H'), (?, 'M')", {s, s});
    addPatent(s, s, "I-1", {{"code_importance", "H"}});
    addPatent(s, s, "I-2", {{"code_importance", "H"}});
    addPatent(s, s, "I-3", {{"code_importance", "M"}});
    // The saved row must exist before the dialog opens, since opening is when the classification,
    // level and ticks are restored. sel2 is NULL because importance codes have no level.
    db().execute("INSERT INTO CHT004Sum (subject_id, sel1, sel2, sel_conditions) VALUES (?, '중요도코드', NULL, 'M')",
                 {s});
    db().execute("INSERT INTO CHT009Sum (subject_id, sel1, sel2, sel_conditions) VALUES (?, '중요도코드', NULL, 'All')",
                 {s});
    auto ranking = open<frmChart004Condition>(s, "CHT004");
    EXPECT_EQ(ranking->Combo1->ListIndex(), 3);
    EXPECT_FALSE(ranking->Combo2->isEnabled());
    EXPECT_EQ(ranking->Combo2->ListCount(), 0);
    EXPECT_EQ(lines(*ranking), (Lines{"[2]H", "[1]M"}));
    // The saved code M is found by its code in the new list, where it stands at position 1 behind
    // H, which has more patents.
    EXPECT_EQ(ticked(*ranking), (Ticks{1}));
    // Confirming without a change still moves the previous conditions into sel_conditions_old, so
    // both columns hold M, and the subject keeps a single row.
    ranking->cmdOk_Click();
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions, sel_conditions_old FROM CHT004Sum"),
              (Rows{{"중요도코드", N, "M", "M"}}));

    auto share = open<frmChart009Condition>(s, "CHT009");
    EXPECT_EQ(share->Combo1->ListIndex(), 3);
    EXPECT_FALSE(share->Combo2->isEnabled());
    // The detailed share offers importance codes as one item for the whole set; its 3 counts the
    // three patents, and the saved "All" ticks it.
    EXPECT_EQ(lines(*share), (Lines{"[3]All"}));
    EXPECT_EQ(ticked(*share), (Ticks{0}));
    EXPECT_TRUE(messageTexts().empty());
}

// ApplIpc and ApplUscode are rebuilt the first time an opening needs them,
// not when the user comes back to them; the next opening rebuilds again.
TEST_F(ChartBuildersTest, WorkTablesAreRebuiltOncePerOpening) {
    const std::int32_t s = addSubject("한 번");
    addPatent(s, s, "R-1", {{"ipc", "H04L-012/00"}, {"uscodes", "370/352"}});
    auto dialog = open<frmChart004Condition>(s, "CHT004");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]H04"}));
    // Changes the source rows after ApplIpc was built but before ApplUscode was needed. The US
    // list therefore shows the new 345/, while going back to IPC still shows the old H04.
    db().execute("UPDATE ApplMain SET ipc = 'G06F-003/00', uscodes = '345/173'");
    chooseTech(*dialog, 2, 0);
    EXPECT_EQ(lines(*dialog), (Lines{"[1]345/"}));
    // ApplUscode now exists for this opening, so 999/1 must not appear when the user returns to
    // the US classes.
    db().execute("UPDATE ApplMain SET uscodes = '999/1'");
    chooseTech(*dialog, 0, 1);
    EXPECT_EQ(lines(*dialog), (Lines{"[1]H04"}));
    chooseTech(*dialog, 2, 0);
    EXPECT_EQ(lines(*dialog), (Lines{"[1]345/"}));
    dialog->cmdClose_Click();

    // A new opening starts over and reads the changed symbol, G06F-003/00, which the list shows at
    // class level as G06.
    auto again = open<frmChart004Condition>(s, "CHT004");
    EXPECT_EQ(lines(*again), (Lines{"[1]G06"}));
}

// Priority countries count priorities; "UnKnown" the patents without any;
// a country Country does not hold counts nowhere. The saved codes tick
// what the other kind lists too; each table is rebuilt once.
TEST_F(ChartBuildersTest, CountryShareByApplicationAndByPriority) {
    // By application KR has C-1 and C-2, US has C-3 and UnKnown is C-5. By priority KR has two
    // from C-1 and one from C-2, US has one from C-2, JP one from C-5, and UnKnown is C-3. C-4 has
    // the undefined XX in both places and counts in neither list, and C-6 is filtered out.
    const std::int32_t s = addSubject("국가");
    db().execute("DELETE FROM Country");
    db().execute(
        "INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국'), "
        "('JP', '일본')");
    addPatent(
        s, s, "C-1",
        {{"appl_country", "KR"}, {"priority_nums", "KR2000|KR2001"}, {"priority_dates", "2000-01-01|2001-01-01"}});
    addPatent(
        s, s, "C-2",
        {{"appl_country", "KR"}, {"priority_nums", "KR2002|US2003"}, {"priority_dates", "2002-01-01|2003-01-01"}});
    addPatent(s, s, "C-3", {{"appl_country", "US"}});
    addPatent(s, s, "C-4", {{"appl_country", "XX"}, {"priority_nums", "XX99"}, {"priority_dates", "1999-01-01"}});
    addPatent(s, s, "C-5", {{"priority_nums", "JP2004"}, {"priority_dates", "2004-01-01"}});
    addPatent(
        s, s, "C-6",
        {{"appl_country", "JP"}, {"priority_nums", "JP2005"}, {"priority_dates", "2005-01-01"}, {"filter_flag", 0}});
    db().execute("INSERT INTO CHT005Sum (subject_id, sel1, sel_conditions) VALUES (?, 'Nation', 'KR|JP')", {s});
    auto dialog = open<frmChart005Condition>(s, "CHT005");
    EXPECT_TRUE(dialog->optApplNation->Value());
    EXPECT_EQ(lines(*dialog), (Lines{"[2]KR(대한민국)", "[1]US(미국)", "[1]UnKnown"}));
    // JP is among the saved codes but has no line in the application list, so KR alone is ticked.
    // The code is not forgotten: the priority list below ticks JP at position 2.
    EXPECT_EQ(ticked(*dialog), (Ticks{0}));

    dialog->optPriorityNation->setValue(true);
    EXPECT_EQ(lines(*dialog), (Lines{"[3]KR(대한민국)", "[1]US(미국)", "[1]JP(일본)", "[1]UnKnown"}));
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 2}));

    // Both tables have been built by now, so this change must not show in either list while the
    // dialog stays open.
    db().execute("UPDATE ApplMain SET appl_country = 'JP', priority_nums = 'JP1', priority_dates = '2001-01-01'");
    dialog->optApplNation->setValue(true);
    EXPECT_EQ(lines(*dialog), (Lines{"[2]KR(대한민국)", "[1]US(미국)", "[1]UnKnown"}));
    dialog->optPriorityNation->setValue(true);
    EXPECT_EQ(lines(*dialog).front(), "[3]KR(대한민국)");
    dialog->cmdOk_Click();
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old FROM CHT005Sum"),
              (Rows{{"Priority", "KR|JP", "KR|JP"}}));
    // The chosen KR and JP keep their list order, and the others column stands for US and UnKnown.
    EXPECT_EQ(rows("SELECT val FROM CHT005 WHERE row = 0 ORDER BY col"),
              (Rows{{"대한민국(KR)"}, {"일본(JP)"}, {"기타"}}));
}

// CHT009 broken down at every level, through its builder on the working
// tables the dialog rebuilt.
TEST_F(ChartBuildersTest, DetailedShareBreaksDownEveryLevel) {
    // The numbers here count symbols, not patents: D-1 has two H04L symbols, so with D-2 section H
    // comes to 3. D-4 is filtered out and must add nothing to H04L or A11.
    const std::int32_t s = addSubject("세부");
    db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'A11'), (?, 'A12')", {s, s});
    addPatent(s, s, "D-1",
              {{"ipc", "H04L-012/00|H04L-029/06"},
               {"uscodes", "370/352|370/400"},
               {"code_tech", "A11"},
               {"code_importance", "H"},
               {"code_value", "V1"}});
    addPatent(s, s, "D-2", {{"ipc", "H04N-005/00"}, {"uscodes", "348"}, {"code_tech", "A12"}, {"code_value", "V1"}});
    addPatent(s, s, "D-3",
              {{"ipc", "G06F-003/00"}, {"uscodes", "345/173"}, {"code_tech", "B21"}, {"code_importance", "H"}});
    addPatent(s, s, "D-4", {{"ipc", "H04L-012/00"}, {"code_tech", "A11"}, {"filter_flag", 0}});
    // No dialog is opened in this test, so the working tables have to be built here, after the
    // last patent is added and before the first chart is made.
    rebuild(s);
    using T = TechScheme;
    // Patents without a value are kept under a NULL sub: D-2 has no importance code and D-3 no
    // value code. The US code 348, having no slash, gives a NULL class in the same way. B21 counts
    // although CodeTech does not define it. The whole-set main is written "ALL" for IPC but "All"
    // for the other classifications.
    struct Case {
        TechScheme scheme;
        int level;
        const char* sel2;
        std::vector<std::string> chosen;
        Rows rows;
    } cases[] = {
        {T::Ipc, 0, "All", {"All"}, {{"ALL", "G", 1}, {"ALL", "H", 3}}},
        {T::Ipc, 1, "Section", {"H"}, {{"H", "H04", 3}}},
        {T::Ipc, 2, "Class", {"H04", "G06"}, {{"G06", "G06F", 1}, {"H04", "H04L", 2}, {"H04", "H04N", 1}}},
        {T::Ipc, 3, "SubClass", {"H04L"}, {{"H04L", "H04L-012/00", 1}, {"H04L", "H04L-029/06", 1}}},
        {T::TechCode, 0, "ALL", {"All"}, {{"All", "A", 2}, {"All", "B", 1}}},
        {T::TechCode, 1, "대분류명", {"A", "B"}, {{"A", "A1", 2}, {"B", "B2", 1}}},
        {T::TechCode, 3, "소분류명", {"A11"}, {{"A11", "A11", 1}}},
        {T::UsClass, 0, "ALL", {"All"}, {{"All", N, 1}, {"All", "345/", 1}, {"All", "370/", 2}}},
        {T::UsClass, 1, "Class", {"370/"}, {{"370/", "370/352", 1}, {"370/", "370/400", 1}}},
        {T::Importance, -1, "", {"All"}, {{"All", N, 1}, {"All", "H", 2}}},
        {T::TechValue, -1, "", {"All"}, {{"All", N, 1}, {"All", "V1", 2}}},
    };
    for (const Case& c : cases) {
        Chart009Request request;
        request.scheme = c.scheme;
        request.level = c.level;
        request.sel1 = techSchemeText(c.scheme);
        request.sel2 = c.sel2;
        // The label and the count of 1 are fillers. CHT009 takes its numbers from the working
        // tables, so choosing H with a count of 1 still gives H04 with 3.
        for (const std::string& code : c.chosen) request.choice.add(code, code, "1");
        MakeChart009(s, request);
        EXPECT_EQ(rows("SELECT main, sub, num FROM CHT009 ORDER BY rowid"), c.rows) << request.sel1 << "/" << c.sel2;
        // An empty sel2 is saved as NULL, and each build replaces the subject's saved row instead
        // of adding another.
        EXPECT_EQ(rows("SELECT sel1, sel2 FROM CHT009Sum"), (Rows{{request.sel1, *c.sel2 ? Variant(c.sel2) : N}}));
    }
    Chart009Request wrong;
    wrong.scheme = T::UsClass;
    wrong.level = 2;
    wrong.choice.add("x", "x", "1");
    // US classes have the levels 0 and 1 here, so 2 must be refused even though the choice is not
    // empty.
    EXPECT_THROW(MakeChart009(s, wrong), std::invalid_argument);
    // The chosen items passed through the connection's own scratch table.
    EXPECT_EQ(count("SELECT count(*) FROM TempTb"), 0);
}

// The lists of the detailed share count patents (distinct pairs, defined
// codes), one item "All" for the whole-set levels.
TEST_F(ChartBuildersTest, DetailedShareListsEveryLevel) {
    const std::int32_t s = addSubject("세부 목록");
    // B21 is left undefined on purpose: the technology lists count E-1 and E-2 but not E-3, giving
    // 2 where the chart itself would also count B21.
    db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'A11'), (?, 'A12')", {s, s});
    db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'H')", {s});
    db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1')", {s});
    addPatent(s, s, "E-1",
              {{"ipc", "H04L-012/00|H04L-029/06"},
               {"uscodes", "370/352|370/400"},
               {"code_tech", "A11"},
               {"code_importance", "H"},
               {"code_value", "V1"}});
    addPatent(s, s, "E-2", {{"ipc", "H04N-005/00"}, {"uscodes", "348"}, {"code_tech", "A12"}, {"code_value", "V1"}});
    addPatent(s, s, "E-3",
              {{"ipc", "G06F-003/00"}, {"uscodes", "345/173"}, {"code_tech", "B21"}, {"code_importance", "H"}});
    auto dialog = open<frmChart009Condition>(s, "CHT009");
    // Without saved conditions the detailed share opens on IPC sections, so this covers scheme 0
    // with level 1, which the cases below leave out.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]H", "[1]G"}));
    // The whole-set IPC level counts distinct pairs of patent and symbol: two for E-1 and one each
    // for E-2 and E-3 make 4, and the US codes give 4 likewise. At class level E-1 counts once
    // under 370/, and 348 appears as a line with an empty class.
    struct Case {
        int scheme;
        int level;
        Lines lines;
    } cases[] = {
        {0, 0, {"[4]All"}}, {0, 2, {"[2]H04", "[1]G06"}},          {1, 0, {"[2]All"}},  {1, 1, {"[2]A"}},
        {2, 0, {"[4]All"}}, {2, 1, {"[1]", "[1]345/", "[1]370/"}}, {3, -1, {"[2]All"}}, {4, -1, {"[2]All"}},
    };
    for (const Case& c : cases) {
        chooseTech(*dialog, c.scheme, c.level);
        EXPECT_EQ(lines(*dialog), c.lines) << c.scheme << "/" << c.level;
    }
    // The whole-set level needs one tick only to pass.
    dialog->lst1Item->setSelected(0, true);
    // The last case left the value codes selected, so that is the chart made here. The list showed
    // 2, but the chart also writes E-3, which has no value code, under a NULL sub.
    dialog->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT main, sub, num FROM CHT009 ORDER BY rowid"), (Rows{{"All", N, 1}, {"All", "V1", 2}}));
    EXPECT_EQ(rows("SELECT sel1, sel2, sel_conditions FROM CHT009Sum"), (Rows{{"기술특성", N, "All"}}));
}

}  // namespace
}  // namespace velt::mgr::charts::test
