#include "datamgr/core/charts/ChartDispatcher.h"

#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/MsgBox.h"
#include "shared/ChartCatalogue.h"

#include <memory>
#include <string>

namespace velt::mgr::charts {

using velt::com::BStr;

namespace {

constexpr const char* kValueChart = "CHT100";

bool isEntryMap(const std::string& chartId) {
    return chartId == "CHT017" || chartId == "CHT018" || chartId == "CHT019" || chartId == "CHT020";
}

bool isCellMatrix(const std::string& chartId) {
    return chartId == "CHT033" || chartId == "CHT034" || chartId == "CHT035";
}

void refuseOldLayout() {
    const std::string text = std::string("이전 버전의 MDB를 사용하고 있습니다.") + "\t\r" +
                             "최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후," + "\t\r" +
                             "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요";
    velt::forms::MsgBox(text, velt::forms::vbCritical, kMessageTitle);
}

// A chart whose dialog or builder has not been registered.
void reportMissing(const std::string& chartId, const std::string& preparedBy) {
    velt::forms::MsgBox(chartId + " : " + preparedBy + "이(가) 아직 준비되지 않아 차트를 작성할 수 없습니다.",
                        velt::forms::vbInformation, kMessageTitle);
}

void setText(BStr& target, const std::string& text) {
    target.assignUtf8(text);
}

void openChart(const ChartRegistry& registry, std::int32_t subjectId, const std::string& chartId, BStr& lpszAppMsg,
               BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2) {
    std::unique_ptr<ChartConditionForm> dialog;
    const int index = velt::catalogue::indexOfChartId(chartId);
    if (index >= 0) {
        const velt::catalogue::AnalysisEntry& entry = velt::catalogue::analyses()[index];
        if (entry.preparation == velt::catalogue::Preparation::Dialog) {
            if (const ChartRegistry::DialogFactory* factory = registry.dialog(chartId)) {
                dialog = (*factory)();
                dialog->lngSubjectId = subjectId;
                dialog->strChartId = chartId;
                dialog->Show(velt::forms::vbModal);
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
        if (dialog && isCellMatrix(chartId)) setText(lpszMsg1, std::to_string(dialog->intNumOfCell()));
        setText(lpszRetMsg1, GetFilterText(subjectId));
        setText(lpszRetMsg2, GetConditionText(subjectId, chartId));
    }
    if (dialog && isEntryMap(chartId)) setText(lpszMsg1, dialog->strChartType());
    setText(lpszAppMsg, GetChartComment(subjectId, chartId));
}

void rebuildCitationChart(const ChartRegistry& registry, std::int32_t subjectId, const std::string& chartId,
                          BStr& lpszAppMsg, BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2) {
    if (chartId != "CHT028") return;
    // The citation view sends "application number(second number)".
    std::string applNum = lpszMsg1.toUtf8();
    const std::size_t open = applNum.find('(');
    const std::size_t close = applNum.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        setText(lpszRetMsg1, applNum.substr(open + 1, close - open - 1));
        setText(lpszMsg1, applNum.substr(0, open));
    }
    applNum = lpszMsg1.toUtf8();
    std::string regNum = lpszRetMsg1.toUtf8();
    const ChartRegistry::CitationBuilder* builder = registry.citationBuilder();
    if (!builder) {
        reportMissing(chartId, "MakeChart028");
        return;
    }
    gintChartResult = (*builder)(subjectId, chartId, applNum, regNum);
    // The builder takes both numbers by reference and may replace them.
    setText(lpszMsg1, applNum);
    setText(lpszRetMsg1, regNum);
    if (gintChartResult >= 1) {
        setText(lpszRetMsg1, GetFilterText(subjectId));
        setText(lpszRetMsg2, GetConditionText(subjectId, chartId));
        setText(lpszAppMsg, GetChartComment(subjectId, chartId));
    }
}

void previousChart(std::int32_t subjectId, const std::string& chartId, BStr& lpszAppMsg, BStr& lpszMsg1,
                   BStr& lpszRetMsg1, BStr& lpszRetMsg2) {
    std::string mapType;
    gintChartResult = SwapPreviousChart(subjectId, chartId, mapType);
    if (gintChartResult > 0) {
        setText(lpszRetMsg1, GetFilterText(subjectId));
        setText(lpszRetMsg2, GetConditionText(subjectId, chartId));
        setText(lpszAppMsg, GetChartComment(subjectId, chartId));
    }
    if (isEntryMap(chartId)) setText(lpszMsg1, mapType);
    if (isCellMatrix(chartId)) setText(lpszMsg1, GetChartCellNum(subjectId, chartId));
}

}  // namespace

std::int16_t VeltChartMgrMenu(const ChartRegistry& registry, BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                              std::int16_t& pnMenuIndex, BStr& pnChartId, BStr& lpszMsg1, BStr& lpszRetMsg1,
                              BStr& lpszRetMsg2) {
    gintChartResult = -1;
    if (!gConn) OpenDatabase();
    if (gblnCurrentDb == 0) {
        refuseOldLayout();
        EndBusy();
        return -1;
    }
    BeginBusy();
    const std::int32_t subjectId = pnSubjectId;
    const std::string chartId = pnChartId.toUtf8();
    switch (pnMenuIndex) {
        case 0:
            if (chartId == kValueChart) {
                gintChartResult = 1;
                setText(lpszRetMsg1, "");
                setText(lpszRetMsg2, "");
                break;
            }
            openChart(registry, subjectId, chartId, lpszAppMsg, lpszMsg1, lpszRetMsg1, lpszRetMsg2);
            break;
        case 1:
            rebuildCitationChart(registry, subjectId, chartId, lpszAppMsg, lpszMsg1, lpszRetMsg1, lpszRetMsg2);
            break;
        case 2:
            SaveChartComment(subjectId, chartId, lpszMsg1.toUtf8());
            gintChartResult = -1;
            break;
        case 3:
            previousChart(subjectId, chartId, lpszAppMsg, lpszMsg1, lpszRetMsg1, lpszRetMsg2);
            break;
        default:
            break;
    }
    EndBusy();
    return gintChartResult;
}

std::int16_t VeltChartMgrMenu(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex, BStr& pnChartId,
                              BStr& lpszMsg1, BStr& lpszRetMsg1, BStr& lpszRetMsg2) {
    return VeltChartMgrMenu(chartRegistry(), lpszAppMsg, pnSubjectId, pnMenuIndex, pnChartId, lpszMsg1, lpszRetMsg1,
                            lpszRetMsg2);
}

}  // namespace velt::mgr::charts
