#include "platform/net/CancelToken.h"

#include <curl/curl.h>

namespace velt::net {

void CancelToken::cancel() {
    m_cancelled.store(true, std::memory_order_release);
    std::lock_guard lock(m_mutex);
    // curl_multi_wakeup is meant to be called from another thread; the lock
    // keeps the handle alive until the transfer has detached.
    if (m_waiter) curl_multi_wakeup(static_cast<CURLM*>(m_waiter));
}

}  // namespace velt::net
