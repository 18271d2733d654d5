#pragma once
// The base of the chart condition dialogs (frmChartNNNCondition). The
// chart-menu dispatcher sets lngSubjectId and then strChartId, shows the
// dialog modally without an owner, and afterwards reads what the dialog
// left: its outcome in gintChartResult (1 after OK, -1 after Close; the
// window's close box sets nothing) and, for some charts, the values of
// ChartConditionDialog. A dialog gathers the conditions; its OK saves them
// and has the chart's builder (MakeChartNNN, a source of its own that
// includes no form) keep the previous chart and write the current table
// through storeChart, then ends the busy state.
//
// GUI thread only.

#include "datamgr/core/charts/ChartConditionDialog.h"
#include "platform/forms/Form.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

class ChartConditionForm : public velt::forms::Form, public ChartConditionDialog {
public:
    // Set by the dispatcher before Show.
    std::int32_t lngSubjectId = 0;
    std::string strChartId;

    void showFor(std::int32_t subjectId, const std::string& chartId) override {
        lngSubjectId = subjectId;
        strChartId = chartId;
        Show(velt::forms::vbModal);
    }
};

}  // namespace velt::mgr::charts
