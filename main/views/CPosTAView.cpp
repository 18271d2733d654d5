/*
 * Hands the CHT008 table id and chart title to CShareView.
 */
#include "main/views/CPosTAView.h"

CPosTAView::CPosTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CShareView(context, nIndex, QStringLiteral("CHT008"), QStringLiteral("기술별 점유율 분석"), parent) {}
