/*
 * Drives the code-copy dialog and compares its list, its messages and the tables before and after
 * OK. The tab index picks the table: 2 CodeTech, 3 CodeValue, 4 CodeImportance, 5 CodeT. A test
 * seeds rows under the subject `other`, opens the dialog for `grandchild`, chooses a source in
 * cboSubject, ticks rows in lstCodeCopy and calls cmdOk_Click. The copies land under `root`, the
 * top-level subject above `grandchild`, so the result queries ask for that id.
 */
#include "CodesFixture.h"

#include "datamgr/codes/frmCodeCopy.h"
#include "datamgr/codes/frmCodeMgmt.h"
#include "platform/forms/Constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::mgr;
using velt::mgr::codes::frmCodeCopy;
using velt::mgr::codes::frmCodeMgmt;
using velt::testsupport::describe;

namespace velt::mgr::codes::test {
namespace {

class CodeCopyTest : public CodesTest {
protected:
    void SetUp() override {
        CodesTest::SetUp();
        // The name begins with 가 and sorts ahead of 다른 주제, so the order of the combo shows sorting
        // by name. No test gives this subject codes, which makes it the empty source.
        third = addSubject("가 세번째", 1);
    }

    // The fields go in before Load, which works out lngRootId and the caption from them. `editor`
    // is a plain pointer that the caller keeps alive; with null there is no editor list to refresh
    // after a copy.
    std::unique_ptr<frmCodeCopy> openCopy(std::int16_t tab, frmCodeMgmt* editor = nullptr) {
        auto form = std::make_unique<frmCodeCopy>();
        form->lngSubjectId = grandchild;
        form->strSubjectName = "손자";
        form->intTabIndex = tab;
        form->editor = editor;
        form->Load();
        return form;
    }

    // Compares whole texts and returns -1 for a name that is not listed. Tests that don't check
    // the order choose their source through it.
    static int indexOf(const velt::forms::ComboBox& combo, const std::string& name) {
        for (int i = 0; i < combo.ListCount(); ++i)
            if (combo.List(i) == name) return i;
        return -1;
    }

    std::int32_t third = 0;
};

TEST_F(CodeCopyTest, ListsTheOtherTopLevelSubjectsAndTheChosenOnesRows) {
    // B2 goes in before A1 to show that the list is sorted by code. The row Z belongs to `root`
    // itself and must not be offered.
    db().execute(
        "INSERT INTO CodeTech (root_id, code, class1_name, class2_name, class3_name, class4_name) VALUES "
        "(?, 'B2', '전기', NULL, '소', '세'), (?, 'A1', '가', '나', '다', '라'), (?, 'Z', 'mine', '', '', '')",
        {other, other, root});
    auto f = openCopy(2);
    EXPECT_EQ(f->lngRootId, root);
    EXPECT_EQ(f->Caption(), "VELT 2.1 - 손자");
    EXPECT_EQ(f->lblCodeCopy->Caption(), "기술코드(대분류-중분류-소분류-세부분류)");
    ASSERT_EQ(f->cboSubject->ListCount(), 2);  // by name, not the subject itself
    EXPECT_EQ(f->cboSubject->List(0), "가 세번째");
    EXPECT_EQ(f->cboSubject->List(1), "다른 주제");

    f->cboSubject->setListIndex(1);  // fires Click
    ASSERT_EQ(f->lstCodeCopy->ListCount(), 2);
    EXPECT_EQ(f->lstCodeCopy->List(0), "A1(가-나-다-라)");
    EXPECT_EQ(f->lstCodeCopy->List(1), "B2(전기- -소-세)");  // a missing name as a blank
    EXPECT_FALSE(f->lstCodeCopy->Selected(0));
}

TEST_F(CodeCopyTest, CopiesTheTickedCodesReplacingRowsOfTheSameCodeOnly) {
    // Codes match without regard to case: the root's 'h' gives way to the copied 'H', while 'X'
    // has no counterpart and stays. The doubled quote is SQL for M's, so a quote has to survive
    // the copy too.
    db().execute(
        "INSERT INTO CodeImportance (root_id, code, code_name) VALUES "
        "(?, 'H', '높음'), (?, 'M''s', '중간''s'), (?, 'L', '낮음'), "
        "(?, 'h', '예전'), (?, 'X', '우리 것')",
        {other, other, other, root, root});
    frmCodeMgmt editor;
    editor.lngSubjectId = grandchild;
    editor.Load();
    editor.LoadCodeTab(4);
    ASSERT_EQ(editor.lstImp->ListCount(), 2);

    auto f = openCopy(4, &editor);
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "다른 주제"));
    ASSERT_EQ(f->lstCodeCopy->ListCount(), 3);  // H, L, M's
    f->lstCodeCopy->setSelected(0, true);       // H
    f->lstCodeCopy->setSelected(2, true);       // M's
    f->cmdOk_Click();

