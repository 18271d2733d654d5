#pragma once
// Runs one search of the search window off the user-interface thread.

#include "agent/engine/ISearchResultOwner.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velt::agent {

class CSearchEngine;
class ISearchResultOwner;

// The result list creates one for each search request with the search mode
// (kSearchGeneral, kSearchField, kSearchNumber), starts it, and is told the
// outcome through ISearchResultOwner::OnSearchResult on the user-interface
// thread. The search works on its own copy of the request's data, so the
// owner's data is never shared with the running thread: the results are
// copied into the owner right before OnSearchResult, while the thread waits.
//
// Threading: construct, Start and destroy on the user-interface thread.
// Destroying waits for the search to end (cancel the engine's fetch first,
// CSearchEngine::CancelFetch, to make that quick); after destruction nothing
// reaches the owner. Destroying it from inside OnSearchResult is fine.
class CSearchResultThread {
public:
    // The search runs on `engine` (the search window's, g_engineSearch, by
    // default).
    CSearchResultThread(ISearchResultOwner* pOwner, int nMode);
    CSearchResultThread(ISearchResultOwner* pOwner, int nMode, CSearchEngine& engine);
    ~CSearchResultThread();
    CSearchResultThread(const CSearchResultThread&) = delete;
    CSearchResultThread& operator=(const CSearchResultThread&) = delete;

    // Reads the owner's request and starts the search on a thread of its own.
    // Once only.
    void Start();

    // The outcome reported for a search result: 1 for -1, 2 for -2, 3 for -3,
    // 4 for -4 (CSearchEngine::kNoSearchUrl), 0 for anything else.
    static int OutcomeOf(int nResult);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable handled;
        ISearchResultOwner* owner = nullptr;  // null once the thread object is gone
        bool done = false;                    // the owner has been told, or never will be
        SearchResultData data;
    };
    static void Run(const std::shared_ptr<Shared>& shared, int nMode, CSearchEngine& engine);

    std::shared_ptr<Shared> m_shared;
    int m_nMode;
    CSearchEngine& m_engine;
    std::thread m_thread;
};

}  // namespace velt::agent
