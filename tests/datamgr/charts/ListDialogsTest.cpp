// The one-list condition dialogs: the country ranking (CHT001), the
// inventor ranking (CHT002), the inventor entry map (CHT018), the citation
// relation of one patent (CHT028) and the field-designation list (CHT045):
// their lists on example trees, the cells and conditions OK writes, the
// options kept per opening, forced failures in each OK, and the frame's
// behaviours (restore, all box, top-N, Close) over several of them.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/OtherProgram.h"

#include "datamgr/charts/frmChart001Condition.h"
#include "datamgr/charts/frmChart002Condition.h"
#include "datamgr/charts/frmChart018Condition.h"
#include "datamgr/charts/frmChart028Condition.h"
#include "datamgr/charts/frmChart045Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"
#include "tests/support/FormPicture.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Ticks = std::vector<int>;

void untickAll(ChartDialogFrame& dialog) {
    for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) dialog.lst1Item->setSelected(i, false);
}

class RankingDialogsTest : public ConditionDialogTest {
protected:
    // 100 patents, 40 pass the filter. Of these: application country KR
    // (1-20), US (21-25), JP (26-30, not in Country), none (31-40);
    // priorities on 1-30 (1: two of KR, 2: KR and US, 3: JP only);
    // applicants on 1-3 (1: two of KR, 2: US, 3: without a country);
    // inventors on 1-35 (X on 1-20, Y on 21-35, 1 also "x-variant").
    std::int32_t countryExample() {
        db().execute("DELETE FROM Country");
        db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국')");
        const std::int32_t s = addSubject("국가 예");
        for (int i = 1; i <= 100; ++i) {
            Fields f{{"filter_flag", i <= 40 ? 1 : 0}};
            if (i <= 20)
                f.push_back({"appl_country", "KR"});
            else if (i <= 25)
                f.push_back({"appl_country", "US"});
            else if (i <= 30)
                f.push_back({"appl_country", "JP"});
            if (i == 1)
                f.push_back({"priority_nums", "KR2001|KR2002"});
            else if (i == 2)
                f.push_back({"priority_nums", "KR2001|US2002"});
            else if (i == 3)
                f.push_back({"priority_nums", "JP2001"});
            else if (i <= 30)
                f.push_back({"priority_nums", "KR200" + std::to_string(i % 10)});
            if (i == 1) {
                f.push_back({"assignees", "A|B"});
                f.push_back({"assignees_country", "KR|KR"});
            } else if (i == 2) {
                f.push_back({"assignees", "C"});
                f.push_back({"assignees_country", "US"});
            } else if (i == 3) {
                f.push_back({"assignees", "D"});
            }
            if (i == 1)
                f.push_back({"inventors", "X|x-variant"});
            else if (i <= 20)
                f.push_back({"inventors", "X"});
            else if (i <= 35)
                f.push_back({"inventors", "Y"});
            addPatent(s, s, "N-" + std::to_string(i), f);
        }
        return s;
    }

    // Inventor X with patents of 1995 (two), 1997; Y with 1998, 2001; one
    // patent of X outside the filter in 1990.
    std::int32_t entryExample(const std::string& name = "진입 예") {
        const std::int32_t s = addSubject(name);
        const struct {
            const char* appl;
            const char* date;
            const char* inventor;
            int flag;
        } patents[] = {{"-1", "1995-01-02", "X", 1}, {"-2", "1995-06-02", "X", 1}, {"-3", "1997-01-02", "X", 1},
                       {"-4", "1998-01-02", "Y", 1}, {"-5", "2001-01-02", "Y", 1}, {"-6", "1990-01-02", "X", 0}};
        for (const auto& p : patents)
            addPatent(s, s, name + p.appl,
                      {{"appl_date", p.date}, {"inventors", p.inventor}, {"filter_flag", p.flag}});
        return s;
    }

    // Tables a failed OK must leave as they were.
    std::string tablesOf(const std::vector<std::string>& tables) {
        std::string out;
        for (const std::string& t : tables)
            out += t + ":\n" + velt::testsupport::describe(rows("SELECT * FROM " + t + " ORDER BY rowid"));
        return out;
    }
};

TEST_F(RankingDialogsTest, CountryListsByEachOption) {
    const std::int32_t s = countryExample();
    auto dialog = open<frmChart001Condition>(s, "CHT001");
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 국가 예");
    EXPECT_TRUE(dialog->optApplNation->Value());
    const struct {
        velt::forms::OptionButton* option;
        Lines lines;
    } cases[] = {
        // JP is not in Country: counted nowhere.
        {dialog->optApplNation, {"[20]KR(대한민국)", "[5]US(미국)", "[10]UnKnown"}},
        // Two priorities of one country count twice; UnKnown = 40 - 30.
        {dialog->optPriorityNation, {"[30]KR(대한민국)", "[1]US(미국)", "[10]UnKnown"}},
        // Applicants: pairs, and those without a country as one UnKnown.
        {dialog->optAssigneeNation, {"[2]KR", "[1]US", "[1]UnKnown"}},
    };
    for (const auto& c : cases) {
        c.option->setValue(true);
        EXPECT_EQ(lines(*dialog), c.lines) << c.option->Caption();
    }
    EXPECT_EQ(dialog->optAssigneeNation->Caption(), "출원인국적");
    EXPECT_TRUE(takeMessages().empty());
}

