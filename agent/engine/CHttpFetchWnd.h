#pragma once
// Fetching one page over HTTP at a time, with a watchdog and a cancel, and
// turning a page into plain text for the plug-ins.

#include "agent/engine/CFetchSession.h"
#include "agent/engine/FetchWatchdog.h"
#include "platform/net/CancelToken.h"
#include "platform/text/Encoding.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::net {
class Session;
}

namespace velt::agent {

class IFetchStatusWnd;

// A fetch window fetches one address at a time and returns the page as UTF-8
// text, or one of the failure texts below, which callers compare with. Each
// search engine owns two (result lists, detail pages), so that the two kinds
// of fetch can be cancelled apart.
//
// Threading: FetchUrl blocks the thread that calls it; one fetch at a time
// per window. Cancel, SetStatusWnd and the watchdog may act from any thread
// while a fetch runs: they only ask the fetch to end (its cancel token) or
// change where its status goes; the fetching thread alone ends and frees the
// transfer. CleanPage only reads the pair table, so any thread may call it;
// Create and ReloadTransTags write it and run at start, before any fetch.
class CHttpFetchWnd {
public:
    // Failure texts of FetchUrl.
    static constexpr const char* kError = "error";        // cannot open (session fetch), or failed
    static constexpr const char* kNotFound = "NotFound";  // direct fetch: the address could not be opened
    static constexpr const char* kTimeout = "timeout";    // timed out, or ended by the watchdog
    static constexpr const char* kCanceled = "canceled";  // ended by Cancel
    // The empty text: a page without content.

    // At most this many bytes of a page are read; the rest is dropped.
    static constexpr std::size_t kMaxPageBytes = 1024000;

    // Settings under the program key of the registry stand-in, read by Create.
    static constexpr const char* kWatchdogSetting = "FetchWatchdogMs";              // default 120000
    static constexpr const char* kConnectTimeoutSetting = "FetchConnectTimeoutMs";  // default 60000
    static constexpr std::chrono::milliseconds kDefaultWatchdog{120000};
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{60000};

    // The pairs file, in the working folder.
    static constexpr const char* kTransTagsFile = "trans_tags.cfg";

    explicit CHttpFetchWnd(IFetchStatusWnd* pStatusWnd = nullptr);
    ~CHttpFetchWnd();
    CHttpFetchWnd(const CHttpFetchWnd&) = delete;
    CHttpFetchWnd& operator=(const CHttpFetchWnd&) = delete;

    // The window's creation at the agent's start (after the working folder
    // holds its files): reads the watchdog and connect time-out settings and
    // the pairs of trans_tags.cfg. Until then the defaults apply and there
    // are no pairs.
    void Create();

    // Empties the pair table and reads trans_tags.cfg again.
    void ReloadTransTags();

    // Fetches `url` and returns the page decoded to UTF-8 (by the charset the
    // response or the page declares, else as `fallback`), cut at its first
    // NUL byte; at most kMaxPageBytes bytes are read. An answer with an HTTP
    // error status (400 or above) is a failed fetch: "error" in both modes.
    // With a `session` (the caller's own, logged in; only
    // whether one is given matters) it is a direct fetch, otherwise a session
    // fetch that reports its stages to the status window. Failures:
    // - direct fetch: "NotFound" when the address could not be opened, for
    //   whatever reason (not http or https, unreachable, cancelled, watchdog);
    // - session fetch, while opening: "timeout" on a connect time-out or after
    //   the watchdog, "canceled" after Cancel, "error" otherwise (not http or
    //   https, unreachable, TLS refused);
    // - both, while reading: "timeout" after the watchdog, "canceled" after
    //   Cancel, "error" otherwise;
    // - both: "error" for an answer whose status is 400 or above;
    // - the empty text for a page without content.
    // Only http and https addresses are fetched; TLS is always verified.
    std::string FetchUrl(const std::string& url, net::Session* session,
                         text::Encoding fallback = text::Encoding::Cp949);

    // Ends the running fetch, if any ("canceled"); safe when none runs.
    void Cancel();

    // The window that receives the status codes of session fetches, also of
    // the one running now; null for none. User-interface thread only.
    void SetStatusWnd(IFetchStatusWnd* pStatusWnd);

    // Whether the watchdog ended the last fetch (kept until the next fetch).
    bool IsTimedOut() const { return m_bTimedOut.load(); }

    // The plain text of a page: line ends and runs of four "&#160;" removed,
    // the pairs applied in file order (ASCII case ignored), then every
    // comment and every tag removed, each with all equal occurrences.
    std::string CleanPage(std::string_view page) const;

    // The text with its backslash escapes replaced: "\n" by a line feed, "\r"
    // by a carriage return, "\t" by a tab, any other pair by nothing.
    static std::string Unescape(std::string_view text);

    int GetTagCount() const { return static_cast<int>(m_astrTagFrom.size()); }
    const std::vector<std::string>& GetTagsFrom() const { return m_astrTagFrom; }
    const std::vector<std::string>& GetTagsTo() const { return m_astrTagTo; }

private:
    void LoadTransTags();
    void OnWatchdog();

    // The pairs as read (lower-cased, escapes not yet replaced).
    std::vector<std::string> m_astrTagFrom;
    std::vector<std::string> m_astrTagTo;
    // Session of the last session fetch; the fetching thread alone uses it.
    std::unique_ptr<CFetchSession> m_pSession;
    std::shared_ptr<CFetchSession::StatusTarget> m_statusTarget;
    std::atomic<bool> m_bTimedOut{false};
    net::CancelToken m_cancel;
    std::chrono::milliseconds m_watchdogLimit = kDefaultWatchdog;
    std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;
    FetchWatchdog m_watchdog;
};

// Replaces every occurrence of `search` in `text` by `replacement`, ASCII
// letters compared without regard to case; an empty search text replaces
// nothing. Returns the number of replacements.
int ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

// A fetch setting in milliseconds (kWatchdogSetting, kConnectTimeoutSetting):
// the fallback when the setting is unset, zero or cannot be read. For the
// fetches made outside a fetch window (the patent browser's page, the paid
// site's browser).
std::chrono::milliseconds FetchSettingMs(const char* name, std::chrono::milliseconds fallback);

}  // namespace velt::agent
