#include "datamgr/core/intake/AnalyseRawData.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/intake/DuplicateMarking.h"
#include "datamgr/core/intake/DuplicatePolicy.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/ScopedPageCache.h"
#include "datamgr/core/intake/StagedRowPass.h"
#include "datamgr/core/intake/StagingTable.h"
#include "datamgr/core/intake/StoreRows.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/db/ScratchTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "shared/PendingAnalyses.h"

#include <utility>

namespace velt::mgr::intake {

namespace {

const MethodFrame kFrame{"Succeed in AnalyseRawData", 2, "Error in AnalyseRawData", false};

// Raised when the job's row or its subject is gone (deleted while the job
// ran): storing the hits under no subject would lose them from view.
constexpr long kErrNoSubject = 3021;
// Raised when raw hits that were staged are gone before they were stored.
constexpr long kErrHitsGone = 3022;

// The raw hits of jobs this far below the analysed one are dropped: no later
// call would remove them (cancelled or broken-off jobs). The hits of a job
// entered as waiting for its analysis (PendingAnalyses.h) are never dropped
// so: the user was told they are kept.
constexpr std::int32_t kRawHitsKeptBelow = 20;

constexpr const char* kStage =
    "INSERT INTO ApplMainAgt("
    " root_id,subject_id,appl_num,appl_country,appl_date,priority_nums,priority_dates"
    ",patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc"
    ",public_num,public_country,public_date,anno_num,anno_country,anno_date"
    ",reg_num,reg_country,reg_date,families,abstract,citations_us,citations_other"
    ",claim_scope,uscodes,fis,site_from,origin_num,rv1,state,filter_flag,seq"
    ",citations,valid_thru,hit_rowid) "
    // The normal forms (StagedRowPass.h) go in with the rows, so that each
    // staged row is written once.
    " SELECT ?,?,appl_num,substr(appl_num, 1, 2),appl_date,priority_nums,priority_dates"
    ",patent_class,title,inventors,inventors_country,velt_quote(assignees),velt_country_list(assignees_country)"
    ",velt_ipc_list(ipc)"
    ",public_num , substr(public_num, 1, 2), public_date,anno_num , substr(anno_num, 1, 2), anno_date"
    // The abstract and the claims, most of a hit's bytes, stay in the raw
    // hit until the rows are stored (hit_rowid, StagingTable.h).
    ",reg_num , substr(reg_num, 1, 2), reg_date,families , NULL, citations_us, citations_other"
    ",NULL , uscodes, fi, site_from, origin_num, rv1"
    // The state every row gets when the batch is marked (a new number): a
    // row that keeps it is not rewritten then, and a later mark is a value
    // of the same size, which the database overwrites in place.
    ", 3"
    // Every subject that receives the rows re-applies its filter afterwards;
    // rows that arrive with the mark a subject without a filter gives them
    // need no second write then.
    ", 1"
    // The staging table was just emptied: numbering the hits in their order
    // of arrival is what its own numbering would give.
    ", row_number() OVER (ORDER BY rowid) "
    ", velt_citations(citations_us, citations_other)"
    ", velt_expiry_year(appl_num, patent_class, appl_date, anno_date, reg_date) "
    ", rowid "
    "FROM AgtSearchResult WHERE job_id = ? ORDER BY rowid";

}  // namespace

namespace {

struct JobSubject {
    std::int32_t subjectId = 0;
    std::int32_t rootId = 0;
    std::string name;
};

// The job's subject and the root of its tree. Raised when the job's row or
// its subject is gone.
JobSubject subjectOfJob(std::int32_t jobId) {
    JobSubject s;
    bool found = false;
    {
        velt::db::Recordset rs;
        openRows(rs,
                 "SELECT a.subject_id, b.subject_name FROM ArcJobLog a, ArcSubjectTree b"
                 " WHERE a.job_id = ? AND a.subject_id = b.subject_id",
                 {jobId});
        for (; !rs.eof(); rs.moveNext()) {
            if (rs.field(0).isNull()) continue;
            s.subjectId = rs.field(0).toInt32();
            s.name = textOf(rs.field(1));
            found = true;
        }
    }
    if (!found)
        throw VbError(kErrNoSubject,
                      "The subject of job " + std::to_string(jobId) + " no longer exists; its hits are kept.");
    s.rootId = GetRootId(s.subjectId);
    return s;
}

// The staging table of the agent's batches as a private table of the
// connection (a TEMP table of the same name and columns, which unqualified
// statements of this connection find first): staging and normalising the
// job's hits then writes nothing of the shared file and holds no lock that
// other programs wait for.
void usePrivateAgentStaging(velt::db::Connection& conn) {
    if (conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = 'ApplMainAgt'").toInt64() >
        0)
        return;
    std::string sql = "CREATE TEMP TABLE ApplMainAgt (";
    bool first = true;
    for (const schema::Column& column : schema::applMainColumns()) {
        sql += (first ? "" : ", ") + column.name + " " + schema::columnDeclaration(column);
        first = false;
    }
    conn.execute(sql + ", hit_rowid INTEGER)");
    conn.execute("CREATE INDEX temp.ix_ApplMainAgt_seq ON ApplMainAgt (seq)");
    conn.execute("CREATE INDEX temp.ix_ApplMainAgt_appl ON ApplMainAgt (appl_num)");
    // The marking steps count and pick rows by their state, which lies behind
    // the long texts of a row: the index answers them without reading those.
    conn.execute("CREATE INDEX temp.ix_ApplMainAgt_state ON ApplMainAgt (state)");
}

// The most the private tables' page cache holds while a job is analysed,
// KiB. The store steps read the staged rows once per subject of the chain:
// a job of some 30,000 hits stays in memory for all of them instead of
// going back to the temporary file for every page. Afterwards the cache
// returns to the connection's own size, which gives the pages back.
constexpr long long kStagingCacheKiB = 256 * 1024;

// The most the cache of the file's pages holds while a job is analysed, KiB.
// The analysis reads the raw hits and writes the copies of the subjects in
// one pass each, so a cache of the connection's usual size would only fill
// with pages nobody reads again: the process would grow by the whole cache,
// page by page of fresh memory that the system clears first, and the
// commit would write at once the dirty pages it held. A few MB keep the
// upper pages of the indexes that every staged number is looked up in.
constexpr long long kAnalysisFileCacheKiB = 8 * 1024;

class StagingCache {
public:
    explicit StagingCache(velt::db::Connection& conn) : m_conn(conn), m_cache(conn, "temp", kStagingCacheKiB) {}
    ~StagingCache() {
        try {
            // The staged rows are in the file's staging table (or the job
            // failed and its raw hits stay): the private copy is not needed
            // until the next job empties it anyway. Emptied before the cache
            // goes back to its size.
            if (!m_conn.inTransaction()) m_conn.execute("DELETE FROM temp.ApplMainAgt");
        } catch (const std::exception&) {
        }
    }
    StagingCache(const StagingCache&) = delete;
    StagingCache& operator=(const StagingCache&) = delete;

private:
    velt::db::Connection& m_conn;
    ScopedPageCache m_cache;
};

// The long texts the file's staging table leaves out: the subject's rows hold
// them, and they are most of a row's bytes.
bool keptOutOfFile(const std::string& column) {
    return column == "abstract" || column == "claim_scope";
}

// The file's staging table holds the last job's staged rows, in the states
// the store steps left, without their abstracts and claims (keptOutOfFile).
// Row by row: the table's row trigger would make one INSERT ... SELECT
// collect every row in a temporary table first.
void keepStagedRowsInFile() {
    static const std::pair<std::string, std::string> kCopy = [] {
        std::string values, marks;
        for (const schema::Column& column : schema::applMainColumns()) {
            values += (values.empty() ? "" : ",") + (keptOutOfFile(column.name) ? std::string("NULL") : column.name);
            marks += marks.empty() ? "?" : ",?";
        }
        return std::make_pair("SELECT " + values + " FROM temp.ApplMainAgt ORDER BY rowid",
                              "INSERT INTO main.ApplMainAgt(" + applMainColumnList() + ") VALUES(" + marks + ")");
    }();
    exec("DELETE FROM main.ApplMainAgt");
    execForEachRow(kCopy.first, {}, kCopy.second, {});
}

}  // namespace

std::int16_t AnalyseJob(std::int32_t jobId) {
    EnsureDatabase();
    velt::db::Connection& conn = connection();
    usePrivateScratchTables(conn);
    usePrivateAgentStaging(conn);
    registerStagingFunctions(conn);
    const ScopedPageCache fileCache(conn, "main", kAnalysisFileCacheKiB);
    const StagingCache cache(conn);

    // First the work that concerns the job's hits alone, without the write
    // lock, so that another program's writers (the agent storing the next
    // job's hits) are not held up by it: the hits are read in one snapshot,
    // staged and normalised in the private staging table. The largest rowid
    // staged bounds the raw hits deleted later, so a hit that arrives
    // meanwhile is kept for a later analysis instead of being dropped.
    JobSubject staged;
    velt::db::Variant lastStaged;
    conn.execute("BEGIN");
    try {
        staged = subjectOfJob(jobId);
        exec("DELETE FROM ApplMainAgt");
        exec(kStage, {staged.rootId, staged.subjectId, jobId});
        lastStaged = scalar("SELECT max(rowid) FROM AgtSearchResult WHERE job_id = ?", {jobId});
        conn.execute("COMMIT");
    } catch (...) {
        if (conn.inTransaction()) conn.rollback();
        throw;
    }

    // Then everything that reads or writes the shared tables, in one write
    // transaction.
    BatchCounts counts;
    {
        // The unit waits out another program's writer (an analyst saving
        // edits, a chart's OK) instead of failing after the busy timeout.
        WorkScope tx(conn);
        // The subject may have been moved or deleted in between.
        const JobSubject job = subjectOfJob(jobId);
        const std::int32_t subjectId = job.subjectId;
        const std::int32_t rootId = job.rootId;
        const std::string& name = job.name;
        if (subjectId != staged.subjectId || rootId != staged.rootId)
            exec("UPDATE ApplMainAgt SET root_id = ?, subject_id = ?", {rootId, subjectId});

        // The staged rows take their abstracts and claims from the raw hits
        // when they are stored: a job cancelled meanwhile, or whose hits
        // another analysis cleared as abandoned, stores nothing.
        if (count("SELECT count(*) FROM ApplMainAgt t WHERE t.hit_rowid IS NOT NULL AND NOT EXISTS ("
                  " SELECT 1 FROM main.AgtSearchResult r WHERE r.rowid = t.hit_rowid AND r.job_id = ? )",
                  {jobId}) > 0)
            throw VbError(kErrHitsGone, "The hits of job " + std::to_string(jobId) +
                                            " were removed while it was analysed; nothing was stored.");

        // The raw hits that were staged go at the end of the unit: the pages
        // they free would otherwise be taken again by the rows stored in
        // between, and the database reads a page freed in the same
        // transaction back before it reuses it. The job's entry among the
        // jobs waiting for their analysis goes with them.
        const bool pendingTable =
            count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                  {std::string(velt::kPendingAnalysisTable)}) > 0;
        const auto deleteStagedRawHits = [&] {
            if (!lastStaged.isNull())
                exec("DELETE FROM AgtSearchResult WHERE job_id = ? AND rowid <= ?", {jobId, lastStaged});
            if (pendingTable) {
                exec("DELETE FROM AgtPendingAnalysis WHERE job_id = ?", {jobId});
                exec("DELETE FROM AgtSearchResult WHERE job_id < ? AND job_id NOT IN "
                     "(SELECT job_id FROM AgtPendingAnalysis)",
                     {jobId - kRawHitsKeptBelow});
            } else {
                exec("DELETE FROM AgtSearchResult WHERE job_id < ?", {jobId - kRawHitsKeptBelow});
            }
        };

        counts = MarkStagedBatch(StagingTable::Agent, subjectId, rootId, name);
        if (counts.collected == 0) {
            keepStagedRowsInFile();
            deleteStagedRawHits();
            tx.commit();
            return -1;
        }
        exec(
            "UPDATE ArcJobLog SET inserted_qty = ?, collected_qty = ?,dup_qty_self = ?, dup_qty_prev = ?,"
            "invalid_qty = ? WHERE job_id = ?",
            {counts.newToSubject, counts.collected, counts.selfDuplicates, counts.alreadyHeld, counts.invalid, jobId});

        ApplyDuplicatePolicy(StagingTable::Agent, rootId);
        StoreAgentRowsInRoot(subjectId);
        FinishAgentMerge(subjectId, "Agent", counts.collected, counts.selfDuplicates, counts.invalid);
        // A job entered as waiting gets the description the agent left with
        // it together with its patents, whichever process analyses it.
        if (pendingTable)
            exec("UPDATE ArcJobLog SET job_desc = (SELECT p.job_desc FROM AgtPendingAnalysis p WHERE p.job_id = ?) "
                 "WHERE job_id = ? AND EXISTS (SELECT 1 FROM AgtPendingAnalysis p WHERE p.job_id = ?)",
                 {jobId, jobId, jobId});
        keepStagedRowsInFile();
        deleteStagedRawHits();
        tx.commit();
    }
    if (counts.duplicatesReported) {
        // The job is stored: a main program that cannot be told does not
        // make it fail.
        try {
            NotifyMainMessage(0);
        } catch (const std::exception&) {
        }
    }
    return 1;
}

std::int16_t AnalyseRawData(std::string& appMsg, std::int32_t jobId) {
    return runMethodFrame(appMsg, kFrame, [&]() -> std::int16_t {
        const std::int16_t status = AnalyseJob(jobId);
        return status == 1 ? kFrameSuccess : status;
    });
}

}  // namespace velt::mgr::intake