// Each option's OK: its word in sel1, the chosen codes, the labels and
// counts in the cells; reopening shows the option of the last OK.
TEST_F(RankingDialogsTest, CountryOkStoresTheKindAndTheCells) {
    const std::int32_t s = countryExample();
    const struct {
        const char* word;
        Rows cells;
        const char* conditions;
    } cases[] = {
        {"Nation", {{0, 0, "대한민국(KR)"}, {1, 0, "20"}, {0, 1, "UnKnown"}, {1, 1, "10"}}, "KR|UnKnown"},
        {"Priority", {{0, 0, "대한민국(KR)"}, {1, 0, "30"}, {0, 1, "UnKnown"}, {1, 1, "10"}}, "KR|UnKnown"},
        {"Assignee", {{0, 0, "KR"}, {1, 0, "2"}, {0, 1, "UnKnown"}, {1, 1, "1"}}, "KR|UnKnown"},
    };
    for (const auto& c : cases) {
        auto dialog = open<frmChart001Condition>(s, "CHT001");
        const std::string word = c.word;
        (word == "Nation"     ? dialog->optApplNation
         : word == "Priority" ? dialog->optPriorityNation
                              : dialog->optAssigneeNation)
            ->setValue(true);
        for (int i = 0; i < dialog->lst1Item->ListCount(); ++i) dialog->lst1Item->setSelected(i, false);
        tick(*dialog, {0, dialog->lst1Item->ListCount() - 1});
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.word;
        EXPECT_EQ(rows("SELECT row, col, val FROM CHT001 ORDER BY col, row"), c.cells) << c.word;
        EXPECT_EQ(rows("SELECT sel1, sel_conditions FROM CHT001Sum WHERE subject_id = ?", {s}),
                  (Rows{{c.word, c.conditions}}));
        auto again = open<frmChart001Condition>(s, "CHT001");
        EXPECT_EQ(again->countryKind(), word);
        again->cmdClose_Click();
    }
    // Any other stored word opens on the applicant's country.
    db().execute("UPDATE CHT001Sum SET sel1 = 'Other'");
    EXPECT_TRUE(open<frmChart001Condition>(s, "CHT001")->optAssigneeNation->Value());
}

// Switching to an option and back rebuilds each table once; the stored
// codes are ticked in whichever option is shown; Close stores nothing.
TEST_F(RankingDialogsTest, CountryOptionsRebuildOnceAndKeepTheChoice) {
    const std::int32_t s = countryExample();
    auto first = open<frmChart001Condition>(s, "CHT001");
    tick(*first, {0, 1});
    first->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);

    auto dialog = open<frmChart001Condition>(s, "CHT001");
    EXPECT_EQ(gintTable1Built, -1);
    EXPECT_EQ(gintTable2Built, 0);
    EXPECT_EQ(gintTable3Built, 0);
    dialog->optAssigneeNation->setValue(true);
    EXPECT_EQ(ticked(*dialog), (Ticks{0, 1}));  // KR and US
    // A change of the working table now is not seen: it is not rebuilt.
    db().execute("DELETE FROM ApplInfo");
    dialog->optPriorityNation->setValue(true);
    dialog->optApplNation->setValue(true);
    EXPECT_EQ(lines(*dialog), (Lines{"[0]UnKnown"}));
    EXPECT_EQ(gintTable3Built, -1);
    const std::string before = dumpDatabase();
    dialog->cmdClose_Click();
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_TRUE(open<frmChart001Condition>(s, "CHT001")->optApplNation->Value());
}

