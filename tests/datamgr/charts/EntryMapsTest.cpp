// The entry maps: the nation (CHT017), applicant (CHT019) and technology
// (CHT020) maps, both types, through their dialogs and their builders; the
// previous-map rule of the map tables; the dispatcher's answers of the year
// charts and maps.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/MakeChart020.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/charts/frmChart015Condition.h"
#include "datamgr/charts/frmChart017Condition.h"
#include "datamgr/charts/frmChart019Condition.h"
#include "datamgr/charts/frmChart020Condition.h"
#include "datamgr/charts/frmChart021Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "tests/support/FormPicture.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

// The texts the OK button answers with when a choice is lacking. Each ends in a line break, and
// the tests compare whole prompts, so the break belongs to the expected text.
const std::string kCountryMessage = "분석하고자 하는 국가를 선택해 주십시요\n";
const std::string kApplicantMessage = "분석하고자 하는 출원인을(를) 선택해 주십시요\n";
const std::string kCodeMessage = "분석하고자 하는 코드을(를) 선택해 주십시요\n";
const std::string kLevelMessage = "분석하고자 하는 기술수준을(를) 선택해 주십시요\n";

// Each seeder adds its own subject and returns its id. The subject's name is the prefix of its
// application numbers, so several seeded subjects can stand side by side in one test as long as
// their names differ.
class EntryMapsTest : public ConditionDialogTest {
protected:
    // Countries of application KR 2001, 2003; US 2002, 2004; JP without a
    // year; ZZ (named "UnKnown") 2003; priorities US 2000, KR 2001, US 2003.
    std::int32_t countrySubject(const std::string& name = "국가 맵") {
        const std::int32_t s = addSubject(name);
        // Country is not kept per subject, and the insert below adds nothing to a table that has
        // rows. Emptying it first lets the seeder run repeatedly in one test with the same four
        // names each time.
        db().execute("DELETE FROM Country");
        db().execute(
            "INSERT INTO Country (country_code, country_name) SELECT * FROM (SELECT 'KR', '대한민국' UNION ALL "
            "SELECT 'US', '미국' UNION ALL SELECT 'JP', '일본' UNION ALL SELECT 'ZZ', 'UnKnown') "
            "WHERE NOT EXISTS (SELECT 1 FROM Country)");
        // A null pointer becomes a database NULL, not an empty text. The maps are tested on
        // missing years and priorities, so the difference matters.
        const auto add = [&](const char* num, const char* country, const char* date, const char* priority,
                             const char* priorityDate) {
            addPatent(s, s, name + num,
                      {{"appl_country", country},
                       {"appl_date", date ? Variant(date) : N},
                       {"priority_nums", priority ? Variant(priority) : N},
                       {"priority_dates", priorityDate ? Variant(priorityDate) : N}});
        };
        // The priority country comes from the priority number and its year from the priority date:
        // this KR application counts as US 2000 in the priority maps. With -3 (KR 2001) and -4 (US
        // 2003) that gives the lines "[2]US" and "[1]KR".
        add("-1", "KR", "2001-01-01", "US2000123", "2000-05-05");
        add("-2", "KR", "2003-01-01", nullptr, nullptr);
        add("-3", "US", "2002-01-01", "KR2001555", "2001-02-02");
        add("-4", "US", "2004-01-01", "US2003777", "2003-01-01");
        // Without a year the country is still counted in the dialog's list, but it gets no "1" in
        // map A and no row in map B.
        add("-5", "JP", nullptr, nullptr, nullptr);
        // The country named "UnKnown" is shown by that word alone, while the others carry their
        // code, as in "대한민국(KR)".
        add("-6", "ZZ", "2003-03-03", nullptr, nullptr);
        return s;
    }

