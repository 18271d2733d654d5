#include "platform/win/Messages.h"

#include "platform/win/MessageFrame.h"
#include "platform/win/RuntimeFolder.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcWin, "velt.win")

namespace velt::win {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A connection that has not delivered a whole request by then is dropped, so
// that a stuck client cannot hold descriptors of the receiver for ever.
constexpr int kRequestWaitMs = 10000;
constexpr int kListenBacklog = 64;
// How long the receiver pauses accepting when it has run out of descriptors.
constexpr int kRetryAcceptMs = 100;

std::atomic<long long> gDefaultTimeoutMs{kDefaultSendTimeout.count()};

class WindowServer;

// One registered class of this process. Shared by the table, the server and
// queued calls, so that a call in flight keeps the procedure alive.
struct Entry {
    std::string className;
    WindowProc handler;
    QThread* thread = nullptr;   // the registering (UI) thread
    QObject* context = nullptr;  // lives on `thread`; queued calls are delivered through it
    std::atomic<bool> alive{true};
    // Touched only on `thread`.
    int depth = 0;                   // procedure calls in progress (nested loops nest them)
    WindowServer* orphan = nullptr;  // server to delete once no procedure runs any more
};

std::mutex gTableMutex;
std::map<std::string, std::shared_ptr<Entry>, std::less<>> gTable;

// Runs the procedure on the registering thread and frees a server whose
// registration ended while a procedure was running.
LRESULT invokeHandler(const std::shared_ptr<Entry>& entry, UINT msg, WPARAM wParam, LPARAM lParam);

bool peerIsOwnUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

bool fillAddress(const fs::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// Connects to the socket of a class in another process. Never blocks past
// the deadline: a receiver whose queue of connections is full makes connect
// fail with EAGAIN, and we try again until the deadline.
SendStatus connectToClass(const fs::path& socketPath, Clock::time_point deadline, Fd& out) {
    sockaddr_un addr;
    if (!fillAddress(socketPath, addr)) return SendStatus::Failed;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return SendStatus::Failed;
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ECONNREFUSED) return SendStatus::NoWindow;
        if (errno != EAGAIN) return SendStatus::Failed;
        if (remainingMs(deadline) == 0) return SendStatus::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only this user can create sockets in the private folder; a peer of
    // another user would mean the folder was not ours after all.
    if (!peerIsOwnUser(fd.get())) return SendStatus::Failed;
    out.reset(fd.release());
    return SendStatus::Ok;
}

SendStatus writeAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            int left = remainingMs(deadline);
            if (left == 0) return SendStatus::TimedOut;
            if (::poll(&p, 1, left) < 0 && errno != EINTR) return SendStatus::Failed;
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return SendStatus::Disconnected;
        return SendStatus::Failed;
    }
    return SendStatus::Ok;
}

SendStatus readAll(int fd, std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        int left = remainingMs(deadline);
        if (left == 0) return SendStatus::TimedOut;
        int ready = ::poll(&p, 1, left);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return SendStatus::Failed;
        }
        if (ready == 0) continue;  // the deadline is checked above
        ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return SendStatus::Disconnected;
        if (errno == EINTR || errno == EAGAIN) continue;
        if (errno == ECONNRESET) return SendStatus::Disconnected;
        return SendStatus::Failed;
    }
    return SendStatus::Ok;
}

// Serialises registrations of all programs of the user, so that two programs
// cannot both judge the same socket stale and take it over.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd) {
            while (::flock(m_fd.get(), LOCK_EX) != 0) {
                if (errno != EINTR) {
                    m_fd.reset();
                    break;
                }
            }
        }
    }
    explicit operator bool() const { return bool(m_fd); }

private:
    Fd m_fd;
};

