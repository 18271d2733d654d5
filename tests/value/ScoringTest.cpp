// Grades, scores, weights and the evaluation on the window.
#include "platform/forms/Constants.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/ValueGlobal.h"

#include <QApplication>
#include <QtTest/QTest>

namespace valuetest {
namespace {

using namespace velt::forms;

class ScoringTest : public ValueTest {
protected:
    // The base class has to run first, since it creates the database that the subject and the
    // patent are written to.
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        addPatent(chip, "KR1999-0000001", std::string("메모리 셀"));
    }
    // A scored window, shown and active so that the focus can be checked.
    std::unique_ptr<velt::value::frmValueEvaluation> scoredWindow() {
        auto w = loadWindow();
        w->Show(vbModeless);
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The patent is chosen before the grades are entered, because choosing another patent
        // clears the evaluation.
        choose(*w, "반도체", "KR1999-0000001");
        grade(*w, kExampleScores, kExampleWeights);
        // Forgets what was prompted so far, so that a test counts just the messages of its own
        // action.
        m_script.clearRecords();
        return w;
    }
    static bool hasFocus(velt::forms::TextBox* box) { return box->editor()->hasFocus(); }
    std::int32_t chip = 0;
};

// The result is the weighted mean of the five group scores. With each group weight at 1 that is
// (3.5 + 1.62 + 1.88 + 4.33 + 3) / 5 = 2.866, shown as 2.87. The ratio sets the rounded result
// against the top score of 5: 2.87 / 5 = 57.4%, while the unrounded mean would give 57.3%.
TEST_F(ScoringTest, TheWorkedExampleGives287AndTheRatio574) {
    auto w = scoredWindow();
    w->cmdEvaluate_Click();
    const char* groups[] = {"", "3.5", "1.62", "1.88", "4.33", "3"};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(w->txtLargeV[k]->Text(), groups[k]) << k;
    EXPECT_EQ(w->txtResult->Text(), "2.87");
    EXPECT_EQ(w->lblRatio->Caption(), "(57.4%)");

    // Doubling the first group's weight gives (2 * 3.5 + 1.62 + 1.88 + 4.33 + 3) / 6 = 2.97, and
    // 2.97 / 5 = 59.4%.
    w->txtLargeW[1]->setText("2");
    w->cmdEvaluate_Click();
    EXPECT_EQ(w->txtResult->Text(), "2.97");
    EXPECT_EQ(w->lblRatio->Caption(), "(59.4%)");
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ScoringTest, ChoosingAGradeShowsItsScore) {
    auto w = scoredWindow();
    // The grades score 1 to 5 in list order, so position 3 stands for score 4.
    w->cbo[7][0]->setListIndex(3);
    EXPECT_EQ(w->txtVal[7]->Text(), "4");
    w->cbo[7][0]->setListIndex(-1);
    EXPECT_EQ(w->txtVal[7]->Text(), "");
}

// Two grades share the score 3. A list that followed the score instead of the position would fall
// back to the first of them, 가, when 나 is chosen.
TEST_F(ScoringTest, GradesOfEqualScoreShowTheScoreOfThePositionChosen) {
    emptyGradeTables();
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '가', 3)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '나', 3)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '다', 4.5)");
    auto w = loadWindow();
    w->cbo[1][0]->setListIndex(1);
    EXPECT_EQ(w->cbo[1][0]->Text(), "나");
    EXPECT_EQ(w->txtVal[1]->Text(), "3");
    w->cbo[1][0]->setListIndex(2);
    EXPECT_EQ(w->txtVal[1]->Text(), "4.5");
}

TEST_F(ScoringTest, AGradeScoredAboveFiveIsRefused) {
    db().execute("INSERT INTO ValueItem VALUES (2, '확정성', '과대', 7)");
    auto w = loadWindow();
    m_script.clearRecords();
    // Grades are listed by ascending score, so the added 7 lands behind the five already there.
    ASSERT_EQ(w->cbo[2][0]->List(5), "과대");
    w->cbo[2][0]->setListIndex(5);
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "5보다 적은 숫자를 입력하여 주시기 바랍니다");
    EXPECT_EQ(shown[0].icon(), vbCritical);
    EXPECT_EQ(shown[0].title, "VeltValue");
    EXPECT_EQ(w->txtVal[2]->Text(), "");
}

