// The charts of counts per year: patents per year (CHT010), the year-by-
// country and year-by-inventor matrices (CHT011, CHT012) and the new
// inventors per year (CHT016), through their dialogs and builders.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"

#include "datamgr/charts/frmChart010Condition.h"
#include "datamgr/charts/frmChart011Condition.h"
#include "datamgr/charts/frmChart012Condition.h"
#include "datamgr/charts/frmChart016Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OptionButton.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

// takeMessages() returns whole texts, so the trailing line feed is part of what the tests compare;
// a constant without it would match nothing.
const std::string kChooseRange = "년도범위을(를) 선택해 주십시요\n";
const std::string kReversed = "종료년도는 시작년도보다 커야 합니다\n";
const std::string kChooseInventor = "분석하고자 하는 발명인을(를) 선택해 주십시요\n";
const std::string kChooseCountry = "분석하고자 하는 국가를 선택해 주십시요\n";

// Holds the shared subject of these tests and small helpers to work the dialog boxes. The expected
// counts further down are worked out from the rows that yearSubject inserts, so a patent added or
// changed there shifts the numbers of several tests at once.
class YearCountsTest : public ConditionDialogTest {
protected:
    // Patents inserted with their years out of order: application years
    // 1999 (1), 1996 (3), 1998 (5), one without a date, one out of the
    // filter; inventors Kim, Lee (1996), Kim, Park (1997), Lee, Choi (1999),
    // "kim2" unified into Kim; countries and priorities for the country
    // matrix.
    std::int32_t yearSubject(const std::string& name = "연도 수") {
        // Empties Country first, so that exactly the three rows inserted next name the countries,
        // whatever the table held before. Labels such as "KR(대한민국)" in the country tests depend on
        // them.
        const std::int32_t s = addSubject(name);
        db().execute("DELETE FROM Country");
        db().execute(
            "INSERT INTO Country (country_code, country_name) SELECT * FROM (SELECT 'KR', '대한민국' UNION ALL "
            "SELECT 'US', '미국' UNION ALL SELECT 'ZZ', 'UnKnown') WHERE NOT EXISTS (SELECT 1 FROM Country)");
        // Runs through the add calls and gives each patent its own application number, such as "연도
        // 수-1" and "연도 수-2".
        int n = 0;
        // A null date or inventor list is stored as NULL; the country has no such check and must
        // be given.
        const auto add = [&](const char* date, const char* inventors, const char* country, const Variant& priority,
                             int filter = 1) {
            addPatent(s, s, name + "-" + std::to_string(++n),
                      {{"appl_date", date ? Variant(date) : N},
                       {"inventors", inventors ? Variant(inventors) : N},
                       {"appl_country", country},
                       {"priority_nums", priority},
                       {"filter_flag", filter}});
        };
        // The one patent with priorities. Its list holds KR twice and US once, which gives the 2
        // and the 1 of the country matrix by priority, both in 1999.
        add("1999-01-01", "Lee|Choi", "US", Variant("KR1998001|KR1998002|US1998003"));
        // Three patents of 1996, but inventors on the first alone: the year counts 3 patents, yet
        // one each for Kim and Lee.
        for (int i = 0; i < 3; ++i) add("1996-05-05", i == 0 ? "Kim|Lee" : nullptr, "KR", N);
        // Four KR and one ZZ in 1998, and none with inventors. So 1998 shows 5 patents per year, 4
        // and 1 by application country, and no column in the inventor matrix.
        for (int i = 0; i < 5; ++i) add("1998-02-02", nullptr, i < 4 ? "KR" : "ZZ", N);
        // With filter_flag 0 the two patents of 1997 must add nothing: 1997 still stands in the
        // year boxes, as a year between 1996 and 1999, but gets no column in CHT010.
        add("1997-03-03", nullptr, "KR", N, 0);
        add("1997-03-03", nullptr, "KR", N, 0);
        // Without an application date, this Kim and this KR count in no application year: Kim
        // stays at 1 and KR at 7 in the lists.
        add(nullptr, "Kim", "KR", N);
        // 1997 of the inventors, by registration year only.
        addPatent(s, s, name + "-reg", {{"reg_date", "1997-01-01"}, {"inventors", "kim2|Park"}, {"filter_flag", 1}});
        // ref_name is the name shown and real_name the variant folded into it, so "kim2" is listed
        // and counted as Kim.
        db().execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'Kim', 'kim2')", {s});
        return s;
    }

    // Emits Click itself when the entry is already the chosen one, so the box's handler runs in
    // that case too. FAIL() leaves just this helper: an unknown text marks the test as failed, but
    // its later lines still run.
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
    static std::vector<std::string> entries(const velt::forms::ComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->ListCount(); ++i) out.push_back(box->List(i));
        return out;
    }
    // Needs a dialog with a list: lst1Item is null in those without one, such as CHT010.
    static void untickAll(ChartDialogFrame& dialog) {
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, false);
    }
    // Row 0 holds the year heads. Sorting by row and col makes the comparison independent of the
    // order in which the builder inserts the cells.
    static std::string cells(const std::string& table) {
        return "SELECT row, col, val FROM " + table + " ORDER BY row, col";
    }
};

