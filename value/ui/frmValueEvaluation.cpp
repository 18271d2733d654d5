// Start-up of the evaluation window, the switch between its two tabs and
// its closing.
#include "value/ui/frmValueEvaluation.h"

#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "value/engine/AnalysisLinks.h"
#include "value/engine/ValueQueries.h"
#include "value/ui/EvaluationLayout.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueIcon.h"
#include "value/ui/ValueStrings.h"

namespace velt::value {

using namespace velt::forms;
using namespace layout;

frmValueEvaluation::~frmValueEvaluation() {
    // Another evaluation window may have taken the global since; only this window's own entry is
    // cleared.
    if (glngEvalWindow == this) glngEvalWindow = nullptr;
}

void frmValueEvaluation::Form_Load() {
    if (!gConn && !OpenValueDatabase()) {
        // Every command needs the database: say so and end rather than show
        // a window that can do nothing.
        MsgBox("분석 데이터베이스에 연결하지 못하여 가치평가를 마칩니다.", vbCritical, kValueCaption);
        Unload();
        return;
    }
    setWidth(kEvalWidth);
    setHeight(kEvalHeight);
    setCaption(LoadResString(1318));
    setWindowIcon(valueProgramIcon());
    Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
    glngEvalWindow = this;
    // Has to be set before ShowTab, which fills the lists and the starting weights only while it
    // is 1 and then resets it.
    intFirstShow = 1;
    for (int n = 1; n <= kCriterionCount; ++n) cbo[n][1]->setVisible(false);
    for (const AnalysisLink& link : analysisLinks()) cmd[link.criterion][link.position]->setCaption(link.caption);
    intCurrentTab = 1;
    ShowTab();
    // Taken after ShowTab so that the weights of "1" set there belong to the starting state; taken
    // earlier, an untouched window would count as having unsaved input.
    noteShownInput();
    listenToMainProgram();
}

void frmValueEvaluation::ShowTab() {
    // Any tab number other than 2 shows the evaluation.
    const bool evaluation = intCurrentTab != 2;
    // The window keeps its size and place on both tabs; the comparison's
    // frame fills the strip, with its own close button (the evaluation's
    // goes with the evaluation).
    TabStrip1->setWidth(kEvalStripWidth);
    TabStrip1->setHeight(kEvalStripHeight);
    // The element type is spelled out because the controls are pointers to different classes, from
    // which a plain braced list could not deduce one.
    for (QWidget* part : std::initializer_list<QWidget*>{fraSelection, fraEval, Frame1, Frame2, cmdEvaluate, cmdRestore,
                                                         cmdChart, cmdSave, cmdClose})
        part->setVisible(evaluation);
    if (evaluation) {
        fraComp->setVisible(false);
    } else {
        placeComparison();
        fraComp->setVisible(true);
        fraComp->raise();
    }

    // Runs for the first showing only, so coming back from the comparison keeps the input typed so
    // far.
    if (intCurrentTab == 1 && intFirstShow == 1) {
        FillSubjectCombo();
        loadGradeLists();
        for (int n = 1; n <= kCriterionCount; ++n) txtW[n]->setText("1");
        for (int k = 1; k <= kGroupCount; ++k) txtLargeW[k]->setText("1");
    }
    // Read again on every showing of this tab, so evaluations saved in the meantime appear.
    if (intCurrentTab == 2) fillComparisonGrid();
    intFirstShow = 0;
}

void frmValueEvaluation::loadGradeLists() {
    try {
        velt::db::Connection& conn = valueConnection();
        // A database whose grade tables are empty gets the default grades.
        fillEmptyValueGradeTables(conn);
        // Both lists grow in step, so an index in the wording list finds its score at the same
        // index in the hidden one. Entries are appended, so lists that are already filled must be
        // emptied before another call. Each itemId has to be a criterion number from 1 to
        // kCriterionCount, as it indexes cbo directly.
        for (const GradeEntry& grade : listGrades(conn)) {
            cbo[grade.itemId][0]->AddItem(grade.wording);
            cbo[grade.itemId][1]->AddItem(grade.scoreText);
        }
    } catch (const std::exception& e) {
        MsgBox(std::string("평가 내용 목록을 읽지 못했습니다. 평가 내용을 고를 수 없습니다.") + "\n" + e.what(),
               vbExclamation, kValueCaption);
    }
}

void frmValueEvaluation::TabStrip1_Click() {
    intCurrentTab = static_cast<std::int16_t>(TabStrip1->SelectedItem().Index());
    ShowTab();
}

void frmValueEvaluation::cmdClose_Click() {
    if (!ConfirmDropInput()) return;
    Unload();
}

void frmValueEvaluation::cmdCloseComp_Click() {
    if (!ConfirmDropInput()) return;
    Unload();
}

void frmValueEvaluation::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The two close buttons ask before they call Unload, so only the close box is handled here;
    // asking in every mode could put the question twice. A Cancel of 1 keeps the window open.
    if (UnloadMode == vbFormControlMenu && !ConfirmDropInput()) Cancel = 1;
}

