// The navigator's editing: cell writes through the grid, the in-place
// editor, typing through the long-text box, the Delete key and the delete
// button, Ctrl+C and Ctrl+V.

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Constants.h"
#include "tests/datamgr/navigator/NavigatorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velt::mgr::navigator::test {
namespace {

using velt::forms::vbKeyControl;
using velt::forms::vbKeyDelete;
using velt::forms::vbKeyEscape;
using velt::forms::vbKeyReturn;
using Keys = std::vector<std::string>;

constexpr int kKeyC = 67;
constexpr int kKeyV = 86;

class NavigatorEditTest : public NavigatorTest {
protected:
    Rows marks() { return workingCopy("SELECT appl_num, state FROM ApplMainTemp WHERE state <> 0 ORDER BY appl_num"); }
    Row stored(const std::string& columns, const std::string& applNum) {
        Rows found = workingCopy("SELECT " + columns + " FROM ApplMainTemp WHERE appl_num = ?", {applNum});
        return found.empty() ? Row{} : found[0];
    }
    void openEditor(int row, int col) {
        form().msgGrid->setRow(row);
        form().msgGrid->setCol(col);
        form().msgGrid_DblClick();  // no mouse over the heads: the editor
        ASSERT_TRUE(form().txtCell->Visible());
        form().txtCell_GotFocus();
    }
    void key(velt::forms::TextBox*, int code) {
        int k = code;
        form().txtCell_KeyDown(k, 0);
    }
};

// UpdateCell through the grid's rows: the record of the row, the column's
// rule, the grid left alone.
TEST_F(NavigatorEditTest, UpdateCellWritesTheRecordOfTheGridRow) {
    frmNavigator& f = open(s);
    struct Case {
        const char* name;
        int column;
        const char* text;
        const char* columns;
        Row expected;
    } cases[] = {
        {"kind name", 5, "공개실용", "patent_class", {"12"}},
        {"registration number and country", 3, "JP123", "reg_num, reg_country", {"JP123", "JP"}},
        {"title with a blank shown in front", 17, " 새 제목", "title", {"새 제목"}},
        {"empty code", 24, "", "code_importance", {N}},
    };
    for (const Case& c : cases) {
        f.UpdateCell(rowOf("KR-1"), c.column, c.text);
        EXPECT_EQ(stored(c.columns, "KR-1"), c.expected) << c.name;
    }
    EXPECT_EQ(marks(), (Rows{{"KR-1", 1}}));
    // Column 1, the heads and the numbering column are never written.
    f.UpdateCell(rowOf("KR-2"), 1, "KR-99");
    f.UpdateCell(0, 17, "head");
    f.UpdateCell(rowOf("KR-2"), 0, "9");
    EXPECT_EQ(marks(), (Rows{{"KR-1", 1}}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 17), " 반도체 메모리");
}

TEST_F(NavigatorEditTest, InPlaceEditorWritesOnLeavingAndNotOnEscape) {
    frmNavigator& f = open(s);
    const int row = rowOf("KR-2");
    // Escape: the earlier text comes back, nothing is written or counted.
    openEditor(row, 17);
    EXPECT_EQ(f.txtCell->Text(), " 전극");
    EXPECT_EQ(f.txtCell->SelLength(), 3);
    f.txtCell->setText("바뀐 제목");
    EXPECT_EQ(f.msgGrid->TextMatrix(row, 17), "바뀐 제목");
    EXPECT_EQ(f.txtContent->Text(), "바뀐 제목");
    key(f.txtCell, vbKeyEscape);
    EXPECT_FALSE(f.txtCell->Visible());
    EXPECT_EQ(f.msgGrid->TextMatrix(row, 17), " 전극");
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(marks(), Rows{});

    // Opened and left without a change: nothing.
    openEditor(row, 17);
    f.txtCell_LostFocus();
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(marks(), Rows{});

    // Enter: the next row becomes current, the edit is written and counted.
    openEditor(row, 17);
    f.txtCell->setText("바뀐 제목");
    key(f.txtCell, vbKeyReturn);
    EXPECT_FALSE(f.txtCell->Visible());
    EXPECT_EQ(f.msgGrid->Row(), row + 1);
    EXPECT_EQ(f.editCount(), 1);
    EXPECT_EQ(stored("title, state", "KR-2"), (Row{"바뀐 제목", 1}));
    EXPECT_EQ(f.msgGrid->TextMatrix(row, 17), "바뀐 제목");

    // Enter on the last row keeps the row; emptying a cell writes NULL.
    const int last = f.rowCount();
    openEditor(last, 17);
    f.txtCell->setText("");
    key(f.txtCell, vbKeyReturn);
    EXPECT_EQ(f.msgGrid->Row(), last);
    EXPECT_EQ(f.editCount(), 2);
    EXPECT_EQ(stored("title, state", "KR-4"), (Row{N, 1}));

    // A scroll ends the edit too.
    openEditor(rowOf("KR-1"), 9);
    f.txtCell->setText("2009-09-09");
    f.msgGrid_Scroll();
    EXPECT_FALSE(f.txtCell->Visible());
    EXPECT_EQ(stored("anno_date", "KR-1"), (Row{"2009-09-09"}));
    EXPECT_EQ(f.editCount(), 3);
}

TEST_F(NavigatorEditTest, TheKeyColumnIsReadOnly) {
    frmNavigator& f = open(s);
    openEditor(rowOf("KR-1"), 1);
    EXPECT_TRUE(f.txtCell->Locked());
    f.txtCell_LostFocus();
    f.msgGrid->setCol(1);
    f.txtContent_GotFocus();
    EXPECT_TRUE(f.txtContent->Locked());
    f.txtContent->setText("typed");  // a locked box takes no typing
    EXPECT_EQ(marks(), Rows{});
    f.msgGrid->setCol(2);
    f.txtContent_GotFocus();
    EXPECT_FALSE(f.txtContent->Locked());
}

// Typing into the long-text box writes every selected data cell outside
// column 1, once per cell and change.
TEST_F(NavigatorEditTest, TypingInTheLongTextBoxWritesEverySelectedCell) {
    frmNavigator& f = open(s);
    select(rowOf("KR-1"), 20, rowOf("KR-4"), 21);
    f.txtContent_GotFocus();
    f.txtContent->setText("검토");
    EXPECT_EQ(f.editCount(), 6);
    f.txtContent->setText("검토 완료");
    EXPECT_EQ(f.editCount(), 12);
    EXPECT_EQ(workingCopy("SELECT appl_num, keyword, review_comment FROM ApplMainTemp WHERE state = 1 ORDER BY appl_num"),
              (Rows{{"KR-1", "검토 완료", "검토 완료"}, {"KR-2", "검토 완료", "검토 완료"}, {"KR-4", "검토 완료", "검토 완료"}}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-2"), 21), "검토 완료");
    // A range from column 1 writes its other columns only.
    select(rowOf("KR-1"), 2, rowOf("KR-1"), 1);
    f.txtContent_GotFocus();
    f.txtContent->setText("2010-10-10");
    EXPECT_EQ(stored("appl_num, appl_date", "KR-1"), (Row{"KR-1", "2010-10-10"}));
}

TEST_F(NavigatorEditTest, DeleteKeyCases) {
    struct Case {
        const char* name;
        bool allView;
        int r1, c1, r2, c2;  // 0 in r2: the last row
        Keys shownAfter;
        Rows marked;
        int counted;
        const char* message;
    } cases[] = {
        {"every record from column 2, filtered view: the hidden record stays",
         false, 1, 2, 0, 27, {}, {{"KR-1", -1}, {"KR-2", -1}, {"KR-4", -1}}, 1, nullptr},
        {"every record from column 2, all records",
         true, 1, 2, 0, 27, {}, {{"KR-1", -1}, {"KR-2", -1}, {"KR-3", -1}, {"KR-4", -1}}, 1, nullptr},
        {"whole records", false, 1, 1, 2, 27, {"KR-4"}, {{"KR-1", -1}, {"KR-2", -1}}, 1, nullptr},
        {"columns 3 to 5 emptied in place",
         false, 1, 3, 2, 5, {"KR-1", "KR-2", "KR-4"}, {{"KR-1", 1}, {"KR-2", 1}}, 3, nullptr},
        {"columns 1 to 4", false, 1, 1, 2, 4, {"KR-1", "KR-2", "KR-4"}, {}, 0, "출원번호는 편집할 수 없습니다."},
    };
    for (const Case& c : cases) {
        frmNavigator& f = open(s);
        if (c.allView) f.optAll->setValue(true);
        m_script.clearRecords();
        select(c.r1, c.c1, c.r2 ? c.r2 : f.rowCount(), c.c2);
        gridKey(vbKeyDelete);
        EXPECT_EQ(gridKeys(), c.shownAfter) << c.name;
        EXPECT_EQ(marks(), c.marked) << c.name;
        EXPECT_EQ(f.editCount(), c.counted) << c.name;
        if (c.message) {
            ASSERT_EQ(messageTexts().size(), 1u) << c.name;
            EXPECT_EQ(messageTexts()[0], c.message) << c.name;
            EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1") << c.name;
            EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation) << c.name;
        } else {
            EXPECT_TRUE(messageTexts().empty()) << c.name;
        }
    }
    // Emptied cells: NULL in the database, empty in the grid, the record kept.
    frmNavigator& f = open(s);
    select(rowOf("KR-1"), 3, rowOf("KR-1"), 5);
    gridKey(vbKeyDelete);
    EXPECT_EQ(stored("reg_num, reg_country, reg_date, patent_class", "KR-1"), (Row{N, N, N, N}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 5), "");
    // After a refresh the current cell is the fixed corner: nothing changes.
    f.optAll->setValue(true);
    gridKey(vbKeyDelete);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
}

TEST_F(NavigatorEditTest, DeleteButtonNeedsWholeRecords) {
    frmNavigator& f = open(s);
    select(1, 1, 2, 4);
    f.cmdDelete_Click();
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], "삭제하고자 하는 행을 선택해 주십시요");
    EXPECT_EQ(marks(), Rows{});
    select(2, 1, 2, 27);
    f.cmdDelete_Click();
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-4"}));
    EXPECT_EQ(marks(), (Rows{{"KR-2", -1}}));
    EXPECT_TRUE(f.refreshed());
    // Only the revert brings a deleted record back before a save.
    f.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-3", "KR-4"}));
    m_script.answer(velt::forms::vbYes);
    f.cmdCancel_Click();
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    EXPECT_EQ(marks(), Rows{});
}

