/*
 * Gathers a code family, a level and the ticked codes, and passes them to MakeChart027. The
 * constructor creates the level boxes and then the one list, which later methods reach as
 * itemList(0). The level boxes get a callback that runs InitializeFormData, so the list can be
 * filled again for another level. checkOptions rejects an unusable level before BuildChartTable
 * dereferences it.
 */
#include "datamgr/charts/frmChart027Condition.h"

#include "datamgr/charts/MakeChart027.h"
#include "datamgr/core/charts/WorkTables.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

ItemListSpec codeList() {
    ItemListSpec spec;
    spec.frame = {360, 1920, 3855, 4455};
    spec.list = {120, 240, 3615, 3630};
    spec.topNLabel = {2040, 4095, 495, 255};
    spec.topN = {2520, 4050, 855, 300};
    // Placed in form coordinates, since allBoxInFrame is not set: 6000 to 6255 falls within the
    // frame's 1920 to 6375, so moving the frame means moving this box too.
    spec.allBox = {1080, 6000, 735, 255};
    spec.selectionWordId = 1191;  // "코드"
    return spec;
}

CodeLevelSpec codeLevels() {
    return {{360, 600, 3855, 1215}, {120, 360, 1335, 255}, {1320, 270, 2295, 300}, {120, 780, 1335, 255},
            {1320, 720, 2295, 300}};
}

}  // namespace

frmChart027Condition::frmChart027Condition() : frmChart027Condition("CHT027", false) {}

frmChart027Condition::frmChart027Condition(const char* chartId, bool definedCodesOnly)
    : ChartDialogFrame(
          {chartId, 4440, 7065, {240, 240, 4095, 6255}, {1080, 6600, 1575, 375}, {2760, 6600, 1575, 375}, false, true}),
      m_definedCodesOnly(definedCodesOnly) {
    m_codes = std::make_unique<CodeLevelLists>(*this, codeLevels(), [this] { InitializeFormData(); });
    Frame2 = addItemList(codeList()).frame;
}

frmChart027Condition::~frmChart027Condition() = default;

void frmChart027Condition::setCaptions() {
    m_codes->setCaptions();
}

void frmChart027Condition::restoreOptions() {
    m_codes->restoreSaved(SavedCodeLevel::Sel1Sel2);
    itemList(0).addTopNChoices();
}

void frmChart027Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 2);
}

void frmChart027Condition::fillItems() {
    CodeListOptions options;
    options.definedCodesOnly = m_definedCodesOnly;
    m_codes->fillCodeList(itemList(0), options);
}

bool frmChart027Condition::checkOptions() {
    if (const std::optional<std::string> problem = m_codes->levelProblem()) {
        ShowMessage(*problem);
        return false;
    }
    return true;
}

void frmChart027Condition::BuildChartTable() {
    const std::optional<CodeLevel> chosen = m_codes->chosen();
    // checkOptions has already turned away an incomplete level when OK is pressed; the throw keeps
    // an empty optional from being dereferenced on any other path.
    if (!chosen) throw std::invalid_argument("CHT027: no family chosen");
    MakeChart027(lngSubjectId, *chosen, itemList(0).chosen);
}

}  // namespace velt::mgr::charts
