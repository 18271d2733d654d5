/*
 * Keeps the rows of AgtPendingAnalysis, keyed by job id, in SQLite files named by path, and
 * answers questions about them. A job is entered with running set to 1, entered again without it
 * once it has ended, and deleted by removeEntry. Each reader opens a connection of its own, copes
 * with a file that lacks the table or its later columns, and turns a failure into a neutral answer
 * instead of an exception. Callers therefore have to know which answers can also mean that the
 * file could not be read.
 */
#include "agent/engine/JobEntries.h"

#include "platform/db/Recordset.h"
#include "shared/PendingAnalyses.h"

namespace velt::agent::entries {

namespace {

bool pendingTableExists(velt::db::Connection& conn) {
    return tableExists(conn, velt::kPendingAnalysisTable);
}

bool hasColumn(velt::db::Connection& conn, const std::string& column) {
    return conn.scalar("SELECT count(*) FROM pragma_table_info('AgtPendingAnalysis') WHERE name = ?", {column})
               .toInt64() > 0;
}

// An empty description is recorded as none, as the data manager records it.
velt::db::Variant descriptionValue(const std::string& description) {
    return description.empty() ? velt::db::Variant() : velt::db::Variant(description);
}

velt::db::Variant textOrNull(const std::string& text) {
    return text.empty() ? velt::db::Variant() : velt::db::Variant(text);
}

constexpr const char* kEntryColumns = "job_id, estimated_qty, collected_qty, job_desc";

// The columns an older file may lack, in the order they are read after
// kEntryColumns; each is read only where the one before it is there too.
struct Columns {
    bool running = false;
    bool enteredIn = false;
    bool enteredPath = false;
    bool token = false;
};

// Fields 0 to 3 are kEntryColumns. Fields 4 to 7 are in the result only as far as the flags in
// `with` say, so each flag is tested before its field is touched. A NULL leaves the member at its
// default.
Entry entryOf(velt::db::Recordset& rs, const Columns& with) {
    Entry entry;
    entry.jobId = static_cast<std::int32_t>(rs.field(0).toInt64());
    if (!rs.field(1).isNull()) entry.estimated = static_cast<std::int32_t>(rs.field(1).toInt64());
    if (!rs.field(2).isNull()) entry.collected = static_cast<std::int32_t>(rs.field(2).toInt64());
    if (!rs.field(3).isNull()) entry.description = rs.field(3).toString();
    entry.running = with.running && !rs.field(4).isNull() && rs.field(4).toInt64() != 0;
    if (with.enteredIn && !rs.field(5).isNull()) entry.enteredIn = rs.field(5).toString();
    if (with.enteredPath && !rs.field(6).isNull()) entry.enteredPath = rs.field(6).toString();
    if (with.token && !rs.field(7).isNull()) entry.token = rs.field(7).toString();
    return entry;
}

}  // namespace

// SQLite takes an empty file name for a temporary database, so an empty path is turned away before
// opening. A failed open gives the same empty result.
std::optional<velt::db::Connection> openDatabase(const std::string& database, velt::db::OpenMode mode) {
    if (database.empty()) return std::nullopt;
    try {
        return velt::db::Connection(database, mode);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool tableExists(velt::db::Connection& conn, const char* table) {
    return conn.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)})
               .toInt64() > 0;
}

// The table is created first, because a column can only be added to a table that exists. SQLite
// has no "if not exists" for adding a column, so each is looked up beforehand, which lets this run
// again on a file already prepared.
void prepareEntryTables(velt::db::Connection& conn) {
    conn.execute(velt::kCreatePendingAnalysisTable);
    conn.execute(velt::kCreateJobStartTable);
    if (!hasColumn(conn, "running")) conn.execute(velt::kAddPendingRunningColumn);
    if (!hasColumn(conn, "entered_in")) conn.execute(velt::kAddPendingEnteredInColumn);
    if (!hasColumn(conn, "entered_path")) conn.execute(velt::kAddPendingEnteredPathColumn);
    if (!hasColumn(conn, "entry_token")) conn.execute(velt::kAddPendingEntryTokenColumn);
}

// A file that cannot be opened also gives false, so false does not prove that it can be written.
bool databaseReadOnly(const std::string& database) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    return conn && (conn->readOnly() || !conn->canWrite());
}

// The collected count stays NULL while the job runs; markJobEnded supplies it. The file id goes
// into entered_in and the path used here into entered_path, with empty texts stored as NULL.
Written enterRunningJob(const std::string& database, const std::string& fileId, std::int32_t jobId,
                        std::int32_t estimated, const std::string& description, const std::string& token) {
    return writeEntries(database, [&](velt::db::Connection& conn) {
        conn.execute("INSERT OR REPLACE INTO AgtPendingAnalysis "
                     "(job_id, estimated_qty, collected_qty, job_desc, reg_date, running, entered_in, entered_path, "
                     "entry_token) "
                     "VALUES (?, ?, NULL, ?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), 1, ?, ?, ?)",
                     {jobId, estimated, descriptionValue(description), textOrNull(fileId), textOrNull(database),
                      textOrNull(token)});
        // A row that conflicts with one already there is skipped, so the first start date survives
        // when the job is entered again, while the entry above gets a new reg_date.
        conn.execute("INSERT OR IGNORE INTO AgtJobStart (job_id, start_date) "
                     "VALUES (?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))",
                     {jobId});
    });
}