    // Applicants a, b, c unified into c (pairs a -> b, b -> c); O'Neil with a
    // patent without a year; Odd only with dates that are no year.
    std::int32_t applicantSubject(const std::string& name = "출원인 맵") {
        // The list counts names, not patents. For c: one from -1 (a), two from -3 (b and c) and
        // one from -4 make "[4]c"; O'Neil has three, Odd two, LG one.
        const std::int32_t s = addSubject(name);
        const auto add = [&](const char* num, const char* names, const char* date) {
            addPatent(s, s, name + num, {{"assignees", names}, {"appl_date", date ? Variant(date) : N}});
        };
        add("-1", "O'Neil|a", "2001-03-01");
        add("-2", "O'Neil", "2002-05-01");
        add("-3", "b|c", "2003-01-01");
        add("-4", "c", "2004-12-31");
        add("-5", "O'Neil", nullptr);
        add("-6", "LG", "2001-07-07");
        // Neither 2500 nor 19X1 is accepted as a year, so both patents of Odd behave like patents
        // without a date.
        add("-8", "Odd", "2500-01-01");
        add("-9", "Odd", "19X1-01-01");
        // real_name is the variant and ref_name the name that replaces it. The first pair turns a
        // into b and the second b into c, so a reaches c only if the pairs are followed as a
        // chain.
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'b', 'a'), (?, 'c', 'b')",
                     {s, s});
        return s;
    }

    // Codes of every kind with their years (T-4 has none).
    std::int32_t codeSubject(const std::string& name = "기술 맵") {
        // By IPC class H04 occurs in -1, -2 and -4 and G06 in -1 and -3, hence "[3]H04" and
        // "[2]G06". The patents also mix one and several codes in a field, and codes that share
        // their first characters (ABCD1, AB, ABCD), so that cutting a code to its level shows in
        // the result.
        const std::int32_t s = addSubject(name);
        const auto add = [&](const char* num, const char* date, const char* ipc, const Variant& tech,
                             const Variant& us, const Variant& importance, const Variant& valueCode) {
            addPatent(s, s, name + num,
                      {{"appl_date", date ? Variant(date) : N},
                       {"ipc", ipc},
                       {"code_tech", tech},
                       {"uscodes", us},
                       {"code_importance", importance},
                       {"code_value", valueCode}});
        };
        add("-1", "2001-01-01", "H04L-012/00|G06F-003/00", Variant("ABCD1"), Variant("370/351"), N, N);
        add("-2", "2003-01-01", "H04L-029/06", Variant("AB"), Variant("370/400|455"), Variant("A"), Variant("V1"));
        add("-3", "2002-01-01", "G06F-017/30", N, N, Variant("AB"), Variant("V2"));
        // The patent without a date supplies the NULL year rows of map B for H04, ABCD, A and V1.
        add("-4", nullptr, "H04N-005/00", Variant("ABCD"), N, Variant("A"), Variant("V1"));
        db().execute("INSERT INTO CodeImportance (root_id, code) VALUES (?, 'A'), (?, 'AB')", {s, s});
        db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1'), (?, 'V2')", {s, s});
        return s;
    }

    // A dialog can open with the saved choice ticked, so a test that wants an exact choice clears
    // the list first.
    static void untickAll(ChartDialogFrame& dialog) {
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, false);
    }
    // Lines are matched by their whole text, the count in brackets included. A wanted line that is
    // not in the list fails the test by name, and the remaining lines are still ticked.
    static void tickLines(ChartDialogFrame& dialog, const Lines& wanted) {
        untickAll(dialog);
        for (const std::string& line : wanted) {
            bool found = false;
            for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) {
                if (dialog.lst1Item->List(i) == line) {
                    dialog.lst1Item->setSelected(i, true);
                    found = true;
                }
            }
            EXPECT_TRUE(found) << line;
        }
    }
    // Map A is a grid stored cell by cell: row 0 holds the headings from column 1 on, column 0 the
    // years from row 1 on. The corner (0, 0) has no record.
    static std::string mapA(const std::string& chart) {
        return "SELECT row, col, val FROM " + chart + "A ORDER BY row, col";
    }
    // Map B is read in stored order, so the tests also fix the order in which the builder writes
    // its rows.
    static std::string mapB(const std::string& chart) {
        return "SELECT Item, YearB FROM " + chart + "B ORDER BY rowid";
    }
};

