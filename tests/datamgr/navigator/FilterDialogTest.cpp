// The filter dialog on a small subject: opening and restoring, Apply's
// counts and colours, OK's store and flags, refusals and failures that keep
// the dialog and the stored filter, and the priority dates of the subject.

#include "datamgr/navigator/frmFiltering.h"

#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "tests/support/DataManagerTest.h"
#include "tests/support/FormPicture.h"
#include "tests/support/OtherProgram.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using velt::db::Variant;
using velt::testsupport::describe;
using velt::testsupport::N;
using velt::testsupport::Row;
using velt::testsupport::Rows;

namespace velt::mgr::navigator::test {
namespace {

// Fills one subject with five patents whose expected counts the tests work out by hand, and drives
// the dialog by setting its controls and calling its click handlers directly. In patent_class the
// first digit is the kind (1 published, 2 registered, 3 announced) and the second the class (1
// patent, 2 utility), so 21 is a registered patent. Changing a row here changes the figures in
// nearly every test below.
class FilterDialogTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        // The quotes in the name show up in the caption and would break a statement that pasted
        // the name in unescaped.
        subject = addSubject("필터 '주제'", 1);
        other = addSubject("다른 주제", 1);
        // Five patents of the subject, one of another subject with the same
        // number and priority claims of its own.
        addPatent(subject, subject, "KR-1",
                  {{"patent_class", "11"}, {"title", "solar cell"}, {"appl_date", "1998-06-15"},
                   {"assignees", "삼성|O'Neil"}, {"priority_nums", "US111|JP222"},
                   {"priority_dates", "1997-06-01|1997-08-01"}, {"appl_country", "KR"}, {"filter_flag", 0}});
        // No filter_flag is given here or for KR-3 to KR-5; the chart test at the end relies on
        // these four counting as let through, while KR-1 starts with 0.
        addPatent(subject, subject, "KR-2",
                  {{"patent_class", "21"}, {"title", "battery cell"}, {"appl_date", "2000-03-01"},
                   {"priority_nums", "KR333"}, {"priority_dates", "1999-01-01"}, {"appl_country", "KR"}});
        addPatent(subject, subject, "KR-3",
                  {{"patent_class", "12"}, {"title", "solar panel"}, {"appl_date", "1995-01-10"},
                   {"appl_country", "US"}});
        addPatent(subject, subject, "KR-4",
                  {{"patent_class", "22"}, {"title", "Solar Roof"}, {"appl_date", "2001-01-01"},
                   {"priority_nums", "US444"}, {"priority_dates", "1995-05-05"}, {"appl_country", "JP"}});
        addPatent(subject, subject, "KR-5", {{"patent_class", "31"}, {"appl_date", "1996-12-31"}});
        // This KR-1 claims 1995 while the subject's own KR-1 claims 1997, so a match by number
        // alone would wrongly find the subject's patent in 1995.
        addPatent(other, other, "KR-1",
                  {{"patent_class", "11"}, {"title", "solar"}, {"priority_nums", "US999"},
                   {"priority_dates", "1995-01-01"}});
        // The subject's KR-3 has no priority claim at all, so it may never be found by a priority
        // date.
        addPatent(other, other, "KR-3", {{"priority_nums", "US998"}, {"priority_dates", "1995-02-02"}});
        // The table is emptied first so that the country lists hold exactly these three entries,
        // one of them without a name.
        db().execute("DELETE FROM Country");
        db().execute("INSERT INTO Country(country_code, country_name) VALUES ('US', '미국'), ('KR', '대한민국'), "
                     "('JP', NULL)");
        velt::mgr::EnsureDatabase();
    }

    // Gives a loaded dialog that has not been shown. The subject id must be set before Load, which
    // fills the caption and restores the stored filter from it.
    std::unique_ptr<frmFiltering> open() {
        auto form = std::make_unique<frmFiltering>();
        form->lngSubjectId = subject;
        form->Load();
        return form;
    }

    // The class and kind counts come first, followed by one text for each criterion in the order
    // of countBox.
    static std::vector<std::string> countTexts(const frmFiltering& f) {
        std::vector<std::string> out{f.txtClassR->Text(), f.txtKindR->Text()};
        for (int i = 0; i < kCriteria; ++i) out.push_back(f.countBox(i)->Text());
        return out;
    }

