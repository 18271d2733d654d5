/*
 * Runs blocking HTTP transfers on libcurl and turns each into a Response. get() and post() hand
 * over to Impl::run(), which encodes and checks the address, sets the options on the session's
 * easy handle, drives the multi handle until the transfer ends and translates the result.
 * Meanwhile the static callbacks reach the request and response through Impl::current, fill in
 * headers and body and emit the stages. An exception from the status callback must not cross
 * libcurl's C code, so it is stored, stops the transfer and is rethrown after the clean-up.
 */
#include "platform/net/Session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/net/CancelAccess.h"
#include "platform/net/CurlGlobal.h"

namespace velt::net {
namespace {

// Folds only A to Z, so the result does not depend on the locale and bytes outside ASCII must
// match exactly.
bool asciiEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns a view into the caller's text, which must outlive it. Line ends are cut only at the
// back, which is where header lines carry theirs; the blank line that ends a header block thus
// becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The charset parameter of a Content-Type value, lower case, quotes removed.
std::string charsetOf(std::string_view contentType) {
    // The media type before the first semicolon is skipped and the first charset parameter wins:
    // text/html; Charset="UTF-8" gives utf-8.
    std::size_t semi = contentType.find(';');
    while (semi != std::string_view::npos) {
        std::string_view rest = contentType.substr(semi + 1);
        std::size_t next = rest.find(';');
        std::string_view param = trim(rest.substr(0, next));
        std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && asciiEqual(trim(param.substr(0, eq)), "charset")) {
            std::string_view value = trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return lower(trim(value));
        }
        // next counts from the start of rest, which lies at semi + 1. In "a/b;x=1;charset=y", semi
        // is 3 and next is 3, so the search goes on from the semicolon at 7.
        semi = next == std::string_view::npos ? next : semi + 1 + next;
    }
    return {};
}

// The percent sign is not in the list, so escapes already present survive and encoding an address
// twice gives the same text as encoding it once.
bool unsafeInAddress(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return true;
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return true;
        default:
            return false;
    }
}

// Only absolute http and https addresses are handed to libcurl, which would
// otherwise guess a scheme for "host/path" or open other protocols.
bool isHttpAddress(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool ok = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            ok = (asciiEqual(scheme, "http") || asciiEqual(scheme, "https")) && host[0] != '\0';
        }
        // Reached also when only one part, or neither, could be read; the pointers are then still
        // null, which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return ok;
}

// A redirect to a scheme outside the permitted ones ends as CURLE_UNSUPPORTED_PROTOCOL and so
// shares a kind with malformed addresses. CURLE_WRITE_ERROR falls to Other here, which is why
// run() tests for the byte cap before it asks this function.
ErrorKind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return ErrorKind::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return ErrorKind::CannotOpenAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ErrorKind::CannotResolve;
        case CURLE_COULDNT_CONNECT:
            return ErrorKind::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::Timeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return ErrorKind::Cancelled;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return ErrorKind::Tls;
        default:
            return ErrorKind::Other;
    }
}

// State of the one transfer a session runs; the callbacks reach it through
// the session.
struct Transfer {
    const RequestOptions* request = nullptr;
    Response* response = nullptr;
    bool truncated = false;
    bool socketOpened = false;  // a connection was started since the last request went out
    bool requestSent = false;   // of the current hop
    long hopStatus = 0;
    bool hopHasLocation = false;
    std::exception_ptr callbackError;

    // After the first exception the callback is not called again, so the caller sees no further
    // stages, not even HandleClosing. Nothing thrown by the callback leaves this method.
    void emit(Stage stage) {
        if (!request->onStatus || callbackError) return;
        try {
            request->onStatus(stage);
        } catch (...) {
            callbackError = std::current_exception();
        }
    }
    // True for a stored exception as well as for a cancel; run() tells the two apart afterwards by
    // callbackError.
    bool shouldStop() const { return callbackError || (request->cancel && request->cancel->isCancelled()); }
};

}  // namespace

