#pragma once
// Waiting out another program's write lock.
//
// A unit of writes begins its write transaction with BEGIN IMMEDIATE, which
// takes the database's write lock up front and waits for another program's
// writer up to the connection's busy timeout (30 s); after that it would
// fail. A user action's unit (a chart's OK, Save All, the navigator's save,
// a merge, the workbook import, a subject's deletion, a job's analysis, and
// every other WorkScope) begins here instead: the BEGIN is tried again until
// it gets the lock or the busy retry limit (BusyRetrySeconds,
// busyRetryOptions()) has passed since the first try; only then does the
// failure reach the caller, with nothing begun. Each try waits at most a
// short slice, after which the thread's progress bar (when one is shown)
// moves and says that the action waits for another program, and the windows
// are repainted (nothing else runs: no click starts a second action). Once
// the lock is held nothing of the unit waits any more (in WAL mode a writer
// waits for no reader), so a unit begun here never fails for another
// program's lock. Units keep their reading before the BEGIN where they can,
// so that the lock is held briefly.
//
// On the thread of the connection (GUI or worker).

#include "platform/db/Connection.h"

#include <chrono>
#include <functional>

namespace velt::mgr {

// The longest single wait of a try, after which the bar moves.
inline constexpr std::chrono::milliseconds kWriterWaitSlice{500};

// The text the progress bar shows while the action waits.
inline constexpr const char* kWaitingForWriterText = "다른 프로그램이 데이터를 저장하는 중입니다. 기다리는 중...";

// conn.begin(), waiting out another program's writer as above. The
// connection's own busy timeout is as before afterwards. Throws the last
// DbError when the limit has passed (or any other error at once).
void BeginWaitingForWriters(velt::db::Connection& conn);

}  // namespace velt::mgr
