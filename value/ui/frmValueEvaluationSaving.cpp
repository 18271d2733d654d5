// Saving the evaluation shown and putting a saved one back.
#include "platform/db/DatabaseFiles.h"
#include "platform/forms/MsgBox.h"
#include "shared/RequestFile.h"
#include "value/engine/EvaluationStore.h"
#include "value/engine/ValueNumbers.h"
#include "value/engine/ValueQueries.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmRestore.h"
#include "value/ui/frmValueEvaluation.h"

namespace velt::value {

using namespace velt::forms;

namespace {

double numberIn(const TextBox& box) {
    // EmptyToDefault: an empty box counts as "0".
    return readNumber(EmptyToDefault(box.Text(), "0").toString()).value_or(0);
}

}  // namespace

void frmValueEvaluation::cmdSave_Click() {
    // A file that can only be read keeps the evaluation on screen and says
    // why it cannot be saved.
    if (gConn && !gConn->canWrite()) {
        MsgBox(velt::db::readOnlySentenceFor(gConn->path()), vbInformation, kValueCaption);
        return;
    }
    if (!CheckEvaluationInput()) return;
    if (!CheckLargeWeights()) return;
    // A subject name typed into the list is no subject: the evaluation
    // would be saved under none.
    if (lngCurrentSubjectId <= 0) {
        MsgBox("평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요", vbInformation, kValueCaption);
        return;
    }
    if (!evaluate()) return;

    EvaluationRecord record;
    record.subjectId = lngCurrentSubjectId;
    record.applNum = cboApplNum->Text();
    for (int n = 1; n <= kCriterionCount; ++n) {
        record.scores[n - 1] = numberIn(*txtVal[n]);
        record.weights[n - 1] = numberIn(*txtW[n]);
    }
    for (int k = 1; k <= kGroupCount; ++k) {
        record.groupScores[k - 1] = numberIn(*txtLargeV[k]);
        record.groupWeights[k - 1] = numberIn(*txtLargeW[k]);
    }
    record.evaluator = txtEvaluator->Text();
    record.comment = txtReview->Text();
    record.opinion = txtResultReview->Text();
    record.total = numberIn(*txtResult);
    try {
        saveEvaluation(valueConnection(), record);
    } catch (const std::exception& e) {
        reportFailure("가치 평가 결과를 저장하지 못했습니다. 이전에 저장한 평가는 그대로 있습니다.", e);
        return;
    }
    noteShownInput();
    std::string said = "가치 평가 결과를 저장하였습니다.";
    // The program stayed on its file when the main program opened another:
    // where the evaluation went is said, so that nobody looks for it there.
    const std::optional<std::filesystem::path> mainFile = mainProgramDatabaseFile();
    if (mainFile && !velt::sameDatabaseFile(*mainFile, valueDatabaseFile()))
        said += "\n메인 프로그램에는 다른 파일이 열려 있어, 이 창의 파일에 저장했습니다." +
                valueAndMainFiles(*mainFile);
    MsgBox(said, vbOKOnly, kValueCaption);
}

void frmValueEvaluation::cmdRestore_Click() {
    frmRestore dialog;
    dialog.frmEvaluation = this;
    dialog.Show(vbModal, this);
}

void frmValueEvaluation::RestoreData(std::int32_t subjectId, const std::string& subjectName,
                                     const std::string& applNum) {
    if (!ConfirmDropInput("저장하지 않고 저장된 평가를 불러오시겠습니까?")) return;
    lngCurrentSubjectId = subjectId;
    strApplNum = applNum;
    try {
        cboSubject->Clear();
        FillSubjectCombo();
        cboSubject->setText(subjectName);
        cboApplNum->Clear();
        FillApplNumCombo();
        cboApplNum->setText(applNum);

        velt::db::Connection& conn = valueConnection();
        // The restored patent's title, or none: never the title of another one.
        const std::optional<std::string> title = lookupTitle(conn, cboApplNum->Text());
        txtTitle->setText(title ? *title : std::string());

        const StoredEvaluation saved = loadEvaluation(conn, subjectId, applNum);
        if (saved.history) {
            auto text = [](const velt::db::Variant& v) { return v.isNull() ? std::string() : v.toString(); };
            txtEvaluator->setText(text(saved.history->evaluator));
            txtReview->setText(text(saved.history->comment));
            txtResultReview->setText(text(saved.history->opinion));
            if (!saved.history->total.isNull()) {
                txtResult->setText(storedNumberText(saved.history->total));
                if (const std::optional<double> total = readNumber(txtResult->Text()))
                    lblRatio->setCaption(ratioText(*total));
            }
        }
        for (const StoredItem& item : saved.criteria) {
            const std::optional<int> n = criterionNumber(item.itemId);
            if (!n) continue;
            txtW[*n]->setText(EmptyToDefault(storedNumberText(item.weight), "0").toString());
            txtVal[*n]->setText(EmptyToDefault(storedNumberText(item.value), "0").toString());
            // The last grade of that score stays selected; none matching
            // leaves the list as it was.
            for (int i = 0; i < cbo[*n][1]->ListCount(); ++i)
                if (cbo[*n][1]->List(i) == txtVal[*n]->Text()) cbo[*n][0]->setListIndex(i);
        }
        for (const StoredItem& item : saved.groups) {
            const std::optional<int> k = groupNumber(item.itemId);
            if (!k) continue;
            txtLargeV[*k]->setText(storedNumberText(item.value));
            txtLargeW[*k]->setText(storedNumberText(item.weight));
        }
    } catch (const std::exception& e) {
        reportFailure("저장된 평가 결과를 불러오지 못했습니다.", e);
    }
    // What shows now was put there by the restore, not typed.
    noteShownInput();
}

}  // namespace velt::value
