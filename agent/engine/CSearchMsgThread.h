#pragma once
// Counts the seconds of a search into a progress dialog. The agent does not
// use it (its progress dialog counts with a timer of its own); it is kept
// for a dialog that has no timer.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace velt::agent {

// The elapsed-time line of a search progress dialog.
class ISearchProgressDlg {
public:
    virtual ~ISearchProgressDlg() = default;
    // Called on the user-interface thread.
    virtual void SetElapsedText(const std::string& text) = 0;
};

// Once started, shows string 132 ("경과시간 : %%second%% 초") with 0, 1, 2 ...
// in its dialog, one more each second, until it is stopped.
//
// Threading: create, start, stop and destroy on the user-interface thread;
// the texts reach the dialog there.
class CSearchMsgThread {
public:
    CSearchMsgThread();
    // Stops the count, then deletes the dialog.
    ~CSearchMsgThread();
    CSearchMsgThread(const CSearchMsgThread&) = delete;
    CSearchMsgThread& operator=(const CSearchMsgThread&) = delete;

    // The dialog that shows the count; owned from now on.
    void SetProgressDlg(std::unique_ptr<ISearchProgressDlg> pProgressDlg);

    // Starts counting from 0 on a thread of its own (once).
    void Start();
    // Ends the count at once and waits for its thread; no text is shown
    // afterwards. Safe to call more than once or before Start.
    void Stop();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        ISearchProgressDlg* dialog = nullptr;  // cleared before the dialog is deleted
    };
    static void Run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<ISearchProgressDlg> m_pProgressDlg;
    std::thread m_thread;
};

}  // namespace velt::agent
