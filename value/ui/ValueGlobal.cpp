#include "value/ui/ValueGlobal.h"

#include "platform/db/DbError.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/forms/TextBox.h"
#include "shared/KeptEdits.h"
#include "value/engine/MainProgramLink.h"
#include "value/engine/ValueDatabase.h"
#include "value/engine/ValueNumbers.h"
#include "value/ui/ValueStrings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace velt::value {

std::unique_ptr<velt::db::Connection> gConn;
QWidget* glngEvalWindow = nullptr;

namespace {

using namespace velt::forms;

QPointer<ProgressBar> gPbr;

constexpr int kBarWidth = 400;
constexpr int kBarHeight = 30;
constexpr int kRange = 1000;
constexpr int kStep = kRange / 10;
constexpr int kFull = 950;

int halfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

bool OpenValueDatabase() {
    for (;;) {
        gConn.reset();
        try {
            gConn = openValueConnection();
            return true;
        } catch (const std::exception& e) {
            gConn.reset();
            // A file that trying again cannot open: why, and what to do.
            if (const auto* db = dynamic_cast<const velt::db::DbError*>(&e); db && db->isLogUnreadable()) {
                MsgBox(e.what(), vbCritical + vbOKOnly, "연결 실패");
                return false;
            }
            const int answer =
                MsgBox("MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!", vbCritical + vbRetryCancel, "연결 실패");
            if (answer != vbRetry) return false;
        }
    }
}

velt::db::Connection& valueConnection() {
    if (!gConn) throw velt::db::DbError("데이터베이스에 연결되어 있지 않습니다.");
    return *gConn;
}

void EndValueProgramFromOutside(QWidget* evaluationWindow) {
    // A second request while a question of the first waits only brings the
    // question forward (closeFormsAsTheirCloseBoxes); the input is kept again.
    velt::kept::EndFromOutside ending;
    if (velt::forms::closeFormsAsTheirCloseBoxes(evaluationWindow)) return;
    // A message box on top: the end goes on once it is answered.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<velt::forms::Form*>(modal))
        velt::forms::endAgainOnceAnswered(modal);
}

void EndValueProgramOrdinarily() {
    velt::kept::forgetKeptThisRun();
}

void CloseValueDatabase() {
    gConn.reset();
}

void ShowValueProgress(QWidget* window) {
    if (gPbr) return;
    auto* bar = new ProgressBar(window);
    QRect outer;
    if (window) {
        outer = window->frameGeometry();
    } else {
        // A bar of its own in the middle of the screen.
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        if (QScreen* screen = QGuiApplication::primaryScreen()) outer = screen->availableGeometry();
    }
    int left = halfEven((outer.width() - kBarWidth) / 2.0);
    int top = halfEven((outer.height() - kBarHeight) / 2.0);
    if (!window) {
        left += outer.left();
        top += outer.top();
    }
    bar->setGeometry(left, top, kBarWidth, kBarHeight);
    bar->setMin(0);
    bar->setMax(kRange);
    bar->setValue(kStep);
    bar->show();
    bar->raise();
    gPbr = bar;
}

void StepValueProgress() {
    if (!gPbr) return;
    const int next = gPbr->Value() + kStep;
    if (kFull - next > 0) gPbr->setValue(next);
}

void CloseValueProgress() {
    if (!gPbr) return;
    gPbr->setValue(kFull);
    DoEvents();
    delete gPbr.data();
    gPbr = nullptr;
}

std::optional<int> valueProgressPosition() {
    if (!gPbr) return std::nullopt;
    return gPbr->Value();
}

QWidget* valueProgressBar() {
    return gPbr.data();
}

void EndValueBusy() {
    Screen.setMousePointer(vbDefault);
}

namespace {

void tellRequest(AnalysisRequest request) {
    switch (request) {
        case AnalysisRequest::Delivered:
            return;
        case AnalysisRequest::NoMainProgram:
            MsgBox("메인 프로그램을 실행시켜 주십시요", vbInformation, kValueCaption);
            return;
        case AnalysisRequest::NotDelivered:
            MsgBox("메인 프로그램에 요청을 전하지 못했습니다. 잠시 뒤에 다시 시도하여 주십시요", vbExclamation,
                   kValueCaption);
            return;
        case AnalysisRequest::NotTaken:
            MsgBox("이 데이터베이스 파일은 읽기 전용이라 가치 차트를 파일에 저장할 수 없습니다.\n"
                   "실행 중인 메인 프로그램은 저장하지 않은 가치 차트를 보여 주지 못하여,\n"
                   "이 차트는 읽기 전용 파일에서 보여 드릴 수 없습니다.",
                   vbInformation, kValueCaption);
            return;
    }
}

}  // namespace

void ShowMainAnalysis(std::int16_t number, std::int32_t subjectId) {
    tellRequest(requestMainAnalysis(number, subjectId));
}

void ShowSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId) {
    tellRequest(requestSavedValueChart(evaluations, subjectId));
}

void CheckScoreInput(TextBox& box) {
    if (scoreTextAcceptable(box.Text())) return;
    MsgBox("5보다 적은 숫자를 입력하여 주시기 바랍니다", vbCritical);
    box.setText("");
}

void FillApplInfo(std::int32_t subjectId) {
    velt::value::FillApplInfo(valueConnection(), subjectId);
}

void FillSubjectAppl(std::int32_t subjectId) {
    velt::value::FillSubjectAppl(valueConnection(), subjectId);
}

}  // namespace velt::value
