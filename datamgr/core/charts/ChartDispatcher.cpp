#include "datamgr/core/charts/ChartDispatcher.h"

#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/MsgBox.h"
#include "shared/ChartCatalogue.h"

#include <memory>
#include <string>

namespace velt::mgr::charts {

namespace {

constexpr const char* kValueChart = "CHT100";

// Every chart request but the value chart's writes the file: a chart, its
// conditions, its comment, the previous chart, and first the working tables
// its lists and cells are read from. On a file that cannot be written none
// of that can be done, and a dialog opened there could only fail at its
// list or at OK: the request says so at once, and what stays possible
// (ShowReadOnlyDatabase).
bool writesTheFile(std::int16_t menuIndex, const std::string& chartId) {
    if (menuIndex == 0) return chartId != kValueChart;
    return menuIndex >= 1 && menuIndex <= 3;
}

// A chart is asked for a subject that another program (or another window of
// this one) deleted meanwhile: its dialog would open titled without a name
// and list only "[0]UnKnown", and refuse only at OK. The request says so at
// once and opens nothing; the main program then takes the subject out of
// its tree.
constexpr const char* kChartOfDeletedSubject =
    "다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 차트는 만들지 않습니다.";

bool makesTheSubjectsChart(std::int16_t menuIndex, const std::string& chartId) {
    return (menuIndex == 0 && chartId != kValueChart) || menuIndex == 1;
}

bool isEntryMap(const std::string& chartId) {
    return chartId == "CHT017" || chartId == "CHT018" || chartId == "CHT019" || chartId == "CHT020";
}

bool isCellMatrix(const std::string& chartId) {
    return chartId == "CHT033" || chartId == "CHT034" || chartId == "CHT035";
}

// A chart whose dialog or builder has not been registered.
void reportMissing(const std::string& chartId, const std::string& preparedBy) {
    velt::forms::MsgBox(chartId + " : " + preparedBy + "이(가) 아직 준비되지 않아 차트를 작성할 수 없습니다.",
                        velt::forms::vbInformation, kMessageTitle);
}

void openChart(const ChartRegistry& registry, std::int32_t subjectId, ChartMenuTexts& t) {
    const std::string& chartId = t.chartId;
    std::unique_ptr<ChartConditionDialog> dialog;
    const int index = velt::catalogue::indexOfChartId(chartId);
    if (index >= 0) {
        const velt::catalogue::AnalysisEntry& entry = velt::catalogue::analyses()[index];
        if (entry.preparation == velt::catalogue::Preparation::Dialog) {
            if (const ChartRegistry::DialogFactory* factory = registry.dialog(chartId)) {
                dialog = (*factory)();
                dialog->showFor(subjectId, chartId);
            } else {
                reportMissing(chartId, entry.preparedBy);
            }
        } else if (entry.preparation == velt::catalogue::Preparation::Builder) {
            if (const ChartRegistry::Builder* builder = registry.builder(chartId))
                gintChartResult = (*builder)(subjectId);
            else
                reportMissing(chartId, entry.preparedBy);
        }
    }
    if (gintChartResult > 0) {
        if (dialog && isCellMatrix(chartId)) t.msg1 = std::to_string(dialog->intNumOfCell());
        t.retMsg1 = GetFilterText(subjectId);
        t.retMsg2 = GetConditionText(subjectId, chartId);
    }
    if (dialog && isEntryMap(chartId)) t.msg1 = dialog->strChartType();
    t.appMsg = GetChartComment(subjectId, chartId);
}

void rebuildCitationChart(const ChartRegistry& registry, std::int32_t subjectId, ChartMenuTexts& t) {
    const std::string& chartId = t.chartId;
    if (chartId != "CHT028") return;
    // The citation view sends "application number(second number)".
    std::string applNum = t.msg1;
    const std::size_t open = applNum.find('(');
    const std::size_t close = applNum.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        t.retMsg1 = applNum.substr(open + 1, close - open - 1);
        t.msg1 = applNum.substr(0, open);
    }
    applNum = t.msg1;
    std::string regNum = t.retMsg1;
    const ChartRegistry::CitationBuilder* builder = registry.citationBuilder();
    if (!builder) {
        reportMissing(chartId, "MakeChart028");
        return;
    }
    gintChartResult = (*builder)(subjectId, chartId, applNum, regNum);
    // The builder takes both numbers by reference and may replace them.
    t.msg1 = applNum;
    t.retMsg1 = regNum;
    if (gintChartResult >= 1) {
        t.retMsg1 = GetFilterText(subjectId);
        t.retMsg2 = GetConditionText(subjectId, chartId);
        t.appMsg = GetChartComment(subjectId, chartId);
    }
}

void previousChart(const ChartRegistry& registry, std::int32_t subjectId, ChartMenuTexts& t) {
    const std::string& chartId = t.chartId;
    std::string mapType;
    gintChartResult = SwapPreviousChart(subjectId, chartId, mapType, registry.mapTypeQuestion());
    if (gintChartResult > 0) {
        t.retMsg1 = GetFilterText(subjectId);
        t.retMsg2 = GetConditionText(subjectId, chartId);
        t.appMsg = GetChartComment(subjectId, chartId);
    }
    if (isEntryMap(chartId)) t.msg1 = mapType;
    if (isCellMatrix(chartId)) t.msg1 = GetChartCellNum(subjectId, chartId);
}

}  // namespace

std::int16_t VeltChartMgrMenu(const ChartRegistry& registry, std::int32_t subjectId, std::int16_t menuIndex,
                              ChartMenuTexts& texts) {
    gintChartResult = -1;
    // A file that could not be opened is not one of an older layout:
    // opening it again tells why it cannot be.
    if (!EnsureOpenDatabase()) {
        EndBusy();
        return -1;
    }
    // The chart, its dialog and everything they call keep this connection.
    const SharedConnectionUse use;
    if (gblnCurrentDb == 0) {
        ShowOldVersionMessage();
        EndBusy();
        return -1;
    }
    if (writesTheFile(menuIndex, texts.chartId) && SharedDatabaseIsReadOnly()) {
        EndBusy();
        ShowReadOnlyDatabase();
        return -1;
    }
    if (makesTheSubjectsChart(menuIndex, texts.chartId)) {
        try {
            requireSubject(sharedConn().conn(), subjectId, kChartOfDeletedSubject);
        } catch (const SubjectDeleted& e) {
            EndBusy();
            velt::forms::MsgBox(e.what(), velt::forms::vbExclamation, kMessageTitle);
            return -1;
        }
    }
    BeginBusy();
    switch (menuIndex) {
        case 0:
            if (texts.chartId == kValueChart) {
                gintChartResult = 1;
                texts.retMsg1.clear();
                texts.retMsg2.clear();
                break;
            }
            openChart(registry, subjectId, texts);
            break;
        case 1:
            rebuildCitationChart(registry, subjectId, texts);
            break;
        case 2:
            SaveChartComment(subjectId, texts.chartId, texts.msg1);
            gintChartResult = -1;
            break;
        case 3:
            previousChart(registry, subjectId, texts);
            break;
        default:
            break;
    }
    EndBusy();
    return gintChartResult;
}

std::int16_t VeltChartMgrMenu(std::int32_t subjectId, std::int16_t menuIndex, ChartMenuTexts& texts) {
    return VeltChartMgrMenu(chartRegistry(), subjectId, menuIndex, texts);
}

}  // namespace velt::mgr::charts
