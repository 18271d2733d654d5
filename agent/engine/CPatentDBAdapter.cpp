#include "agent/engine/CPatentDBAdapter.h"

#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CPatentFields.h"
#include "agent/engine/CopiedEntryRule.h"
#include "agent/engine/GuiThread.h"
#include "agent/engine/JobEntries.h"
#include "agent/engine/JobFileLock.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/FileIdentity.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Replace.h"
#include "platform/win/Messages.h"
#include "shared/COdbcQuery.h"
#include "shared/PendingAnalyses.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <mutex>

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
    const JobKey key = KeyOf(nJobId);
    // Never into a file other than the job's: the data manager follows the
    // name, which may lead to a file put in its place by now.
    if (FileReplaced(key)) return kFileReplaced;
    // No hit is staged before its job is entered in the file: the clean-up
    // of abandoned hits spares only entered jobs.
    if (const JobStart start = EnsureEntered(key); start != JobStart::Entered) {
        NoteStoreFailure(key, JobStartText(start, key.first));
        return 0;
    }
    // Once before each hit: what the job put into the file is still there.
    if (FileReplaced(key) || ContentLost(key)) return kFileReplaced;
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
    if (velt::com::FAILED(hr)) return 0;
    // Replaced while it was stored: the hit may be in the file put in its
    // place, which is not the job's, and it counts for nothing.
    if (FileReplaced(key)) return kFileReplaced;
    if (status == 1) NoteStaged(key);
    if (status != 1) {
        // "Error in InsertSearchResult", a carriage return and the reason.
        const std::string text = appMsg.toUtf8();
        const std::size_t end = text.find('\r');
        const std::string description = end == std::string::npos ? std::string() : text.substr(end + 1);
        NoteStoreFailure(key, ReasonText(status, description));
    }
    return status;
}

int CPatentDBAdapter::AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                                     const std::string& strMissingReason) {
    AnalysePendingJobs();
    const int status = Analyse(nJobId, nEstimated, nCollected, strMissingReason);
    // The job's end, as far as this process goes.
    EndJob(KeyOf(nJobId));
    return status;
}

