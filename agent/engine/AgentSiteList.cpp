/*
 * Publishes one site list pointer, which it does not own, through an atomic that threads read
 * without a lock.
 */
#include "agent/engine/AgentSiteList.h"

#include <atomic>

namespace velt::agent {

namespace {
std::atomic<const CSearchSiteList*> g_pSiteList{nullptr};
}

void SetAgentSiteList(const CSearchSiteList* pSiteList) {
    g_pSiteList.store(pSiteList);
}

const CSearchSiteList* AgentSiteList() {
    return g_pSiteList.load();
}

}  // namespace velt::agent
