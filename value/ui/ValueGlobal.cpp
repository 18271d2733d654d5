/*
 * Holds what the program's forms share: the connection with its file, the progress bar, and the
 * requests to the main program. The connection, the file path and the data source pin belong
 * together and change only through takeFile and dropFile. A request first compares the two
 * programs' files, then is sent with the file's tag, and its answer is turned into a message by
 * tellRequest. Opening must succeed before valueConnection or the table rebuilds are used.
 */
#include "value/ui/ValueGlobal.h"

#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/forms/TextBox.h"
#include "shared/KeptEdits.h"
#include "shared/RequestFile.h"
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

// Turns null by itself when the parent window destroys the bar, so later steps find no bar instead
// of a deleted one.
QPointer<ProgressBar> gPbr;

// The program's file, and the pin that makes velt2 name it on this thread.
std::filesystem::path gFile;
std::unique_ptr<velt::db::DataSourcePin> gFilePin;

// Leaves all three empty together and may be called when nothing is open.
void dropFile() {
    gConn.reset();
    gFilePin.reset();
    gFile.clear();
}

void takeFile(std::unique_ptr<velt::db::Connection> conn, const std::filesystem::path& file) {
    // Pins nest on their thread: the one in place goes before the next.
    gFilePin.reset();
    // The previous connection closes here. The new one was already opened by the caller, so a
    // failed open never gets this far.
    gConn = std::move(conn);
    gFile = file;
    gFilePin = std::make_unique<velt::db::DataSourcePin>(kValueDataSource, file);
}

constexpr int kBarWidth = 400;
constexpr int kBarHeight = 30;
constexpr int kRange = 1000;
constexpr int kStep = kRange / 10;
constexpr int kFull = 950;

// Rounds a half to the even number in the default rounding mode: a window 1001 pixels wide gives
// (1001 - 400) / 2 = 300.5, hence 300.
int halfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

bool OpenValueDatabase() {
    for (;;) {
        // Every round starts with no connection and no pin from before.
        dropFile();
        try {
            // The main program's registration, not a file this thread was
            // on before.
            const std::optional<std::filesystem::path> file = velt::db::registeredDataSource(kValueDataSource);
            // Thrown into the handler below, so a missing registration gets the same Retry
            // question as a failed open.
            if (!file) throw velt::db::DbError(std::string("Data source name not found: ") + kValueDataSource);
            takeFile(openValueConnection(*file), *file);
            return true;
        } catch (const std::exception& e) {
            // takeFile may fail after it has set gConn; dropping again keeps the promise that
            // false means no connection.
            dropFile();
            // A file that trying again cannot open: why, and what to do.
            if (const auto* db = dynamic_cast<const velt::db::DbError*>(&e); db && db->isLogUnreadable()) {
                MsgBox(e.what(), vbCritical + vbOKOnly, "연결 실패");
                return false;
            }
            const int answer =
                MsgBox("MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!", vbCritical + vbRetryCancel, "연결 실패");
            // Any answer other than Retry ends the loop.
            if (answer != vbRetry) return false;
        }
    }
}

// The reference holds only until the connection is next opened, moved or closed, so fetch it anew
// for each use.
velt::db::Connection& valueConnection() {
    if (!gConn) throw velt::db::DbError("데이터베이스에 연결되어 있지 않습니다.");
    return *gConn;
}

// Only a modal window that is not a Form counts as a message box; for a modal Form nothing is
// scheduled here.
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
    dropFile();
}

const std::filesystem::path& valueDatabaseFile() {
    return gFile;
}

void MoveValueDatabase(const std::filesystem::path& file) {
    // The new file is opened while the old one is still in place. If that throws, takeFile is not
    // entered and connection, path and pin stay as they were.
    takeFile(openValueConnection(file), file);
}

// A registry error is treated like a missing registration, so callers need not catch anything.
std::optional<std::filesystem::path> mainProgramDatabaseFile() {
    try {
        return velt::db::registeredDataSource(kValueDataSource);
    } catch (const velt::db::DbError&) {
        return std::nullopt;
    }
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
    // Only the size of the outer rectangle counts so far: a window 1000 wide gives (1000 - 400) /
    // 2 = 300.
    int left = halfEven((outer.width() - kBarWidth) / 2.0);
    int top = halfEven((outer.height() - kBarHeight) / 2.0);
    // A child is placed relative to its window, but a bar of its own needs screen coordinates, so
    // the screen's offset is added.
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
    // From 800 the next value is 900 and 950 - 900 = 50, so the bar moves; from 900 it would be
    // 1000, the difference is -50 and the bar stays.
    if (kFull - next > 0) gPbr->setValue(next);
}

