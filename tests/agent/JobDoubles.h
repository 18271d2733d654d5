#pragma once
// Doubles of the agent's windows for the engine's job tests: a job-state
// window that records its rows and calls, the two dialogs about failed hits
// with scripted answers, a main-program window (VELT2_MAIN_) that records the
// messages it gets, and a wait that keeps the test's event loop running.

#include "agent/engine/CDownloadRequest.h"
#include "agent/engine/IJobDialogs.h"
#include "agent/engine/IJobStateWnd.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace velt::agent::test {

// Runs the calling (user-interface) thread's events until `done` holds. The
// limit only keeps a broken test from hanging; no test relies on it.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct StateRow {
    std::int32_t kind = 0;
    std::int32_t jobId = 0;
    std::string subject;
    std::string state;
    bool operator==(const StateRow&) const = default;
};

// Keeps the rows as the job-state window would, and every state text in the
// order it came. A hook may hold a job's call (the worker waits in it).
class RecordingStateWnd : public IJobStateWnd {
public:
    void AddRow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                const std::string& strState) override {
        std::lock_guard lock(m_mutex);
        m_rows.push_back({nJobKind, nJobId, strSubject, strState});
    }
    void InsertRowAtTop(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                        const std::string& strState) override {
        std::lock_guard lock(m_mutex);
        m_rows.insert(m_rows.begin(), {nJobKind, nJobId, strSubject, strState});
        m_topInserts.push_back(nJobId);
    }
    void OnJobStateText(std::int32_t nJobId, const std::string& strText) override {
        std::function<void(std::int32_t, const std::string&)> hook;
        {
            std::lock_guard lock(m_mutex);
            m_texts.emplace_back(nJobId, strText);
            for (StateRow& row : m_rows)
                if (row.jobId == nJobId) {
                    row.state = strText;
                    break;
                }
            hook = m_onText;
        }
        if (hook) hook(nJobId, strText);
    }
    void OnJobStateDone(std::int32_t nJobId) override {
        std::lock_guard lock(m_mutex);
        m_done.push_back(nJobId);
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const StateRow& r) { return r.jobId == nJobId; });
        if (it != m_rows.end()) m_rows.erase(it);
        m_changed.notify_all();
    }
    int GetRowCount() override {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_rows.size());
    }
    void ShowJobState(bool bShow) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(bShow);
    }

    // As the user's cancel of a row does before the job manager cancels.
    void RemoveRowOf(std::int32_t nJobId) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_rows, [&](const StateRow& r) { return r.jobId == nJobId; });
    }
    void SetTextHook(std::function<void(std::int32_t, const std::string&)> hook) {
        std::lock_guard lock(m_mutex);
        m_onText = std::move(hook);
    }

    std::vector<StateRow> Rows() const {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }
    std::vector<std::pair<std::int32_t, std::string>> Texts() const {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::vector<std::string> TextsOf(std::int32_t nJobId) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& [id, text] : m_texts)
            if (id == nJobId) out.push_back(text);
        return out;
    }
    std::vector<std::int32_t> Done() const {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // What the job-state window was asked to do: show itself (true) or hide.
    std::vector<bool> Shown() const {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::vector<std::int32_t> TopInserts() const {
        std::lock_guard lock(m_mutex);
        return m_topInserts;
    }
    bool IsDone(std::int32_t nJobId) const {
        std::lock_guard lock(m_mutex);
        return std::find(m_done.begin(), m_done.end(), nJobId) != m_done.end();
    }
    std::size_t DoneCount() const {
        std::lock_guard lock(m_mutex);
        return m_done.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<StateRow> m_rows;
    std::vector<std::pair<std::int32_t, std::string>> m_texts;
    std::vector<std::int32_t> m_done;
    std::vector<std::int32_t> m_topInserts;
    std::vector<bool> m_shown;
    std::function<void(std::int32_t, const std::string&)> m_onText;
};

// The download-error dialog answers from a queue (kIgnore when it is empty);
// the reservation dialog records what it was opened for.
class ScriptedJobDialogs : public IJobDialogs {
public:
    struct ErrorQuestion {
        std::string subject;
        std::int32_t total = 0;
        std::int32_t failed = 0;
    };
    struct ReservationQuestion {
        std::int32_t jobId = 0;
        std::int32_t subjectId = 0;
        std::vector<std::string> siteNames;
        std::vector<std::string> urlTemplates;
        std::vector<CDownloadRequest> requests;
        std::string database;
    };

    void Answer(int choice) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(choice);
    }

    // Runs on the asking thread (the job's worker) when the download-error
    // question is asked, before it is answered.
    void WhileAsking(std::function<void()> action) {
        std::lock_guard lock(m_mutex);
        m_whileAsking = std::move(action);
    }

    int AskDownloadError(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed) override {
        std::function<void()> action;
        {
            std::lock_guard lock(m_mutex);
            action = m_whileAsking;
        }
        if (action) action();
        std::lock_guard lock(m_mutex);
        m_errors.push_back({strSubject, nTotal, nFailed});
        if (m_answers.empty()) return kIgnore;
        const int choice = m_answers.front();
        m_answers.pop_front();
        return choice;
    }
    void AskReservation(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates,
                        const std::vector<CDownloadRequest>& requests, const std::string& strDatabase) override {
        std::lock_guard lock(m_mutex);
        m_reservations.push_back({nJobId, nSubjectId, siteNames, urlTemplates, requests, strDatabase});
    }

    std::vector<ErrorQuestion> Errors() const {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    std::vector<ReservationQuestion> Reservations() const {
        std::lock_guard lock(m_mutex);
        return m_reservations;
    }

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_whileAsking;
    std::deque<int> m_answers;
    std::vector<ErrorQuestion> m_errors;
    std::vector<ReservationQuestion> m_reservations;
};

// The main program's frame window, as the agent finds it by class. It keeps
// the job notices (WM_VELT_MAIN_JOB_DONE, WM_VELT_MAIN_JOB_CANCELED,
// WM_VELT_MAIN_JOB_KEPT); the
// data manager's busy messages, which reach it too, are answered and dropped.
class MainWindowProbe {
public:
    struct Message {
        velt::win::UINT msg;
        velt::win::WPARAM wParam;
        velt::win::LPARAM lParam;
    };

    MainWindowProbe() {
        std::string error;
        m_registration = velt::win::registerWindowClass(
            velt::kMainWindowClass,
            [this](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) {
                if (msg == velt::WM_VELT_MAIN_JOB_DONE || msg == velt::WM_VELT_MAIN_JOB_CANCELED ||
                    msg == velt::WM_VELT_MAIN_JOB_KEPT) {
                    std::lock_guard lock(m_mutex);
                    m_messages.push_back({msg, w, l});
                }
                return velt::win::LRESULT(0);
            },
            &error);
        if (!m_registration) throw std::runtime_error("cannot register VELT2_MAIN_: " + error);
    }

    std::vector<velt::win::UINT> Messages() const {
        std::lock_guard lock(m_mutex);
        std::vector<velt::win::UINT> out;
        for (const Message& m : m_messages) out.push_back(m.msg);
        return out;
    }
    std::vector<Message> Received() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_messages.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
};

}  // namespace velt::agent::test
