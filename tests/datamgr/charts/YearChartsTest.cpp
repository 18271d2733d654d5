// The year charts: the applicant-by-year matrices CHT013 and CHT021 and the
// new applicants per year CHT015, through their dialogs (the year range,
// the list, the messages, restoring, OK and its failure path) and their
// builders without a form.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/NameYears.h"
#include "datamgr/charts/MakeChart015.h"
#include "datamgr/charts/YearKinds.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/charts/frmChart015Condition.h"
#include "datamgr/charts/frmChart021Condition.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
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

const std::string kChooseStartYear = "시작년도을(를) 선택해 주십시요\n";
const std::string kChooseRange = "년도범위을(를) 선택해 주십시요\n";
const std::string kReversed = "종료년도는 시작년도보다 커야 합니다\n";
const std::string kChooseApplicant = "분석하고자 하는 출원인을(를) 선택해 주십시요\n";

class YearChartsTest : public ConditionDialogTest {
protected:
    // A patent with its applicants and dates (an empty date is NULL).
    void addDated(std::int32_t s, std::int32_t root, const std::string& applNum, const std::vector<std::string>& names,
                  const std::string& applDate, const Fields& more = {}, int filterFlag = 1) {
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i) list += (i ? "|" : "") + names[i];
        Fields fields = {{"assignees", names.empty() ? N : Variant(list)},
                         {"appl_date", applDate.empty() ? N : Variant(applDate)},
                         {"filter_flag", filterFlag}};
        fields.insert(fields.end(), more.begin(), more.end());
        addPatent(s, root, applNum, fields);
    }

    // The small subject: application years 2001-2004 and none; an applicant
    // with an apostrophe; the pairs a -> b and b -> c (stored in this order)
    // unify a, b and c into c, and patent Y-3 carries two variants of c;
    // a patent out of the filter and two dates that are no year.
    //   within 2001-2004:  c    2001 1, 2003 2, 2004 1  (4)
    //                      O'Neil 2001 1, 2002 1        (2; a third without year)
    //                      LG   2001 1                  (1)
    std::int32_t smallSubject(const std::string& name = "연도 예") {
        const std::int32_t s = addSubject(name);
        addDated(s, s, name + "-1", {"O'Neil", "a"}, "2001-03-01", {{"public_date", "2005-01-01"}});
        addDated(s, s, name + "-2", {"O'Neil"}, "2002-05-01");
        addDated(s, s, name + "-3", {"b", "c"}, "2003-01-01");
        addDated(s, s, name + "-4", {"c"}, "2004-12-31");
        addDated(s, s, name + "-5", {"O'Neil"}, "");
        addDated(s, s, name + "-6", {"LG"}, "2001-07-07");
        addDated(s, s, name + "-7", {"c"}, "2003-01-01", {}, 0);
        addDated(s, s, name + "-8", {"Odd"}, "2500-01-01");
        addDated(s, s, name + "-9", {"Odd"}, "19X1-01-01");
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'b', 'a'), (?, 'c', 'b')",
                     {s, s});
        return s;
    }

    static std::vector<std::string> entries(const velt::forms::ComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->ListCount(); ++i) out.push_back(box->List(i));
        return out;
    }
    static void untickAll(ChartDialogFrame& dialog) {
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, false);
    }
    // Chooses the entry of a box by its text, as a click on it does (also
    // when it is the entry chosen already).
    static void choose(velt::forms::ComboBox* box, const std::string& text) {
        for (int i = 0; i < box->ListCount(); ++i) {
            if (box->List(i) == text) {
                if (box->ListIndex() == i)
                    emit box->Click();
                else
                    box->setListIndex(i);
                return;
            }
        }
        FAIL() << "no entry " << text;
    }
    static std::string cells(const std::string& table) {
        return "SELECT row, col, val FROM " + table + " ORDER BY row, col";
    }
};

TEST(YearKindsTest, OnlyFourDigitYearsFrom1800To2199AreYears) {
    struct Case {
        const char* text;
        bool year;
    } cases[] = {{"1800", true}, {"2199", true}, {"2004", true}, {"1799", false}, {"2200", false},
                 {"19X1", false}, {"200", false}, {"20041", false}, {"", false}, {" 200", false}};
    for (const Case& c : cases) EXPECT_EQ(isYear(c.text), c.year) << c.text;
}

