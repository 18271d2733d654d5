#pragma once
// The busy bracket and the window messages by which the data manager tells
// the main program to show its wait cursor or a message, and the search agent
// to take up an agency job. The target window is looked up by its class at
// every send; when no program has it, the message goes nowhere and the caller
// goes on. Sends wait for the receiver (in the main program's own process the
// frame's procedure runs at once on the calling thread).

#include "platform/win/Messages.h"

#include <cstdint>

namespace velt::mgr {

// The main program's frame (class VELT2_MAIN_), or a null handle.
velt::win::HWND FindMainWindow();

// WM_VELT_MAIN_BUSY with wParam = state (0 busy, 1 idle).
void SendMainBusyState(std::int16_t state);
void BeginMainBusy();
void EndMainBusy();

// The mouse pointer over the library's windows: hourglass, default.
void ShowHourglass();
void ShowDefaultPointer();

// BeginMainBusy + ShowHourglass; EndMainBusy + ShowDefaultPointer. Nothing
// counts nesting: one EndBusy ends any number of BeginBusy, and EndBusy
// without BeginBusy only repeats the idle message.
void BeginBusy();
void EndBusy();

// WM_VELT_MAIN_OUTPUT_TEXT: the main program shows MessageTable row `id` in
// its Error pane.
void NotifyMainMessage(std::int16_t messageId);

// WM_VELT_AGENT_START_JOB: the agent opens its search window for the job.
// True when a running agent took the message; false when no agent window
// exists or the message was not answered (the caller tells the user).
bool StartAgentJob(std::int32_t jobId);

}  // namespace velt::mgr
