#include "main/views/ViewClasses.h"

#include "main/views/CChartRowsView.h"
#include "shared/ChartCatalogue.h"

#include <utility>
#include <vector>

namespace orbinal::views {

namespace {

template <class View>
QWidget* createView(ViewContext& context, int nIndex, QWidget* parent) {
    return new View(context, nIndex, parent);
}

// The one list of the analysis views that are built: the view class named by
// the chart catalogue and the factory of its class (one class per file in
// main/views/). A built view adds one line, with its header above:
//   {QStringLiteral("CCHT013View"), &createView<CCHT013View>},
const std::vector<std::pair<QString, ViewFactory>>& builtViews() {
    static const std::vector<std::pair<QString, ViewFactory>> views = {};
    return views;
}

}  // namespace

ViewClass ViewClassOfIndex(int nIndex) {
    if (nIndex < 0 || nIndex >= velt::catalogue::kAnalysisCount) return {};
    const QString name = QString::fromLatin1(velt::catalogue::analyses()[size_t(nIndex)].viewClass);
    if (name.isEmpty()) return {};
    for (const auto& [viewClass, create] : builtViews())
        if (viewClass == name) return {name, create};
    // An analysis whose own view is not built yet lists its rows.
    return {name, [name](ViewContext& context, int index, QWidget* parent) -> QWidget* {
                return new CChartRowsView(context, index, name, parent);
            }};
}

}  // namespace orbinal::views
