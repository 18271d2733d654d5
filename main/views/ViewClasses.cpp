/*
 * Turns an analysis index into the name of its view class and a factory that makes the widget. The
 * index picks an entry of the chart catalogue, the class name found there is looked up in a fixed
 * table, and the matching row supplies a creation function specialised for that class. A name
 * missing from the table still gets a factory, one for the general row list. The table is the only
 * state kept here; it is built once and only read afterwards.
 */
#include "main/views/ViewClasses.h"

#include "main/views/CAbstract2View.h"
#include "main/views/CAppCountView.h"
#include "main/views/CAppGrowView.h"
#include "main/views/CAppTechView.h"
#include "main/views/CAppYearView.h"
#include "main/views/CCApplyView.h"
#include "main/views/CCInvetorView.h"
#include "main/views/CCPM2View.h"
#include "main/views/CCTechView.h"
#include "main/views/CCharAnalysis2View.h"
#include "main/views/CChartRowsView.h"
#include "main/views/CContacProView.h"
#include "main/views/CCoreTechView.h"
#include "main/views/CEntAAView.h"
#include "main/views/CEntIAView.h"
#include "main/views/CEntNAView.h"
#include "main/views/CEntTAView.h"
#include "main/views/COrbinalView.h"
#include "main/views/CPosAAView.h"
#include "main/views/CPosIAView.h"
#include "main/views/CPosNAView.h"
#include "main/views/CPosNanoTAView.h"
#include "main/views/CPosTAView.h"
#include "main/views/CRanTAView.h"
#include "main/views/CRelationView.h"
#include "main/views/CRightView.h"
#include "main/views/CField2View.h"
#include "main/views/CInvMove2View.h"
#include "main/views/CPFM2View.h"
#include "main/views/CPatentAbs2View.h"
#include "main/views/CEntNewAAView.h"
#include "main/views/CEntNewIAView.h"
#include "main/views/CEntNewNAView.h"
#include "main/views/CEntNewTAView.h"
#include "main/views/CInvAppView.h"
#include "main/views/CInvTechView.h"
#include "main/views/CTechAppView.h"
#include "main/views/CTechYearView.h"
#include "main/views/CTimeAAView.h"
#include "main/views/CTimeIAView.h"
#include "main/views/CTimeNAView.h"
#include "main/views/CTimeNewAAView.h"
#include "main/views/CTimeNewIAView.h"
#include "main/views/CTimeNumAView.h"
#include "main/views/CTimeTAView.h"
#include "main/views/RanAAView.h"
#include "shared/ChartCatalogue.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace orbinal::views {

