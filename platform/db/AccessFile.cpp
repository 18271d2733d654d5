#include "platform/db/AccessFile.h"

#include "platform/db/AccessReader.h"
#include "platform/db/AccessWire.h"
#include "platform/db/DbError.h"
#include "platform/db/FileHead.h"
#include "platform/db/NoCase.h"
#include "platform/db/SqliteUtil.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The address sanitizer, as gcc and clang tell it.
#if defined(__SANITIZE_ADDRESS__)
#define VELT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VELT_ADDRESS_SANITIZER)
#include <cstddef>
// The two functions of the sanitizer's allocator interface that the child
// uses, declared here: both runtimes (gcc's and clang's) export them, but
// gcc ships no <sanitizer/allocator_interface.h> to declare them.
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace velt::db {

namespace {

namespace wire = detail::wire;

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// Jet's first and last day: 100-01-01 and 9999-12-31.
constexpr double kFirstJetDay = -657434;
constexpr double kLastJetDay = 2958465;
// Days from 1970-01-01 back to Jet's day 0, 1899-12-30.
constexpr long long kJetEpochFromUnix = -25569;

// Year, month and day of a day counted from 1970-01-01 in the proleptic
// Gregorian calendar (H. Hinnant's civil_from_days).
void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Type codes of columns in Jet files.
AccessType accessTypeOf(int jetType) {
    switch (jetType) {
        case 0x01:
            return AccessType::Boolean;
        case 0x02:
            return AccessType::Byte;
        case 0x03:
            return AccessType::Integer;
        case 0x04:
            return AccessType::Long;
        case 0x05:
            return AccessType::Currency;
        case 0x06:
            return AccessType::Single;
        case 0x07:
            return AccessType::Double;
        case 0x08:
            return AccessType::DateTime;
        case 0x09:
            return AccessType::Binary;
        case 0x0a:
            return AccessType::Text;
        case 0x0b:
            return AccessType::OleObject;
        case 0x0c:
            return AccessType::Memo;
        case 0x0f:
            return AccessType::ReplicationId;
        case 0x10:
            return AccessType::Decimal;
        default:
            return AccessType::Unsupported;
    }
}

const char* sqliteTypeOf(AccessType type) {
    switch (type) {
        case AccessType::Boolean:
        case AccessType::Byte:
        case AccessType::Integer:
        case AccessType::Long:
            return "INTEGER";
        case AccessType::Currency:
        case AccessType::Single:
        case AccessType::Double:
        case AccessType::Decimal:
            return "REAL";
        case AccessType::DateTime:
            return "TEXT";
        case AccessType::Text:
        case AccessType::Memo:
        case AccessType::ReplicationId:
            return "TEXT COLLATE NOCASE";
        case AccessType::Binary:
        case AccessType::OleObject:
        case AccessType::Unsupported:
            return "BLOB";
    }
    return "BLOB";
}

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Why the child's reading failed: what the user is told, and the technical
// detail (English) that follows it in parentheses. AccessFile puts the file's
// name in front.
struct ReadFailure : std::runtime_error {
    enum class Reason { Damaged, Stalled, OutOfMemory, ReaderFailed };
    explicit ReadFailure(const std::string& detail, Reason why = Reason::Damaged)
        : std::runtime_error(detail), reason(why) {}
    Reason reason;
};

const char* reasonText(ReadFailure::Reason reason) {
    switch (reason) {
        case ReadFailure::Reason::Damaged:
            return "파일이 손상되었거나 암호로 보호되어 있습니다.";
        case ReadFailure::Reason::Stalled:
            return "파일을 읽는 데 너무 오래 걸려 손상된 파일로 보았습니다.";
        case ReadFailure::Reason::OutOfMemory:
            return "파일의 크기에 비해 너무 많은 메모리가 필요하여 손상된 파일로 보았습니다.";
        case ReadFailure::Reason::ReaderFailed:
            return "파일을 읽는 프로세스가 제대로 동작하지 않았습니다.";
    }
    return "";
}

// The address space the child may add to what it inherits: enough for
// libmdb's pages, catalog and the largest value of a sound file, far below
// what a damaged file can make libmdb ask for.
std::uint64_t readerMemoryAllowance(const AccessOptions& options, std::uintmax_t fileSize) {
    if (options.readerMemoryLimit) return options.readerMemoryLimit;
    return (std::uint64_t(256) << 20) + 4 * std::uint64_t(fileSize);
}

// The address space of this process now, from /proc (0 when unknown). Uses
// only system calls, as it runs in the forked child.
std::uint64_t addressSpaceNow() noexcept {
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    std::uint64_t pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + unsigned(text[i] - '0');
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

#if defined(VELT_ADDRESS_SANITIZER)
// The address sanitizer reserves its heap when the program starts, so small
// allocations no longer grow the address space that the limit above
// bounds. In a sanitized build the child counts what it allocates instead,
// and ends as out of memory past its allowance.
std::atomic<std::int64_t> gChildAllocated{0};
std::int64_t gChildAllowance = 0;

void countAllocation(const volatile void*, std::size_t size) {
    if ((gChildAllocated += std::int64_t(size)) > gChildAllowance) ::_exit(detail::kReaderOutOfMemory);
}
void countRelease(const volatile void* p) {
    // Blocks of the parent's, freed here, were never counted.
    gChildAllocated -= std::int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
void limitSanitizedAllocations(std::uint64_t allowance) noexcept {
    gChildAllowance = std::int64_t(allowance);
    __sanitizer_install_malloc_and_free_hooks(countAllocation, countRelease);
}
#else
void limitSanitizedAllocations(std::uint64_t) noexcept {}
#endif

std::function<void()>& childHook() {
    static std::function<void()> hook;
    return hook;
}

std::string signalText(int sig) {
    const char* name = sigabbrev_np(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(" (SIG") + name + ")" : std::string());
}

// The child process that runs libmdb, and the messages it sends.
class ReaderProcess {
public:
    ReaderProcess(const detail::AccessTask& task, std::chrono::milliseconds stallLimit, std::uint64_t memoryAllowance)
        : m_stall(stallLimit), m_memory(memoryAllowance) {
        int data[2] = {-1, -1};
        int diag[2] = {-1, -1};
        if (::pipe2(data, O_CLOEXEC) != 0 || ::pipe2(diag, O_CLOEXEC) != 0) {
            int err = errno;
            for (int fd : {data[0], data[1], diag[0], diag[1]})
                if (fd >= 0) ::close(fd);
            throw ReadFailure(std::string("cannot start the Access reader: ") + std::strerror(err),
                              ReadFailure::Reason::ReaderFailed);
        }
        m_pid = ::fork();
        if (m_pid == 0) childMain(task, data[1], diag[1], memoryAllowance);
        int err = errno;
        ::close(data[1]);
        ::close(diag[1]);
        m_data = data[0];
        m_diag = diag[0];
        if (m_pid < 0) {
            closeAll();
            throw ReadFailure(std::string("cannot start the Access reader: ") + std::strerror(err),
                              ReadFailure::Reason::ReaderFailed);
        }
    }

    ~ReaderProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
        closeAll();
    }

    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // The next message; false when the stream ends between messages. Throws
    // ReadFailure for a diagnostic, a stall, or a stream cut inside a message
    // (the reader crashed). The payload stays valid until the next call.
    bool next(char& type, std::string_view& payload) {
        if (m_pos > 0 && m_pos == m_len) m_pos = m_len = 0;
        while (m_len - m_pos < 4)
            if (!fill()) return endOfStream();
        wire::Parser head(m_buf.data() + m_pos, 4);
        const std::uint32_t length = head.u32();
        if (length == 0 || length > wire::kMaxMessage) throw ReadFailure("the reader sent a malformed message");
        while (m_len - m_pos < 4 + std::size_t{length})
            if (!fill()) return endOfStream();
        type = m_buf[m_pos + 4];
        payload = std::string_view(m_buf.data() + m_pos + 5, length - 1);
        m_pos += 4 + std::size_t{length};
        return true;
    }

    // After the last message ('D'): the stream must end, the child must have
    // printed nothing and ended normally.
    void finish() {
        char type;
        std::string_view payload;
        if (next(type, payload)) throw ReadFailure("the reader sent more than it should");
        while (!m_diagEnded) wait();
        reap();
        if (m_exit != 0 || m_signal != 0) throw endDescription();
    }

    // The stream ended before 'D': the child crashed or was stopped.
    [[noreturn]] void endedEarly() { throw endDescription(); }

private:
    [[noreturn]] static void childMain(const detail::AccessTask& task, int dataFd, int diagFd,
                                       std::uint64_t memoryAllowance) noexcept {
        // Descriptors: the messages on 3, libmdb's diagnostics (stderr) into
        // the second pipe, nothing else of the program's (other pipes, sockets,
        // files) kept open here.
        int data = ::fcntl(dataFd, F_DUPFD, 10);
        int diag = ::fcntl(diagFd, F_DUPFD, 10);
        if (data < 0 || diag < 0 || ::dup2(diag, 2) < 0 || ::dup2(data, 3) < 0) ::_exit(5);
        int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
        }
        ::close_range(4, ~0U, 0);
        // A crash must end this process, not run the program's handlers, and
        // leaves no core file.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGTERM, SIGINT, SIGHUP})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // A damaged file can make libmdb allocate without end: the child may
        // grow by its allowance beyond what it inherited, and no further.
        if (const std::uint64_t now = addressSpaceNow()) {
            const struct rlimit memory = {now + memoryAllowance, now + memoryAllowance};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        limitSanitizedAllocations(memoryAllowance);
        // libmdb reads these at open; the options decide here.
        ::unsetenv("MDBOPTS");
        ::unsetenv("MDBICONV");
        ::unsetenv("MDB_JET3_CHARSET");
        try {
            if (childHook()) childHook()();
        } catch (const std::bad_alloc&) {
            ::_exit(detail::kReaderOutOfMemory);
        } catch (...) {
            ::_exit(6);
        }
        ::_exit(detail::runAccessReader(task, 3));
    }

    bool endOfStream() {
        if (m_pos != m_len) throw endDescription();
        return false;
    }

    // Reads more messages into the buffer; false at the end of the stream.
    bool fill() {
        if (m_dataEnded) return false;
        if (m_pos > 0) {
            m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
            m_len -= m_pos;
            m_pos = 0;
        }
        if (m_buf.size() < m_len + kRead) m_buf.resize(m_len + kRead);
        for (;;) {
            if (wait()) {
                ssize_t n = ::read(m_data, m_buf.data() + m_len, kRead);
                if (n < 0) {
                    if (errno == EINTR || errno == EAGAIN) continue;
                    throw ReadFailure(std::string("the reader's messages cannot be read: ") + std::strerror(errno),
                                      ReadFailure::Reason::ReaderFailed);
                }
                if (n == 0) {
                    m_dataEnded = true;
                    return false;
                }
                m_len += static_cast<std::size_t>(n);
                return true;
            }
        }
    }

    // Waits for something from the child. True when the message pipe can be
    // read (or has ended); handles the diagnostics pipe itself.
    bool wait() {
        struct pollfd fds[2] = {{m_diag, POLLIN, 0}, {m_data, POLLIN, 0}};
        const nfds_t count = m_dataEnded ? 1 : 2;
        if (m_diagEnded) fds[0].fd = -1;
        int ready = ::poll(fds, count, static_cast<int>(m_stall.count()));
        if (ready < 0) {
            if (errno == EINTR) return false;
            throw ReadFailure(std::string("waiting for the reader failed: ") + std::strerror(errno),
                              ReadFailure::Reason::ReaderFailed);
        }
        if (ready == 0) {
            ::kill(m_pid, SIGKILL);
            reap();
            const auto ms = m_stall.count();
            throw ReadFailure("the reader sent nothing for " +
                                  (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms") +
                                  ", so the file is taken as damaged",
                              ReadFailure::Reason::Stalled);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char text[2048];
            ssize_t n = ::read(m_diag, text, sizeof text);
            if (n > 0) {
                // libmdb says something only when the file is not as it
                // expects; what it read is not to be trusted then.
                throw diagnostic(std::string(text, static_cast<std::size_t>(n)));
            }
            if (n == 0) m_diagEnded = true;
        }
        return count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
    }

    // What the child printed, from its first bytes: the rest of its first
    // line is read too (GLib starts its messages with an empty line), then
    // the child is ended. GLib's "failed to allocate" is the memory limit
    // at work, as when the child itself reports it.
    ReadFailure diagnostic(std::string text) {
        auto firstLine = [&] {
            const std::size_t from = text.find_first_not_of("\r\n");
            if (from == std::string::npos) return std::string();
            const std::size_t end = text.find('\n', from);
            return end == std::string::npos ? std::string() : text.substr(from, end - from);
        };
        while (firstLine().empty() && text.size() < 4096) {
            struct pollfd more = {m_diag, POLLIN, 0};
            if (::poll(&more, 1, 500) <= 0) break;
            char chunk[2048];
            const ssize_t n = ::read(m_diag, chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, static_cast<std::size_t>(n));
        }
        ::kill(m_pid, SIGKILL);
        std::string line = firstLine();
        if (line.empty()) {
            const std::size_t from = text.find_first_not_of("\r\n");
            line = from == std::string::npos ? std::string() : text.substr(from);
        }
        const std::size_t allocate = line.find("failed to allocate");
        if (allocate != std::string::npos)
            return ReadFailure("the reader needed more than the " + std::to_string(m_memory >> 20) +
                                   " MiB allowed for a file of this size (libmdb: " + line.substr(allocate) + ")",
                               ReadFailure::Reason::OutOfMemory);
        return ReadFailure("the file is damaged or encrypted (libmdb: " + line + ")");
    }

    void reap() {
        if (m_pid <= 0) return;
        int status = 0;
        pid_t r;
        do r = ::waitpid(m_pid, &status, 0);
        while (r < 0 && errno == EINTR);
        m_pid = -1;
        if (r < 0) return;  // reaped elsewhere (SIGCHLD ignored): the messages tell
        if (WIFSIGNALED(status)) {
            m_exit = -1;
            m_signal = WTERMSIG(status);
        } else if (WIFEXITED(status)) {
            m_exit = WEXITSTATUS(status);
        }
    }

    ReadFailure endDescription() {
        reap();  // the stream ended, so the child is ending
        if (m_signal != 0)
            return ReadFailure("the file is damaged or encrypted (the reader stopped on " + signalText(m_signal) + ")");
        if (m_exit == detail::kReaderOutOfMemory)
            return ReadFailure("the reader needed more than the " + std::to_string(m_memory >> 20) +
                                   " MiB allowed for a file of this size",
                               ReadFailure::Reason::OutOfMemory);
        return ReadFailure("the reader ended before it finished (exit status " + std::to_string(m_exit) + ")",
                           ReadFailure::Reason::ReaderFailed);
    }

    void closeAll() noexcept {
        if (m_data >= 0) ::close(m_data);
        if (m_diag >= 0) ::close(m_diag);
        m_data = m_diag = -1;
    }

    static constexpr std::size_t kRead = 256 * 1024;
    std::chrono::milliseconds m_stall;
    std::uint64_t m_memory;
    pid_t m_pid = -1;
    int m_data = -1;
    int m_diag = -1;
    bool m_dataEnded = false;
    bool m_diagEnded = false;
    int m_exit = 0;
    int m_signal = 0;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
};

AccessTable parseTable(std::string_view payload, DatabaseFileKind kind) {
    wire::Parser p(payload.data(), payload.size());
    AccessTable table;
    table.name = std::string(p.bytes());
    table.rowCount = p.i64();
    const std::uint32_t count = p.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        AccessColumn col;
        col.name = std::string(p.bytes());
        col.jetType = static_cast<int>(p.u32());
        const auto size = static_cast<int>(p.u32());
        col.type = accessTypeOf(col.jetType);
        if (col.type == AccessType::Text) col.textLength = kind == DatabaseFileKind::Jet3 ? size : size / 2;
        col.sqliteType = sqliteTypeOf(col.type);
        table.columns.push_back(std::move(col));
    }
    if (!p.atEnd()) throw wire::Parser::Broken();
    return table;
}

std::string readError(std::string_view payload) {
    wire::Parser p(payload.data(), payload.size());
    return std::string(p.bytes());
}

// The Korean sentence a user reads, the technical detail after it.
[[noreturn]] void failRead(const fs::path& file, const std::string& detail,
                           ReadFailure::Reason reason = ReadFailure::Reason::Damaged) {
    throw DbError("Access 파일 " + file.string() + "을(를) 읽을 수 없습니다. " + reasonText(reason) + " (" + detail +
                  ")");
}

void execRaw(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) detail::throwSqlite(db);
}

// A connection that writes the copy, after running `first` on it. The copy
// keeps the rollback journal: rows go straight into the file, where a WAL
// would hold them twice.
detail::DbPtr openCopy(const fs::path& copy, const char* first) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    detail::DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) throw DbError(sqlite3_errstr(rc), rc);
        detail::throwSqlite(db.get());
    }
    sqlite3_busy_timeout(db.get(), 30000);
    // A private scratch file: a crash loses nothing that matters.
    execRaw(db.get(), "PRAGMA synchronous=OFF");
    execRaw(db.get(), first);
    return db;
}

}  // namespace

