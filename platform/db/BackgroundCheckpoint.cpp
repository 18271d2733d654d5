#include "platform/db/BackgroundCheckpoint.h"

#include <QLoggingCategory>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcCheckpoint, "velt.db.checkpoint")

namespace velt::db {

namespace {

// SQLite's own threshold of automatic checkpoints, kept for smaller logs.
constexpr int kInlineCheckpointPages = 1000;

std::atomic<int> gBackgroundPages{kDefaultBackgroundCheckpointPages};

struct FileKey {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator<(const FileKey& o) const { return device != o.device ? device < o.device : inode < o.inode; }
    bool operator==(const FileKey& o) const { return device == o.device && inode == o.inode; }
};

bool fileKeyOf(const std::filesystem::path& file, FileKey& key) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    key.device = static_cast<unsigned long long>(st.st_dev);
    key.inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

// Who checkpoints which file in this process: background checkpoints one at
// a time per file, and none while a turn is held.
class Turns {
public:
    // Waits while another background checkpoint of the file runs; false when
    // a turn is held (its holder folds the log itself) or `stopping` is set.
    bool beginBackground(const FileKey& key, const std::atomic<bool>& stopping) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            Entry& e = m_entries[key];
            if (e.turns > 0 || stopping) {
                dropIfUnused(key);
                return false;
            }
            if (e.background == 0) {
                ++e.background;
                return true;
            }
            m_changed.wait(lock);
        }
    }
    void endBackground(const FileKey& key) {
        {
            std::lock_guard lock(m_mutex);
            --m_entries[key].background;
            dropIfUnused(key);
        }
        m_changed.notify_all();
    }
    void beginTurn(const FileKey& key) {
        std::unique_lock lock(m_mutex);
        ++m_entries[key].turns;
        m_changed.wait(lock, [&] { return m_entries[key].background == 0; });
    }
    void endTurn(const FileKey& key) {
        {
            std::lock_guard lock(m_mutex);
            --m_entries[key].turns;
            dropIfUnused(key);
        }
        m_changed.notify_all();
    }
    // Wakes workers waiting in beginBackground, so that a stopping one
    // leaves (the lock orders the wake after a worker's look at `stopping`).
    void wake() {
        { std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    }

private:
    struct Entry {
        int background = 0;
        int turns = 0;
    };
    void dropIfUnused(const FileKey& key) {
        auto it = m_entries.find(key);
        if (it != m_entries.end() && it->second.background == 0 && it->second.turns == 0) m_entries.erase(it);
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<FileKey, Entry> m_entries;
};

Turns& turns() {
    static Turns* t = new Turns;  // lives past static destruction: workers may end late
    return *t;
}

std::mutex gObserverMutex;
BackgroundCheckpointObserver& observerSlot() {
    static BackgroundCheckpointObserver* o = new BackgroundCheckpointObserver;
    return *o;
}

void tell(const std::filesystem::path& file, BackgroundCheckpointEvent event) {
    BackgroundCheckpointObserver observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = observerSlot();
    }
    if (observer) observer(file, event);
}

}  // namespace

int backgroundCheckpointPages() noexcept {
    return gBackgroundPages.load(std::memory_order_relaxed);
}

void setBackgroundCheckpointPages(int pages) noexcept {
    gBackgroundPages.store(pages < 1 ? 1 : pages, std::memory_order_relaxed);
}

void setBackgroundCheckpointObserver(BackgroundCheckpointObserver observer) {
    std::lock_guard lock(gObserverMutex);
    observerSlot() = std::move(observer);
}

CheckpointTurn::CheckpointTurn(const std::filesystem::path& file) {
    FileKey key;
    if (!fileKeyOf(file, key)) return;
    m_device = key.device;
    m_inode = key.inode;
    turns().beginTurn(key);
    m_held = true;
}

CheckpointTurn::~CheckpointTurn() {
    if (m_held) turns().endTurn(FileKey{m_device, m_inode});
}

namespace detail {

struct BackgroundCheckpointer::State {
    std::filesystem::path file;
    // The file the connection opened; a checkpoint by name goes only there.
    FileKey opened;
    bool openedKnown = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool running = false;
    // The worker found another file under the name: the connection's
    // checkpoints are inline from then on, into the file it has open.
    bool replaced = false;
    std::atomic<bool> stopping{false};
    // The worker's connection while a checkpoint runs; opened, interrupted
    // and closed under `mutex`, so that stop() never interrupts a closed one.
    sqlite3* handle = nullptr;
    std::thread thread;