// Opening: the working tables, the full range of application years (no
// year outside 1800-2199), the list of unified names by count, the
// captions, the progress bar gone.
TEST_F(YearChartsTest, OpeningShowsTheFullRangeAndTheUnifiedApplicants) {
    const std::int32_t s = smallSubject();
    auto dialog = open<frmChart013Condition>(s, "CHT013");
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 연도 예");
    EXPECT_EQ(entries(dialog->years->Combo1), (Lines{"출원년도", "공개년도", "공고년도", "등록년도"}));
    EXPECT_EQ(dialog->years->Combo1->Text(), "출원년도");
    EXPECT_EQ(entries(dialog->years->Combo2), (Lines{"2001", "2002", "2003", "2004"}));
    EXPECT_EQ(entries(dialog->years->Combo3), (Lines{"2004", "2003", "2002", "2001"}));
    EXPECT_EQ(dialog->years->Combo2->Text(), "2001");
    EXPECT_EQ(dialog->years->Combo3->Text(), "2004");
    EXPECT_EQ(lines(*dialog), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
    EXPECT_EQ(dialog->years->Frame3->Caption(), "년도");
    EXPECT_EQ(dialog->years->Label2->Caption(), "년도종류");
    EXPECT_EQ(dialog->years->Label3->Caption(), "년도범위");
    EXPECT_EQ(dialog->years->Label4->Caption(), "~");
    EXPECT_EQ(dialog->Frame2->Caption(), "상위/임의지정");
    EXPECT_EQ(dialog->cbo1Item->ListCount(), 5);
    EXPECT_EQ(dialog->intLoading, 0);
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_GT(count("SELECT count(*) FROM ApplAssignee"), 0);
}

// Names equal but for case count as one and show as the subject's first
// patent spells it, whichever year or stored order the others have; a name
// of a patent out of the range counts nowhere, and its spelling is not shown.
TEST_F(YearChartsTest, NamesEqualButForCaseListedAsTheFirstPatentSpellsThem) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> patents;  // name, application date
        Lines list;
    } cases[] = {
        {{{"acme", "2003-01-01"}, {"ACME", "2001-01-01"}, {"Acme", "2002-01-01"}, {"LG", "2002-01-01"}},
         {"[3]acme", "[1]LG"}},
        {{{"ACME", "2001-01-01"}, {"acme", "2001-01-01"}, {"LG", "2001-01-01"}, {"lg", "2004-01-01"}},
         {"[2]ACME", "[2]LG"}},
        {{{"Acme", "1999-01-01"}, {"ACME", "2002-01-01"}, {"acme", "2001-01-01"}}, {"[2]ACME"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::int32_t s = addSubject("대소문자 " + std::to_string(n++));
        int k = 0;
        for (const auto& [name, date] : c.patents)
            addDated(s, s, "C" + std::to_string(n) + "-" + std::to_string(k++), {name}, date);
        auto dialog = open<frmChart013Condition>(s, "CHT013");
        choose(dialog->years->Combo2, "2001");
        choose(dialog->years->Combo3, dialog->years->Combo3->Text());  // the last year refills the list
        EXPECT_EQ(lines(*dialog), c.list);
    }
}

// The kind empties the year boxes and the list; a last year fills the list
// for the range after its checks; a first year alone changes nothing.
TEST_F(YearChartsTest, YearBoxesRefillAndCheckTheRange) {
    const std::int32_t s = smallSubject();
    auto dialog = open<frmChart013Condition>(s, "CHT013");
    YearRangePicker& y = *dialog->years;

    y.Combo1->setListIndex(1);  // 공개년도: only 2005
    EXPECT_EQ(entries(y.Combo2), (Lines{"2005"}));
    EXPECT_EQ(y.Combo2->ListIndex(), -1);
    EXPECT_EQ(y.Combo3->ListIndex(), -1);
    EXPECT_TRUE(lines(*dialog).empty());
    takeMessages();
    y.Combo3->setListIndex(0);  // no first year
    EXPECT_EQ(takeMessages(), Lines{kChooseStartYear});
    EXPECT_TRUE(lines(*dialog).empty());
    y.Combo2->setListIndex(0);
    choose(y.Combo3, "2005");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]c", "[1]O'Neil"}));

    y.Combo1->setListIndex(0);
    choose(y.Combo2, "2003");
    EXPECT_TRUE(lines(*dialog).empty());
    choose(y.Combo3, "2002");
    EXPECT_EQ(takeMessages(), Lines{kReversed});
    EXPECT_TRUE(lines(*dialog).empty());
    choose(y.Combo3, "2003");  // equal years pass
    EXPECT_EQ(lines(*dialog), (Lines{"[2]c"}));
    EXPECT_TRUE(takeMessages().empty());

    // A first year changed after the last choice: the list keeps the former
    // range, OK builds for the new one.
    tick(*dialog, {0});
    choose(y.Combo2, "2001");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]c"}));
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows(cells("CHT013")), (Rows{{0, 1, "2001"}, {0, 2, "2003"}, {1, 0, "c"}, {1, 1, "1"}, {1, 2, "2"}}));
}

