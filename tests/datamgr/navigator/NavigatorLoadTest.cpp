// The navigator's opening and display: the Load, the grid, the two views,
// the sort by a head, the long text of the current cell, the code panel, the
// Resize, the picture, and the tree menu's way in.

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/navigator/NavigatorDialogList.h"
#include "platform/forms/Constants.h"
#include "platform/forms/FormsRuntime.h"
#include "tests/datamgr/navigator/NavigatorFixture.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velt::mgr::navigator::test {
namespace {

using velt::forms::vbNo;
using velt::forms::vbYes;
using Keys = std::vector<std::string>;

TEST_F(NavigatorTest, LoadShowsTheFilteredRecordsByNumber) {
    frmNavigator& f = open(s);
    EXPECT_EQ(f.Caption(), "VELT 2.1 - S's 주제");
    EXPECT_EQ(f.strSubjectName, "S's 주제");
    EXPECT_TRUE(f.optFilter->Value());
    EXPECT_FALSE(f.optAll->Value());
    EXPECT_FALSE(f.cmdOk->Visible());
    EXPECT_FALSE(f.cmdHelp->Visible());
    EXPECT_FALSE(f.txtCell->Visible());
    EXPECT_EQ(f.TabStrip1->Tabs(1).Caption(), "데이터 편집");
    EXPECT_EQ(f.fraView->Caption(), "대상선택");
    EXPECT_EQ(f.optFilter->Caption(), "필터링");
    EXPECT_EQ(f.optAll->Caption(), "All");
    EXPECT_EQ(f.fraCode->Caption(), "코드조회");
    EXPECT_EQ(f.cmdDelete->Caption(), "삭제");
    EXPECT_EQ(f.cmdApply->Caption(), "저장");
    EXPECT_EQ(f.cmdCancel->Caption(), "되돌리기");
    EXPECT_EQ(f.cmdClose->Caption(), "닫기");
    EXPECT_EQ(f.sortDirection(), "ASC");
    EXPECT_EQ(f.sortColumn(), 1);
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_FALSE(f.refreshed());
    EXPECT_TRUE(f.hasWorkingCopy());
    EXPECT_EQ(currentProgressBar(), nullptr);

    EXPECT_EQ(f.msgGrid->Rows(), 4);
    EXPECT_EQ(f.msgGrid->Cols(), 28);
    EXPECT_EQ(f.rowCount(), 3);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-4"}));
    // Heads, widths, row numbers and heights.
    const std::vector<std::string> heads = {"No", "출원번호", "출원일자", "등록번호", "등록일자", "특허종류", "공개번호"};
    for (int col = 0; col < static_cast<int>(heads.size()); ++col) EXPECT_EQ(f.msgGrid->TextMatrix(0, col), heads[col]);
    EXPECT_EQ(f.msgGrid->TextMatrix(0, 26), "기술특성");
    EXPECT_EQ(f.msgGrid->TextMatrix(0, 27), "대표도면");
    EXPECT_EQ(f.msgGrid->ColWidth(0), 500);
    EXPECT_EQ(f.msgGrid->ColWidth(1), 1500);
    EXPECT_EQ(f.msgGrid->ColWidth(17), 2000);
    EXPECT_EQ(f.msgGrid->ColWidth(27), 1000);
    EXPECT_EQ(f.msgGrid->TextMatrix(3, 0), "3");
    EXPECT_EQ(f.msgGrid->RowHeight(0), 300);
    EXPECT_EQ(f.msgGrid->RowHeight(3), 300);
    // Values: bare up to field 9, one blank in front from field 10, kind names.
    EXPECT_EQ(f.msgGrid->TextMatrix(1, 2), "2001-02-03");
    EXPECT_EQ(f.msgGrid->TextMatrix(1, 3), "KR100001");
    EXPECT_EQ(f.msgGrid->TextMatrix(1, 5), "등록특허");
    EXPECT_EQ(f.msgGrid->TextMatrix(2, 5), "공개특허");
    EXPECT_EQ(f.msgGrid->TextMatrix(1, 17), " 반도체 메모리");
    EXPECT_EQ(f.msgGrid->TextMatrix(2, 12), " 삼성전자|LG");
    EXPECT_EQ(f.msgGrid->TextMatrix(3, 17), " it's");
    EXPECT_EQ(f.msgGrid->TextMatrix(3, 5), "");
    // The current cell: column 2 of row 1, its text in the long-text box.
    EXPECT_EQ(f.msgGrid->Row(), 1);
    EXPECT_EQ(f.msgGrid->Col(), 2);
    EXPECT_EQ(f.txtContent->Text(), "2001-02-03");
    // The code panel: the root's importance codes.
    EXPECT_EQ(f.cboCode->ListCount(), 3);
    EXPECT_EQ(f.cboCode->ListIndex(), 0);
    EXPECT_EQ(f.cboCode->List(2), "기술특성");
    ASSERT_EQ(f.lstCode->ListCount(), 2);
    EXPECT_EQ(f.lstCode->List(0), "A");
    // The private working copy holds no record until one is changed; the
    // grid reads the subject's.
    EXPECT_EQ(workingCopy("SELECT count(*), sum(state) FROM ApplMainTemp"), (Rows{{0, N}}));
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp"), 0);
}

TEST_F(NavigatorTest, EmptySubjectOrViewShowsTheHeadsOnly) {
    frmNavigator& f = open(t + 100);
    EXPECT_EQ(f.msgGrid->Rows(), 1);
    EXPECT_EQ(f.rowCount(), 0);
    EXPECT_EQ(f.msgGrid->Row(), 0);
    EXPECT_EQ(f.msgGrid->Col(), 2);
    EXPECT_EQ(f.msgGrid->TextMatrix(0, 1), "출원번호");

    db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE subject_id = ?", {c});
    frmNavigator& g = open(c);
    EXPECT_EQ(g.msgGrid->Rows(), 1);
    g.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-2"}));
    EXPECT_TRUE(g.refreshed());
    // A refresh leaves the current cell on the fixed corner.
    EXPECT_EQ(g.msgGrid->Row(), 0);
    EXPECT_EQ(g.msgGrid->Col(), 0);
    EXPECT_EQ(g.txtContent->Text(), "");
}

// Changing the view copies nothing again: edits and deletion marks stay.
TEST_F(NavigatorTest, ViewsShowTheWorkingCopyWithItsMarks) {
    frmNavigator& f = open(s);
    f.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    select(rowOf("KR-2"), 1, rowOf("KR-2"), 27);
    f.cmdDelete_Click();
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-3", "KR-4"}));
    f.UpdateCell(rowOf("KR-4"), 17, "edited");
    f.optFilter->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-4"}));
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-4"), 17), " edited");
}

TEST_F(NavigatorTest, DoubleClickOnAHeadAsksAndSorts) {
    frmNavigator& f = open(s);
    f.optAll->setValue(true);
    // Descending first; No keeps the flipped direction for the next fill.
    m_script.answer(vbNo);
    doubleClickCell(0, 5);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "특허종류 (으)로 데이터를 내림차순으로 정렬합니다");
    EXPECT_EQ(m_script.messages()[0].buttonSet(), velt::forms::vbYesNo);
    EXPECT_EQ(f.sortDirection(), "DESC");
    EXPECT_EQ(f.sortColumn(), 1);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "KR-3", "KR-4"}));
    f.optAll->setValue(true);  // the next refresh sorts the sort column descending
    EXPECT_EQ(gridKeys(), (Keys{"KR-4", "KR-3", "KR-2", "KR-1"}));

    m_script.answer(vbYes);
    doubleClickCell(0, 5);
    EXPECT_EQ(m_script.messages().back().prompt, "특허종류 (으)로 데이터를 오름차순으로 정렬합니다");
    EXPECT_EQ(f.sortColumn(), 5);
    // By the stored codes: none, 11, 21, 99.
    EXPECT_EQ(gridKeys(), (Keys{"KR-4", "KR-2", "KR-1", "KR-3"}));

    // After a refresh the current cell is the fixed corner: Enter with the
    // pointer over the heads sorts nothing and asks nothing.
    const std::size_t asked = m_script.messages().size();
    ASSERT_EQ(f.msgGrid->Col(), 0);
    pointAt(0, 3);
    gridKey(velt::forms::vbKeyReturn);
    EXPECT_EQ(m_script.messages().size(), asked);
    EXPECT_EQ(f.sortColumn(), 5);
}