    Rows flags() {
        return rows("SELECT appl_num, filter_flag FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subject});
    }

    // What OK keeps: the stored filter, the flags and the tree's counts.
    std::string storedState() {
        // Each query has a fixed order, so two states can be compared as strings. The working
        // table ApplPriority is left out on purpose: Apply may rebuild it without anything having
        // been stored.
        return describe(rows("SELECT * FROM FilterInfo ORDER BY subject_id")) +
               describe(rows("SELECT * FROM FilterItemInfo ORDER BY subject_id")) +
               describe(rows("SELECT subject_id, appl_num, filter_flag FROM ApplMain ORDER BY subject_id, appl_num")) +
               describe(rows("SELECT subject_id, cnt_total, cnt_filtered, status FROM ArcSubjectTree ORDER BY 1"));
    }

    std::int32_t subject = 0;
    std::int32_t other = 0;
};

TEST_F(FilterDialogTest, OpensWithTheDefaultsWhenNothingIsStored) {
    auto f = open();
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 필터 '주제'");
    EXPECT_EQ(f->TabStrip1->Tabs(1).Caption(), "데이터 필터");
    EXPECT_EQ(f->chkClass1->Value(), velt::forms::vbChecked);
    EXPECT_EQ(f->chkClass2->Value(), velt::forms::vbChecked);
    EXPECT_TRUE(f->chkKind1->Value());
    EXPECT_FALSE(f->chkKind2->Value());
    EXPECT_FALSE(f->chkKind3->Value());
    // The counts are empty, not 0, until Apply has run, and their boxes are disabled from the
    // start.
    for (int i = 0; i < kCriteria; ++i) {
        EXPECT_EQ(f->criterionBox(i)->Text(), "") << i;
        EXPECT_EQ(f->countBox(i)->Text(), "") << i;
        EXPECT_FALSE(f->countBox(i)->Enabled()) << i;
    }
    // List positions start at 0, so List(4) is the last of the five choices.
    EXPECT_EQ(f->cboNum->ListCount(), 5);
    EXPECT_EQ(f->cboNum->ListIndex(), 0);
    EXPECT_EQ(f->cboNum->List(4), "우선권번호");
    EXPECT_EQ(f->cboDate->ListIndex(), 0);
    EXPECT_EQ(f->cboDate->List(4), "우선권주장일");
    EXPECT_EQ(f->lblResult->Caption(), "적용 버튼을 누르시면 검색조건에 맞는 건수를 확인할 수 있습니다");
    EXPECT_EQ(f->lblUscode->Caption(), "USClass");
    EXPECT_EQ(f->lblCodeValue->Caption(), "기술특성");
    EXPECT_EQ(f->chkKind3->Caption(), "공고");
    // These boxes are hidden, yet a filter can still hold texts for valid_thru and fis, as the
    // test that stores every criterion shows.
    EXPECT_FALSE(f->txtValid->Visible());
    EXPECT_FALSE(f->txtFi->Visible());
    EXPECT_FALSE(f->cmdHelp->Visible());
    EXPECT_TRUE(f->txtTitle->Visible());
    // The country lists by code, names missing taken as empty.
    ASSERT_EQ(f->cboAssNation->ListCount(), 3);
    EXPECT_EQ(f->cboAssNation->List(0), "JP()");
    EXPECT_EQ(f->cboPriNation->List(1), "KR(대한민국)");
    EXPECT_EQ(f->cboAssigneeNation->List(2), "US(미국)");
    EXPECT_EQ(m_script.messages().size(), 0u);
}

TEST_F(FilterDialogTest, ApplyCountsEachCriterionAndColoursTheNarrowingOnes) {
    auto f = open();
    // With nothing typed each criterion lets the whole subject through, so its count is 5 and its
    // box stays white.
    f->cmdApply_Click();
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 5/5");
    for (const std::string& text : countTexts(*f)) EXPECT_EQ(text, "5");
    EXPECT_EQ(f->txtTitleR->BackColor(), velt::forms::vbWhite);

    f->txtTitle->setText("solar");  // ASCII case ignored: KR-1, KR-3, KR-4
    f->txtDate->setText("1995~1998");  // KR-1, KR-3, KR-5
    f->chkClass2->setValue(velt::forms::vbUnchecked);
    f->chkKind2->setValue(true);
    // Each count judges its own criterion alone, while the label combines them. Class patent and
    // kind registered leave only code 21, which is KR-2, and its title has no solar, so the
    // combined figure is 0 although no single count is.
    f->cmdApply_Click();
    EXPECT_EQ(f->txtTitleR->Text(), "3");
    EXPECT_EQ(f->txtDateR->Text(), "3");
    EXPECT_EQ(f->txtClassR->Text(), "3");  // 11, 21, 31
    EXPECT_EQ(f->txtKindR->Text(), "2");   // 21, 22
    // The abstract was left empty, so it still passes the whole subject and its box must not turn
    // yellow.
    EXPECT_EQ(f->txtAbstractR->Text(), "5");
    EXPECT_EQ(f->txtTitleR->BackColor(), velt::forms::vbYellow);
    EXPECT_EQ(f->txtClassR->BackColor(), velt::forms::vbYellow);
    EXPECT_EQ(f->txtKindR->BackColor(), velt::forms::vbYellow);
    EXPECT_EQ(f->txtAbstractR->BackColor(), velt::forms::vbWhite);
    // Registered patents only: none of the solar ones of 1995 to 1998.
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 0/5");

    // The first kind sets no limit: with both classes ticked, codes 11 to 31 pass alike. The title
    // is still solar, so KR-1, KR-3 and KR-4 remain and the result is 3.
    f->chkKind1->setValue(true);
    f->chkClass2->setValue(velt::forms::vbChecked);
    f->txtDate->setText("");
    f->cmdApply_Click();
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 3/5");
    // A box that was yellow has to go back to white once its criterion no longer narrows the
    // subject.
    EXPECT_EQ(f->txtDateR->BackColor(), velt::forms::vbWhite);
    EXPECT_EQ(f->txtClassR->BackColor(), velt::forms::vbWhite);
    EXPECT_EQ(f->txtClassR->Text(), "5");
    // Apply stores nothing.
    EXPECT_EQ(count("SELECT count(*) FROM FilterInfo"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM FilterItemInfo"), 0);
}

TEST_F(FilterDialogTest, BothClassBoxesClearedPassNothing) {
    auto f = open();
    f->chkClass1->setValue(velt::forms::vbUnchecked);
    f->chkClass2->setValue(velt::forms::vbUnchecked);
    f->cmdApply_Click();
    EXPECT_EQ(f->txtClassR->Text(), "0");
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 0/5");
    f->cmdOk_Click();
    // No class ticked becomes a condition on a code that none of the rows has, so the stored
    // filter shuts out every patent instead of dropping the class condition and letting them in.
    EXPECT_EQ(value("SELECT where_syntax FROM FilterItemInfo WHERE subject_id = ?", {subject}),
              Variant("(patent_class = 'XX')"));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND filter_flag = 1", {subject}), 0);
}

TEST_F(FilterDialogTest, OkWithTheDefaultsStoresTheOpenFilter) {
    auto f = open();
    // The result is a global that outlives a dialog. It is set to -1 first so that the 1 below can
    // only come from this OK.
    gintDialogResult = -1;
    f->cmdOk_Click();
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_FALSE(f->Loaded());
    // Class 3 is both boxes (1 + 2) and kind 1 the first option. The other 25 of the 28 columns
    // must be NULL, so an empty box is not stored as an empty text.
    Row filterInfo{subject, 3, 1};
    filterInfo.resize(28, N);
    EXPECT_EQ(rows("SELECT * FROM FilterInfo"), Rows{filterInfo});
    EXPECT_EQ(rows("SELECT subject_id, where_readable, where_syntax FROM FilterItemInfo"),
              (Rows{{subject, N, "(patent_class like '%' OR patent_class is null)"}}));
    // KR-1 started with flag 0, so its 1 here shows that OK raises flags as well as clearing them.
    EXPECT_EQ(flags(), (Rows{{"KR-1", 1}, {"KR-2", 1}, {"KR-3", 1}, {"KR-4", 1}, {"KR-5", 1}}));
    EXPECT_EQ(rows("SELECT cnt_total, cnt_filtered, status FROM ArcSubjectTree WHERE subject_id = ?", {subject}),
              (Rows{{5, 5, 0}}));
}

TEST_F(FilterDialogTest, OkStoresEveryCriterionAndReopeningRestoresThem) {
    auto f = open();
    // One text for each criterion, in the order of criterionBox; there must be at least kCriteria
    // of them, as the loop reads by index. The blanks around solar check the trimming, and O'Neil
    // the quoting.
    const std::vector<std::string> typed = {
        " solar ",  "cell",  "claim",     "KR*",  "1995~2001", "O'Neil", "홍",  "1999",   "KR",
        "US",       "KR",    "A01",       "B",    "C9",        "H01",    "123", "F1"};
    for (int i = 0; i < kCriteria; ++i) f->criterionBox(i)->setText(typed[static_cast<std::size_t>(i)]);
    // Choosing another number kind replaces the box's text with the stored one for that kind, so
    // the text has to be set again after the choice. The same goes for the date below.
    f->cboNum->setListIndex(3);  // 등록번호
    f->txtNum->setText("KR*");
    f->cboDate->setListIndex(2);  // 공고일자
    f->txtDate->setText("1995~2001");
    // Only the utility class (2) and the announced kind (4) remain, which gives the single code 32
    // checked below.
    f->chkClass1->setValue(velt::forms::vbUnchecked);
    f->chkKind3->setValue(true);
    f->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1) << describe(rows("SELECT * FROM FilterItemInfo"));

    // Five number columns and then five date columns follow the claim. Only the chosen kind's
    // column is filled: position 3 of the numbers and position 2 of the dates, counted from 0; the
    // others stay NULL.
    const Row expected{subject, 2, 4, "solar", "cell", "claim", N, N, N, "KR*", N, N, N, "1995~2001", N, N,
                       "O'Neil", "홍", "1999", "KR", "US", "KR", "A01", "B", "C9", "H01", "123", "F1"};
    EXPECT_EQ(rows("SELECT * FROM FilterInfo"), Rows{expected});
    const std::string readable = value("SELECT where_readable FROM FilterItemInfo").toString();
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(readable.rfind("명칭:solar   초록:cell", 0), 0u) << readable;
    EXPECT_NE(readable.find("번호선택:KR*   일자선택:1995~2001   출원인:O'Neil"), std::string::npos) << readable;
    EXPECT_NE(readable.find("USCode:123   FI:F1"), std::string::npos) << readable;
    // The last criterion is F1, so a text ending in 1 has no separator blanks left after it.
    EXPECT_EQ(readable.back(), '1');  // trimmed
    const std::string syntax = value("SELECT where_syntax FROM FilterItemInfo").toString();
    EXPECT_NE(syntax.find("(reg_num like '%KR%')"), std::string::npos) << syntax;
    // Dates are compared as text, where '2001-06-01' sorts after '2001'. The upper year is
    // therefore extended to its last day, while the bare '1995' already sorts before every day of
    // that year.
    EXPECT_NE(syntax.find("(anno_date BETWEEN '1995' AND '2001-12-31')"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("(assignees like '%O''Neil%')"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("(valid_thru like '%1999%')"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("(fis like '%F1%')"), std::string::npos) << syntax;
    // The class condition is exactly 21 characters long and must close the whole text.
    EXPECT_EQ(syntax.substr(syntax.size() - 21), "(patent_class = '32')");
    EXPECT_EQ(charts::GetFilterText(subject), readable);

    auto again = open();
    EXPECT_EQ(again->chkClass1->Value(), velt::forms::vbUnchecked);
    EXPECT_EQ(again->chkClass2->Value(), velt::forms::vbChecked);
    EXPECT_TRUE(again->chkKind3->Value());
    EXPECT_FALSE(again->chkKind1->Value());
    EXPECT_EQ(again->cboNum->ListIndex(), 3);
    EXPECT_EQ(again->cboDate->ListIndex(), 2);
    // The number and date boxes are compared too, which works because the dialog reopens on the
    // kinds that were stored, 3 and 2.
    for (int i = 0; i < kCriteria; ++i)
        EXPECT_EQ(again->criterionBox(i)->Text(), velt::mgr::vbTrim(typed[static_cast<std::size_t>(i)])) << i;
}

TEST_F(FilterDialogTest, StoredKindsAndClassesAreReadByTheirBits) {
    const struct {
        Variant classBits;
        Variant kind;
        bool patent, utility, published, registered, announced;
    } table[] = {
        {1, 2, true, false, false, true, false},   {2, 6, false, true, false, false, true},
        {3, 3, true, true, false, true, false},    {0, 0, false, false, false, false, false},
        {N, 9, false, false, false, false, false}, {7, 1, false, false, true, false, false},
    };
    // Class bits 1 and 2 each tick their own box, and the extra bit in 7 is ignored. The kinds
    // show one option at most: 3 gives registered alone, 6 gives announced alone, and 0 and 9 give
    // none. A NULL class leaves both boxes clear.
    for (const auto& row : table) {
        // The row of the previous case goes first, so each dialog opens on one stored filter only.
        db().execute("DELETE FROM FilterInfo");
        db().execute("INSERT INTO FilterInfo(subject_id, class, kind) VALUES (?, ?, ?)",
                     {subject, row.classBits, row.kind});
        auto f = open();
        const std::string which = describe(Rows{{row.classBits, row.kind}});
        EXPECT_EQ(f->chkClass1->Value() == velt::forms::vbChecked, row.patent) << which;
        EXPECT_EQ(f->chkClass2->Value() == velt::forms::vbChecked, row.utility) << which;
        EXPECT_EQ(f->chkKind1->Value(), row.published) << which;
        EXPECT_EQ(f->chkKind2->Value(), row.registered) << which;
        EXPECT_EQ(f->chkKind3->Value(), row.announced) << which;
    }
}

TEST_F(FilterDialogTest, SwitchingTheNumberKindShowsItsStoredText) {
    db().execute("INSERT INTO FilterInfo(subject_id, class, kind, public_num, anno_date) VALUES (?, 3, 1, 'P*', '2000')",
                 {subject});
    auto f = open();
    // The dialog opens on the kind whose column holds a text: public_num is position 1 of the
    // numbers and anno_date position 2 of the dates.
    EXPECT_EQ(f->cboNum->ListIndex(), 1);
    EXPECT_EQ(f->txtNum->Text(), "P*");
    EXPECT_EQ(f->cboDate->ListIndex(), 2);
    EXPECT_EQ(f->txtDate->Text(), "2000");
    f->txtNum->setText("typed, not stored");
    // Position 0 has nothing stored, so the box is emptied. Coming back to 1 shows the stored P*
    // again, which means that text typed but not stored is lost on a switch.
    f->cboNum->setListIndex(0);
    EXPECT_EQ(f->txtNum->Text(), "");
    f->cboNum->setListIndex(1);
    EXPECT_EQ(f->txtNum->Text(), "P*");
    f->cboDate->setListIndex(4);
    EXPECT_EQ(f->txtDate->Text(), "");
}

TEST_F(FilterDialogTest, ChoosingACountryPutsItsCodeInTheBox) {
    auto f = open();
    // The choice must replace this text, not add to it. The lists are sorted by code, so positions
    // 0, 1 and 2 are JP, KR and US.
    f->txtAssNation->setText("XX or YY");
    f->cboAssNation->setListIndex(2);
    EXPECT_EQ(f->txtAssNation->Text(), "US");
    f->cboPriNation->setListIndex(0);
    EXPECT_EQ(f->txtPriNation->Text(), "JP");
    f->cboAssigneeNation->setListIndex(1);
    EXPECT_EQ(f->txtAssigneeNation->Text(), "KR");
}

TEST_F(FilterDialogTest, ARefusedCriterionAtOkStoresNothingAndKeepsTheDialog) {
    auto first = open();
    // A filter is stored first, so a refused OK that cleared or half replaced it would show up in
    // storedState.
    first->txtTitle->setText("cell");
    first->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1);
    const std::string before = storedState();

    auto f = open();
    f->txtAssignee->setText("AND 삼성");
    // A valid criterion that is typed along with the refused one must not be stored either.
    f->txtIpc->setText("H01");
    gintDialogResult = -1;
    f->cmdOk_Click();
    // The untouched -1 tells the caller that nothing was confirmed, and the dialog stays loaded
    // with its texts for the user to mend.
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_TRUE(f->Loaded());
    ASSERT_EQ(messageTexts(), std::vector<std::string>{"출원인:처음에 연산자 AND나 OR이 올 수 없습니다"});
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(storedState(), before);
    EXPECT_EQ(f->txtAssignee->Text(), "AND 삼성");
    EXPECT_EQ(f->txtIpc->Text(), "H01");
    EXPECT_EQ(f->txtTitle->Text(), "cell");
    // The counts of the criteria before the refused one are shown.
    EXPECT_EQ(f->txtTitleR->Text(), "2");
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 2/5");

    // Mended, OK stores the whole filter.
    f->txtAssignee->setText("삼성");
    f->txtIpc->setText("");
    f->cmdOk_Click();
    EXPECT_EQ(gintDialogResult, 1);
    // Of the two cell titles only KR-1 has 삼성 among its assignees, so the others are cleared.
    EXPECT_EQ(flags(), (Rows{{"KR-1", 1}, {"KR-2", 0}, {"KR-3", 0}, {"KR-4", 0}, {"KR-5", 0}}));
}

TEST_F(FilterDialogTest, HostileTextsOnlyCount) {
    auto f = open();
    f->cmdApply_Click();  // builds ApplPriority once
    // The dump is taken after a first Apply, as building the working table would otherwise count
    // as a change made by one of the texts.
    const std::string before = dumpDatabase();
    // The list mixes quotes and comment marks, wildcards, open brackets and misplaced operators.
    // Each text may be counted or refused, but it must cause no handler error and change no data.
    const std::vector<std::string> hostile = {
        "'); DELETE FROM ApplMain; --", "%", "_", "' OR 1=1 --", "*", "\"", "[a", "a) OR (1=1", "/*",
        "1995~2000~2005", "not", "AND", "x OR", "%' OR '1'='1"};
    for (const std::string& text : hostile) {
        // Earlier messages are dropped so that those read below belong to this text alone.
        m_script.clearRecords();
        f->txtTitle->setText(text);
        f->txtIpc->setText(text);
        f->cmdApply_Click();
        EXPECT_EQ(m_script.handlerErrors(), std::vector<std::string>{}) << text;
        const auto shown = m_script.messages();
        if (shown.empty()) {
            EXPECT_NE(f->txtTitleR->Text(), "") << text;
            EXPECT_EQ(f->lblResult->Caption().rfind("필터건수/전체건수 = ", 0), 0u) << text;
        } else {
            // A refusal names the criterion and leaves the counts.
            ASSERT_EQ(shown.size(), 1u) << text;
            EXPECT_EQ(shown[0].icon(), velt::forms::vbInformation) << shown[0].prompt;
            // Both boxes hold the same text, and the title is judged before the IPC, so a refusal
            // names the title.
            EXPECT_EQ(shown[0].prompt.rfind("명칭:", 0), 0u) << shown[0].prompt;
        }
        EXPECT_EQ(f->txtTitle->Text(), text);
    }
    EXPECT_EQ(dumpDatabase(), before);

    // Stored as typed and restored so.
    f->txtTitle->setText("'); DELETE FROM ApplMain; --");
    f->txtIpc->setText("");
    f->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1);
    // The seven rows are the subject's five and the other subject's two.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), 7);
    // The text is searched for literally and no title contains it, so every flag of the subject
    // becomes 0.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND filter_flag = 1", {subject}), 0);
    auto again = open();
    EXPECT_EQ(again->txtTitle->Text(), "'); DELETE FROM ApplMain; --");
}

TEST_F(FilterDialogTest, PriorityDatesAreTheSubjectsOwnAndCountEachPatentOnce) {
    auto f = open();
    f->cboDate->setListIndex(4);
    // KR-1 claims 1997-06-01 and 1997-08-01. Counting the matching claims would give 2; counting
    // patents gives 1.
    f->txtDate->setText("1997*");  // both claims of KR-1
    f->cmdApply_Click();
    EXPECT_EQ(f->txtDateR->Text(), "1");
    f->txtDate->setText("1995~1996");  // KR-4; the other subject's KR-1 and KR-3 claim 1995 too
    f->cmdApply_Click();
    EXPECT_EQ(f->txtDateR->Text(), "1");
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 1/5");
    f->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1);
    const Rows expected{{"KR-1", 0}, {"KR-2", 0}, {"KR-3", 0}, {"KR-4", 1}, {"KR-5", 0}};
    EXPECT_EQ(flags(), expected);

    // Another subject's priorities in the working table: the stored filter,
    // applied again, still judges by the subject's own.
    charts::BuildApplPriority(other, 0);
    // The flags are raised by hand first, so the zeros expected below must have been written by
    // this ApplyFilter call.
    db().execute("UPDATE ApplMain SET filter_flag = 1 WHERE subject_id = ?", {subject});
    ASSERT_TRUE(velt::mgr::intake::ApplyFilter(subject).applied);
    EXPECT_EQ(flags(), expected);
    // The working table still holds the other subject's numbers; the subject's own would be KR-1,
    // KR-2 and KR-4. The flags were thus judged correctly without relying on what the table held.
    EXPECT_EQ(rows("SELECT DISTINCT appl_num FROM ApplPriority ORDER BY 1"), (Rows{{"KR-1"}, {"KR-3"}}));
    EXPECT_EQ(rows("SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?", {subject}),
              (Rows{{5, 1}}));
}

// ApplPriority is shared by every program on the file. Another program
// rebuilds it for its own subject (whose KR-1 and KR-3 claim 1995) right
// after the first Apply built it; then before a second Apply and again
// during it, right after the Apply took the table back for the subject; then
// so around OK's Apply: every count of the priority dates is the subject's
// own, and so is what OK stores.
TEST_F(FilterDialogTest, AnotherProgramsRebuildNeverReachesTheCounts) {
    auto f = open();
    f->cboDate->setListIndex(4);
    // If the other subject's rows were used, KR-1 and KR-3 would match by number and the count
    // would be 2 instead of 1.
    f->txtDate->setText("1995~1996");  // KR-4 alone
    {
        // The helper lives only for this block, so its interference is limited to this one Apply.
        velt::testsupport::OtherProgramBetween between("ApplPriority", {"ApplPriority"}, other);
        f->cmdApply_Click();
        // One action without a failure proves that the rebuild really took place; otherwise the
        // right counts would prove nothing.
        EXPECT_EQ(between.acted(), 1);
        EXPECT_EQ(between.failure(), "");
    }
    EXPECT_EQ(f->txtDateR->Text(), "1");
    EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 1/5");
    for (const char* next : {"apply", "ok"}) {
        SCOPED_TRACE(next);
        // The table belongs to the other subject before the click as well, so the dialog cannot
        // rely on its own earlier build.
        ASSERT_EQ(velt::testsupport::otherProgramBuilds({"ApplPriority"}, other), "");
        velt::testsupport::OtherProgramBetween between("ApplPriority", {"ApplPriority"}, other);
        if (std::string(next) == "apply")
            f->cmdApply_Click();
        else
            f->cmdOk_Click();
        EXPECT_EQ(between.acted(), 1);
        EXPECT_EQ(between.failure(), "");
        EXPECT_EQ(f->txtDateR->Text(), "1");
        EXPECT_EQ(f->lblResult->Caption(), "필터건수/전체건수 = 1/5");
    }
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(flags(), (Rows{{"KR-1", 0}, {"KR-2", 0}, {"KR-3", 0}, {"KR-4", 1}, {"KR-5", 0}}));
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(FilterDialogTest, AFailedApplyOrStoreShowsTheReasonAndKeepsEverything) {
    auto first = open();
    first->txtTitle->setText("cell");
    first->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1);
    const std::string before = storedState();

    auto f = open();
    f->txtTitle->setText("solar");
    // The trigger makes the insert into FilterItemInfo fail, so the store breaks off in the middle
    // of OK and not at the check of the criteria.
    db().execute("CREATE TRIGGER fail_store BEFORE INSERT ON FilterItemInfo BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    gintDialogResult = -1;
    f->cmdOk_Click();
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_TRUE(f->Loaded());
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbCritical);
    EXPECT_NE(m_script.messages()[0].prompt.find("disk full"), std::string::npos) << m_script.messages()[0].prompt;
    // The state also covers FilterInfo, the flags and the tree's counts, so no part of the failed
    // store may remain in them.
    EXPECT_EQ(storedState(), before);
    EXPECT_EQ(f->txtTitle->Text(), "solar");

    // A count that fails: the reason, no counts, the dialog usable.
    db().execute("DROP TRIGGER fail_store");
    m_script.clearRecords();
    // Without its column the count of the title cannot run, which stands for a failure of the
    // database as opposed to a refused text.
    db().execute("ALTER TABLE ApplMain RENAME COLUMN title TO title_gone");
    f->cmdApply_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("명칭:"), std::string::npos) << m_script.messages()[0].prompt;
    // The figures are emptied and the label returns to its opening text, so no older count can be
    // taken for the result of this Apply.
    EXPECT_EQ(f->txtTitleR->Text(), "");
    EXPECT_EQ(f->lblResult->Caption(), "적용 버튼을 누르시면 검색조건에 맞는 건수를 확인할 수 있습니다");
    db().execute("ALTER TABLE ApplMain RENAME COLUMN title_gone TO title");
    // The same dialog is used again once the column is back; solar then lets KR-1, KR-3 and KR-4
    // through.
    f->cmdOk_Click();
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(flags(), (Rows{{"KR-1", 1}, {"KR-2", 0}, {"KR-3", 1}, {"KR-4", 1}, {"KR-5", 0}}));
}

TEST_F(FilterDialogTest, CloseStoresNothing) {
    auto f = open();
    f->txtTitle->setText("solar");
    const std::string before = storedState();
    // Starting from 1, a Close that left the global alone would look like an OK to the caller.
    gintDialogResult = 1;
    f->cmdClose_Click();
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(storedState(), before);
}

TEST_F(FilterDialogTest, TheTreeMenuOpensTheDialogAndTheChartsFollowTheFilter) {
    installFamilyLists();
    std::int32_t id = subject;
    tree::TreeMenuTexts texts;
    // The handler runs when the menu shows the dialog modally and plays the user's part. It has to
    // end with a click that closes the dialog, so that the menu call can return.
    m_script.onModalShow([&](velt::forms::Form& form) {
        auto& dialog = dynamic_cast<frmFiltering&>(form);
        EXPECT_EQ(dialog.lngSubjectId, subject);
        dialog.txtTitle->setText("solar or battery");
        dialog.chkKind2->setValue(true);
        dialog.cmdOk_Click();
    });
    EXPECT_EQ(tree::VeltTreeMgrMenus(id, 4, texts, treeMenuDialogs()), 1);
    EXPECT_EQ(texts.appMsg, "succeed");
    // The title matches KR-1 to KR-4, but only KR-2 (21) and KR-4 (22) are registered, so two
    // patents remain.
    EXPECT_EQ(flags(), (Rows{{"KR-1", 0}, {"KR-2", 1}, {"KR-3", 0}, {"KR-4", 1}, {"KR-5", 0}}));
    EXPECT_EQ(rows("SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?", {subject}),
              (Rows{{5, 2}}));
    // The chosen kind is not part of the readable text, which names the typed criteria only.
    EXPECT_EQ(charts::GetFilterText(subject), "명칭:solar or battery");

    m_script.onModalShow([](velt::forms::Form& form) { dynamic_cast<frmFiltering&>(form).cmdClose_Click(); });
    EXPECT_EQ(tree::VeltTreeMgrMenus(id, 4, texts, treeMenuDialogs()), -1);
}

// The working tables of the charts are kept while the subject is unchanged;
// the flags OK sets are a change, so the next chart counts the new filter.
TEST_F(FilterDialogTest, AChartOpenedAfterOkCountsTheNewFilter) {
    // Opens the chart's condition dialog afresh each time and returns its applicant list, where
    // the number in brackets is a count of patents.
    const auto ranking = [&] {
        charts::frmChart003Condition chart;
        chart.showFor(subject, "CHT003");
        std::vector<std::string> lines;
        for (int i = 0; i < chart.lst1Item->ListCount(); ++i) lines.push_back(chart.lst1Item->List(i));
        chart.cmdClose_Click();
        return lines;
    };
    // KR-1 (the one with applicants) is filtered out.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"[4]UnKnown"}));
    // The second opening finds the working tables already made for an unchanged subject and must
    // give the same list.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"[4]UnKnown"}));
    // OK with the open filter lets every patent through.
    auto f = open();
    gintDialogResult = -1;
    f->cmdOk_Click();
    ASSERT_EQ(gintDialogResult, 1);
    // KR-1 is let in now and its two applicants count 1 each. The four patents without applicants
    // stay together under UnKnown.
    EXPECT_EQ(ranking(), (std::vector<std::string>{"[1]O'Neil", "[1]삼성", "[4]UnKnown"}));
    EXPECT_TRUE(messageTexts().empty());
}

// The relative luminance of a colour and the contrast of two, as the web's
// accessibility guidelines count them (at least 4.5:1 for text).
double luminance(const QColor& c) {
    // Undoes the gamma of one channel, given from 0 to 1: a straight line near black, a power
    // curve above it.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The order of the colours does not matter. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The counts under 적용건수 were drawn in a disabled box's light grey on the
// yellow of a count that narrows the subject and on white: about 2.1:1.
// Their figures, as painted, now stand out from both by at least 4.5:1; the
// boxes still take no input.
TEST_F(FilterDialogTest, TheCountsReadOnYellowAndOnWhite) {
    auto f = open();
    f->txtTitle->setText("solar");
    // Apply comes before Show, as it writes the figures and sets the colours that are then
    // measured.
    f->cmdApply_Click();
    f->Show();
    const struct {
        const char* name;
        velt::forms::TextBox* box;
        long back;
    } counts[] = {{"narrowing", f->txtTitleR, velt::forms::vbYellow}, {"whole", f->txtAbstractR, velt::forms::vbWhite}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        // The measurement makes sense only on the expected colour, so the test stops here if the
        // box has another.
        ASSERT_EQ(c.box->BackColor(), c.back);
        EXPECT_FALSE(c.box->Enabled());
        // Inside the box's border; the figures stand at its right.
        const QImage picture = c.box->grab().toImage();
        // Leaving out three pixels on each side keeps a dark border from being measured as if it
        // were a figure.
        const QRect inside = picture.rect().adjusted(3, 3, -3, -3);
        // The figures stand at the right, so a pixel halfway down the left edge shows the bare
        // background.
        const QColor background = picture.pixelColor(inside.left(), inside.center().y());
        EXPECT_LT(contrast(background, velt::forms::colorFromOle(c.back)), 1.1) << "the box's own colour";
        // The best pixel decides, because smoothed edges of the figures blend into the background
        // and only the core of a stroke has the full text colour.
        double best = 1.0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                best = std::max(best, contrast(picture.pixelColor(x, y), background));
        EXPECT_GE(best, 4.5) << c.box->Text();
    }
}

TEST_F(FilterDialogTest, RendersWholeAtTheFormsSize) {
    // Long Korean texts and a date range fill several boxes for the picture. Neither word occurs
    // in a title, so the title count is 0.
    db().execute("INSERT INTO FilterInfo(subject_id, class, kind, title, appl_date, assignees) "
                 "VALUES (?, 3, 1, '저소음* or 휴대전화', '1995~2000', '삼성전자')",
                 {subject});
    auto f = open();
    f->cmdApply_Click();
    f->Show();
    const QImage picture = f->grab().toImage();
    velt::testsupport::savePicture(picture, "frmFiltering");
    // An image counts device pixels, so this equality holds at a device pixel ratio of 1.
    EXPECT_EQ(picture.width(), f->width());
    EXPECT_EQ(f->txtTitleR->Text(), "0");
    // The rows lie inside the tab and above the result frame; the buttons
    // inside the form.
    EXPECT_LT(f->txtUscode->geometry().bottom(), f->fraResult->geometry().top());
    EXPECT_LE(f->cmdClose->geometry().right(), f->width());
    EXPECT_LE(f->cmdClose->geometry().bottom(), f->height());
}

}  // namespace
}  // namespace velt::mgr::navigator::test
