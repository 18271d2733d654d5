#pragma once
// Checkpoints of large commits, away from the wait of whoever committed.
//
// In WAL mode a commit appends the pages it changed to the file's log, and a
// checkpoint later copies them into the database file itself. SQLite runs
// that checkpoint inside the commit that leaves the log at 1,000 pages or
// more; after a commit of hundreds of megabytes (a working table of every
// patent's abstract and claims) the user would wait seconds for that copy
// after the commit itself was done. A read-write Connection therefore hands
// the checkpoint of a commit that leaves its log at
// backgroundCheckpointPages() or more to a worker of its own: a thread with
// its own connection to the file, which runs SQLite's passive checkpoint
// (it never waits for readers or writers, copies what no reader still needs
// and is safe to interrupt: the file stays sound and the log keeps what was
// not copied). Smaller commits checkpoint inline, as SQLite does by itself.
//
// What a commit promises is unchanged: it is in the log when it returns, and
// the log (WAL, synchronous=NORMAL) is synced into the file by the checkpoint,
// which now comes a moment later for a large commit, as it always did for a
// small one.
//
// What bounds the log: SQLite writes a transaction from the log's start
// again only when the transaction begins after the whole log was copied
// and no reader still reads it; one that begins earlier is appended. A
// write transaction of a Connection (begin()) therefore never begins on a
// log that holds 1,000 pages or more not yet copied (SQLite's own threshold
// of checkpoints, from which every commit's log is copied at once, inline
// or by the worker; the threshold of background checkpoints when that is
// lower): it first waits until they are copied, by whoever copies them
// (its own worker, another connection's, another program's: its worker's
// checkpoint is answered busy while another holds the copy, and the log is
// watched until it is copied), lets readers that began before the copy
// ended finish for a moment (a restarting checkpoint), and then, holding
// the write lock, checks that no other writer committed meanwhile (else it
// lets the lock go and waits again). Waiting in the commit hook instead,
// after the write lock was released, let a writer already queued for the
// lock (another program, in its busy handler) begin first and append, and
// the next, and so on: the log grew by a commit for every writer in the
// queue. A statement that writes the file outside a transaction is begun
// the same way, as a unit of its own (Connection::execute); a deferred
// transaction (a savepoint begun outside one) waits for the copy before
// its first write when it has read nothing yet. Now the log stays within
// 1,000 pages and one commit, or one commit when it starts over, however
// many programs of ours write and however they write; what a writer reads
// of the log is its index (-shm) as SQLite keeps it mapped, whoever
// committed. Not bounded so: a reader that keeps part of the log (as with
// SQLite's own checkpoints), a writer that is not ours (another program
// that appends as SQLite does by itself), a deferred transaction that read
// before it wrote, and a statement that writes while a read of the same
// connection is under way (a record set walked). The wait counts against the
// connection's busy timeout: past it, begin() fails busy, as it does while
// another writer holds the lock, and a caller that waits out writers in
// slices (the data manager) repaints and tries again. After ten seconds of
// waiting for one copy that does not move (another program's checkpoint
// that holds the copy and does not end it: a program stopped in a
// debugger or a suspended session), the writer gives up, says so on the
// log of warnings, has the user told once (setHeldLogNotice) and writes.
// A copy by a checkpoint of this process (its worker or another
// connection's copying a large log, a turn's holder folding it) is no such
// hold: it moves and ends, however long it takes, and is waited for within
// the busy timeout; the writer gives up only at a moment when no
// checkpoint of this process runs, and a wait that ends busy says whose
// copy it waited for. After giving up, every writer of the process writes
// at once, without waiting again, until that log has been copied whole or
// started over. (The log was
// once told by what every commit changes, so that each commit waited the
// whole ten seconds again.) A connection also limits its log file
// to the threshold of background checkpoints (journal_size_limit): a log
// started over leaves the file at that size, or at that of its first commit
// when larger, instead of at its largest.
//
// The worker opens the file by its name. Before it checkpoints, it checks
// that the name still leads to the file that the connection opened (device
// and inode): a file put in its place (another file renamed over it) would
// otherwise get the old file's log copied into it. It then skips the
// checkpoint and says so on the log of warnings; the connection's own
// checkpoints, inline and at its close, write into the file it has open.
// The file must not be replaced while a program has it open.
//
// A checkpoint that must fold the whole log into the file now (a new
// database before it gets its name, a compaction) takes a CheckpointTurn
// first: SQLite refuses a second checkpointer at once instead of waiting.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace velt::db {

// The log size (pages) from which a commit's checkpoint runs in the
// background. The default is four times SQLite's own threshold of automatic
// checkpoints: only a commit that by itself writes some 16 MB or more gets
// there, and below that the inline copy takes a few hundredths of a second.
constexpr int kDefaultBackgroundCheckpointPages = 4096;
int backgroundCheckpointPages() noexcept;
// It is also the size a connection limits its log file to
// (journal_size_limit, taken when the connection opens; no more than the
// default's). A setting of the process (tests lower
// it to make small databases take the background path); values below 1 are
// taken as 1.
void setBackgroundCheckpointPages(int pages) noexcept;

