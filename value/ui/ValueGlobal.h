#pragma once
// Module ValueGlobal of the value program: its one database connection, the
// evaluation window's handle, its progress bar, the message to the main
// program and the checks and rebuilds its forms share.
//
// Threads: the program has one thread, the GUI thread; everything here runs
// on it.

#include "platform/db/Connection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace velt::forms {
class TextBox;
}

namespace velt::value {

// The connection, open from start-up to the end of the program; null until
// OpenValueDatabase succeeded.
extern std::unique_ptr<velt::db::Connection> gConn;
// The evaluation window, stored when it loads: the progress bar's parent.
extern QWidget* glngEvalWindow;

// Opens gConn on the file the data source velt2 names with its own working
// tables; that file is the program's from then on (valueDatabaseFile). When
// that fails, asks "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!"
// (Retry/Cancel, "연결 실패") and tries again as often as the user answers
// Retry. False after Cancel, with gConn left null. A file that trying again
// cannot open (velt::db::DbError::isLogUnreadable()) gets the reason, which
// says what to do, with OK only, and false.
bool OpenValueDatabase();

// The database file the program works on: the one velt2 named when it
// opened, or the one it moved to since (MoveValueDatabase). Empty without
// gConn. On the program's thread velt2 names this file (a DataSourcePin),
// so the data manager in this process (the record editor) reads the same
// file, whatever the main program opens meanwhile.
const std::filesystem::path& valueDatabaseFile();

// Moves the program to `file`: a new connection with its working tables
// takes gConn's place, and velt2 names the file on the program's thread.
// Throws velt::db::DbError (the program stays on its file).
void MoveValueDatabase(const std::filesystem::path& file);

// The file the main program has open: the one velt2 is registered for
// (whatever this program's thread says). Nothing when none is registered.
std::optional<std::filesystem::path> mainProgramDatabaseFile();

// The two files in the program's boxes, a line each after a line break:
// "이 창의 파일: ..." and "메인 프로그램의 파일: ...".
std::string valueAndMainFiles(const std::filesystem::path& mainFile);

// Whether the main program has the program's own file open, so that a
// request about one of its subjects is about that subject. When not, says
// so ("가치평가", naming both files, `what` first: what was not done) and
// answers false.
bool MainProgramHasValueFile(const std::string& what);

// The open connection; throws velt::db::DbError when there is none.
velt::db::Connection& valueConnection();

// Closes gConn (the end of the program, and tests); the program has no file.
void CloseValueDatabase();

// The progress bar: ShowValueProgress puts a bar of 400 x 30 pixels, range 0
// to 1000, at 100, in the middle of the window (a window of its own in the
// middle of the screen without one) unless a bar exists. StepValueProgress
// adds 100 while the bar stays below 950 (it stops at 900 and never starts
// over). CloseValueProgress shows 950, lets the bar paint and removes it.
// Without a bar the last two do nothing.
void ShowValueProgress(QWidget* window);
void StepValueProgress();
void CloseValueProgress();
// The bar's position, or nothing without a bar (for tests).
std::optional<int> valueProgressPosition();
// The bar's widget, or null.
QWidget* valueProgressBar();

// Sets the mouse pointer back to the default; tells the main program nothing.
void EndValueBusy();

// Asks the main program to open analysis `number` - 1 for the subject of
// the program's file and waits for it. With no main program running:
// "메인 프로그램을 실행시켜 주십시요" (caption "가치평가") and nothing is
// sent; a main program that has another file open does nothing and the box
// of MainProgramHasValueFile says so.
void ShowMainAnalysis(std::int16_t number, std::int32_t subjectId);

// The value chart of the saved evaluations named (MainProgramLink.h:
// requestSavedValueChart), told as ShowMainAnalysis tells; a main program
// that does not take them is told that it cannot show this chart (from a
// read-only file, where nothing else can show it).
void ShowSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId);

// A score above 5 or a text that is no number: "5보다 적은 숫자를 입력하여
// 주시기 바랍니다" (critical, the program's title) and the box is emptied.
void CheckScoreInput(velt::forms::TextBox& box);

// The program is asked to end from outside (the session ends, kill): the
// evaluation input not saved is first kept in a workbook of the working
// folder (shared/KeptEdits.h), since nobody may be there to answer and the
// end that follows cannot be caught; then the windows close as their close
// boxes would, the evaluation window last, each asking about what it holds
// (and saying so when it could not be kept), and the program stays while its
// user stays. A message box on top waits for its answer, and the end goes
// on after it.
void EndValueProgramFromOutside(QWidget* evaluationWindow);
// The program ends the ordinary way (every question answered): what
// EndValueProgramFromOutside kept goes.
void EndValueProgramOrdinarily();

// Rebuild the connection's working tables with the subject's patents.
void FillApplInfo(std::int32_t subjectId);
void FillSubjectAppl(std::int32_t subjectId);

}  // namespace velt::value
