/*
 * Hands the CHT006 table id and chart title to CShareView.
 */
#include "main/views/CPosIAView.h"

CPosIAView::CPosIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CShareView(context, nIndex, QStringLiteral("CHT006"), QStringLiteral("발명자별 점유율 분석"), parent) {}
