#pragma once
// The message boxes that the method frame, the dispatchers and the dialogs
// show for the errors the low-level helpers return: the same texts, titles
// and buttons the user has always seen, in one place. GUI thread (or a
// thread whose boxes the forms runtime carries over to it).

#include "platform/db/Variant.h"

#include <string>

namespace velt::mgr {

// "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!" with Retry/Cancel, titled
// "연결 실패". True when the user chose Retry.
bool AskRetryConnection();

// A database file that cannot be opened here, whatever the user tries in
// the program: the reason, which says what to do, with OK only, titled
// "연결 실패".
void ShowConnectionRefused(const std::string& reason);

// "선택된 데이터베이스 파일에 연결할 수 없습니다 !!!", a line feed and the
// reason OpenDatabaseFile gave.
void ShowSourceFileError(const std::string& reason);

// The refusal of a database of an older layout by both dispatchers.
void ShowOldVersionMessage();

// Strings 1283 and 1284: a subject of that name exists already.
void ShowDuplicateSubject();

// A user's action whose writes were undone because a statement failed:
// "the action could not be completed, nothing was changed" and the reason.
void ShowActionFailed(const std::string& reason);

// A database file that can only be read here: true when the thread's
// shared connection is open and cannot write its file.
bool SharedDatabaseIsReadOnly();

// The one message of such a file (velt::db::readOnlySentenceFor() of the
// shared connection's file), and the box that says it.
std::string ReadOnlyDatabaseText();
void ShowReadOnlyDatabase();

// Both: shows the message and gives true when the shared connection cannot
// write. Every request that writes asks it before it starts, so that
// nothing is begun, typed or chosen for a write that cannot be made.
bool RefuseWriteOnReadOnlyDatabase();

// A job was recorded for the search agent, but no agent took it: the job
// stays recorded and the agent is to be started.
void ShowAgentNotRunning();

// A number typed into a dialog (ReadNumberInput, SqlHelpers.h): its value,
// or Empty after the box of its refusal (string 1339 or 1340).
velt::db::Variant CheckNumberInput(const velt::db::Variant& value, const velt::db::Variant& defaultValue);

}  // namespace velt::mgr
