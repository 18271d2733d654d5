// Choosing the subject and the patent, and the working tables behind them.
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"
#include "tests/value/ValueFixture.h"
#include "value/engine/ValueDatabase.h"
#include "value/ui/ValueGlobal.h"

namespace valuetest {
namespace {

using velt::db::Variant;

// KR1999-0000001 belongs to both subjects with different titles, so a lookup by number alone could
// show the wrong one. The patents of chip are added out of order, and one of them has a Null title
// and filter flag 0.
class SelectionTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        cell = addSubject("배터리");
        addPatent(chip, "KR2001-0000003", std::string("반도체 소자"));
        addPatent(chip, "KR1999-0000001", std::string("메모리 셀"));
        addPatent(chip, "KR2000-0000002", std::nullopt, 0);
        addPatent(cell, "KR1999-0000001", std::string("전극"));
        addPatent(cell, "JP2002-0000009", std::string("전해질"));
    }
    // Reads through the value program's own connection, where a plain table name means that
    // connection's working table; db() is a second connection and sees the shared tables. Usable
    // once loadWindow has opened the connection.
    std::int64_t count(const std::string& sql) { return velt::value::gConn->scalar(sql).toInt64(); }
    std::int32_t chip = 0;
    std::int32_t cell = 0;
};

TEST_F(SelectionTest, ChoosingASubjectListsItsNumbersAndRebuildsTheWorkingTables) {
    auto w = loadWindow();
    w->cboSubject->setListIndex(0);  // 반도체
    EXPECT_EQ(w->lngCurrentSubjectId, chip);
    // The numbers come sorted, though they were added as 3, 1, 2, and the patent with filter flag
    // 0 is among them.
    ASSERT_EQ(w->cboApplNum->ListCount(), 3);
    EXPECT_EQ(w->cboApplNum->List(0), "KR1999-0000001");
    EXPECT_EQ(w->cboApplNum->List(1), "KR2000-0000002");
    EXPECT_EQ(w->cboApplNum->List(2), "KR2001-0000003");
    EXPECT_EQ(w->cboApplNum->Text(), "");
    // Every patent of the subject, filtered or not; years cut from dates.
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl WHERE subject_id = " + std::to_string(chip)), 3);
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM ApplInfo"), 3);
    // addPatent gives each patent the dates 2001-02-23 and 2002-08-30; the years taken from them
    // are text.
    EXPECT_EQ(velt::value::gConn->scalar("SELECT appl_yr FROM ApplInfo WHERE appl_num = 'KR2001-0000003'"),
              Variant("2001"));
    EXPECT_EQ(velt::value::gConn->scalar("SELECT public_yr FROM ApplInfo WHERE appl_num = 'KR2001-0000003'"),
              Variant("2002"));
    EXPECT_EQ(velt::value::gConn->scalar("SELECT filter_flag FROM SubjectAppl WHERE appl_num = 'KR2000-0000002'"),
              Variant(0));

    // Another subject's rows replace them.
    w->cboSubject->setListIndex(1);
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl WHERE subject_id = " + std::to_string(cell)), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ApplInfo WHERE title = '전해질'"), 1);
}

TEST_F(SelectionTest, TheDataManagersWorkingTablesSeeNoChange) {
    // Rows in the shared tables, as the data manager would leave them. Subject 99 tells them apart
    // from the three rows the window fills in.
    db().execute(
        "INSERT INTO SubjectAppl (root_id, subject_id, appl_num, filter_flag) VALUES (99, 99, 'US0000001', 1)");
    db().execute("INSERT INTO ApplInfo (appl_num, title) VALUES ('US0000001', 'Widget')");
    auto w = loadWindow();
    w->cboSubject->setListIndex(0);
    // 3 and not 4: the temporary table hides the shared one of the same name, so the row of
    // subject 99 does not show.
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 3);
    // Another connection, as the data manager has, still reads its own rows.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM SubjectAppl"), Variant(1));
    EXPECT_EQ(db().scalar("SELECT appl_num FROM SubjectAppl"), Variant("US0000001"));
    EXPECT_EQ(db().scalar("SELECT title FROM ApplInfo"), Variant("Widget"));
    // And what the data manager rebuilds does not reach the value program.
    db().execute("DELETE FROM SubjectAppl");
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 3);
}