DatabaseFileKind databaseFileKind(const fs::path& file) {
    // The file may be the analysis file this process has open (chosen in
    // DB 열기, or as a merge's source): it is read so as to keep the locks of
    // the process's connections on it (FileHead.h).
    std::string bytes;
    try {
        bytes = readFileHead(file, 0x15);
    } catch (const FileHeadError& e) {
        throw DbError("파일 " + file.string() + (e.opening() ? "을(를) 열 수 없습니다. (" : "을(를) 읽을 수 없습니다. (") +
                      std::strerror(e.code().value()) + ")");
    }
    unsigned char head[0x15] = {};
    std::memcpy(head, bytes.data(), bytes.size());
    const std::size_t got = bytes.size();
    if (got >= 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0) return DatabaseFileKind::Sqlite;
    if (got < sizeof head || std::memcmp(head, "\x00\x01\x00\x00", 4) != 0) return DatabaseFileKind::Other;
    if (std::memcmp(head + 4, "Standard ACE DB\0", 16) == 0) return DatabaseFileKind::Ace;
    if (std::memcmp(head + 4, "Standard Jet DB\0", 16) != 0) return DatabaseFileKind::Other;
    switch (head[0x14]) {
        case 0:
            return DatabaseFileKind::Jet3;
        case 1:
            return DatabaseFileKind::Jet4;
        default:
            return DatabaseFileKind::Ace;
    }
}

