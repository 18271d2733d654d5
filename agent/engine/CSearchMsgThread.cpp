/*
 * Shows a running count of seconds in a progress dialog. Start launches Run, which posts one text
 * a second to the user-interface thread until Stop sets the shared flag. The worker and the posted
 * closures each hold the shared state through a shared_ptr, so a closure that runs late still
 * finds it alive.
 */
#include "agent/engine/CSearchMsgThread.h"

#include "agent/engine/AgentStrings.h"
#include "agent/engine/GuiThread.h"
#include "platform/text/Replace.h"

#include <chrono>
#include <utility>

namespace velt::agent {

CSearchMsgThread::CSearchMsgThread() : m_shared(std::make_shared<Shared>()) {}

CSearchMsgThread::~CSearchMsgThread() {
    Stop();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->dialog = nullptr;
    }
    m_pProgressDlg.reset();
}

void CSearchMsgThread::SetProgressDlg(std::unique_ptr<ISearchProgressDlg> pProgressDlg) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->dialog = pProgressDlg.get();
    }
    m_pProgressDlg = std::move(pProgressDlg);
}

void CSearchMsgThread::Start() {
    if (m_thread.joinable()) return;
    {
        std::lock_guard lock(m_shared->mutex);
        // Stop is final: the flag is not reset, so a Start after it launches no thread.
        if (m_shared->stop) return;
    }
    m_thread = std::thread(Run, m_shared);
}

void CSearchMsgThread::Stop() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CSearchMsgThread::Run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (int second = 0; !shared->stop; ++second) {
        std::string text = LoadResString(132);
        velt::text::replaceAll(text, "%%second%%", std::to_string(second));
        lock.unlock();
        PostToGuiThread([shared, text = std::move(text)] {
            ISearchProgressDlg* dialog = nullptr;
            {
                std::lock_guard guard(shared->mutex);
                // A text still queued when Stop returns is dropped here.
                if (!shared->stop) dialog = shared->dialog;
            }
            if (dialog) dialog->SetElapsedText(text);
        });
        lock.lock();
        // Stop ends this wait early; the predicate keeps a spurious wakeup from advancing the
        // count.
        shared->wake.wait_for(lock, std::chrono::seconds(1), [&] { return shared->stop; });
    }
}

}  // namespace velt::agent
