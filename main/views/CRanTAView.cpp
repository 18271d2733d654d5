/*
 * Supplies the CHT004 table id, the form's rectangles in dialog units and the technology word for
 * the axis; CRankingView reads and draws the table.
 */
#include "main/views/CRanTAView.h"

#include "main/views/ViewTexts.h"

CRanTAView::CRanTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRankingView(context, nIndex, QStringLiteral("CHT004"),
                   {QSize(362, 293), QRect(7, 7, 347, 193), QRect(6, 202, 85, 8), QRect(6, 210, 349, 36), QRect(6, 250, 159, 9), QRect(186, 249, 160, 9), QRect(6, 259, 168, 27), QRect(184, 259, 168, 27)},
                   orbinal::views::text::kTechnology, parent) {}