// Ctrl+V when the key just before was Ctrl: the clipboard's whole text into
// every selected cell outside column 1 whose text differs.
TEST_F(NavigatorEditTest, PasteFollowsTheCtrlKeyAndFillsTheRange) {
    frmNavigator& f = open(s);
    const std::string pasted = "탭\t있는 \"따옴표\" 'x'\r\n둘째 줄\r\n셋째 줄";
    velt::forms::Clipboard.SetText(pasted);
    select(rowOf("KR-1"), 1, rowOf("KR-2"), 17);
    // Without Ctrl just before, V pastes nothing.
    gridKey(kKeyV);
    EXPECT_EQ(f.editCount(), 0);
    gridKey(vbKeyControl);
    gridKey(kKeyV);
    EXPECT_EQ(f.editCount(), 32);  // 2 rows x columns 2..17
    // Holding Ctrl and pressing V again pastes no second time.
    select(rowOf("KR-4"), 17, rowOf("KR-4"), 17);
    gridKey(kKeyV);
    EXPECT_EQ(f.editCount(), 32);
    gridKey(vbKeyControl);
    gridKey(kKeyV);
    EXPECT_EQ(f.editCount(), 33);
    // The same text again changes nothing and counts nothing.
    gridKey(vbKeyControl);
    gridKey(kKeyV);
    EXPECT_EQ(f.editCount(), 33);

    EXPECT_EQ(stored("appl_num, appl_date, title, abstract", "KR-1"),
              (Row{"KR-1", pasted, pasted, "첫 줄\r\n\r\n둘째 줄\n셋째"}));
    EXPECT_EQ(stored("patent_class, reg_country", "KR-2"), (Row{pasted, "탭\t"}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 1), "KR-1");
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-2"), 9), pasted);
}

TEST_F(NavigatorEditTest, CtrlCCopiesTheCurrentCellAsShown) {
    frmNavigator& f = open(s);
    velt::forms::Clipboard.SetText("before");
    f.msgGrid->setRow(rowOf("KR-1"));
    f.msgGrid->setCol(5);
    gridKey(vbKeyControl);
    gridKey(kKeyC);
    EXPECT_EQ(velt::forms::Clipboard.GetText(), "등록특허");
    EXPECT_EQ(f.editCount(), 0);
}

}  // namespace
}  // namespace velt::mgr::navigator::test