// Inventors: a chained pair applied in the order written, two variants of
// one inventor in one patent counting twice, UnKnown = 40 - 35.
TEST_F(RankingDialogsTest, InventorListUnifiesInOrderAndCountsUnknown) {
    const std::int32_t s = countryExample();
    db().execute(
        "INSERT INTO RefInventor (root_id, ref_name, real_name) VALUES (?, 'X', 'x-variant'), "
        "(?, 'O''Brien', 'X')",
        {s, s});
    auto dialog = open<frmChart002Condition>(s, "CHT002");
    EXPECT_EQ(lines(*dialog), (Lines{"[21]O'Brien", "[15]Y", "[5]UnKnown"}));
    tick(*dialog, {0, 2});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT002 ORDER BY col, row"),
              (Rows{{0, 0, "O'Brien"}, {1, 0, "21"}, {0, 1, "UnKnown"}, {1, 1, "5"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT002Sum WHERE subject_id = ?", {s}), Variant("O'Brien|UnKnown"));
    EXPECT_EQ(ticked(*open<frmChart002Condition>(s, "CHT002")), (Ticks{0, 2}));
}

TEST_F(RankingDialogsTest, NothingTickedAsksForACountryOrAnInventor) {
    const std::int32_t s = countryExample();
    auto countries = open<frmChart001Condition>(s, "CHT001");
    takeMessages();
    countries->cmdOk_Click();
    EXPECT_EQ(takeMessages(), (Lines{"분석하고자 하는 국가를 선택해 주십시요\n"}));
    EXPECT_TRUE(countries->Loaded());
    auto inventors = open<frmChart002Condition>(s, "CHT002");
    inventors->cmdOk_Click();
    EXPECT_EQ(takeMessages(), (Lines{"분석하고자 하는 발명인을(를) 선택해 주십시요\n"}));
    EXPECT_EQ(count("SELECT count(*) FROM CHT001Sum") + count("SELECT count(*) FROM CHT002Sum"), 0);
}

TEST_F(RankingDialogsTest, RankingDialogsRenderWhole) {
    const std::int32_t s = countryExample();
    auto countries = open<frmChart001Condition>(s, "CHT001");
    velt::testsupport::savePicture(countries->grab().toImage(), "velt-cht001");
    auto inventors = open<frmChart002Condition>(s, "CHT002");
    velt::testsupport::savePicture(inventors->grab().toImage(), "velt-cht002");
}

TEST_F(RankingDialogsTest, EntryMapOpensOnTheStoredTypeWithTheInventors) {
    const std::int32_t s = entryExample();
    auto dialog = open<frmChart018Condition>(s, "CHT018");
    EXPECT_TRUE(dialog->optNewEntry->Value());
    EXPECT_EQ(dialog->strChartType(), "A");
    EXPECT_EQ(lines(*dialog), (Lines{"[3]X", "[2]Y"}));
    EXPECT_TRUE(ticked(*dialog).empty());
    EXPECT_EQ(dialog->cbo1Item->Text(), "");
    EXPECT_EQ(dialog->Frame1->Caption(), "맵선택");
    db().execute("INSERT INTO CHT018Sum (subject_id, sel1, sel_conditions) VALUES (?, 'Other', 'Y|x')", {s});
    auto period = open<frmChart018Condition>(s, "CHT018");
    EXPECT_TRUE(period->optNewPeriod->Value());
    EXPECT_EQ(period->strChartType(), "B");
    EXPECT_EQ(ticked(*period), (Ticks{1}));  // "x" is not "X"
}

// X (1995, 1995, 1997) and Y (1998, 2001): the new-entry map has the
// years 1995-2001 with X's '1' in 1995 and Y's in 1998; the entry-period
// map one row per (inventor, year). Each OK writes only its own pair of
// tables.
TEST_F(RankingDialogsTest, EntryMapsOfBothTypes) {
    const std::int32_t s = entryExample();
    auto entry = open<frmChart018Condition>(s, "CHT018");
    tick(*entry, {0, 1});
    entry->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT val FROM CHT018A WHERE col = 0 ORDER BY row"),
              (Rows{{"1995"}, {"1996"}, {"1997"}, {"1998"}, {"1999"}, {"2000"}, {"2001"}}));
    EXPECT_EQ(rows("SELECT col, val FROM CHT018A WHERE row = 0 ORDER BY col"), (Rows{{1, "X"}, {2, "Y"}}));
    EXPECT_EQ(rows("SELECT row, col FROM CHT018A WHERE row > 0 AND col > 0 AND val = '1' ORDER BY row"),
              (Rows{{1, 1}, {4, 2}}));
    EXPECT_EQ(count("SELECT count(*) FROM CHT018A WHERE row > 0 AND col > 0 AND val = '0'"), 12);
    EXPECT_EQ(count("SELECT count(*) FROM CHT018B"), 0);
    EXPECT_EQ(rows("SELECT sel1, sel_conditions FROM CHT018Sum"), (Rows{{"Entry", "X|Y"}}));
    const std::string mapA = tablesOf({"CHT018A", "CHT018AOld"});

    auto period = open<frmChart018Condition>(s, "CHT018");
    EXPECT_EQ(ticked(*period), (Ticks{0, 1}));
    period->optNewPeriod->setValue(true);
    period->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT Item, YearB FROM CHT018B ORDER BY Item, YearB"),
              (Rows{{"X", "1995"}, {"X", "1997"}, {"Y", "1998"}, {"Y", "2001"}}));
    EXPECT_EQ(tablesOf({"CHT018A", "CHT018AOld"}), mapA);
    EXPECT_EQ(rows("SELECT sel1 FROM CHT018Sum"), (Rows{{"Period"}}));
}

// A saved edit stores its record again, last among the subject's rows: the
// entry-period map read its rows as the patents came and drew 윤수서, first
// filed in 2001, among the later entrants once that patent was edited. Its
// rows go by each inventor's first year, then the name, each one's years
// ascending, whatever order the rows were stored in.
TEST_F(RankingDialogsTest, TheEntryPeriodMapGoesByFirstYearAlsoAfterAnEdit) {
    const std::int32_t s = addSubject("편집 후");
    const struct {
        const char* appl;
        const char* date;
        const char* inventors;
    } patents[] = {{"P-1", "2001-01-19", "윤수서"},
                   {"P-2", "2003-02-01", "가나"},
                   {"P-3", "2005-03-01", "다라|윤수서"},
                   {"P-4", "2005-07-01", "가나"}};
    for (const auto& p : patents) addPatent(s, s, p.appl, {{"appl_date", p.date}, {"inventors", p.inventors}});
    // 윤수서's first patent edited through the record editor's save.
    CopySubjectToTemp(s);
    db().execute("UPDATE ApplMainTemp SET title = '고친 제목', state = 1 WHERE appl_num = 'P-1'");
    SaveRecordEdits(s, "Edit");
    ASSERT_EQ(value("SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY rowid DESC LIMIT 1", {s}),
              Variant("P-1"));

    auto period = open<frmChart018Condition>(s, "CHT018");
    period->optNewPeriod->setValue(true);
    period->chk1Item->setValue(velt::forms::vbChecked);
    period->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT Item, YearB FROM CHT018B ORDER BY rowid"),
              (Rows{{"윤수서", "2001"}, {"윤수서", "2005"}, {"가나", "2003"}, {"가나", "2005"}, {"다라", "2005"}}));
}