// Patents per year: a column per year of the range with patents, ascending.
TEST_F(YearCountsTest, PatentsPerYear) {
    const std::int32_t s = yearSubject();
    auto dialog = open<frmChart010Condition>(s, "CHT010");
    // 1997 is offered although its patents are out of the filter, because the boxes run without
    // gaps from the first year to the last.
    EXPECT_EQ(entries(dialog->years->Combo2), (Lines{"1996", "1997", "1998", "1999"}));
    EXPECT_EQ(dialog->years->Combo3->Text(), "1999");
    EXPECT_EQ(dialog->lst1Item, nullptr);
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // 1997 lies in the range but has no counted patent, so 1998 moves up to column 1; CHT010
    // writes no zero columns.
    EXPECT_EQ(rows(cells("CHT010")),
              (Rows{{0, 0, "1996"}, {0, 1, "1998"}, {0, 2, "1999"}, {1, 0, "3"}, {1, 1, "5"}, {1, 2, "1"}}));
    EXPECT_EQ(rows("SELECT sel1, sel2, sel3 FROM CHT010Sum"), (Rows{{"출원년도", "1996", "1999"}}));

    // A second OK for the same subject moves the chart built above into CHT010Old, where its first
    // column, 1996 with 3, is looked up below.
    auto again = open<frmChart010Condition>(s, "CHT010");
    choose(again->years->Combo2, "1998");
    choose(again->years->Combo3, "1998");
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows(cells("CHT010")), (Rows{{0, 0, "1998"}, {1, 0, "5"}}));
    EXPECT_EQ(rows("SELECT subject_id, row, col, val FROM CHT010Old WHERE col = 0 ORDER BY row"),
              (Rows{{s, 0, 0, "1996"}, {s, 1, 0, "3"}}));

    // A saved year that no longer occurs leaves its box empty; OK asks for
    // the range and writes nothing.
    db().execute("UPDATE CHT010Sum SET sel2 = '1990'");
    // The saved last year is still the 1998 of the second OK, so one box is restored while the
    // other stays without a choice.
    auto gone = open<frmChart010Condition>(s, "CHT010");
    EXPECT_EQ(gone->years->Combo2->ListIndex(), -1);
    EXPECT_EQ(gone->years->Combo3->Text(), "1998");
    const std::string before = dumpDatabase();
    takeMessages();
    gone->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kChooseRange});
    EXPECT_EQ(dumpDatabase(), before);

    // A kind typed into the box that is none of the four: conditions saved,
    // the chart empty.
    db().execute("UPDATE CHT010Sum SET sel2 = '1998'");
    // The saved range is valid again, so the unknown kind is the one thing out of the ordinary
    // when OK runs.
    auto typed = open<frmChart010Condition>(s, "CHT010");
    typed->years->Combo1->setText("아무년도");
    typed->cmdOk_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(count("SELECT count(*) FROM CHT010"), 0);
    EXPECT_EQ(value("SELECT sel1 FROM CHT010Sum"), Variant("아무년도"));
}

