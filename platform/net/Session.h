#pragma once
// HTTP and HTTPS requests for worker threads: GET and POST through sessions
// that share one cookie jar per process (Cookies.h), follow redirects, keep
// to time-outs and byte caps, report the stages of a transfer and stop when
// a cancel token is set.
//
// Rules every request follows:
// - The address is sent canonical (canonicalAddress): a blank or another
//   character that may not stand in an address is percent-encoded first.
// - Only http and https addresses are opened, also along redirects (which
//   may switch between the two); anything else ends as CannotOpenAddress
//   before any connection is made.
// - TLS certificates and host names are always verified.
// - Proxies come from the environment (http_proxy, https_proxy, all_proxy,
//   no_proxy).
// - An HTTP error status is no failure: its page and status come back.
// - Compressed answers are accepted; bodies and caps count decoded bytes.
// - A session keeps its connections open for its next requests.
//
// Threading: a Session belongs to one thread at a time; several threads each
// with their own sessions may run transfers at once. get() and post() block
// the calling thread until the transfer ends, so call them on a worker
// thread; they run no event loop. Another thread ends a transfer early only
// through the CancelToken given in RequestOptions.
//
// Errors are returned in Response::error, never thrown. The only exception
// that leaves get() or post() is one thrown by the caller's own status
// callback: it ends the transfer, which is freed, and is then rethrown.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/CancelToken.h"

namespace velt::net {

enum class ErrorKind {
    None,
    CannotOpenAddress,  // not an http or https address, malformed, or redirected to another scheme
    CannotResolve,      // the host (or the proxy) name is unknown
    CannotConnect,      // nobody accepts connections there
    Timeout,            // the connect or the whole-transfer time-out passed
    Cancelled,          // the request's cancel token was set
    CutAtCap,           // more bytes came than RequestOptions::maxBytes; the first maxBytes are in the body
    Tls,                // the TLS handshake failed or the certificate was not trusted
    Other,              // anything else (too many redirects, a connection lost mid-transfer, ...)
};

// Readable English name of a kind ("timeout", "cancelled", ...), for logs and tests.
const char* errorKindName(ErrorKind kind);

// The address as it goes out: in everything after the host (path, query,
// fragment), every byte that may not stand in an address is percent-encoded
// (blanks, control characters such as line breaks, bytes of 0x7F and above,
// and " < > \ ^ ` { | }); what is encoded already, "%" included, is left
// as it is, and so are the scheme and the host. Addresses are built by
// filling texts into templates, and a text that holds a blank ("123 456")
// would otherwise be refused as malformed. get() and post() send every
// address this way.
std::string canonicalAddress(std::string_view url);

struct Error {
    ErrorKind kind = ErrorKind::None;
    // What happened, in English, for logs. It never holds the address's path
    // or query, which may carry a password.
    std::string message;
};

// Stages of a transfer, in the order they usually come. Numbered like the
// internet-status codes that the programs' status lines show.
enum class Stage : int {
    Resolving = 10,          // a hop to an address starts; no Resolved/Connecting follows on a reused connection
    Resolved = 11,           // the host name is resolved
    Connecting = 20,         // a connection is being made
    Connected = 21,          // the connection (and its TLS handshake) stands
    SendingRequest = 30,     // the request is being sent
    RequestSent = 31,        // the request has gone out
    ReceivingResponse = 40,  // waiting for and reading the server's answer
    ResponseReceived = 41,   // the status line and headers of an answer arrived
    ClosingConnection = 50,  // a connection is being closed (server's "Connection: close", cancel, error)
    ConnectionClosed = 51,   // it is closed
    HandleClosing = 70,      // the transfer ends and is freed (always the last stage)
    RequestComplete = 100,   // the whole answer was read (also a capped one); comes before HandleClosing
    Redirect = 110,          // the answer redirects; the next hop follows
};

// Called on the thread that runs the transfer, synchronously, for each stage.
// Keep it short; post to a window from here rather than waiting for one.
using StatusCallback = std::function<void(Stage)>;

// Fixed for all requests of a session.
struct SessionOptions {
    std::string userAgent = "VELT";
    std::chrono::milliseconds connectTimeout{60000};  // to establish a connection, per hop
    std::chrono::milliseconds totalTimeout{0};        // for the whole transfer, redirects included; 0 = none
    int maxRedirects = 20;
};

inline constexpr std::size_t kDefaultMaxBytes = 64u * 1024u * 1024u;

struct RequestOptions {
    // Reading stops once more than this many body bytes arrive: the first
    // maxBytes are kept and the error is CutAtCap. A body of exactly maxBytes
    // is complete. The default keeps outside servers from filling memory.
    std::size_t maxBytes = kDefaultMaxBytes;
    CancelToken* cancel = nullptr;  // not owned; may be null
    StatusCallback onStatus;        // may be empty
};

struct Response {
    Error error;
    long status = 0;          // status of the last answer received; 0 when none came
    bool opened = false;      // the final answer's status line and headers arrived (not just a redirect's)
    std::string body;         // body bytes of the final answer, byte for byte (NUL bytes included);
                              // what arrived before a failure during the body; error pages too
    std::string url;          // last address of the transfer, after redirects (on a refused redirect, its target)
    int redirects = 0;        // redirects followed
    std::string contentType;  // the final answer's Content-Type, as sent; empty when none
    std::string charset;      // its charset parameter, lower case, unquoted; empty when none
    std::vector<std::pair<std::string, std::string>> headers;  // the final answer's header fields, in order
    bool cookiesChanged = false;                               // some answer of the transfer set or deleted cookies

    bool ok() const { return error.kind == ErrorKind::None; }
    // A page to read: complete, or cut at the cap.
    bool hasPage() const { return ok() || error.kind == ErrorKind::CutAtCap; }
    // Value of the first header field of that name (ASCII case ignored), or empty.
    std::string header(std::string_view name) const;
};

class Session {
public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SessionOptions& options() const;

    Response get(const std::string& url, const RequestOptions& request = {});
    // Sends `body` as is with the given content type. A redirect of 301, 302
    // or 303 continues as a GET, as browsers do.
    Response post(const std::string& url, std::string_view body, const RequestOptions& request = {},
                  const std::string& contentType = "application/x-www-form-urlencoded");

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace velt::net
