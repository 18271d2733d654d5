#pragma once
// Keeping the windows painted during long work of the data manager.
//
// Re-entrancy rule: while the calling thread's shared connection (gConn or
// gConnSource) has a write transaction open, no pending input, timer or
// window message may run, since any of them may call back into the data
// manager on this thread and find the transaction of another call open.
// Long jobs call PumpEvents between their steps: outside a transaction it
// lets every pending event run once (DoEvents); inside one it only repaints
// what is waiting to be painted (the progress bar among it).

namespace velt::mgr {

void PumpEvents();

// Repaints what waits to be painted and runs nothing else, transaction or
// not: for waits inside one user action (the wait for another program's
// writer), during which no click may start a second one.
void RepaintWindows();

}  // namespace velt::mgr