// The year boxes list every year between the first and the last: patents of
// 1994, 1997 and 1999.
TEST_F(YearCountsTest, YearBoxesListEveryYearBetween) {
    // The dates go in unsorted, and 1995, 1996 and 1998 have no patent, so neither the order nor
    // the gaps of the boxes can come from the stored rows.
    const std::int32_t s = addSubject("연도 상자");
    for (const char* date : {"1997-01-01", "1994-01-01", "1999-01-01"})
        addPatent(s, s, std::string("Y-") + date, {{"appl_date", date}});
    auto dialog = open<frmChart010Condition>(s, "CHT010");
    EXPECT_EQ(entries(dialog->years->Combo2), (Lines{"1994", "1995", "1996", "1997", "1998", "1999"}));
    // The last-year box runs downwards, so its index 0 is the latest year and its last index the
    // earliest. The reversed range in ChecksAndFailuresOfEveryOk relies on this.
    EXPECT_EQ(entries(dialog->years->Combo3), (Lines{"1999", "1998", "1997", "1996", "1995", "1994"}));
    EXPECT_EQ(dialog->years->Combo2->Text(), "1994");
    EXPECT_EQ(dialog->years->Combo3->Text(), "1999");
}

// New inventors per year over two ranges (2,1,0,1 and 2,0,2), with a unified
// variant.
TEST_F(YearCountsTest, NewInventorsPerYear) {
    // An inventor is new in the first year of the chosen range that names him; years before the
    // range do not count. From 1996: Kim and Lee give 2, Park gives 1 (kim2 is Kim, already seen),
    // 1998 gives 0, Choi gives 1. From 1997: Kim and Park give 2, then 0, then Lee and Choi give
    // 2, as Lee's 1996 is outside. Unlike CHT010, a year without patents keeps its column with a
    // 0.
    const std::int32_t s = addSubject("신규 발명인");
    int n = 0;
    for (const auto& [date, names] : std::vector<std::pair<const char*, const char*>>{
             {"1999-01-01", "Lee|Choi"}, {"1996-01-01", "Kim|Lee"}, {"1997-01-01", "kim2|Park"}})
        addPatent(s, s, "I-" + std::to_string(++n), {{"appl_date", date}, {"inventors", names}});
    // A date that is no year counts nowhere and widens no range.
    addPatent(s, s, "I-x", {{"appl_date", "19X1-01-01"}, {"inventors", "Ghost"}});
    db().execute("INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'Kim', 'kim2')", {s});
    struct Case {
        const char* first;
        const char* last;
        Rows cells;
    } cases[] = {
        {"1996", "1999",
         {{0, 0, "1996"}, {0, 1, "1997"}, {0, 2, "1998"}, {0, 3, "1999"}, {1, 0, "2"}, {1, 1, "1"}, {1, 2, "0"},
          {1, 3, "1"}}},
        {"1997", "1999", {{0, 0, "1997"}, {0, 1, "1998"}, {0, 2, "1999"}, {1, 0, "2"}, {1, 1, "0"}, {1, 2, "2"}}},
    };
    for (const Case& c : cases) {
        auto dialog = open<frmChart016Condition>(s, "CHT016");
        EXPECT_EQ(entries(dialog->years->Combo2), (Lines{"1996", "1997", "1998", "1999"}));
        choose(dialog->years->Combo2, c.first);
        choose(dialog->years->Combo3, c.last);
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.first;
        EXPECT_EQ(rows(cells("CHT016")), c.cells) << c.first;
        EXPECT_EQ(currentProgressBar(), nullptr);
    }
    EXPECT_GT(count("SELECT count(*) FROM ApplInventor"), 0);
}

