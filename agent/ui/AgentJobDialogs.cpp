/*
 * Puts a job's questions about failed hits to the user, carrying calls from a worker over to the
 * user-interface thread and running a modal dialog there. AskDownloadErrorLater wraps
 * AskDownloadError, so both give the same answers. The atomic ending flag is read before the hop
 * and again after it.
 */
#include "agent/ui/AgentJobDialogs.h"

#include "agent/engine/GuiThread.h"
#include "agent/ui/CDownloadErrorDlg.h"
#include "agent/ui/CReservationDlg.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ModalDialog.h"

namespace velt::agent::ui {

AgentJobDialogs::AgentJobDialogs(CReservationWnd& reservations, QWidget* pOwner)
    : m_reservations(reservations), m_pOwner(pOwner) {}

int AgentJobDialogs::AskDownloadError(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed) {
    // Stands as the answer when either check of m_bEnding skips the dialog. The lambda writes it
    // by reference, so it must have run before the return.
    int answer = kIgnore;
    if (m_bEnding) return answer;
    velt::forms::runOnGuiThread([&] {
        // Checked again on this thread: the end may have come meanwhile.
        if (m_bEnding) return;
        CDownloadErrorDlg dialog(strSubject, nTotal, nFailed, m_pOwner);
        velt::forms::RunModal(dialog);
        answer = dialog.GetResult();
    });
    return answer;
}

void AgentJobDialogs::AskDownloadErrorLater(const std::string& strSubject, std::int32_t nTotal, std::int32_t nFailed,
                                            std::function<void(int)> then) {
    // Copies the subject and takes over the callback, because the caller's own may be gone when
    // this runs.
    PostToGuiThread([this, strSubject, nTotal, nFailed, then = std::move(then)] {
        then(AskDownloadError(strSubject, nTotal, nFailed));
    });
}

void AgentJobDialogs::AskReservation(std::int32_t nJobId, std::int32_t nSubjectId,
                                     const std::vector<std::string>& siteNames,
                                     const std::vector<std::string>& urlTemplates,
                                     const std::vector<CDownloadRequest>& requests,
                                     const std::string& strDatabase) {
    if (m_bEnding) return;
    velt::forms::runOnGuiThread([&] {
        if (m_bEnding) return;
        CReservationDlg dialog(m_reservations, nJobId, nSubjectId, siteNames, urlTemplates, requests, nullptr,
                               strDatabase);
        velt::forms::RunModal(dialog);
    });
}

}  // namespace velt::agent::ui
