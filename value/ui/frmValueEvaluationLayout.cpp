// The controls of the evaluation window and their places.
#include "platform/forms/FormsRuntime.h"
#include "platform/grid/FlexGrid.h"
#include "value/engine/AnalysisLinks.h"
#include "value/ui/EvaluationLayout.h"
#include "value/ui/RuledTable.h"
#include "value/ui/frmValueEvaluation.h"

namespace velt::value {

namespace {

using namespace velt::forms;
using namespace layout;

// The background of the boxes that show computed numbers: the colour of
// inactive window borders.
constexpr long kInactiveBorder = 0x8000000BL;

// The parent owns the label, as it does every control made here with new, so nothing in these
// files deletes one.
Label* headLabel(QWidget* parent, const char* caption, int left, int top, int width, int height) {
    auto* label = new Label(parent);
    label->setCaption(caption);
    label->setAlignment(vbCenter);
    label->Move(left, top, width, height);
    return label;
}

// A head centred in a band of the heading, between y1 and y2.
Label* head(QWidget* parent, const char* caption, int x1, int x2, int y1, int y2) {
    // The label is 30 higher than the text height used for centring, and it keeps 15 clear at
    // either side of the column. A band from 0 to 360 gives a top of (0 + 360 - 210) / 2 = 75;
    // columns 100 and 500 give a left of 115 and a width of 370, ending at 485.
    constexpr int kTextHeight = 210;
    return headLabel(parent, caption, x1 + 15, (y1 + y2 - kTextHeight) / 2, x2 - x1 - 30, kTextHeight + 30);
}

// Locking stops typing only: cbo_Click, evaluate and RestoreData still write scores into the
// locked boxes with setText. The weight boxes stay open to the user, so evaluate has to check that
// they hold numbers.
TextBox* numberBox(QWidget* parent, bool readOnly) {
    auto* box = new TextBox(parent);
    box->setAlignment(vbCenter);
    if (readOnly) {
        box->setLocked(true);
        box->setBackColor(kInactiveBorder);
    }
    return box;
}

}  // namespace

// Every control has to exist before connectEvents runs, since it uses their pointers without a
// check. No list is filled here, so the window starts without subjects, patents or grades.
frmValueEvaluation::frmValueEvaluation() {
    setBorderStyle(vbFixedSingle);
    setMinButton(false);
    setMaxButton(false);
    setWidth(kEvalWidth);
    setHeight(kEvalHeight);

    TabStrip1 = new TabStrip(this);
    // Tabs count from 1 and the strip already has its first; the one added next is tab 2, the
    // number startOverOnNewFile compares intCurrentTab with.
    TabStrip1->Tabs(1).setCaption("가치평가");
    TabStrip1->Tabs().Add("가치비교");
    TabStrip1->Move(0, 120, 14655, 10215);

    buildSelection();
    buildEvaluation();
    buildResults();
    buildComparison();

    cmdEvaluate = new CommandButton(this);
    cmdEvaluate->setCaption("평가");
    cmdEvaluate->Move(6120, 10320, 1575, 375);
    cmdRestore = new CommandButton(this);
    cmdRestore->setCaption("불러오기");
    cmdRestore->Move(7800, 10320, 1575, 375);
    cmdChart = new CommandButton(this);
    cmdChart->setCaption("차트보기");
    cmdChart->Move(9480, 10320, 1575, 375);
    cmdSave = new CommandButton(this);
    cmdSave->setCaption("저장");
    cmdSave->Move(11160, 10320, 1575, 375);
    cmdClose = new CommandButton(this);
    cmdClose->setCaption("닫기");
    cmdClose->Move(12840, 10320, 1695, 375);

    // The frames are siblings of the strip, not its children, and lie within its area (120 to
    // 10335 from top to bottom). It has to be at the back or it would cover them.
    TabStrip1->lower();
    connectEvents();
}

void frmValueEvaluation::buildSelection() {
    fraSelection = new Frame(this);
    fraSelection->setCaption("평가 대상 선택");
    fraSelection->Move(120, 600, 14295, 975);

    lblSubject = new Label(fraSelection);
    lblSubject->setCaption("분석주제");
    lblSubject->Move(360, 285, 1000, 240);
    // Made without the dropdown-list style the grade lists get, so it can hold text that matches
    // no entry. That is why cmdSave_Click checks lngCurrentSubjectId as well as the text.
    cboSubject = new ComboBox(fraSelection);
    cboSubject->Move(1440, 240, 2175, 300);
    lblApplNum = new Label(fraSelection);
    lblApplNum->setCaption("출원번호");
    lblApplNum->Move(3780, 285, 850, 240);
    cboApplNum = new ComboBox(fraSelection);
    cboApplNum->Move(4680, 240, 1935, 300);
    txtTitle = new TextBox(fraSelection);
    txtTitle->setLocked(true);
    txtTitle->setBackColor(vbButtonFace);
    txtTitle->Move(6720, 240, 7455, 270);
    lblEvaluator = new Label(fraSelection);
    lblEvaluator->setCaption("평가자");
    lblEvaluator->Move(360, 630, 1000, 240);
    txtEvaluator = new TextBox(fraSelection);
    txtEvaluator->Move(1440, 600, 2175, 270);
    lblReview = new Label(fraSelection);
    lblReview->setCaption("평가주석");
    lblReview->Move(3780, 630, 850, 240);
    txtReview = new TextBox(fraSelection);
    txtReview->Move(4680, 600, 9495, 270);
}

// The engine's lists of groups, criteria and links decide what is made, and rowTop keeps their
// controls on common rows. Item numbers serve directly as array indexes counted from 1. Other
// methods loop from 1 to kCriterionCount or kGroupCount and use each slot unchecked, so the lists
// must supply every number in those ranges.
void frmValueEvaluation::buildEvaluation() {
    fraEval = new Frame(this);
    fraEval->setCaption("가치 항목 평가");
    fraEval->Move(120, 1680, 14295, 7575);
    m_rules = new RuledTable(fraEval);

    head(fraEval, "구 분", kTableLeft, kGradeLeft, kHeadTop, kHeadMiddle);
    head(fraEval, "대분류", kTableLeft, kCriterionLeft, kHeadMiddle, kHeadBottom);
    head(fraEval, "소분류", kCriterionLeft, kGradeLeft, kHeadMiddle, kHeadBottom);
    head(fraEval, "평가 내용", kGradeLeft, kScoreLeft, kHeadTop, kHeadBottom);
    head(fraEval, "평점", kScoreLeft, kWeightLeft, kHeadTop, kHeadBottom);
    // A caption of two lines is made of two heads, one in the upper band and one in the lower; a
    // caption of one line takes a single head over both bands.
    head(fraEval, "소분류", kWeightLeft, kGroupScoreLeft, kHeadTop, kHeadMiddle);
    head(fraEval, "가중치", kWeightLeft, kGroupScoreLeft, kHeadMiddle, kHeadBottom);
    head(fraEval, "대분류", kGroupScoreLeft, kGroupWeightLeft, kHeadTop, kHeadMiddle);
    head(fraEval, " 평점", kGroupScoreLeft, kGroupWeightLeft, kHeadMiddle, kHeadBottom);
    head(fraEval, "대분류", kGroupWeightLeft, kLinksLeft, kHeadTop, kHeadMiddle);
    head(fraEval, "가중치", kGroupWeightLeft, kLinksLeft, kHeadMiddle, kHeadBottom);
    lblView = head(fraEval, "관련 차트 보기", kLinksLeft, kTableRight, kHeadTop, kHeadBottom);

    for (const CriterionGroup& group : valueCriterionGroups()) {
        const int k = group.itemId;
        const int top = rowTop(group.firstCriterion);
        // The top of the next row serves as the bottom of this group, so rowTop must also accept
        // the number one past the last criterion.
        const int bottom = rowTop(group.lastCriterion + 1);
        lblLarge[k] = head(fraEval, group.label, kTableLeft, kCriterionLeft, top, bottom);
        // The group's boxes are as high as its rows (1455 for four, 1095
        // for three), a little over the ruling above and below.
        const int height = bottom - top + 15;
        txtLargeV[k] = numberBox(fraEval, true);
        // Starting 7 above the first row with 15 added to the height, the box ends 8 below the
        // last row: four rows of 360 are 1440, and the box is 1455 high.
        txtLargeV[k]->Move(kGroupScoreLeft - 7, top - 7, 800, height);
        txtLargeW[k] = numberBox(fraEval, false);
        txtLargeW[k]->Move(kGroupWeightLeft - 7, top - 7, 800, height);
    }

    for (const Criterion& criterion : valueCriteria()) {
        const int n = criterion.itemId;
        const int top = rowTop(n);
        lbl[n] = new Label(fraEval);
        lbl[n]->setCaption(criterion.label);
        lbl[n]->Move(1680, top + 75, kGradeLeft - 1680 - 30, 240);
        // The two lists of a criterion run in step: entry i of list 0 is a grade and entry i of
        // list 1 its score. cbo_Click reads the score by the grade's index, and RestoreData finds
        // the grade by the score's, so both must be filled in the same order.
        cbo[n][0] = new ComboBox(fraEval, vbComboDropdownList);
        cbo[n][0]->Move(3630, top + 30, 1935, 300);
        cbo[n][1] = new ComboBox(fraEval, vbComboDropdownList);
        cbo[n][1]->Move(2880, top + 30, 500, 300);
        txtVal[n] = numberBox(fraEval, true);
        txtVal[n]->Move(kScoreLeft - 7, top - 7, 500, 375);
        txtW[n] = numberBox(fraEval, false);
        txtW[n]->Move(kWeightLeft - 7, top - 7, 800, 375);
    }

    for (const AnalysisLink& link : analysisLinks()) {
        auto* button = new CommandButton(fraEval);
        // Positions count from 1 and kLinkLefts from 0, so position 1 takes the first entry. The
        // button leaves 15 free above and below within its row.
        button->Move(kLinkLefts[link.position - 1], rowTop(link.criterion) + 15, kLinkWidth, kRowHeight - 30);
        // Criterion 12 at position 1 is named cmd121.
        button->setObjectName(QStringLiteral("cmd%1%2").arg(link.criterion).arg(link.position));
        cmd[link.criterion][link.position] = button;
    }
}

void frmValueEvaluation::buildResults() {
    Frame1 = new Frame(this);
    Frame1->setCaption("종합평점");
    Frame1->Move(120, 9360, 3015, 855);
    // Not locked, unlike the other computed boxes. cmdSave_Click evaluates again before it reads
    // this box, so a total typed over is replaced before anything is stored.
    txtResult = new TextBox(Frame1);
    txtResult->setFont(vbFont("굴림", 20.25));
    txtResult->setAlignment(vbCenter);
    txtResult->Move(120, 240, 1095, 435);
    lblRatio = new Label(Frame1);
    lblRatio->setFont(vbFont("굴림", 18));
    lblRatio->Move(1320, 315, 1575, 375);

    Frame2 = new Frame(this);
    Frame2->setCaption("평가의견");
    Frame2->Move(3240, 9360, 11175, 855);
    txtResultReview = new TextBox(Frame2);
    txtResultReview->setMultiLine(true);
    txtResultReview->Move(120, 195, 10215, 540);
}

void frmValueEvaluation::buildComparison() {
    fraComp = new Frame(this);
    fraComp->setCaption("비교 대상 선정");
    // Below the visible area until the comparison tab places it.
    fraComp->Move(1920, 11040, 10605, 7980);
    fraComp->hide();
    msgComp = new velt::grid::FlexGrid(fraComp);
    msgComp->setLeft(120);
    msgComp->setTop(300);
    msgComp->setWidth(10365);
    msgComp->setHeight(7035);
    // The single row is the fixed heading row, so the grid starts without any records.
    msgComp->setRows(1);
    msgComp->setCols(7);
    msgComp->setFixedRows(1);
    msgComp->setFixedCols(0);
    cmdChartComp = new CommandButton(fraComp);
    cmdChartComp->setCaption("챠트보기");
    cmdChartComp->Move(7560, 7440, 1335, 375);
    cmdCloseComp = new CommandButton(fraComp);
    cmdCloseComp->setCaption("닫기");
    cmdCloseComp->Move(9000, 7440, 1335, 375);
}

// Moves and sizes only: buildComparison hid the frame, and showing it is left to the caller.
void frmValueEvaluation::placeComparison() {
    // The grid and the buttons keep their margins of the frame.
    fraComp->Move(kCompLeft, kCompTop, kCompFrameWidth, kCompFrameHeight);
    // The margins are those of buildComparison. Its frame of 10605 by 7980 gives a grid of 10365
    // by 7035 and buttons at 7560 and 9000, 7440 down, so a change to one method needs the same
    // change in the other.
    msgComp->setWidth(kCompFrameWidth - 240);
    msgComp->setHeight(kCompFrameHeight - 945);
    cmdChartComp->Move(kCompFrameWidth - 3045, kCompFrameHeight - 540, 1335, 375);
    cmdCloseComp->Move(kCompFrameWidth - 1605, kCompFrameHeight - 540, 1335, 375);
}

// To be called once: Qt keeps repeated connections, and a second call would run each handler twice
// per action.
void frmValueEvaluation::connectEvents() {
    // User actions run the handlers; what they let escape is reported, never
    // thrown through the window system.
    auto on = [this](auto* control, auto signal, auto handler) {
        QObject::connect(control, signal, this,
                         [this, handler] { runUserHandler([this, handler] { (this->*handler)(); }); });
    };
    on(TabStrip1, &TabStrip::Click, &frmValueEvaluation::TabStrip1_Click);
    // Changes made by code can raise this click and the next one too, so both handlers return at
    // once while m_puttingBack is set.
    on(cboSubject, &ComboBox::Click, &frmValueEvaluation::cboSubject_Click);
    on(cboApplNum, &ComboBox::Click, &frmValueEvaluation::cboApplNum_Click);
    on(cmdEvaluate, &CommandButton::Click, &frmValueEvaluation::cmdEvaluate_Click);
    on(cmdRestore, &CommandButton::Click, &frmValueEvaluation::cmdRestore_Click);
    on(cmdChart, &CommandButton::Click, &frmValueEvaluation::cmdChart_Click);
    on(cmdSave, &CommandButton::Click, &frmValueEvaluation::cmdSave_Click);
    on(cmdClose, &CommandButton::Click, &frmValueEvaluation::cmdClose_Click);
    on(cmdChartComp, &CommandButton::Click, &frmValueEvaluation::cmdChartComp_Click);
    on(cmdCloseComp, &CommandButton::Click, &frmValueEvaluation::cmdCloseComp_Click);
    on(msgComp, &velt::grid::FlexGrid::Click, &frmValueEvaluation::msgComp_Click);
    // Both lists of a criterion lead to the same handler, which takes the index from list 0
    // whichever was clicked. The number is captured by value because the loop has ended when a
    // click comes.
    for (int n = 1; n <= kCriterionCount; ++n) {
        for (ComboBox* list : cbo[n])
            QObject::connect(list, &ComboBox::Click, this, [this, n] { runUserHandler([this, n] { cbo_Click(n); }); });
        QObject::connect(txtVal[n], &TextBox::Change, this,
                         [this, n] { runUserHandler([this, n] { txtVal_Change(n); }); });
    }
    // Only pairs named in the links have a button, so this walks the links and not the whole cmd
    // array. cmdLink_Click looks the link up again by the pair.
    for (const AnalysisLink& link : analysisLinks()) {
        const int c = link.criterion;
        const int k = link.position;
        QObject::connect(cmd[c][k], &CommandButton::Click, this,
                         [this, c, k] { runUserHandler([this, c, k] { cmdLink_Click(c, k); }); });
    }
}

}  // namespace velt::value