TEST_F(RankingDialogsTest, EntryMapWithoutAnyYearHasOneYearRowZero) {
    const std::int32_t s = addSubject("무연도");
    addPatent(s, s, "Z-1", {{"inventors", "Z"}});
    auto dialog = open<frmChart018Condition>(s, "CHT018");
    ASSERT_EQ(lines(*dialog), (Lines{"[1]Z"}));
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT018A ORDER BY row, col"),
              (Rows{{0, 1, "Z"}, {1, 0, "0"}, {1, 1, "0"}}));
}

// The map type goes back to the main program after OK and after Close,
// also when Close follows a switch of the option.
TEST_F(RankingDialogsTest, DispatcherReturnsTheMapTypeAfterOkAndClose) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = entryExample();
    const struct {
        bool period;
        bool ok;
        std::int16_t result;
        const char* type;
    } cases[] = {{false, true, 1, "A"}, {true, false, -1, "B"}, {true, true, 1, "B"}, {false, false, -1, "B"}};
    for (const auto& c : cases) {
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<frmChart018Condition&>(form);
            if (c.period) dialog.optNewPeriod->setValue(true);
            dialog.lst1Item->setSelected(0, true);
            if (c.ok)
                dialog.cmdOk_Click();
            else
                dialog.cmdClose_Click();
        });
        ChartMenuTexts texts;
        texts.chartId = "CHT018";
        EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), c.result);
        EXPECT_EQ(texts.msg1, c.type);
    }
}

// Building subject 7's map after subject 5's never files 5's map as 7's
// previous one.
TEST_F(RankingDialogsTest, EntryMapOfAnotherSubjectIsNeverThePreviousOne) {
    const std::int32_t five = entryExample("다섯");
    const std::int32_t seven = entryExample("일곱");
    for (std::int32_t s : {five, seven}) {
        auto dialog = open<frmChart018Condition>(s, "CHT018");
        tick(*dialog, {0});
        dialog->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1);
    }
    EXPECT_EQ(count("SELECT count(*) FROM CHT018AOld WHERE subject_id = ?", {seven}), 0);
    // A second build of 7 keeps 7's first map, and only 7's.
    auto again = open<frmChart018Condition>(seven, "CHT018");
    untickAll(*again);
    tick(*again, {1});
    again->cmdOk_Click();
    EXPECT_EQ(rows("SELECT DISTINCT subject_id FROM CHT018AOld"), (Rows{{seven}}));
    EXPECT_EQ(rows("SELECT val FROM CHT018AOld WHERE row = 0"), (Rows{{"X"}}));
}

