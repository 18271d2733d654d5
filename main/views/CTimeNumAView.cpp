/*
 * Configures the one-series layout for chart CHT010, with a larger check box and the chart
 * starting at 23.
 */
#include "main/views/CTimeNumAView.h"

#include "main/views/ViewTexts.h"

CTimeNumAView::CTimeNumAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT010"), false, orbinal::views::text::kCount, false, 364, QSize(87, 14), 23},
                      parent) {}
