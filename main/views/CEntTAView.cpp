/*
 * Sets up the shared radar view for CHT024, sized 363 by 313.
 */
#include "main/views/CEntTAView.h"

CEntTAView::CEntTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRadarView(context, nIndex, QStringLiteral("CHT024"), QSize(363, 313), parent) {}