// The Part's cells of both matrices, through the dialogs, per kind and range.
TEST_F(YearChartsTest, MatricesHoldTheCountsOfTheChosenApplicants) {
    struct Case {
        const char* name;
        bool everyYear;
        int kind;
        const char* first;
        const char* last;
        Ticks ticks;
        Rows cells;
    } cases[] = {
        {"CHT013 full range", false, 0, "2001", "2004", {0, 1},
         {{0, 1, "2001"}, {0, 2, "2002"}, {0, 3, "2003"}, {0, 4, "2004"},
          {1, 0, "c"}, {1, 1, "1"}, {1, 2, "0"}, {1, 3, "2"}, {1, 4, "1"},
          {2, 0, "O'Neil"}, {2, 1, "1"}, {2, 2, "1"}, {2, 3, "0"}, {2, 4, "0"}}},
        {"CHT021 full range", true, 0, "2001", "2004", {2},
         {{0, 1, "2001"}, {0, 2, "2002"}, {0, 3, "2003"}, {0, 4, "2004"},
          {1, 0, "LG"}, {1, 1, "1"}, {1, 2, "0"}, {1, 3, "0"}, {1, 4, "0"}}},
        {"CHT013 skips years without counts", false, 0, "2001", "2004", {2},
         {{0, 1, "2001"}, {1, 0, "LG"}, {1, 1, "1"}}},
        {"CHT013 one year", false, 0, "2003", "2003", {0},
         {{0, 1, "2003"}, {1, 0, "c"}, {1, 1, "2"}}},
        {"CHT021 by publication year", true, 1, "2005", "2005", {0, 1},
         {{0, 1, "2005"}, {1, 0, "c"}, {1, 1, "1"}, {2, 0, "O'Neil"}, {2, 1, "1"}}},
    };
    for (const Case& c : cases) {
        const std::int32_t s = smallSubject(c.name);
        std::unique_ptr<ChartDialogFrame> dialog;
        if (c.everyYear)
            dialog = open<frmChart021Condition>(s, "CHT021");
        else
            dialog = open<frmChart013Condition>(s, "CHT013");
        if (c.kind != 0) dialog->years->Combo1->setListIndex(c.kind);
        choose(dialog->years->Combo2, c.first);
        choose(dialog->years->Combo3, c.last);
        for (int i : c.ticks) dialog->lst1Item->setSelected(i, true);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.name;
        const std::string chart = c.everyYear ? "CHT021" : "CHT013";
        EXPECT_EQ(rows(cells(chart)), c.cells) << c.name << "\n" << velt::testsupport::describe(rows(cells(chart)));
        const Row saved = rows("SELECT sel1, sel2, sel3 FROM " + chart + "Sum WHERE subject_id = ?", {s}).at(0);
        EXPECT_EQ(saved, (Row{dialog->years->Combo1->Text(), c.first, c.last})) << c.name;
    }
}

// The builders: a range with no count for the chosen names writes only the
// row heads in CHT013 and zero columns in CHT021; a kind that is none of
// the four saves the conditions and leaves the chart empty; bad ranges and
// an empty choice are refused with nothing written.
TEST_F(YearChartsTest, BuildersOnTheirEdges) {
    const std::int32_t s = smallSubject();
    auto dialog = open<frmChart013Condition>(s, "CHT013");  // rebuilds and loads TempTb
    ChartChoice lg;
    lg.add("LG", "LG", "1");
    storeNameYearMatrix("CHT013", s, {"출원년도", "2002", "2003"}, lg, false);
    EXPECT_EQ(rows(cells("CHT013")), (Rows{{1, 0, "LG"}}));
    storeNameYearMatrix("CHT021", s, {"출원년도", "2002", "2003"}, lg, true);
    EXPECT_EQ(rows(cells("CHT021")), (Rows{{0, 1, "2002"}, {0, 2, "2003"}, {1, 0, "LG"}, {1, 1, "0"}, {1, 2, "0"}}));

    storeNameYearMatrix("CHT013", s, {"아무년도", "2001", "2004"}, lg, false);
    EXPECT_EQ(count("SELECT count(*) FROM CHT013"), 0);
    EXPECT_EQ(value("SELECT sel1 FROM CHT013Sum WHERE subject_id = ?", {s}), Variant("아무년도"));

    const std::string before = dumpDatabase();
    for (const YearRange& bad : {YearRange{"출원년도", "2004", "2001"}, YearRange{"출원년도", "", "2001"},
                                 YearRange{"출원년도", "1700", "2001"}})
        EXPECT_THROW(storeNameYearMatrix("CHT021", s, bad, lg, true), std::invalid_argument) << bad.first;
    EXPECT_THROW(storeNameYearMatrix("CHT013", s, {"출원년도", "2001", "2004"}, ChartChoice{}, false),
                 std::invalid_argument);
    EXPECT_EQ(dumpDatabase(), before);
}

