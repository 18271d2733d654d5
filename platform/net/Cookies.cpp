#include "platform/net/Cookies.h"

#include <ctime>
#include <mutex>
#include <string_view>

#include "platform/net/CurlGlobal.h"

namespace velt::net {
namespace {

// A handle on the shared jar, only for reading and writing cookies.
class JarHandle {
public:
    JarHandle() {
        CURLSH* share = detail::sharedState();
        if (!share) return;
        m_easy = curl_easy_init();
        if (m_easy) curl_easy_setopt(m_easy, CURLOPT_SHARE, share);
    }
    ~JarHandle() {
        if (m_easy) curl_easy_cleanup(m_easy);
    }
    JarHandle(const JarHandle&) = delete;
    JarHandle& operator=(const JarHandle&) = delete;

    // Hands libcurl one instruction: a cookie line in the jar's own
    // tab-separated format, or a command such as "ALL".
    void apply(const std::string& line) {
        if (m_easy) curl_easy_setopt(m_easy, CURLOPT_COOKIELIST, line.c_str());
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        curl_slist* list = nullptr;
        if (!m_easy || curl_easy_getinfo(m_easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
        for (curl_slist* item = list; item; item = item->next) out.emplace_back(item->data);
        curl_slist_free_all(list);
        return out;
    }

private:
    CURL* m_easy = nullptr;
};

bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

bool isHostText(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || c == ':' || c == '[' || c == ']' || c >= 0x80;
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::string lineOf(const Cookie& c, std::int64_t expires) {
    std::string line;
    if (c.httpOnly) line += "#HttpOnly_";
    if (c.includeSubdomains) line += '.';
    line += c.domain;
    line += c.includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path.empty() ? std::string("/") : c.path;
    line += c.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(expires);
    line += '\t';
    line += c.name;
    line += '\t';
    line += c.value;
    return line;
}

}  // namespace

std::vector<Cookie> exportCookies() {
    std::vector<Cookie> out;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    JarHandle jar;
    for (const std::string& text : jar.lines()) {
        std::string_view line = text;
        Cookie c;
        constexpr std::string_view kHttpOnly = "#HttpOnly_";
        if (line.starts_with(kHttpOnly)) {
            c.httpOnly = true;
            line.remove_prefix(kHttpOnly.size());
        }
        auto f = splitTabs(line);
        if (f.size() < 7) continue;
        std::string_view domain = f[0];
        if (domain.starts_with('.')) domain.remove_prefix(1);
        c.domain = std::string(domain);
        c.includeSubdomains = f[1] == "TRUE";
        c.path = std::string(f[2]);
        c.secure = f[3] == "TRUE";
        c.expires = 0;
        for (char ch : f[4]) {
            if (ch < '0' || ch > '9') break;
            c.expires = c.expires * 10 + (ch - '0');
        }
        c.name = std::string(f[5]);
        c.value = std::string(f[6]);
        // Expired cookies stay in libcurl's list until its next clean-up;
        // they are no longer sent, so they are not handed out either.
        if (c.expires != 0 && c.expires <= now) continue;
        out.push_back(std::move(c));
    }
    return out;
}

bool importCookie(const Cookie& cookie) {
    if (!isHostText(cookie.domain) || cookie.domain.starts_with('.')) return false;
    if (cookie.name.empty() || cookie.name.find('=') != std::string::npos || cookie.name.starts_with('#')) return false;
    if (hasControl(cookie.name) || hasControl(cookie.value) || hasControl(cookie.path)) return false;
    if (cookie.expires < 0) return false;
    JarHandle jar;
    jar.apply(lineOf(cookie, cookie.expires));
    return true;
}

void removeCookie(const std::string& domain, const std::string& path, const std::string& name) {
    // The jar has no removal of single cookies: an expired copy replaces the
    // cookie and is no longer sent or exported. Both forms of the domain are
    // overwritten, since the caller may not know which one was stored.
    Cookie gone;
    gone.domain = domain;
    gone.path = path;
    gone.name = name;
    if (!isHostText(domain) || name.empty() || hasControl(name) || hasControl(path)) return;
    JarHandle jar;
    for (bool sub : {false, true}) {
        gone.includeSubdomains = sub;
        jar.apply(lineOf(gone, 1));
    }
}

void clearCookies() {
    JarHandle jar;
    jar.apply("ALL");
}

namespace {

struct Listener {
    std::mutex mutex;
    std::function<void()> call;
};

Listener& listener() {
    static Listener* one = new Listener;  // never destroyed: transfers may end during exit
    return *one;
}

}  // namespace

void setCookieListener(std::function<void()> call) {
    Listener& l = listener();
    std::lock_guard lock(l.mutex);
    l.call = std::move(call);
}

void detail::notifyCookieListener() {
    Listener& l = listener();
    std::lock_guard lock(l.mutex);
    if (l.call) l.call();
}

}  // namespace velt::net
