#pragma once
// The agent's one site list, as the rest of the engine reaches it.

namespace velt::agent {

class CSearchSiteList;

// The agent's main frame creates and loads its site list at start, then
// hands it over here before any search, job, import or request summary runs;
// it clears it (null) only after they have ended. The list is read-only
// meanwhile, so every thread reads it without a lock. Null: no site is known,
// and every lookup of a site fails as for a missing site.
void SetAgentSiteList(const CSearchSiteList* pSiteList);
const CSearchSiteList* AgentSiteList();

}  // namespace velt::agent
