#pragma once
// How a running transfer registers with its cancel token so that cancel()
// wakes it. Internal to this layer.

#include <curl/curl.h>

#include "platform/net/CancelToken.h"

namespace velt::net::detail {

struct CancelAccess {
    // Registers `multi` as the handle to wake; returns false (and registers
    // nothing) when the token is already set.
    static bool attach(CancelToken& token, CURLM* multi) {
        std::lock_guard lock(token.m_mutex);
        if (token.isCancelled()) return false;
        token.m_waiter = multi;
        return true;
    }
    // After detach() returns, cancel() no longer touches the handle.
    static void detach(CancelToken& token) {
        std::lock_guard lock(token.m_mutex);
        token.m_waiter = nullptr;
    }
};

}  // namespace velt::net::detail