// The nation map: kinds of country by map type, through the dialog.
TEST_F(EntryMapsTest, NationMapOfEveryKindAndType) {
    // lines is what the list must offer, chosen what gets ticked, and table the map expected from
    // it. In map A a country has "1" in its first year alone: KR with 2001 and 2003 shows "1" in
    // 2001 and "0" in 2003. The years run without gaps from the first to the last, so priority A
    // has a row for 2002 though no priority falls in it. If no chosen country has a year, a single
    // row with year "0" remains.
    struct Case {
        const char* name;
        bool priority;
        bool period;
        Lines lines;
        Lines chosen;
        Rows table;
    } cases[] = {
        {"application A", false, false, {"[2]KR(대한민국)", "[2]US(미국)", "[1]UnKnown", "[1]JP(일본)"},
         {"[2]KR(대한민국)", "[2]US(미국)", "[1]UnKnown", "[1]JP(일본)"},
         {{0, 1, "대한민국(KR)"}, {0, 2, "미국(US)"}, {0, 3, "UnKnown"}, {0, 4, "일본(JP)"},
          {1, 0, "2001"}, {1, 1, "1"}, {1, 2, "0"}, {1, 3, "0"}, {1, 4, "0"},
          {2, 0, "2002"}, {2, 1, "0"}, {2, 2, "1"}, {2, 3, "0"}, {2, 4, "0"},
          {3, 0, "2003"}, {3, 1, "0"}, {3, 2, "0"}, {3, 3, "1"}, {3, 4, "0"},
          {4, 0, "2004"}, {4, 1, "0"}, {4, 2, "0"}, {4, 3, "0"}, {4, 4, "0"}}},
        {"application A, only countries without a year", false, false,
         {"[2]KR(대한민국)", "[2]US(미국)", "[1]UnKnown", "[1]JP(일본)"}, {"[1]JP(일본)"},
         {{0, 1, "일본(JP)"}, {1, 0, "0"}, {1, 1, "0"}}},
        {"application B", false, true, {"[2]KR(대한민국)", "[2]US(미국)", "[1]UnKnown", "[1]JP(일본)"},
         {"[2]KR(대한민국)", "[2]US(미국)", "[1]UnKnown", "[1]JP(일본)"},
         {{"대한민국(KR)", "2001"}, {"대한민국(KR)", "2003"}, {"미국(US)", "2002"}, {"미국(US)", "2004"},
          {"UnKnown", "2003"}}},
        {"priority A", true, false, {"[2]US(미국)", "[1]KR(대한민국)"}, {"[2]US(미국)", "[1]KR(대한민국)"},
         {{0, 1, "미국(US)"}, {0, 2, "대한민국(KR)"},
          {1, 0, "2000"}, {1, 1, "1"}, {1, 2, "0"},
          {2, 0, "2001"}, {2, 1, "0"}, {2, 2, "1"},
          {3, 0, "2002"}, {3, 1, "0"}, {3, 2, "0"},
          {4, 0, "2003"}, {4, 1, "0"}, {4, 2, "0"}}},
        {"priority B", true, true, {"[2]US(미국)", "[1]KR(대한민국)"}, {"[1]KR(대한민국)", "[2]US(미국)"},
         {{"미국(US)", "2000"}, {"미국(US)", "2003"}, {"대한민국(KR)", "2001"}}},
    };
    // The cases share one database, and the maps are read without a subject condition. A case
    // therefore passes only if its build has replaced the rows of the subject before it.
    for (const Case& c : cases) {
        const std::int32_t s = countrySubject(c.name);
        auto dialog = open<frmChart017Condition>(s, "CHT017");
        // A new subject has no saved choice, so these are the defaults: new entry, country of
        // application, type A.
        EXPECT_TRUE(dialog->optNewEntry->Value()) << c.name;
        EXPECT_TRUE(dialog->optApplNation->Value()) << c.name;
        EXPECT_EQ(dialog->strChartType(), "A") << c.name;
        // Switching the kind of country refills the list, so the options are set before the lines
        // are compared and ticked.
        if (c.priority) dialog->optPriorityNation->setValue(true);
        if (c.period) dialog->optNewPeriod->setValue(true);
        EXPECT_EQ(lines(*dialog), c.lines) << c.name;
        // The map follows the order of the list, not that of the ticks: "priority B" names KR
        // first and still gets US first.
        tickLines(*dialog, c.chosen);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        EXPECT_EQ(dialog->strChartType(), c.period ? "B" : "A") << c.name;
        EXPECT_EQ(rows(c.period ? mapB("CHT017") : mapA("CHT017")), c.table)
            << c.name << "\n" << velt::testsupport::describe(rows(c.period ? mapB("CHT017") : mapA("CHT017")));
        // The summary stores the choice as words, which the dialog reads when it is opened again;
        // the letter A or B is not among them.
        EXPECT_EQ(value("SELECT sel1 || '/' || sel2 FROM CHT017Sum WHERE subject_id = ?", {s}),
                  Variant(std::string(c.period ? "Period" : "Entry") + "/" + (c.priority ? "Priority" : "Nation")))
            << c.name;
    }
}