// 27 captions in the field table's order, no counts; ticking 제목 before
// 출원번호 still writes appl_num first; ApplMainTemp then holds the
// subject's filtered patents with the kinds named.
TEST_F(RankingDialogsTest, FieldListWritesTheFieldsInTableOrderAndRefillsTheList) {
    const std::int32_t s = countryExample();
    db().execute("UPDATE ApplMain SET patent_class = '11' WHERE appl_num = 'N-1'");
    const std::int32_t other = addSubject("남");
    addPatent(other, other, "O-1");
    auto dialog = open<frmChart045Condition>(s, "CHT045");
    const Lines shown = lines(*dialog);
    ASSERT_EQ(shown.size(), 27u);
    EXPECT_EQ(shown[0], "출원번호");
    EXPECT_EQ(shown[16], "제목");
    EXPECT_EQ(shown[26], "대표도면");
    EXPECT_FALSE(dialog->cbo1Item->isVisible());
    EXPECT_EQ(dialog->Frame2->Caption(), "항목선택");
    tick(*dialog, {16});
    tick(*dialog, {0});
    dialog->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(rows("SELECT A, B FROM CHT045 ORDER BY rowid"), (Rows{{"appl_num", "출원번호"}, {"title", "제목"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT045Sum WHERE subject_id = ?", {s}), Variant("appl_num|title"));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp"), 40);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp WHERE subject_id <> ? OR filter_flag <> 1", {s}), 0);
    EXPECT_EQ(value("SELECT patent_class FROM ApplMainTemp WHERE appl_num = 'N-1'"), Variant("공개특허"));

    // Every field: the whole table, in order.
    auto all = open<frmChart045Condition>(s, "CHT045");
    all->chk1Item->setValue(velt::forms::vbChecked);
    all->cmdOk_Click();
    EXPECT_EQ(count("SELECT count(*) FROM CHT045"), 27);
    EXPECT_EQ(value("SELECT A FROM CHT045 ORDER BY rowid LIMIT 1 OFFSET 26"), Variant("drawing_file"));

    // Swapping back to the previous list shows it on the subject's own
    // filtered patents, whatever ApplMainTemp held meanwhile.
    db().execute("DELETE FROM ApplMainTemp");
    db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num) VALUES (?, ?, 'O-1')", {other, other});
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(s, "CHT045", mapType, nullptr), 1);
    EXPECT_EQ(count("SELECT count(*) FROM CHT045"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp"), 40);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp WHERE subject_id <> ?", {s}), 0);
}

// The relation around P01: P03 cites it, it cites P02 (of the subject,
// without a registration number) and X99 (from outside); P02 chosen has
// "(UnKnown)" as its number.
TEST_F(RankingDialogsTest, CitationRelationOfTheChosenPatent) {
    const std::int32_t s = addSubject("인용");
    addPatent(s, s, "P01", {{"reg_num", "R01"}, {"citations", "P02|X99"}, {"assignees", "O'Brien|Kim"}});
    addPatent(s, s, "P02", {{"assignees", "Lee"}});
    addPatent(s, s, "P03", {{"reg_num", "R03"}, {"citations", "R01"}});
    addPatent(s, s, "P04", {{"filter_flag", 0}});
    auto dialog = open<frmChart028Condition>(s, "CHT028");
    EXPECT_EQ(lines(*dialog), (Lines{"P01(R01)", "P02()", "P03(R03)"}));
    EXPECT_EQ(dialog->lst1Item->ListIndex(), -1);
    takeMessages();
    dialog->cmdOk_Click();
    EXPECT_EQ(takeMessages(), (Lines{"분석하고자 하는 특허을(를) 선택해 주십시요\n"}));
    EXPECT_EQ(currentProgressBar(), nullptr);

    // A double click acts as OK on the item.
    dialog->lst1Item->setListIndex(0);
    dialog->lst1Item_DblClick();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_FALSE(dialog->Loaded());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(rows("SELECT row, col, val, state FROM CHT028 ORDER BY rowid"),
              (Rows{{0, 0, "P03(R03)", "1"},
                    {0, 1, Variant::null(), "1"},
                    {0, 2, Variant::null(), "1"},
                    {0, 3, "P01(R01)", "0"},
                    {0, 4, "O'Brien,Kim", "0"},
                    {0, 5, Variant::null(), "0"},
                    {0, 6, "P02()", "1"},
                    {0, 7, "Lee", "1"},
                    {0, 8, Variant::null(), "1"},
                    {1, 6, "X99()", "0"},
                    {1, 7, Variant::null(), "0"},
                    {1, 8, Variant::null(), "0"}}));
    EXPECT_EQ(value("SELECT sel_conditions FROM CHT028Sum WHERE subject_id = ?", {s}), Variant("P01"));

    auto again = open<frmChart028Condition>(s, "CHT028");
    EXPECT_EQ(again->lst1Item->ListIndex(), 0);
    again->lst1Item->setListIndex(1);
    again->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    EXPECT_EQ(value("SELECT val FROM CHT028 WHERE col = 3"), Variant("P02(UnKnown)"));
    EXPECT_EQ(rows("SELECT DISTINCT subject_id FROM CHT028Old"), (Rows{{s}}));
}

