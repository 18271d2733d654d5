#pragma once
// The base of every chart condition dialog (frmChartNNNCondition): the
// contract with the chart-menu dispatcher. The dispatcher makes one dialog
// object per request and calls showFor, which takes the subject and chart
// id, sets the outcome gintChartResult to -1 and shows the dialog modally
// without an owner; afterwards it reads the outcome and, for some charts,
// the values of ChartConditionDialog.
//
// The outcome is 1 only after a completed OK (finishWithChart): every other
// end of the dialog, by Close, by the window's close box, after a failed
// OK, leaves -1. The list dialogs build on ChartDialogFrame
// (ChartDialogFrame.h), which derives from this. A dialog gathers the
// conditions; its OK has the chart's builder (MakeChartNNN, a source of its
// own that includes no form) keep the previous chart and write the current
// table through storeChart, then ends the busy state.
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

    void showFor(std::int32_t subjectId, const std::string& chartId) override;

protected:
    // The end of a completed OK: outcome 1, the dialog unloaded.
    void finishWithChart();
    // Whether the dialog ended by a completed OK.
    bool finishedWithChart() const { return m_finished; }

    // Load: the outcome is -1 until an OK completes. A dialog that
    // overrides either calls this one.
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    bool m_finished = false;
};

}  // namespace velt::mgr::charts
