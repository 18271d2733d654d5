#pragma once
// A chart condition dialog as the chart-menu dispatcher sees it, without
// naming a widget: the dialogs themselves are forms of the charts family
// (datamgr/charts/ChartConditionForm.h). The dispatcher shows the dialog for
// the subject's chart and afterwards reads what it left: its outcome in
// gintChartResult (1 only after a completed OK; -1 after every other end:
// Close, the window's close box, a failed OK) and, for some charts, the two
// values below.

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

class ChartConditionDialog {
public:
    virtual ~ChartConditionDialog() = default;

    // Takes the subject, then the chart id, and shows the dialog modally
    // without an owner; returns once it has closed. GUI thread.
    virtual void showFor(std::int32_t subjectId, const std::string& chartId) = 0;

    // The entry-map dialogs (CHT017-CHT020): the map type of the option
    // selected when the dialog closed, "A" or "B", also after Close.
    virtual std::string strChartType() const { return {}; }
    // The dialogs of CHT033-CHT035: the number of patents listed per cell,
    // as set by OK.
    virtual std::int16_t intNumOfCell() const { return 0; }
};

}  // namespace velt::mgr::charts