// Takes the texts exactly as typed, so a weight changed from "1" to "1.0" counts as different.
// Element 0 of the arrays stays empty in every snapshot and never makes a difference.
frmValueEvaluation::Input frmValueEvaluation::currentInput() const {
    Input input;
    input.evaluator = txtEvaluator->Text();
    input.note = txtReview->Text();
    input.opinion = txtResultReview->Text();
    for (int n = 1; n <= kCriterionCount; ++n) {
        input.scores[n] = txtVal[n]->Text();
        input.weights[n] = txtW[n]->Text();
    }
    for (int k = 1; k <= kGroupCount; ++k) input.groupWeights[k] = txtLargeW[k]->Text();
    return input;
}

void frmValueEvaluation::noteShownInput() {
    // Call this after the window itself has changed the input boxes; otherwise its own changes are
    // taken for the user's.
    m_shownInput = currentInput();
}

bool frmValueEvaluation::hasUnsavedInput() const {
    // Loaded() is tested first, so a window that is not loaded reports no input and its controls
    // are not read.
    return Loaded() && currentInput() != m_shownInput;
}

bool frmValueEvaluation::ConfirmDropInput(const char* question) {
    // Names the number the list shows now; a caller whose input belongs to another number passes
    // that one itself.
    return ConfirmDropInput(question, cboApplNum->Text());
}

bool frmValueEvaluation::ConfirmDropInput(const char* question, const std::string& applNum) {
    if (!hasUnsavedInput()) return true;
    // What differs, as the window names it: "평점 3개, 소분류 가중치 1개, 평가자".
    const Input now = currentInput();
    const Input& shown = m_shownInput;
    // Skips the unused element 0 and adds 1 for each text that differs: with scores 2, 5 and 7
    // changed, n ends at 3.
    const auto changed = [](const auto& a, const auto& b) {
        int n = 0;
        for (std::size_t i = 1; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    std::vector<std::string> parts;
    const auto count = [&](const char* what, int n) {
        if (n > 0) parts.push_back(std::string(what) + " " + std::to_string(n) + "개");
    };
    // The six comparisons from here cover every field of Input, so at least one part is found
    // whenever hasUnsavedInput was true. A field added to Input needs its own line here, or a
    // change to it alone would leave the list in the question empty.
    count("평점", changed(now.scores, shown.scores));
    count("소분류 가중치", changed(now.weights, shown.weights));
    count("대분류 가중치", changed(now.groupWeights, shown.groupWeights));
    if (now.evaluator != shown.evaluator) parts.push_back(lblEvaluator->Caption());
    if (now.note != shown.note) parts.push_back(lblReview->Caption());
    if (now.opinion != shown.opinion) parts.push_back(Frame2->Caption());
    std::string what;
    for (const std::string& part : parts) what += (what.empty() ? "" : ", ") + part;
    if (!applNum.empty()) what = "출원번호 " + applNum + "의 " + what;
    const int answer =
        MsgBox("저장하지 않은 가치평가 입력이 있습니다: " + what + ".\n" + question + velt::kept::notKeptNote(*this),
               vbYesNo + vbQuestion + vbDefaultButton2, kValueCaption);
    // Only an explicit yes lets the input go.
    return answer == vbYes;
}

std::optional<velt::kept::Edits> frmValueEvaluation::editsToKeep() {
    if (!hasUnsavedInput()) return std::nullopt;
    // A line for each item of the window, as it names them.
    velt::kept::Sheet sheet{"가치평가", {"항목", "내용", "평점", "가중치"}, {}};
    sheet.rows.push_back({lblSubject->Caption(), cboSubject->Text()});
    sheet.rows.push_back({lblApplNum->Caption(), cboApplNum->Text()});
    sheet.rows.push_back({lblEvaluator->Caption(), txtEvaluator->Text()});
    sheet.rows.push_back({lblReview->Caption(), txtReview->Text()});
    for (int n = 1; n <= kCriterionCount; ++n)
        sheet.rows.push_back({lbl[n]->Caption(), cbo[n][0]->Text(), txtVal[n]->Text(), txtW[n]->Text()});
    // The empty second cell keeps a group's score and weight under the third and fourth headings,
    // in line with the criteria above.
    for (int k = 1; k <= kGroupCount; ++k)
        sheet.rows.push_back({lblLarge[k]->Caption(), "", txtLargeV[k]->Text(), txtLargeW[k]->Text()});
    sheet.rows.push_back({Frame1->Caption(), "", txtResult->Text()});
    sheet.rows.push_back({Frame2->Caption(), txtResultReview->Text()});
    return velt::kept::Edits{"가치평가 " + cboApplNum->Text(), {std::move(sheet)}};
}

// Only shows the box and returns normally, so a handler that cannot go on has to return by itself,
// as fillComparisonGrid does.
void frmValueEvaluation::reportFailure(const std::string& what, const std::exception& error) {
    MsgBox(what + "\n" + error.what(), vbCritical, kValueCaption);
}

}  // namespace velt::value
