/*
 * Hands the CHT007 table id and chart title to CShareView.
 */
#include "main/views/CPosAAView.h"

CPosAAView::CPosAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CShareView(context, nIndex, QStringLiteral("CHT007"), QStringLiteral("출원인별 점유율 분석"), parent) {}
