/*
 * Sets up the shared radar view for CHT022, sized 363 by 313.
 */
#include "main/views/CEntIAView.h"

CEntIAView::CEntIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRadarView(context, nIndex, QStringLiteral("CHT022"), QSize(363, 313), parent) {}
