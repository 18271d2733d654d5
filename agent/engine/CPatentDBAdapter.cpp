#include "agent/engine/CPatentDBAdapter.h"

#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CPatentFields.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "shared/COdbcQuery.h"
#include "shared/PendingAnalyses.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <optional>

namespace velt::agent {

CPatentDBAdapter g_dbAdapter;

namespace {

using velt::com::BStr;
using velt::com::ComPtr;

// lpszAppMsg: a message buffer whose text the agent never reads.
constexpr std::size_t kAppMessageChars = 1000;

// The texts turned to their one-byte forms for the Japanese sites: numbers,
// dates, country, IPC and FI codes.
constexpr std::array<int, 13> kHalfWidthFields = {0, 1, 2, 3, 4, 9, 11, 12, 13, 14, 15, 16, 26};

template <class Interface>
ComPtr<Interface> CreateObject(const velt::com::GUID& clsid, const velt::com::GUID& iid, const char* failureText) {
    ComPtr<Interface> object;
    if (velt::com::FAILED(velt::com::CoCreateInstance(clsid, iid, object.put()))) {
        velt::forms::MsgBox(failureText);
        return {};
    }
    return object;
}

BStr Text(std::string_view utf8) {
    return BStr::fromUtf8(utf8);
}

}  // namespace

int CPatentDBAdapter::InsertPatent(const std::string& strSiteName, std::int32_t nJobId, CPatentFields& fields,
                                   const std::string& strExtra) {
    if (nJobId < 1) return 0;
    if (strSiteName == "JPO_TEXT" || strSiteName == "IPDL") {
        static const CMultiLangConv conv;
        for (int i : kHalfWidthFields) fields.SetText(i, conv.FullToHalf(fields.Text(i)));
    }
    if (!fields.HasApplicationNumber()) return kNotAPatent;
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return 0;
    ComPtr<_VeltAgentMgr> mgr = CreateObject<_VeltAgentMgr>(
        CLSID_VeltAgentMgr, IID_VeltAgentMgr___v0, "CoCreateInstance() fail! - in CPatentDBAdapter::InsertPatent()");
    if (!mgr) return 0;

    BStr appMsg = BStr::allocLength(kAppMessageChars);
    std::array<BStr, CPatentFields::kCount> f;
    for (int i = 0; i < CPatentFields::kCount; ++i) f[i] = Text(fields.Text(i));
    BStr extra = Text(strExtra);
    BStr url = Text(""), rv2 = Text(""), rv3 = Text(""), rv4 = Text(""), rv5 = Text("");
    std::int32_t jobId = nJobId;
    std::int16_t status = 0;
    const auto hr = mgr->InsertSearchResult(appMsg, jobId, url, f[0], f[1], f[2], f[3], f[5], f[6], f[7], f[8], f[9],
                                            f[11], f[12], f[13], f[14], f[15], f[16], f[18], f[19], f[20], f[23],
                                            f[21], f[22], f[CPatentFields::kInventorsCountry],
                                            f[CPatentFields::kAssigneesCountry], f[CPatentFields::kFI], extra, rv2,
                                            rv3, rv4, rv5, &status);
    return velt::com::FAILED(hr) ? 0 : status;
}

int CPatentDBAdapter::AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                                     const std::string& strMissingReason) {
    AnalysePendingJobs();
    return Analyse(nJobId, nEstimated, nCollected, strMissingReason);
}