std::optional<std::string> jetDateText(double dayNumber) {
    if (!std::isfinite(dayNumber)) return std::nullopt;
    const double whole = std::trunc(dayNumber);
    if (whole < kFirstJetDay || whole > kLastJetDay) return std::nullopt;
    // The time of day counts upwards from midnight also before day 0:
    // -1.25 is 1899-12-29 06:00.
    long long seconds = std::llround(std::fabs(dayNumber - whole) * 86400.0);
    long long day = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
        if (day > kLastJetDay) return std::nullopt;
    }
    int year = 0, month = 0, mday = 0;
    civilFromDays(day + kJetEpochFromUnix, year, month, mday);
    char text[64];
    if (seconds == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, mday);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", year, month, mday, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    }
    return std::string(text);
}

const char* accessTypeName(AccessType type) {
    switch (type) {
        case AccessType::Boolean:
            return "Boolean";
        case AccessType::Byte:
            return "Byte";
        case AccessType::Integer:
            return "Integer";
        case AccessType::Long:
            return "Long";
        case AccessType::Currency:
            return "Currency";
        case AccessType::Single:
            return "Single";
        case AccessType::Double:
            return "Double";
        case AccessType::DateTime:
            return "DateTime";
        case AccessType::Binary:
            return "Binary";
        case AccessType::Text:
            return "Text";
        case AccessType::OleObject:
            return "OLE Object";
        case AccessType::Memo:
            return "Memo";
        case AccessType::ReplicationId:
            return "Replication ID";
        case AccessType::Decimal:
            return "Decimal";
        case AccessType::Unsupported:
            return "Unsupported";
    }
    return "Unsupported";
}