TEST_F(NavigatorTest, ApplicationNumbersSortWithoutRegardToCase) {
    db().execute("UPDATE ApplMain SET appl_num = 'kr-3' WHERE appl_num = 'KR-3'");
    frmNavigator& f = open(s);
    f.optAll->setValue(true);
    EXPECT_EQ(gridKeys(), (Keys{"KR-1", "KR-2", "kr-3", "KR-4"}));
}

TEST_F(NavigatorTest, LongTextOfTheCurrentCellWithItsBreaksNormalised) {
    frmNavigator& f = open(s);
    f.msgGrid->setRow(rowOf("KR-1"));
    f.msgGrid->setCol(18);
    EXPECT_EQ(f.txtContent->Text(), " 첫 줄\r\n둘째 줄\r\n셋째");
    // The cell shows the normalised text; the database is not written.
    EXPECT_EQ(f.msgGrid->TextMatrix(rowOf("KR-1"), 18), " 첫 줄\r\n둘째 줄\r\n셋째");
    EXPECT_EQ(f.editCount(), 0);
    EXPECT_EQ(workingCopy("SELECT abstract, state FROM ApplMainTemp WHERE appl_num = 'KR-1'"), Rows{});
    EXPECT_EQ(value("SELECT abstract FROM ApplMain WHERE appl_num = 'KR-1' AND subject_id = ?", {s}),
              "첫 줄\r\n\r\n둘째 줄\n셋째");
}

