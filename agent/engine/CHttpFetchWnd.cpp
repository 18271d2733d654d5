/*
 * Fetches one page at a time and returns either its decoded text or a fixed failure text. FetchUrl
 * arms the watchdog, runs the transfer on the calling thread and sorts the result by how far it
 * got: not opened, opened without a page, error status, page. The watchdog and Cancel end a
 * transfer through the same cancel token; m_bTimedOut tells the two apart. Status codes travel
 * through a target shared with the session, whose window pointer can be changed during a fetch.
 */
#include "agent/engine/CHttpFetchWnd.h"

#include "agent/engine/PageDecoding.h"
#include "platform/net/Session.h"
#include "platform/win/Registry.h"

#include <exception>

namespace velt::agent {

namespace {

// Stops the watchdog on every way out of a fetch.
class WatchdogArm {
public:
    WatchdogArm(FetchWatchdog& watchdog, std::chrono::milliseconds limit) : m_watchdog(watchdog) {
        m_watchdog.Arm(limit);
    }
    ~WatchdogArm() { m_watchdog.Disarm(); }
    WatchdogArm(const WatchdogArm&) = delete;
    WatchdogArm& operator=(const WatchdogArm&) = delete;

private:
    FetchWatchdog& m_watchdog;
};

std::chrono::milliseconds SettingMs(const char* name, std::chrono::milliseconds fallback) {
    const std::uint32_t value =
        velt::win::regGetDword(velt::win::kVeltRegistryKey, name, static_cast<std::uint32_t>(fallback.count()));
    return value == 0 ? fallback : std::chrono::milliseconds(value);
}

}  // namespace

std::chrono::milliseconds FetchSettingMs(const char* name, std::chrono::milliseconds fallback) {
    try {
        return SettingMs(name, fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

CHttpFetchWnd::CHttpFetchWnd(IFetchStatusWnd* pStatusWnd)
    : m_statusTarget(std::make_shared<CFetchSession::StatusTarget>()), m_watchdog([this] { OnWatchdog(); }) {
    m_statusTarget->m_pStatusWnd.store(pStatusWnd);
}

CHttpFetchWnd::~CHttpFetchWnd() {
    m_statusTarget->m_pStatusWnd.store(nullptr);
}

void CHttpFetchWnd::Create() {
    try {
        // If this read throws, the connect time-out is not read either and both defaults stay.
        m_watchdogLimit = SettingMs(kWatchdogSetting, kDefaultWatchdog);
        m_connectTimeout = SettingMs(kConnectTimeoutSetting, kDefaultConnectTimeout);
    } catch (const std::exception&) {
        // No working folder: the defaults stay.
    }
    ReloadTransTags();
}

void CHttpFetchWnd::OnWatchdog() {
    // Set before the cancel: the fetching thread wakes with a cancelled transfer and must already
    // find the flag, or it would answer "canceled" instead of "timeout".
    m_bTimedOut.store(true);
    Cancel();
}

void CHttpFetchWnd::Cancel() {
    m_cancel.cancel();
}

void CHttpFetchWnd::SetStatusWnd(IFetchStatusWnd* pStatusWnd) {
    m_statusTarget->m_pStatusWnd.store(pStatusWnd);
}

std::string CHttpFetchWnd::FetchUrl(const std::string& url, net::Session* session, text::Encoding fallback) {
    // Flag and token are cleared before the watchdog is armed, so that its signal cannot be wiped
    // at the start; a Cancel made before the reset does not touch the new fetch.
    m_bTimedOut.store(false);
    m_cancel.reset();
    WatchdogArm watchdog(m_watchdog, m_watchdogLimit);

    net::RequestOptions request;
    request.maxBytes = kMaxPageBytes;
    request.cancel = &m_cancel;

    net::SessionOptions options;
    options.connectTimeout = m_connectTimeout;
    net::Response response;
    const bool direct = session != nullptr;
    if (direct) {
        // A connection of its own; the caller's log-in lives in the process's
        // one cookie jar, which every session shares.
        options.userAgent = "VELT";
        net::Session own(options);
        response = own.get(url, request);
        if (!response.opened) return kNotFound;
    } else {
        options.userAgent = "VELTNOLK";
        // The status callback below keeps a bare pointer to this session; it stays valid because
        // the member is replaced only by the next session fetch.
        m_pSession = std::make_unique<CFetchSession>(m_statusTarget, options);
        CFetchSession* fetchSession = m_pSession.get();
        request.onStatus = [fetchSession](net::Stage stage) {
            fetchSession->OnStatusCallback(static_cast<int>(stage));
        };
        response = fetchSession->GetSession().get(url, request);
        if (!response.opened) {
            if (response.error.kind == net::ErrorKind::Timeout || m_bTimedOut.load()) return kTimeout;
            if (response.error.kind == net::ErrorKind::Cancelled) return kCanceled;
            return kError;
        }
    }

    if (!response.hasPage()) {
        // Time-out is tested first, since a transfer ended by the watchdog may report itself as
        // cancelled.
        if (m_bTimedOut.load() || response.error.kind == net::ErrorKind::Timeout) return kTimeout;
        if (response.error.kind == net::ErrorKind::Cancelled) return kCanceled;
        return kError;
    }
    // The site answered with an error (a missing page, a busy server): its
    // page is no result list and no patent, whatever a parser would cut
    // from it.
    if (response.status >= 400) return kError;
    return DecodePage(response.body, response.charset, fallback);
}

}  // namespace velt::agent
