/*
 * Sends requests to the main program's window and turns the outcome of each send into an
 * AnalysisRequest. The window is looked up afresh for each request, so no handle is kept between
 * calls. A chart of saved evaluations first names them one by one, and the plain analysis request
 * follows only when all were accepted.
 */
#include "value/engine/MainProgramLink.h"

#include "platform/win/Messages.h"
#include "shared/RequestFile.h"
#include "shared/WindowMessages.h"

namespace velt::value {

AnalysisRequest requestMainAnalysis(std::int16_t number, std::int32_t subjectId, std::uint32_t fileTag,
                                    std::chrono::milliseconds wait) {
    const velt::win::HWND frame = velt::win::FindWindow(velt::kMainWindowClass);
    if (!frame) return AnalysisRequest::NoMainProgram;
    // The index goes as a signed 16-bit value widened with its sign, as the
    // main program reads it back.
    const auto index = static_cast<std::int16_t>(number - 1);
    // Request 101 travels as index 100. A number of 0 would give -1, which intptr_t widens with
    // its sign before the cast to WPARAM.
    const velt::win::SendResult sent = velt::win::SendMessageTimeout(
        frame, velt::WM_VELT_MAIN_SHOW_ANALYSIS, static_cast<velt::win::WPARAM>(static_cast<std::intptr_t>(index)),
        static_cast<velt::win::LPARAM>(velt::withDatabaseFileTag(static_cast<std::uint32_t>(subjectId), fileTag)),
        wait);
    switch (sent.status) {
        case velt::win::SendStatus::Ok:
            // Only the answer for another file is told apart; whatever else the main program
            // returns counts as delivered.
            return sent.result == velt::kRequestOfAnotherFile ? AnalysisRequest::OtherFile : AnalysisRequest::Delivered;
        case velt::win::SendStatus::TimedOut:
            return AnalysisRequest::Delivered;
        case velt::win::SendStatus::NoWindow:
        case velt::win::SendStatus::Disconnected:
            return AnalysisRequest::NoMainProgram;
        case velt::win::SendStatus::Failed:
            break;
    }
    return AnalysisRequest::NotDelivered;
}

AnalysisRequest requestMainAnalysis(std::int16_t number, std::int32_t subjectId, std::uint32_t fileTag) {
    return requestMainAnalysis(number, subjectId, fileTag, velt::win::defaultSendTimeout());
}

AnalysisRequest requestSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId,
                                       std::uint32_t fileTag, std::chrono::milliseconds wait) {
    const velt::win::HWND frame = velt::win::FindWindow(velt::kMainWindowClass);
    if (!frame) return AnalysisRequest::NoMainProgram;
    // The place counts from 0 and shares its parameter with the file tag, so three evaluations go
    // as places 0, 1 and 2. An empty list skips the loop and sends just the chart request.
    for (std::size_t place = 0; place < evaluations.size(); ++place) {
        const velt::win::SendResult sent = velt::win::SendMessageTimeout(
            frame, velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION,
            static_cast<velt::win::WPARAM>(velt::withDatabaseFileTag(static_cast<std::uint32_t>(place), fileTag)),
            static_cast<velt::win::LPARAM>(evaluations[place]), wait);
        switch (sent.status) {
            case velt::win::SendStatus::Ok:
                if (sent.result == velt::kRequestOfAnotherFile) return AnalysisRequest::OtherFile;
                if (sent.result != 1) return AnalysisRequest::NotTaken;
                // Leaves the switch only; the loop goes on to the next evaluation.
                break;
            case velt::win::SendStatus::NoWindow:
            case velt::win::SendStatus::Disconnected:
                return AnalysisRequest::NoMainProgram;
            // Unlike in requestMainAnalysis, a timeout is a failure here: without an answer of 1
            // nothing shows that the evaluation was taken, so the chart must not be requested.
            case velt::win::SendStatus::TimedOut:
            case velt::win::SendStatus::Failed:
                return AnalysisRequest::NotDelivered;
        }
    }
    // The wait applies to each message, so three evaluations and this request can take up to four
    // waits.
    return requestMainAnalysis(kValueChartRequest, subjectId, fileTag, wait);
}

AnalysisRequest requestSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId,
                                       std::uint32_t fileTag) {
    return requestSavedValueChart(evaluations, subjectId, fileTag, velt::win::defaultSendTimeout());
}

}  // namespace velt::value
