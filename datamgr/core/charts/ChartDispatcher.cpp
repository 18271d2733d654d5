#include "datamgr/core/charts/ChartDispatcher.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/MsgBox.h"
#include "shared/ChartCatalogue.h"

#include <memory>
#include <optional>
#include <string>

namespace velt::mgr::charts {

namespace {

constexpr const char* kValueChart = "CHT100";

// Every chart request but the value chart's writes the file: a chart, its
// conditions, its comment, the previous chart, and first the working tables
// its lists and cells are read from. On a file that cannot be written none
// of that can be done, and a dialog opened there could only fail at its
// list or at OK (readOnlyRequest answers instead).
bool writesTheFile(std::int16_t menuIndex, const std::string& chartId) {
    if (menuIndex == 0) return chartId != kValueChart;
    return menuIndex >= 1 && menuIndex <= 3;
}

// A chart that cannot be shown from a file that can only be read: what it
// is, why, and what to do, each on a line of its own.
void showNotShownFromReadOnlyFile(const std::string& what, const std::string& why) {
    velt::forms::MsgBox(what + " 읽기 전용 파일에서 보여 드릴 수 없습니다.\n" + why +
                            "\n차트를 보려면 쓸 수 있는 폴더에 복사해 그 파일을 여십시오.",
                        velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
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

// The chart a current table of the file holds for the subject, read as it
// is: the table's owner is the subject (ChartStore.h). For an entry map the
// map type ("A" or "B") whose table holds it, asked when both do; empty
// when neither does, or the question was closed.
std::optional<std::string> storedChartOf(const ChartRegistry& registry, std::int32_t subjectId,
                                         const ChartFamily& family) {
    velt::db::Connection& conn = sharedConn().conn();
    if (!family.entryMap) {
        if (chartTableOwner(conn, family.chartId) == subjectId) return std::string();
        return std::nullopt;
    }
    const bool a = chartTableOwner(conn, family.chartId + "A") == subjectId;
    const bool b = chartTableOwner(conn, family.chartId + "B") == subjectId;
    if (a != b) return std::string(a ? "A" : "B");
    if (!a) return std::nullopt;
    std::string mapType;
    const MapTypeQuestion& ask = registry.mapTypeQuestion();
    if (!ask || !ask(subjectId, family.chartId, mapType) || (mapType != "A" && mapType != "B")) return std::nullopt;
    return mapType;
}

// A chart request on a file that can only be read here. Opening a chart
// shows the subject's chart as the file holds it, saying so: its dialog is
// not opened (its lists need working tables rebuilt, and no new chart can
// be stored, while the main program reads the chart from the file). The
// field list (CHT045) is read from the shared working copy, which holds
// whatever was staged last, and a chart around another citation centre or
// the previous chart would have to be stored first: those, and a chart the
// file holds for another subject or for nobody known, cannot be shown,
// and the box says so. A review comment is a write refused (the one
// read-only sentence). Answers as VeltChartMgrMenu.
std::int16_t readOnlyRequest(const ChartRegistry& registry, std::int32_t subjectId, std::int16_t menuIndex,
                             ChartMenuTexts& t) {
    if (menuIndex == 2) {
        ShowReadOnlyDatabase();
        return -1;
    }
    if (menuIndex == 1) {
        showNotShownFromReadOnlyFile("다른 특허를 중심으로 한 인용 차트는",
                                     "새 중심의 차트는 파일에 저장해야 볼 수 있습니다.");
        return -1;
    }
    if (menuIndex == 3) {
        showNotShownFromReadOnlyFile("이전 차트는", "이전 차트는 현재 차트와 맞바꾸어 파일에 저장해야 볼 수 있습니다.");
        return -1;
    }
    const ChartFamily* family = findChartFamily(t.chartId);
    if (!family || family->valueChart) return -1;
    if (t.chartId == "CHT045") {
        showNotShownFromReadOnlyFile("필드 목록은", "필드 목록은 열 때마다 주제의 특허를 파일에 옮겨 적어 만듭니다.");
        return -1;
    }
    std::optional<std::string> mapType;
    try {
        mapType = storedChartOf(registry, subjectId, *family);
    } catch (const std::exception& e) {
        EndBusy();
        ShowActionFailed(ErrorReason(e));
        return -1;
    }
    if (!mapType) {
        EndBusy();
        showNotShownFromReadOnlyFile("이 차트는", "파일에 저장된 이 주제의 차트가 없고, 새 차트는 파일에 저장해야 "
                                                 "볼 수 있습니다.");
        return -1;
    }
    t.retMsg1 = GetFilterText(subjectId);
    t.retMsg2 = GetConditionText(subjectId, t.chartId);
    t.appMsg = GetChartComment(subjectId, t.chartId);
    if (isEntryMap(t.chartId)) t.msg1 = *mapType;
    if (isCellMatrix(t.chartId)) t.msg1 = GetChartCellNum(subjectId, t.chartId);
    EndBusy();
    velt::forms::MsgBox(
        "이 데이터베이스 파일은 읽기 전용이라 차트를 새로 만들 수 없습니다.\n"
        "파일에 저장된 이 주제의 차트를 그대로 보여 드립니다.",
        velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
    return 1;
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
        gintChartResult = readOnlyRequest(registry, subjectId, menuIndex, texts);
        return gintChartResult;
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
