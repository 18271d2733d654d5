// The subject tree: items and labels from ArcSubjectTree, hidden orphans,
// revealing a row, the selection written into the frame and the context
// menus that fit the item clicked.
#include "main/shell/CProgressStatusBar.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "platform/db/Connection.h"
#include "shared/WindowMessages.h"
#include "support/FrameFixture.h"

#include <QAction>
#include <QMenu>

#include <string>

namespace orbinal::test {
namespace {

class SubjectTreeTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        {
            velt::db::Connection db(m_home.file("velt21.db"));
            const char* rows[] = {
                "(5, '반도체', 1, 0, 40, 12)",   "(9, '메모리', 5, 0, 7, 7)",
                "(12, 'A(1)', 1, 0, 10, 3)",     "(20, '고아', 77, 2, 0, 0)",
                "(21, '고아의 자식', 20, 2, 0, 0)", "(30, '빈 주제', 1, 2, 0, 0)",
            };
            for (const char* r : rows)
                db.execute(std::string("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, "
                                       "cnt_total, cnt_filtered) VALUES ") +
                           r);
        }
        Frame().show();
        View().resize(300, 500);
        View().Reload();
    }
    CSubjectView& View() { return *Frame().m_wndLeftPane->GetView<CSubjectView>(); }
    QTreeWidgetItem* ItemOf(int subjectId) { return View().ItemOfRow(View().FindRowBySubjectId(subjectId)); }
    QStringList ChildTexts(QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
        return out;
    }
    // Right-clicks the item (or the point) and gives the menu that opened.
    struct Shown {
        QString name;
        std::map<QString, bool> enabled;  // text of every command -> enabled
    };
    std::optional<Shown> RightClick(QPoint pos) {
        std::optional<Shown> shown;
        View().m_trackPopup = [&shown](QMenu& menu, const QPoint&) -> QAction* {
            shown = Shown{menu.objectName(), {}};
            for (QAction* a : menu.findChildren<QAction*>())
                if (a->data().isValid()) shown->enabled[a->text()] = a->isEnabled();
            return nullptr;
        };
        View().OnRClick(pos);
        View().m_trackPopup = nullptr;
        return shown;
    }
    QPoint LabelOf(QTreeWidgetItem* item) { return View().visualItemRect(item).center(); }
};

TEST_F(SubjectTreeTest, SubjectsHangUnderTheirParentsWithTheirCounts) {
    CSubjectView& v = View();
    ASSERT_EQ(v.topLevelItemCount(), 1);
    EXPECT_EQ(v.m_hRoot->text(0), QStringLiteral("VELT 2.1")) << "the database's display name";
    EXPECT_EQ(v.ItemOfRow(1), v.m_hRoot) << "row 1 is subject 1, the root";
    EXPECT_EQ(ChildTexts(v.m_hRoot),
              (QStringList{QStringLiteral("반도체(12/40)"), QStringLiteral("A(1)(3/10)"), QStringLiteral("빈 주제(0/0)")}));
    EXPECT_EQ(ChildTexts(ItemOf(5)), QStringList{QStringLiteral("메모리(7/7)")});
    // A parent that is no row hides the subject and everything under it.
    EXPECT_EQ(ItemOf(20), nullptr);
    EXPECT_EQ(ItemOf(21), nullptr);
    EXPECT_EQ(v.m_nRowCount, 7);
    EXPECT_EQ(v.FindRowBySubjectId(77), -1);
    EXPECT_EQ(v.FindRowByItem(nullptr), -1);
}

TEST_F(SubjectTreeTest, ExpandToRowOpensEveryAncestor) {
    CSubjectView& v = View();
    v.collapseAll();
    v.ExpandToRow(v.FindRowBySubjectId(9));
    EXPECT_TRUE(v.m_hRoot->isExpanded());
    EXPECT_TRUE(ItemOf(5)->isExpanded());
    EXPECT_TRUE(ItemOf(9)->isExpanded());
    EXPECT_FALSE(ItemOf(12)->isExpanded());

    // A row whose parent is not among the rows, and rows outside the table,
    // expand nothing.
    v.collapseAll();
    for (int row : {v.FindRowBySubjectId(21), 0, -1, 99}) v.ExpandToRow(row);
    EXPECT_FALSE(v.m_hRoot->isExpanded());
}

TEST_F(SubjectTreeTest, SelectingASubjectMakesItTheFramesSubject) {
    CSubjectView& v = View();
    v.setCurrentItem(ItemOf(12));
    EXPECT_EQ(Frame().m_nSubjectId, 12);
    EXPECT_EQ(Frame().m_strSubjectLabel, QStringLiteral("A(1)(3/10)"));
    EXPECT_EQ(Frame().m_strSubjectName, QStringLiteral("A")) << "cut at the first (";
    EXPECT_TRUE(v.m_bSubjectSelected);

    // The root makes subject 1 current and keeps the name.
    v.setCurrentItem(v.m_hRoot);
    EXPECT_EQ(Frame().m_nSubjectId, 1);
    EXPECT_EQ(Frame().m_strSubjectLabel, QStringLiteral("VELT 2.1"));
    EXPECT_EQ(Frame().m_strSubjectName, QStringLiteral("A"));
    EXPECT_FALSE(v.m_bSubjectSelected);
    EXPECT_EQ(v.m_nSelRow, 1);
}

