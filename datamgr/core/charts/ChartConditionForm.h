#pragma once
// The base of the chart condition dialogs (frmChartNNNCondition). The
// chart-menu dispatcher sets lngSubjectId and then strChartId, shows the
// dialog modally without an owner, and afterwards reads what the dialog
// left: its outcome in gintChartResult (1 after OK, -1 after Close; the
// window's close box sets nothing) and, for some charts, the two values
// below. A dialog's OK saves the conditions, keeps the previous chart and
// writes the current table (storeChart), then ends the busy state.
//
// GUI thread only.

#include "platform/forms/Form.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

class ChartConditionForm : public velt::forms::Form {
public:
    // Set by the dispatcher before Show.
    std::int32_t lngSubjectId = 0;
    std::string strChartId;

    // The entry-map dialogs (CHT017-CHT020): the map type of the option
    // selected when the dialog closed, "A" or "B", also after Close.
    virtual std::string strChartType() const { return {}; }
    // The dialogs of CHT033-CHT035: the number of patents listed per cell,
    // as set by OK.
    virtual std::int16_t intNumOfCell() const { return 0; }
};

}  // namespace velt::mgr::charts
