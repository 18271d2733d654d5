#include "agent/engine/CPatentDBAdapter.h"

#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CPatentFields.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "shared/COdbcQuery.h"
#include "shared/Velt2MgrInterfaces.h"

#include <array>
#include <filesystem>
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
    AnalyseKeptJobs();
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

}  // namespace

void CPatentDBAdapter::KeepForAnalysis(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                                       const std::string& strDescription) {
    const std::string database = registeredDatabase();
    std::lock_guard lock(m_keptMutex);
    for (const KeptJob& job : m_kept)
        if (job.jobId == nJobId && job.database == database) return;
    m_kept.push_back({database, nJobId, nEstimated, nCollected, strDescription});
}

void CPatentDBAdapter::ForgetJobsKeptForAnalysis() {
    std::lock_guard lock(m_keptMutex);
    m_kept.clear();
}

std::vector<std::int32_t> CPatentDBAdapter::JobsKeptForAnalysis() const {
    std::lock_guard lock(m_keptMutex);
    std::vector<std::int32_t> ids;
    for (const KeptJob& job : m_kept) ids.push_back(job.jobId);
    return ids;
}

void CPatentDBAdapter::AnalyseKeptJobs() {
    std::vector<KeptJob> kept;
    {
        std::lock_guard lock(m_keptMutex);
        kept.swap(m_kept);
    }
    std::vector<KeptJob> still;
    const std::string database = registeredDatabase();
    for (const KeptJob& job : kept) {
        if (job.database != database) {
            still.push_back(job);
            continue;
        }
        const int status = Analyse(job.jobId, job.estimated, job.collected, std::string());
        if (status == 1)
            UpdateJobDesc(job.jobId, job.description);
        else if (AnalysisGaveUp(status))
            still.push_back(job);
    }
    std::lock_guard lock(m_keptMutex);
    m_kept.insert(m_kept.begin(), still.begin(), still.end());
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
