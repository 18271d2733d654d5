// The record editor: the edit list and the positions, the display of a
// record with its lists, the change tracking, the write of the shown record
// with its My Patent lists, the move with its save question, the private
// working copy, the picture, and the tree menu's way in.

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/editor/EditorDialogList.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "tests/datamgr/editor/EditorFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::editor::test {
namespace {

using velt::forms::vbNo;
using velt::forms::vbYes;

TEST(EditListsTest, SplitAndJoinKeepEveryEntryAndTheParallelLists) {
    EXPECT_EQ(splitList(""), Texts{});
    EXPECT_EQ(splitList("  "), Texts{});
    EXPECT_EQ(splitList("a| b |"), (Texts{"a", " b ", ""}));
    std::string long150;
    for (int i = 1; i <= 150; ++i) long150 += (i > 1 ? "|" : "") + std::string("US") + std::to_string(i);
    EXPECT_EQ(splitList(long150).size(), 150u);

    const struct {
        const char* name;
        GridRows rows;
        std::string list, parallel;
        int orphan;
    } cases[] = {
        {"countries beside names", {{"A", "KR"}, {"B", ""}, {"C", "US"}}, "A|B|C", "KR||US", 0},
        {"one name without country", {{"A", ""}}, "A", "", 0},
        {"two without countries", {{"A", ""}, {" B ", " "}}, "A|B", "|", 0},
        {"blank rows close up", {{"", ""}, {" A ", " KR "}, {"", ""}, {"B", "JP"}}, "A|B", "KR|JP", 0},
        {"country without a name", {{"A", "KR"}, {" ", "US"}}, "A", "KR", 2},
        {"nothing", {{"", ""}, {" ", ""}}, "", "", 0},
    };
    for (const auto& c : cases) {
        const JoinedList joined = joinList(c.rows);
        EXPECT_EQ(joined.list, c.list) << c.name;
        EXPECT_EQ(joined.parallel, c.parallel) << c.name;
        EXPECT_EQ(rowWithoutEntry(c.rows), c.orphan) << c.name;
    }
}

// Ten patents, 2, 5 and 9 filtered: the edit list, the counts, the labels
// and the first filtered patent shown.
TEST_F(EditorTest, LoadBuildsTheEditListAndShowsTheFirstFilteredPatent) {
    frmEdit& f = open(s);
    EXPECT_TRUE(messageTexts().empty()) << messageTexts()[0];
    EXPECT_EQ(f.Caption(), "VELT 2.1 - 편집 주제");
    EXPECT_EQ(f.txtSubject->Text(), "편집 주제");
    EXPECT_TRUE(f.hasWorkingCopy());
    EXPECT_EQ(workingCopy("SELECT appl_num, seq_total, seq_filter, state FROM TempEdit ORDER BY seq_total"),
              (Rows{{"KR-01", 1, N, 0},
                    {"KR-02", 2, 1, 0},
                    {"KR-03", 3, N, 0},
                    {"KR-04", 4, N, 0},
                    {"KR-05", 5, 2, 0},
                    {"KR-06", 6, N, 0},
                    {"KR-07", 7, N, 0},
                    {"KR-08", 8, N, 0},
                    {"KR-09", 9, 3, 0},
                    {"KR-10", 10, N, 0}}));
    EXPECT_EQ(f.intTotalCount, 10);
    EXPECT_EQ(f.intFilterCount, 3);
    EXPECT_EQ(f.intCurPos, 1);
    EXPECT_EQ(f.lblCount->Caption(), "3/10");
    EXPECT_EQ(f.lblHsb->Caption(), "1 / 3");
    EXPECT_EQ(f.hsbEdit->Max(), 3);
    EXPECT_EQ(f.txtApplNum->Text(), "KR-02");
    EXPECT_TRUE(f.txtApplNum->Locked());
    EXPECT_EQ(f.strEditMode, "Edit");
    EXPECT_FALSE(f.cboPublicNation->Visible());
    EXPECT_FALSE(f.msgFi->Visible());
    EXPECT_FALSE(f.cmdHelp->Visible());
    EXPECT_EQ(f.Label18->Caption(), "대상건수(필터/전체) - ");
    EXPECT_EQ(f.optFilter->Caption(), "필터적용");
    EXPECT_EQ(f.msgCost->TextMatrix(0, 1), "출원/등록비");
}

// Numbers stored out of order, differing in case and repeated: the places
// follow the numbers without regard to case, equal numbers in the order they
// were stored. The same when the subject's index of numbers is gone and the
// database sorts the rows itself.
TEST_F(EditorTest, PlacesFollowTheNumbersWithoutRegardToCaseAndEqualOnesInStoredOrder) {
    const std::int32_t mixed = addSubject("대소문자", r);
    const struct {
        const char* num;
        bool passes;
    } stored[] = {{"kr-3", true}, {"KR-1", false}, {"us-1", true},  {"Kr-3", false}, {"kr-1", true},
                  {"KR-3", true}, {"JP-9", false}, {"kr-10", true}, {"KR-1", true}};
    for (const auto& p : stored) addPatent(mixed, r, p.num, {{"filter_flag", p.passes ? 1 : 0}});
    const Rows expected = {{"JP-9", 1, N}, {"KR-1", 2, N}, {"kr-1", 3, 1}, {"KR-1", 4, 2}, {"kr-10", 5, 3},
                           {"kr-3", 6, 4}, {"Kr-3", 7, N}, {"KR-3", 8, 5}, {"us-1", 9, 6}};
    const std::string list = "SELECT appl_num, seq_total, seq_filter FROM TempEdit ORDER BY seq_total";
    for (const bool indexed : {true, false}) {
        if (!indexed) db().execute("DROP INDEX ix_ApplMain_subject_appl");
        frmEdit& f = open(mixed);
        EXPECT_TRUE(messageTexts().empty()) << indexed;
        EXPECT_EQ(workingCopy(list), expected) << (indexed ? "by the index" : "sorted by the database");
        EXPECT_EQ(f.intTotalCount, 9);
        EXPECT_EQ(f.intFilterCount, 6);
        form().Unload();
    }
}

TEST_F(EditorTest, PositionsAreClampedToTheOrdering) {
    frmEdit& f = open(s);
    const struct {
        const char* name;
        bool all;
        std::int32_t position;
        std::int32_t shownAt;
        const char* applNum;
        const char* label;
    } cases[] = {
        {"filtered, third", false, 3, 3, "KR-09", "3 / 3"},
        {"filtered, above the count", false, 8, 3, "KR-09", "3 / 3"},
        {"all, same number is another patent", true, 3, 3, "KR-03", "3 / 10"},
        {"all, below 1", true, 0, 1, "KR-01", "1 / 10"},
        {"all, above the count", true, 12, 10, "KR-10", "10 / 10"},
    };
    for (const auto& c : cases) {
        if (c.all)
            f.optAll->setValue(true);
        else
            f.optFilter->setValue(true);
        f.intCurPos = c.position;
        f.LoadRecord();
        EXPECT_EQ(f.intCurPos, c.shownAt) << c.name;
        EXPECT_EQ(f.txtApplNum->Text(), c.applNum) << c.name;
        EXPECT_EQ(f.lblHsb->Caption(), c.label) << c.name;
    }
}

TEST_F(EditorTest, NoPatentPassingTheFilterShowsNothingUntilAllAreChosen) {
    db().execute("UPDATE ApplMain SET filter_flag = NULL WHERE subject_id = ?", {s});
    frmEdit& f = open(s);
    EXPECT_EQ(f.intCurPos, 0);
    EXPECT_EQ(f.lblCount->Caption(), "0/10");
    EXPECT_EQ(f.lblHsb->Caption(), "0 / 0");
    EXPECT_EQ(f.txtApplNum->Text(), "");
    f.optAll->setValue(true);
    EXPECT_EQ(f.txtApplNum->Text(), "KR-01");
    EXPECT_EQ(f.intCurPos, 1);
}

// The shown record: fields, combos, lists with their free rows, the long
// texts behind the text area.
TEST_F(EditorTest, ShowsTheRecordWithItsListsAndLongTexts) {
    frmEdit& f = open(s);
    EXPECT_EQ(f.txtTitle->Text(), "반도체 메모리");
    EXPECT_EQ(f.txtApplDate->Text(), "2001-02-03");
    EXPECT_EQ(f.cboApplNation->Text(), "KR(대한민국)");
    EXPECT_EQ(f.comboCode("Appl"), "KR");
    EXPECT_EQ(f.cboPatentClass->Text(), "등록특허");
    EXPECT_EQ(f.cboImportance->Text(), "A(핵심)");
    EXPECT_EQ(f.cboTech->ListCount(), 1);
    EXPECT_EQ(f.cboTech->List(0), "H01(반도체-소자)");
    EXPECT_EQ(f.cboApplNation->List(0), "JP()");
    EXPECT_EQ(f.comboCode("Tech"), "");
    EXPECT_EQ(column(f.msgInventor, 0), (Texts{"홍길동", "김철수", "이영희"}));
    EXPECT_EQ(column(f.msgInventor, 1), (Texts{"KR", " US"}));
    EXPECT_EQ(f.msgInventor->Rows(), 13);
    EXPECT_EQ(column(f.msgIpc, 0), (Texts{"H01L", "", "G06F"}));
    EXPECT_EQ(f.msgCost->Rows(), 10);
    EXPECT_EQ(f.msgFamily->Rows(), 10);
    EXPECT_EQ(f.txtOther->Text(), "첫 줄\r\n둘째 줄");
    f.optReview->setValue(true);
    EXPECT_EQ(f.txtOther->Text(), "검토");
}

// A stored country or code that the lists lack is shown and written back as
// stored, unless the analyst chooses an entry.
TEST_F(EditorTest, AStoredCodeTheListLacksIsKeptOnStoring) {
    db().execute("UPDATE ApplMain SET appl_country = 'XX', code_tech = 'Q9', patent_class = '99' "
                 "WHERE appl_num = 'KR-02' AND subject_id = ?",
                 {s});
    frmEdit& f = open(s);
    EXPECT_EQ(f.cboApplNation->ListIndex(), -1);
    EXPECT_EQ(f.cboApplNation->Text(), "XX");
    type("Title", f.txtTitle, "새 제목");
    f.cboImportance->setListIndex(1);
    f.cmdChange_Click();
    EXPECT_EQ(workingCopy("SELECT title, appl_country, code_tech, patent_class, code_importance FROM ApplMainTemp "
                          "WHERE appl_num = 'KR-02'"),
              (Rows{{"새 제목", "XX", "Q9", "99", "B"}}));
}

// What counts as a change: focus and leave 0, the old value typed back 0,
// a text-area switch 1, a cell edit and a click elsewhere 1.
TEST_F(EditorTest, ChangeCounting) {
    frmEdit& f = open(s);
    const struct {
        const char* name;
        std::function<void()> act;
        int counted;
    } cases[] = {
        {"focus and leave", [&] { type("Title", f.txtTitle, f.txtTitle->Text()); }, 0},
        {"old date typed back",
         [&] {
             f.Field_GotFocus("ApplDate");
             f.txtApplDate->setText("2001-02-04");
             f.txtApplDate->setText("2001-02-03");
             f.Field_LostFocus("ApplDate");
         },
         0},
        {"another nation and back",
         [&] {
             f.Field_GotFocus("ApplNation");
             f.cboApplNation->setListIndex(2);
             f.cboApplNation->setListIndex(1);
             f.Field_LostFocus("ApplNation");
         },
         0},
        {"text area switched",
         [&] {
             f.optAbstract->setValue(true);
             f.Field_GotFocus("Other");
             f.txtOther->setText("고친 초록");
             f.optReview->setValue(true);
         },
         1},
        {"cell edited then a click elsewhere",
         [&] {
             typeCell(f.msgFamily, 1, 0, "US123");
             typeCell(f.msgCitation, 1, 0, f.msgCitation->TextMatrix(1, 0));
             f.txtCell_LostFocus();
         },
         1},
        {"a cell left unchanged",
         [&] {
             typeCell(f.msgInventor, 1, 0, "홍길동");
             f.txtCell_LostFocus();
         },
         0},
    };
    for (const auto& c : cases) {
        f.intChangeCount = 0;
        c.act();
        EXPECT_EQ(f.intChangeCount, c.counted) << c.name;
    }
    // The switched text area kept the typed abstract.
    EXPECT_EQ(f.strAbstract, "고친 초록");
    EXPECT_EQ(f.txtOther->Text(), "검토");
    EXPECT_EQ(f.msgFamily->TextMatrix(1, 0), "US123");
}

// The write of the shown record: the lists joined, blanks as NULL, the long
// texts from their slots, the My Patent rows in grid order; the edit list
// marks the record.
TEST_F(EditorTest, StoringWritesTheFormsValuesAndTheMyPatentLists) {
    frmEdit& f = open(s);
    type("Title", f.txtTitle, "  it's 새 제목 ");
    type("PublicNum", f.txtPublicNum, "   ");
    f.optAbstract->setValue(true);
    type("Other", f.txtOther, "새 초록");
    f.optKeyword->setValue(true);
    typeCell(f.msgInventor, 2, 1, "JP");
    typeCell(f.msgInventor, 3, 0, " ");
    typeCell(f.msgAssignee, 1, 0, "삼성's");
    typeCell(f.msgCost, 1, 0, "2001-01-01");
    typeCell(f.msgCost, 3, 1, "10,000원");
    typeCell(f.msgEtc, 2, 0, "메모");
    f.txtCell_LostFocus();
    f.cmdChange_Click();
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], "9건의 데이터 항목을 수정하였습니다.");
    EXPECT_EQ(f.intChangeCount, 0);

    EXPECT_EQ(workingCopy("SELECT title, public_num, inventors, inventors_country, assignees, assignees_country, "
                          "ipc, abstract, review_comment, keyword, appl_date FROM ApplMainTemp WHERE appl_num = 'KR-02'"),
              (Rows{{"it's 새 제목", N, "홍길동|김철수", "KR|JP", "삼성's", N, "H01L|G06F", "새 초록", "검토", N,
                     "2001-02-03"}}));
    EXPECT_EQ(workingCopy("SELECT state FROM TempEdit WHERE appl_num = 'KR-02'"), (Rows{{1}}));
    EXPECT_EQ(rows("SELECT item1, item2 FROM MyPatentCost WHERE appl_num = 'KR-02' ORDER BY seq"),
              (Rows{{"2001-01-01", N}, {N, "10,000원"}}));
    EXPECT_EQ(rows("SELECT item1 FROM MyPatentEtc WHERE appl_num = 'KR-02' ORDER BY seq"), (Rows{{"메모"}}));
    // Nothing reaches the subject before Save All.
    EXPECT_EQ(value("SELECT title FROM ApplMain WHERE appl_num = 'KR-02' AND subject_id = ?", {s}), "반도체 메모리");

    // A second Change with nothing changed says so.
    f.cmdChange_Click();
    EXPECT_EQ(messageTexts().back(), "수정된 데이터 항목이 없습니다.");
    // Shown again, the My Patent rows come back in grid order.
    f.LoadRecord();
    EXPECT_EQ(column(f.msgCost, 0), (Texts{"2001-01-01"}));
    EXPECT_EQ(column(f.msgCost, 1), (Texts{"", "10,000원"}));
    EXPECT_EQ(f.msgCost->Rows(), 12);
}

