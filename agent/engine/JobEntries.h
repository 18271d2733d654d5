#pragma once
// The entries of the jobs whose hits wait in the analysis database for
// their analysis (shared/PendingAnalyses.h), read and written directly by
// the agent: each call opens a connection of its own through SQLite for that
// read or write only (never a descriptor of the file beside SQLite's).

#include "platform/db/BusyRetry.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::agent::entries {

// A connection of its own to the database file for one read or write of the
// entries; none when the file is missing or cannot be opened.
std::optional<velt::db::Connection> openDatabase(const std::string& database,
                                                 velt::db::OpenMode mode = velt::db::OpenMode::MustExist);

bool tableExists(velt::db::Connection& conn, const char* table);

// The entries' table with its columns and the table of started jobs, in a
// database made before any of them.
void prepareEntryTables(velt::db::Connection& conn);

enum class Written { Yes, Busy, ReadOnly, No };

// The longest single wait of an entry's writer for another program's write
// lock; it tries again up to the busy retry limit, as the hits' writer does.
inline constexpr std::chrono::milliseconds kEntryWaitSlice{500};

// One unit of work on the entries, waiting out another program's writer as
// the hits themselves do; the tables are made first where they are missing.
template <typename Work>
Written writeEntries(const std::string& database, Work&& work) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return Written::No;
    try {
        conn->setBusyTimeout(kEntryWaitSlice);
        velt::db::retryOnBusy(*conn, [&] {
            velt::db::Transaction tx(*conn);
            prepareEntryTables(*conn);
            work(*conn);
            tx.commit();
        });
        return Written::Yes;
    } catch (const velt::db::DbError& e) {
        if (e.isBusy()) return Written::Busy;
        return e.isReadOnly() ? Written::ReadOnly : Written::No;
    } catch (const std::exception&) {
        return Written::No;
    }
}

// True when the file can only be read here (this user may not write it or
// make its log beside it, read-only media): no job can be entered in it.
bool databaseReadOnly(const std::string& database);

// Enters the job as running in the file `fileId` names (the one whose
// description holds its lock), under the name `database`, with the entry's
// own `token` (NewEntryToken, CopiedEntryRule.h), and as started for good.
Written enterRunningJob(const std::string& database, const std::string& fileId, std::int32_t jobId,
                        std::int32_t estimated, const std::string& description, const std::string& token);

// The job has ended: its entry waits for the analysis with the job's counts
// and description, no longer running.
Written markJobEnded(const std::string& database, std::int32_t jobId, std::int32_t estimated, std::int64_t collected,
                     const std::string& description);

Written removeEntry(const std::string& database, std::int32_t jobId);

struct Entry {
    std::int32_t jobId = 0;
    std::int32_t estimated = 0;
    std::int32_t collected = 0;
    std::string description;
    bool running = false;
    std::string enteredIn;    // the file it was entered in (CopiedEntryRule.h); empty: unknown (an older agent's)
    std::string enteredPath;  // the name it was entered under; empty: unknown (an older agent's)
    std::string token;        // the running entry's own token; empty: none (an older agent's)
};

// The file's entries (of one job, or all), oldest job first; none when they
// cannot be read. `readOnly`: the file is only read (another file than the
// one the agent works on).
std::vector<Entry> readEntries(const std::string& database, std::optional<std::int32_t> jobId = std::nullopt,
                               bool readOnly = false);
std::optional<Entry> readEntry(const std::string& database, std::int32_t jobId, bool readOnly = false);

// Whether the job's entry in the file is running (false: it has ended or is
// gone); nothing when the file cannot be read.
std::optional<bool> entryRunning(const std::string& database, std::int32_t jobId);

// The job's hits staged in the file; -1 when they cannot be counted.
std::int64_t stagedHits(const std::string& database, std::int32_t jobId);

// True when the file says for certain that the job's hits were stored by
// another analysis: its entry is gone and not one of its hits is left.
bool storedElsewhere(const std::string& database, std::int32_t jobId);

// True when the file says for certain that the job's row or its subject is
// gone (deleted meanwhile): its hits can never be stored.
bool jobSubjectGone(const std::string& database, std::int32_t jobId);

}  // namespace velt::agent::entries
