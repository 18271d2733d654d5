/*
 * Configures the time series base for chart CHT011 in the multi-series layout, with counts as
 * value title.
 */
#include "main/views/CTimeNAView.h"

#include "main/views/ViewTexts.h"

CTimeNAView::CTimeNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT011"), true, orbinal::views::text::kCount, false, 364, QSize(56, 11), 21},
                      parent) {}