// Accepts connections for one registered class and hands each request to
// the procedure on the registering thread.
//
// It accepts on the listening descriptor itself rather than through
// QLocalServer: closing a QLocalServer deletes the socket file by its name,
// and by then that name may belong to another program that registered the
// class afresh. Only the registration, which knows the file it created,
// removes it.
class WindowServer : public QObject {
public:
    explicit WindowServer(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    ~WindowServer() override { stopListening(); }

    // Takes the descriptor of a bound, listening socket.
    bool listen(int fd) {
        m_listenFd = fd;
        m_notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
        return true;
    }

    // Stops accepting and closes the listening descriptor. The socket file is
    // left where it is.
    void stopListening() {
        if (m_notifier) {
            // May run inside the notifier's own signal (a procedure that
            // unregisters its class).
            m_notifier->setEnabled(false);
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
        }
    }

private:
    struct Connection {
        QByteArray buffer;
        bool complete = false;
    };

    void acceptConnections() {
        while (m_listenFd >= 0) {
            Fd fd(::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if ((errno == EMFILE || errno == ENFILE) && m_notifier) {
                    // Out of descriptors: the waiting peers stay queued; try
                    // again once some of ours have been closed.
                    m_notifier->setEnabled(false);
                    QTimer::singleShot(kRetryAcceptMs, this, [this] {
                        if (m_notifier) m_notifier->setEnabled(true);
                    });
                }
                return;  // EAGAIN: nothing more waiting
            }
            if (!peerIsOwnUser(fd.get())) {
                qCWarning(lcWin) << "refused a connection from another user to" << m_entry->className.c_str();
                continue;
            }
            auto* socket = new QLocalSocket(this);
            if (!socket->setSocketDescriptor(static_cast<qintptr>(fd.get()), QLocalSocket::ConnectedState,
                                             QIODevice::ReadWrite)) {
                delete socket;
                continue;
            }
            fd.release();  // now owned by the socket
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto connection = std::make_shared<Connection>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket, connection] { readRequest(socket, *connection); });
            QTimer::singleShot(kRequestWaitMs, socket, [socket, connection] {
                if (!connection->complete) drop(socket);
            });
            if (socket->bytesAvailable() > 0) readRequest(socket, *connection);
        }
    }

    static void drop(QLocalSocket* socket) {
        socket->abort();
        socket->deleteLater();
    }

    void readRequest(QLocalSocket* socket, Connection& connection) {
        if (connection.complete) return;  // one request per connection; the rest is ignored
        connection.buffer += socket->read(static_cast<qint64>(wire::kRequestSize) - connection.buffer.size());
        if (connection.buffer.size() < static_cast<qsizetype>(wire::kRequestSize)) return;
        connection.complete = true;

        const auto* bytes = reinterpret_cast<const std::uint8_t*>(connection.buffer.constData());
        std::optional<wire::Request> request = wire::decodeRequest({bytes, wire::kRequestSize});
        if (!request) {
            qCWarning(lcWin) << "dropped a malformed message to" << m_entry->className.c_str();
            drop(socket);
            return;
        }

        // The procedure may run a nested event loop in which this socket goes
        // away or the class is unregistered: keep our own references.
        QPointer<QLocalSocket> guard(socket);
        std::shared_ptr<Entry> entry = m_entry;
        if (!entry->alive) {
            // Arrived after the class was unregistered: the sender sees it gone.
            drop(socket);
            return;
        }
        LRESULT result = invokeHandler(entry, request->msg, request->wParam, request->lParam);
        if (!guard) return;
        // Answered even when the procedure unregistered its own class.
        if (request->kind == wire::Kind::Send) {
            const auto reply = wire::encodeReply(result);
            guard->write(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()));
            guard->flush();
        }
        guard->disconnectFromServer();
    }

    std::shared_ptr<Entry> m_entry;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

LRESULT invokeHandler(const std::shared_ptr<Entry>& entry, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++entry->depth;
    LRESULT result = entry->handler(msg, wParam, lParam);
    --entry->depth;
    if (entry->depth == 0 && entry->orphan) {
        // Deferred, since the server's own socket may be the one whose signal
        // brought us here.
        entry->orphan->deleteLater();
        entry->orphan = nullptr;
    }
    return result;
}

// Wakes a waiting sender once the queued call has run or has been dropped
// with its receiver: whichever copy of the call goes last sets `finished`.
struct CallState {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    bool handled = false;
    LRESULT result = 0;
};

struct CallFinisher {
    explicit CallFinisher(std::shared_ptr<CallState> s) : state(std::move(s)) {}
    CallFinisher(const CallFinisher&) = delete;
    CallFinisher& operator=(const CallFinisher&) = delete;
    std::shared_ptr<CallState> state;
    ~CallFinisher() {
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->cv.notify_all();
    }
};

