// The windows drawn offscreen: the evaluation tab with a scored patent, the
// comparison tab, the restore dialog and the program's record editor are
// written as pictures for a
// person to look at, and their layout is checked where a picture would
// hide a fault (Korean text whole, nothing clipped or overlapping).
#include "datamgr/editor/ValueRecordEditor.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/forms/Constants.h"
#include "platform/grid/FlexGrid.h"
#include "tests/support/FormPicture.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/RuledTable.h"
#include "value/ui/frmRestore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace valuetest {
namespace {

using namespace velt::forms;

class PictureTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("차세대 반도체 메모리");
        addPatent(chip, "KR1999-0012345", std::string("다층 구조의 비휘발성 메모리 셀과 그 제조 방법"));
        addPatent(chip, "KR2001-0054321", std::string("저전력 트랜지스터"));
    }
    static void save(QWidget& w, const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(velt::testsupport::savePicture(w.grab().toImage(), name));
    }
    // Every visible label and button shows its whole caption.
    static void expectCaptionsFit(QWidget& root) {
        for (QLabel* label : root.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&root) || label->text().isEmpty()) continue;
            const QFontMetrics fm(label->font());
            EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
            EXPECT_LE(fm.tightBoundingRect(label->text()).height(), label->height()) << label->text().toStdString();
        }
        for (QPushButton* button : root.findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(&root) || button->text().isEmpty()) continue;
            const QFontMetrics fm(button->font());
            EXPECT_LE(fm.horizontalAdvance(button->text()) + 6, button->width()) << button->text().toStdString();
        }
    }
    std::int32_t chip = 0;
};

TEST_F(PictureTest, EvaluationTabWithAScoredPatent) {
    auto w = loadWindow();
    w->Show(vbModeless);
    choose(*w, "차세대 반도체 메모리", "KR1999-0012345");
    grade(*w, kExampleScores, kExampleWeights);
    w->txtEvaluator->setText("김평가");
    w->txtReview->setText("핵심 특허 후보");
    w->txtResultReview->setText("권리 범위가 넓고 잔존 기간이 길어 활용 가치가 높음");
    w->cmdEvaluate_Click();
    ASSERT_EQ(w->txtResult->Text(), "2.87");
    ASSERT_EQ(w->lblRatio->Caption(), "(57.4%)");
    save(*w, "value_evaluation");
    EXPECT_EQ(w->width(), twipsToPixels(14800));
    EXPECT_EQ(w->height(), twipsToPixels(11200));
    expectCaptionsFit(*w);

    // Places as the window gives them, in twips.
    EXPECT_EQ(w->fraEval->Left(), 120);
    EXPECT_EQ(w->fraEval->Top(), 1680);
    EXPECT_EQ(w->cbo[1][0]->Left(), 3630);
    EXPECT_EQ(w->cbo[1][0]->Width(), 1935);
    EXPECT_EQ(w->cmd[10][2]->Left(), 10350);
    EXPECT_EQ(w->cmd[10][2]->Width(), 1800);
    EXPECT_EQ(w->txtLargeV[1]->Height() - 15, 1440);  // four rows
    EXPECT_EQ(w->txtLargeV[4]->Height() - 15, 1080);  // three rows
    EXPECT_EQ(w->cmdSave->Left(), 11160);
    EXPECT_EQ(w->cmdSave->Top(), 10320);
    // Neighbouring controls of a criterion row do not overlap; the number
    // boxes, a little wider than their bands, share at most a border pixel.
    for (int n = 1; n <= 18; ++n) {
        EXPECT_LE(w->lbl[n]->x() + w->lbl[n]->width(), w->cbo[n][0]->x()) << n;
        EXPECT_LE(w->cbo[n][0]->x() + w->cbo[n][0]->width(), w->txtVal[n]->x()) << n;
        EXPECT_LE(w->txtVal[n]->x() + w->txtVal[n]->width(), w->txtW[n]->x() + 1) << n;
        EXPECT_LE(w->txtW[n]->x() + w->txtW[n]->width(), w->txtLargeV[1]->x() + 1) << n;
    }
    EXPECT_LE(w->txtLargeV[1]->x() + w->txtLargeV[1]->width(), w->txtLargeW[1]->x() + 1);
    EXPECT_LE(w->txtLargeW[1]->x() + w->txtLargeW[1]->width(), w->cmd[1][1]->x());
    // The group boxes are as high as their rows, the editor inside too.
    EXPECT_EQ(w->txtLargeV[1]->editor()->height(), w->txtLargeV[1]->height());
    // The group names are whole: the longest one fits its band.
    const QFontMetrics fm(w->lblLarge[1]->font());
    for (int k = 1; k <= 5; ++k)
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(w->lblLarge[k]->Caption())), w->lblLarge[k]->width());
}

