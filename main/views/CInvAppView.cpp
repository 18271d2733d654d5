/*
 * Configures the inventor-by-applicant bubble matrix by passing the chart id, the axis and count
 * texts and the form to CBubbleMatrixView, adding no behaviour of its own.
 */
#include "main/views/CInvAppView.h"

#include "main/views/ViewTexts.h"

using namespace orbinal::views;

CInvAppView::CInvAppView(ViewContext& context, int nIndex, QWidget* parent)
    : CBubbleMatrixView(context, nIndex, {QStringLiteral("CHT030"), {text::kInventor, text::kApplicant, text::kCount}},
                        BubbleMatrixForm(QStringLiteral("발명자 * 출원인 매트릭스 맵"), QSize(363, 343), 7, 349, 349, 0), parent) {}