const char* errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::None:
            return "none";
        case ErrorKind::CannotOpenAddress:
            return "cannot open address";
        case ErrorKind::CannotResolve:
            return "cannot resolve";
        case ErrorKind::CannotConnect:
            return "cannot connect";
        case ErrorKind::Timeout:
            return "timeout";
        case ErrorKind::Cancelled:
            return "cancelled";
        case ErrorKind::CutAtCap:
            return "cut at cap";
        case ErrorKind::Tls:
            return "tls failure";
        case ErrorKind::Other:
            return "other";
    }
    // The switch has no default, so compilers can warn about an enumerator it lacks; this line
    // answers for values outside the enum.
    return "other";
}

std::string canonicalAddress(std::string_view url) {
    // The host is left alone: a blank in it stays, and the address is then
    // refused as it stands.
    std::size_t start = 0;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos && url.find_first_of("/?#") == scheme + 1) {
        start = url.find_first_of("/?#", scheme + 3);
        // Nothing follows the host, so there is nothing to encode.
        if (start == std::string_view::npos) return std::string(url);
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(url.substr(0, start));
    // Each escape adds two bytes, so eight of them fit before the text may have to grow.
    out.reserve(url.size() + 16);
    for (std::size_t i = start; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (unsafeInAddress(c)) {
            // The high four bits come first: a blank, 0x20, becomes %20 and the byte 0xE4 becomes
            // %E4.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A missing field and a field with an empty value look the same to the caller.
std::string Response::header(std::string_view name) const {
    for (const auto& [field, value] : headers)
        if (asciiEqual(field, name)) return value;
    return {};
}

struct Session::Impl {
    SessionOptions options;
    // The easy handle and the multi handle live as long as the session, so
    // that its requests reuse connections. The multi handle is what a cancel
    // token wakes. The callbacks get this Impl, never the transfer, because
    // libcurl may close a kept connection after the transfer has ended.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Transfer* current = nullptr;
    // libcurl keeps the pointer to this buffer, so it belongs to the session rather than to a
    // single run().
    char errorText[CURL_ERROR_SIZE] = {};
    std::string defaultCaFile;  // the library's own trust store, restored when no test file is set
    std::string defaultCaPath;

    explicit Impl(SessionOptions o) : options(std::move(o)) {}
    // Cleaning up the multi handle closes the connections it kept, which calls onCloseSocket with
    // this Impl. The members are still alive at that point, and current is null, so no stage is
    // emitted.
    ~Impl() {
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
    }

    bool ensureHandles();
    Response run(const std::string& url, const RequestOptions& request, const std::string_view* postBody,
                 const std::string& contentType);

    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int onPrereq(void* self, char*, char*, int, int);
    static int onDebug(CURL*, curl_infotype type, char*, size_t, void* self);
    static curl_socket_t onOpenSocket(void* self, curlsocktype, struct curl_sockaddr* address);
    static int onCloseSocket(void* self, curl_socket_t socket);
};

// Runs at the start of each request and does its work only until both handles exist. After a
// failure the next request tries again, keeping an easy handle that was already made.
bool Session::Impl::ensureHandles() {
    if (easy && multi) return true;
    CURLSH* share = detail::sharedState();
    if (!share) return false;
    if (!easy) {
        easy = curl_easy_init();
        if (!easy) return false;
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, reading no file
        char* text = nullptr;
        // Must be read before run() first sets CURLOPT_CAINFO and CURLOPT_CAPATH, which would hide
        // the library's defaults. The text belongs to libcurl, hence the copy.
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &text) == CURLE_OK && text) defaultCaFile = text;
        text = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &text) == CURLE_OK && text) defaultCaPath = text;
    }
    if (!multi) multi = curl_multi_init();
    return multi != nullptr;
}

size_t Session::Impl::onWrite(char* data, size_t size, size_t count, void* self) {
    Transfer* t = static_cast<Impl*>(self)->current;
    size_t bytes = size * count;
    if (!t) return bytes;
    std::string& body = t->response->body;
    // The min keeps the unsigned subtraction from wrapping. With maxBytes 10 and 8 bytes held,
    // room is 2: a chunk of 5 adds 2 bytes and sets truncated, while a chunk of 2 fills the body
    // exactly and counts as complete.
    std::size_t room = t->request->maxBytes - std::min(body.size(), t->request->maxBytes);
    if (bytes <= room) {
        body.append(data, bytes);
        return bytes;
    }
    body.append(data, room);
    t->truncated = true;
    return 0;  // stops the transfer with a write error
}

