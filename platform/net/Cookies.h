#pragma once
// The process's one cookie jar. Every Session sends and stores its cookies
// here; these functions let a caller copy cookies in and out, for instance to
// keep an embedded browser's cookie store in step with the jar in both
// directions (after a transfer with Response::cookiesChanged, export; when
// the browser's store changes, import or remove).
//
// Threading: every function may be called from any thread, also while
// transfers run. The jar lives until the process ends and is never written
// to disk.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velt::net {

struct Cookie {
    std::string domain;              // host or domain name, without a leading dot
    bool includeSubdomains = false;  // also sent to hosts under the domain (a Domain= cookie)
    std::string path = "/";
    bool secure = false;       // sent over https only
    bool httpOnly = false;     // hidden from page scripts (kept for the browser's sake)
    std::int64_t expires = 0;  // seconds since 1970-01-01 UTC; 0 = a session cookie, gone with the process
    std::string name;
    std::string value;

    bool operator==(const Cookie&) const = default;
};

// The cookies in the jar that have not expired, in no particular order.
std::vector<Cookie> exportCookies();

// Adds the cookie, or replaces the one with the same domain, path and name.
// A cookie whose expiry lies in the past removes that cookie instead.
// Returns false and changes nothing when the cookie cannot be stored: empty
// domain or name, a name with "=", a domain with characters no host name has,
// or control characters in any field.
bool importCookie(const Cookie& cookie);

// Removes the cookie with this domain (no leading dot), path and name, if any.
void removeCookie(const std::string& domain, const std::string& path, const std::string& name);

// Empties the jar.
void clearCookies();

// Tells of changes that answers made to the jar: the listener is called after
// every transfer of any session whose answers set or deleted cookies
// (Response::cookiesChanged), on the thread that ran the transfer, once the
// jar holds the change. Keep it short (post to a window from it). One
// listener per process; an empty function removes it. Once this returns, the
// listener it replaced is no longer running and is not called again. Changes
// made through the functions above are not reported.
void setCookieListener(std::function<void()> listener);

}  // namespace velt::net
