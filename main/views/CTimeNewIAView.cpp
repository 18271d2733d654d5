/*
 * Configures the one-series layout for chart CHT016, with its own value title and the indexed
 * chart options off.
 */
#include "main/views/CTimeNewIAView.h"

#include "main/views/ViewTexts.h"

CTimeNewIAView::CTimeNewIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT016"), false, orbinal::views::text::kNewInventors, false, 364, QSize(56, 11), 21},
                      parent) {}
