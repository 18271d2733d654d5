/*
 * Configures the time series base for chart CHT014 in the multi-series layout, with counts as
 * value title.
 */
#include "main/views/CTimeTAView.h"

#include "main/views/ViewTexts.h"

CTimeTAView::CTimeTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT014"), true, orbinal::views::text::kCount, false, 364, QSize(56, 11), 21},
                      parent) {}
