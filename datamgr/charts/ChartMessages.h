#pragma once
// Texts of the messages the chart condition dialogs share.

namespace velt::mgr::charts {

// The lead of the box that reports a chart write that failed (its reason
// follows on the next line): the write is one transaction, so nothing
// changed.
inline constexpr const char* kChartNotWritten = "차트를 작성하지 못했습니다. 아무것도 바뀌지 않았습니다.";

}  // namespace velt::mgr::charts