// A list of 150 citations and its record round-trip unchanged.
TEST_F(EditorTest, ALongListRoundTripsWhole) {
    std::string citations;
    for (int i = 1; i <= 150; ++i) citations += (i > 1 ? "|" : "") + std::string("US") + std::to_string(i);
    db().execute("UPDATE ApplMain SET citations = ? WHERE appl_num = 'KR-02'", {citations});
    frmEdit& f = open(s);
    EXPECT_EQ(f.msgCitation->Rows(), 160);
    EXPECT_EQ(f.msgCitation->TextMatrix(150, 0), "US150");
    type("Title", f.txtTitle, "바뀐 제목");
    f.cmdChange_Click();
    EXPECT_EQ(workingCopy("SELECT citations FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{citations}}));
}

TEST_F(EditorTest, ListTextsThatWouldBeLostAreRefused) {
    frmEdit& f = open(s);
    // A "|" in an entry would split it.
    typeCell(f.msgFamily, 1, 0, "US1|US2");
    f.txtCell_LostFocus();
    EXPECT_EQ(f.msgFamily->TextMatrix(1, 0), "");
    EXPECT_EQ(f.intChangeCount, 0);
    ASSERT_EQ(messageTexts().size(), 1u);
    // In a My Patent list it is only text.
    typeCell(f.msgEtc, 1, 0, "a|b");
    f.txtCell_LostFocus();
    EXPECT_EQ(f.msgEtc->TextMatrix(1, 0), "a|b");

    // A country without its inventor is named and nothing is stored.
    typeCell(f.msgInventor, 5, 1, "US");
    f.txtCell_LostFocus();
    f.cmdChange_Click();
    ASSERT_EQ(messageTexts().size(), 2u);
    EXPECT_NE(messageTexts()[1].find("5번째 줄"), std::string::npos) << messageTexts()[1];
    EXPECT_NE(messageTexts()[1].find("발명인"), std::string::npos);
    EXPECT_GT(f.intChangeCount, 0);
    EXPECT_EQ(workingCopy("SELECT state FROM TempEdit WHERE appl_num = 'KR-02'"), (Rows{{0}}));
    EXPECT_EQ(count("SELECT count(*) FROM MyPatentEtc"), 0);
}

// Moving with changes asks once; Yes stores, No drops; the record at the
// new position is shown either way.
TEST_F(EditorTest, MovingWithChangesAsksToStore) {
    for (int answer : {vbYes, vbNo}) {
        frmEdit& f = open(s);
        m_script.clearRecords();
        type("Title", f.txtTitle, "고친 제목");
        m_script.answer(answer);
        moveTo(2);
        ASSERT_EQ(m_script.messages().size(), 1u);
        EXPECT_EQ(m_script.messages()[0].prompt, "수정한 자료를 저장하시겠습니까?");
        EXPECT_EQ(m_script.messages()[0].title, "수정 데이타 저장 확인");
        EXPECT_EQ(f.txtApplNum->Text(), "KR-05");
        EXPECT_EQ(f.intChangeCount, 0);
        moveTo(1);
        EXPECT_EQ(m_script.messages().size(), 1u);
        EXPECT_EQ(f.txtTitle->Text(), answer == vbYes ? "고친 제목" : "반도체 메모리");
    }
}

// The pending edit of the focused field is counted by the move itself.
TEST_F(EditorTest, AMoveTakesTheFocusedFieldsEdit) {
    frmEdit& f = open(s);
    f.Field_GotFocus("Year");
    f.txtYear->setText("2021");
    ASSERT_EQ(f.strFocusField, "Year");
    m_script.answer(vbYes);
    moveTo(3);
    EXPECT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(workingCopy("SELECT valid_thru FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{"2021"}}));
    EXPECT_EQ(f.txtApplNum->Text(), "KR-09");
}

TEST_F(EditorTest, CancelReloadsOnlyAfterItsQuestion) {
    frmEdit& f = open(s);
    f.cmdCancel_Click();
    EXPECT_TRUE(messageTexts().empty());
    type("Title", f.txtTitle, "고친 제목");
    m_script.answer(vbNo);
    f.cmdCancel_Click();
    EXPECT_EQ(f.txtTitle->Text(), "고친 제목");
    m_script.answer(vbYes);
    f.cmdCancel_Click();
    EXPECT_EQ(messageTexts().back(), "1건의 수정된 데이터 항목이 있습니다.\n취소하시겠습니까?");
    EXPECT_EQ(f.txtTitle->Text(), "반도체 메모리");
    EXPECT_EQ(f.intChangeCount, 0);
}

// Another program rebuilding the file's ApplMainTemp and TempEdit while
// the editor is open changes nothing it reads or writes.
TEST_F(EditorTest, AnotherProgramsRebuildDoesNotReachTheEditor) {
    frmEdit& f = open(s);
    db().execute("DELETE FROM TempEdit");
    db().execute("DELETE FROM ApplMainTemp");
    db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num, title) VALUES (?, ?, 'KR-02', 'foreign')",
                 {r, r});
    db().execute("INSERT INTO TempEdit (appl_num, seq_total, seq_filter, state) VALUES ('KR-02', 1, 1, 0)");
    moveTo(2);
    EXPECT_EQ(f.txtApplNum->Text(), "KR-05");
    moveTo(1);
    EXPECT_EQ(f.txtTitle->Text(), "반도체 메모리");
    type("Title", f.txtTitle, "mine");
    f.cmdChange_Click();
    EXPECT_EQ(value("SELECT title FROM ApplMainTemp WHERE appl_num = 'KR-02'"), "foreign");
    EXPECT_EQ(value("SELECT state FROM TempEdit WHERE appl_num = 'KR-02'"), 0);
    EXPECT_EQ(workingCopy("SELECT title FROM ApplMainTemp WHERE appl_num = 'KR-02'"), (Rows{{"mine"}}));
    // Cancel All, the stored record dropped when asked.
    m_script.answer(vbNo);
    f.cmdCancelAll_Click();
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_EQ(value("SELECT title FROM ApplMain WHERE appl_num = 'KR-02' AND subject_id = ?", {s}), "반도체 메모리");
}

TEST_F(EditorTest, TheNumberCannotBeTypedOverInEditMode) {
    frmEdit& f = open(s);
    int key = 'A';
    f.txtApplNum_KeyPress(key);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], "출원번호을(를) 수정할 수 없습니다.");
    EXPECT_TRUE(f.txtApplNum->Locked());
}

