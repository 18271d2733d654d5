/*
 * Sets up the shared radar view for CHT023, sized 364 by 319.
 */
#include "main/views/CEntAAView.h"

CEntAAView::CEntAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRadarView(context, nIndex, QStringLiteral("CHT023"), QSize(364, 319), parent) {}
