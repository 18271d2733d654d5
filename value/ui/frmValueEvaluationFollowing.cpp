// The window follows the main program when it opens another database file:
// every file numbers its subjects from 2, so a program left on the file the
// main program left would save and ask for charts of subjects the user no
// longer sees, and the main program would show its own file's subjects of
// those numbers.
#include "platform/forms/MsgBox.h"
#include "shared/RequestFile.h"
#include "shared/ValueRecordEditor.h"
#include "shared/WindowMessages.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace velt::value {

using namespace velt::forms;

namespace {

// While a modal window of the program is open (a question, the restore
// dialog) the window does not change under it: the notes wait this long
// before they are looked at again.
constexpr int kWaitForModalMs = 250;

}  // namespace

void frmValueEvaluation::listenToMainProgram() {
    m_followedTag = velt::databaseFileTag(valueDatabaseFile());
    if (m_mainListener) return;
    const auto handler = [this](velt::win::UINT msg, velt::win::WPARAM wParam,
                                velt::win::LPARAM lParam) -> velt::win::LRESULT {
        if (msg != velt::WM_VELT_VALUE_DATABASE_SWITCHED) return 0;
        // A copy of the file the chain of notes has led to so far stays on
        // the chain; any other file breaks it.
        const bool copy = velt::valueIn(wParam) == velt::kSwitchedToACopy;
        const std::uint32_t left = static_cast<std::uint32_t>(lParam);
        const std::uint32_t now = velt::databaseFileTagIn(wParam);
        m_followedTag = copy && left == m_followedTag ? now : 0;
        ++m_notesReceived;
        // Answered at once; the window follows after the handler.
        if (!m_notesWaiting) {
            m_notesWaiting = true;
            QTimer::singleShot(0, this, [this] { takeSwitchNotes(); });
        }
        return 0;
    };
    // Another value program may hold the first class: each running one
    // takes the first free.
    for (int n = 1; n <= velt::kValueWindowClasses && !m_mainListener; ++n)
        m_mainListener = velt::win::registerWindowClass(velt::valueWindowClass(n), handler);
    if (!m_mainListener)
        qWarning("value program: no window class free; the main program cannot tell it of another database file");
}

void frmValueEvaluation::takeSwitchNotes() {
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kWaitForModalMs, this, [this] { takeSwitchNotes(); });
        return;
    }
    m_notesWaiting = false;
    const int taken = m_notesReceived;
    const std::optional<std::filesystem::path> mainFile = mainProgramDatabaseFile();
    const bool copy = mainFile && m_followedTag == velt::databaseFileTag(*mainFile);
    FollowMainProgram(copy);
    m_switchNotes = taken;
}

void frmValueEvaluation::FollowMainProgram(bool copyOfThisFile) {
    const std::optional<std::filesystem::path> mainFile = mainProgramDatabaseFile();
    const std::filesystem::path own = valueDatabaseFile();
    // Back on this program's file (or no file to follow): nothing to do.
    if (!Loaded() || !mainFile || own.empty() || velt::sameDatabaseFile(*mainFile, own)) {
        m_followedTag = velt::databaseFileTag(own);
        return;
    }
    const std::string both = valueAndMainFiles(*mainFile);
    if (!copyOfThisFile) {
        const std::string question = "메인 프로그램이 다른 데이터베이스 파일을 열었습니다." + both +
                                     "\n입력을 저장하지 않고 메인 프로그램의 파일로 옮기시겠습니까?\n[아니오]: 이 "
                                     "창은 지금 파일에 남아 평가를 그 파일에 저장합니다.";
        if (!ConfirmDropInput(question.c_str())) {
            m_followedTag = velt::databaseFileTag(own);
            return;
        }
    }
    try {
        MoveValueDatabase(*mainFile);
        if (copyOfThisFile) {
            // The copy holds the same subjects and patents: only the
            // connection's working tables are made again for the subject.
            if (lngCurrentSubjectId > 0) {
                FillApplInfo(lngCurrentSubjectId);
                FillSubjectAppl(lngCurrentSubjectId);
            }
        } else {
            startOverOnNewFile();
        }
    } catch (const std::exception& e) {
        MsgBox("메인 프로그램이 연 데이터베이스 파일로 옮기지 못하여\n가치평가는 지금 파일에 남습니다." + both + "\n" +
                   e.what(),
               vbExclamation, kValueCaption);
    }
    m_followedTag = velt::databaseFileTag(valueDatabaseFile());
}

void frmValueEvaluation::startOverOnNewFile() {
    // The record editor shows the old file's records: a viewer, it holds
    // nothing to ask about.
    Velt2Mgr_CloseValueRecordEditor();
    lngCurrentSubjectId = 0;
    strApplNum.clear();
    // The lists' clicks that emptying them makes change nothing.
    m_puttingBack = true;
    cboSubject->Clear();
    alngSubjectIds.clear();
    cboApplNum->Clear();
    for (int n = 1; n <= kCriterionCount; ++n) {
        cbo[n][0]->Clear();
        cbo[n][1]->Clear();
    }
    m_puttingBack = false;
    txtTitle->setText("");
    FillSubjectCombo();
    loadGradeLists();
    ClearForm();
    if (intCurrentTab == 2)
        fillComparisonGrid();
    else
        compSubjectIds.clear();
}

}  // namespace velt::value