// The year-by-country matrix: one patent with the priorities KR, KR and US
// adds 2 to KR and 1 to US by priority; by application country it adds 1
// to its own country. "UnKnown" is an ordinary country.
TEST_F(YearCountsTest, YearByCountryMatrix) {
    const std::int32_t s = yearSubject();
    auto dialog = open<frmChart011Condition>(s, "CHT011");
    EXPECT_TRUE(dialog->optPriorityNation->Value());  // no saved row: priorities
    // Counts priorities and not patents: both entries come from the single patent of 1999.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]KR(대한민국)", "[1]US(미국)"}));
    tick(*dialog, {0, 1});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // No other patent has a priority, so 1999 is the only column. The row heads put the name
    // before the code, the reverse of the list's labels.
    EXPECT_EQ(rows(cells("CHT011")),
              (Rows{{0, 1, "1999"}, {1, 0, "대한민국(KR)"}, {1, 1, "2"}, {2, 0, "미국(US)"}, {2, 1, "1"}}));
    // The conditions keep the bare country codes, joined by "|", and not the labels of the list.
    EXPECT_EQ(rows("SELECT op_nation, sel_conditions FROM CHT011Sum"), (Rows{{"Priority", "KR|US"}}));

    auto nation = open<frmChart011Condition>(s, "CHT011");
    // Switching the kind of country refills the list at once, without a new choice of years.
    nation->optApplNation->setValue(true);
    // KR has 3 patents in 1996 and 4 in 1998, together 7. "UnKnown" is listed without its code,
    // unlike the other two.
    EXPECT_EQ(lines(*nation), (Lines{"[7]KR(대한민국)", "[1]UnKnown", "[1]US(미국)"}));
    // The ticks follow the saved countries KR and US and not their positions: US stood at 1 in the
    // priority list and stands at 2 here.
    EXPECT_EQ(ticked(*nation), (Ticks{0, 2}));
    tick(*nation, {1});
    nation->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Once a year has a count for one chosen country it gets a column, and the other rows are
    // filled with 0.
    EXPECT_EQ(rows(cells("CHT011")),
              (Rows{{0, 1, "1996"}, {0, 2, "1998"}, {0, 3, "1999"},
                    {1, 0, "대한민국(KR)"}, {1, 1, "3"}, {1, 2, "4"}, {1, 3, "0"},
                    {2, 0, "UnKnown"}, {2, 1, "0"}, {2, 2, "1"}, {2, 3, "0"},
                    {3, 0, "미국(US)"}, {3, 1, "0"}, {3, 2, "0"}, {3, 3, "1"}}));
    // The kind of country is restored also when the years are incomplete.
    db().execute("UPDATE CHT011Sum SET sel2 = NULL");
    auto again = open<frmChart011Condition>(s, "CHT011");
    EXPECT_TRUE(again->optApplNation->Value());
    untickAll(*again);
    takeMessages();
    again->cmdOk_Click();
    // The single message asks for a country and not for the range, so the year boxes hold a
    // complete range although the saved first year is NULL.
    EXPECT_EQ(takeMessages(), Lines{kChooseCountry});
}

// The year-by-inventor matrix: unified names, years of counts only,
// ascending; the inventor message.
TEST_F(YearCountsTest, YearByInventorMatrix) {
    const std::int32_t s = yearSubject();
    auto dialog = open<frmChart012Condition>(s, "CHT012");
    // Lee counts in 1996 and 1999. Kim gets 1 for 1996 alone, since his other two patents have no
    // application date.
    EXPECT_EQ(lines(*dialog), (Lines{"[2]Lee", "[1]Choi", "[1]Kim"}));
    takeMessages();
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), Lines{kChooseInventor});
    // 1997 is the sole registration year of the subject, from the "-reg" patent. Changing the kind
    // leaves both year boxes without a choice, which the next step needs.
    choose(dialog->years->Combo1, "등록년도");
    // A last year without a first year: asked for, the list stays empty.
    choose(dialog->years->Combo3, "1997");
    EXPECT_EQ(takeMessages(), Lines{"시작년도을(를) 선택해 주십시요\n"});
    EXPECT_TRUE(lines(*dialog).empty());
    // The first year goes before the last one, since it is the choice of the last year that checks
    // the range and fills the list.
    choose(dialog->years->Combo2, "1997");
    choose(dialog->years->Combo3, "1997");
    EXPECT_EQ(lines(*dialog), (Lines{"[1]Kim", "[1]Park"}));
    dialog->years->Combo1->setListIndex(0);
    choose(dialog->years->Combo2, "1998");
    choose(dialog->years->Combo3, "1996");
    EXPECT_EQ(takeMessages(), Lines{kReversed});
    EXPECT_TRUE(lines(*dialog).empty());
    // Index 0 is 1996, which repairs the range; the list stays empty until a last year is chosen
    // again.
    dialog->years->Combo2->setListIndex(0);
    choose(dialog->years->Combo3, "1999");
    EXPECT_EQ(lines(*dialog), (Lines{"[2]Lee", "[1]Choi", "[1]Kim"}));
    tick(*dialog, {0, 1});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    // Kim is not ticked and 1998 has no inventors, so the columns are 1996 and 1999. Choi has no
    // patent in 1996 and shows 0 there.
    EXPECT_EQ(rows(cells("CHT012")), (Rows{{0, 1, "1996"}, {0, 2, "1999"}, {1, 0, "Lee"}, {1, 1, "1"}, {1, 2, "1"},
                                           {2, 0, "Choi"}, {2, 1, "0"}, {2, 2, "1"}}));
    EXPECT_EQ(rows("SELECT sel_conditions FROM CHT012Sum"), (Rows{{"Lee|Choi"}}));
}

