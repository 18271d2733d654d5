#pragma once
// The map-type question of the entry maps CHT017-CHT020: which of the two
// maps (new-entry map "A", entry-period map "B") the previous-chart command
// exchanges. OK leaves 1 in gintChartResult, Close -1; both unload. The
// window's close box leaves the outcome as it was. GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

class frmChartTypeCondition : public velt::forms::Form {
public:
    frmChartTypeCondition();

    // Set before Show.
    std::int32_t lngSubjectId = 0;
    std::string strChartId;

    // "A" or "B": the option last clicked (option A is chosen when the form
    // loads). Kept after the form has unloaded.
    std::string strChartType() const { return m_chartType; }

    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::OptionButton* optNewEntry = nullptr;     // "A"
    velt::forms::OptionButton* optEntryPeriod = nullptr;  // "B"
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    void cmdOk_Click();
    void cmdClose_Click();
    void optNewEntry_Click();
    void optEntryPeriod_Click();

protected:
    void Form_Load() override;

private:
    std::string m_chartType;
};

// The question as the previous-chart command asks it: shows the form for the
// subject's entry map, gives the chosen map type back and answers whether
// the user chose OK. Needs the user interface (raises without it).
bool AskMapType(std::int32_t subjectId, const std::string& chartId, std::string& mapType);

}  // namespace velt::mgr::charts
