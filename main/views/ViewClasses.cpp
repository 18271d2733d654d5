#include "main/views/ViewClasses.h"

#include "main/views/CChartRowsView.h"
#include "shared/ChartCatalogue.h"

namespace orbinal::views {

ViewClass ViewClassOfIndex(int nIndex) {
    if (nIndex < 0 || nIndex >= velt::catalogue::kAnalysisCount) return {};
    const QString name = QString::fromLatin1(velt::catalogue::analyses()[size_t(nIndex)].viewClass);
    if (name.isEmpty()) return {};
    // Each analysis shows its rows in the list view until its own view is built.
    return {name, [name](CMainFrame& frame, int index, QWidget* parent) -> QWidget* {
                return new CChartRowsView(frame, index, name, parent);
            }};
}

}  // namespace orbinal::views