// A failure forced in each OK: the conditions, the previous chart, the
// current table and ApplMainTemp stay as they were, the dialog stays open
// with -1 and says why.
TEST_F(RankingDialogsTest, FailedOkOfEveryDialogChangesNothing) {
    const std::int32_t s = countryExample();
    const std::int32_t e = entryExample();
    db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num) VALUES (1, 999, 'kept')");
    const struct {
        const char* chart;
        const char* table;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
    } cases[] = {
        {"CHT001", "CHT001", [&] { return open<frmChart001Condition>(s, "CHT001"); }},
        {"CHT002", "CHT002", [&] { return open<frmChart002Condition>(s, "CHT002"); }},
        {"CHT018", "CHT018A", [&] { return open<frmChart018Condition>(e, "CHT018"); }},
        {"CHT045", "CHT045", [&] { return open<frmChart045Condition>(s, "CHT045"); }},
    };
    for (const auto& c : cases) {
        const std::string chart = c.chart;
        const std::vector<std::string> tables{chart + "Sum", std::string(c.table), std::string(c.table) + "Old",
                                              "ChartOwner", "ApplMainTemp"};
        auto first = c.open();
        tick(*first, {0});
        first->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1) << c.chart;
        if (chart == "CHT045")
            db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num) VALUES (1, 999, 'kept')");
        const std::string before = tablesOf(tables);
        auto dialog = c.open();
        tick(*dialog, {1});
        db().execute(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + c.table +
                     " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        dialog->cmdOk_Click();
        EXPECT_EQ(gintChartResult, -1) << c.chart;
        EXPECT_TRUE(dialog->Loaded()) << c.chart;
        EXPECT_EQ(currentProgressBar(), nullptr) << c.chart;
        EXPECT_EQ(tablesOf(tables), before) << c.chart;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << c.chart;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
        dialog->cmdClose_Click();
    }
}

TEST_F(RankingDialogsTest, FailedCitationOkChangesNothing) {
    const std::int32_t s = addSubject("인용 실패");
    addPatent(s, s, "P01", {{"reg_num", "R01"}, {"citations", "P02"}});
    addPatent(s, s, "P02");
    auto first = open<frmChart028Condition>(s, "CHT028");
    first->lst1Item->setListIndex(0);
    first->cmdOk_Click();
    ASSERT_EQ(gintChartResult, 1);
    const std::vector<std::string> tables{"CHT028Sum", "CHT028", "CHT028Old"};
    const std::string before = tablesOf(tables);
    auto dialog = open<frmChart028Condition>(s, "CHT028");
    dialog->lst1Item->setListIndex(1);
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON CHT028 BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    takeMessages();
    dialog->cmdOk_Click();
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(tablesOf(tables), before);
    EXPECT_EQ(takeMessages().size(), 1u);
}

// The citation list opened again on the same subject with its patents
// unchanged is the list of the copy before (another program emptying the
// shared ApplMainTemp meanwhile does not reach it); a change of the
// subject's patents by another program shows at the next opening, whether
// or not SubjectAppl was rebuilt for the subject since.
TEST_F(RankingDialogsTest, CitationListKeptWhileThePatentsStay) {
    const auto subject = [&] {
        const std::int32_t s = addSubject("인용 목록");
        addPatent(s, s, "P01", {{"reg_num", "R01"}});
        addPatent(s, s, "P02");
        addPatent(s, s, "P03", {{"reg_num", "R03"}});
        addPatent(s, s, "P04", {{"filter_flag", 0}});
        return s;
    };
    const Lines listed{"P01(R01)", "P02()", "P03(R03)"};
    {
        const std::int32_t s = subject();
        EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), listed);
        db().execute("DELETE FROM ApplMainTemp");
        auto again = open<frmChart028Condition>(s, "CHT028");
        EXPECT_EQ(lines(*again), listed);
        again->lst1Item->setListIndex(2);
        again->cmdOk_Click();
        ASSERT_EQ(gintChartResult, 1);
        EXPECT_EQ(value("SELECT val FROM CHT028 WHERE col = 3"), Variant("P03(R03)"));
    }
    {
        // A copy that failed (in silence, as the fill does) is never kept:
        // neither a private copy that could not be made (a view of this
        // connection holding one of its names) nor a fill that failed in it
        // (a private copy the connection already has, which takes the fill,
        // refusing its rows).
        const std::int32_t s = subject();
        velt::db::Connection& shared = sharedConn().conn();
        shared.execute("CREATE TEMP VIEW ApplMainTemp1 AS SELECT 1 AS appl_num");
        EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), Lines{});
        shared.execute("DROP VIEW temp.ApplMainTemp1");
        EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), listed);
        EXPECT_FALSE(hasPrivateTable(shared, "ApplMainTemp"));

        const std::int32_t t = subject();
        {
            const std::unique_ptr<PrivateWorkingCopy> held = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords);
            shared.execute(
                "CREATE TEMP TRIGGER refuse BEFORE INSERT ON temp.ApplMainTemp BEGIN SELECT RAISE(ABORT, 'no'); END");
            EXPECT_EQ(lines(*open<frmChart028Condition>(t, "CHT028")), Lines{});
            EXPECT_TRUE(hasPrivateTable(shared, "ApplMainTemp"));
        }
        EXPECT_EQ(lines(*open<frmChart028Condition>(t, "CHT028")), listed);
        // The file's ApplMainTemp is never written by the list.
        EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp WHERE subject_id IN (?, ?)", {s, t}), 0);
    }
    const struct {
        const char* name;
        const char* change;
        Lines expected;
    } cases[] = {
        {"registration number",
         "UPDATE ApplMain SET reg_num = 'R02' WHERE subject_id = ? AND appl_num = 'P02'",
         {"P01(R01)", "P02(R02)", "P03(R03)"}},
        {"application number",
         "UPDATE ApplMain SET appl_num = 'P00' WHERE subject_id = ? AND appl_num = 'P03'",
         {"P00(R03)", "P01(R01)", "P02()"}},
        {"filter mark",
         "UPDATE ApplMain SET filter_flag = 1 WHERE subject_id = ? AND appl_num = 'P04'",
         {"P01(R01)", "P02()", "P03(R03)", "P04()"}},
        {"deleted", "DELETE FROM ApplMain WHERE subject_id = ? AND appl_num = 'P01'", {"P02()", "P03(R03)"}},
        {"added",
         "INSERT INTO ApplMain (root_id, subject_id, appl_num, filter_flag) SELECT ?1, ?1, 'P05', 1",
         {"P01(R01)", "P02()", "P03(R03)", "P05()"}},
    };
    for (const bool rebuilt : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (rebuilt ? ", SubjectAppl rebuilt" : "");
            const std::int32_t s = subject();
            EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), listed) << name;
            db().execute(c.change, {s});
            if (rebuilt) {
                EXPECT_EQ(velt::testsupport::otherProgramBuilds({"SubjectAppl"}, s), "") << name;
            }
            EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), c.expected) << name;
        }
    }
}

