/*
 * Runs one search on a worker thread and hands the results to their owner on the user-interface
 * thread. Start copies the owner's search data, Run calls the engine with that copy, and a posted
 * closure moves it back and reports the outcome. The mutex guards the owner pointer and the done
 * flag, which ends the worker's wait.
 */
#include "agent/engine/CSearchResultThread.h"

#include "agent/engine/CSearchEngine.h"
#include "agent/engine/GuiThread.h"

#include <utility>

namespace velt::agent {

CSearchResultThread::CSearchResultThread(ISearchResultOwner* pOwner, int nMode)
    : CSearchResultThread(pOwner, nMode, g_engineSearch) {}

CSearchResultThread::CSearchResultThread(ISearchResultOwner* pOwner, int nMode, CSearchEngine& engine)
    : m_shared(std::make_shared<Shared>()), m_nMode(nMode), m_engine(engine) {
    m_shared->owner = pOwner;
}

CSearchResultThread::~CSearchResultThread() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        // Releases a worker that waits at the end of Run. A search still in progress is not
        // interrupted: the join waits for it, and its results are dropped.
        m_shared->done = true;
    }
    m_shared->handled.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CSearchResultThread::Start() {
    if (m_thread.joinable()) return;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->owner) m_shared->data = m_shared->owner->GetSearchData();
    }
    m_thread = std::thread(Run, m_shared, m_nMode, std::ref(m_engine));
}

// Folds the engine's result into the owner's code: -2 gives 2, while 0 or 25 gives 0. The raw
// value stays in m_nResult.
int CSearchResultThread::OutcomeOf(int nResult) {
    switch (nResult) {
        case -1:
            return 1;
        case -2:
            return 2;
        case -3:
            return 3;
        case CSearchEngine::kNoSearchUrl:
            return 4;
        default:
            return 0;
    }
}

void CSearchResultThread::Run(const std::shared_ptr<Shared>& shared, int nMode, CSearchEngine& engine) {
    // Used without the lock: Start fills it before the thread exists, and the closure touches it
    // only after the search.
    SearchResultData& data = shared->data;
    int result = 0;
    switch (nMode) {
        case kSearchGeneral:
            result = engine.SearchQuick(data.m_strDbName, data.m_strQuery, data.m_nPage, data.m_nTotal,
                                        data.m_astrNumbers, data.m_astrTitles, data.m_astrLinks);
            break;
        case kSearchNumber:
            result = engine.SearchNumber("NUMBER", data.m_strDbName, data.m_strQuery, data.m_nPage, data.m_nTotal,
                                         data.m_astrNumbers, data.m_astrTitles, data.m_astrLinks);
            break;
        default:
            result = engine.SearchAdvanced(data.m_strDbName, data.m_astrFields, data.m_nPage, data.m_nTotal,
                                           data.m_astrNumbers, data.m_astrTitles, data.m_astrLinks);
            break;
    }
    data.m_nResult = result;

    // Hand the results over on the user-interface thread and wait until the
    // owner has handled them, or until the thread object goes away.
    PostToGuiThread([shared, outcome = OutcomeOf(result)] {
        ISearchResultOwner* owner = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->done) owner = shared->owner;
        }
        if (owner) {
            owner->GetSearchData() = std::move(shared->data);
            // Called with the mutex free, so the owner may delete the thread object in here: the
            // destructor can lock, set done and join the waiting worker.
            owner->OnSearchResult(outcome);
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->done = true;
        }
        shared->handled.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->handled.wait(lock, [&] { return shared->done; });
}

}  // namespace velt::agent