    EXPECT_EQ(messageTexts(), std::vector<std::string>{"2 개의 코드를 복사하였습니다"});
    EXPECT_EQ(m_script.messages()[0].icon(), 0);
    // Two rows were there, 'h' was replaced and M's added: 2 - 1 + 2 = 3 rows.
    EXPECT_EQ(describe(rows("SELECT code, code_name FROM CodeImportance WHERE root_id = ? ORDER BY code", {root})),
              "\"H\" | \"높음\"\n\"M's\" | \"중간's\"\n\"X\" | \"우리 것\"\n");
    EXPECT_EQ(count("SELECT count(*) FROM CodeImportance WHERE root_id = ?", {other}), 3);
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(editor.lstImp->ListCount(), 3);  // the editor was reloaded
}

// describe() prints a NULL as Null without quotes, so a copy that turned V2's missing name into an
// empty text would fail here.
TEST_F(CodeCopyTest, CopiesNamesOfCharacteristicsAndMissingNamesAsNull) {
    db().execute("INSERT INTO CodeValue (root_id, code, code_name) VALUES (?, 'V1', '고온'), (?, 'V2', NULL)",
                 {other, other});
    auto f = openCopy(3);
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "다른 주제"));
    f->chkCodeCopy->setValue(velt::forms::vbChecked);  // "전체" ticks every item
    EXPECT_TRUE(f->lstCodeCopy->Selected(0));
    EXPECT_TRUE(f->lstCodeCopy->Selected(1));
    f->cmdOk_Click();
    EXPECT_EQ(describe(rows("SELECT code, code_name FROM CodeValue WHERE root_id = ? ORDER BY code", {root})),
              "\"V1\" | \"고온\"\n\"V2\" | Null\n");
}

TEST_F(CodeCopyTest, AsksForASubjectAndForCodesAndKeepsTheDialogOpen) {
    db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, '렌즈', 'a,b')", {other});
    auto f = openCopy(5);
    f->chkCodeCopy->setValue(velt::forms::vbChecked);  // nothing listed yet
    f->cmdOk_Click();
    // Each OK stops at a different point: no subject chosen, a subject without rows, then rows
    // listed but none ticked.
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "가 세번째"));  // no rows
    f->cmdOk_Click();
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "다른 주제"));
    EXPECT_EQ(f->lstCodeCopy->List(0), "렌즈(a,b)");
    EXPECT_FALSE(f->lstCodeCopy->Selected(0));  // listed unticked, the box stays ticked
    EXPECT_EQ(f->chkCodeCopy->Value(), velt::forms::vbChecked);
    f->cmdOk_Click();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"복사하고자 하는 코드가 있는 주제를 선택하여 주십시요\n",
                                                        "복사하고자 하는 코드를 선택해 주십시요\n",
                                                        "복사하고자 하는 코드를 선택해 주십시요\n"}));
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(count("SELECT count(*) FROM CodeT WHERE root_id = ?", {root}), 0);
}

TEST_F(CodeCopyTest, AFailedCopyChangesNothingAndKeepsTheTicks) {
    db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'A1'), (?, 'B2'), (?, 'A1')", {other, other, root});
    // Comes after the seeding, since the seed rows are inserts into the same table.
    failInsertsInto("CodeTech");
    auto f = openCopy(2);
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "다른 주제"));
    f->lstCodeCopy->setSelected(0, true);
    f->lstCodeCopy->setSelected(1, true);
    // `root` already holds A1, so the copy has to remove that row before inserting. Comparing
    // whole dumps shows that the removal is undone with the failed insert.
    const std::string before = dumpDatabase();
    f->cmdOk_Click();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("forced failure"), std::string::npos);
    EXPECT_EQ(dumpDatabase(), before);  // the target's A1 was not deleted either
    EXPECT_TRUE(f->Loaded());
    EXPECT_TRUE(f->lstCodeCopy->Selected(0));
    EXPECT_TRUE(f->lstCodeCopy->Selected(1));
}

TEST_F(CodeCopyTest, Renders) {
    db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, '렌즈', '렌즈군,광학계'), (?, '센서', NULL)",
                 {other, other});
    auto f = openCopy(5);
    f->cboSubject->setListIndex(indexOf(*f->cboSubject, "다른 주제"));
    f->lstCodeCopy->setSelected(0, true);
    const QImage picture = renderForm(*f, "frmCodeCopy");
    // 6870 / 15 gives a picture 458 pixels wide.
    EXPECT_EQ(picture.width(), 6870 / 15);
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::codes::test
