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
// A checkpoint that must fold the whole log into the file now (a new
// database before it gets its name, a compaction) takes a CheckpointTurn
// first: SQLite refuses a second checkpointer at once instead of waiting.

#include <filesystem>
#include <functional>
#include <memory>

struct sqlite3;

namespace velt::db {

// The log size (pages) from which a commit's checkpoint runs in the
// background. The default is four times SQLite's own threshold of automatic
// checkpoints: only a commit that by itself writes some 16 MB or more gets
// there, and below that the inline copy takes a few hundredths of a second.
constexpr int kDefaultBackgroundCheckpointPages = 4096;
int backgroundCheckpointPages() noexcept;
// A setting of the process (tests lower it to make small databases take the
// background path); values below 1 are taken as 1.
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
};
using BackgroundCheckpointObserver =
    std::function<void(const std::filesystem::path& file, BackgroundCheckpointEvent event)>;
void setBackgroundCheckpointObserver(BackgroundCheckpointObserver observer);

namespace detail {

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
    // request): large logs go to this worker, others are checkpointed
    // inline as SQLite would.
    void attach(sqlite3* db);

    // Asks for a checkpoint; one running already is followed by another.
    void request();

    // Interrupts a running checkpoint, ends the thread and waits for it.
    // After it, requests are ignored. Never throws.
    void stop() noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace detail
}  // namespace velt::db