// Replacing deletes the old row, so the columns not named here (entered_in, entered_path,
// entry_token) fall back to their defaults and do not keep what enterRunningJob wrote.
Written markJobEnded(const std::string& database, std::int32_t jobId, std::int32_t estimated, std::int64_t collected,
                     const std::string& description) {
    return writeEntries(database, [&](velt::db::Connection& conn) {
        conn.execute("INSERT OR REPLACE INTO AgtPendingAnalysis "
                     "(job_id, estimated_qty, collected_qty, job_desc, reg_date, running) "
                     "VALUES (?, ?, ?, ?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), NULL)",
                     {jobId, estimated, collected, descriptionValue(description)});
    });
}

// Yes means that no entry is left, also when the table or the row was never there. Busy is kept
// apart from No so that the caller can tell a locked file from another failure.
Written removeEntry(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return Written::No;
    try {
        if (!pendingTableExists(*conn)) return Written::Yes;
        conn->setBusyTimeout(kEntryWaitSlice);
        velt::db::retryOnBusy(*conn,
                              [&] { conn->execute("DELETE FROM AgtPendingAnalysis WHERE job_id = ?", {jobId}); });
        return Written::Yes;
    } catch (const velt::db::DbError& e) {
        return e.isBusy() ? Written::Busy : Written::No;
    } catch (const std::exception&) {
        return Written::No;
    }
}

// Without a job id all entries are read, in order of id. An empty list means no entries or a file
// that could not be read.
std::vector<Entry> readEntries(const std::string& database, std::optional<std::int32_t> jobId, bool readOnly) {
    std::vector<Entry> entries;
    std::optional<velt::db::Connection> conn =
        openDatabase(database, readOnly ? velt::db::OpenMode::ReadOnly : velt::db::OpenMode::MustExist);
    if (!conn) return entries;
    try {
        if (!pendingTableExists(*conn)) return entries;
        Columns with;
        with.running = hasColumn(*conn, "running");
        // Each flag requires the one before it, so the SELECT list has no gaps and the fixed
        // positions in entryOf hold. With running and entered_in but no entered_path, fields 0 to
        // 5 are read and an entry_token column is left out.
        with.enteredIn = with.running && hasColumn(*conn, "entered_in");
        with.enteredPath = with.enteredIn && hasColumn(*conn, "entered_path");
        with.token = with.enteredPath && hasColumn(*conn, "entry_token");
        std::string sql = std::string("SELECT ") + kEntryColumns + (with.running ? ", running" : "") +
                          (with.enteredIn ? ", entered_in" : "") + (with.enteredPath ? ", entered_path" : "") +
                          (with.token ? ", entry_token" : "") + " FROM AgtPendingAnalysis";
        if (jobId) sql += " WHERE job_id = " + std::to_string(*jobId);
        velt::db::Recordset rs(*conn, sql + " ORDER BY job_id");
        for (; !rs.eof(); rs.moveNext()) entries.push_back(entryOf(rs, with));
    } catch (const std::exception&) {
        // Rows read before the failure are dropped, so that a partial list is not taken for the
        // whole.
        entries.clear();
    }
    return entries;
}

std::optional<Entry> readEntry(const std::string& database, std::int32_t jobId, bool readOnly) {
    std::vector<Entry> entries = readEntries(database, jobId, readOnly);
    if (entries.empty()) return std::nullopt;
    return entries.front();
}

// No value means that the file could not be read; false means that it was read and shows no
// running entry for the job.
std::optional<bool> entryRunning(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database, velt::db::OpenMode::ReadOnly);
    if (!conn) return std::nullopt;
    try {
        if (!pendingTableExists(*conn)) return false;
        // Without the column nothing tells running from ended, so an entry of the job counts as
        // running by being there.
        if (!hasColumn(*conn, "running"))
            return conn->scalar("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {jobId}).toInt64() > 0;
        return conn->scalar("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running IS NOT NULL AND "
                            "running <> 0",
                            {jobId})
                   .toInt64() > 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives -1 when the count cannot be taken, which keeps a failure apart from a job with 0 hits.
std::int64_t stagedHits(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return -1;
    try {
        return conn->scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {jobId}).toInt64();
    } catch (const std::exception&) {
        return -1;
    }
}

// True only when the file was read and holds neither an entry nor a staged hit for the job: 0 + 0
// gives true, 0 + 3 gives false. A missing table or a failure gives false. The numbered parameter
// ?1 lets one bound id serve both counts.
bool storedElsewhere(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return false;
    try {
        if (!pendingTableExists(*conn)) return false;
        return conn->scalar("SELECT (SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?1) + "
                            "(SELECT count(*) FROM AgtSearchResult WHERE job_id = ?1)",
                            {jobId})
                   .toInt64() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The join counts log rows of the job whose subject is still in the tree. It is 0 when the subject
// was removed, but also when the job has no log row at all. A failure gives false, so an
// unreadable file does not pass for a removed subject.
bool jobSubjectGone(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return false;
    try {
        return conn->scalar("SELECT count(*) FROM ArcJobLog a, ArcSubjectTree b "
                            "WHERE a.job_id = ? AND a.subject_id = b.subject_id",
                            {jobId})
                   .toInt64() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velt::agent::entries