SendResult sendLocal(std::string_view className, UINT msg, WPARAM wParam, LPARAM lParam,
                     std::chrono::milliseconds timeout, bool* found) {
    std::shared_ptr<Entry> direct;
    auto state = std::make_shared<CallState>();
    {
        std::lock_guard lock(gTableMutex);
        auto it = gTable.find(className);
        if (it == gTable.end()) {
            *found = false;
            return {};
        }
        *found = true;
        std::shared_ptr<Entry> entry = it->second;
        if (entry->thread == QThread::currentThread()) {
            direct = entry;
        } else {
            // Queued while the table is locked: the registration removes itself
            // from the table before its context object is destroyed.
            auto finisher = std::make_shared<CallFinisher>(state);
            QMetaObject::invokeMethod(
                entry->context,
                [entry, state, finisher, msg, wParam, lParam] {
                    if (!entry->alive) return;
                    LRESULT r = invokeHandler(entry, msg, wParam, lParam);
                    std::lock_guard lock(state->mutex);
                    state->handled = true;
                    state->result = r;
                },
                Qt::QueuedConnection);
        }
    }
    if (direct) return {SendStatus::Ok, invokeHandler(direct, msg, wParam, lParam)};

    std::unique_lock lock(state->mutex);
    if (!state->cv.wait_for(lock, timeout, [&] { return state->finished; })) return {SendStatus::TimedOut, 0};
    if (!state->handled) return {SendStatus::Disconnected, 0};
    return {SendStatus::Ok, state->result};
}

