/*
 * Sets up the shared radar view for CHT021, sized 361 by 313.
 */
#include "main/views/CEntNAView.h"

CEntNAView::CEntNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRadarView(context, nIndex, QStringLiteral("CHT021"), QSize(361, 313), parent) {}
