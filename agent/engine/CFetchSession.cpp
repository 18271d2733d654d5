#include "agent/engine/CFetchSession.h"

#include "agent/engine/GuiThread.h"
#include "agent/engine/IFetchStatusWnd.h"

#include <utility>

namespace velt::agent {

CFetchSession::CFetchSession(std::shared_ptr<StatusTarget> target, net::SessionOptions options)
    : m_target(std::move(target)), m_session(std::move(options)) {}

void CFetchSession::OnStatusCallback(int nStatusCode) {
    if (m_target->m_pStatusWnd.load() == nullptr) return;
    // The window is looked up again when the call runs: it may have been
    // cleared (and destroyed) on the user-interface thread meanwhile.
    PostToGuiThread([target = m_target, nStatusCode] {
        if (IFetchStatusWnd* wnd = target->m_pStatusWnd.load()) wnd->OnFetchStatus(nStatusCode);
    });
}

}  // namespace velt::agent
