#include "platform/db/BackgroundCheckpoint.h"

#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteUtil.h"

#include <QLoggingCategory>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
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
    // Whether a checkpoint of this process copies the file's log now: a
    // background checkpoint of one of its connections, or a turn's holder
    // folding the log itself.
    bool copying(const FileKey& key) {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(key);
        return found != m_entries.end() && (found->second.background > 0 || found->second.turns > 0);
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

// The logs whose copy another program held past a writer's wait, by file:
// every writer of the process writes at once, without waiting again, until
// that log has been copied whole or started over. Each log as its start
// named it (LogMark::sameStart).
class HeldLogs {
public:
    bool isHeld(const FileKey& key, const detail::LogMark& mark) {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(key);
        return found != m_held.end() && found->second.sameStart(mark);
    }
    // True when the log was not held before (the user is told then).
    bool hold(const FileKey& key, const detail::LogMark& mark) {
        std::lock_guard lock(m_mutex);
        detail::LogMark& held = m_held[key];
        const bool fresh = !held.sameStart(mark);
        held = mark;
        return fresh;
    }
    void release(const FileKey& key) {
        std::lock_guard lock(m_mutex);
        m_held.erase(key);
    }

private:
    std::mutex m_mutex;
    std::map<FileKey, detail::LogMark> m_held;
};

HeldLogs& heldLogs() {
    static HeldLogs* h = new HeldLogs;  // lives past static destruction, as the turns
    return *h;
}

std::mutex gNoticeMutex;
HeldLogNotice& noticeSlot() {
    static HeldLogNotice* n = new HeldLogNotice;
    return *n;
}

void noticeHeldLog(const std::filesystem::path& file) {
    HeldLogNotice notice;
    {
        std::lock_guard lock(gNoticeMutex);
        notice = noticeSlot();
    }
    if (notice) notice(file);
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

void setHeldLogNotice(HeldLogNotice notice) {
    std::lock_guard lock(gNoticeMutex);
    noticeSlot() = std::move(notice);
}

std::string heldLogText(const std::filesystem::path& file) {
    // A sentence to a line, each short enough for the box at its narrowest.
    return "다른 프로그램이 데이터베이스의 로그를 파일에 옮기다가 멈춰 있습니다.\n" + file.string() +
           "\n저장은 그대로 됩니다.\n그 프로그램이 로그를 놓을 때까지 로그 파일이 커집니다.\n"
           "멈춘 프로그램을 다시 진행시키거나 끝내십시오.\n(디버거에서 멈춘 프로그램, 일시 중지된 로그인 등)";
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
    // How the worker's last checkpoint ended (none: it had nothing to do).
    std::optional<BackgroundCheckpointEvent> lastOutcome;
    // The copy a writer waits for (the log as far as it was copied then),
    // and since when. Only the connection's thread.
    LogMark waitedFor;
    std::chrono::steady_clock::time_point waitingSince;
    // The copied log that a restarting checkpoint was run for.
    LogMark restarted;
    // The log whose copy readers held back last, and since when.
    LogMark readersSeen;
    std::chrono::steady_clock::time_point readersSince;
    // A reader kept a copy back past the wait: later writes go on at once
    // until a log is copied whole.
    bool readersKeep = false;
    // The logs under their names as last found to be the connection's own
    // (logHidden); only the connection's thread.
    bool logsKnown = false;
    std::filesystem::path walName, shmName;
    FileKey wal, shm;
    // The log's file as SQLite has it open for the connection, seen inside
    // a write transaction on a file in WAL mode (readLogMark); only the
    // connection's thread.
    sqlite3_file* logFile = nullptr;

    void work();
    // Under `mutex`: the worker is to checkpoint (again); false when no
    // thread could be started.
    bool requestLocked();
    // Where the file's name leads now; false when nowhere.
    bool lookUp(FileKey& now) const { return fileKeyOf(file, now); }
    bool isOpened(const FileKey& key) const { return !openedKnown || key == opened; }
    // The file as the logs held by another program know it: the one the
    // connection opened (by its name when that could not be examined).
    FileKey heldKey() const {
        return openedKnown ? opened
                           : FileKey{0, static_cast<unsigned long long>(std::hash<std::string>{}(file.string()))};
    }
    std::optional<BackgroundCheckpointEvent> checkpointOnce();
    // Whether a checkpoint of this process copies the file's log now.
    bool copyingHere() const { return openedKnown && turns().copying(opened); }
    void closeHandle();
    // Has the worker checkpoint now and waits until it is idle again, or
    // until `deadline` (false). `outcome` is how its last checkpoint ended.
    bool copyNow(std::chrono::steady_clock::time_point deadline, std::optional<BackgroundCheckpointEvent>& outcome);
};

namespace {

// The longest wait of a writer for the copy of one log (by another
// program's checkpoint, which holds it) before it gives up and writes.
constexpr std::chrono::milliseconds kOtherCheckpointWait{10000};
std::atomic<long long> gFoldWaitLimitMs{0};

// How long a writer lets readers of the log (that began before its copy
// ended) finish, so that the copy ends and the write starts the log over;
// a reader that keeps the log longer keeps it, and the write is appended.
constexpr std::chrono::milliseconds kReaderWait{200};
// How often a writer asks its worker to copy again while another program's
// checkpoint holds the copy.
constexpr std::chrono::milliseconds kRequestAgain{50};

// The log a write may not begin on until it is copied: SQLite's own
// threshold of checkpoints (every commit that leaves the log there is
// copied at once, inline or by the worker), or the threshold of background
// checkpoints when that is lower.
unsigned foldPages() {
    return static_cast<unsigned>(std::min(backgroundCheckpointPages(), kInlineCheckpointPages));
}

std::chrono::milliseconds foldWaitLimit() {
    const long long ms = gFoldWaitLimitMs.load(std::memory_order_relaxed);
    return ms > 0 ? std::chrono::milliseconds(ms) : kOtherCheckpointWait;
}

// The log as its index tells it. The index is read where SQLite keeps it
// mapped for the connection (the region its file layer gives), not through
// a file of our own: closing a file of the index would drop the locks
// SQLite holds on it for the process. The index's header is kept twice, and
// a writer changes the second copy first: a header is taken when both
// copies read alike. A file written with a rollback journal (switched to
// it by a statement of the connection) has no index, and mapping one would
// make an -shm beside it that nothing takes away: unknown then. The
// header's format versions tell the mode (2 for WAL).
//
// The file's mode is told without reading its header again while the
// connection's journal is the log file `logFile` holds: SQLite gives the
// log's file as the journal only while the connection is in WAL mode, and
// another program cannot take a file out of WAL mode while a connection
// has it open in it; only a statement of the connection could. With
// `walKnown` the caller read the header a moment ago, inside the write
// transaction it began: the header says WAL, and the journal then given is
// the log's file, kept in `logFile` for the next marks.
LogMark readLogMark(sqlite3* db, sqlite3_file** logFile = nullptr, bool walKnown = false) {
    LogMark mark;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return mark;
    sqlite3_file* journal = nullptr;
    if (logFile && sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK)
        journal = nullptr;
    const bool logAsBefore = logFile && *logFile && journal == *logFile && journal->pMethods;
    if (!walKnown && !logAsBefore) {
        if (logFile) *logFile = nullptr;
        unsigned char versions[2] = {0, 0};
        if (file->pMethods->xRead(file, versions, 2, 18) != SQLITE_OK || versions[0] != 2 || versions[1] != 2)
            return mark;
    }
    if (walKnown && logFile && journal && journal->pMethods) *logFile = journal;
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region) return mark;
    const auto* bytes = static_cast<const volatile unsigned char*>(region);
    // The header (48 bytes) at 0 and again at 48, then the count of frames
    // copied at 96; numbers in the machine's own order.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char first[48];
        unsigned char second[48];
        unsigned char copied[4];
        for (int i = 0; i < 48; ++i) first[i] = bytes[i];
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (int i = 0; i < 48; ++i) second[i] = bytes[48 + i];
        for (int i = 0; i < 4; ++i) copied[i] = bytes[96 + i];
        if (std::memcmp(first, second, sizeof first) != 0 || first[12] == 0) {
            std::this_thread::yield();
            continue;
        }
        std::uint32_t v = 0;
        std::memcpy(&v, first + 8, 4);
        mark.change = v;
        std::memcpy(&v, first + 16, 4);
        mark.frames = v;
        std::memcpy(&v, first + 32, 4);
        mark.salt1 = v;
        std::memcpy(&v, first + 36, 4);
        mark.salt2 = v;
        std::memcpy(&v, copied, 4);
        mark.copied = v;
        mark.known = true;
        return mark;
    }
    return mark;
}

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

bool BackgroundCheckpointer::fileReplaced() const noexcept {
    if (!m_state->openedKnown) return false;
    FileKey now;
    return !m_state->lookUp(now) || !m_state->isOpened(now);
}

bool BackgroundCheckpointer::logHidden() noexcept {
    State& s = *m_state;
    try {
        if (s.logsKnown) {
            FileKey wal, shm;
            if (fileKeyOf(s.walName, wal) && fileKeyOf(s.shmName, shm) && wal == s.wal && shm == s.shm) return false;
        }
        // First, or something changed under the names: the open files tell.
        s.logsKnown = false;
        if (logHiddenFromOthers(s.file)) return true;
        std::error_code error;
        const std::filesystem::path whole =
            std::filesystem::weakly_canonical(std::filesystem::absolute(s.file, error), error);
        if (error) return false;
        s.walName = whole.string() + "-wal";
        s.shmName = whole.string() + "-shm";
        // Known only while both are there (the log is open with the
        // connection's first read); else the open files are looked at again.
        s.logsKnown = fileKeyOf(s.walName, s.wal) && fileKeyOf(s.shmName, s.shm);
        return false;
    } catch (...) {
        return false;
    }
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
    {
        std::unique_lock lock(s.mutex);
        if (!s.replaced && !s.stopping && pages >= backgroundCheckpointPages()) {
            if (s.requestLocked()) return;
        } else if (pages < kInlineCheckpointPages) {
            return;
        }
    }
    // As SQLite's own automatic checkpoint: passive, its result ignored (a
    // checkpoint that cannot run now is retried by a later commit).
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool BackgroundCheckpointer::State::copyNow(std::chrono::steady_clock::time_point deadline,
                                            std::optional<BackgroundCheckpointEvent>& outcome) {
    std::unique_lock lock(mutex);
    if (stopping || !requestLocked()) {
        outcome = BackgroundCheckpointEvent::Failed;
        return true;
    }
    if (!changed.wait_until(lock, deadline, [&] { return (!pending && !running) || stopping; })) return false;
    outcome = stopping ? std::optional(BackgroundCheckpointEvent::Interrupted) : lastOutcome;
    return true;
}

namespace {

void warnGaveUp(const std::filesystem::path& file, std::chrono::milliseconds waited, const char* why) {
    qCWarning(lcCheckpoint).noquote().nospace()
        << "gave up waiting for the log of " << QString::fromStdString(file.string()) << " to be copied into the file "
        << "after " << waited.count() << " ms (" << why << "); the write goes on and is appended to the log, which "
        << "may grow past its bound until the next write finds it copied";
}

}  // namespace

LogMark BackgroundCheckpointer::foldBeforeWriting(sqlite3* db, std::chrono::steady_clock::time_point deadline,
                                                  std::chrono::milliseconds busyTimeout) {
    using Clock = std::chrono::steady_clock;
    State& s = *m_state;
    const unsigned threshold = foldPages();
    // The worker is asked to copy again only now and then while another
    // program's checkpoint holds the copy: each try opens the file and
    // reads, and a reader that begins while the log is not yet copied keeps
    // the next writer from starting the log over.
    Clock::time_point nextRequest = Clock::now();
    const FileKey key = s.heldKey();
    for (;;) {
        const LogMark mark = readLogMark(db, &s.logFile);
        if (!mark.known || mark.frames < threshold) {
            // A log below the threshold is appended to.
            s.readersKeep = false;
            if (mark.known) heldLogs().release(key);
            return mark;
        }
        {
            std::lock_guard lock(s.mutex);
            // The worker copies nothing into a file put under the name; the
            // connection's commits then checkpoint inline, as before.
            if (s.replaced || s.stopping) return mark;
        }
        if (mark.copied >= mark.frames) {
            s.readersKeep = false;
            heldLogs().release(key);
            // Copied whole: SQLite starts the log over at the next write,
            // unless a reader that began before the copy ended still holds
            // it. A restarting checkpoint waits for such readers a moment
            // (readers that begin now read the file alone), so that the
            // next write starts over; one that keeps reading longer keeps
            // the log, as with SQLite's own checkpoints.
            // The checkpoint that copied the log holds it a moment after it
            // shows it copied (its readers' lock, which a writer beginning
            // then cannot share and would append): the restarting
            // checkpoint, which waits for it too, is tried again until it
            // runs.
            if (!s.restarted.sameLog(mark)) {
                s.restarted = mark;
                const auto until = std::min(deadline, Clock::now() + kReaderWait);
                for (;;) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
                    detail::setBusyWait(db, std::max(std::chrono::milliseconds(0), left));
                    const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
                    if (rc == SQLITE_OK || (rc & 0xFF) != SQLITE_BUSY || Clock::now() >= until) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                detail::setBusyWait(db, busyTimeout);
            }
            return readLogMark(db);
        }
        // Another program held this log's copy past a writer's wait: the
        // writes go on at once until it is copied whole.
        if (heldLogs().isHeld(key, mark)) return mark;
        const auto now = Clock::now();
        // One copy is waited for the limit in all, however many commits
        // were appended meanwhile: a copy that moves is another wait.
        if (!s.waitedFor.sameCopy(mark)) {
            s.waitedFor = mark;
            s.waitingSince = now;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.waitingSince);
        // Past the limit, the copy waited for is this process's own.
        bool ownCopy = false;
        if (waited >= foldWaitLimit()) {
            // A checkpoint of this process that copies a large log (hundreds
            // of megabytes at a million patents) may take longer than the
            // limit: that copy moves and ends, and is waited for within the
            // deadline, never taken for another program's. The writer gives
            // up only at a moment when none of this process runs.
            ownCopy = s.copyingHere();
            if (!ownCopy) {
                s.waitedFor = LogMark{};
                if (heldLogs().hold(key, mark)) {
                    warnGaveUp(s.file, waited, "another program's checkpoint held the copy");
                    noticeHeldLog(s.file);
                }
                return mark;
            }
        }
        if (now >= deadline) break;
        if (now < nextRequest) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // The worker copies what the log holds, whoever committed it; its
        // checkpoint is answered busy while another program's holds the copy.
        std::optional<BackgroundCheckpointEvent> outcome;
        const auto until = ownCopy ? deadline : std::min(deadline, s.waitingSince + foldWaitLimit());
        if (!s.copyNow(until, outcome)) continue;
        if (!outcome || *outcome == BackgroundCheckpointEvent::Busy) {
            // Another program's checkpoint holds the copy (or this
            // process's own fold of the log, a turn, is under way): the
            // log is watched until it is copied.
            nextRequest = Clock::now() + kRequestAgain;
        } else if (*outcome == BackgroundCheckpointEvent::Partial) {
            // A reader keeps the rest. Readers of the programs are short: the
            // copy is tried again a moment later; a reader that keeps the log
            // longer keeps it, and the transaction is appended, as with
            // SQLite's own checkpoints.
            // Once a reader has kept it that long, later writes do not wait
            // again until the log is copied whole.
            if (s.readersKeep) return readLogMark(db);
            if (!s.readersSeen.sameLog(mark)) {
                s.readersSeen = mark;
                s.readersSince = Clock::now();
            }
            if (Clock::now() - s.readersSince >= kReaderWait) {
                s.readersKeep = true;
                return readLogMark(db);
            }
            nextRequest = Clock::now() + std::chrono::milliseconds(5);
        } else if (*outcome != BackgroundCheckpointEvent::Complete) {
            // Interrupted (the connection closes), failed, or another file
            // under the name: nothing better than writing.
            return readLogMark(db);
        }
    }
    throw DbError(std::string("database is locked (") + (s.copyingHere() ? "this program" : "another program") +
                      " is still copying the log of " + s.file.string() + " into the file)",
                  SQLITE_BUSY);
}

bool BackgroundCheckpointer::mayWrite(sqlite3* db, const LogMark& folded) const {
    // Between the mark the write began with and now the connection ran its
    // BEGIN only, which leaves the file's mode as it was.
    const LogMark now = readLogMark(db, &m_state->logFile, folded.known);
    if (!now.known || now.frames < foldPages()) return true;
    return now.sameLog(folded);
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
        lastOutcome = outcome;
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
        // A log removed beside the program is copied into the file by
        // nobody (DatabaseFiles.h): it is taken as a file replaced.
        const bool replaced = rc == SQLITE_OK && (!lookUp(now) || !isOpened(now) || logHiddenFromOthers(file));
        if (replaced) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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

namespace testing {

void setLogFoldWaitLimit(std::chrono::milliseconds limit) {
    detail::gFoldWaitLimitMs.store(limit.count(), std::memory_order_relaxed);
}

}  // namespace testing
}  // namespace velt::db
