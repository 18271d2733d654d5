#pragma once
// The view class of every analysis index, for the application's templates:
// the analysis's own view where it is built (the list in ViewClasses.cpp),
// otherwise the plain list of its rows (CChartRowsView).

#include "main/shell/COrbinalApp.h"

namespace orbinal::views {

// Index 37 has no view; index 40 shows the value chart.
ViewClass ViewClassOfIndex(int nIndex);

}  // namespace orbinal::views