TEST_F(SelectionTest, TwoConnectionsKeepTheirOwnWorkingTables) {
    // Both connections open the same file, so rows written to a shared table by one would turn up
    // in the other's counts.
    auto first = velt::value::openValueConnection(velt::db::dataSourcePath("velt2"));
    auto second = velt::value::openValueConnection(velt::db::dataSourcePath("velt2"));
    velt::value::FillSubjectAppl(*first, chip);
    velt::value::FillSubjectAppl(*second, cell);
    EXPECT_EQ(first->scalar("SELECT count(*) FROM SubjectAppl WHERE subject_id = ?", {chip}), Variant(3));
    EXPECT_EQ(second->scalar("SELECT count(*) FROM SubjectAppl WHERE subject_id = ?", {cell}), Variant(2));
    EXPECT_EQ(second->scalar("SELECT count(*) FROM SubjectAppl WHERE subject_id = ?", {chip}), Variant(0));
    // The working tables take the shared tables' layout, collation included.
    EXPECT_EQ(first->scalar("SELECT count(*) FROM SubjectAppl WHERE appl_num = 'kr1999-0000001'"), Variant(1));
    velt::value::prepareWorkingTables(*first);  // again: nothing changes
    EXPECT_EQ(first->scalar("SELECT count(*) FROM SubjectAppl"), Variant(3));
}