TEST_F(PictureTest, ComparisonTabAndRestoreDialog) {
    auto w = loadWindow();
    w->Show(vbModeless);
    for (const char* number : {"KR1999-0012345", "KR2001-0054321"}) {
        choose(*w, "차세대 반도체 메모리", number);
        grade(*w, kExampleScores, kExampleWeights);
        w->txtEvaluator->setText("김평가");
        w->txtReview->setText("1차 평가");
        w->cmdSave_Click();
    }
    w->TabStrip1->setSelectedItem(2);
    w->msgComp->setRow(2);
    w->msgComp->setCol(0);
    w->msgComp_Click();
    save(*w, "value_comparison");
    // The window keeps its size on the comparison tab (it narrowed from
    // about 1,000 to 730 pixels before); the comparison fills it, with its
    // own close button only.
    EXPECT_EQ(w->width(), twipsToPixels(14800));
    EXPECT_EQ(w->height(), twipsToPixels(11200));
    EXPECT_FALSE(w->cmdClose->isVisible());
    EXPECT_TRUE(w->cmdCloseComp->isVisible());
    const QRect inWindow(w->cmdCloseComp->mapTo(w.get(), QPoint(0, 0)), w->cmdCloseComp->size());
    EXPECT_TRUE(w->rect().contains(inWindow));
    EXPECT_GE(w->fraComp->x() + w->fraComp->width(), w->width() - twipsToPixels(400)) << "the frame fills the width";
    expectCaptionsFit(*w);

    w->TabStrip1->setSelectedItem(1);
    m_script.onModalShow([](Form& f) {
        auto& r = static_cast<velt::value::frmRestore&>(f);
        r.lstData->setListIndex(1);
        save(r, "value_restore");
        expectCaptionsFit(r);
        EXPECT_EQ(r.lstData->ListCount(), 2);
        r.cmdClose_Click();
    });
    w->cmdRestore_Click();
}

TEST_F(PictureTest, RecordEditorOfTheProgram) {
    db().execute(
        "UPDATE ApplMain SET patent_class = '21', public_num = '10-2001-0012345', reg_num = '10-0345678', "
        "reg_date = '2003-05-12', inventors = '홍길동|김철수', inventors_country = 'KR|KR', assignees = '한국전자', "
        "abstract = '다층 구조의 셀을 적층하여 집적도를 높인 비휘발성 메모리' WHERE appl_num = 'KR1999-0012345'");
    auto w = loadWindow();
    w->Show(vbModeless);
    choose(*w, "차세대 반도체 메모리", "KR1999-0012345");
    w->cmdLink_Click(1, 1);
    velt::mgr::editor::frmEdit* e = velt::mgr::editor::valueRecordEditor();
    ASSERT_NE(e, nullptr);
    save(*e, "value_record_editor");
    expectCaptionsFit(*e);
    EXPECT_EQ(e->width(), twipsToPixels(12360));
    EXPECT_EQ(e->height(), twipsToPixels(8865));
    // The close button stands in the right-hand column, clear of the code
    // combos above it and of the lists below.
    EXPECT_GE(e->cmdCloseValue->y(), e->cboValue->y() + e->cboValue->height());
    EXPECT_LE(e->cmdCloseValue->y() + e->cmdCloseValue->height(), e->fraList2->y());
    EXPECT_LE(e->cmdCloseValue->x() + e->cmdCloseValue->width(), e->width());
}

}  // namespace
}  // namespace valuetest
