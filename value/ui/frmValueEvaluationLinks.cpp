// The related-analysis buttons beside the criteria and the subject's records.
#include "platform/forms/MsgBox.h"
#include "value/engine/AnalysisLinks.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

namespace velt::value {

using namespace velt::forms;

void frmValueEvaluation::cmdLink_Click(int criterion, int position) {
    const AnalysisLink* link = nullptr;
    for (const AnalysisLink& l : analysisLinks())
        if (l.criterion == criterion && l.position == position) link = &l;
    if (!link) return;
    if (cboSubject->Text().empty()) {
        MsgBox("평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요", vbInformation, kValueCaption);
        return;
    }
    if (cboApplNum->Text().empty()) {
        MsgBox("평가하고자 하는 특허/실용을 선택하십시요", vbInformation, kValueCaption);
        return;
    }
    if (lngCurrentSubjectId <= 0) return;
    if (link->chartNumber == 0)
        OpenRecordEditor();
    else
        ShowMainAnalysis(static_cast<std::int16_t>(link->chartNumber), lngCurrentSubjectId);
}

void frmValueEvaluation::OpenRecordEditor() {
    // The record editor is the data manager's component; until its build
    // for this program is linked in, the buttons say so instead of doing
    // nothing.
    MsgBox("이 버전의 가치평가 프로그램에는 아직 특허서지사항 보기가 없습니다.", vbInformation, kValueCaption);
}

}  // namespace velt::value
