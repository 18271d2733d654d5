/*
 * Gives the shared ranking view what sets this analysis apart: its chart id, its form size and
 * control rectangles, and the applicant text.
 */
#include "main/views/RanAAView.h"

#include "main/views/ViewTexts.h"

RanAAView::RanAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRankingView(context, nIndex, QStringLiteral("CHT003"),
                   {QSize(362, 293), QRect(6, 6, 349, 193), QRect(6, 202, 85, 8), QRect(6, 210, 349, 36), QRect(6, 250, 159, 9), QRect(186, 249, 160, 9), QRect(6, 259, 168, 27), QRect(184, 259, 168, 27)},
                   orbinal::views::text::kApplicant, parent) {}
