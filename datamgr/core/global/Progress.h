#pragma once
// The progress bar of long operations: one bar per calling thread, shown over
// the main program's window (handle 0 or less) or over a dialog. It shows
// activity rather than a fraction: its steps wrap around between 200 and 800.
// The procedures raise the bar's errors to their callers (VbError with the
// class's number and description).

#include <cstdint>
#include <string>

namespace velt::mgr {

class ProgressBarControl;

// Creates the bar over the window (0 or less: over the main program's window;
// when the main program's window is not in this process, the bar gets a small
// window of its own at the centre of the screen): 400 by 30 pixels at the
// centre of the window, range 0 to 1000, at 100. Does nothing while the
// thread has a bar.
void ShowProgress(std::int32_t windowHandle);

// Advances the bar by 100, or starts it over (a short sweep to 200) when
// that would reach 900.
void StepProgress();

// The same with the amount given.
void StepProgressBy(std::int32_t amount);

// Fills the bar to 900, pumps once (PumpEvents: only repaints inside a
// write transaction) and removes the bar. Does nothing without a bar.
void CloseProgress();

// A text over the thread's bar (empty: none), such as the wait for another
// program's writer; nothing without a bar.
void SetProgressText(const std::string& text);

// The thread's bar (gPbr), or null.
ProgressBarControl* currentProgressBar();

// Makes a new bar object, without a control yet, the thread's bar; the
// previous one is released and its control goes with it. The caller
// creates the control (ProgressBarControl::Create).
ProgressBarControl& replaceProgressBar();

// Drops the thread's bar without the closing steps (module state reset).
void discardProgress();

}  // namespace velt::mgr