// The citation list is read from the copy its opening makes in a private
// ApplMainTemp. Another program refilling the file's table for its own
// subject right after the copy (as the field list's OK or a workbook import
// do) never leaves the dialog, or a later quiet opening that reuses the
// list, without the subject's patents.
TEST_F(RankingDialogsTest, CitationListIsNeverKeptFromAnotherProgramsRefill) {
    const std::int32_t s = addSubject("인용 목록");
    addPatent(s, s, "P01", {{"reg_num", "R01"}});
    addPatent(s, s, "P02");
    addPatent(s, s, "P03", {{"reg_num", "R03"}});
    const std::int32_t o = addSubject("남의 주제");
    addPatent(o, o, "Q01");
    const Lines listed{"P01(R01)", "P02()", "P03(R03)"};

    std::string failure;
    std::thread refilling;
    int refills = 0;
    intake::setWorkingCopyFilledObserver([&] {
        if (refills++ > 0) return;
        refilling = std::thread([&] {
            try {
                OpenDatabase();
                intake::RefillApplMainTemp(o);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            resetModuleState();
        });
        // Outside a unit of work of the dialog the refill lands at once;
        // inside one it waits for the dialog's commit.
        if (!sharedConn().conn().inTransaction()) refilling.join();
    });
    EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), listed);
    intake::setWorkingCopyFilledObserver({});
    if (refilling.joinable()) refilling.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(rows("SELECT DISTINCT subject_id FROM ApplMainTemp"), (Rows{{o}}));
    // The quiet opening lists what the first one read, without a copy.
    EXPECT_EQ(lines(*open<frmChart028Condition>(s, "CHT028")), listed);
    EXPECT_EQ(rows("SELECT DISTINCT subject_id FROM ApplMainTemp"), (Rows{{o}}));
}

// The citation OK brings the working tables up to date before its own unit
// of work; another program rebuilding them for its own subject right after
// (every time, or only at the first try) never puts that subject's citations
// or applicants into the chart.
TEST_F(RankingDialogsTest, CitationOkAfterAnotherProgramRebuilt) {
    const std::int32_t s = addSubject("인용");
    addPatent(s, s, "P01", {{"reg_num", "R01"}, {"citations", "P02"}, {"assignees", "Kim"}});
    addPatent(s, s, "P02", {{"assignees", "Lee"}});
    const std::int32_t o = addSubject("남의 주제");
    addPatent(o, o, "P01", {{"reg_num", "R01"}, {"citations", "Q09"}, {"assignees", "Park"}});
    addPatent(o, o, "Q01", {{"citations", "P01"}, {"assignees", "Choi"}});
    const Rows expected{{0, 3, "P01(R01)", "0"}, {0, 4, "Kim", "0"}, {0, 5, Variant::null(), "0"},
                        {0, 6, "P02()", "1"},    {0, 7, "Lee", "1"}, {0, 8, Variant::null(), "1"}};
    const std::vector<std::string> tables{"SubjectAppl", "ApplInfo", "ApplCitation", "ApplAssignee"};
    for (const char* after : {"SubjectAppl", "ApplAssignee"}) {
        for (const int times : {1, 99}) {
            auto dialog = open<frmChart028Condition>(s, "CHT028");
            dialog->lst1Item->setListIndex(0);
            velt::testsupport::OtherProgramBetween other(after, tables, o, times);
            takeMessages();
            dialog->cmdOk_Click();
            ASSERT_EQ(gintChartResult, 1) << after << " " << times;
            EXPECT_GE(other.acted(), 1) << after << " " << times;
            EXPECT_EQ(other.failure(), "");
            EXPECT_EQ(rows("SELECT row, col, val, state FROM CHT028 ORDER BY rowid"), expected)
                << after << " " << times;
            EXPECT_TRUE(takeMessages().empty());
        }
    }
}

