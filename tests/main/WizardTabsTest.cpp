// The analysis wizard (navigation, the 23 questions' charts, Finish through a
// stand-in condition dialog) and the tab strip of the analysis windows.
#include "datamgr/core/charts/ChartRegistry.h"
#include "datamgr/core/global/ModuleState.h"
#include "main/shell/CAnalysisView.h"
#include "main/shell/CEVPropertySheet.h"
#include "main/shell/CMdiClientTabWnd.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/views/CChartRowsView.h"
#include "platform/forms/Constants.h"
#include "support/FrameFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <memory>
#include <vector>

namespace orbinal::test {
namespace {

// Takes the place of a chart's condition dialog, so a chart command runs through without a user.
// Each call to showFor appends the chart id to the caller's log and reports an accepted dialog
// through the global result, which lets the tests read afterwards which charts were asked for and
// in what order.
class AlwaysDone : public velt::mgr::charts::ChartConditionDialog {
public:
    explicit AlwaysDone(std::vector<std::string>& log) : m_log(log) {}
    void showFor(std::int32_t, const std::string& chartId) override {
        m_log.push_back(chartId);
        velt::mgr::gintChartResult = 1;
    }

private:
    // Held by reference, so the log must outlive every dialog built on it; here it is the
    // fixture's m_opened.
    std::vector<std::string>& m_log;
};

class WizardTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        // The registry is global to the process, so a copy is kept before it is emptied and
        // TearDown puts it back. The factories added below capture this fixture, and leaving them
        // registered would let a later test call into a destroyed object.
        m_saved = velt::mgr::charts::chartRegistry();
        velt::mgr::charts::chartRegistry().clear();
        for (const char* id : {"CHT013", "CHT035", "CHT023"})
            velt::mgr::charts::chartRegistry().addDialog(id, [this] { return std::make_unique<AlwaysDone>(m_opened); });
        // Set before OpenWizard, since the wizard's title is expected to carry this label.
        Frame().m_strSubjectLabel = QStringLiteral("반도체(12/40)");
        Frame().m_bRootSubject = false;
        Tree().OpenWizard();
    }
    void TearDown() override {
        velt::mgr::charts::chartRegistry() = m_saved;
        FrameFixture::TearDown();
    }
    CAnalysisView& Tree() { return *Frame().m_wndLeftPane->GetView<CAnalysisView>(); }
    // Looked up anew on each call, because OpenWizard replaces the wizard; a reference kept across
    // that command would not name the new one.
    CEVPropertySheet& Wizard() { return *Tree().m_pWizard; }
    // Pages count from 1 and buttons from 0, so Click(3, 1) presses the second button of page 3.
    void Click(int page, int button) { Wizard().Page(page)->m_buttons[size_t(button)]->click(); }
    // Turns the sheet's 0-based index into the 1-based page number that Page(n) and Click take.
    int Page() { return Wizard().GetActiveIndex() + 1; }
    // The label is found by its object name, "static" plus the id, and used unchecked, so the id
    // must exist on that page.
    QString Label(int page, int id) {
        return Wizard().Page(page)->findChild<QLabel*>(QStringLiteral("static%1").arg(id))->text();
    }

    velt::mgr::charts::ChartRegistry m_saved;
    std::vector<std::string> m_opened;
};

TEST_F(WizardTest, NextWithoutAChoiceIsRefusedThenThePurposeLeadsToItsQuestions) {
    EXPECT_EQ(Wizard().windowTitle(), QStringLiteral("분석마법사 - 반도체(12/40)"));
    EXPECT_EQ(Page(), 1);
    EXPECT_FALSE(Wizard().OnWizardNext());
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "하나의 항목을 꼭 선택하여 주십시오");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script->messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(Page(), 1);

    // Purpose p leads to page p + 1; Back returns to page 1.
    const int questions[] = {7, 5, 4, 5, 2};
    for (int p = 1; p <= 5; ++p) {
        SCOPED_TRACE(p);
        Click(1, p - 1);
        // The click alone stores the purpose in the frame, before Next is pressed.
        EXPECT_EQ(Frame().m_nWizardPurpose, p);
        ASSERT_TRUE(Wizard().OnWizardNext());
        EXPECT_EQ(Page(), p + 1);
        EXPECT_EQ(int(Wizard().Page(p + 1)->m_buttons.size()), questions[p - 1]);
        EXPECT_EQ(Label(p + 1, 1092), QStringLiteral("단계 1: ") + Frame().m_astrWizardText[size_t(p - 1)]);
        EXPECT_FALSE(Wizard().OnWizardNext()) << "the question page needs its own click";
        ASSERT_TRUE(Wizard().OnWizardBack());
        EXPECT_EQ(Page(), 1);
    }
    EXPECT_EQ(Wizard().Page(4)->m_buttons[0]->text(), QStringLiteral("어떤 연구개발을 적극적으로 하고 있는가"));
}

