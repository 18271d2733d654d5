// Choosing the subject and the patent to evaluate.
#include "platform/forms/MsgBox.h"
#include "value/engine/ValueQueries.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

#include <algorithm>

namespace velt::value {

using namespace velt::forms;

void frmValueEvaluation::FillSubjectCombo() {
    try {
        const std::vector<SubjectEntry> subjects = listSubjects(valueConnection());
        alngSubjectIds.clear();
        alngSubjectIds.reserve(subjects.size());
        for (const SubjectEntry& subject : subjects) {
            alngSubjectIds.push_back(subject.subjectId);
            cboSubject->AddItem(subject.name);
        }
    } catch (const std::exception& e) {
        MsgBox(std::string("frmValueEvaluation.FillSubjectCombo  !!!") + "\n" + e.what(), vbInformation, kValueCaption);
    }
}

void frmValueEvaluation::cboSubject_Click() {
    if (m_puttingBack) return;
    const int index = cboSubject->ListIndex();
    if (index < 0 || index >= static_cast<int>(alngSubjectIds.size())) return;
    const std::int32_t id = alngSubjectIds[static_cast<std::size_t>(index)];
    if (id != lngCurrentSubjectId) {
        if (!ConfirmDropInput("저장하지 않고 다른 주제를 고르시겠습니까?")) {
            // The user stays with the input: the subject it was entered for
            // is shown again, its patent list and choice as they were.
            const auto at = std::find(alngSubjectIds.begin(), alngSubjectIds.end(), lngCurrentSubjectId);
            m_puttingBack = true;
            cboSubject->setListIndex(at == alngSubjectIds.end() ? -1 : static_cast<int>(at - alngSubjectIds.begin()));
            m_puttingBack = false;
            return;
        }
        lngCurrentSubjectId = id;
        ClearForm();
    }
    cboApplNum->Clear();
    // No patent is chosen now: a title left from the subject before would
    // stand beside the new subject as if it were one of its patents.
    txtTitle->setText("");
    if (lngCurrentSubjectId <= 0) return;
    try {
        for (const std::string& number : listApplNums(valueConnection(), lngCurrentSubjectId))
            cboApplNum->AddItem(number);
        FillApplInfo(lngCurrentSubjectId);
        FillSubjectAppl(lngCurrentSubjectId);
    } catch (const std::exception& e) {
        reportFailure("주제의 특허/실용을 읽지 못했습니다.", e);
    }
}

void frmValueEvaluation::FillApplNumCombo() {
    if (lngCurrentSubjectId <= 0) return;
    for (const std::string& number : listWorkingApplNums(valueConnection(), lngCurrentSubjectId))
        cboApplNum->AddItem(number);
}

void frmValueEvaluation::cboApplNum_Click() {
    if (m_puttingBack) return;
    const std::string number = cboApplNum->Text();
    if (number != strApplNum) {
        // The list shows the new number already: the question names the
        // patent the input was entered for.
        if (!ConfirmDropInput("저장하지 않고 다른 특허를 고르시겠습니까?", strApplNum)) {
            // The user stays with the input and the patent it is for.
            m_puttingBack = true;
            cboApplNum->setText(strApplNum);
            m_puttingBack = false;
            return;
        }
        strApplNum = number;
        ClearForm();
    }
    try {
        // The chosen patent's title, or none: never the title of another one.
        const std::optional<std::string> title = lookupTitle(valueConnection(), number);
        txtTitle->setText(title ? *title : std::string());
    } catch (const std::exception& e) {
        reportFailure("특허/실용의 명칭을 읽지 못했습니다.", e);
    }
}

void frmValueEvaluation::ClearForm() {
    txtEvaluator->setText("");
    txtReview->setText("");
    for (int n = 1; n <= kCriterionCount; ++n) txtVal[n]->setText("");
    for (int n = 1; n <= kCriterionCount; ++n) cbo[n][0]->setListIndex(-1);
    for (int n = 1; n <= kCriterionCount; ++n) txtW[n]->setText("1");
    for (int k = 1; k <= kGroupCount; ++k) txtLargeV[k]->setText("");
    for (int k = 1; k <= kGroupCount; ++k) txtLargeW[k]->setText("1");
    txtResult->setText("");
    lblRatio->setCaption("");
    txtResultReview->setText("");
    noteShownInput();
}

}  // namespace velt::value
