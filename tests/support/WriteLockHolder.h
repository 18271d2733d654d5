#pragma once
// Another program's long write, for tests of the writers that wait it out:
// a connection of its own on the database file takes the write lock (BEGIN
// IMMEDIATE) on a thread of its own, holds it for the time given and then
// gives it up (rolls back). The time is a parameter so that a test waits a
// few seconds, not the 40 a real agent download may take: the writer under
// test shortens its connection's busy timeout below the hold instead, which
// is what makes a writer that does not wait fail.
//
// While it holds the lock, the progress bar's text of the thread under test
// is recorded at each retry of a busy writer (setBusyRetryObserver), so that
// a test can check that the action showed its wait.

#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "platform/db/BusyRetry.h"
#include "platform/db/Connection.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velt::testsupport {

class WriteLockHolder {
public:
    // Returns once the lock is held.
    WriteLockHolder(const std::filesystem::path& file, std::chrono::milliseconds hold) {
        velt::db::setBusyRetryObserver([this](int, const velt::db::DbError&) {
            const velt::mgr::ProgressBarControl* bar = velt::mgr::currentProgressBar();
            std::lock_guard lock(m_mutex);
            ++m_retries;
            m_texts.push_back(bar ? bar->get_Text() : std::string());
        });
        m_thread = std::thread([this, file, hold] {
            velt::db::Connection conn(file);
            conn.begin();
            {
                std::lock_guard lock(m_mutex);
                m_held = true;
            }
            m_changed.notify_all();
            std::this_thread::sleep_for(hold);
            conn.rollback();
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    ~WriteLockHolder() {
        if (m_thread.joinable()) m_thread.join();
        velt::db::setBusyRetryObserver({});
    }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    // Busy failures retried so far, and the progress texts shown at them.
    int retries() const {
        std::lock_guard lock(m_mutex);
        return m_retries;
    }
    std::vector<std::string> progressTexts() const {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_retries = 0;
    std::vector<std::string> m_texts;
    std::thread m_thread;
};

}  // namespace velt::testsupport