TEST_F(WizardTest, EveryQuestionOffersItsChartsAndBackLeadsToItsPage) {
    // The first question number of pages 2 to 6, closed by 24 as an end mark, so the search below
    // stops for question 23 as well. For q = 9 it passes 8, stops at 13 and gives page 3; the
    // button is then 9 - 8 = 1.
    const int firstOfPage[] = {1, 8, 13, 17, 22, 24};
    for (int q = 1; q <= 23; ++q) {
        SCOPED_TRACE(q);
        int page = 2;
        while (q >= firstOfPage[page - 1]) ++page;
        // Purpose page - 1, then question q on its page.
        Click(1, page - 2);
        ASSERT_TRUE(Wizard().OnWizardNext());
        ASSERT_EQ(Page(), page);
        Click(page, q - firstOfPage[page - 2]);
        EXPECT_EQ(Frame().m_nWizardQuestion, q);
        ASSERT_TRUE(Wizard().OnWizardNext());
        ASSERT_EQ(Page(), 7);
        const std::vector<CEVPropertySheet::WizardChart> charts = CEVPropertySheet::ChartsOfQuestion(q);
        ASSERT_FALSE(charts.empty());
        CEVSheet* summary = Wizard().Page(7);
        for (size_t i = 0; i < 4; ++i) {
            QRadioButton* button = summary->m_buttons[i];
            if (i >= charts.size()) {
                // isHidden reads the button's own hide flag, whereas isVisible would also depend
                // on its parents being shown.
                EXPECT_TRUE(button->isHidden());
                continue;
            }
            EXPECT_FALSE(button->isHidden());
            const QString name = Frame().m_astrChartName[size_t(charts[i].index)];
            EXPECT_EQ(button->text(), charts[i].starred ? QStringLiteral("*") + name : name);
        }
        // Question 6 is left out on purpose of the company hint: questions 1 to 5 and 7 have it,
        // 14 has the inventor hint, and the others show an empty label.
        const bool company = (q >= 1 && q <= 5) || q == 7;
        EXPECT_EQ(Label(7, 1091), company  ? QStringLiteral("* : 특정기업으로 필터링 필요")
                                  : q == 14 ? QStringLiteral("* : 특정발명자로 필터링 필요")
                                            : QString());
        // The text table holds the five purposes at 0 to 4 and the questions after them, so
        // question 1 is at index 5 and question 23 at 27.
        EXPECT_EQ(Label(7, 1093), QStringLiteral("단계 2: ") + Frame().m_astrWizardText[size_t(q + 4)]);
        ASSERT_TRUE(Wizard().OnWizardBack());
        EXPECT_EQ(Page(), page);
        // The second Back returns to page 1, where the next round's purpose click has to land.
        ASSERT_TRUE(Wizard().OnWizardBack());
    }
    // Spot checks of the table against the catalogue.
    EXPECT_EQ(CEVPropertySheet::ChartsOfQuestion(17).size(), 4u);
    EXPECT_EQ(Frame().m_astrChartName[size_t(CEVPropertySheet::ChartsOfQuestion(23)[1].index)],
              QStringLiteral("Claim Point Map"));
    EXPECT_EQ(Frame().m_astrChartName[size_t(CEVPropertySheet::ChartsOfQuestion(2)[0].index)],
              QStringLiteral("출원신장율분석"));
    EXPECT_TRUE(CEVPropertySheet::ChartsOfQuestion(0).empty());
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(WizardTest, FinishOpensTheChosenChartAndStaysOpen) {
    Frame().show();
    Wizard().show();
    Click(1, 1);  // 업계동향
    Wizard().OnWizardNext();
    Click(3, 1);  // question 9
    Wizard().OnWizardNext();
    Wizard().OnWizardFinish();
    ASSERT_EQ(m_script->messages().size(), 1u) << "no chart chosen yet";
    Click(7, 2);  // 출원인_연도(매), CHT035
    Wizard().OnWizardFinish();
    // A repeated Finish opens the same chart again in a second window, hence two log entries and
    // two subwindows.
    Wizard().OnWizardFinish();
    EXPECT_EQ(m_opened, (std::vector<std::string>{"CHT035", "CHT035"}));
    EXPECT_EQ(Frame().m_pMdiClient->subWindowList().size(), 2);
    EXPECT_EQ(Frame().m_strChartName, QStringLiteral("출원인_연도(매)"));
    EXPECT_TRUE(Wizard().isVisible()) << "the wizard stays open";

    // Another question without a third chart: the selection stays, Finish does nothing.
    Wizard().OnWizardBack();
    // Page 3 starts at question 8, so button 4 is question 12.
    Click(3, 4);  // question 12
    Wizard().OnWizardNext();
    EXPECT_TRUE(Wizard().Page(7)->m_buttons[2]->isHidden());
    // The third button keeps its check from question 9 though it is now hidden, so Finish must not
    // act on the check alone; the log staying at two entries shows that it doesn't.
    EXPECT_TRUE(Wizard().Page(7)->m_buttons[2]->isChecked());
    Wizard().OnWizardFinish();
    EXPECT_EQ(m_opened.size(), 2u);

    // Cancel closes the window only; the command replaces the wizard.
    Wizard().OnCancel();
    EXPECT_FALSE(Wizard().isVisible());
    Tree().OpenWizard();
    EXPECT_EQ(Page(), 1);
    EXPECT_FALSE(Wizard().Page(1)->m_bChosen);
    EXPECT_TRUE(Wizard().isVisible());
}

TEST_F(WizardTest, TabsFollowTheWindowsAndPickTheirOwnSnapshot) {
    Frame().show();
    Frame().resize(1000, 700);
    CMdiTabCtrl* tabs = Frame().m_wndMdiTabs->TabCtrl();
    EXPECT_EQ(tabs->count(), 0);
    std::vector<QMdiSubWindow*> windows;
    // These catalogue indices are one below the numbers of the ids registered in SetUp: 12 goes
    // with CHT013, 34 with CHT035, 22 with CHT023.
    for (int index : {12, 34, 22}) {
        Tree().m_strSelText = Frame().m_astrChartName[size_t(index)];
        Frame().m_strChartName = Tree().m_strSelText;
        Tree().OnPmAnalysis();
        windows.push_back(Frame().m_pMdiClient->currentSubWindow());
    }
    tabs->UpdateTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), Frame().m_astrChartName[12]);
    EXPECT_EQ(tabs->tabText(1), Frame().m_astrChartName[34]);
    EXPECT_EQ(tabs->tabText(2), Frame().m_astrChartName[22]);
    EXPECT_EQ(tabs->currentIndex(), 2) << "the active window's tab";

    // Picking a tab activates its window and makes its snapshot current.
    tabs->OnSelChange(0);
    EXPECT_EQ(Frame().m_pMdiClient->currentSubWindow(), windows[0]);
    EXPECT_EQ(Frame().m_nCurSnapshot, 0);
    tabs->OnSelChange(2);
    EXPECT_EQ(Frame().m_pMdiClient->currentSubWindow(), windows[2]);
    EXPECT_EQ(Frame().m_nCurSnapshot, 2);

    // A changed title shows at the next refresh.
    windows[1]->widget()->setWindowTitle(QStringLiteral("새 제목"));
    tabs->UpdateTabs();
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("새 제목"));

    // Closing a window removes its tab at once; the others keep their order,
    // and a tab picks its own window's snapshot, not the one at its position.
    windows[0]->close();
    // Delivers pending events before counting. UpdateTabs is not called here, so the tab has to go
    // through the close itself.
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("새 제목"));
    // With the first window gone, tab 1 belongs to windows[2], whose snapshot need not be number
    // 1.
    tabs->OnSelChange(1);
    EXPECT_EQ(Frame().m_pMdiClient->currentSubWindow(), windows[2]);
    // Stops the test on a negative index, which the cast to size_t below would turn into a huge
    // one.
    ASSERT_GE(Frame().m_nCurSnapshot, 0);
    EXPECT_EQ(Frame().m_arrSnapshots[size_t(Frame().m_nCurSnapshot)]->m_strTitle.left(8),
              Frame().m_astrChartName[22].left(8));

    // Double click: the maximised active window is restored, then maximised again.
    ASSERT_TRUE(windows[2]->isMaximized());
    tabs->OnDoubleClick(1);
    EXPECT_FALSE(windows[2]->isMaximized());
    tabs->OnDoubleClick(1);
    EXPECT_TRUE(windows[2]->isMaximized());

    // Dragging over a tab brings its window forward.
    tabs->OnDragOver(tabs->tabRect(0).center());
    // Tab 0 is windows[1] since the first window was closed.
    EXPECT_EQ(Frame().m_pMdiClient->currentSubWindow(), windows[1]);
}

}  // namespace
}  // namespace orbinal::test
