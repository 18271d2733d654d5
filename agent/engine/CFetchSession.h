#pragma once
// The session of one session fetch of a fetch window: the transfer's
// connection settings and the forwarding of its stages to a status window.

#include "platform/net/Session.h"

#include <atomic>
#include <memory>

namespace velt::agent {

class IFetchStatusWnd;

class CFetchSession {
public:
    // Where a session's status codes go. A fetch window keeps one for its
    // whole life and shares it with each of its sessions, so that a status
    // window set while a fetch runs reaches that fetch too.
    struct StatusTarget {
        std::atomic<IFetchStatusWnd*> m_pStatusWnd{nullptr};
    };

    CFetchSession(std::shared_ptr<StatusTarget> target, net::SessionOptions options);

    // Used by the fetching thread only.
    net::Session& GetSession() { return m_session; }

    // Forwards one status code to the status window, on the user-interface
    // thread; without a status window nothing happens. Called on the
    // fetching thread for each stage of a transfer.
    void OnStatusCallback(int nStatusCode);

private:
    std::shared_ptr<StatusTarget> m_target;
    net::Session m_session;
};

}  // namespace velt::agent
