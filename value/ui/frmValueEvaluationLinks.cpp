// The related-analysis buttons beside the criteria and the subject's records.
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "shared/ValueRecordEditor.h"
#include "value/engine/AnalysisLinks.h"
#include "value/engine/ValueNumbers.h"
#include "value/ui/DataHandler.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

#include <string>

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

namespace {

// What the program's build of the record editor calls of the program.
const VeltValueEditorServices& editorServices() {
    static const std::string label = velt::value::LoadResString(1101);
    static const VeltValueEditorServices services{
        [] {
            Screen.setMousePointer(vbHourglass);
            ShowValueProgress(glngEvalWindow);
        },
        [] { StepValueProgress(); },
        [] { CloseValueProgress(); },
        [] { EndValueBusy(); },
        [](const velt::db::Variant& value) { return SqlQuoteValue(value); },
        [](velt::forms::TextBox& box, bool& flag) { return CheckApplNumInput(box, flag); },
        [](velt::forms::TextBox& box, bool& flag) { return CheckDateInput(box, flag); },
        label.c_str(),
    };
    return services;
}

}  // namespace

void frmValueEvaluation::OpenRecordEditor() {
    // Modeless: the evaluation window stays usable. While the editor is open
    // it only comes to the front, still on the subject it loaded.
    Velt2Mgr_OpenValueRecordEditor(lngCurrentSubjectId, cboApplNum->Text().c_str(), &editorServices());
}

}  // namespace velt::value