// The messages of OK: no year range, a reversed range, no applicant; the
// dialog stays open and nothing is written.
TEST_F(YearChartsTest, OkRefusesAnIncompleteChoice) {
    const std::int32_t s = smallSubject();
    const std::int32_t empty = addSubject("빈 주제");
    addDated(empty, empty, "E-1", {"A"}, "2001-01-01", {}, 0);
    struct Case {
        const char* name;
        std::int32_t subject;
        std::function<void(ChartDialogFrame&)> before;
        std::string message;
    } cases[] = {
        {"no filtered patent", empty, nullptr, kChooseRange},
        {"kind changed", s, [](ChartDialogFrame& d) { d.years->Combo1->setListIndex(3); }, kChooseRange},
        {"reversed", s,
         [](ChartDialogFrame& d) {
             d.intLoading = 1;  // no refilling: reach OK with the range reversed
             choose(d.years->Combo2, "2004");
             choose(d.years->Combo3, "2001");
             d.intLoading = 0;
             tick(d, {0});
         },
         kReversed},
        {"nothing ticked", s, nullptr, kChooseApplicant},
    };
    for (const Case& c : cases) {
        for (const char* chart : {"CHT013", "CHT021", "CHT015"}) {
            if (std::string(chart) == "CHT015" && c.message == kChooseApplicant) continue;
            std::unique_ptr<ChartDialogFrame> dialog;
            if (std::string(chart) == "CHT013") dialog = open<frmChart013Condition>(c.subject, chart);
            if (std::string(chart) == "CHT021") dialog = open<frmChart021Condition>(c.subject, chart);
            if (std::string(chart) == "CHT015") dialog = open<frmChart015Condition>(c.subject, chart);
            if (c.before && (dialog->lst1Item || c.message != kReversed)) c.before(*dialog);
            if (!dialog->lst1Item && c.message == kReversed) {
                dialog->years->Combo2->setListIndex(dialog->years->Combo2->ListCount() - 1);
                dialog->years->Combo3->setListIndex(dialog->years->Combo3->ListCount() - 1);
            }
            const std::string before = dumpDatabase();
            takeMessages();
            dialog->cmdOk_Click();
            EXPECT_EQ(takeMessages(), Lines{c.message}) << c.name << " " << chart;
            EXPECT_TRUE(dialog->Loaded()) << c.name << " " << chart;
            EXPECT_EQ(gintChartResult, -1) << c.name << " " << chart;
            EXPECT_EQ(dumpDatabase(), before) << c.name << " " << chart;
        }
    }
}

