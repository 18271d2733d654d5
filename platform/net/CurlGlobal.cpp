/*
 * Sets up libcurl once per process, builds the share handle that lets sessions on different
 * threads use one cookie jar, and keeps the replaceable certificate path that each request reads
 * under its own mutex.
 */
#include "platform/net/CurlGlobal.h"

#include <mutex>

#include "platform/net/Testing.h"

namespace velt::net::detail {
namespace {

std::mutex g_lockFor[CURL_LOCK_DATA_LAST];

// The access kind is ignored, so two readers of the same data exclude each other too.
void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    g_lockFor[data].lock();
}
void unlockShare(CURL*, curl_lock_data data, void*) {
    g_lockFor[data].unlock();
}

std::mutex g_caMutex;
std::string g_caFile;

}  // namespace

CURLSH* sharedState() {
    static CURLSH* const share = [] {
        // curl_global_init is not thread-safe on every libcurl build; the
        // static's guarded initialisation makes it happen exactly once.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return static_cast<CURLSH*>(nullptr);
        CURLSH* sh = curl_share_init();
        // A failure is kept as well: the static stays null and later calls return null again.
        if (!sh) return sh;
        curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return sh;
    }();
    return share;
}

std::string trustedCaFile() {
    std::lock_guard lock(g_caMutex);
    return g_caFile;
}

}  // namespace velt::net::detail

namespace velt::net::testing {

void setTrustedCaFile(const std::string& pemFile) {
    std::lock_guard lock(velt::net::detail::g_caMutex);
    velt::net::detail::g_caFile = pemFile;
}

}  // namespace velt::net::testing