// Only the upper end is limited: -3 and exactly 5 pass, 5.5 does not. An empty box passes too, as
// clearing a score is no error.
TEST_F(ScoringTest, CheckScoreInputOnTheBox) {
    auto w = loadWindow();
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"0", true}, {"5", true}, {"4.5", true}, {"-3", true}, {"5.5", false}, {"6", false}, {"abc", false},
    };
    for (const auto& [text, passes] : cases) {
        m_script.clearRecords();
        // Starts from a valid score, so that an emptied box shows the refusal and the empty case
        // is a real change.
        w->txtVal[5]->setText("1");
        w->txtVal[5]->setText(text);
        EXPECT_EQ(w->txtVal[5]->Text(), passes ? text : "") << text;
        EXPECT_EQ(m_script.messages().size(), passes ? 0u : 1u) << text;
    }
}

TEST_F(ScoringTest, TheFirstGapIsNamedAndNothingIsComputed) {
    using W = velt::value::frmValueEvaluation;
    // Each case opens a gap in an otherwise complete window. The lambdas convert to plain function
    // pointers because they capture nothing; focus is null where no focus is checked.
    const struct {
        const char* name;
        void (*make)(W&);
        const char* message;
        velt::forms::TextBox* (*focus)(W&);
    } cases[] = {
        {"no subject", [](W& w) { w.cboSubject->setText(""); },
         "평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요", nullptr},
        {"no patent", [](W& w) { w.cboApplNum->setText(""); }, "평가하고자 하는 특허/실용을 선택하십시요", nullptr},
        {"score 4 and 9 empty",
         [](W& w) {
             // 9 is emptied before 4, yet 4 must be named: the check goes by number, not by the
             // order of emptying.
             w.cbo[9][0]->setListIndex(-1);
             w.cbo[4][0]->setListIndex(-1);
         },
         "소분류 평점을 입력하여 주시거나 평가내용을 선택하여 주십시요", [](W& w) { return w.txtVal[4]; }},
        {"weight 12 empty", [](W& w) { w.txtW[12]->setText(""); }, "소분류 가중치를 입력하여 주십시요",
         [](W& w) { return w.txtW[12]; }},
        {"scores before weights",
         [](W& w) {
             // Weight 1 has the lower number, but the scores are checked before the weights, so
             // score 18 is named.
             w.txtW[1]->setText("");
             w.cbo[18][0]->setListIndex(-1);
         },
         "소분류 평점을 입력하여 주시거나 평가내용을 선택하여 주십시요", [](W& w) { return w.txtVal[18]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = scoredWindow();
        // Markers that must still stand after the click, which shows that neither result nor ratio
        // was written.
        w->txtResult->setText("9");
        w->lblRatio->setCaption("(x)");
        c.make(*w);
        m_script.clearRecords();
        w->cmdEvaluate_Click();
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, c.message);
        EXPECT_EQ(shown[0].title, "가치평가");
        EXPECT_EQ(shown[0].icon(), vbInformation);
        if (c.focus) {
            EXPECT_TRUE(hasFocus(c.focus(*w)));
        }
        EXPECT_EQ(w->txtLargeV[1]->Text(), "");
        EXPECT_EQ(w->txtResult->Text(), "9");
        EXPECT_EQ(w->lblRatio->Caption(), "(x)");
        w->Unload();
    }
}

// Weights are numbers or refused with the focus on their box, before any
// result is written; a blank is filled (it passes the empty check) but no
// number.
TEST_F(ScoringTest, WeightsThatAreNoPlainNumberAreRefused) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"2", true},    {"0.5", true},    {" 3 ", true},  {"-1", true},   {"1e1", true},    {" ", false},
        {"1,5", false}, {"1,000", false}, {"abc", false}, {"2점", false}, {"1.5.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is tried as the weight of a criterion and as that of a group, since the two
        // have prompts of their own.
        for (const bool group : {false, true}) {
            auto w = scoredWindow();
            velt::forms::TextBox* box = group ? w->txtLargeW[4] : w->txtW[6];
            box->setText(c.text);
            m_script.clearRecords();
            w->cmdEvaluate_Click();
            const auto shown = m_script.messages();
            if (c.accepted) {
                EXPECT_TRUE(shown.empty());
                EXPECT_FALSE(w->txtResult->Text().empty());
            } else {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].prompt, group ? "대분류 가중치를 숫자로 입력하여 주십시요 (예: 1, 0.5)"
                                                 : "소분류 가중치를 숫자로 입력하여 주십시요 (예: 1, 0.5)");
                EXPECT_EQ(shown[0].title, "가치평가");
                EXPECT_TRUE(hasFocus(box));
                // A group weight that is no number stops the evaluation before the group scores
                // are shown, unlike an empty one, which is found after them (see the next test).
                EXPECT_EQ(w->txtLargeV[1]->Text(), "");
                EXPECT_EQ(w->txtResult->Text(), "");
            }
            w->Unload();
        }
    }
}