// The picture of the editor with a record, its lists and Korean captions,
// for a developer to look at: tests/datamgr/editor/editor.png in the build.
TEST_F(EditorTest, PictureOfTheEditor) {
    db().execute("INSERT INTO MyPatentCost (appl_num, item1, item2) VALUES ('KR-02', '2001-03-01', '출원료 38,000원')");
    db().execute("UPDATE ApplMain SET assignees = '삼성전자|엘지전자', assignees_country = 'KR|KR', "
                 "priority_nums = 'KR2000-12345', priority_dates = '2000-02-03', families = 'US7654321', "
                 "citations = 'US5012345|JP2001-123456', uscodes = '257/296' WHERE appl_num = 'KR-02'");
    frmEdit& f = open(s);
    // The lists lay out their scroll bars from the event loop.
    QCoreApplication::processEvents();
    const QImage image = f.grab().toImage();
    const QString dir = QStringLiteral(VELT_BINARY_DIR "/tests/datamgr/editor");
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + QStringLiteral("/editor.png")));
    EXPECT_EQ(f.txtTitle->Text(), "반도체 메모리");
}

TEST_F(EditorTest, TreeMenuThirtyOpensTheEditorOnTheSubject) {
    TreeDialogRegistry registry;
    registerEditorDialogs(registry);
    ASSERT_TRUE(registry.contains(kFrmEdit));
    std::string shown;
    m_script.onModalShow([&](velt::forms::Form& form) {
        auto& editor = dynamic_cast<frmEdit&>(form);
        shown = editor.txtApplNum->Text();
        editor.cmdCancelAll_Click();
    });
    std::int32_t subject = s;
    tree::TreeMenuTexts texts;
    EXPECT_EQ(tree::VeltTreeMgrMenus(subject, 30, texts, registry), -1);
    EXPECT_EQ(shown, "KR-02");
    registry.clearInstances();
}

}  // namespace
}  // namespace velt::mgr::editor::test