// Reopening restores both options and the ticks; switching the kind of
// country refills the list and ticks the saved codes where they occur; no
// country chosen answers 1109; ApplPriority is rebuilt once per opening.
TEST_F(EntryMapsTest, NationDialogRestoresItsChoiceAndRefusesAnEmptyOne) {
    const std::int32_t s = countrySubject();
    // The saved codes are picked to differ by kind of country: KR occurs in both lists, JP among
    // the applications alone.
    db().execute("INSERT INTO CHT017Sum (subject_id, sel1, sel2, sel_conditions) VALUES (?, 'Period', 'Priority', "
                 "'KR|JP')",
                 {s});
    auto dialog = open<frmChart017Condition>(s, "CHT017");
    EXPECT_TRUE(dialog->optNewPeriod->Value());
    EXPECT_TRUE(dialog->optPriorityNation->Value());
    EXPECT_EQ(dialog->strChartType(), "B");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]US(미국)", "[1]KR(대한민국)"}));
    // The list is US, KR, so position 1 is KR. JP has no line here, yet it is not forgotten: it is
    // ticked again below, at position 3, once the countries of application are listed.
    EXPECT_EQ(ticked(*dialog), (Ticks{1}));
    dialog->optApplNation->setValue(true);
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 3}));
    // The combo box has one entry more than the list has lines: five for four countries.
    EXPECT_EQ(dialog->cbo1Item->ListCount(), 5);
    // The priorities again: not rebuilt (a priority added now is not seen).
    db().execute("UPDATE ApplMain SET priority_nums = 'JP1999', priority_dates = '1999-01-01' WHERE appl_num = ?",
                 {std::string("국가 맵-2")});
    // The patent changed above had no priority before. Were ApplPriority built anew, the list
    // would gain a line for JP.
    dialog->optPriorityNation->setValue(true);
    EXPECT_EQ(lines(*dialog), (Lines{"[2]US(미국)", "[1]KR(대한민국)"}));
    untickAll(*dialog);
    // Drops whatever was shown so far, so that the next call returns just the answer of the OK
    // button.
    takeMessages();
    // The dump covers the refusal: OK has to check the choice before it writes anything, the saved
    // choice included.
    const std::string before = dumpDatabase();
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kCountryMessage});
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(dumpDatabase(), before);
    // Close returns the type last chosen.
    dialog->optNewEntry->setValue(true);
    // Close gives -1 as the result but still reports the type, here the "A" just set in place of
    // the restored "B".
    dialog->cmdClose_Click();
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_EQ(dialog->strChartType(), "A");
}

// The applicant map: unified names, map A over every chosen name, map B
// with the pairs without a year written with a NULL year.
TEST_F(EntryMapsTest, ApplicantMapOfBothTypes) {
    // Positions 0 to 2 are c, O'Neil and Odd; LG stays out of both maps.
    const std::int32_t s = applicantSubject();
    auto dialog = open<frmChart019Condition>(s, "CHT019");
    EXPECT_EQ(lines(*dialog), (Lines{"[4]c", "[3]O'Neil", "[2]Odd", "[1]LG"}));
    EXPECT_EQ(dialog->strChartType(), "A");
    tick(*dialog, {0, 1, 2});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // The "1" of c in 2001 comes from the patent of a, since b and c themselves start in 2003. Odd
    // has no year, but as a chosen name it keeps a column of zeros. The map has 3 headings and 4
    // years of 4 cells, the 19 rows counted again after map B is built.
    EXPECT_EQ(rows(mapA("CHT019")),
              (Rows{{0, 1, "c"}, {0, 2, "O'Neil"}, {0, 3, "Odd"},
                    {1, 0, "2001"}, {1, 1, "1"}, {1, 2, "1"}, {1, 3, "0"},
                    {2, 0, "2002"}, {2, 1, "0"}, {2, 2, "0"}, {2, 3, "0"},
                    {3, 0, "2003"}, {3, 1, "0"}, {3, 2, "0"}, {3, 3, "0"},
                    {4, 0, "2004"}, {4, 1, "0"}, {4, 2, "0"}, {4, 3, "0"}}));
    EXPECT_EQ(rows("SELECT sel1, sel_conditions FROM CHT019Sum"), (Rows{{"Entry", "c|O'Neil|Odd"}}));

    auto again = open<frmChart019Condition>(s, "CHT019");
    EXPECT_EQ(ticked(*again), (Ticks{0, 1, 2}));
    // Changing the map type leaves the restored ticks in place, so OK can follow at once.
    again->optNewPeriod->setValue(true);
    EXPECT_EQ(again->strChartType(), "B");
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Map B has one row per name and year. The patent of b and c gives c a single 2003, and the
    // two dates of Odd that are no year fall together in one NULL row. A NULL year comes after the
    // real ones.
    EXPECT_EQ(rows(mapB("CHT019")), (Rows{{"c", "2001"},
                                          {"c", "2003"},
                                          {"c", "2004"},
                                          {"O'Neil", "2001"},
                                          {"O'Neil", "2002"},
                                          {"O'Neil", N},
                                          {"Odd", N}}));
    // Map A is still there: a build of one type leaves the other alone.
    EXPECT_EQ(count("SELECT count(*) FROM CHT019A"), 19);
    auto third = open<frmChart019Condition>(s, "CHT019");
    EXPECT_TRUE(third->optNewPeriod->Value());
    untickAll(*third);
    takeMessages();
    third->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kApplicantMessage});
}

