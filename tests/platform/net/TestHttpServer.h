#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS, with a
// throwaway certificate made at run time. One thread accepts; each
// connection gets its own thread, which reads one request, records it and
// hands it to the test's handler; the answer always closes the connection.
// Linking it also clears the proxy variables of the environment and ignores
// SIGPIPE, so that requests to 127.0.0.1 go straight to the server.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velt::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: "/path?query", or an absolute address through a proxy
    HeaderList headers;
    std::string body;

    // First field of that name (ASCII case ignored), or empty.
    std::string header(std::string_view name) const;
};

// A certificate for 127.0.0.1 (also its subject alternative name) with its
// key, signed by itself, valid for a day.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
    std::string certificateFile;  // the certificate written to a file in the temporary folder, removed with it

    TlsIdentity() = default;
    TlsIdentity(TlsIdentity&& other) noexcept;
    TlsIdentity& operator=(TlsIdentity&&) = delete;
    TlsIdentity(const TlsIdentity&) = delete;
    ~TlsIdentity();
};
TlsIdentity makeSelfSignedIdentity();

class TestHttpServer;

// The server's side of one connection, for the handler.
class HttpExchange {
public:
    // Writes raw bytes (a status line, fields, a body, in as many pieces as
    // the test wants). False once the client has gone.
    bool send(std::string_view bytes);
    // A whole answer with Content-Length and "Connection: close".
    bool reply(int status, std::string_view body, const HeaderList& headers = {});
    // Sends nothing more and holds the connection open until the client
    // closes it or the server stops.
    void stall();

private:
    friend class TestHttpServer;
    struct Conn;
    HttpExchange(Conn& conn, TestHttpServer& server) : m_conn(conn), m_server(server) {}
    Conn& m_conn;
    TestHttpServer& m_server;
};

class TestHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpExchange&)>;

    // Starts listening on a free port of 127.0.0.1 at once; with `tls`, the
    // server speaks https with that identity.
    explicit TestHttpServer(Handler handler, const TlsIdentity* tls = nullptr);
    // Stops: open connections are shut down, every thread is joined.
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by `path`.
    std::string url(std::string_view path = "/") const;

    std::vector<HttpRequest> requests() const;
    // Waits until at least `count` requests have been read; false after `limit`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    friend class HttpExchange;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};

// A port of 127.0.0.1 on which nothing listens (bound once, then released).
int unusedPort();

}  // namespace velt::test
