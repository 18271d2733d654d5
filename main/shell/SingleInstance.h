#pragma once
// One main program per working folder.
//
// The data source velt2, which names the current database file, is one per
// working folder, and every other program (the agent, the value program,
// the data manager's calls of each main window) goes by it and finds "the"
// main program by its window class. A second main program's DB 열기 would
// therefore move the first window's charts, notes and subject commands to
// the second one's file while the first still shows its own tree. So a
// second start hands over to the running program, bringing its window to
// the front, and ends before it reads or writes anything of the working
// folder or starts anything.

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace orbinal {

// The lock of the working folder that the running main program holds for
// its whole life (a lock file of its own there; one left by a program that
// no longer runs is taken over).
class InstanceLock {
public:
    explicit InstanceLock(const QString& workDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Another main program holds the lock: this start hands over to it.
    // False also where no lock file can be made there at all (the folder may
    // not be written): the program then runs as it would without the lock,
    // and its own start reports what it cannot do in that folder.
    bool heldByAnother() const { return m_heldByAnother; }

    static QString FileName();

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldByAnother = false;
};

// Brings the running main program's window to the front, waiting at most
// `wait` for it to answer (it may still be starting). When none answers, a
// box says that the program is running already. Either way this start ends
// without a window of its own.
void HandOverToRunningProgram(std::chrono::milliseconds wait = std::chrono::seconds(30));

}  // namespace orbinal
