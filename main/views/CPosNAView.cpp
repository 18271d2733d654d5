/*
 * Hands the CHT005 table id and chart title to CShareView.
 */
#include "main/views/CPosNAView.h"

CPosNAView::CPosNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CShareView(context, nIndex, QStringLiteral("CHT005"), QStringLiteral("국가별 점유율 분석"), parent) {}
