/*
 * Keeps the dialog's outcome in gintChartResult at -1 from showing to unloading, unless
 * finishWithChart marks it as completed.
 */
#include "datamgr/charts/ChartConditionForm.h"

#include "datamgr/core/global/ModuleState.h"

namespace velt::mgr::charts {

void ChartConditionForm::showFor(std::int32_t subjectId, const std::string& chartId) {
    lngSubjectId = subjectId;
    strChartId = chartId;
    gintChartResult = -1;
    Show(velt::forms::vbModal);
}

void ChartConditionForm::finishWithChart() {
    // Both values must be set before Unload, since Form_Unload resets the outcome when m_finished
    // is false.
    m_finished = true;
    gintChartResult = 1;
    Unload();
}

void ChartConditionForm::Form_Load() {
    m_finished = false;
    gintChartResult = -1;
}

void ChartConditionForm::Form_Unload(int& Cancel) {
    (void)Cancel;
    if (!m_finished) gintChartResult = -1;
}

}  // namespace velt::mgr::charts