TEST_F(SubjectTreeTest, TheContextMenuFitsTheItemClicked) {
    CSubjectView& v = View();
    v.expandAll();
    const std::optional<Shown> parent = RightClick(LabelOf(ItemOf(5)));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->name, QStringLiteral("menu132_0"));
    EXPECT_EQ(v.currentItem(), ItemOf(5)) << "the click selects first";
    EXPECT_EQ(Frame().m_nSubjectId, 5);
    const std::map<QString, bool> expected{
        {QStringLiteral("무료사이트"), true}, {QStringLiteral("유료사이트"), true}, {QStringLiteral("파일"), true},
        {QStringLiteral("일괄편집"), true},   {QStringLiteral("개별편집"), true},   {QStringLiteral("필 터 링"), true},
        {QStringLiteral("주제추가"), true},   {QStringLiteral("주제삭제"), true},   {QStringLiteral("주제변경"), true},
        {QStringLiteral("주제정보"), true},   {QStringLiteral("현재 DB"), true},    {QStringLiteral("기존 DB"), true},
        {QStringLiteral("코드관리"), true},   {QStringLiteral("대표명화"), true},   {QStringLiteral("보내기(&E)"), true},
        {QStringLiteral("불러오기(&I)"), true},
    };
    EXPECT_EQ(parent->enabled, expected);

    const std::optional<Shown> leaf = RightClick(LabelOf(ItemOf(9)));
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->name, QStringLiteral("menu132_1"));

    const std::optional<Shown> root = RightClick(LabelOf(v.m_hRoot));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, QStringLiteral("menu132_2"));
    EXPECT_EQ(root->enabled,
              (std::map<QString, bool>{{QStringLiteral("주제추가"), true}, {QStringLiteral("등록정보"), false}}));
    // With the root selected the subject commands are off, adding is not.
    EXPECT_FALSE(v.IsCommandEnabled(CSubjectView::ID_SUBJECT_DELETE));
    EXPECT_FALSE(v.IsCommandEnabled(CSubjectView::ID_SUBJECT_INFO));
    EXPECT_TRUE(v.IsCommandEnabled(CSubjectView::ID_SUBJECT_ADD));

    // Empty space clears the selection and shows no menu.
    const QRect last = v.visualItemRect(ItemOf(30));
    EXPECT_FALSE(RightClick(QPoint(last.left() + 5, last.bottom() + 40)));
    EXPECT_EQ(v.currentItem(), nullptr);
    EXPECT_EQ(v.m_nSelRow, -1);
    EXPECT_TRUE(v.m_strSelText.isEmpty());
    EXPECT_EQ(Frame().m_nSubjectId, 1) << "the frame keeps its subject";
}

TEST_F(SubjectTreeTest, AReloadShowsProgressAndKeepsKoreanAndQuotesWhole) {
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("UPDATE ArcSubjectTree SET subject_name = ?, cnt_filtered = 4 WHERE subject_id = 12",
                   {std::string("O'Neil \"칩\" (2)")});
    }
    CSubjectView& v = View();
    v.m_nRevealRow = v.FindRowBySubjectId(9);
    v.collapseAll();
    v.Reload();
    EXPECT_EQ(ItemOf(12)->text(0), QStringLiteral("O'Neil \"칩\" (2)(4/10)"));
    EXPECT_TRUE(ItemOf(5)->isExpanded()) << "revealed down to the row";
    // The reading and building are over: the status bar no longer says they run.
    EXPECT_EQ(Frame().m_wndStatusBar->GetPaneText(0), QStringLiteral("준비"));
    EXPECT_EQ(Frame().m_wndStatusBar->m_wndProgress, nullptr) << "the progress ended";
    // Selecting it cuts the name at its first "(".
    v.setCurrentItem(ItemOf(12));
    EXPECT_EQ(Frame().m_strSubjectName, QStringLiteral("O'Neil \"칩\" "));
}

// A job of the agent ends: the tree is read again for its counts, and the
// subjects the user had opened stay open, so that the counts stay in view
// (the tree used to fold up to its root).
TEST_F(SubjectTreeTest, AJobsEndKeepsTheSubjectsTheUserOpened) {
    CSubjectView& v = View();
    v.collapseAll();
    v.m_hRoot->setExpanded(true);
    ItemOf(5)->setExpanded(true);
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("UPDATE ArcSubjectTree SET cnt_total = 17, cnt_filtered = 17 WHERE subject_id = 9");
    }
    Frame().WindowProc(velt::WM_VELT_MAIN_JOB_DONE, 1, 0);
    EXPECT_TRUE(v.m_hRoot->isExpanded());
    EXPECT_TRUE(ItemOf(5)->isExpanded());
    EXPECT_FALSE(ItemOf(9)->isExpanded()) << "what was folded stays folded";
    EXPECT_EQ(ItemOf(9)->text(0), QStringLiteral("메모리(17/17)"));
    EXPECT_TRUE(v.visualItemRect(ItemOf(9)).isValid()) << "the new count is in view";
}

TEST_F(SubjectTreeTest, TheFirstRootShowsVelt2WhenTheNameIsEmptyALaterOneTheName) {
    Frame().m_strDbName.clear();
    CSubjectView v;
    EXPECT_EQ(v.m_hRoot->text(0), QStringLiteral("VELT 2"));
    EXPECT_EQ(v.m_hRoot->childCount(), 3);
    v.Reload();
    EXPECT_EQ(v.m_hRoot->text(0), QString());
}

}  // namespace
}  // namespace orbinal::test
