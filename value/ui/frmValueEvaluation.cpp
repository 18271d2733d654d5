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
    intFirstShow = 1;
    for (int n = 1; n <= kCriterionCount; ++n) cbo[n][1]->setVisible(false);
    for (const AnalysisLink& link : analysisLinks()) cmd[link.criterion][link.position]->setCaption(link.caption);
    intCurrentTab = 1;
    ShowTab();
}

void frmValueEvaluation::ShowTab() {
    const bool evaluation = intCurrentTab != 2;
    setWidth(evaluation ? kEvalWidth : kCompWidth);
    setHeight(evaluation ? kEvalHeight : kCompHeight);
    TabStrip1->setWidth(evaluation ? kEvalStripWidth : kCompStripWidth);
    TabStrip1->setHeight(evaluation ? kEvalStripHeight : kCompStripHeight);
    for (QWidget* part : std::initializer_list<QWidget*>{fraSelection, fraEval, Frame1, Frame2, cmdEvaluate, cmdRestore,
                                                         cmdChart, cmdSave})
        part->setVisible(evaluation);
    if (evaluation) {
        fraComp->setVisible(false);
    } else {
        fraComp->Move(120, 720);
        fraComp->setVisible(true);
        fraComp->raise();
    }

    if (intCurrentTab == 1 && intFirstShow == 1) {
        FillSubjectCombo();
        loadGradeLists();
        for (int n = 1; n <= kCriterionCount; ++n) txtW[n]->setText("1");
        for (int k = 1; k <= kGroupCount; ++k) txtLargeW[k]->setText("1");
    }
    if (intCurrentTab == 2) fillComparisonGrid();
    intFirstShow = 0;
}

void frmValueEvaluation::loadGradeLists() {
    try {
        velt::db::Connection& conn = valueConnection();
        // A database whose grade tables are empty gets the default grades.
        fillEmptyValueGradeTables(conn);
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
    Unload();
}

void frmValueEvaluation::cmdCloseComp_Click() {
    Unload();
}

void frmValueEvaluation::reportFailure(const std::string& what, const std::exception& error) {
    MsgBox(what + "\n" + error.what(), vbCritical, kValueCaption);
}

}  // namespace velt::value