TEST_F(SelectionTest, ASubjectWithoutPatentsEmptiesTheWorkingTables) {
    const std::int32_t empty = addSubject("가스");
    auto w = loadWindow();
    // Fills the working tables first, so that there is something to empty. 가스 sorts to the front,
    // which puts 반도체 at position 1.
    w->cboSubject->setListIndex(1);  // 반도체
    for (int i = 0; i < w->cboSubject->ListCount(); ++i)
        if (w->cboSubject->List(i) == "가스") w->cboSubject->setListIndex(i);
    EXPECT_EQ(w->lngCurrentSubjectId, empty);
    EXPECT_EQ(w->cboApplNum->ListCount(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplInfo"), 0);
}

TEST_F(SelectionTest, ChoosingAPatentShowsItsTitleAndAFreshEvaluation) {
    auto w = loadWindow();
    choose(*w, "반도체", "KR2001-0000003");
    EXPECT_EQ(w->strApplNum, "KR2001-0000003");
    EXPECT_EQ(w->txtTitle->Text(), "반도체 소자");
    grade(*w, kExampleScores, kExampleWeights);
    w->txtEvaluator->setText("김평가");
    w->txtLargeW[2]->setText("3");

    // The same patent again keeps everything entered.
    w->cboApplNum_Click();
    EXPECT_EQ(w->txtEvaluator->Text(), "김평가");
    EXPECT_EQ(w->txtVal[1]->Text(), "3");

    // Another patent starts afresh, once the user lets the input not saved
    // go; its Null title shows as none, never as the title of the patent
    // before.
    m_script.answer(velt::forms::vbYes);
    // The answer had to be queued beforehand, because the question is asked while this call runs.
    // Position 1 is KR2000-0000002, the patent without a title.
    w->cboApplNum->setListIndex(1);
    EXPECT_EQ(w->strApplNum, "KR2000-0000002");
    EXPECT_EQ(w->txtTitle->Text(), "");
    EXPECT_EQ(w->txtEvaluator->Text(), "");
    for (int n = 1; n <= 18; ++n) {
        EXPECT_EQ(w->txtVal[n]->Text(), "") << n;
        EXPECT_EQ(w->cbo[n][0]->ListIndex(), -1) << n;
        EXPECT_EQ(w->txtW[n]->Text(), "1") << n;
    }
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(w->txtLargeW[k]->Text(), "1");
    const std::vector<std::string> asked = prompts();
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 tests for the start of the string. The number named is that of the
    // patent being left, not of the one chosen.
    EXPECT_EQ(asked[0].rfind("저장하지 않은 가치평가 입력이 있습니다: 출원번호 KR2001-0000003의 ", 0), 0u) << asked[0];
}

TEST_F(SelectionTest, TheSameSubjectAgainKeepsTheEvaluationButEmptiesTheNumberList) {
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    grade(*w, kExampleScores);
    // Deleted behind the window's back: the list drops to 2 numbers only if choosing the subject
    // reads the database again.
    db().execute("DELETE FROM ApplMain WHERE appl_num = 'KR2000-0000002'");
    // Going through -1 makes position 0 a new choice; the evaluation has to outlast both steps.
    w->cboSubject->setListIndex(-1);
    w->cboSubject->setListIndex(0);
    EXPECT_EQ(w->txtVal[1]->Text(), "3");
    EXPECT_EQ(w->cboApplNum->Text(), "");
    EXPECT_EQ(w->cboApplNum->ListCount(), 2);
    EXPECT_EQ(count("SELECT count(*) FROM SubjectAppl"), 2);

    // Another subject clears, and no patent of it is chosen yet: the title
    // of the previous subject's patent goes. Its patent of the same number
    // then does not clear the evaluation again. The grades not saved are
    // asked about first.
    m_script.answer(velt::forms::vbYes);
    w->cboSubject->setListIndex(1);
    EXPECT_EQ(w->txtVal[1]->Text(), "");
    EXPECT_EQ(w->txtTitle->Text(), "");
    grade(*w, kExampleScores);
    // JP2002-0000009 sorts first, so the shared number is at position 1. The grades just entered
    // stay, but the title is read for the new subject: 전극, not 메모리 셀.
    w->cboApplNum->setListIndex(1);  // KR1999-0000001 of 배터리
    EXPECT_EQ(w->cboApplNum->Text(), "KR1999-0000001");
    EXPECT_EQ(w->txtVal[1]->Text(), "3");
    EXPECT_EQ(w->txtTitle->Text(), "전극");
}

// A choice from the list sets the current subject and patent. Text that happens to match an entry
// leaves the id at 0 and loads nothing.
TEST_F(SelectionTest, TypingIntoTheListsChoosesNothing) {
    auto w = loadWindow();
    w->cboSubject->setText("반도체");
    EXPECT_EQ(w->lngCurrentSubjectId, 0);
    EXPECT_EQ(w->cboApplNum->ListCount(), 0);
    w->cboApplNum->setText("KR1999-0000001");
    EXPECT_EQ(w->strApplNum, "");
    EXPECT_EQ(w->txtTitle->Text(), "");
}

// Put unescaped into an SQL text, the quote would end the string early and the lookup would fail.
TEST_F(SelectionTest, ANumberWithAQuoteIsLookedUpAsTyped) {
    addPatent(chip, "KR'99", std::string("따옴표"));
    auto w = loadWindow();
    choose(*w, "반도체", "KR'99");
    EXPECT_EQ(w->txtTitle->Text(), "따옴표");
    EXPECT_TRUE(prompts().empty());
}

TEST_F(SelectionTest, AFailedRebuildIsReportedAndTheWindowGoesOn) {
    auto w = loadWindow();
    // Takes away one working table after the window has prepared it, so the rebuild fails at
    // ApplInfo.
    velt::value::gConn->execute("DROP TABLE temp.ApplInfo");
    w->cboSubject->setListIndex(0);
    const auto shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("ApplInfo"), std::string::npos) << shown[0];
    // The number list is filled in spite of the error, so a patent can still be chosen.
    EXPECT_EQ(w->cboApplNum->ListCount(), 3);
}

}  // namespace
}  // namespace valuetest