// The technology map, every kind and its levels by map type, through the
// builder (the dialog's list is covered below).
TEST_F(EntryMapsTest, TechnologyMapOfEveryKindLevelAndType) {
    const std::int32_t s = codeSubject();
    // No dialog is opened in this test, so it runs the working-table builders itself. Once is
    // enough, as the patents stay the same through the cases.
    BuildSubjectAppl(s, 0);
    BuildApplInfo(s, 0);
    BuildApplIpc(s, 0);
    BuildApplUscode(s, 0);
    // codes is the choice handed to the builder and table the map it must give. The years of map A
    // depend on the choice: for Section G they end in 2002, the last year of G, although the
    // subject has patents of 2003. A kind the builder does not know gives an empty map.
    struct Case {
        const char* kind;
        const char* level;
        MapType type;
        std::vector<std::string> codes;
        // For the importance codes A and AB in map A, the 2002 of AB is cut to "A" and lands in
        // that column next to A's own 2003, so column A has two "1" and column AB none.
        Rows table;
    } cases[] = {
        {"IPC", "Class", MapType::NewEntry, {"H04", "G06"},
         {{0, 1, "H04"}, {0, 2, "G06"}, {1, 0, "2001"}, {1, 1, "1"}, {1, 2, "1"},
          {2, 0, "2002"}, {2, 1, "0"}, {2, 2, "0"}, {3, 0, "2003"}, {3, 1, "0"}, {3, 2, "0"}}},
        {"IPC", "Class", MapType::EntryPeriod, {"H04", "G06"},
         {{"H04", "2001"}, {"H04", "2003"}, {"H04", N}, {"G06", "2001"}, {"G06", "2002"}}},
        {"IPC", "Section", MapType::NewEntry, {"G", "UnKnown"},
         {{0, 1, "G"}, {0, 2, "UnKnown"}, {1, 0, "2001"}, {1, 1, "1"}, {1, 2, "0"}, {2, 0, "2002"}, {2, 1, "0"},
          {2, 2, "0"}}},
        // The whole symbol: the years of every symbol of the subject.
        {"IPC", "SubGroup", MapType::NewEntry, {"G06F-017/30"},
         {{0, 1, "G06F-017/30"}, {1, 0, "2001"}, {1, 1, "0"}, {2, 0, "2002"}, {2, 1, "1"}, {3, 0, "2003"},
          {3, 1, "0"}}},
        {"IPC", "MainGroup", MapType::EntryPeriod, {"H04L-029"}, {{"H04L-029", "2003"}}},
        // The detailed technology: the first four characters in map A, the
        // whole code in map B.
        {"기술분류", "세부기술명", MapType::NewEntry, {"ABCD"}, {{0, 1, "ABCD"}, {1, 0, "2001"}, {1, 1, "1"}}},
        {"기술분류", "세부기술명", MapType::EntryPeriod, {"ABCD"}, {{"ABCD", N}}},
        {"기술분류", "대분류명", MapType::EntryPeriod, {"A"}, {{"A", "2001"}, {"A", "2003"}, {"A", N}}},
        {"US Class", "Class", MapType::NewEntry, {"370/"},
         {{0, 1, "370/"}, {1, 0, "2001"}, {1, 1, "1"}, {2, 0, "2002"}, {2, 1, "0"}, {3, 0, "2003"}, {3, 1, "0"}}},
        {"US Class", "SubClass", MapType::EntryPeriod, {"455"}, {{"455", "2003"}}},
        // Importance codes in map A: named by their first character, so only
        // one-character codes receive their "1".
        {"중요도코드", "", MapType::NewEntry, {"A", "AB"},
         {{0, 1, "A"}, {0, 2, "AB"}, {1, 0, "2002"}, {1, 1, "1"}, {1, 2, "0"}, {2, 0, "2003"}, {2, 1, "1"},
          {2, 2, "0"}}},
        {"중요도코드", "", MapType::EntryPeriod, {"A"}, {{"A", "2003"}, {"A", N}}},
        // Value codes: the whole code in both maps.
        {"기술특성", "", MapType::NewEntry, {"V1"}, {{0, 1, "V1"}, {1, 0, "2003"}, {1, 1, "1"}}},
        {"기술특성", "", MapType::EntryPeriod, {"V1", "V2"}, {{"V1", "2003"}, {"V1", N}, {"V2", "2002"}}},
        {"아무분류", "", MapType::NewEntry, {"A"}, {}},
    };
    for (const Case& c : cases) {
        ChartChoice choice;
        // The code is passed as its own name, which is why the headings of map A read as plain
        // codes.
        for (const std::string& code : c.codes) choice.add(code, code, "1");
        MakeChart020(s, c.type, c.kind, c.level, choice);
        const std::string sql = c.type == MapType::NewEntry ? mapA("CHT020") : mapB("CHT020");
        EXPECT_EQ(rows(sql), c.table) << c.kind << " " << c.level << " " << mapTypeLetter(c.type) << "\n"
                                      << velt::testsupport::describe(rows(sql));
        // The summary is written for the unknown kind too. An empty level is stored as NULL, not
        // as an empty text.
        EXPECT_EQ(rows("SELECT sel1, sel2, sel3 FROM CHT020Sum WHERE subject_id = ?", {s}),
                  (Rows{{c.kind, *c.level ? Variant(c.level) : N, mapTypeWord(c.type)}}));
    }
    const std::string before = dumpDatabase();
    // An empty choice is refused with an exception before anything is written, as the equal dumps
    // show. The dialog keeps users from getting this far with its own message.
    EXPECT_THROW(MakeChart020(s, MapType::NewEntry, "IPC", "Class", ChartChoice{}), std::invalid_argument);
    EXPECT_EQ(dumpDatabase(), before);
}