void CloseValueProgress() {
    if (!gPbr) return;
    gPbr->setValue(kFull);
    // Events handled here may destroy the window and the bar with it; gPbr is then null and the
    // delete does nothing.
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

// What was not done, then both files and what to do.
void tellOtherFile(const std::string& what, const std::filesystem::path& mainFile) {
    MsgBox(what + valueAndMainFiles(mainFile) +
               "\n메인 프로그램은 열려 있는 파일의 주제만 보여 드립니다.\n이 창의 파일로 보려면 메인 프로그램에서 "
               "DB 열기로 이 파일을 여십시오.",
           vbExclamation, kValueCaption);
}

// The text in what is used only for OtherFile; the other answers have fixed messages, and a
// delivered request stays silent.
void tellRequest(AnalysisRequest request, const std::string& what) {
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
            // One refusal, two messages: a writable file gets the short notice, otherwise the user
            // is told that the read-only file is the obstacle.
            if (gConn && gConn->canWrite()) {
                MsgBox("실행 중인 메인 프로그램이 가치 차트의 평가를 받지 못하여 차트를 보여 드리지 못했습니다.",
                       vbInformation, kValueCaption);
                return;
            }
            MsgBox("이 데이터베이스 파일은 읽기 전용이라 가치 차트를 파일에 저장할 수 없습니다.\n"
                   "실행 중인 메인 프로그램은 저장하지 않은 가치 차트를 보여 주지 못하여,\n"
                   "이 차트는 읽기 전용 파일에서 보여 드릴 수 없습니다.",
                   vbInformation, kValueCaption);
            return;
        case AnalysisRequest::OtherFile: {
            // The main program opened another file after this program looked.
            const std::optional<std::filesystem::path> mainFile = mainProgramDatabaseFile();
            // The registration may have gone in the meantime; an empty path then leaves the main
            // program's line without a file name.
            tellOtherFile(what, mainFile.value_or(std::filesystem::path()));
            return;
        }
    }
}

constexpr const char* kAnalysisNotShown = "분석을 보여 드리지 못했습니다.";
constexpr const char* kChartNotShown = "가치 차트를 보여 드리지 못했습니다.";

}  // namespace

std::string valueAndMainFiles(const std::filesystem::path& mainFile) {
    return "\n이 창의 파일: " + gFile.string() + "\n메인 프로그램의 파일: " + mainFile.string();
}

bool MainProgramHasValueFile(const std::string& what) {
    const std::optional<std::filesystem::path> mainFile = mainProgramDatabaseFile();
    // With either file unknown there is nothing to compare, so the answer is true and the request
    // itself reports what is wrong.
    if (!mainFile || gFile.empty() || velt::sameDatabaseFile(*mainFile, gFile)) return true;
    tellOtherFile(what, *mainFile);
    return false;
}

void ShowMainAnalysis(std::int16_t number, std::int32_t subjectId) {
    if (!MainProgramHasValueFile(kAnalysisNotShown)) return;
    // The tag goes along because the main program may change files after the check above; that
    // comes back as OtherFile.
    tellRequest(requestMainAnalysis(number, subjectId, velt::databaseFileTag(gFile)), kAnalysisNotShown);
}

// Follows the same two steps as ShowMainAnalysis, with the chart's own wording for what was not
// shown.
void ShowSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId) {
    if (!MainProgramHasValueFile(kChartNotShown)) return;
    tellRequest(requestSavedValueChart(evaluations, subjectId, velt::databaseFileTag(gFile)), kChartNotShown);
}

void CheckScoreInput(TextBox& box) {
    if (scoreTextAcceptable(box.Text())) return;
    MsgBox("5보다 적은 숫자를 입력하여 주시기 바랍니다", vbCritical);
    // The empty text passes the check, so emptying the box cannot bring the message up again.
    box.setText("");
}

// Hands the open connection to the two-argument overload; without a connection valueConnection
// throws before any table is touched.
void FillApplInfo(std::int32_t subjectId) {
    velt::value::FillApplInfo(valueConnection(), subjectId);
}

void FillSubjectAppl(std::int32_t subjectId) {
    velt::value::FillSubjectAppl(valueConnection(), subjectId);
}

}  // namespace velt::value
