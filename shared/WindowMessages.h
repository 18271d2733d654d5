#pragma once
// Numbers and window class names of the messages that the programs exchange.
// Every message carries integers only (wParam, lParam); texts travel through
// the database (MessageTable, ArcJobLog). Requests that name a database file
// carry its tag (shared/RequestFile.h).

#include <chrono>
#include <string>

namespace velt {

// Window classes that the programs register so that others can find them.
inline constexpr const char* kMainWindowClass = "VELT2_MAIN_";
inline constexpr const char* kAgentWindowClass = "VELT2_AGENT_";
// An agent whose end has begun gives up kAgentWindowClass at once, so that
// no request and no new agent takes it for a running one, and holds this
// class instead until its last write: a new agent waits for it to go.
inline constexpr const char* kEndingAgentWindowClass = "VELT2_AGENT_ENDING_";
// How long a new agent, and a request that starts one, wait for an ending
// agent to go (compacting a large file takes some seconds).
inline constexpr std::chrono::seconds kEndingAgentWait{120};
// Each running value program takes the first free of these: the main program
// tells every one of them when it opens another database file.
inline constexpr int kValueWindowClasses = 9;
inline std::string valueWindowClass(int n) {  // n from 1
    return n <= 1 ? std::string("VELT2_VALUE_") : "VELT2_VALUE_" + std::to_string(n);
}

// To the main program.
inline constexpr unsigned WM_VELT_MAIN_JOB_DONE = 2224;       // a job finished
inline constexpr unsigned WM_VELT_MAIN_JOB_CANCELED = 2234;   // a job ended cancelled
inline constexpr unsigned WM_VELT_MAIN_JOB_KEPT = 2244;       // a job collected hits it could not store yet
inline constexpr unsigned WM_VELT_MAIN_OUTPUT_TEXT = 2324;    // MessageTable row wParam to the Error pane
inline constexpr unsigned WM_VELT_MAIN_OUTPUT_TEXT2 = 2334;   // the same for the History pane
inline constexpr unsigned WM_VELT_MAIN_SHOW_ANALYSIS = 2344;  // open analysis wParam for subject lParam
inline constexpr unsigned WM_VELT_MAIN_BUSY = 2354;           // wParam 0 busy, 1 idle
// One saved evaluation of the next value chart (shared/ValueChartCells.h):
// wParam its place in the chart (0 begins a new chart) with the file's tag,
// lParam the evaluation's name. Answered 1 when taken.
inline constexpr unsigned WM_VELT_MAIN_VALUE_CHART_EVALUATION = 2364;
// The main program started again: the running one brings its window (or the
// dialog on top of it) to the front. Answered 1.
inline constexpr unsigned WM_VELT_MAIN_ACTIVATE = 2374;

// To the value program. The main program opened another database file
// (wParam 0: DB 열기) or a copy it just made of the file it had open (wParam
// 1: 다른 이름으로 저장), with the new file's tag in wParam's upper half;
// lParam the tag of the file it left (shared/RequestFile.h). Posted: the
// new file is the one the data source velt2 names.
inline constexpr unsigned WM_VELT_VALUE_DATABASE_SWITCHED = 2624;
inline constexpr unsigned kSwitchedToAnotherFile = 0;
inline constexpr unsigned kSwitchedToACopy = 1;

// To the search agent.
inline constexpr unsigned WM_VELT_AGENT_FREE_SEARCH = 2124;
inline constexpr unsigned WM_VELT_AGENT_PAID_SEARCH = 2134;
inline constexpr unsigned WM_VELT_AGENT_FILE_IMPORT = 2144;
inline constexpr unsigned WM_VELT_AGENT_ZUNO_IMPORT = 2154;
inline constexpr unsigned WM_VELT_AGENT_SHUTDOWN = 2164;
inline constexpr unsigned WM_VELT_AGENT_START_JOB = 2524;

// Inside the agent.
inline constexpr unsigned WM_JOB_STATE_TEXT = 6024;
inline constexpr unsigned WM_JOB_STATE_DONE = 6025;
inline constexpr unsigned ID_JOB_CANCEL = 4550;
inline constexpr unsigned WM_TRAY_NOTIFY = 1124;

// Messages below this number are the window system's own.
inline constexpr unsigned WM_USER = 0x0400;

}  // namespace velt
