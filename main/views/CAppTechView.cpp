/*
 * The constructor only passes the chart id, captions and a layout with its lower fields one unit
 * higher to CBubbleMatrixView, which loads and draws.
 */
#include "main/views/CAppTechView.h"

#include "main/views/ViewTexts.h"

using namespace orbinal::views;

CAppTechView::CAppTechView(ViewContext& context, int nIndex, QWidget* parent)
    : CBubbleMatrixView(context, nIndex, {QStringLiteral("CHT032"), {text::kApplicant, text::kTechnology, text::kCount}},
                        BubbleMatrixForm(QStringLiteral("출원인*기술 매트릭스 맵"), QSize(363, 342), 7, 348, 349, -1), parent) {}
