#pragma once
// Module state of Global: one set per calling thread. The main program calls
// on its window thread; the search agent on its window thread and its job
// worker thread, each of which gets its own connection, record sets, SQL text
// and flags. Everything here is created on first use by a thread and lives
// until the thread ends.

#include "datamgr/core/db/MgrConnection.h"
#include "platform/db/Recordset.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velt::mgr {

// The connection to the analysis database (the data source velt2); absent
// until OpenDatabase. It stays in place, closed, when the user cancelled the
// connection message, so later calls of the thread do not try again.
extern thread_local std::unique_ptr<MgrConnection> gConn;
// The shared record set for reads; created by OpenDatabase.
extern thread_local std::unique_ptr<velt::db::Recordset> gRs;
// The statement being built and executed.
extern thread_local std::string gstrSQL;
// -1 when the analysis database has the current layout, 0 when older.
extern thread_local std::int16_t gblnCurrentDb;

// Another database file chosen by the user (OpenDatabaseFile).
extern thread_local std::unique_ptr<MgrConnection> gConnSource;
extern thread_local std::unique_ptr<velt::db::Recordset> gRsSource;
// "V10", "V20" or "V21": the version of the file last opened; empty until then.
extern thread_local std::string gstrSourceVersion;

// Outcome that dialogs and subject commands leave for the tree dispatcher
// (1 done, -1 nothing done) and that chart dialogs leave for the chart
// dispatcher.
extern thread_local std::int16_t gintDialogResult;
extern thread_local std::int16_t gintChartResult;
// What a dialog refused, in Korean, for the tree dispatcher's message text
// (the Excel import's file it could not read); empty when nothing was
// refused, and the message then says "succeed".
extern thread_local std::string gstrDialogRefusal;

// The path of the database file chosen in the file-merge dialog.
extern thread_local std::string gstrSourceFile;
// Rebuild flags of the working tables that a dialog builds on demand: 0 not
// yet rebuilt for the dialog's subject in this opening, -1 rebuilt. Each
// dialog says which table each flag serves.
extern thread_local std::int16_t gintTable1Built;
extern thread_local std::int16_t gintTable2Built;
extern thread_local std::int16_t gintTable3Built;
extern thread_local std::int16_t gintPriorityBuilt;

// The thread's two shared connections: gConn with gRs (the analysis
// database) and gConnSource with gRsSource (another file being merged from).
enum class SharedConnection { Analysis, Source };

// A use of one of the calling thread's shared connections, for the life of
// the object. While one lives, the connection and its record set stay the
// objects they are and stay on their file: FollowDataSource leaves gConn
// alone, and nothing closes, reopens or replaces the connection or its
// record set (ConnectDatabase, OpenDatabaseFile refuse). Every call into the
// data manager takes one for the analysis database (the component methods,
// the method frame, the dispatchers) right after following the data source,
// so a data source that moves during a call is followed by the next call,
// and everything one call writes goes to the file that was registered when
// it began. Code that keeps gRs or a connection across events (PumpEvents)
// or across calls that may open the database takes one as well, and so do
// the readers of a merge's source file. One thread; nests.
class SharedConnectionUse {
public:
    explicit SharedConnectionUse(SharedConnection which = SharedConnection::Analysis) noexcept;
    ~SharedConnectionUse();
    SharedConnectionUse(const SharedConnectionUse&) = delete;
    SharedConnectionUse& operator=(const SharedConnectionUse&) = delete;

private:
    SharedConnection m_which;
};

// Whether the thread's shared connection `which` (with its record set) may be
// closed, reopened or replaced now: no SharedConnectionUse of it lives, and
// the connection (when it exists) is not in use (MgrConnection::inUse: a
// dialog's working copy, a busy retry, a row stream), holds no transaction.
bool sharedConnectionReplaceable(SharedConnection which);

// gRs / gRsSource, or the "object not set" error when it was never created.
velt::db::Recordset& sharedRs();
velt::db::Recordset& sharedRsSource();
// gConn / gConnSource, or the "object not set" error when absent.
MgrConnection& sharedConn();
MgrConnection& sharedConnSource();

// Closes the record set when it exists and is open (the error exits' step);
// raises "object not set" when it was never created.
void closeSharedRsIfOpen();

// Forgets this thread's module state (connections closed, flags reset). For
// tests that start over with another database file on the same thread.
// Throws std::logic_error, changing nothing, while a SharedConnectionUse
// lives.
void resetModuleState();

// The local time as the database keeps date/time values: "YYYY-MM-DD HH:MM:SS".
std::string nowText();

}  // namespace velt::mgr
