#pragma once
// One main program per working folder.
//
// The data source velt2, which names the current database file, is one per
// working folder, and every other program (the agent, the value program,
// the data manager's calls of each main window) goes by it and finds "the"
// main program by its window class. A second main program's DB 열기 would
// therefore move the first window's charts, notes and subject commands to
// the second one's file while the first still shows its own tree. So a
// second start ends before it reads or writes anything of the working
// folder or starts anything, and gives the user, on the screen they started
// it from, either the running program's window or a box saying where it
// runs:
// - the lock of the working folder was written on another machine (a home
//   folder shared over the network, or restored onto a new machine): its
//   program cannot be asked, so a box names that machine and offers to take
//   the lock over, as office programs do for a file another machine has
//   locked; taken over only on the user's yes;
// - the program runs on this machine in another session (another display):
//   a box says so and names its display;
// - it runs on this display: its window (and the dialog on it) comes to the
//   front.
// A lock of this machine whose program is gone (ended by force, an earlier
// boot, the host name changed since) is taken over without a word.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

namespace orbinal {

// What a lock file says of the program that wrote it, in the lines QLockFile
// writes: process id, program name, host name, machine id, boot id.
struct LockHolder {
    qint64 pid = 0;
    QString program;
    QString hostName;
    QByteArray machineId;
    QByteArray bootId;
    // False when the file does not name a process (empty, cut short, or not
    // a lock file): nothing then tells where its program runs.
    bool readable = false;
};
LockHolder ReadLockHolder(const QByteArray& content);

// This machine as a lock file names it.
struct Machine {
    QString hostName;
    QByteArray machineId;
};
Machine ThisMachine();

// Whether the lock was written on `machine`, judged as QLockFile judges it
// before it takes a lock over: by the machine id where both have one, else
// by the host name (a lock without one counts as this machine's).
bool WrittenOn(const LockHolder& holder, const Machine& machine);

// Where a program of this machine shows its windows: its X display and
// Wayland display, and its login session, as its environment names them.
struct Screen {
    QString x11Display;      // DISPLAY, host and display number only (":0", "localhost:10")
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString session;         // XDG_SESSION_ID
};
Screen ScreenFromEnvironment(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& session);
Screen ThisScreen();
// The screen of another process of this user, from its environment; none
// when it cannot be read (gone, another user's).
std::optional<Screen> ScreenOfProcess(qint64 pid);
// Two programs show on one screen unless a display both name differs (a
// display is the one each session of a machine has of its own); only where
// neither names a display does the session tell them apart. Where that
// cannot be told, they count as one screen.
bool SameScreen(const Screen& a, const Screen& b);
// "디스플레이 :0", "세션 3", both, or "" (for the boxes).
QString NameOfScreen(const Screen& screen);

// The lock file as it was read: its bytes, and the file itself, so that a
// take-over removes that very file and no other put in its place.
struct LockFileSeen {
    bool exists = false;
    QByteArray content;
    dev_t device = 0;
    ino_t inode = 0;
    LockHolder holder;
};

// The lock of the working folder that the running main program holds for
// its whole life (a lock file of its own there; one left by a program of
// this machine that no longer runs is taken over).
class InstanceLock {
public:
    explicit InstanceLock(const QString& workDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Another main program holds the lock: this start does not run.
    // False also where no lock file can be made there at all (the folder may
    // not be written): the program then runs as it would without the lock,
    // and its own start reports what it cannot do in that folder.
    bool heldByAnother() const { return m_heldByAnother; }
    // Tries once more (the holder may have ended meanwhile).
    void TryAgain();

    QString Path() const { return m_path; }
    LockFileSeen Read() const;

    // Takes over the lock `seen` describes: removes that file, unless it was
    // replaced or changed since, or a program of this machine holds it, and
    // takes the lock. The reason in *why when the file could not be removed.
    void TakeOver(const LockFileSeen& seen, QString* why = nullptr);

    static QString FileName();

private:
    void Take();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldByAnother = false;
    // The file this program's lock made, so that its end removes no other.
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// Decides this start on the working folder whose lock was found held: the
// boxes above, a take-over on the user's yes, or the hand-over. True when
// the start goes on (the lock is now this program's).
bool GoOnWithThisStart(InstanceLock& lock, const QString& workDir);

// Brings the running main program's window to the front, waiting at most
// `wait` for it to answer (it may still be starting). When none answers, a
// box says that the program is running already. Either way this start ends
// without a window of its own.
void HandOverToRunningProgram(std::chrono::milliseconds wait = std::chrono::seconds(30));

// The start runs on a screen nobody watches: the virtual screen that the
// run command makes where there is no display (it says so in
// VELT_UNWATCHED_SCREEN). The boxes above then say their text in the
// terminal too, and one that only tells ends the start without waiting for
// an OK nobody would press; a question says there where it waits.
bool StartsOnAnUnwatchedScreen();
QString UnwatchedQuestionText();

// The boxes' texts ("%1": the other machine, the working folder, the lock
// file, the other screen; see the .cpp).
QString OtherMachineText(const QString& host, const QString& workDir);
QString UnknownHolderText(const QString& lockFile);
QString TakeOverFailedText(const QString& lockFile, const QString& why);
QString OtherSessionText(const QString& screen, const QString& workDir);

}  // namespace orbinal