std::string CPatentDBAdapter::CurrentDatabase() {
    try {
        const std::optional<std::filesystem::path> file = velt::db::findDataSource(COdbcQuery::kDataSource);
        return file ? file->lexically_normal().string() : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string CPatentDBAdapter::OpenInMainProgram() {
    try {
        const std::optional<std::filesystem::path> file = velt::db::registeredDataSource(COdbcQuery::kDataSource);
        return file ? file->lexically_normal().string() : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

JobFile::JobFile(const std::string& database) : m_pin(COdbcQuery::kDataSource, database) {}

using namespace entries;

// Tables only this system's analysis databases hold together.
bool CPatentDBAdapter::NotAnalysisFile(const std::string& database) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(database, error);
    if (error || !std::filesystem::exists(status)) return false;
    if (!std::filesystem::is_regular_file(status)) return true;
    if (std::filesystem::file_size(database, error) == 0 && !error) return true;
    try {
        velt::db::Connection conn(database, velt::db::OpenMode::ReadOnly);
        return !tableExists(conn, "ArcSubjectTree") || !tableExists(conn, "ArcJobLog");
    } catch (const velt::db::DbError& e) {
        return (e.code() & 0xFF) == 26;  // SQLITE_NOTADB: not a database
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The analysis gave up because another program held the write lock past the
// wait: every other job would wait as long.
bool LockHeldTooLong(const std::string& description) {
    return description.find("database is locked") != std::string::npos;
}

// The name a copy's job was entered under, the file it began on, where it
// is not this file's name: a copy put in the place of its original has it.
std::string OriginalName(const std::string& enteredPath, const std::string& database) {
    if (enteredPath.empty() || velt::db::sameFile(enteredPath, database)) return {};
    return enteredPath;
}

}  // namespace

namespace {

// Files whose log was found removed or replaced beside the agent: the
// job's end names that, whatever the agent holds open by then.
std::mutex g_hiddenLogsMutex;
std::set<std::string> g_hiddenLogs;

bool LogHidden(const std::string& strDatabase) {
    if (!velt::db::logHiddenFromOthers(strDatabase)) return false;
    std::lock_guard lock(g_hiddenLogsMutex);
    g_hiddenLogs.insert(strDatabase);
    return true;
}

// Told once, by the end of the job that found it.
bool TakeLogFoundHidden(const std::string& strDatabase) {
    std::lock_guard lock(g_hiddenLogsMutex);
    return g_hiddenLogs.erase(strDatabase) > 0;
}

}  // namespace

namespace {

// Files whose content was found gone back or broken under a job (true:
// broken): the job's end names that.
std::mutex g_lostContentMutex;
std::map<std::string, bool> g_lostContent;

bool DamageCode(int code) {
    const int primary = code & 0xff;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

// The data manager hands on the engine's own words.
bool SaysDamaged(const std::string& description) {
    return description.find("database disk image is malformed") != std::string::npos ||
           description.find("file is not a database") != std::string::npos;
}

void NoteContentLost(const std::string& database, bool damaged) {
    std::lock_guard lock(g_lostContentMutex);
    g_lostContent[database] = g_lostContent[database] || damaged;
}

}  // namespace

const char* CPatentDBAdapter::FileChangedText(const std::string& strDatabase) {
    // Found by the job's checks, which look at the log only while the file
    // itself is the job's: a file replaced or gone is told as such.
    if (TakeLogFoundHidden(strDatabase)) return kLogRemovedText;
    {
        std::lock_guard lock(g_lostContentMutex);
        if (const auto it = g_lostContent.find(strDatabase); it != g_lostContent.end()) {
            const bool damaged = it->second;
            g_lostContent.erase(it);
            return damaged ? kFileDamagedText : kContentLostText;
        }
    }
    std::error_code error;
    return std::filesystem::exists(strDatabase, error) || error ? kFileReplacedText : kFileGoneText;
}

std::string CPatentDBAdapter::ReasonText(int nStatus, const std::string& strDescription) {
    if (nStatus == 0) return "데이터 관리자를 부르지 못했습니다.";
    // A file that cannot be written here says why on its own (another
    // user's log beside it, or a file only read).
    if (velt::db::saysReadOnlyDatabase(strDescription)) return velt::db::readOnlySentenceIn(strDescription);
    if (LockHeldTooLong(strDescription)) return "다른 프로그램이 데이터베이스를 오래 쓰고 있었습니다.";
    if (strDescription.find("disk is full") != std::string::npos) return "디스크 공간이 부족합니다.";
    return "데이터베이스 오류 (" + strDescription + ")";
}

bool CPatentDBAdapter::Claim(const JobKey& key) {
    std::lock_guard lock(m_keptMutex);
    return m_analysing.insert(key).second;
}

void CPatentDBAdapter::Release(const JobKey& key) {
    std::lock_guard lock(m_keptMutex);
    m_analysing.erase(key);
}

std::string CPatentDBAdapter::JobStartText(JobStart start, const std::string& strDatabase) {
    switch (start) {
        case JobStart::Entered:
            return {};
        case JobStart::ReadOnly:
            return velt::db::readOnlySentenceFor(strDatabase);
        case JobStart::NoLock:
            return kNoJobLockText;
        case JobStart::Busy:
            return ReasonText(2, "database is locked");
        case JobStart::NoFile:
            return kNoFileText;
        case JobStart::NotAnalysisFile:
            return kNotAnalysisFileText;
        case JobStart::NotEntered:
            break;
    }
    return "데이터베이스에 작업을 기록하지 못했습니다.";
}

CPatentDBAdapter::JobStart CPatentDBAdapter::BeginJob(std::int32_t nJobId, std::int32_t nEstimated,
                                                      const std::string& strDescription) {
    if (nJobId < 1) return JobStart::NotEntered;
    const JobKey key = KeyOf(nJobId);
    {
        std::lock_guard lock(m_keptMutex);
        OpenJob& job = OpenJobLocked(key);
        job.estimated = nEstimated;
        job.description = strDescription;
    }
    const JobStart start = EnsureEntered(key);
    // A file that takes no job now takes none later in the job either.
    if (start == JobStart::ReadOnly || start == JobStart::NoLock || start == JobStart::NoFile ||
        start == JobStart::NotAnalysisFile)
        CloseJob(key);
    return start;
}

CPatentDBAdapter::OpenJob& CPatentDBAdapter::OpenJobLocked(const JobKey& key) {
    auto it = m_open.find(key);
    if (it == m_open.end()) {
        it = m_open.emplace(key, OpenJob{}).first;
        m_analysing.insert(key);
    }
    return it->second;
}

CPatentDBAdapter::JobStart CPatentDBAdapter::EnsureEntered(const JobKey& key) {
    const auto& [database, jobId] = key;
    OpenJob job;
    {
        std::lock_guard lock(m_keptMutex);
        // A job may stage its first hit without having been begun.
        OpenJob& open = OpenJobLocked(key);
        if (open.entered) return JobStart::Entered;
        // The entry's own token, the same at each try of entering it.
        if (open.token.empty()) open.token = NewEntryToken();
        job = open;
    }
    if (database.empty()) return JobStart::NoFile;
    // What is under the name must be an analysis database before anything
    // is written into it (the entries' tables would make an empty file one).
    if (!job.locked && NotAnalysisFile(database)) return JobStart::NotAnalysisFile;
    // A file this user may only read takes no job: said before anything is
    // fetched, not as hits that failed.
    if (!job.locked && databaseReadOnly(database)) return JobStart::ReadOnly;
    // The lock first: an entry that says running is never without it.
    std::string fileId;
    if (!job.locked) {
        JobLockFailure why = JobLockFailure::None;
        if (!LockJobInFile(database, jobId, &why, &fileId)) {
            switch (why) {
                case JobLockFailure::CannotWrite:
                    return JobStart::ReadOnly;
                case JobLockFailure::NotSupported:
                    return JobStart::NoLock;
                case JobLockFailure::NoFile:
                    return JobStart::NoFile;
                default:
                    return JobStart::NotEntered;
            }
        }
    } else {
        fileId = job.fileId;
    }
    const Written written = enterRunningJob(database, fileId, jobId, job.estimated, job.description, job.token);
    std::lock_guard lock(m_keptMutex);
    const auto it = m_open.find(key);
    if (it == m_open.end()) {
        // Forgotten meanwhile (the agent's end in a test).
        UnlockJobInFile(database, jobId);
        return JobStart::NotEntered;
    }
    it->second.locked = true;
    it->second.fileId = fileId;
    it->second.entered = it->second.entered || written == Written::Yes;
    if (it->second.entered) return JobStart::Entered;
    switch (written) {
        case Written::Busy:
            return JobStart::Busy;
        case Written::ReadOnly:
            return JobStart::ReadOnly;
        default:
            return JobStart::NotEntered;
    }
}

bool CPatentDBAdapter::FileReplaced(const JobKey& key) {
    {
        std::lock_guard lock(m_keptMutex);
        const auto it = m_open.find(key);
        if (it == m_open.end() || !it->second.locked) return false;
    }
    // A log of the file removed beside the agent is the file changed too:
    // what goes into it reaches no other program.
    return JobLockFileReplaced(key.first, key.second) || LogHidden(key.first);
}

struct CPatentDBAdapter::CheckConnection {
    std::mutex mutex;
    std::optional<velt::db::Connection> conn;  // opened at its first use, read-only

    // The connection, opened when it is not yet; none when the file cannot
    // be opened. `mutex` held.
    velt::db::Connection* Open(const std::string& database) {
        if (!conn) conn = openDatabase(database, velt::db::OpenMode::ReadOnly);
        return conn ? &*conn : nullptr;
    }
};

std::shared_ptr<CPatentDBAdapter::CheckConnection> CPatentDBAdapter::ChecksOf(const JobKey& key) {
    std::lock_guard lock(m_keptMutex);
    const auto it = m_open.find(key);
    if (it == m_open.end()) return nullptr;
    if (!it->second.checks) it->second.checks = std::make_shared<CheckConnection>();
    return it->second.checks;
}

void CPatentDBAdapter::NoteStaged(const JobKey& key) {
    std::lock_guard lock(m_keptMutex);
    if (const auto it = m_open.find(key); it != m_open.end()) ++it->second.staged;
}

bool CPatentDBAdapter::ContentLost(const JobKey& key, bool bCountAll) {
    OpenJob job;
    {
        std::lock_guard lock(m_keptMutex);
        const auto it = m_open.find(key);
        if (it == m_open.end() || !it->second.locked) return false;
        job = it->second;
    }
    if (job.contentLost) return true;
    if (!job.entered && job.staged == 0) return false;
    const auto& [database, jobId] = key;
    const std::shared_ptr<CheckConnection> checks = ChecksOf(key);
    if (!checks) return false;
    std::unique_lock checking(checks->mutex);
    velt::db::Connection* conn = checks->Open(database);
    // A file that cannot be opened is the other checks' (gone, replaced).
    if (!conn) return false;
    bool lost = false;
    bool damaged = false;
    try {
        // Nobody else takes out the entry of a job whose lock is held, nor
        // its hits before its analysis: either gone means the file went
        // back to an older copy. One statement a hit: the job's entry, its
        // last hit found before, and the newest of its hits staged since.
        // A new row's number is above every row's in the table, so the
        // hits staged since lie after the last one found: only those rows
        // are read (all rows once, to find the job's first hit).
        const std::int64_t after = job.lastRowid;
        velt::db::Recordset row(*conn,
                                "SELECT (SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?1), "
                                "(SELECT count(*) FROM AgtSearchResult WHERE rowid = ?2 AND job_id = ?1), "
                                "(SELECT max(rowid) FROM AgtSearchResult WHERE rowid > ?3 AND job_id = ?1)",
                                {jobId, job.lastRowid, after});
        const bool entryThere = row.field(0).toInt64() > 0;
        const bool lastThere = job.lastRowid == 0 || row.field(1).toInt64() > 0;
        const velt::db::Variant newest = row.field(2);
        row.close();
        // Hits staged since the last one found must be there after it.
        const bool newerThere = job.staged == job.located || !newest.isNull();
        lost = (job.entered && !entryThere) || !lastThere || !newerThere;
        if (!lost && !newest.isNull()) {
            std::lock_guard lock(m_keptMutex);
            if (const auto it = m_open.find(key); it != m_open.end()) {
                // Found with the job's one hit only, it is its first.
                if (it->second.located == 0 && job.staged == 1) it->second.firstRowid = newest.toInt64();
                it->second.lastRowid = newest.toInt64();
                it->second.located = job.staged;
                job.firstRowid = it->second.firstRowid;
            }
        }
        // Every hit from the job's first one on.
        if (!lost && bCountAll && job.staged > 0)
            lost = conn->scalar("SELECT count(*) FROM AgtSearchResult WHERE rowid >= ? AND job_id = ?",
                                {job.firstRowid, jobId})
                       .toInt64() < job.staged;
    } catch (const velt::db::DbError& e) {
        // The entries' table missing is an older copy too (it is made with
        // the file's first job); busy or the like is not known now, and the
        // next check reads again.
        const bool noEntries =
            job.entered && std::string_view(e.what()).find("no such table: AgtPendingAnalysis") != std::string_view::npos;
        if (!noEntries && !DamageCode(e.code())) return false;
        lost = true;
        damaged = !noEntries;
    } catch (const std::exception&) {
        return false;
    }
    if (!lost) return false;
    checks->conn.reset();
    checking.unlock();
    {
        std::lock_guard lock(m_keptMutex);
        if (const auto it = m_open.find(key); it != m_open.end()) it->second.contentLost = true;
    }
    NoteContentLost(database, damaged);
    // An entry the older copy still holds would have a later pass store the
    // part of the job's hits the copy kept, after the user was told nothing
    // is stored. A broken file is written no more.
    if (!damaged && job.entered) removeEntry(database, jobId);
    return true;
}

bool CPatentDBAdapter::JobFileReplaced(std::int32_t nJobId) {
    return FileReplaced(KeyOf(nJobId));
}

void CPatentDBAdapter::NoteStoreFailure(const JobKey& key, std::string reason) {
    std::lock_guard lock(m_keptMutex);
    if (const auto it = m_open.find(key); it != m_open.end()) it->second.storeFailure = std::move(reason);
}

std::string CPatentDBAdapter::StoreFailure(std::int32_t nJobId) const {
    const JobKey key = KeyOf(nJobId);
    std::lock_guard lock(m_keptMutex);
    const auto it = m_open.find(key);
    return it == m_open.end() ? std::string() : it->second.storeFailure;
}

void CPatentDBAdapter::EndJob(const JobKey& key) {
    OpenJob job;
    {
        std::lock_guard lock(m_keptMutex);
        const auto it = m_open.find(key);
        if (it == m_open.end()) return;
        job = it->second;
    }
    // Recorded while the job's lock is still held: a pass over a copy finds
    // the one or the other.
    if (job.entered && !job.fileId.empty()) {
        const std::string& database = key.first;
        Entry entered;
        entered.jobId = key.second;
        entered.token = job.token;
        entered.enteredIn = job.fileId;
        entered.enteredPath = database;
        // The file under the name is the job's: its end must be in it (an
        // entry still running there, its end unwritten, is left to the next
        // start, which stores it). Another file, or none: the job was given
        // up for it.
        const std::string underTheName = DatabaseFileId(database);
        if (!SameInode(underTheName, job.fileId)) {
            RecordJobGivenUp(entered, underTheName);
        } else if (const std::optional<bool> running = entryRunning(database, key.second); running && !*running) {
            RecordJobEnded(entered, job.fileId, database);
        }
    }
    CloseJob(key);
}

void CPatentDBAdapter::CloseJob(const JobKey& key) {
    std::lock_guard lock(m_keptMutex);
    const auto it = m_open.find(key);
    if (it == m_open.end()) return;
    if (it->second.locked) UnlockJobInFile(key.first, key.second);
    m_open.erase(it);
    m_analysing.erase(key);
}

void CPatentDBAdapter::DropJob(std::int32_t nJobId) {
    const JobKey key = KeyOf(nJobId);
    OpenJob job;
    {
        std::lock_guard lock(m_keptMutex);
        const auto it = m_open.find(key);
        if (it == m_open.end()) return;
        job = it->second;
    }
    // Nothing goes into a file put in the place of the job's.
    if (job.entered && !FileReplaced(key) && removeEntry(key.first, nJobId) == Written::Busy) {
        // Removed by the next pass; the lock stays until then, so that no
        // agent takes the job for one that was interrupted.
        std::lock_guard lock(m_keptMutex);
        if (const auto it = m_open.find(key); it != m_open.end()) it->second.pendingEnd = PendingEnd::Remove;
        return;
    }
    EndJob(key);
}

void CPatentDBAdapter::InterruptJob(std::int32_t nJobId) {
    // The entry stays running; the lock goes now (it would go with the
    // process a moment later anyway).
    CloseJob(KeyOf(nJobId));
}

void CPatentDBAdapter::ForsakeJob(std::int32_t nJobId) {
    EndJob(KeyOf(nJobId));
}

bool CPatentDBAdapter::HasJobStarted(std::int32_t nJobId) {
    std::optional<velt::db::Connection> conn = openDatabase(CurrentDatabase());
    if (!conn) return false;
    try {
        return tableExists(*conn, velt::kJobStartTable) &&
               conn->scalar("SELECT count(*) FROM AgtJobStart WHERE job_id = ?", {nJobId}).toInt64() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

CPatentDBAdapter::JobStored CPatentDBAdapter::StoreJob(std::int32_t nJobId, std::int32_t nEstimated,
                                                       std::int32_t nCollected, const std::string& strDescription,
                                                       std::string* pKeptReason) {
    const JobKey key = KeyOf(nJobId);
    const std::string& database = key.first;
    // Neither the passes nor the job's end go into a file put in the place
    // of the job's.
    if (FileReplaced(key)) {
        EndJob(key);
        return JobStored::FileReplaced;
    }
    AnalysePendingJobs();
    OpenJob job;
    {
        std::lock_guard lock(m_keptMutex);
        // Nothing may have been staged through this process: the job is its
        // own all the same until it has ended.
        OpenJob& open = OpenJobLocked(key);
        open.estimated = nEstimated;
        open.collected = nCollected;
        open.description = strDescription;
        job = open;
    }
    const auto keepForNextPass = [&](PendingEnd end) {
        std::lock_guard lock(m_keptMutex);
        if (const auto it = m_open.find(key); it != m_open.end()) it->second.pendingEnd = end;
    };

    if (nCollected > 0) {
        // The job's lock is held until its end is in the file, so that no
        // agent takes it for one that was interrupted, nor analyses it meanwhile.
        if (!job.locked && LockJobInFile(database, nJobId)) {
            std::lock_guard lock(m_keptMutex);
            if (const auto it = m_open.find(key); it != m_open.end()) it->second.locked = true;
        }
        // Every hit the job put into the file must still be there before
        // its end is marked (the mark would enter the job again in an older
        // copy written over the file).
        if (FileReplaced(key) || ContentLost(key, true)) {
            EndJob(key);
            return JobStored::FileReplaced;
        }
        // The analysis would wait as long for the same lock and give up too:
        // the next pass marks the job and analyses it.
        if (markJobEnded(database, nJobId, nEstimated, nCollected, strDescription) == Written::Busy) {
            keepForNextPass(PendingEnd::MarkEnded);
            if (pKeptReason) *pKeptReason = ReasonText(2, "database is locked");
            return JobStored::KeptInFile;
        }
    }
    if (FileReplaced(key)) {
        EndJob(key);
        return JobStored::FileReplaced;
    }
    std::string failure;
    const int status = Analyse(nJobId, nEstimated, nCollected, std::string(), &failure);
    if (status == 1) {
        EndJob(key);
        UpdateJobDesc(nJobId, strDescription);
        return JobStored::Stored;
    }
    if (status == -1) {
        EndJob(key);
        return JobStored::NothingStaged;
    }
    // The file went, or another took its name, after the last look above
    // (the data manager then could not connect, or connected to the other
    // file): nothing is kept in a file that is not the job's.
    if (FileReplaced(key)) {
        EndJob(key);
        return JobStored::FileReplaced;
    }
    // A file that broke under the job keeps nothing anyone could store.
    if (SaysDamaged(failure)) {
        NoteContentLost(database, true);
        EndJob(key);
        return JobStored::FileReplaced;
    }
    // The analysis gave up: another agent's may have stored the hits.
    if (nCollected > 0 && storedElsewhere(database, nJobId)) {
        EndJob(key);
        return JobStored::Stored;
    }
    const bool subjectGone = nCollected > 0 && jobSubjectGone(database, nJobId);
    if (nCollected <= 0 || subjectGone) {
        // Nothing is kept: the entry goes, and the hits of a job whose
        // subject is gone with the clean-up.
        const JobStored outcome = subjectGone ? JobStored::SubjectGone : JobStored::NotStored;
        if (job.entered && removeEntry(database, nJobId) == Written::Busy) {
            keepForNextPass(PendingEnd::Remove);
            return outcome;
        }
        EndJob(key);
        return outcome;
    }
    EndJob(key);
    if (pKeptReason) *pKeptReason = ReasonText(status, failure);
    return JobStored::KeptInFile;
}

std::vector<std::int32_t> CPatentDBAdapter::OpenJobs() const {
    std::lock_guard lock(m_keptMutex);
    std::vector<std::int32_t> ids;
    for (const auto& [key, job] : m_open) ids.push_back(key.second);
    return ids;
}

void CPatentDBAdapter::ForgetOpenJobs() {
    std::lock_guard lock(m_keptMutex);
    for (const auto& [key, job] : m_open) {
        if (job.locked) UnlockJobInFile(key.first, key.second);
        m_analysing.erase(key);
    }
    m_open.clear();
    m_notes = PassNotes{};
}

CPatentDBAdapter::PassNotes CPatentDBAdapter::TakePassNotes() {
    std::lock_guard lock(m_keptMutex);
    PassNotes notes = std::move(m_notes);
    m_notes = PassNotes{};
    return notes;
}

bool CPatentDBAdapter::WritePendingEnds(const std::string& database) {
    std::vector<std::pair<JobKey, OpenJob>> ends;
    {
        std::lock_guard lock(m_keptMutex);
        for (const auto& [key, job] : m_open)
            if (job.pendingEnd != PendingEnd::None && key.first == database) ends.emplace_back(key, job);
    }
    for (const auto& [key, job] : ends) {
        const std::int32_t id = key.second;
        // A file put in the place of the job's takes nothing of it.
        if (!FileReplaced(key)) {
            const Written written = job.pendingEnd == PendingEnd::Remove
                                        ? removeEntry(database, id)
                                        : markJobEnded(database, id, job.estimated, job.collected, job.description);
            if (written == Written::Busy) return false;
        }
        // Written, or never to be written (the file cannot take it): the job
        // is no longer this process's, and an entry still running is left
        // to the next agent's start, which stores it and says so.
        EndJob(key);
    }
    return true;
}

int CPatentDBAdapter::AnalysePendingJobs(const std::atomic<bool>* stop, bool bStart) {
    std::unique_lock pass(m_passMutex, std::try_to_lock);
    if (!pass.owns_lock()) return 0;
    const std::string database = CurrentDatabase();
    if (database.empty()) return 0;
    const auto stopped = [stop] { return stop && stop->load(); };

    // The ends this process could not write come first: from then on the
    // file holds them, whatever becomes of this process. With the write lock
    // held past the wait, every analysis would wait as long.
    if (!WritePendingEnds(database)) return 0;

    // The file the entries are read from; every lock and analysis of the
    // pass must be of that same file.
    const std::string fileId = DatabaseFileId(database);
    PassNotes notes;
    for (const Entry& listed : readEntries(database)) {
        if (stopped()) break;
        const JobKey key{database, listed.jobId};
        // Not a job this process works on, nor one a live agent works on.
        if (!Claim(key)) continue;
        std::string lockedId;
        if (!LockJobInFile(database, listed.jobId, nullptr, &lockedId)) {
            Release(key);
            continue;
        }
        bool stopPass = false;
        if (lockedId != fileId) {
            // Another file has taken the name since the entries were read:
            // the rest of the pass would be of a file other than the one
            // whose entries it holds.
            stopPass = true;
        } else if (const std::optional<Entry> entry = readEntry(database, listed.jobId)) {
            // Read again under the lock: stored meanwhile by another agent.
            std::string heldBy;
            const EntryOrigin origin = OriginOf(*entry, database, fileId, &heldBy);
            if (origin == EntryOrigin::Copy) {
                // A copy's entry: the job is the file's it began on, where
                // it ended or ends (and where an agent stopped by the copy
                // put in its place said nothing more of it is stored). A job
                // that leaves nothing here is not told.
                const std::int64_t staged = stagedHits(database, entry->jobId);
                const std::string subject = GetSubjectName(entry->jobId);
                if (DropCopiedEntry(database, *entry) && staged > 0)
                    notes.copied.push_back(
                        JobNote{entry->jobId, subject, staged, {}, heldBy, OriginalName(entry->enteredPath, database)});
            } else if (origin == EntryOrigin::Unclear) {
                // Nothing is deleted on an inode's word: the entry and its
                // hits stay, and each start says so.
                const std::int64_t staged = stagedHits(database, entry->jobId);
                if (bStart && staged != 0)
                    notes.unclear.push_back(
                        JobNote{entry->jobId, GetSubjectName(entry->jobId), std::max<std::int64_t>(staged, 0), {}});
            } else {
                const std::int64_t staged = stagedHits(database, entry->jobId);
                std::string description;
                const int status =
                    Analyse(entry->jobId, entry->estimated, entry->collected, std::string(), &description);
                const auto note = [&](std::string reason) {
                    return JobNote{entry->jobId, GetSubjectName(entry->jobId), std::max<std::int64_t>(staged, 0),
                                   std::move(reason)};
                };
                if (status == 1) {
                    ++notes.stored;
                    // Stored here: a copy carrying the entry is a copy's
                    // while this file is under this name.
                    if (entry->running) RecordJobEnded(*entry, fileId, database);
                    if (entry->running && staged > 0) notes.recovered.push_back(note(std::string()));
                } else if (AnalysisGaveUp(status) && !storedElsewhere(database, entry->jobId)) {
                    if (jobSubjectGone(database, entry->jobId)) {
                        removeEntry(database, entry->jobId);
                    } else {
                        // A job left running is told now, and is a kept job from
                        // now on; a kept job that fails is named at each start.
                        if (entry->running) {
                            markJobEnded(database, entry->jobId, entry->estimated, std::max<std::int64_t>(staged, 0),
                                         entry->description);
                        }
                        if (entry->running || bStart) notes.failing.push_back(note(ReasonText(status, description)));
                        stopPass = LockHeldTooLong(description);
                    }
                }
            }
        }
        UnlockJobInFile(database, listed.jobId);
        Release(key);
        if (stopPass) break;
    }

    std::lock_guard lock(m_keptMutex);
    m_notes.stored += notes.stored;
    for (JobNote& note : notes.recovered) m_notes.recovered.push_back(std::move(note));
    for (JobNote& note : notes.failing) m_notes.failing.push_back(std::move(note));
    for (JobNote& note : notes.copied) m_notes.copied.push_back(std::move(note));
    for (JobNote& note : notes.unclear) m_notes.unclear.push_back(std::move(note));
    return notes.stored;
}

int CPatentDBAdapter::Analyse(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                              const std::string& strMissingReason, std::string* pDescription) {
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
    if (velt::com::FAILED(hr)) return 0;
    // "Error in AnalyseRawData", a line feed and the reason.
    if (pDescription && AnalysisGaveUp(status)) {
        const std::string text = appMsg.toUtf8();
        const std::size_t end = text.find('\n');
        *pDescription = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    return status;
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