const AccessColumn* AccessTable::findColumn(std::string_view columnName) const {
    for (const AccessColumn& col : columns)
        if (asciiEqualNoCase(col.name, columnName)) return &col;
    return nullptr;
}

AccessFile::AccessFile(const fs::path& file, AccessOptions options) : m_path(file), m_options(std::move(options)) {
    m_kind = databaseFileKind(file);
    if (m_kind == DatabaseFileKind::Ace)
        throw DbError("파일 " + file.string() +
                      "은(는) Access 2007 이후 형식(.accdb)이라 읽을 수 없습니다. Access 97~2003 형식(.mdb)만 "
                      "읽을 수 있습니다. (an Access 2007 or later database)");
    if (m_kind != DatabaseFileKind::Jet3 && m_kind != DatabaseFileKind::Jet4)
        throw DbError("파일 " + file.string() +
                      "은(는) Access 데이터베이스 파일이 아닙니다. (the file is not an Access database file)");

    // Jet writes whole pages; anything else was cut off or added to.
    const std::uintmax_t page = m_kind == DatabaseFileKind::Jet3 ? 2048 : 4096;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) throw DbError("파일 " + file.string() + "을(를) 읽을 수 없습니다. (" + ec.message() + ")");
    if (size % page != 0 || size < 3 * page)
        failRead(file, "the file is damaged (its length is not a whole number of pages)");
    m_memoryAllowance = readerMemoryAllowance(m_options, size);

    if (m_kind == DatabaseFileKind::Jet3) {
        iconv_t probe = ::iconv_open("UTF-8", m_options.jet3CodePage.c_str());
        if (probe == kNoIconv)
            throw DbError("Access 97 파일의 코드 페이지 \"" + m_options.jet3CodePage +
                          "\"을(를) 알 수 없습니다. (unknown code page for Access 97 files)");
        ::iconv_close(probe);
    }

    std::error_code tempError;
    const fs::path temp = fs::temp_directory_path(tempError);
    if (tempError) throw DbError("임시 폴더를 찾을 수 없습니다. (" + tempError.message() + ")");
    std::string folder = (temp / "velt-mdb-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        throw DbError(std::string("임시 폴더를 만들 수 없습니다. (") + std::strerror(errno) + ")");
    m_folder = folder;
    try {
        m_copy = m_folder / "copy.db";
        // Created here with mode 0600, which SQLite's journals then take over,
        // and given its header at once, so that a read-only connection opens it
        // before the first copy.
        int fd = ::open(m_copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw DbError("임시 파일 " + m_copy.string() + "을(를) 만들 수 없습니다. (" + std::strerror(errno) + ")");
        ::close(fd);
        openCopy(m_copy, "VACUUM");

        detail::AccessTask task{m_path.string(), m_options.jet3CodePage, true, {}};
        ReaderProcess reader(task, m_options.stallLimit, m_memoryAllowance);
        char type;
        std::string_view payload;
        bool done = false;
        while (!done && reader.next(type, payload)) {
            switch (type) {
                case wire::kTable:
                    m_tables.push_back(parseTable(payload, m_kind));
                    break;
                case wire::kError:
                    throw ReadFailure(readError(payload));
                case wire::kDone:
                    done = true;
                    break;
                default:
                    throw ReadFailure("the reader sent an unexpected message");
            }
        }
        if (!done) reader.endedEarly();
        reader.finish();
    } catch (const ReadFailure& e) {
        removeFolder();
        failRead(m_path, e.what(), e.reason);
    } catch (const wire::Parser::Broken& e) {
        removeFolder();
        failRead(m_path, e.what());
    } catch (...) {
        removeFolder();
        throw;
    }
}

AccessFile::~AccessFile() {
    removeFolder();
}

AccessFile::AccessFile(AccessFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_kind(other.m_kind),
      m_options(std::move(other.m_options)),
      m_folder(std::exchange(other.m_folder, {})),
      m_copy(std::exchange(other.m_copy, {})),
      m_tables(std::move(other.m_tables)),
      m_copied(std::move(other.m_copied)),
      m_memoryAllowance(other.m_memoryAllowance) {}

AccessFile& AccessFile::operator=(AccessFile&& other) noexcept {
    if (this != &other) {
        removeFolder();
        m_path = std::move(other.m_path);
        m_kind = other.m_kind;
        m_options = std::move(other.m_options);
        m_folder = std::exchange(other.m_folder, {});
        m_copy = std::exchange(other.m_copy, {});
        m_tables = std::move(other.m_tables);
        m_copied = std::move(other.m_copied);
        m_memoryAllowance = other.m_memoryAllowance;
    }
    return *this;
}

void AccessFile::removeFolder() noexcept {
    if (m_folder.empty()) return;
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    m_folder.clear();
}

const AccessTable* AccessFile::findTable(std::string_view name) const {
    for (const AccessTable& table : m_tables)
        if (asciiEqualNoCase(table.name, name)) return &table;
    return nullptr;
}

bool AccessFile::isCopied(std::string_view name) const {
    return std::any_of(m_copied.begin(), m_copied.end(),
                       [&](const std::string& copied) { return asciiEqualNoCase(copied, name); });
}

void AccessFile::copyAllTables(const AccessProgress& progress) {
    std::vector<std::string> names;
    for (const AccessTable& table : m_tables) names.push_back(table.name);
    copyTables(names, progress);
}

void AccessFile::copyTables(const std::vector<std::string>& names, const AccessProgress& progress) {
    if (m_folder.empty()) throw DbError("Access 파일이 닫혀 있습니다. (the Access file is closed)");
    std::vector<const AccessTable*> todo;
    for (const std::string& name : names) {
        const AccessTable* table = findTable(name);
        if (!table)
            throw DbError("Access 파일 " + m_path.string() + "에 표 \"" + name + "\"이(가) 없습니다. (has no table \"" +
                          name + "\")");
        if (!isCopied(table->name) && std::find(todo.begin(), todo.end(), table) == todo.end()) todo.push_back(table);
    }
    if (todo.empty()) return;
    std::int64_t total = 0;
    for (const AccessTable* table : todo) total += table->rowCount;

    detail::DbPtr db = openCopy(m_copy, "BEGIN IMMEDIATE");

    detail::AccessTask task{m_path.string(), m_options.jet3CodePage, false, {}};
    for (const AccessTable* table : todo) task.tables.push_back(table->name);
    try {
        ReaderProcess reader(task, m_options.stallLimit, m_memoryAllowance);
        std::size_t next = 0;  // index in todo of the table the reader sends next
        const AccessTable* current = nullptr;
        detail::StmtPtr insert;
        std::size_t columns = 0;
        std::int64_t rows = 0, done = 0;
        bool finished = false;
        char type;
        std::string_view payload;
        while (!finished && reader.next(type, payload)) {
            switch (type) {
                case wire::kBegin: {
                    AccessTable table = parseTable(payload, m_kind);
                    if (current || next >= todo.size() || table.name != todo[next]->name || table.columns.empty())
                        throw ReadFailure("the reader sent an unexpected table");
                    current = todo[next++];
                    std::string create = "CREATE TABLE " + quoteName(table.name) + " (";
                    std::string values;
                    for (std::size_t i = 0; i < table.columns.size(); ++i) {
                        create +=
                            (i ? ", " : "") + quoteName(table.columns[i].name) + " " + table.columns[i].sqliteType;
                        values += i ? ", ?" : "?";
                    }
                    // Names come from the file; a damaged one (or one read in
                    // the wrong code page) may clash with another.
                    if (sqlite3_exec(db.get(), (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                        throw ReadFailure("table \"" + table.name + "\" cannot be copied (" + sqlite3_errmsg(db.get()) +
                                          "); the file may be damaged, or its code page is not the one set");
                    insert = detail::prepareOne(db.get(),
                                                "INSERT INTO " + quoteName(table.name) + " VALUES (" + values + ")");
                    columns = table.columns.size();
                    rows = 0;
                    break;
                }
                case wire::kRow: {
                    if (!current) throw ReadFailure("the reader sent a row outside a table");
                    wire::Parser p(payload.data(), payload.size());
                    sqlite3_stmt* stmt = insert.get();
                    for (std::size_t i = 0; i < columns; ++i) {
                        const int at = static_cast<int>(i) + 1;
                        int bound = SQLITE_OK;
                        switch (p.u8()) {
                            case wire::kNull:
                                bound = sqlite3_bind_null(stmt, at);
                                break;
                            case wire::kInteger:
                                bound = sqlite3_bind_int64(stmt, at, p.i64());
                                break;
                            case wire::kReal:
                                bound = sqlite3_bind_double(stmt, at, p.f64());
                                break;
                            case wire::kText: {
                                std::string_view v = p.bytes();
                                bound = sqlite3_bind_text64(stmt, at, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
                                break;
                            }
                            case wire::kBlob: {
                                std::string_view v = p.bytes();
                                bound = sqlite3_bind_blob64(stmt, at, v.data(), v.size(), SQLITE_STATIC);
                                break;
                            }
                            default:
                                throw wire::Parser::Broken();
                        }
                        if (bound != SQLITE_OK) detail::throwSqlite(db.get());
                    }
                    if (!p.atEnd()) throw wire::Parser::Broken();
                    if (sqlite3_step(stmt) != SQLITE_DONE) detail::throwSqlite(db.get());
                    sqlite3_reset(stmt);
                    sqlite3_clear_bindings(stmt);
                    ++rows;
                    ++done;
                    if (progress && done % 1000 == 0) progress(done, total);
                    break;
                }
                case wire::kEnd: {
                    wire::Parser p(payload.data(), payload.size());
                    if (!current || p.i64() != rows) throw ReadFailure("the reader lost rows on the way");
                    current = nullptr;
                    insert.reset();
                    if (progress) progress(done, total);
                    break;
                }
                case wire::kError:
                    throw ReadFailure(readError(payload));
                case wire::kDone:
                    if (current || next != todo.size()) throw ReadFailure("the reader stopped before the last table");
                    finished = true;
                    break;
                default:
                    throw ReadFailure("the reader sent an unexpected message");
            }
        }
        if (!finished) reader.endedEarly();
        reader.finish();
        execRaw(db.get(), "COMMIT");
    } catch (const ReadFailure& e) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        failRead(m_path, e.what(), e.reason);
    } catch (const wire::Parser::Broken& e) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        failRead(m_path, e.what());
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (const AccessTable* table : todo) m_copied.push_back(table->name);
}

void setAccessChildHook(std::function<void()> hook) {
    childHook() = std::move(hook);
}

}  // namespace velt::db