TEST_F(NavigatorTest, CodePanelListsTheChosenTableOfTheRoot) {
    db().execute("INSERT INTO CodeValue (root_id, code) VALUES (?, 'V1'), (?, 'OTHER')", {r, t});
    frmNavigator& f = open(s);
    struct Case {
        int entry;
        Keys codes;
    } cases[] = {{1, {"H01"}}, {2, {"V1"}}, {0, {"A", "B"}}};
    for (const Case& c : cases) {
        f.cboCode->setListIndex(c.entry);
        Keys shown;
        for (int i = 0; i < f.lstCode->ListCount(); ++i) shown.push_back(f.lstCode->List(i));
        EXPECT_EQ(shown, c.codes) << c.entry;
    }
}

// More records than a 16-bit count holds open all the same.
TEST_F(NavigatorTest, OpensASubjectOfMoreThan32767Patents) {
    db().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32800) "
        "INSERT INTO ApplMain (root_id, subject_id, appl_num, title, filter_flag) "
        "SELECT ?, ?, printf('BIG-%05d', i), 'title', 1 FROM n",
        {t, t});
    frmNavigator& f = open(t);
    EXPECT_EQ(f.rowCount(), 32801);
    EXPECT_EQ(f.msgGrid->TextMatrix(32801, 0), "32801");
    EXPECT_EQ(f.msgGrid->TextMatrix(32801, 1), "KR-1");
}

