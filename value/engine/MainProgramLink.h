#pragma once
// The value program's requests to the main program: open an analysis for a
// subject (WM_VELT_MAIN_SHOW_ANALYSIS to the frame of class VELT2_MAIN_), the
// value chart of saved evaluations among them. The main program handles it
// before it answers, a condition dialog of the analysis included, so the
// send waits. Every request names the database file it is about by its tag
// (shared/RequestFile.h): the main program acts only on a request of the
// file it has open.

#include <chrono>
#include <cstdint>
#include <vector>

namespace velt::value {

// The number by which the value program asks for its value chart (the
// analysis index 100 in the message).
inline constexpr std::int16_t kValueChartRequest = 101;

enum class AnalysisRequest {
    Delivered,      // the main program handled it, or took longer than the wait allows
    NoMainProgram,  // no main program runs (or it went away while handling it)
    NotDelivered,   // it runs, but the message could not be handed over
    NotTaken,       // it runs, but did not take the saved evaluations named (a build that cannot)
    OtherFile,      // it has another database file open: nothing was done
};

// Sends the request for analysis number n (wParam n - 1 as a signed 16-bit
// value) and subject id s of the file tagged `fileTag` (lParam), waiting up
// to `wait` for the main program. A wait that runs out while the main
// program exists counts as delivered: the request stays with it and is
// handled when it gets to it.
AnalysisRequest requestMainAnalysis(std::int16_t number, std::int32_t subjectId, std::uint32_t fileTag,
                                    std::chrono::milliseconds wait);

// The same with the platform's send time limit (see platform/win Messages.h).
AnalysisRequest requestMainAnalysis(std::int16_t number, std::int32_t subjectId, std::uint32_t fileTag);

// The value chart of saved evaluations: names each evaluation to the main
// program in chart order (WM_VELT_MAIN_VALUE_CHART_EVALUATION, one message
// each, shared/ValueChartCells.h), then asks for the value chart for the
// subject as requestMainAnalysis does, all of the file tagged `fileTag`. The
// chart shown is read from exactly these evaluations. An evaluation the main
// program does not take (answered other than 1, or not within the wait) asks
// for nothing: the main program would show another chart in its place.
AnalysisRequest requestSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId,
                                       std::uint32_t fileTag, std::chrono::milliseconds wait);
AnalysisRequest requestSavedValueChart(const std::vector<std::int64_t>& evaluations, std::int32_t subjectId,
                                       std::uint32_t fileTag);

}  // namespace velt::value