namespace {

// The analysis database registered now; empty when none can be found.
std::string registeredDatabase() {
    try {
        const std::optional<std::filesystem::path> file = velt::db::findDataSource(COdbcQuery::kDataSource);
        return file ? file->lexically_normal().string() : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

// A connection of its own to the database file for one read or write of the
// entries; none when the file is missing or cannot be opened.
std::optional<velt::db::Connection> openDatabase(const std::string& database) {
    if (database.empty()) return std::nullopt;
    try {
        return velt::db::Connection(database, velt::db::OpenMode::MustExist);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool pendingTableExists(velt::db::Connection& conn) {
    return conn.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                       {std::string(velt::kPendingAnalysisTable)})
               .toInt64() > 0;
}

enum class EntryWritten { Yes, Busy, No };

// Enters the job among those waiting for their analysis in the file (made
// when the file has no such table yet), waiting out another program's
// writer as the hits themselves do.
EntryWritten enterPendingJob(const std::string& database, std::int32_t jobId, std::int32_t estimated,
                             std::int32_t collected, const std::string& description) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return EntryWritten::No;
    try {
        velt::db::retryOnBusy(*conn, [&] {
            velt::db::Transaction tx(*conn);
            conn->execute(velt::kCreatePendingAnalysisTable);
            // An empty description is recorded as none, as the data manager
            // records it.
            conn->execute("INSERT OR REPLACE INTO AgtPendingAnalysis "
                          "(job_id, estimated_qty, collected_qty, job_desc, reg_date) "
                          "VALUES (?, ?, ?, ?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))",
                          {jobId, estimated, collected,
                           description.empty() ? velt::db::Variant() : velt::db::Variant(description)});
            tx.commit();
        });
        return EntryWritten::Yes;
    } catch (const velt::db::DbError& e) {
        return e.isBusy() ? EntryWritten::Busy : EntryWritten::No;
    } catch (const std::exception&) {
        return EntryWritten::No;
    }
}

struct PendingJob {
    std::int32_t jobId = 0;
    std::int32_t estimated = 0;
    std::int32_t collected = 0;
};

// The file's entries, oldest job first; none when they cannot be read.
std::vector<PendingJob> readPendingJobs(const std::string& database) {
    std::vector<PendingJob> jobs;
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return jobs;
    try {
        if (!pendingTableExists(*conn)) return jobs;
        velt::db::Recordset rs(*conn,
                               "SELECT job_id, estimated_qty, collected_qty FROM AgtPendingAnalysis ORDER BY job_id");
        for (; !rs.eof(); rs.moveNext()) {
            PendingJob job;
            job.jobId = static_cast<std::int32_t>(rs.field(0).toInt64());
            if (!rs.field(1).isNull()) job.estimated = static_cast<std::int32_t>(rs.field(1).toInt64());
            if (!rs.field(2).isNull()) job.collected = static_cast<std::int32_t>(rs.field(2).toInt64());
            jobs.push_back(job);
        }
    } catch (const std::exception&) {
        jobs.clear();
    }
    return jobs;
}

// True when the file says for certain that the job's row or its subject is
// gone (deleted meanwhile): its hits can never be stored.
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

// Removes the job's entry; a failure leaves it for the next pass.
void removePendingJob(const std::string& database, std::int32_t jobId) {
    std::optional<velt::db::Connection> conn = openDatabase(database);
    if (!conn) return;
    try {
        if (pendingTableExists(*conn))
            velt::db::retryOnBusy(*conn,
                                  [&] { conn->execute("DELETE FROM AgtPendingAnalysis WHERE job_id = ?", {jobId}); });
    } catch (const std::exception&) {
    }
}

}  // namespace

const char* CPatentDBAdapter::KeptText(JobStored outcome) {
    switch (outcome) {
        case JobStored::KeptInFile:
            return kAnalysisKeptText;
        case JobStored::KeptWhileRunning:
            return kAnalysisKeptWhileRunningText;
        default:
            return nullptr;
    }
}

unsigned JobEndNotice(CPatentDBAdapter::JobStored outcome) {
    return CPatentDBAdapter::KeptText(outcome) ? velt::WM_VELT_MAIN_JOB_KEPT : velt::WM_VELT_MAIN_JOB_DONE;
}

bool CPatentDBAdapter::Claim(std::int32_t nJobId) {
    std::lock_guard lock(m_keptMutex);
    return m_analysing.insert(nJobId).second;
}

void CPatentDBAdapter::Release(std::int32_t nJobId) {
    std::lock_guard lock(m_keptMutex);
    m_analysing.erase(nJobId);
}

CPatentDBAdapter::JobStored CPatentDBAdapter::StoreJob(std::int32_t nJobId, std::int32_t nEstimated,
                                                       std::int32_t nCollected, const std::string& strDescription) {
    AnalysePendingJobs();
    const std::string database = registeredDatabase();
    // The job is this call's own: no other thread's pass analyses it.
    const bool claimed = Claim(nJobId);
    EntryWritten entered = EntryWritten::No;
    if (nCollected > 0) entered = enterPendingJob(database, nJobId, nEstimated, nCollected, strDescription);
    // The analysis would wait as long for the same lock and give up too.
    const int status = entered == EntryWritten::Busy ? 0 : Analyse(nJobId, nEstimated, nCollected, std::string());
    if (claimed) Release(nJobId);

    if (status == 1) {
        UpdateJobDesc(nJobId, strDescription);
        return JobStored::Stored;
    }
    if (status == -1) return JobStored::NothingStaged;
    if (nCollected <= 0) return JobStored::NotStored;
    if (jobSubjectGone(database, nJobId)) {
        if (entered == EntryWritten::Yes) removePendingJob(database, nJobId);
        return JobStored::NotStored;
    }
    if (entered == EntryWritten::Yes) return JobStored::KeptInFile;
    std::lock_guard lock(m_keptMutex);
    for (const KeptJob& job : m_kept)
        if (job.jobId == nJobId && job.database == database) return JobStored::KeptWhileRunning;
    m_kept.push_back({database, nJobId, nEstimated, nCollected, strDescription});
    return JobStored::KeptWhileRunning;
}

void CPatentDBAdapter::ForgetJobsKeptForAnalysis() {
    std::lock_guard lock(m_keptMutex);
    m_kept.clear();
    m_gaveUp.clear();
}

std::vector<std::int32_t> CPatentDBAdapter::JobsKeptForAnalysis() const {
    std::lock_guard lock(m_keptMutex);
    std::vector<std::int32_t> ids;
    for (const KeptJob& job : m_kept) ids.push_back(job.jobId);
    return ids;
}

int CPatentDBAdapter::AnalysePendingJobs(const std::atomic<bool>* stop) {
    std::unique_lock pass(m_passMutex, std::try_to_lock);
    if (!pass.owns_lock()) return 0;
    const std::string database = registeredDatabase();
    if (database.empty()) return 0;
    const auto stopped = [stop] { return stop && stop->load(); };

    // The jobs kept in memory for this file are entered first: from then on
    // the file keeps them, whatever becomes of this process.
    std::vector<KeptJob> kept;
    {
        std::lock_guard lock(m_keptMutex);
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->database == database) {
                kept.push_back(std::move(*it));
                it = m_kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<KeptJob> unentered;
    bool busy = false;
    for (KeptJob& job : kept) {
        const EntryWritten entered =
            busy ? EntryWritten::Busy
                 : enterPendingJob(database, job.jobId, job.estimated, job.collected, job.description);
        if (entered == EntryWritten::Busy) busy = true;
        if (entered != EntryWritten::Yes) unentered.push_back(std::move(job));
    }
    const auto keepUnentered = [&] {
        std::lock_guard lock(m_keptMutex);
        m_kept.insert(m_kept.begin(), std::make_move_iterator(unentered.begin()),
                      std::make_move_iterator(unentered.end()));
    };
    // With the write lock held past the wait, every analysis would wait as
    // long again.
    if (busy) {
        keepUnentered();
        return 0;
    }

    // The entered jobs, those whose analysis gave up in an earlier pass last,
    // so that one job that always fails holds up no other.
    std::vector<PendingJob> pending = readPendingJobs(database);
    {
        std::lock_guard lock(m_keptMutex);
        std::stable_partition(pending.begin(), pending.end(),
                              [&](const PendingJob& job) { return m_gaveUp.count(job.jobId) == 0; });
    }
    int stored = 0;
    bool gaveUp = false;
    for (const PendingJob& job : pending) {
        if (stopped()) break;
        if (!Claim(job.jobId)) continue;
        const int status = Analyse(job.jobId, job.estimated, job.collected, std::string());
        Release(job.jobId);
        {
            std::lock_guard lock(m_keptMutex);
            if (AnalysisGaveUp(status))
                m_gaveUp.insert(job.jobId);
            else
                m_gaveUp.erase(job.jobId);
        }
        // Stored with its description, or no hit left: the analysis removed
        // the entry.
        if (status == 1) ++stored;
        if (!AnalysisGaveUp(status)) continue;
        if (jobSubjectGone(database, job.jobId)) {
            removePendingJob(database, job.jobId);
            continue;
        }
        gaveUp = true;
        break;
    }

    // Those that could not be entered are analysed as they are.
    std::vector<KeptJob> still;
    for (KeptJob& job : unentered) {
        if (gaveUp || stopped() || !Claim(job.jobId)) {
            still.push_back(std::move(job));
            continue;
        }
        const int status = Analyse(job.jobId, job.estimated, job.collected, std::string());
        Release(job.jobId);
        if (status == 1) {
            UpdateJobDesc(job.jobId, job.description);
            ++stored;
        } else if (AnalysisGaveUp(status) && !jobSubjectGone(database, job.jobId)) {
            gaveUp = true;
            still.push_back(std::move(job));
        }
    }
    unentered = std::move(still);
    keepUnentered();
    return stored;
}

int CPatentDBAdapter::Analyse(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                              const std::string& strMissingReason) {
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return 0;
    ComPtr<_VeltAgentMgr> mgr =
        CreateObject<_VeltAgentMgr>(CLSID_VeltAgentMgr, IID_VeltAgentMgr___v0,
                                    "CoCreateInstance() fail! - in CPatentDBAdapter::AnalyseRawData()");
    if (!mgr) return 0;
    BStr appMsg = BStr::allocLength(kAppMessageChars);
    BStr reason = Text(strMissingReason);
    // The data manager may write back into these; the adapter keeps its own.
    std::int32_t jobId = nJobId, estimated = nEstimated, collected = nCollected;
    std::int16_t status = 0;
    const auto hr = mgr->AnalyseRawData(appMsg, jobId, estimated, collected, reason, &status);
    return velt::com::FAILED(hr) ? 0 : status;
}

int CPatentDBAdapter::UpdateJobDesc(std::int32_t nJobId, const std::string& strDescription) {
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return 1;
    ComPtr<_VeltTreeMgr> tree = CreateObject<_VeltTreeMgr>(CLSID_VeltTreeMgr, IID__VeltTreeMgr,
                                                           "CoCreateInstance() fail! - CPatentDBAdapter::UpdateJobDesc()");
    if (!tree) return 1;
    BStr appMsg = BStr::allocLength(kAppMessageChars);
    BStr description = Text(strDescription);
    std::int32_t jobId = nJobId;
    std::int16_t status = 0;
    tree->UpdateJobDescription(appMsg, jobId, description, &status);
    return 1;
}

void CPatentDBAdapter::CompactDB(const std::string& strPath, const std::string& strConnect) {
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return;
    ComPtr<_VeltAgentMgr> mgr = CreateObject<_VeltAgentMgr>(
        CLSID_VeltAgentMgr, IID_VeltAgentMgr___v0, "CoCreateInstance() fail! - in CPatentDBAdapter::CompactDB()");
    if (!mgr) return;
    BStr path = Text(strPath);
    BStr connect = Text(strConnect);
    // A compaction that cannot have the write lock leaves the file as it was;
    // the caller is told nothing, as before.
    mgr->CompactDB(path, connect);
}

std::string CPatentDBAdapter::GetSubjectName(std::int32_t nJobId) {
    COdbcQuery query(QString::fromUtf8(COdbcQuery::kDataSource), QString::fromUtf8(COdbcQuery::kUser),
                     QString::fromUtf8(COdbcQuery::kPassword));
    if (query.Execute("SELECT subject_name FROM ArcJobLog a, ArcSubjectTree b "
                      "WHERE a.job_id = ? AND a.subject_id = b.subject_id",
                      {nJobId}) != COdbcQuery::SQL_SUCCESS)
        return {};
    std::string name;
    if (query.Fetch() == COdbcQuery::SQL_SUCCESS)
        name = query.GetColumnByName(QStringLiteral("subject_name"), QString()).toStdString();
    query.ResetStatement();
    return name;
}

bool CPatentDBAdapter::GetJobInfo(std::int32_t nJobId, std::int32_t& nSubjectId, std::string& strDescription) {
    COdbcQuery query(QString::fromUtf8(COdbcQuery::kDataSource), QString::fromUtf8(COdbcQuery::kUser),
                     QString::fromUtf8(COdbcQuery::kPassword));
    if (query.Execute("SELECT subject_id, job_desc FROM ArcJobLog WHERE job_id = ?", {nJobId}) !=
        COdbcQuery::SQL_SUCCESS)
        return false;
    if (query.Fetch() != COdbcQuery::SQL_SUCCESS) return false;
    nSubjectId = velt::text::parseLeadingInt(query.GetColumnByName(QStringLiteral("subject_id"), QString()).toStdString());
    strDescription = query.GetColumnByName(QStringLiteral("job_desc"), QString()).toStdString();
    query.ResetStatement();
    return true;
}

}  // namespace velt::agent