// Reopening restores the kind, the range and the ticks; a saved year the
// data no longer reaches leaves its box without a choice and the list
// empty, and OK asks for the range.
TEST_F(YearChartsTest, ReopeningRestoresKindRangeAndTicks) {
    const std::int32_t s = smallSubject();
    auto first = open<frmChart021Condition>(s, "CHT021");
    choose(first->years->Combo2, "2002");
    choose(first->years->Combo3, "2004");
    ASSERT_EQ(lines(*first), (Lines{"[3]c", "[1]O'Neil"}));
    tick(*first, {0, 1});
    first->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel_conditions FROM CHT021Sum"),
              (Rows{{"출원년도", "2002", "2004", "c|O'Neil"}}));

    auto again = open<frmChart021Condition>(s, "CHT021");
    EXPECT_EQ(again->years->Combo2->Text(), "2002");
    EXPECT_EQ(again->years->Combo3->Text(), "2004");
    EXPECT_EQ(lines(*again), (Lines{"[3]c", "[1]O'Neil"}));
    EXPECT_EQ(ticked(*again), (Ticks{0, 1}));
    again->cmdClose_Click();

    // Publication year 2005 saved; the data's 2005 goes away.
    db().execute("UPDATE CHT021Sum SET sel1 = '공개년도', sel2 = '2005', sel3 = '2005'");
    auto lost = open<frmChart021Condition>(s, "CHT021");
    EXPECT_EQ(lost->years->Combo1->Text(), "공개년도");
    EXPECT_EQ(lost->years->Combo2->Text(), "2005");
    EXPECT_EQ(lines(*lost), (Lines{"[1]c", "[1]O'Neil"}));
    lost->cmdClose_Click();
    db().execute("UPDATE ApplMain SET public_date = '2006-01-01'");
    auto gone = open<frmChart021Condition>(s, "CHT021");
    EXPECT_EQ(gone->years->Combo2->ListIndex(), -1);
    EXPECT_TRUE(lines(*gone).empty());
    takeMessages();
    gone->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kChooseRange});

    // A kind the list does not know is read as the application year.
    db().execute("UPDATE CHT021Sum SET sel1 = '무엇', sel2 = '2001', sel3 = '2001'");
    auto other = open<frmChart021Condition>(s, "CHT021");
    EXPECT_EQ(other->years->Combo1->Text(), "출원년도");
    EXPECT_EQ(lines(*other), (Lines{"[1]c", "[1]LG", "[1]O'Neil"}));
}

// The new applicants per year: the Part's two examples, unification, the
// first year's applicants all new, a year without patents, the kind.
TEST_F(YearChartsTest, NewApplicantsPerYear) {
    const std::int32_t s = addSubject("신규");
    addDated(s, s, "N-1", {"A"}, "2001-01-01", {{"reg_date", "2003-01-01"}});
    addDated(s, s, "N-2", {"A"}, "2003-01-01");
    addDated(s, s, "N-3", {"B", "a2"}, "2003-06-01", {{"reg_date", "2004-01-01"}});
    addDated(s, s, "N-4", {"C"}, "2005-06-01", {}, 0);
    db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'A', 'a2')", {s});
    struct Case {
        const char* kind;
        const char* first;
        const char* last;
        Rows cells;
    } cases[] = {
        {"출원년도", "2001", "2003", {{0, 0, "2001"}, {0, 1, "2002"}, {0, 2, "2003"}, {1, 0, "1"}, {1, 1, "0"}, {1, 2, "1"}}},
        {"출원년도", "2002", "2003", {{0, 0, "2002"}, {0, 1, "2003"}, {1, 0, "0"}, {1, 1, "2"}}},
        {"출원년도", "2003", "2003", {{0, 0, "2003"}, {1, 0, "2"}}},
        // A (2003) is not new in 2004 under its variant a2; B is.
        {"등록년도", "2003", "2004", {{0, 0, "2003"}, {0, 1, "2004"}, {1, 0, "1"}, {1, 1, "1"}}},
    };
    for (const Case& c : cases) {
        auto dialog = open<frmChart015Condition>(s, "CHT015");
        EXPECT_EQ(dialog->lst1Item, nullptr);
        if (std::string(c.kind) != "출원년도") choose(dialog->years->Combo1, c.kind);
        choose(dialog->years->Combo2, c.first);
        choose(dialog->years->Combo3, c.last);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.first;
        EXPECT_EQ(rows(cells("CHT015")), c.cells) << c.kind << " " << c.first << "-" << c.last;
        EXPECT_EQ(rows("SELECT sel1, sel2, sel3, sel_conditions FROM CHT015Sum"), (Rows{{c.kind, c.first, c.last, N}}));
        EXPECT_EQ(currentProgressBar(), nullptr);
    }
    // A kind typed into the box that is none of the four: OK reports 1 and
    // the chart stays empty.
    auto typed = open<frmChart015Condition>(s, "CHT015");
    typed->years->Combo1->setText("아무년도");
    typed->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(count("SELECT count(*) FROM CHT015"), 0);
}