// libcurl calls this once for each complete header line, status lines and the closing blank line
// included. The data is not NUL-terminated, so it is handled as a view with a length.
size_t Session::Impl::onHeader(char* data, size_t size, size_t count, void* self) {
    Transfer* t = static_cast<Impl*>(self)->current;
    size_t bytes = size * count;
    if (!t) return bytes;
    std::string_view line(data, bytes);
    Response& r = *t->response;
    if (line.starts_with("HTTP/")) {
        // A new answer: interim (1xx), a redirect or the final one. Only the
        // last answer's fields and body are kept.
        t->hopStatus = 0;
        t->hopHasLocation = false;
        std::size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            // "HTTP/1.1 302 Found" gives 3, 30, 302 and stops at the blank.
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                t->hopStatus = t->hopStatus * 10 + (line[i] - '0');
        }
        // cookiesChanged is not reset with the rest: a cookie set by a redirect counts for the
        // whole transfer.
        r.headers.clear();
        r.body.clear();
        r.opened = false;
        return bytes;
    }
    std::string_view field = trim(line);
    if (field.empty()) {
        // An interim answer such as 100 emits no stage and does not mark the response as opened.
        if (t->hopStatus >= 100 && t->hopStatus < 200) return bytes;
        t->emit(Stage::ResponseReceived);
        // Only a 3xx with a Location field leads to another hop. A 304, or a 300 without Location,
        // is itself the final answer and takes the other branch.
        if (t->hopStatus >= 300 && t->hopStatus < 400 && t->hopStatus != 304 && t->hopHasLocation) {
            t->emit(Stage::Redirect);
            t->emit(Stage::Resolving);
            t->requestSent = false;
        } else {
            r.opened = true;
        }
        return bytes;
    }
    std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return bytes;
    std::string_view name = trim(field.substr(0, colon));
    std::string_view value = trim(field.substr(colon + 1));
    if (asciiEqual(name, "location")) t->hopHasLocation = true;
    if (asciiEqual(name, "set-cookie")) r.cookiesChanged = true;
    // Repeated fields stay separate entries, so two Set-Cookie lines can both be read from the
    // list.
    r.headers.emplace_back(std::string(name), std::string(value));
    return bytes;
}

// A result other than 0 makes libcurl give up with CURLE_ABORTED_BY_CALLBACK. This catches a stop
// inside curl_multi_perform, before the loop in run() gets to look.
int Session::Impl::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer* t = static_cast<Impl*>(self)->current;
    return t && t->shouldStop() ? 1 : 0;
}

