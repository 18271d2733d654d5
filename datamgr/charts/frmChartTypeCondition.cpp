/*
 * Asks which of two map types is wanted and returns the answer as "A" or "B". AskMapType shows the
 * form modally; the option clicks set the letter, and OK or Close sets gintChartResult and
 * unloads. The caller gets both after the form has closed.
 */
#include "datamgr/charts/frmChartTypeCondition.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/FormsRuntime.h"

#include <stdexcept>

namespace velt::mgr::charts {

frmChartTypeCondition::frmChartTypeCondition() {
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setWidth(3900);
    setHeight(1500);

    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(120, 60, 2400, 1320);
    optNewEntry = new velt::forms::OptionButton(Frame1);
    optNewEntry->Move(240, 360, 2040, 300);
    optEntryPeriod = new velt::forms::OptionButton(Frame1);
    optEntryPeriod->Move(240, 780, 2040, 300);
    cmdOk = new velt::forms::CommandButton(this);
    cmdOk->Move(2640, 150, 1140, 375);
    cmdClose = new velt::forms::CommandButton(this);
    cmdClose->Move(2640, 645, 1140, 375);

    QObject::connect(optNewEntry, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optNewEntry_Click(); }); });
    QObject::connect(optEntryPeriod, &velt::forms::OptionButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { optEntryPeriod_Click(); }); });
    QObject::connect(cmdOk, &velt::forms::CommandButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &velt::forms::CommandButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { cmdClose_Click(); }); });
}

void frmChartTypeCondition::Form_Load() {
    setCaption("VELT 2.1 - " + GetSubjectName(lngSubjectId));
    Frame1->setCaption(LoadResString(1016));
    optNewEntry->setCaption(LoadResString(1017));
    optEntryPeriod->setCaption(LoadResString(1018));
    cmdOk->setCaption(LoadResString(1250));
    cmdClose->setCaption(LoadResString(1251));
    // Preselects the first option, so that the question opens with a choice already made.
    optNewEntry->setValue(true);
}

// The letters are what strChartType hands to AskMapType, so callers depend on them and not on the
// captions.
VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void frmChartTypeCondition::optNewEntry_Click() {
    m_chartType = "A";
}

void frmChartTypeCondition::optEntryPeriod_Click() {
    m_chartType = "B";
}
VELT_GCC12_FALSE_ALARMS_END

void frmChartTypeCondition::cmdOk_Click() {
    // Set before Unload, because AskMapType reads it as soon as the modal Show returns.
    gintChartResult = 1;
    Unload();
}

void frmChartTypeCondition::cmdClose_Click() {
    gintChartResult = -1;
    Unload();
}

// Needs a GUI and throws std::runtime_error without one. True means OK; mapType is overwritten
// after Close too, so a caller must test the result before using it.
bool AskMapType(std::int32_t subjectId, const std::string& chartId, std::string& mapType) {
    if (!velt::forms::hasGui()) throw std::runtime_error("the map-type question needs the user interface");
    // A local object: unloading closes the window, but the form lives on until the return, so its
    // letter can still be read after Show.
    frmChartTypeCondition form;
    form.lngSubjectId = subjectId;
    form.strChartId = chartId;
    form.Show(velt::forms::vbModal);
    mapType = form.strChartType();
    return gintChartResult == 1;
}

}  // namespace velt::mgr::charts