namespace {

// Creates the view; a view of the chart and grid frame then runs its opening
// steps (reading, snapshot, filling, picture) before its window is shown.
template <class View>
QWidget* createView(ViewContext& context, int nIndex, QWidget* parent) {
    // The branch is chosen at compile time and the others are not instantiated, so a class with
    // neither base never has to fit the opening helpers. The base test needs the complete class,
    // so a forward declaration in place of a view's header would not do.
    if constexpr (std::is_base_of_v<CChartFormView, View>)
        return CreateChartView<View>(context, nIndex, parent);
    else if constexpr (std::is_base_of_v<CReportHtmlView, View>)
        return CreateReportView<View>(context, nIndex, parent);
    else
        return new View(context, nIndex, parent);
}

// The one list of the analysis views that are built: the view class named by
// the chart catalogue and the factory of its class (one class per file in
// main/views/). A built view adds one line, with its header above:
//   {QStringLiteral("CTimeAAView"), &createView<CTimeAAView>},
const std::vector<std::pair<QString, ViewFactory>>& builtViews() {
    // Built on the first call and shared by later ones. The text must equal the catalogue's class
    // name exactly, case included: "RanAAView" stands here without a leading C. A misspelt text
    // still compiles, but its analysis then opens as the row list.
    static const std::vector<std::pair<QString, ViewFactory>> views = {
        {QStringLiteral("CCInvetorView"), &createView<CCInvetorView>},
        {QStringLiteral("CCApplyView"), &createView<CCApplyView>},
        {QStringLiteral("CCTechView"), &createView<CCTechView>},
        {QStringLiteral("CCoreTechView"), &createView<CCoreTechView>},
        {QStringLiteral("CTechYearView"), &createView<CTechYearView>},
        {QStringLiteral("CTechAppView"), &createView<CTechAppView>},
        {QStringLiteral("CAppYearView"), &createView<CAppYearView>},
        {QStringLiteral("COrbinalView"), &createView<COrbinalView>},
        {QStringLiteral("CCharAnalysis2View"), &createView<CCharAnalysis2View>},
        {QStringLiteral("RanAAView"), &createView<RanAAView>},
        {QStringLiteral("CRanTAView"), &createView<CRanTAView>},
        {QStringLiteral("CTimeNumAView"), &createView<CTimeNumAView>},
        {QStringLiteral("CTimeNAView"), &createView<CTimeNAView>},
        {QStringLiteral("CTimeIAView"), &createView<CTimeIAView>},
        {QStringLiteral("CTimeAAView"), &createView<CTimeAAView>},
        {QStringLiteral("CTimeTAView"), &createView<CTimeTAView>},
        {QStringLiteral("CTimeNewAAView"), &createView<CTimeNewAAView>},
        {QStringLiteral("CTimeNewIAView"), &createView<CTimeNewIAView>},
        {QStringLiteral("CEntNAView"), &createView<CEntNAView>},
        {QStringLiteral("CEntIAView"), &createView<CEntIAView>},
        {QStringLiteral("CEntAAView"), &createView<CEntAAView>},
        {QStringLiteral("CEntTAView"), &createView<CEntTAView>},
        {QStringLiteral("CPosNAView"), &createView<CPosNAView>},
        {QStringLiteral("CPosIAView"), &createView<CPosIAView>},
        {QStringLiteral("CPosAAView"), &createView<CPosAAView>},
        {QStringLiteral("CPosTAView"), &createView<CPosTAView>},
        {QStringLiteral("CPosNanoTAView"), &createView<CPosNanoTAView>},
        {QStringLiteral("CRightView"), &createView<CRightView>},
        {QStringLiteral("CContacProView"), &createView<CContacProView>},
        {QStringLiteral("CRelationView"), &createView<CRelationView>},
        {QStringLiteral("CPFM2View"), &createView<CPFM2View>},
        {QStringLiteral("CCPM2View"), &createView<CCPM2View>},
        {QStringLiteral("CPatentAbs2View"), &createView<CPatentAbs2View>},
        {QStringLiteral("CAbstract2View"), &createView<CAbstract2View>},
        {QStringLiteral("CField2View"), &createView<CField2View>},
        {QStringLiteral("CInvMove2View"), &createView<CInvMove2View>},
        {QStringLiteral("CAppCountView"), &createView<CAppCountView>},
        {QStringLiteral("CAppGrowView"), &createView<CAppGrowView>},
        {QStringLiteral("CEntNewNAView"), &createView<CEntNewNAView>},
        {QStringLiteral("CEntNewIAView"), &createView<CEntNewIAView>},
        {QStringLiteral("CEntNewAAView"), &createView<CEntNewAAView>},
        {QStringLiteral("CEntNewTAView"), &createView<CEntNewTAView>},
        {QStringLiteral("CInvAppView"), &createView<CInvAppView>},
        {QStringLiteral("CInvTechView"), &createView<CInvTechView>},
        {QStringLiteral("CAppTechView"), &createView<CAppTechView>},
    };
    return views;
}

}  // namespace

// Creates no widget itself: the caller runs the returned factory later. The result is empty for an
// index out of range or without a class name, so check it before calling the factory.
ViewClass ViewClassOfIndex(int nIndex) {
    // Must come before the catalogue is read: the cast to size_t below would turn -1 into a huge
    // position. The count itself is refused too, since the last entry is at count - 1.
    if (nIndex < 0 || nIndex >= velt::catalogue::kAnalysisCount) return {};
    const QString name = QString::fromLatin1(velt::catalogue::analyses()[size_t(nIndex)].viewClass);
    // Without this return an empty name would match no table row and fall through to the row list,
    // opening a window for an analysis that has no view.
    if (name.isEmpty()) return {};
    // Searched front to back, so the first of two rows with the same name would win.
    for (const auto& [viewClass, create] : builtViews())
        if (viewClass == name) return {name, create};
    // An analysis whose own view is not built yet lists its rows.
    return {name, [name](ViewContext& context, int index, QWidget* parent) -> QWidget* {
                // The name is captured by value because the factory runs after this function has
                // returned and its local is gone. The index is the one given at that call, not
                // nIndex.
                return new CChartRowsView(context, index, name, parent);
            }};
}

}  // namespace orbinal::views