// libcurl calls this when the connection is ready and the request is about to go out, for each hop
// and on reused connections too.
int Session::Impl::onPrereq(void* self, char*, char*, int, int) {
    Transfer* t = static_cast<Impl*>(self)->current;
    if (!t) return CURL_PREREQFUNC_OK;
    // socketOpened is false on a reused connection, so Connected is skipped there. When several
    // addresses were tried, it is still reported once.
    if (t->socketOpened) {
        t->socketOpened = false;
        t->emit(Stage::Connected);
    }
    t->requestSent = false;
    t->emit(Stage::SendingRequest);
    // Asked after the stages above, since the callback may have thrown or set the cancel token in
    // them; the request is then not sent.
    return t->shouldStop() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

int Session::Impl::onDebug(CURL*, curl_infotype type, char*, size_t, void* self) {
    Transfer* t = static_cast<Impl*>(self)->current;
    // The request's header lines have gone out; a request body, if any,
    // follows at once, so this is where the wait for the answer begins.
    if (t && type == CURLINFO_HEADER_OUT && !t->requestSent) {
        // Header data may be reported more than once for a hop; the flag lets these two stages
        // through once, until onPrereq or a redirect clears it.
        t->requestSent = true;
        t->emit(Stage::RequestSent);
        t->emit(Stage::ReceivingResponse);
    }
    return 0;
}

// Called for each address libcurl tries, after the name was resolved, so Resolved and Connecting
// can repeat within one hop. If the callback throws, the socket is still made and the transfer is
// stopped later.
curl_socket_t Session::Impl::onOpenSocket(void* self, curlsocktype, struct curl_sockaddr* address) {
    Transfer* t = static_cast<Impl*>(self)->current;
    if (t) {
        t->emit(Stage::Resolved);
        t->emit(Stage::Connecting);
        t->socketOpened = true;
    }
    // Close-on-exec, so that programs the caller starts do not inherit it.
    int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

// With this callback installed, libcurl leaves the closing to it, so the socket is closed even
// when no transfer is current, as for a kept connection that ends between requests.
int Session::Impl::onCloseSocket(void* self, curl_socket_t socket) {
    Transfer* t = static_cast<Impl*>(self)->current;
    if (t) t->emit(Stage::ClosingConnection);
    int rc = ::close(socket);
    if (t) t->emit(Stage::ConnectionClosed);
    return rc;
}

Response Session::Impl::run(const std::string& requestedUrl, const RequestOptions& request,
                            const std::string_view* postBody, const std::string& contentType) {
    Response response;
    Transfer transfer;
    transfer.request = &request;
    transfer.response = &response;

    // Serves the exits before anything is set on the handle. HandleClosing is emitted here too, so
    // a caller that waits for it as the last stage is not left hanging.
    auto fail = [&](ErrorKind kind, std::string message) {
        response.error = {kind, std::move(message)};
        transfer.emit(Stage::HandleClosing);
        if (transfer.callbackError) std::rethrow_exception(transfer.callbackError);
        return response;
    };

    if (!ensureHandles()) return fail(ErrorKind::Other, "the network library could not be initialised");
    const std::string address = canonicalAddress(requestedUrl);
    if (!isHttpAddress(address))
        return fail(ErrorKind::CannotOpenAddress, "cannot open the address: only http and https addresses are fetched");
    if (request.cancel && request.cancel->isCancelled()) return fail(ErrorKind::Cancelled, "the request was cancelled");

    curl_slist* headers = nullptr;
    CURL* h = easy;
    errorText[0] = '\0';
    // The handle is reused, so each request sets every option it depends on. libcurl copies the
    // texts given to it, except the body passed as CURLOPT_POSTFIELDS.
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    // With 0 a POST turns into a GET on 301, 302 and 303; on 307 and 308 it is repeated with its
    // body.
    curl_easy_setopt(h, CURLOPT_POSTREDIR, 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
    // A connect time-out of 0 selects libcurl's own default of 300 seconds, whereas a total
    // time-out of 0 means no limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // Keeps libcurl from using signals for time-outs, which would not work with transfers on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Chosen anew for each request, because the path can change between two of them. Both branches
    // set both options, so nothing from the previous choice stays on the handle.
    std::string caFile = detail::trustedCaFile();
    if (caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, defaultCaFile.empty() ? nullptr : defaultCaFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, defaultCaPath.empty() ? nullptr : defaultCaPath.c_str());
    } else {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // Without this a proxy's answer to CONNECT would reach onHeader and be taken for an answer of
    // the server.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    // Progress reporting is off by default in libcurl, and onProgress would then not be called.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Impl::onPrereq);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Impl::onOpenSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Impl::onCloseSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    // The debug stream is the one place libcurl tells when the request went
    // out; it is only switched on when someone listens.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, request.onStatus ? 1L : 0L);
    if (postBody) {
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
        // A name without a value removes the header. libcurl could otherwise announce a larger
        // body with "Expect: 100-continue" and wait for the server before sending it.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit length lets the body hold NUL bytes; libcurl would otherwise measure it as
        // a C string.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        // Never a null pointer: libcurl would then read the body from stdin.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, postBody->empty() ? "" : postBody->data());
    } else {
        // Also undoes the POST setting that an earlier request may have left on the handle.
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    // From here on the callbacks act on this transfer. It is a local object, so current must be
    // cleared before this method ends.
    current = &transfer;
    transfer.emit(Stage::Resolving);

    CURLcode code = CURLE_OK;
    bool cancelled = false;
    // attach comes before the transfer starts, so that a cancel can wake the poll below. If it
    // refuses, the request counts as cancelled and nothing is sent.
    bool waking = request.cancel && detail::CancelAccess::attach(*request.cancel, multi);
    if (request.cancel && !waking) {
        cancelled = true;
    } else if (curl_multi_add_handle(multi, h) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
    } else {
        int running = 1;
        for (;;) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0) {
                int queued = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) code = msg->data.result;
                break;
            }
            // The poll below waits a second at most, so a stop is noticed here even without a
            // wake-up. A stored exception sets cancelled too; the choice of error further down
            // separates the cases.
            if (transfer.shouldStop()) {
                cancelled = true;
                break;
            }
            // Waits for the network, a time-out of libcurl's, or a wake-up by
            // the cancel token.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Removing an unfinished transfer closes its connection; the close
        // stages still reach the caller.
        curl_multi_remove_handle(multi, h);
    }
    if (waking) detail::CancelAccess::detach(*request.cancel);
    // libcurl does not copy the header list or the body. The list may be freed only now that the
    // transfer is off the multi handle, and both pointers are cleared so that the next request
    // cannot meet them.
    curl_slist_free_all(headers);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);

    // These values are read after failures as well: status stays 0 if no answer came, and the
    // address reached is still reported.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    long redirects = 0;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
    response.redirects = static_cast<int>(redirects);
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) response.url = effective;
    response.contentType = response.header("Content-Type");
    response.charset = charsetOf(response.contentType);

    // The order matters: a cancel outranks the result code, and the cap is tested before the
    // general case, where its write error would become Other. With a stored exception the error
    // set here is never seen, as the rethrow below replaces the return.
    if (cancelled && !transfer.callbackError) {
        response.error = {ErrorKind::Cancelled, "the request was cancelled"};
    } else if (code == CURLE_WRITE_ERROR && transfer.truncated) {
        response.error = {ErrorKind::CutAtCap,
                          "the answer was cut after " + std::to_string(request.maxBytes) + " bytes"};
    } else if (code != CURLE_OK || transfer.callbackError) {
        ErrorKind kind = kindOf(code);
        // libcurl reports the same code for every abort by a callback; it counts as Cancelled only
        // if the token is really set.
        if (kind == ErrorKind::Cancelled && !(request.cancel && request.cancel->isCancelled())) kind = ErrorKind::Other;
        std::string message = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
        response.error = {kind, std::move(message)};
    }
    if (response.hasPage()) transfer.emit(Stage::RequestComplete);
    transfer.emit(Stage::HandleClosing);
    // Cleared after the last stage and before the rethrow, so that a connection closed later does
    // not reach the dead transfer.
    current = nullptr;
    if (transfer.callbackError) std::rethrow_exception(transfer.callbackError);
    return response;
}

// A null share is not reported here; ensureHandles() asks again and the request then returns an
// error.
Session::Session(SessionOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {
    detail::sharedState();  // the library's global set-up, on the thread that makes the first session
}
Session::~Session() = default;
// The moved-from session has no Impl left and may only be destroyed or assigned to.
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

const SessionOptions& Session::options() const {
    return m_impl->options;
}

// The listener runs after run() has finished, also when the transfer failed after a cookie had
// arrived. If the status callback threw, run() does not return and the listener is not called.
Response Session::get(const std::string& url, const RequestOptions& request) {
    Response r = m_impl->run(url, request, nullptr, {});
    if (r.cookiesChanged) detail::notifyCookieListener();
    return r;
}

Response Session::post(const std::string& url, std::string_view body, const RequestOptions& request,
                       const std::string& contentType) {
    // run() recognises a POST by the pointer, not by the size, so an empty body is still posted.
    // The caller's bytes must stay valid until this returns.
    Response r = m_impl->run(url, request, &body, contentType);
    if (r.cookiesChanged) detail::notifyCookieListener();
    return r;
}

}  // namespace velt::net