// The frame's list behaviours over several dialogs: the saved choice ticked
// again (exact case, vanished keys passed over, at most 99 keys), the all
// box, Close writing nothing; the top-N box over the two rankings.
TEST_F(RankingDialogsTest, RestoreAllBoxAndCloseOverTheListDialogs) {
    const std::int32_t s = countryExample();
    std::string many;
    for (int i = 0; i < 120; ++i) many += "k" + std::to_string(i) + "|";
    const struct {
        const char* chart;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
        const char* saved;
        Ticks restored;
    } cases[] = {
        {"CHT001", [&] { return open<frmChart001Condition>(s, "CHT001"); }, " US |kr|gone|UnKnown", {1, 2}},
        {"CHT002", [&] { return open<frmChart002Condition>(s, "CHT002"); }, "Y|x|", {1}},
        {"CHT045", [&] { return open<frmChart045Condition>(s, "CHT045"); }, "title|APPL_NUM|appl_num", {0, 16}},
    };
    for (const auto& c : cases) {
        db().execute(std::string("INSERT INTO ") + c.chart + "Sum (subject_id, sel_conditions) VALUES (?, ?)",
                     {s, c.saved});
        auto dialog = c.open();
        EXPECT_EQ(ticked(*dialog), c.restored) << c.chart;
        dialog->chk1Item->setValue(velt::forms::vbChecked);
        EXPECT_EQ(static_cast<int>(ticked(*dialog).size()), dialog->lst1Item->ListCount()) << c.chart;
        dialog->chk1Item->setValue(velt::forms::vbUnchecked);
        EXPECT_TRUE(ticked(*dialog).empty()) << c.chart;
        tick(*dialog, {0});
        const std::string before = dumpDatabase();
        dialog->cmdClose_Click();
        EXPECT_EQ(gintChartResult, -1) << c.chart;
        EXPECT_EQ(dumpDatabase(), before) << c.chart;

        // Past 99 stored keys nothing more is ticked.
        db().execute(std::string("UPDATE ") + c.chart + "Sum SET sel_conditions = ?", {many + c.saved});
        EXPECT_TRUE(ticked(*c.open()).empty()) << c.chart;
    }
}

TEST_F(RankingDialogsTest, TopNOverTheRankings) {
    const std::int32_t s = countryExample();
    const struct {
        const char* text;
        Ticks ticks;
        Lines messages;
    } cases[] = {{"2", {0, 1}, {}},
                 {"0", {}, {}},
                 {"999", {0, 1, 2}, {}},
                 {"abc", {}, {"숫자를 입력하여 주십시요\n"}},
                 {"123456789", {}, {"너무 큰 숫자를 입력하셨습니다\n"}}};
    for (int chart = 0; chart < 2; ++chart) {
        std::unique_ptr<ChartDialogFrame> dialog;
        if (chart == 0)
            dialog = open<frmChart001Condition>(s, "CHT001");
        else
            dialog = open<frmChart002Condition>(s, "CHT002");
        for (const auto& c : cases) {
            takeMessages();
            dialog->cbo1Item->setText(c.text);
            if (std::string(c.text) == "999")
                EXPECT_EQ(static_cast<int>(ticked(*dialog).size()), dialog->lst1Item->ListCount());
            else
                EXPECT_EQ(ticked(*dialog), c.ticks) << chart << " " << c.text;
            EXPECT_EQ(takeMessages(), c.messages) << chart << " " << c.text;
        }
    }
}

TEST_F(RankingDialogsTest, DialogsRenderWhole) {
    const std::int32_t s = countryExample();
    const std::int32_t e = entryExample();
    auto entry = open<frmChart018Condition>(e, "CHT018");
    velt::testsupport::savePicture(entry->grab().toImage(), "velt-cht018");
    auto citation = open<frmChart028Condition>(s, "CHT028");
    velt::testsupport::savePicture(citation->grab().toImage(), "velt-cht028");
    auto fields = open<frmChart045Condition>(s, "CHT045");
    const QImage fieldsPicture = fields->grab().toImage();
    velt::testsupport::savePicture(fieldsPicture, "velt-cht045");
    EXPECT_TRUE(fieldsPicture.width() > 0);
}

}  // namespace
}  // namespace velt::mgr::charts::test