// The checks of OK write nothing; a failure forced inside OK leaves the
// conditions, the previous chart and the current table as they were.
TEST_F(YearCountsTest, ChecksAndFailuresOfEveryOk) {
    const std::int32_t s = yearSubject();
    // Each entry opens a fresh dialog as the common base type, so one loop can put the four charts
    // through the same steps.
    const std::function<std::unique_ptr<ChartDialogFrame>()> opens[] = {
        [&] { return open<frmChart010Condition>(s, "CHT010"); },
        [&] { return open<frmChart011Condition>(s, "CHT011"); },
        [&] { return open<frmChart012Condition>(s, "CHT012"); },
        [&] { return open<frmChart016Condition>(s, "CHT016"); },
    };
    for (const auto& openChart : opens) {
        {
            auto dialog = openChart();
            const std::string chart = dialog->chartTable();
            // While intLoading is set, the year boxes neither check the range nor refill the list.
            // Otherwise the reversed range would be reported on choosing the year and the list
            // would be empty before the tick below.
            dialog->intLoading = 1;  // reach OK with the range reversed
            // The last entry is 1999 in the ascending first-year box and 1996 in the descending
            // last-year box.
            dialog->years->Combo2->setListIndex(dialog->years->Combo2->ListCount() - 1);
            dialog->years->Combo3->setListIndex(dialog->years->Combo3->ListCount() - 1);
            dialog->intLoading = 0;
            if (dialog->lst1Item) tick(*dialog, {0});
            const std::string before = dumpDatabase();
            takeMessages();
            dialog->cmdOk_Click();
            EXPECT_EQ(takeMessages(), Lines{kReversed}) << chart;
            // No patent here has a date of this kind, so the boxes have no year to offer and OK
            // asks for the range.
            dialog->years->Combo1->setListIndex(2);  // no announcement years
            dialog->cmdOk_Click();
            EXPECT_EQ(takeMessages(), Lines{kChooseRange}) << chart;
            EXPECT_EQ(dumpDatabase(), before) << chart;
            EXPECT_TRUE(dialog->Loaded()) << chart;
        }
        // A successful OK comes first, so that saved conditions and a current chart exist which
        // the failing OK could damage.
        auto first = openChart();
        const std::string chart = first->chartTable();
        if (first->lst1Item) tick(*first, {0});
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << chart;
        // Covers the conditions, the previous chart, the current chart and its owner. The order by
        // rowid also shows rows that were deleted and written again in another order.
        const auto snapshot = [&] {
            using velt::testsupport::describe;
            return describe(rows("SELECT * FROM " + chart + "Sum")) +
                   describe(rows("SELECT * FROM " + chart + "Old ORDER BY rowid")) +
                   describe(rows("SELECT * FROM " + chart + " ORDER BY rowid")) +
                   describe(rows("SELECT * FROM ChartOwner"));
        };
        const std::string before = snapshot();
        auto dialog = openChart();
        // ABORT takes back just the refused INSERT and leaves an open transaction standing;
        // whatever OK wrote before it must be undone by OK itself for the snapshot to match.
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON " + chart +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << chart;
        EXPECT_TRUE(dialog->Loaded()) << chart;
        EXPECT_EQ(currentProgressBar(), nullptr) << chart;
        EXPECT_EQ(snapshot(), before) << chart;
        EXPECT_EQ(takeMessages().size(), 1u) << chart;
        // The trigger has the same name in each round, so the next CREATE TRIGGER would fail if
        // this one remained.
        db().execute("DROP TRIGGER refuse");
    }
}

