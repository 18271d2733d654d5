#pragma once
// Opening the analysis database and telling the version of another database
// file. Procedures of module Global; they work on the calling thread's module
// state (ModuleState.h).

#include "platform/db/Connection.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr {

// The data source through which the programs reach the analysis database.
inline constexpr const char* kDataSourceName = "velt2";

// The most the shared connection's page cache (and that of its private
// tables) may hold, KiB.
inline constexpr int kPageCacheKiB = 64 * 1024;

// Default name of a new analysis database in the working folder.
inline constexpr const char* kDefaultDatabaseName = "velt21.db";

// The reasons given when a shared connection that is still in use would have
// to be reopened or replaced (SharedConnectionUse, ModuleState.h).
inline constexpr const char* kConnectionInUseText =
    "다른 작업이 데이터베이스 연결을 사용하고 있습니다. 그 작업이 끝난 뒤 다시 시도하십시오.";
inline constexpr const char* kSourceInUseText =
    "다른 작업이 병합할 데이터베이스 파일을 읽고 있습니다. 그 작업이 끝난 뒤 다시 시도하십시오.";

// One attempt to open gConn on the file of the data source velt2: creates
// gConn and gRs when they do not exist yet (existing objects stay, so that
// nothing referring to them dangles) and sets gblnCurrentDb (-1 when ApplMain
// answers, else 0). When the file cannot be opened, gConn stays in place,
// closed, gRs is not created and the reason is given back; the caller decides
// whether to ask the user (OpenDatabase in MethodFrame.h asks Retry/Cancel).
// An open gConn that something still uses (sharedConnectionReplaceable) is
// left as it is and kConnectionInUseText given back.
[[nodiscard]] std::optional<std::string> ConnectDatabase();

// Why ConnectDatabase could not open gConn: the reason, and whether trying
// again cannot help (a log beside the file that cannot be read where the
// file lies, velt::db::DbError::isLogUnreadable(): the reason then says what
// to do).
struct ConnectFailure {
    std::string reason;
    bool retryCannotHelp = false;
};
// ConnectDatabase with that distinction.
[[nodiscard]] std::optional<ConnectFailure> TryConnectDatabase();

// The other programs switch the whole system to another database by pointing
// the data source velt2 at it ("DB 열기", saving under another name). Drops
// gConn and gRs when velt2 now names another file than the one gConn was
// opened on, or when another file has taken the name of gConn's file since
// it was opened (Connection::fileReplaced), so that the next open takes the
// file under the name. On a thread that holds a DataSourcePin (a search
// job's) velt2 names the pinned file. Only at the start of
// a call, before anything uses the connection: never while a
// SharedConnectionUse of it lives (inside a call, also one nested in another
// through an event loop), while gConn holds a transaction, a dialog's private
// working copy (the switch waits until the dialog closes) or another use
// (a busy retry, a row stream), and never when the data source cannot be
// read. Cheap when nothing changed: the registry is read again only when its
// file changed.
void FollowDataSource();

// Opens gConnSource on another database file, read-only (the file is left
// as it was), creates gRsSource and sets gstrSourceVersion: "V10" when
// TBJUJE answers, else "V21" when ApplMain answers, else "V20". The file is
// told by its header: an SQLite file is opened itself; a legacy Access file
// (Jet 3 or Jet 4) is read through libmdb, and the tables that the readers
// and the code-table merge use (sourceTablesToCopy) are copied into a
// private SQLite file on which gConnSource runs the same statements; the
// copy goes when gConnSource closes or opens another file. The version
// is cleared first: a file that cannot be opened or read (missing, a folder,
// not a database, damaged) leaves it empty, closes gConnSource and gives the
// reason back; the caller shows it (ShowSourceFileError, Notices.h). While a
// merge still reads the open file (a SharedConnectionUse of the source
// connection) nothing changes: the file and its version stay, and
// kSourceInUseText is given back. The
// walks over the file's subject tree (TreeWalks.h) keep their steps in the
// connection's private scratch tables (ScratchTables.h), not in the file.
[[nodiscard]] std::optional<std::string> OpenDatabaseFile(const std::string& path);

// The tables of the three layouts that a merge from another file reads
// (subject lists, patents, code tables), as they are copied out of an Access
// file when it has them.
const std::vector<std::string>& sourceTablesToCopy();

// The code page of the texts of Jet 3 (Access 97) files: the code page of
// the Windows that wrote them. A setting of the registry stand-in
// ("Jet3CodePage" under the program key, an iconv name), CP949 by default as
// the old system's files were written on Korean Windows.
std::string jet3CodePage();

// Tells "V21" from "V20" on the open gConnSource; called by OpenDatabaseFile.
void DetectSourceVersion();

// Adds the tables of one part of the system to a database being made (each
// part that keeps tables of its own offers one: the intake, the charts, the
// merge). It runs on the new file's connection, outside any transaction.
using TableGroup = std::function<void(velt::db::Connection&)>;

// Creates a new analysis database file with every table of the core, its
// indexes, row 1 of ArcSubjectTree, the merge_type row of Options, the
// value grades and the country list (CountryList.h), then
// the given groups in their order. The file is built under a temporary name
// of its own (two creations of one file at once never share it), made as a
// new file only and unforeseeable (in a folder others may write, a link
// another user put at that name is never opened), and renamed
// into place only while the name is free, so a failure leaves nothing
// behind (neither the temporary file nor its WAL and index) and a database
// another creation finished meanwhile is kept. Throws velt::db::DbError when
// the file exists already (also when it came meanwhile) or cannot be written
// ("the disk is full" when that is why), and whatever a group throws.
void CreateAnalysisDatabase(const std::filesystem::path& file, const std::vector<TableGroup>& groups = {});

namespace testing {

// For tests: `seam` runs with each temporary name CreateAnalysisDatabase
// chose, just before it makes the file, as another user's program could
// act at that moment (put a link there). An empty function lifts it.
void onNewDatabaseName(std::function<void(const std::filesystem::path& temp)> seam);

}  // namespace testing

// Has the user told, once per log, when a write of this process gave up
// waiting for another program that holds the database's log (stopped in
// the middle of copying it: a debugger, a suspended session), so that the
// log grows until that program goes on (velt::db::setHeldLogNotice). The
// message box comes on the window's thread after the write, which never
// waits for it; a process without a user interface says it on standard
// error only. Installed when the library is registered.
void installHeldLogNotice();

// The password of the legacy Access files that the merge may read: a
// setting of the registry stand-in ("DatabasePassword" under the program key)
// with the original password as its default. SQLite files carry none.
std::string databasePassword();

}  // namespace velt::mgr