// The technology dialog: its list per kind and level (a US code without
// "/" at "Class" is UnKnown), the kinds without levels, the messages of
// the level and the codes, restoring kind, level, type and ticks.
TEST_F(EntryMapsTest, TechnologyDialogListsCodesAndRestoresItsChoice) {
    const std::int32_t s = codeSubject();
    auto dialog = open<frmChart020Condition>(s, "CHT020");
    EXPECT_EQ(dialog->Combo1->Text(), "IPC");
    EXPECT_EQ(dialog->Combo2->Text(), "Class");
    EXPECT_TRUE(dialog->optNewEntry->Value());
    EXPECT_EQ(lines(*dialog), (Lines{"[3]H04", "[2]G06"}));
    // Until a level is picked the list goes on showing the IPC lines of the kind before.
    dialog->Combo1->setListIndex(2);  // US Class: the list waits for a level
    EXPECT_EQ(dialog->Combo2->ListIndex(), -1);
    EXPECT_EQ(lines(*dialog), (Lines{"[3]H04", "[2]G06"}));
    // With a line ticked, the missing level is the one thing OK can complain about.
    tick(*dialog, {0});
    takeMessages();
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kLevelMessage});
    dialog->Combo2->setListIndex(0);
    // 370/351 and 370/400 both shorten to "370/"; the code 455 has no slash and becomes UnKnown.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]370/", "[1]UnKnown"}));
    dialog->Combo1->setListIndex(3);  // importance: no level, listed at once
    EXPECT_FALSE(dialog->Combo2->isEnabled());
    EXPECT_EQ(lines(*dialog), (Lines{"[2]A", "[1]AB"}));
    // The complaint is now about the codes: for a kind without levels the empty level box is no
    // obstacle.
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kCodeMessage});
    dialog->optNewPeriod->setValue(true);
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel_conditions FROM CHT020Sum"), (Rows{{"중요도코드", N, "Period", "A"}}));

    // The saved level is NULL here, and the dialog must take that as a kind without levels,
    // listing and ticking the codes without waiting for one.
    auto again = open<frmChart020Condition>(s, "CHT020");
    EXPECT_EQ(again->Combo1->Text(), "중요도코드");
    EXPECT_FALSE(again->Combo2->isEnabled());
    EXPECT_TRUE(again->optNewPeriod->Value());
    EXPECT_EQ(again->strChartType(), "B");
    EXPECT_EQ(ticked(*again), (Ticks{0}));
    again->cmdClose_Click();

    // A saved level the kind does not offer: no level and an empty list.
    db().execute("UPDATE CHT020Sum SET sel1 = 'IPC', sel2 = '대분류명', sel3 = 'Entry'");
    // Kind and level are saved separately, so they can disagree. The dialog opens all the same and
    // leaves the level to be picked.
    auto odd = open<frmChart020Condition>(s, "CHT020");
    EXPECT_EQ(odd->Combo2->ListIndex(), -1);
    EXPECT_TRUE(lines(*odd).empty());
}