TEST_F(NavigatorTest, ResizeFollowsTheFormAndNeverGoesNegative) {
    frmNavigator& f = open(s);
    f.setWidth(11490);
    f.setHeight(8715);
    velt::forms::DoEvents();
    // The arithmetic counts the outer window (the client area and 120 by 400
    // twips of borders and caption); the grid keeps whole pixels (15 twips).
    EXPECT_EQ(f.TabStrip1->Width(), 11210);
    EXPECT_NEAR(f.msgGrid->Width(), 8920, 15);
    EXPECT_EQ(f.fraCode->Left(), 9305);
    EXPECT_EQ(f.fraView->Left(), 9305);
    EXPECT_EQ(f.cmdClose->Left(), 9305);
    EXPECT_EQ(f.txtContent->Width(), 11210);
    EXPECT_EQ(f.txtContent->Top(), 9115 - 1575 - 400 - 120);
    EXPECT_EQ(f.TabStrip1->Height(), 9115 - 1575 - 600 - 120);
    EXPECT_NEAR(f.msgGrid->Height(), 9115 - 1575 - 600 - 120 - 500, 15);
    // The long-text box ends above the window's bottom edge, so that its
    // border and scroll arrow stay in view, and below the tab strip.
    EXPECT_EQ(f.txtContent->Top() + f.txtContent->Height(), 8715 - 120);
    EXPECT_GE(f.txtContent->Top(), f.TabStrip1->Top() + f.TabStrip1->Height());
    EXPECT_LT(f.cmdClose->Top() + f.cmdClose->Height(), f.TabStrip1->Top() + f.TabStrip1->Height());

    f.setWidth(1500);
    f.setHeight(1200);
    velt::forms::DoEvents();
    EXPECT_EQ(f.msgGrid->Width(), 0);
    EXPECT_EQ(f.msgGrid->Height(), 0);
    EXPECT_EQ(f.TabStrip1->Height(), 0);
    EXPECT_EQ(f.txtContent->Top(), 0);
}

// The picture of the navigator with Korean heads and a long text, for a
// developer to look at: tests/datamgr/navigator/navigator.png in the build.
TEST_F(NavigatorTest, PictureOfTheNavigator) {
    std::string claims;
    for (int i = 1; i <= 12; ++i)
        claims += "청구항 " + std::to_string(i) + ". 반도체 기판 위에 형성된 메모리 셀 트랜지스터와 커패시터를 포함하는 " +
                  "반도체 메모리 장치로서, 상기 셀은 워드선과 비트선의 교차점에 배치되는 장치.\r\n";
    db().execute("UPDATE ApplMain SET claim_scope = ? WHERE appl_num = 'KR-1'", {claims});
    frmNavigator& f = open(s);
    f.msgGrid->setRow(1);
    f.msgGrid->setCol(19);
    const QImage image = f.grab().toImage();
    const QString dir = QStringLiteral(VELT_BINARY_DIR "/tests/datamgr/navigator");
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + QStringLiteral("/navigator.png")));
    EXPECT_EQ(image.width(), 766);
    EXPECT_FALSE(f.msgGrid->viewportCellRect(0, 5).isEmpty());
    EXPECT_NE(f.txtContent->Text().find("청구항 12."), std::string::npos);
}

// Tree menu 1 opens the navigator on the chosen subject and gives back what
// it left in gintDialogResult.
TEST_F(NavigatorTest, TreeMenuOneOpensTheNavigatorOnTheSubject) {
    TreeDialogRegistry registry;
    registerNavigatorDialogs(registry);
    ASSERT_TRUE(registry.contains(kFrmNavigator));
    struct Case {
        const char* name;
        bool refresh;
        std::int16_t result;
    } cases[] = {{"closed at once", false, -1}, {"closed after a change of view", true, 1}};
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& navigator = dynamic_cast<frmNavigator&>(form);
            shown = gridKeysOf(navigator);
            if (c.refresh) navigator.optAll->setValue(true);
            navigator.cmdClose_Click();
        });
        std::int32_t subject = s;
        tree::TreeMenuTexts texts;
        EXPECT_EQ(tree::VeltTreeMgrMenus(subject, 1, texts, registry), c.result) << c.name;
        EXPECT_EQ(shown, (Keys{"KR-1", "KR-2", "KR-4"})) << c.name;
        EXPECT_EQ(texts.appMsg, "succeed") << c.name;
        EXPECT_FALSE(registry.instance(kFrmNavigator) == nullptr);
    }
    registry.clearInstances();
}

}  // namespace
}  // namespace velt::mgr::navigator::test
