/*
 * Configures the time series base for chart CHT012 in the multi-series layout, with counts as
 * value title.
 */
#include "main/views/CTimeIAView.h"

#include "main/views/ViewTexts.h"

CTimeIAView::CTimeIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT012"), true, orbinal::views::text::kCount, false, 364, QSize(56, 11), 21},
                      parent) {}