// While it lives, checkpoints of the file by this process are the holder's:
// the constructor waits for a background checkpoint of the same file (the
// same file under any name) to end, and none starts until the turn is
// destroyed. Other programs' checkpoints are not covered: SQLite still
// answers busy while one of theirs runs. One thread; never throws (a file
// that cannot be examined gets no turn and waits for nothing).
class CheckpointTurn {
public:
    explicit CheckpointTurn(const std::filesystem::path& file);
    ~CheckpointTurn();
    CheckpointTurn(const CheckpointTurn&) = delete;
    CheckpointTurn& operator=(const CheckpointTurn&) = delete;

private:
    bool m_held = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

// For tests only: told, on the worker's thread, when a background checkpoint
// starts and how it ended. Pass {} to remove it.
enum class BackgroundCheckpointEvent {
    Started,
    Complete,     // the whole log is in the file
    Partial,      // a reader still needed part of the log; the next large commit retries
    Interrupted,  // the connection closed meanwhile
    Busy,         // another program was checkpointing the file
    Failed,       // any other error (the log keeps everything)
    Replaced,     // the name leads to another file than the connection's: nothing copied
};
using BackgroundCheckpointObserver =
    std::function<void(const std::filesystem::path& file, BackgroundCheckpointEvent event)>;
void setBackgroundCheckpointObserver(BackgroundCheckpointObserver observer);

// Told, on the writing thread, when a writer of this process first gives up
// waiting for another program's copy of a file's log (that program holds
// the copy and does not end it: stopped in a debugger, a suspended
// session): the writes go on and the log grows until it is copied. Once
// per such log and process; `file` is the database file. The programs
// tell the user (heldLogText); it must not wait for the user nor touch
// the database. Pass {} to remove it.
using HeldLogNotice = std::function<void(const std::filesystem::path& file)>;
void setHeldLogNotice(HeldLogNotice notice);

// What the user is told then, in Korean: that another program holds the
// database's log, that writes go on while the log grows, and what to do.
std::string heldLogText(const std::filesystem::path& file);

namespace testing {

// For tests: the longest wait for another program's copy of the log before
// a writer gives up on it (ten seconds otherwise). Pass 0 for the default.
void setLogFoldWaitLimit(std::chrono::milliseconds limit);

}  // namespace testing

namespace detail {

// The log as its index (-shm) tells it: the frames it holds, how many of
// them are copied into the file, and what names this log (a change counter
// of its writers and the salts of its start). Unknown where the index
// cannot be read.
struct LogMark {
    bool known = false;
    unsigned change = 0;
    unsigned frames = 0;
    unsigned copied = 0;
    unsigned salt1 = 0;
    unsigned salt2 = 0;
    bool sameLog(const LogMark& o) const {
        return known && o.known && change == o.change && frames == o.frames && salt1 == o.salt1 && salt2 == o.salt2;
    }
    // The same log since it was started (the salts a start gives it),
    // whatever was appended to it since.
    bool sameStart(const LogMark& o) const { return known && o.known && salt1 == o.salt1 && salt2 == o.salt2; }
    // The same copy of it under way: as far copied as before. A copy
    // moves this only when it ends, so a copy that hangs keeps it.
    bool sameCopy(const LogMark& o) const { return sameStart(o) && copied == o.copied; }
};

// The worker of one read-write connection. Its thread starts at the first
// request and lives until stop(); it opens its own connection for each
// checkpoint and closes it after, so between checkpoints it holds nothing of
// the file.
class BackgroundCheckpointer {
public:
    explicit BackgroundCheckpointer(std::filesystem::path file);
    ~BackgroundCheckpointer();  // stop()
    BackgroundCheckpointer(const BackgroundCheckpointer&) = delete;
    BackgroundCheckpointer& operator=(const BackgroundCheckpointer&) = delete;

    // Installs the commit hook on the connection's handle (before any
    // request), which hands large logs to this worker and checkpoints others
    // inline as SQLite would, and notes which file the handle opened.
    void attach(sqlite3* db);

    // What the hook does after a commit of the connection that leaves the
    // log at `pages`: hands the checkpoint to the worker (the threshold or
    // more) or checkpoints inline (SQLite's 1,000 pages or more).
    void committed(sqlite3* db, int pages);

    // Before a write transaction of the connection begins (outside a
    // transaction): when the log holds the threshold or more frames not yet
    // copied, waits until they are copied (above), and lets readers that
    // began before the copy ended finish a moment, so that the write starts
    // the log over. Throws DbError (busy) when `deadline` passes first. The
    // handle's busy timeout is `busyTimeout` again afterwards. Gives the
    // log as the wait left it, for mayWrite().
    LogMark foldBeforeWriting(sqlite3* db, std::chrono::steady_clock::time_point deadline,
                              std::chrono::milliseconds busyTimeout);

    // Right after the write transaction took the write lock: true when it
    // may write, that is, the log holds less than the threshold, or is the
    // one that foldBeforeWriting() left (no other writer committed since).
    bool mayWrite(sqlite3* db, const LogMark& folded) const;

    // True when the file's name no longer leads to the file the connection
    // opened (device and inode), or to no file at all. Never throws.
    bool fileReplaced() const noexcept;

    // True when a log of the file that the connection holds (its -wal or
    // -shm) was removed or replaced beside it (logHiddenFromOthers). The
    // process's open files are looked at until the logs under the names are
    // known to be the connection's; from then on a look at the names (two
    // stat calls) tells whether anything changed there, and only a change
    // is looked at closely. The connection's thread only. Never throws.
    bool logHidden() noexcept;

    // Interrupts a running checkpoint, ends the thread and waits for it.
    // After it, requests are ignored. Never throws.
    void stop() noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace detail
}  // namespace velt::db
