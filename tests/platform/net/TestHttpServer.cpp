/*
 * Answers one HTTP request per connection on a loopback port, so that a test can inspect what a
 * client sent and choose what it gets back. The constructor loads the certificate, binds the port
 * and starts the accepting thread, which starts one more thread per connection; that thread reads
 * the request, records it and runs the handler, which answers through an HttpExchange. The
 * recorded requests, the worker threads and the open sockets are shared under one mutex, while the
 * stop flag is atomic. Teardown depends on its order: stop accepting, shut the sockets down, join
 * the workers, then free the listener and the TLS context.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace velt::test {
namespace {

// Requests to 127.0.0.1 must not go to a proxy the machine happens to set,
// and a client that hangs up must not end the test program.
[[maybe_unused]] const bool g_environmentPrepared = [] {
    // This runs during static initialisation, because changing the environment while other threads
    // read it is not safe. Both spellings are cleared since clients may look at either one.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

bool asciiEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, without the locale, so bytes of 0x80 and above must match
        // exactly.
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// The memory belongs to the BIO, so the text has to be copied out before the caller frees it.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// A missing field and a field with an empty value both give an empty string.
std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers)
        if (asciiEqual(field, name)) return value;
    return {};
}

// The file name is exchanged for an empty one because the destructor deletes whatever file is
// named. If the old object kept its name, its end would remove the certificate while the new
// object still refers to it.
TlsIdentity::TlsIdentity(TlsIdentity&& other) noexcept
    : certificatePem(std::move(other.certificatePem)),
      privateKeyPem(std::move(other.privateKeyPem)),
      certificateFile(std::exchange(other.certificateFile, {})) {}

TlsIdentity::~TlsIdentity() {
    if (!certificateFile.empty()) ::unlink(certificateFile.c_str());
}

TlsIdentity makeSelfSignedIdentity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test key");
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    // The mask keeps the serial number within 31 bits and therefore not negative.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr) & 0x7fffffff));
    // Starting an hour in the past keeps the certificate valid for a clock that runs slightly
    // behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, as a self-signed certificate needs. The name is copied
    // here, so the CN entry must already be in it.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects to an IP address checks it against the IP entry of the subject
    // alternative name, not a DNS entry. CA:TRUE and keyCertSign let the same certificate serve as
    // the trusted root that a test gives its client.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the extension made here is freed in each round.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // later change would invalidate it.
    if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign the test certificate");

    TlsIdentity id;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    id.certificatePem = bioText(bio);
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    id.privateKeyPem = bioText(bio);
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);

    static std::atomic<int> counter{0};
    // The process id separates test programs that run at the same time, and the counter separates
    // identities within one program.
    id.certificateFile = (std::filesystem::temp_directory_path() /
                          ("velt-test-cert-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".pem"))
                             .string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(id.certificateFile, std::ios::binary) << id.certificatePem;
    return id;
}

// Lives on the stack of serve, so an HttpExchange, which holds a reference to it, must not be kept
// after the handler returns. A null ssl means plain HTTP.
struct HttpExchange::Conn {
    int fd = -1;
    SSL* ssl = nullptr;
};

struct TestHttpServer::Impl {
    Handler handler;
    SSL_CTX* tls = nullptr;
    int listenFd = -1;
    // Read by acceptLoop and stall without the mutex, hence atomic.
    std::atomic<bool> stopping{false};
    std::thread acceptor;

    // Guards requests, workers and openFds. It is mutable so that the const queries can lock it.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<HttpRequest> requests;
    std::vector<std::thread> workers;
    std::vector<int> openFds;

    void acceptLoop(TestHttpServer& server);
    void serve(TestHttpServer& server, int fd);
};

bool HttpExchange::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Either call may take only part of the bytes, so the loop goes on with the rest.
        // MSG_NOSIGNAL covers the plain socket; SSL_write has no such flag and relies on SIGPIPE
        // being ignored.
        long n = m_conn.ssl ? SSL_write(m_conn.ssl, bytes.data(), static_cast<int>(bytes.size()))
                            : ::send(m_conn.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The length comes from the body, so reply(200, "hi") sends "Content-Length: 2" after any fields
// of the caller. If the head cannot be sent, the body is not tried.
bool HttpExchange::reply(int status, std::string_view body, const HeaderList& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return send(head) && send(body);
}

// Waits in steps of 50 ms so that a stopping server is noticed even while the client stays silent.
// Bytes that do arrive are read and dropped, since only a read can reveal that the client has
// closed.
void HttpExchange::stall() {
    char scratch[4096];
    while (!m_server.m_impl->stopping) {
        pollfd p{m_conn.fd, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready < 0) return;
        if (ready == 0) continue;
        long n =
            m_conn.ssl ? SSL_read(m_conn.ssl, scratch, sizeof scratch) : ::recv(m_conn.fd, scratch, sizeof scratch, 0);
        if (n <= 0) return;  // the client hung up
    }
}

void TestHttpServer::Impl::acceptLoop(TestHttpServer& server) {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        // The timeout bounds how long the destructor waits for this thread: the stop flag is
        // looked at again at least every 50 ms or so.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // One lock covers both lists, and the socket is listed before its worker starts, so the
        // worker can never try to remove an entry that is not there yet.
        std::lock_guard lock(mutex);
        openFds.push_back(fd);
        workers.emplace_back([this, &server, fd] { serve(server, fd); });
    }
}

void TestHttpServer::Impl::serve(TestHttpServer& server, int fd) {
    HttpExchange::Conn conn{fd, nullptr};
    auto readSome = [&](char* buf, std::size_t size) -> long {
        return conn.ssl ? SSL_read(conn.ssl, buf, static_cast<int>(size)) : ::recv(fd, buf, size, 0);
    };
    bool handshaken = true;
    if (tls) {
        conn.ssl = SSL_new(tls);
        SSL_set_fd(conn.ssl, fd);
        // After a failed handshake neither the reading nor the handler runs, so such a connection
        // does not appear in requests().
        handshaken = SSL_accept(conn.ssl) == 1;
    }
    if (handshaken) {
        std::string data;
        char buf[8192];
        std::size_t headerEnd = std::string::npos;
        // The whole buffer is searched after each read because the blank line may be split between
        // two reads. If the client closes before it arrives, nothing is recorded.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            long n = readSome(buf, sizeof buf);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
        }
        if (headerEnd != std::string::npos) {
            HttpRequest request;
            std::string_view head(data.data(), headerEnd);
            std::size_t lineEnd = head.find("\r\n");
            std::string_view first = head.substr(0, lineEnd);
            // For "GET /a?b HTTP/1.1" the blanks are at 3 and 8, so the method is the first 3
            // characters and the target is the 4 characters from position 4.
            std::size_t s1 = first.find(' ');
            std::size_t s2 = first.find(' ', s1 + 1);
            request.method = std::string(first.substr(0, s1));
            request.target = std::string(first.substr(s1 + 1, s2 - s1 - 1));
            // The head ends before the blank line, so its last field has no line break after it:
            // the search then gives npos, the rest is taken as the line, and the loop ends. A head
            // with only a request line never enters it.
            while (lineEnd != std::string_view::npos) {
                std::size_t start = lineEnd + 2;
                lineEnd = head.find("\r\n", start);
                std::string_view line =
                    head.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start);
                std::size_t colon = line.find(':');
                if (colon != std::string_view::npos)
                    request.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                                 std::string(trim(line.substr(colon + 1))));
            }
            // Without a Content-Length the text is empty and the length 0, so the body is just
            // what arrived together with the head.
            std::size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
            request.body = data.substr(headerEnd + 4);
            while (request.body.size() < length) {
                long n = readSome(buf, sizeof buf);
                // A client that closes early still gets its request recorded, with the shorter
                // body.
                if (n <= 0) break;
                request.body.append(buf, static_cast<std::size_t>(n));
            }
            {
                // Recording comes before the handler, so waitForRequests can return while a
                // handler is stalling. The lock is released first, which lets the handler itself
                // call requests().
                std::lock_guard lock(mutex);
                requests.push_back(request);
            }
            changed.notify_all();
            HttpExchange exchange(conn, server);
            handler(request, exchange);
        }
    }
    // SSL_free leaves the socket open, because SSL_set_fd does not hand over ownership; it is
    // closed separately below.
    if (conn.ssl) {
        SSL_shutdown(conn.ssl);
        SSL_free(conn.ssl);
    }
    // Removing and closing happen under one lock. Otherwise the destructor could shut down a
    // number that was already closed and given to another file.
    std::lock_guard lock(mutex);
    std::erase(openFds, fd);
    ::close(fd);
}

TestHttpServer::TestHttpServer(Handler handler, const TlsIdentity* identity) : m_impl(std::make_unique<Impl>()) {
    m_impl->handler = std::move(handler);
    if (identity) {
        m_impl->tls = SSL_CTX_new(TLS_server_method());
        BIO* bio = BIO_new_mem_buf(identity->certificatePem.data(), static_cast<int>(identity->certificatePem.size()));
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        bio = BIO_new_mem_buf(identity->privateKeyPem.data(), static_cast<int>(identity->privateKeyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        // The context takes its own references to the certificate and key, so the local ones are
        // released afterwards. The identity is not needed by the server once this block is done.
        if (!cert || !key || SSL_CTX_use_certificate(m_impl->tls, cert) != 1 ||
            SSL_CTX_use_PrivateKey(m_impl->tls, key) != 1)
            throw std::runtime_error("cannot load the test certificate");
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    m_impl->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reports.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (m_impl->listenFd < 0 || ::bind(m_impl->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_impl->listenFd, 64) != 0 ||
        ::getsockname(m_impl->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(addr.sin_port);
    // Started last, since the thread uses the handler, the TLS context and the listening socket.
    // Clients can already connect, because the socket is listening.
    m_impl->acceptor = std::thread([this] { m_impl->acceptLoop(*this); });
}

TestHttpServer::~TestHttpServer() {
    m_impl->stopping = true;
    // Once the acceptor has ended, no new socket or worker can be added, so the steps below see
    // complete lists.
    m_impl->acceptor.join();
    {
        // Wakes connection threads blocked in a read.
        std::lock_guard lock(m_impl->mutex);
        for (int fd : m_impl->openFds) ::shutdown(fd, SHUT_RDWR);
    }
    // Each thread is taken out under the lock but joined without it: a worker needs the same mutex
    // to remove its socket, so joining while holding it would deadlock.
    for (;;) {
        std::thread worker;
        {
            std::lock_guard lock(m_impl->mutex);
            if (m_impl->workers.empty()) break;
            worker = std::move(m_impl->workers.back());
            m_impl->workers.pop_back();
        }
        worker.join();
    }
    ::close(m_impl->listenFd);
    if (m_impl->tls) SSL_CTX_free(m_impl->tls);
}

std::string TestHttpServer::url(std::string_view path) const {
    return std::string(m_impl->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<HttpRequest> TestHttpServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

// The condition is checked before the first wait and after each wake-up, so requests that came
// earlier count and a spurious wake-up does no harm.
bool TestHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, limit, [&] { return m_impl->requests.size() >= count; });
}

int unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, so bind picks a free one. The socket never listens.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace velt::test