    void work();
    // Under `mutex`: the worker is to checkpoint (again); false when no
    // thread could be started.
    bool requestLocked();
    // Where the file's name leads now; false when nowhere.
    bool lookUp(FileKey& now) const { return fileKeyOf(file, now); }
    bool isOpened(const FileKey& key) const { return !openedKnown || key == opened; }
    std::optional<BackgroundCheckpointEvent> checkpointOnce();
    void closeHandle();
};

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Whether the log of `file`, holding `pages` frames after a commit, held
// `threshold` frames or more before that commit: whether the commit was
// appended to them. Told by the log itself, whoever wrote it (this
// connection, another one, another program): the frame before the
// commit's first is the last frame of an earlier commit, which carries the
// database's size; the frames of one transaction carry none but its last.
// Only the frames from the threshold on are looked at. False when the log
// cannot be read.
bool appendedToThreshold(const std::filesystem::path& file, long long pages, long long threshold) {
    if (threshold < 1 || pages <= threshold) return false;
    const std::string log = file.string() + "-wal";
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool appended = false;
    unsigned char header[32];
    if (::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        bigEndian32(header + 8) >= 512 && bigEndian32(header + 8) <= 65536) {
        const std::uint32_t pageSize = bigEndian32(header + 8);
        const off_t frameBytes = off_t(24) + off_t(pageSize);
        // Frame i (from 0) starts at 32 + i * frameBytes; the last frame of
        // this commit is frame pages - 1.
        for (long long i = pages - 2; i >= threshold - 1; --i) {
            unsigned char frame[8];
            if (::pread(fd, frame, sizeof frame, 32 + off_t(i) * frameBytes) != static_cast<ssize_t>(sizeof frame))
                break;
            if (bigEndian32(frame + 4) != 0) {
                appended = true;
                break;
            }
        }
    }
    ::close(fd);
    return appended;
}

// The longest wait of a commit for another connection's checkpoint of the
// file (another program's worker) before it folds in the rest of the log.
constexpr std::chrono::seconds kOtherCheckpointWait{10};

// Called by SQLite after every commit of the connection in WAL mode, with the
// pages the log of that database now holds; the write lock is released.
int afterCommit(void* arg, sqlite3* db, const char* schema, int pages) {
    if (std::strcmp(schema, "main") == 0) {
        static_cast<BackgroundCheckpointer*>(arg)->committed(db, pages);
    } else if (pages >= kInlineCheckpointPages) {
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

}  // namespace

BackgroundCheckpointer::BackgroundCheckpointer(std::filesystem::path file) : m_state(std::make_unique<State>()) {
    m_state->file = std::move(file);
}

BackgroundCheckpointer::~BackgroundCheckpointer() {
    stop();
}

void BackgroundCheckpointer::attach(sqlite3* db) {
    // The file SQLite opened, by its full name: the worker opens it later,
    // perhaps after the process has changed its working folder. The handle
    // has read the file by now, so the name still leads to the file it has.
    if (const char* name = sqlite3_db_filename(db, "main"); name && *name) m_state->file = name;
    m_state->openedKnown = fileKeyOf(m_state->file, m_state->opened);
    sqlite3_wal_hook(db, &afterCommit, this);
}

bool BackgroundCheckpointer::State::requestLocked() {
    pending = true;
    if (!thread.joinable()) {
        try {
            thread = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had: the checkpoint waits for the next commit
            // or the close, as it would with a reader in the way.
            pending = false;
            return false;
        }
    }
    changed.notify_all();
    return true;
}

void BackgroundCheckpointer::committed(sqlite3* db, int pages) {
    State& s = *m_state;
    const long long threshold = backgroundCheckpointPages();
    bool appended = false;
    {
        std::unique_lock lock(s.mutex);
        if (s.replaced) {
            if (pages < kInlineCheckpointPages) return;
        } else if (!s.stopping && appendedToThreshold(s.file, pages, threshold)) {
            // This transaction was appended to a log that held the threshold
            // or more (it began before a large commit was copied, whoever
            // made it), and the next would be appended too: this commit waits
            // for the copy and folds in the rest itself, so that the next
            // transaction starts the log over.
            s.pending = false;
            s.changed.wait(lock, [&] { return !s.running || s.stopping; });
            appended = true;
        } else if (!s.stopping && pages >= threshold) {
            if (s.requestLocked()) return;
        } else if (pages < kInlineCheckpointPages) {
            return;
        }
    }
    // As SQLite's own automatic checkpoint: passive, its result ignored (a
    // checkpoint that cannot run now is retried by a later commit).
    int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Another connection's checkpoint of the file (another program's
    // worker copying the large commit this one was appended to) holds the
    // copy: SQLite answers busy at once. The commit waits for that copy
    // too, as for its own worker's, and then folds in the rest.
    const auto giveUp = std::chrono::steady_clock::now() + kOtherCheckpointWait;
    while (appended && (rc & 0xFF) == SQLITE_BUSY && !s.stopping && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void BackgroundCheckpointer::stop() noexcept {
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    s.stopping = true;
    s.changed.notify_all();
    turns().wake();
    if (!s.thread.joinable()) return;
    // sqlite3_wal_checkpoint_v2 clears an interrupt that comes before the
    // checkpoint has begun, so the interrupt is repeated until the
    // checkpoint has ended; the copy checks it at every page.
    while (s.running) {
        if (s.handle) sqlite3_interrupt(s.handle);
        s.changed.wait_for(lock, std::chrono::milliseconds(2));
    }
    lock.unlock();
    s.thread.join();
}

void BackgroundCheckpointer::State::work() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return pending || stopping; });
        if (stopping) return;
        pending = false;
        running = true;
        lock.unlock();
        const std::optional<BackgroundCheckpointEvent> outcome = checkpointOnce();
        lock.lock();
        running = false;
        if (outcome == BackgroundCheckpointEvent::Replaced) replaced = true;
        changed.notify_all();
        lock.unlock();
        if (outcome) tell(file, *outcome);
        lock.lock();
    }
}

