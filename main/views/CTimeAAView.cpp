/*
 * Configures the multi-series time series for chart CHT013, on a form 393 wide instead of the
 * default 364.
 */
#include "main/views/CTimeAAView.h"

#include "main/views/ViewTexts.h"

CTimeAAView::CTimeAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT013"), true, orbinal::views::text::kCount, false, 393, QSize(56, 11), 21},
                      parent) {}