// Each map table's previous table keeps only the map built last with that
// type, and only under its own subject: X's map never becomes Y's previous.
TEST_F(EntryMapsTest, PreviousMapIsOnlyTheSubjectsOwn) {
    const std::int32_t x = applicantSubject("X");
    const std::int32_t y = applicantSubject("Y");
    // A failed ASSERT leaves just this lambda, not the test, so the checks after a failed build
    // still run.
    const auto build = [&](std::int32_t s, int position) {
        auto dialog = open<frmChart019Condition>(s, "CHT019");
        untickAll(*dialog);
        tick(*dialog, {position});
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1);
    };
    // The positions are c, O'Neil, Odd and LG. X builds c and then O'Neil, which moves c to the
    // previous table. Y's first map, Odd, replaces X's O'Neil without keeping it and clears X's c
    // as well. Y's second map, LG, then makes Odd the previous one.
    build(x, 0);
    build(x, 1);
    EXPECT_EQ(rows("SELECT DISTINCT subject_id, val FROM CHT019AOld WHERE row = 0"), (Rows{{x, "c"}}));
    build(y, 2);
    EXPECT_EQ(count("SELECT count(*) FROM CHT019AOld"), 0);
    build(y, 3);
    EXPECT_EQ(rows("SELECT DISTINCT subject_id, val FROM CHT019AOld WHERE row = 0"), (Rows{{y, "Odd"}}));
    // These builds were all of the new-entry type, so the tables of map B must have stayed empty.
    EXPECT_EQ(count("SELECT count(*) FROM CHT019B"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM CHT019BOld"), 0);

    // A failure inside OK leaves every map table as it was.
    const auto tables = [&] {
        using velt::testsupport::describe;
        return describe(rows("SELECT * FROM CHT019Sum ORDER BY subject_id")) +
               describe(rows("SELECT * FROM CHT019AOld ORDER BY rowid")) +
               describe(rows("SELECT * FROM CHT019A ORDER BY rowid")) + describe(rows("SELECT * FROM ChartOwner"));
    };
    const std::string before = tables();
    auto dialog = open<frmChart019Condition>(y, "CHT019");
    tick(*dialog, {0});
    // The trigger stops the build at the first row of the new map, so anything written before that
    // point has to be taken back. It is created after the dialog is open, which leaves the opening
    // undisturbed.
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON CHT019A BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    takeMessages();
    dialog->cmdOk_Click();
    // The result is -1 as after Close, but the dialog stays open with one message, so the user can
    // try again.
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(takeMessages().size(), 1u);
}

// Through the dispatcher: 1 and the condition text of each chart ("없음"
// for the new applicants), the map type of the entry maps, "B" also after
// Close.
TEST_F(EntryMapsTest, DispatcherReturnsConditionTextsAndMapTypes) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = countrySubject("디스패처");
    // The patents of the countries name no applicant and no IPC code. This one makes O'Neil the
    // sole applicant and H04 the sole class, so the first line of those lists is known.
    addPatent(s, s, "D-1", {{"assignees", "O'Neil"}, {"appl_date", "2002-02-02"}, {"ipc", "H04L-012/00"}});
    // msg1 is the map type the dispatcher hands back, empty for the charts that have no types. The
    // last case closes the dialog after switching to period.
    struct Case {
        const char* chartId;
        bool period;
        bool ok;
        const char* condition;
        const char* msg1;
    } cases[] = {
        {"CHT013", false, true, "O'Neil", ""},  {"CHT021", false, true, "O'Neil", ""},
        {"CHT015", false, true, "없음", ""},    {"CHT017", true, true, "KR", "B"},
        {"CHT019", false, true, "O'Neil", "A"}, {"CHT020", true, true, "H04", "B"},
        {"CHT019", true, false, "", "B"},
    };
    for (const Case& c : cases) {
        // The dispatcher does not return until its dialog is finished, so the answers are scripted
        // before the call.
        m_script.onModalShow([&](velt::forms::Form& form) {
            // The cast to a reference throws if another kind of form comes up, so a wrong dialog
            // cannot pass unnoticed.
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            if (c.period) {
                // The option belongs to the three entry-map dialogs and not to their common base,
                // so each is tried; at most one cast succeeds.
                if (auto* d = dynamic_cast<frmChart017Condition*>(&dialog)) d->optNewPeriod->setValue(true);
                if (auto* d = dynamic_cast<frmChart019Condition*>(&dialog)) d->optNewPeriod->setValue(true);
                if (auto* d = dynamic_cast<frmChart020Condition*>(&dialog)) d->optNewPeriod->setValue(true);
            }
            // The list pointer can be null; such a dialog is confirmed without a choice.
            if (dialog.lst1Item) dialog.lst1Item->setSelected(0, true);
            if (c.ok)
                dialog.cmdOk_Click();
            else
                dialog.cmdClose_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), c.ok ? 1 : -1) << c.chartId;
        if (c.ok) {
            EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
        }
        // This is checked after Close too, where the type must come back although nothing was
        // built.
        EXPECT_EQ(texts.msg1, c.msg1) << c.chartId;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The entry-map dialogs as the forms lay them out; the pictures are kept
// for a person to look at.
TEST_F(EntryMapsTest, DialogsAreLaidOutAsTheFormsSay) {
    // The forms are laid out in twips and Qt gives pixels, at 15 twips to the pixel. The expected
    // numbers are multiples of 15, so nothing is lost by rounding: 2175 is 145 pixels. Positions
    // count from the parent widget.
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    {
        auto dialog = open<frmChart017Condition>(countrySubject("반도체 메모리 국가"), "CHT017");
        EXPECT_EQ(rect(dialog->Frame1), (std::vector<int>{240, 720, 2175, 1215}));
        EXPECT_EQ(rect(dialog->optPriorityNation), (std::vector<int>{120, 600, 1815, 375}));
        EXPECT_EQ(rect(dialog->Frame3), (std::vector<int>{2520, 720, 2415, 2625}));
        EXPECT_EQ(rect(dialog->chk1Item), (std::vector<int>{120, 2160, 735, 375}));
        // The position 120, 2160 above has its meaning inside Frame3 alone, so the parent is
        // checked with it.
        EXPECT_EQ(dialog->chk1Item->parentWidget(), dialog->Frame3);
        EXPECT_EQ(dialog->Frame2->Caption(), "국가종류");
        EXPECT_EQ(dialog->optNewEntry->Caption(), "신규진입맵");
        velt::testsupport::savePicture(dialog->grab().toImage(), "velt-frmChart017Condition");
    }
    {
        auto dialog = open<frmChart019Condition>(applicantSubject("반도체 메모리 출원인"), "CHT019");
        EXPECT_EQ(rect(dialog->lst1Item), (std::vector<int>{120, 240, 3900, 2790}));
        EXPECT_EQ(rect(dialog->cbo1Item), (std::vector<int>{2775, 3180, 855, 300}));
        // Height and Width of a dialog are in twips already and need no conversion.
        EXPECT_EQ(dialog->Height(), 5880);
        velt::testsupport::savePicture(dialog->grab().toImage(), "velt-frmChart019Condition");
    }
    {
        auto dialog = open<frmChart020Condition>(codeSubject("반도체 메모리 기술"), "CHT020");
        EXPECT_EQ(rect(dialog->Frame1), (std::vector<int>{360, 720, 2895, 1455}));
        EXPECT_EQ(rect(dialog->Frame3), (std::vector<int>{360, 2280, 2895, 1815}));
        EXPECT_EQ(rect(dialog->Combo1), (std::vector<int>{1320, 390, 1455, 300}));
        EXPECT_EQ(rect(dialog->Frame2), (std::vector<int>{3360, 720, 3255, 3375}));
        // 3840 is more than the width of Frame2, 3255, so this is no position inside that frame,
        // unlike the check box of the nation dialog.
        EXPECT_EQ(rect(dialog->chk1Item), (std::vector<int>{3840, 3720, 735, 255}));
        EXPECT_EQ(dialog->Frame3->Caption(), "기술");
        EXPECT_EQ(dialog->Width(), 6870);
        velt::testsupport::savePicture(dialog->grab().toImage(), "velt-frmChart020Condition");
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
