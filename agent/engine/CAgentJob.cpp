/*
 * Implements the shared job identity and the job that passes a search target to its window.
 */
#include "agent/engine/CAgentJob.h"

#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/ISearchTargetWnd.h"

namespace velt::agent {

CAgentJob::CAgentJob(std::int32_t nJobId, std::int32_t nJobKind, std::int32_t nSubjectId)
    : m_nJobKind(nJobKind), m_nSubjectId(nSubjectId), m_nJobId(nJobId) {}

CAgentJob::~CAgentJob() = default;

CJobInfo::CJobInfo(std::int32_t nJobId, std::int32_t nSubjectId, ISearchTargetWnd* pSearchWnd)
    : CAgentJob(nJobId, kSearchTarget, nSubjectId), m_pSearchWnd(pSearchWnd) {}

void CJobInfo::SetSearchTarget() {
    const std::string name = g_dbAdapter.GetSubjectName(m_nJobId);
    // The pointer is not owned and is first used here, so the window must still exist when Run is
    // called.
    if (m_pSearchWnd) m_pSearchWnd->SetSubject(m_nJobId, m_nSubjectId, name);
}

}  // namespace velt::agent