bool postLocal(std::string_view className, UINT msg, WPARAM wParam, LPARAM lParam, bool* found) {
    std::lock_guard lock(gTableMutex);
    auto it = gTable.find(className);
    *found = it != gTable.end();
    if (!*found) return false;
    std::shared_ptr<Entry> entry = it->second;
    return QMetaObject::invokeMethod(
        entry->context,
        [entry, msg, wParam, lParam] {
            if (entry->alive) invokeHandler(entry, msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

bool isRegisteredHere(std::string_view className) {
    std::lock_guard lock(gTableMutex);
    return gTable.find(className) != gTable.end();
}

// Connects to the class's socket in another process and writes one request.
SendStatus deliverRemote(const std::string& className, const wire::Request& request, Clock::time_point deadline,
                         Fd& fd) {
    std::optional<fs::path> folder = runtimeFolder();
    if (!folder) return SendStatus::Failed;
    SendStatus status = connectToClass(*folder / className, deadline, fd);
    if (status != SendStatus::Ok) return status;
    const auto frame = wire::encodeRequest(request);
    return writeAll(fd.get(), frame.data(), frame.size(), deadline);
}

}  // namespace

bool isValidClassName(std::string_view name) {
    if (name.empty() || name.size() > kMaxClassNameLength) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

struct WindowClassRegistration::Impl {
    std::shared_ptr<Entry> entry;
    WindowServer* server = nullptr;
    fs::path folder;
    fs::path socketPath;
    dev_t socketDev = 0;
    ino_t socketIno = 0;
};

WindowClassRegistration::WindowClassRegistration(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

WindowClassRegistration::~WindowClassRegistration() {
    Entry& entry = *m_impl->entry;
    {
        std::lock_guard lock(gTableMutex);
        gTable.erase(entry.className);
    }
    entry.alive = false;
    {
        FolderLock lock(m_impl->folder);
        m_impl->server->stopListening();
        struct stat st {};
        if (::lstat(m_impl->socketPath.c_str(), &st) == 0 && st.st_dev == m_impl->socketDev &&
            st.st_ino == m_impl->socketIno)
            ::unlink(m_impl->socketPath.c_str());
    }
    // Deleting the server drops the calls still queued for it. While a
    // procedure runs, its caller may be one of the server's sockets: the last
    // procedure to return frees the server instead.
    if (entry.depth > 0)
        entry.orphan = m_impl->server;
    else
        delete m_impl->server;
}

const std::string& WindowClassRegistration::className() const {
    return m_impl->entry->className;
}

HWND WindowClassRegistration::handle() const {
    return HWND(m_impl->entry->className);
}

std::unique_ptr<WindowClassRegistration> registerWindowClass(std::string_view className, WindowProc handler,
                                                             std::string* error) {
    auto fail = [error](std::string text) -> std::unique_ptr<WindowClassRegistration> {
        qCWarning(lcWin) << text.c_str();
        if (error) *error = std::move(text);
        return nullptr;
    };
    const std::string name(className);
    if (!isValidClassName(name)) return fail("invalid window class name \"" + name + "\"");
    if (!handler) return fail("no window procedure for " + name);
    if (!QCoreApplication::instance()) return fail("registering " + name + " needs a QCoreApplication");

    std::string why;
    std::optional<fs::path> folder = runtimeFolder(&why);
    if (!folder) return fail("cannot register " + name + ": " + why);
    const fs::path socketPath = *folder / name;
    sockaddr_un addr;
    if (!fillAddress(socketPath, addr)) return fail("socket path too long: " + socketPath.string());

    std::lock_guard tableLock(gTableMutex);
    if (gTable.count(name)) return fail(name + " is already registered in this program");
    FolderLock folderLock(*folder);
    if (!folderLock) return fail("cannot lock " + folder->string());

    struct stat st {};
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(socketPath.string() + " exists and is not a socket");
        Fd probe;
        SendStatus status = connectToClass(socketPath, Clock::now() + std::chrono::seconds(2), probe);
        if (status != SendStatus::NoWindow) return fail(name + " is already registered by another program");
        // Left behind by a program that died.
        if (::unlink(socketPath.c_str()) != 0 && errno != ENOENT)
            return fail("cannot remove stale " + socketPath.string() + ": " + std::strerror(errno));
    } else if (errno != ENOENT) {
        return fail("cannot examine " + socketPath.string() + ": " + std::strerror(errno));
    }

    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return fail(std::string("cannot create a socket: ") + std::strerror(errno));
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("cannot bind " + socketPath.string() + ": " + std::strerror(errno));
    if (::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd.get(), kListenBacklog) != 0) {
        std::string text = "cannot listen on " + socketPath.string() + ": " + std::strerror(errno);
        ::unlink(socketPath.c_str());
        return fail(text);
    }

    struct stat bound {};
    if (::lstat(socketPath.c_str(), &bound) != 0) {
        ::unlink(socketPath.c_str());
        return fail("cannot examine " + socketPath.string() + ": " + std::strerror(errno));
    }

    auto entry = std::make_shared<Entry>();
    entry->className = name;
    entry->handler = std::move(handler);
    entry->thread = QThread::currentThread();
    auto* server = new WindowServer(entry);
    entry->context = server;
    if (!server->listen(fd.get())) {
        delete server;
        ::unlink(socketPath.c_str());
        return fail("cannot serve " + socketPath.string());
    }
    fd.release();  // now owned by the server
    gTable.emplace(name, entry);

    auto impl = std::make_unique<WindowClassRegistration::Impl>();
    impl->entry = entry;
    impl->server = server;
    impl->folder = *folder;
    impl->socketPath = socketPath;
    impl->socketDev = bound.st_dev;
    impl->socketIno = bound.st_ino;
    return std::unique_ptr<WindowClassRegistration>(new WindowClassRegistration(std::move(impl)));
}

HWND FindWindow(std::string_view className) {
    if (!isValidClassName(className)) return {};
    const std::string name(className);
    if (isRegisteredHere(name)) return HWND(name);
    std::optional<fs::path> folder = runtimeFolder();
    if (!folder) return {};
    Fd fd;
    if (connectToClass(*folder / name, Clock::now() + defaultSendTimeout(), fd) != SendStatus::Ok) return {};
    return HWND(name);
}

std::chrono::milliseconds defaultSendTimeout() {
    return std::chrono::milliseconds(gDefaultTimeoutMs.load());
}

void setDefaultSendTimeout(std::chrono::milliseconds timeout) {
    gDefaultTimeoutMs = timeout.count();
}

SendResult SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::chrono::milliseconds timeout) {
    if (!hwnd || !isValidClassName(hwnd.className())) return {SendStatus::NoWindow, 0};
    bool found = false;
    SendResult local = sendLocal(hwnd.className(), msg, wParam, lParam, timeout, &found);
    if (found) return local;

    const Clock::time_point deadline = Clock::now() + timeout;
    Fd fd;
    SendStatus status = deliverRemote(hwnd.className(), {wire::Kind::Send, msg, wParam, lParam}, deadline, fd);
    if (status != SendStatus::Ok) return {status, 0};
    std::array<std::uint8_t, wire::kReplySize> reply{};
    status = readAll(fd.get(), reply.data(), reply.size(), deadline);
    if (status != SendStatus::Ok) return {status, 0};
    std::optional<LRESULT> result = wire::decodeReply(reply);
    if (!result) return {SendStatus::Failed, 0};
    return {SendStatus::Ok, *result};
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageTimeout(hwnd, msg, wParam, lParam, defaultSendTimeout()).result;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd || !isValidClassName(hwnd.className())) return false;
    bool found = false;
    bool posted = postLocal(hwnd.className(), msg, wParam, lParam, &found);
    if (found) return posted;
    Fd fd;
    return deliverRemote(hwnd.className(), {wire::Kind::Post, msg, wParam, lParam}, Clock::now() + defaultSendTimeout(),
                         fd) == SendStatus::Ok;
}

}  // namespace velt::win