// The group scores do not need the group weights, so they are already written when the empty one
// is met. Result and ratio keep their old values, and the window then shows new group scores
// beside an old result.
TEST_F(ScoringTest, AnEmptyGroupWeightStopsAfterTheGroupScores) {
    auto w = scoredWindow();
    w->txtResult->setText("1");
    w->lblRatio->setCaption("(20%)");
    w->txtLargeW[3]->setText("");
    w->cmdEvaluate_Click();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"대분류 가중치를 입력하여 주십시요"}));
    EXPECT_TRUE(hasFocus(w->txtLargeW[3]));
    EXPECT_EQ(w->txtLargeV[2]->Text(), "1.62");
    EXPECT_EQ(w->txtResult->Text(), "1");
    EXPECT_EQ(w->lblRatio->Caption(), "(20%)");
}

// The weights 1, -1, 0, 0 and 0 add up to 0, which cannot divide the weighted sum. The result
// becomes 0 without a prompt, and the ratio of the evaluation before stays.
TEST_F(ScoringTest, GroupWeightsAddingUpToNothingGiveZeroAndKeepTheRatio) {
    auto w = scoredWindow();
    w->cmdEvaluate_Click();
    ASSERT_EQ(w->lblRatio->Caption(), "(57.4%)");
    w->txtLargeW[1]->setText("1");
    w->txtLargeW[2]->setText("-1");
    for (int k = 3; k <= 5; ++k) w->txtLargeW[k]->setText("0");
    w->cmdEvaluate_Click();
    EXPECT_EQ(w->txtResult->Text(), "0");
    EXPECT_EQ(w->lblRatio->Caption(), "(57.4%)");
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ScoringTest, TheContentsSurviveAVisitToTheComparisonTab) {
    auto w = scoredWindow();
    w->cmdEvaluate_Click();
    // Tab 2 hides the evaluation frame with the save and close buttons and shows the comparison
    // frame; what was entered has to be there again after the return to tab 1.
    w->TabStrip1->setSelectedItem(2);
    EXPECT_EQ(w->intCurrentTab, 2);
    // The window keeps its size on both tabs.
    EXPECT_EQ(w->Width(), 14800);
    EXPECT_EQ(w->Height(), 11200);
    EXPECT_FALSE(w->cmdClose->Visible());
    EXPECT_FALSE(w->fraEval->Visible());
    EXPECT_FALSE(w->cmdSave->Visible());
    EXPECT_TRUE(w->fraComp->Visible());
    EXPECT_EQ(w->fraComp->Left(), 120);
    EXPECT_EQ(w->fraComp->Top(), 720);
    w->TabStrip1->setSelectedItem(1);
    EXPECT_EQ(w->Width(), 14800);
    EXPECT_TRUE(w->fraEval->Visible());
    EXPECT_TRUE(w->cmdClose->Visible());
    EXPECT_FALSE(w->fraComp->Visible());
    EXPECT_EQ(w->txtResult->Text(), "2.87");
    EXPECT_EQ(w->txtVal[18]->Text(), "3");
    // The lists were filled once: no second set of grades.
    EXPECT_EQ(w->cbo[1][0]->ListCount(), 5);
}

}  // namespace
}  // namespace valuetest