void BackgroundCheckpointer::State::closeHandle() {
    std::lock_guard lock(mutex);
    sqlite3_close(handle);
    handle = nullptr;
}

namespace {

void warnReplaced(const std::filesystem::path& file) {
    qCWarning(lcCheckpoint).noquote().nospace()
        << "skipped the checkpoint of " << QString::fromStdString(file.string())
        << ": another file has taken its name since it was opened (a database must not be replaced while a program "
           "has it open); the connection checkpoints into the file it opened from now on";
}

}  // namespace

// One passive checkpoint of the file's log on a connection of its own; none
// when the turn is another's (its holder folds the log) or the worker stops.
// The name is looked up before the worker opens the file and again once it
// has opened the file and its log: when either time it leads elsewhere, the
// worker may have the other file, and copies nothing.
std::optional<BackgroundCheckpointEvent> BackgroundCheckpointer::State::checkpointOnce() {
    FileKey key;
    if (!lookUp(key)) return std::nullopt;
    if (!isOpened(key)) {
        warnReplaced(file);
        return BackgroundCheckpointEvent::Replaced;
    }
    if (!turns().beginBackground(key, stopping)) return std::nullopt;
    tell(file, BackgroundCheckpointEvent::Started);
    BackgroundCheckpointEvent outcome = BackgroundCheckpointEvent::Failed;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
        {
            std::lock_guard lock(mutex);
            handle = db;
        }
        // The checkpoint syncs the log and the file as the committing
        // connection's own would; reading the schema opens the log. No
        // transaction stays open: an idle read would keep the log's frames.
        sqlite3_busy_timeout(db, 1000);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        int logPages = -1;
        int copiedPages = -1;
        int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        FileKey now;
        const bool replaced = rc == SQLITE_OK && (!lookUp(now) || !isOpened(now));
        if (rc == SQLITE_OK && stopping) rc = SQLITE_INTERRUPT;
        if (replaced) {
            outcome = BackgroundCheckpointEvent::Replaced;
        } else {
            if (rc == SQLITE_OK)
                rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
            if ((rc & 0xFF) == SQLITE_INTERRUPT)
                outcome = BackgroundCheckpointEvent::Interrupted;
            else if ((rc & 0xFF) == SQLITE_BUSY)
                outcome = BackgroundCheckpointEvent::Busy;
            else if (rc == SQLITE_OK)
                outcome =
                    copiedPages == logPages ? BackgroundCheckpointEvent::Complete : BackgroundCheckpointEvent::Partial;
        }
        closeHandle();
        if (replaced) warnReplaced(file);
    } else {
        sqlite3_close(db);
    }
    turns().endBackground(key);
    return outcome;
}

}  // namespace detail
}  // namespace velt::db
