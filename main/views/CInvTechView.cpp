/*
 * Configures the inventor-by-technology bubble matrix through the base class's constructor and
 * rewrites the chart picture before handing the Excel export on to that class.
 */
#include "main/views/CInvTechView.h"

#include "main/views/ViewTexts.h"

using namespace orbinal::views;

CInvTechView::CInvTechView(ViewContext& context, int nIndex, QWidget* parent)
    : CBubbleMatrixView(context, nIndex, {QStringLiteral("CHT031"), {text::kInventor, text::kTechnology, text::kCount}},
                        BubbleMatrixForm(QStringLiteral("발명자 * 기술 매트릭스 맵"), QSize(363, 345), 8, 348, 348, 2), parent) {}

void CInvTechView::OnSaveExcel() {
    WriteChartPicture();
    CBubbleMatrixView::OnSaveExcel();
}
