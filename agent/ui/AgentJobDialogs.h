#pragma once
// The questions a download job asks about its failed hits, as the agent's
// dialogs: the worker waits while each runs modally on the user-interface
// thread.

#include "agent/engine/IJobDialogs.h"

#include <atomic>

class QWidget;

namespace velt::agent {
class CReservationWnd;
}

namespace velt::agent::ui {

class AgentJobDialogs : public IJobDialogs {
public:
    // `pOwner`: the job-state window that owns the download-error dialog.
    AgentJobDialogs(CReservationWnd& reservations, QWidget* pOwner);

    int AskDownloadError(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed) override;
    // Returns at once: the dialog runs on the user-interface thread, and
    // `then` there with its answer (ignore, once the end has begun).
    void AskDownloadErrorLater(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed,
                               std::function<void(int)> then) override;
    void AskReservation(std::int32_t nJobId, std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                        const std::vector<std::string>& urlTemplates,
                        const std::vector<CDownloadRequest>& requests, const std::string& strDatabase) override;

    // The agent ends: from now on no question is shown. The download-error
    // question is answered as its Escape answers it (ignore), a reservation
    // is not asked for.
    void SetEnding() { m_bEnding = true; }

private:
    CReservationWnd& m_reservations;
    QWidget* m_pOwner;
    std::atomic<bool> m_bEnding{false};
};

}  // namespace velt::agent::ui
