/*
 * Configures the one-series layout for chart CHT015, with its own value title and the indexed
 * chart options on.
 */
#include "main/views/CTimeNewAAView.h"

#include "main/views/ViewTexts.h"

CTimeNewAAView::CTimeNewAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CTimeSeriesView(context, nIndex,
                      {QStringLiteral("CHT015"), false, orbinal::views::text::kNewApplicants, true, 364, QSize(56, 11), 21},
                      parent) {}