// Through the dispatcher: 1 and the condition texts read right after OK.
TEST_F(YearCountsTest, DispatcherReturnsTheConditionTexts) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = yearSubject();
    struct Case {
        const char* chartId;
        const char* condition;
    } cases[] = {{"CHT010", "출원년도(1996~1999)"}, {"CHT011", "KR"}, {"CHT012", "Lee"}, {"CHT016", "없음"}};
    for (const Case& c : cases) {
        // The dispatcher shows the dialog modally and returns after it closes, so OK has to be
        // pressed from this handler. The cast to a reference throws if another kind of form is
        // shown.
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<ChartDialogFrame&>(form);
            if (dialog.lst1Item) dialog.lst1Item->setSelected(0, true);
            dialog.cmdOk_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = c.chartId;
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1) << c.chartId;
        EXPECT_EQ(texts.retMsg2, c.condition) << c.chartId;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The dialogs as the forms lay them out; the pictures are kept for a
// person to look at.
TEST_F(YearCountsTest, DialogsAreLaidOutAsTheFormsSay) {
    const std::int32_t s = yearSubject("반도체 메모리 연도");
    // Turns pixels back into twips at 15 to a pixel, so the expected places can be written in the
    // units of the forms.
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    const auto pixels = [](std::vector<int> twips) {
        // A widget sits on whole pixels, so the expected twips are rounded to the nearest multiple
        // of 15: 250 becomes 255 and 247 becomes 240.
        for (int& t : twips) t = (t + 7) / 15 * 15;
        return twips;
    };
    {
        auto dialog = open<frmChart011Condition>(s, "CHT011");
        // The frame with the kind of country takes the place at 720 where CHT010 has its year
        // frame; here the year frame starts 840 twips lower, at 1560, and the list is 210 twips
        // shorter than in CHT012.
        EXPECT_EQ(rect(dialog->Frame1), pixels({360, 720, 3375, 735}));
        EXPECT_EQ(rect(dialog->optPriorityNation), pixels({1800, 240, 1335, 375}));
        EXPECT_EQ(rect(dialog->years->Frame3), pixels({360, 1560, 3375, 1095}));
        EXPECT_EQ(rect(dialog->Frame2), pixels({360, 2760, 3375, 3495}));
        EXPECT_EQ(rect(dialog->lst1Item), pixels({120, 240, 3135, 2580}));
        EXPECT_EQ(rect(dialog->chk1Item), pixels({840, 5880, 735, 255}));
        EXPECT_EQ(rect(dialog->cmdClose), pixels({2400, 6480, 1575, 375}));
        EXPECT_EQ(dialog->Height(), 6945);
        velt::testsupport::renderForm(*dialog, "frmChart011Condition");
    }
    {
        auto dialog = open<frmChart016Condition>(s, "CHT016");
        EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 반도체 메모리 연도");
        velt::testsupport::renderForm(*dialog, "frmChart016Condition");
    }
    {
        auto dialog = open<frmChart010Condition>(s, "CHT010");
        EXPECT_EQ(rect(dialog->years->Frame3), pixels({360, 720, 3375, 1095}));
        EXPECT_EQ(rect(dialog->years->Label4), pixels({2040, 720, 255, 135}));
        // Without a list the dialog ends soon after the year frame, at 2625 against the 6135 of
        // CHT012.
        EXPECT_EQ(dialog->Height(), 2625);
        velt::testsupport::renderForm(*dialog, "frmChart010Condition");
    }
    {
        auto dialog = open<frmChart012Condition>(s, "CHT012");
        EXPECT_EQ(rect(dialog->lst1Item), pixels({120, 240, 3135, 2790}));
        EXPECT_EQ(dialog->Height(), 6135);
        velt::testsupport::renderForm(*dialog, "frmChart012Condition");
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