// A failure inside OK leaves the conditions, the previous chart and the
// current table as they were; building for X, then Y never shows X's
// chart as Y's previous one.
TEST_F(YearChartsTest, FailedOkChangesNothingAndSubjectsKeepTheirOwnPreviousChart) {
    const std::int32_t x = smallSubject("X");
    const std::int32_t y = smallSubject("Y");
    for (const char* chart : {"CHT013", "CHT021", "CHT015"}) {
        const auto openChart = [&](std::int32_t s) -> std::unique_ptr<ChartDialogFrame> {
            if (std::string(chart) == "CHT013") return open<frmChart013Condition>(s, chart);
            if (std::string(chart) == "CHT021") return open<frmChart021Condition>(s, chart);
            return open<frmChart015Condition>(s, chart);
        };
        const auto build = [&](std::int32_t s, int position) {
            auto dialog = openChart(s);
            if (dialog->lst1Item) {
                untickAll(*dialog);
                tick(*dialog, {position});
            }
            dialog->cmdOk_Click();
            ASSERT_EQ(gintChartResult, 1) << chart;
        };
        build(x, 0);
        build(y, 1);
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(chart) + "Old WHERE subject_id = ?", {y}), 0) << chart;

        const std::string tables = std::string("SELECT * FROM ") + chart + "Sum ORDER BY subject_id";
        const auto snapshot = [&] {
            using velt::testsupport::describe;
            return describe(rows(tables)) + describe(rows(std::string("SELECT * FROM ") + chart + "Old ORDER BY rowid")) +
                   describe(rows(std::string("SELECT * FROM ") + chart + " ORDER BY rowid")) +
                   describe(rows("SELECT * FROM ChartOwner"));
        };
        const std::string before = snapshot();
        auto dialog = openChart(y);
        if (dialog->lst1Item) tick(*dialog, {0});
        db().execute(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + chart +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << chart;
        EXPECT_TRUE(dialog->Loaded()) << chart;
        EXPECT_EQ(currentProgressBar(), nullptr) << chart;
        EXPECT_EQ(snapshot(), before) << chart;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << chart;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
    }
}

// The dialogs as the forms lay them out; the pictures are kept for a
// person to look at.
TEST_F(YearChartsTest, DialogsAreLaidOutAsTheFormsSay) {
    const std::int32_t s = smallSubject("반도체 메모리 출원인");
    // Twips to the nearest pixel.
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    const auto pixels = [](std::vector<int> twips) {
        for (int& t : twips) t = (t + 7) / 15 * 15;
        return twips;
    };
    {
        auto dialog = open<frmChart013Condition>(s, "CHT013");
        tick(*dialog, {0});
        struct Place {
            const char* name;
            QWidget* widget;
            std::vector<int> twips;
        } places[] = {
            {"TabStrip1", dialog->TabStrip1, {120, 240, 3855, 5295}},
            {"Frame3", dialog->years->Frame3, {360, 720, 3375, 1095}},
            {"Label2", dialog->years->Label2, {120, 315, 975, 255}},
            {"Combo1", dialog->years->Combo1, {1200, 240, 1935, 300}},
            {"Label3", dialog->years->Label3, {120, 705, 855, 255}},
            {"Combo2", dialog->years->Combo2, {1200, 660, 735, 300}},
            {"Label4", dialog->years->Label4, {2080, 750, 255, 135}},
            {"Combo3", dialog->years->Combo3, {2400, 660, 735, 300}},
            {"Frame2", dialog->Frame2, {360, 1920, 3375, 3495}},
            {"lst1Item", dialog->lst1Item, {120, 240, 3135, 2790}},
            {"Label1", dialog->Label1, {1560, 3165, 495, 255}},
            {"cbo1Item", dialog->cbo1Item, {2040, 3120, 855, 300}},
            {"chk1Item", dialog->chk1Item, {960, 5040, 735, 255}},
            {"cmdOk", dialog->cmdOk, {720, 5640, 1575, 375}},
            {"cmdClose", dialog->cmdClose, {2400, 5640, 1575, 375}},
        };
        for (const Place& p : places) EXPECT_EQ(rect(p.widget), pixels(p.twips)) << p.name;
        EXPECT_EQ(dialog->Width(), 4065);
        EXPECT_EQ(dialog->Height(), 6135);
        velt::testsupport::savePicture(dialog->grab().toImage(), "velt-frmChart013Condition");
    }
    {
        auto dialog = open<frmChart015Condition>(s, "CHT015");
        EXPECT_EQ(rect(dialog->years->Label4), pixels({2040, 720, 255, 135}));
        EXPECT_EQ(rect(dialog->cmdOk), (std::vector<int>{720, 2160, 1575, 375}));
        EXPECT_EQ(dialog->Height(), 2625);
        velt::testsupport::savePicture(dialog->grab().toImage(), "velt-frmChart015Condition");
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
