// Grades, scores and weights, and the evaluation that turns them into group
// scores, a total and its ratio.
#include "platform/forms/MsgBox.h"
#include "value/engine/Scoring.h"
#include "value/engine/ValueNumbers.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

namespace velt::value {

using namespace velt::forms;

namespace {

void notice(const char* text) {
    MsgBox(text, vbInformation, kValueCaption);
}

}  // namespace

void frmValueEvaluation::cbo_Click(int n) {
    txtVal[n]->setText(cbo[n][1]->List(cbo[n][0]->ListIndex()));
}

void frmValueEvaluation::txtVal_Change(int n) {
    CheckScoreInput(*txtVal[n]);
}

bool frmValueEvaluation::CheckEvaluationInput() {
    if (cboSubject->Text().empty()) {
        notice("평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요");
        return false;
    }
    if (cboApplNum->Text().empty()) {
        notice("평가하고자 하는 특허/실용을 선택하십시요");
        return false;
    }
    for (int n = 1; n <= kCriterionCount; ++n) {
        if (txtVal[n]->Text().empty()) {
            notice("소분류 평점을 입력하여 주시거나 평가내용을 선택하여 주십시요");
            txtVal[n]->SetFocus();
            return false;
        }
    }
    for (int n = 1; n <= kCriterionCount; ++n) {
        if (txtW[n]->Text().empty()) {
            notice("소분류 가중치를 입력하여 주십시요");
            txtW[n]->SetFocus();
            return false;
        }
    }
    return true;
}

bool frmValueEvaluation::CheckLargeWeights() {
    for (int k = 1; k <= kGroupCount; ++k) {
        if (txtLargeW[k]->Text().empty()) {
            notice("대분류 가중치를 입력하여 주십시요");
            txtLargeW[k]->SetFocus();
            return false;
        }
    }
    return true;
}

bool frmValueEvaluation::evaluate() {
    if (!CheckEvaluationInput()) return false;

    // Every number is read before any result is written: a weight that is
    // no plain number (a decimal comma, digit grouping, a blank) is refused
    // in the manner of the empty-box checks, with the focus on its box.
    CriterionNumbers scores{};
    CriterionNumbers weights{};
    for (int n = 1; n <= kCriterionCount; ++n) {
        const std::optional<double> score = readNumber(txtVal[n]->Text());
        if (!score) {
            notice("소분류 평점을 입력하여 주시거나 평가내용을 선택하여 주십시요");
            txtVal[n]->SetFocus();
            return false;
        }
        scores[n - 1] = *score;
    }
    for (int n = 1; n <= kCriterionCount; ++n) {
        const std::optional<double> weight = readNumber(txtW[n]->Text());
        if (!weight) {
            notice("소분류 가중치를 숫자로 입력하여 주십시요 (예: 1, 0.5)");
            txtW[n]->SetFocus();
            return false;
        }
        weights[n - 1] = *weight;
    }
    for (int k = 1; k <= kGroupCount; ++k) {
        if (txtLargeW[k]->Text().empty()) continue;  // the empty box has its own check below
        if (!readNumber(txtLargeW[k]->Text())) {
            notice("대분류 가중치를 숫자로 입력하여 주십시요 (예: 1, 0.5)");
            txtLargeW[k]->SetFocus();
            return false;
        }
    }

    const std::array<std::string, kGroupCount> groupTexts = groupScoreTexts(scores, weights);
    for (int k = 1; k <= kGroupCount; ++k) txtLargeV[k]->setText(groupTexts[k - 1]);
    if (!CheckLargeWeights()) return false;

    GroupNumbers groupScores{};
    GroupNumbers groupWeights{};
    for (int k = 1; k <= kGroupCount; ++k) {
        groupScores[k - 1] = readNumber(txtLargeV[k]->Text()).value_or(0);
        groupWeights[k - 1] = readNumber(txtLargeW[k]->Text()).value_or(0);
    }
    const TotalScore total = totalScore(groupScores, groupWeights);
    txtResult->setText(total.text);
    if (total.ratio) lblRatio->setCaption(*total.ratio);
    return true;
}

void frmValueEvaluation::cmdEvaluate_Click() {
    evaluate();
}

}  // namespace velt::value
